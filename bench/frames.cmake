# The frame read-out's gamma beside OpenCV in the same run: the table
# applied to 1280 x 1024 frames, and the expansion of compressed frames
# followed by the gamma. Built only where OpenCV is installed.
find_package(OpenCV QUIET COMPONENTS core)
if(OpenCV_FOUND AND TARGET TachyraFrames AND TARGET RecStream)
  qv_benchmark(bench_frames_gamma
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FramesGammaBench.cpp
    LIBS TachyraFrames RecStream ${OpenCV_LIBS})
  if(TARGET bench_frames_gamma)
    target_include_directories(bench_frames_gamma PRIVATE ${OpenCV_INCLUDE_DIRS} ${CMAKE_CURRENT_LIST_DIR})
  endif()
endif()

# Reading a recording back from the emulated camera's memory against the
# bare grab loop and the two camera requests alone; the emulated interfaces
# run in a child process, libHpxGBit.so is bound by name.
if(TARGET TachyraFramesTesting AND TARGET NviEmulator AND TARGET NviCamera)
  qv_benchmark(bench_frames_readback
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FramesReadbackBench.cpp
    LIBS TachyraFramesTesting QvComLib NviEmulator NviCamera)
  if(TARGET bench_frames_readback)
    add_dependencies(bench_frames_readback HpxGBit SerBridge DnrMutex Pictor clseremu)
    target_include_directories(bench_frames_readback PRIVATE ${CMAKE_SOURCE_DIR}/gbit/tests)
  endif()
endif()

# The raw-file playback stepping through a .rec file in tmpfs and in the
# working folder, against the bare open-read-close and pread loops.
if(TARGET TachyraFramesTesting AND TARGET TachyraFilesTesting AND TARGET RecStream)
  qv_benchmark(bench_frames_rawplay
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FramesRawPlayBench.cpp
    LIBS TachyraFramesTesting TachyraFilesTesting RecStream)
  if(TARGET bench_frames_rawplay)
    add_dependencies(bench_frames_rawplay Pictor DnrMutex)
  endif()
endif()
