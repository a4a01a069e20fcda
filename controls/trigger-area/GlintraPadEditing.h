#pragma once

#include <cstdint>

#include "GlintraArea.h"
#include "GlintraTypes.h"

// The mouse editing of the image-trigger area on the pad: a press near the
// area's shape moves it with the pointer, a press on one of the eight
// handles (0..2 left from top to bottom, 3 and 4 top and bottom centre,
// 5..7 right) resizes it by that handle's edges. It keeps the area as it
// was at the press and works out the area for each pointer position within
// the scan field, its steps and minimum, the maximum height and the
// maximum area. Positions are in twips, scales in twips per sensor pixel.
// A step of the resize rules that faults is skipped and the others go on;
// a fault while moving is the caller's (a GlintraFault). Plain state of
// one control.
class GlintraPadEditing {
 public:
  bool Moving() const { return m_moving; }
  bool Resizing() const { return m_resizing; }

  // A press on the pad at (x, y) with the area as it stands.
  void BeginMove(double x, double y, const GlintraArea& area);
  void EndMove() { m_moving = false; }
  // Left and Top for the pointer at (x, y): the press's, moved by the whole
  // sensor pixels the pointer went.
  void MoveTo(double x, double y, double scaleX, double scaleY, GlintraArea& area) const;
  // Left and Top kept within the scan field and on its steps.
  static void KeepInScanField(const CameraScanField& scan, GlintraArea& area);

  // A press on a handle with the area as it stands.
  void BeginResize(const GlintraArea& area);
  void EndResize() { m_resizing = false; }
  // The area for handle `index` dragged to (x, y) from the handle's corner;
  // false (the area as it is) for no handle.
  bool ResizeTo(int index, double x, double y, double scaleX, double scaleY, const CameraScanField& scan,
                int32_t maximumHeight, int32_t maximumArea, GlintraArea& area) const;

 private:
  // The area for edges moved by dL, dT, dR, dB sensor pixels from the press.
  void Resize(int32_t dL, int32_t dT, int32_t dR, int32_t dB, const CameraScanField& scan, int32_t maximumHeight,
              int32_t maximumArea, GlintraArea& area) const;

  bool m_moving = false;
  bool m_resizing = false;
  // The press on the pad: pointer (twips) and the area's Left and Top.
  int32_t m_moveX0 = 0, m_moveY0 = 0, m_moveL0 = 0, m_moveT0 = 0;
  // The press on a handle: the area's Left, Top, Height and Width.
  int32_t m_resizeL0 = 0, m_resizeT0 = 0, m_resizeH0 = 0, m_resizeW0 = 0;
};
