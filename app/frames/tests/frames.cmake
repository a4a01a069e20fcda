# The frame read-out's tests: the grabber access against the grabber
# stand-in, the live picture against the emulated camera on its virtual
# clock.
qv_add_test(frames_tests UI LABEL frames
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FiltersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GrabberAccessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LiveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MeasureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadFrameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShowBufferTest.cpp
  LIBS TachyraFramesTesting TachyraFilesTesting NviCamera RecStream Qt6::Test)
# The camera lock binds the mutex library by name, the command channel
# SerBridge, which loads the emulated camera's serial library; the component
# factory loads the picture control's library.
if(TARGET frames_tests)
  add_dependencies(frames_tests DnrMutex SerBridge clseremu Pictor)
endif()

# The live picture through libHpxGBit.so bound by name, against an emulated
# interface with the emulated camera behind it (127.0.0.160 to 127.0.0.162;
# the scripted host adapter lies on 127.0.0.1/24). The program links the
# device library for the faked host network, never HpxGBit.
qv_add_test(frames_gbit_tests UI LABEL frames
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GbitLiveTest.cpp
  LIBS TachyraFramesTesting QvComLib NviEmulator NviCamera
  TIMEOUT 120)
if(TARGET frames_gbit_tests)
  add_dependencies(frames_gbit_tests HpxGBit SerBridge DnrMutex Pictor)
  target_include_directories(frames_gbit_tests PRIVATE ${CMAKE_SOURCE_DIR}/gbit/tests)
endif()
