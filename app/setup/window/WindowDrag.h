#pragma once

#include <cstdint>

// The rules of a handle drag in the sensor window editor, in preview pixels,
// without the dialog: the edge changes a drag asks for (the plain and the
// centred tables) and the symmetric resize that keeps a fixed-frame-rate
// window centred. Plain values; any thread.
namespace WindowDrag {

// The rectangle when the mouse button went down, and the limits in preview
// terms: the preview scales (sensor pixels per preview pixel) and the
// minimum, sensor and camera sizes in sensor pixels.
struct DragStart {
  int32_t left = 0, top = 0, width = 0, height = 0;
  double heightExact = 0;  // the rectangle height before rounding
  double scaleX = 1, scaleY = 1;
  int32_t minWidth = 0, sensorWidth = 0, cameraWidth = 0;
  int32_t minHeight = 0, sensorHeight = 0, cameraHeight = 0;
};

// The left and top changes and the width and height changes of a drag.
struct EdgeChange {
  int32_t left = 0, top = 0, width = 0;
  double height = 0;
};

// The four Integers of the centred resize: left shift, top shift, width
// change, height change.
struct CentredChange {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// The changes of the four edges' movements (at most one of dLeft/dRight and
// one of dTop/dBottom set) for a window centred on the sensor or not.
EdgeChange HandleEdgeChanges(const DragStart& start, bool centred, int32_t dLeft, int32_t dRight, int32_t dTop,
                             int32_t dBottom);

// The symmetric resize: a move of the right (bottom) edge becomes one of
// the left (top) edge outwards by the same amount, written back into the
// caller's variables; the shifts stop at the sensor drawing's edge (5) and
// at the minimum size.
CentredChange CentreWindowFromDrag(const DragStart& start, int32_t& dLeft, int32_t& dRight, int32_t& dTop,
                                   int32_t& dBottom);

}  // namespace WindowDrag
