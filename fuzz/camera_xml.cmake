# Camera descriptions of arbitrary bytes loaded into Camera Link and LVDS
# cameras on an emulated interface in the same process, then saved again.
# It takes the libraries' objects: a sanitized shared library built by clang
# leaves the sanitizer runtime to the executable.
if(TARGET QvCamLibObjects AND TARGET QvComLibObjects AND TARGET QvImgLibObjects AND TARGET NviEmulator)
  qv_fuzz_target(camera_xml
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CameraXmlFuzz.cpp $<TARGET_OBJECTS:QvCamLibObjects>
    LIBS QvComLibObjects QvImgLibObjects NviEmulator ${CMAKE_DL_LIBS})
  target_include_directories(fuzz_camera_xml PRIVATE $<TARGET_PROPERTY:QvCamLibObjects,INTERFACE_INCLUDE_DIRECTORIES>)
endif()
