# The play list: the entries of the play dialog's list box and the steps
# through them.
if(TARGET TachyraServices)
  qv_fuzz_target(play_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayListFuzz.cpp LIBS TachyraServices)
endif()
