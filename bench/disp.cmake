# The display's paint path on Qt (offscreen) against drawing the same frame
# with QPainter into a widget's image. It links the display windows' objects,
# as their classes are not exported, and puts their backend in place through
# the display's test seam.
if(TARGET QvDispDialogsObjects)
  qv_benchmark(bench_disp_paint
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DispPaintBench.cpp
    LIBS QvDispDialogsObjects)
endif()
