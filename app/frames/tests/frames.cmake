# The frame read-out's tests: the grabber access against the grabber
# stand-in, the live picture against the emulated camera on its virtual
# clock.
add_library(TachyraFramesTesting STATIC ${CMAKE_CURRENT_LIST_DIR}/../testing/GrabberStandIn.cpp)
target_include_directories(TachyraFramesTesting PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(TachyraFramesTesting PUBLIC TachyraFrames CamControlTesting)

qv_add_test(frames_tests UI LABEL frames
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GrabberAccessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LiveTest.cpp
  LIBS TachyraFramesTesting NviCamera)
# The camera lock binds the mutex library by name, the command channel
# SerBridge, which loads the emulated camera's serial library.
if(TARGET frames_tests)
  add_dependencies(frames_tests DnrMutex SerBridge clseremu)
endif()
