# The picture control's bitmap file reader on arbitrary bytes: the loader
# (own parser, then Qt's reader), the header reader of GetFileInfo and the
# pixel copy of CopyFileBitsToBuffer. Built from the reader's own source.
qv_fuzz_target(bmpfile
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/BmpFileFuzz.cpp
    ${CMAKE_SOURCE_DIR}/controls/picture/core/BmpFile.cpp
  LIBS QvPlatform Qt6::Gui)
target_include_directories(fuzz_bmpfile PRIVATE ${CMAKE_SOURCE_DIR}/controls/picture/core)
