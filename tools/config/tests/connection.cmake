# The Device page's connection (Apply, Test, Reconnect, the connect flags,
# pausing and resuming the channels), the automatic start-up chain, and the
# multicasting and serial port dialogs, against the emulated interface and
# camera on 127.0.152.x.
qv_add_test(tavrel_connection UI LABEL tavrel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ConnectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceDialogsTest.cpp
  OWN_UNIT DeviceDialogsTest.cpp
  LIBS TavrelTesting NviCamera)
if(TARGET tavrel_connection)
  add_dependencies(tavrel_connection QvCamDialogs QvDispDialogs QvComDialogs)
endif()
