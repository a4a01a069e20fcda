# Grab path of the camera library against the bare data path: the emulated
# interface streams grey 8 images over loopback in the same process. The
# program reaches the device library's internal data link for the bare path,
# so it takes the libraries' objects (one copy of each) instead of the shared
# QvCamLib and QvComLib.
if(TARGET QvCamLibObjects AND TARGET QvComLibObjects AND TARGET QvImgLibObjects AND TARGET NviEmulator)
  qv_benchmark(bench_cam_grab
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CamGrabBench.cpp $<TARGET_OBJECTS:QvCamLibObjects>
    LIBS QvComLibObjects QvImgLibObjects NviEmulator ${CMAKE_DL_LIBS})
  target_include_directories(bench_cam_grab PRIVATE $<TARGET_PROPERTY:QvCamLibObjects,INTERFACE_INCLUDE_DIRECTORIES>)
endif()
