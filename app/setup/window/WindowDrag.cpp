/*
 * Turns the pointer movement of a handle drag into changes of the window rectangle, in preview
 * pixels. HandleEdgeChanges serves plain and centred windows and keeps a fractional height;
 * CentreWindowFromDrag moves opposite edges by the same amount and returns whole pixels. Both
 * start from the mouse-down snapshot, so the movements are totals since then, not steps to be
 * added up.
 */
#include "WindowDrag.h"

#include "vb/VbNumbers.h"

namespace WindowDrag {

namespace {

int32_t Round(double value) { return vb::CLng(value); }

}  // namespace

EdgeChange HandleEdgeChanges(const DragStart& s, bool centred, int32_t dLeft, int32_t dRight, int32_t dTop,
                             int32_t dBottom) {
  EdgeChange e;
  const int32_t k = centred ? 2 : 1;
  // Sensor pixels divided by the scale give preview pixels: 1280 at a scale of 4 is 320. The
  // scales must not be zero.
  const double minW = s.minWidth / s.scaleX, maxW = s.sensorWidth / s.scaleX, camW = s.cameraWidth / s.scaleX;
  const double minH = s.minHeight / s.scaleY, maxH = s.sensorHeight / s.scaleY, camH = s.cameraHeight / s.scaleY;
  if (dLeft != 0) {
    // The edge stops at pixel 5: from left 50 a movement of -60 gives 5 - 50 = -45, and the width
    // grows by 45, or by 90 when centred.
    if (s.left + dLeft <= 5) {
      e.left = 5 - s.left;
    } else if (minW >= s.width - k * dLeft) {
      e.left = centred ? Round((s.width - minW) / 2) : Round(s.width - minW);
    } else {
      e.left = dLeft;
    }
    e.width = centred ? -2 * e.left : -e.left;
  } else if (dRight != 0) {
    if (centred) {
      if (camW + 5 <= s.width + 2 * dRight) {
        e.width = Round(maxW - s.width);
      } else if (minW >= s.width + 2 * dRight) {
        e.width = Round(minW - s.width);
      } else {
        e.width = 2 * dRight;
      }
      e.left = Round(e.width / 2.0);
    } else {
      if (maxW + 5 <= s.left + s.width + dRight) {
        e.width = Round(maxW + 5 - s.left - s.width);
      } else if (minW >= s.width + dRight) {
        e.width = Round(minW - s.width);
      } else {
        e.width = dRight;
      }
      e.left = 0;
    }
  }
  if (dTop != 0) {
    if (s.top + dTop <= 5) {
      e.top = 5 - s.top;
    } else if (minH >= s.height - k * dTop) {
      e.top = centred ? Round((s.height - minH) / 2) : Round(s.height - minH);
    } else {
      e.top = dTop;
    }
    e.height = centred ? -2.0 * e.top : -e.top;
  } else if (dBottom != 0) {
    if (centred) {
      if (camH + 5 <= s.height + 2 * dBottom) {
        e.height = 2 * (camH - s.heightExact);
      } else if (minH >= s.height + 2 * dBottom) {
        e.height = minH - s.height;
      } else {
        e.height = 2.0 * dBottom;
      }
      e.top = Round(e.height / 2);
    } else {
      if (maxH + 5 <= s.top + s.height + dBottom) {
        // Taking the unrounded height keeps the rounding of the drawn rectangle out of the result.
        e.height = maxH + 5 - s.top - s.heightExact;
      } else if (minH >= s.height + dBottom) {
        e.height = minH - s.height;
      } else {
        e.height = dBottom;
      }
      e.top = 0;
    }
  }
  return e;
}

CentredChange CentreWindowFromDrag(const DragStart& s, int32_t& dLeft, int32_t& dRight, int32_t& dTop,
                                   int32_t& dBottom) {
  if (dTop == 0 && dBottom != 0) {
    dTop = -dBottom;
    dBottom = 0;
  }
  // After this turn only the left and top branches are needed: a right movement of 10 becomes -10,
  // which gives left -10 and width +20.
  if (dLeft == 0 && dRight != 0) {
    dLeft = -dRight;
    dRight = 0;
  }
  CentredChange c;
  if (dLeft != 0) {
    const double minW = s.minWidth / s.scaleX;
    if (s.left + dLeft < 6) {
      c.left = 5 - s.left;
    } else if (minW >= s.width - 2 * dLeft) {
      c.left = Round((s.width - minW) / 2);
    } else {
      c.left = dLeft;
    }
    c.width = -2 * c.left;
  }
  if (dTop != 0) {
    const double minH = s.minHeight / s.scaleY;
    if (s.top + dTop < 6) {
      c.top = 5 - s.top;
    } else if (minH >= s.height - 2 * dTop) {
      c.top = Round((s.height - minH) / 2);
    } else {
      c.top = dTop;
    }
    c.height = -2 * c.top;
  }
  return c;
}

}  // namespace WindowDrag
