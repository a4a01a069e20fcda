/*
 * Works out each new area from the one recorded at the press, not from the previous pointer
 * position, so rounding does not add up during a drag. BeginMove must come before MoveTo, and
 * BeginResize before ResizeTo, since neither checks that an edit is under way. ResizeTo turns the
 * pointer into shifts of single edges, and Resize applies them, first against the scan field and
 * the minimum size, then against the maximum height and area. KeepInScanField needs no recorded
 * state.
 */
#include "GlintraPadEditing.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "GlintraArithmetic.h"

using glintra::CLng;
using glintra::Div;
using glintra::Floor;
using glintra::IntDiv;
using glintra::Long;
using glintra::Mul;
using glintra::Snap;

namespace {

constexpr int32_t kInvalidProcedureCall = 5;

// One statement of a rule that skips its failing steps.
void Step(const std::function<void()>& body) {
  // Only GlintraFault is swallowed. Whatever the body assigned before the throw stays assigned, so
  // the order of assignments inside a body matters.
  try {
    body();
  } catch (const GlintraFault&) {
  }
}

}  // namespace

// ---- moving the area ----

void GlintraPadEditing::BeginMove(double x, double y, const GlintraArea& area) {
  m_moving = true;
  m_moveX0 = CLng(x);
  m_moveY0 = CLng(y);
  m_moveL0 = area.left;
  m_moveT0 = area.top;
}

void GlintraPadEditing::MoveTo(double x, double y, double scaleX, double scaleY, GlintraArea& area) const {
  // With a press at 3000, the pointer at 3100 and a scale of 15, 100 / 15 = 6.67 gives a shift of
  // 6.
  const int32_t dx = Floor(Div(x - m_moveX0, scaleX));
  const int32_t dy = Floor(Div(y - m_moveY0, scaleY));
  area.left = Long(int64_t(m_moveL0) + dx);
  area.top = Long(int64_t(m_moveT0) + dy);
}

void GlintraPadEditing::KeepInScanField(const CameraScanField& s, GlintraArea& a) {
  if (a.left < s.int_Left) a.left = s.int_Left;
  if (a.top < s.int_Top) a.top = s.int_Top;
  // The sums are made in 64 bits so they cannot wrap. In a field from 0 to 1000, an area 100 wide
  // at 950 goes back to 900.
  if (int64_t(a.top) + a.height > int64_t(s.int_Top) + s.int_Height) {
    a.top = Long(int64_t(s.int_Top) + s.int_Height - a.height);
  }
  if (int64_t(a.left) + a.width > int64_t(s.int_Left) + s.int_Width) {
    a.left = Long(int64_t(s.int_Left) + s.int_Width - a.width);
  }
  // Stepping comes last because the limits above can give a position that is off the steps.
  a.top = Snap(a.top, s.int_Roi_Height_Increment);
  a.left = Snap(a.left, s.int_Roi_Width_Increment);
}

// ---- resizing with a handle ----

void GlintraPadEditing::BeginResize(const GlintraArea& area) {
  m_resizing = true;
  m_resizeL0 = area.left;
  m_resizeT0 = area.top;
  m_resizeH0 = area.height;
  m_resizeW0 = area.width;
}

bool GlintraPadEditing::ResizeTo(int index, double x, double y, double scaleX, double scaleY,
                                 const CameraScanField& scan, int32_t maximumHeight, int32_t maximumArea,
                                 GlintraArea& area) const {
  const int32_t wInc = scan.int_Roi_Width_Increment;
  const int32_t hInc = scan.int_Roi_Height_Increment;
  int32_t px = 0;
  int32_t py = 0;
  // A positive px is rounded up to the next step.
  Step([&] { px = CLng(Div(x, scaleX)); });
  // With a step of 10, 23 becomes (23 + 9) / 10 = 3 steps, which is 30. If this faults, px keeps
  // its unrounded value.
  Step([&] { px = Mul(IntDiv(int64_t(px) + wInc - 1, wInc), wInc); });
  Step([&] { py = CLng(Div(y, scaleY)); });
  Step([&] { py = Snap(py, hInc); });
  // Zero means "this edge does not move" to Resize, so a shift that comes out as zero leaves that
  // edge at its place from the press.
  int32_t dL = 0, dT = 0, dR = 0, dB = 0;
  switch (index) {
    case 0:
      dL = px;
      dT = py;
      break;
    case 1:
      dL = px;
      break;
    case 2:
      dL = px;
      dB = py;
      break;
    case 3:
      dT = py;
      break;
    case 4:
      dB = py;
      break;
    case 5:
      dT = py;
      dR = px;
      break;
    case 6:
      dR = px;
      break;
    case 7:
      dR = px;
      dB = py;
      break;
    default:
      return false;
  }
  Resize(dL, dT, dR, dB, scan, maximumHeight, maximumArea, area);
  return true;
}

void GlintraPadEditing::Resize(int32_t dL, int32_t dT, int32_t dR, int32_t dB, const CameraScanField& s,
                               int32_t maximumHeight, int32_t maximumArea, GlintraArea& area) const {
  const int64_t cL = s.int_Left, cT = s.int_Top, cW = s.int_Width, cH = s.int_Height;
  const int32_t wInc = s.int_Roi_Width_Increment, hInc = s.int_Roi_Height_Increment;
  const int32_t wMin = s.lng_Roi_With_Min, hMin = s.lng_Roi_Height_Min;
  const int64_t L0 = m_resizeL0, T0 = m_resizeT0, W0 = m_resizeW0, H0 = m_resizeH0;
  const int32_t maxH = maximumHeight, maxA = maximumArea;
  // Each statement that faults is skipped; the others go on.
  int32_t L = 0, T = 0, W = 0, H = 0;
  // Horizontal.
  if (dL != 0) {
    // L and W change by opposite amounts so that the right edge stays: 200 and 300 with dL = 50
    // become 250 and 250, still ending at 500.
    Step([&] { L = Long(L0 + dL); });
    Step([&] { W = Long(W0 - dL); });
    if (L >= cL) {
      Step([&] {
        // The minimum is taken from the fixed right edge: L0 = 200, W0 = 300 and dL = 300 leave W
        // = 0, so a minimum of 10 gives W = 10 and L = 490.
        if (W < wMin) {
          W = wMin;
          L = Long(L0 + W0 - wMin);
        }
      });
    } else {
      // The left edge stops at the scan field and the width runs from there to the old right edge.
      Step([&] {
        L = Long(cL);
        W = Long(W0 + L0 - cL);
      });
    }
    Step([&] { W = Snap(W, wInc); });
    Step([&] { L = Snap(L, wInc); });
  } else if (dR != 0) {
    L = Long(L0);
    Step([&] { W = Long(W0 + dR); });
    // The left edge is fixed here, so only the width gives way: L = 900 and W = 150 in a field
    // from 0 to 1000 leave W = 100.
    if (W <= cW) {
      Step([&] {
        if (W < wMin) {
          W = wMin;
        } else if (int64_t(L) + W > cL + cW) {
          W = Long(cL + cW - L);
        }
      });
    } else {
      Step([&] { W = Long(cL + cW - L); });
    }
    Step([&] { W = Snap(W, wInc); });
  } else {
    L = Long(L0);
    W = Long(W0);
  }
  // Vertical.
  if (dT != 0) {
    // The same rules as for the left edge, now holding the bottom edge in place.
    Step([&] { T = Long(T0 + dT); });
    Step([&] { H = Long(H0 - dT); });
    if (T >= cT) {
      Step([&] {
        if (H < hMin) {
          H = hMin;
          T = Long(T0 + H0 - hMin);
        }
      });
    } else {
      Step([&] {
        T = Long(cT);
        H = Long(H0 + T0 - cT);
      });
    }
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else if (dB != 0) {
    T = Long(T0);
    Step([&] { H = Long(H0 + dB); });
    if (H <= cH) {
      Step([&] {
        if (H < hMin) {
          H = hMin;
        } else if (int64_t(T) + H > cT + cH) {
          H = Long(cT + cH - T);
        }
      });
    } else {
      Step([&] { H = Long(cT + cH - T); });
    }
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else {
    T = Long(T0);
    H = Long(H0);
  }
  // The limits, by which edges move.
  const bool top = dT != 0, left = dL != 0, right = dR != 0, bottom = dB != 0;
  // Shrinks the area for a corner drag by changing L, T, W and H in place. The two flags name the
  // moving edges; the opposite ones stay.
  auto corner = [&](bool topCorner, bool leftCorner) {
    Step([&] {
      if (Mul(W, H) > maxA) {
        // The corner keeps the current proportion.
        const double q = std::fabs(Div(H, W));
        // Throwing here leaves the corner step before anything is assigned, so the area keeps its
        // size.
        if (q * maxA < 0) throw GlintraFault{kInvalidProcedureCall};
        const int32_t h = std::min(Floor(std::sqrt(q * maxA)), maxH);
        const int32_t w = std::min(Snap(Floor(Div(maxA, h)), wInc), W);
        // T and L need the old H and W, so they are set before the size is overwritten.
        if (topCorner) T = Long(int64_t(T) + H - h);
        if (leftCorner) L = Snap(int64_t(L) + W - w, wInc);
        H = h;
        W = w;
      } else if (H > maxH) {
        if (topCorner) T = Long(int64_t(T) + H - maxH);
        H = maxH;
      }
    });
  };
  // The flags come from the shifts, not from the handle: a corner handle with one zero shift is
  // treated as a plain edge, and with two zero shifts no limit is applied.
  if (top && !left && !right && !bottom) {
    Step([&] {
      // The height limit goes first and the area limit works on its result. With H = 900 and a
      // maximum of 744, T moves down by 156 and the bottom edge stays.
      if (H > maxH) {
        T = Long(int64_t(T) + H - maxH);
        H = maxH;
      }
    });
    Step([&] {
      if (Mul(W, H) > maxA) {
        T = Long(int64_t(T) + H - IntDiv(maxA, W));
        H = IntDiv(maxA, W);
      }
    });
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else if (left && !top && !bottom) {
    Step([&] {
      // This drag does not change the height, so the area limit is met by the width alone, and L
      // takes up the difference to hold the right edge.
      if (Mul(W, H) > maxA) {
        const int32_t w = Snap(IntDiv(maxA, H), wInc);
        L = Long(int64_t(L) + W - w);
        W = w;
      }
    });
    Step([&] { W = Snap(W, wInc); });
    Step([&] { L = Snap(L, wInc); });
  } else if (bottom && !left && !right) {
    Step([&] {
      if (H > maxH) H = maxH;
    });
    Step([&] {
      if (Mul(W, H) > maxA) H = IntDiv(maxA, W);
    });
    Step([&] { H = Snap(H, hInc); });
  } else if (right && !top && !bottom) {
    Step([&] {
      if (Mul(W, H) > maxA) W = Snap(IntDiv(maxA, H), wInc);
    });
    Step([&] { W = Snap(W, wInc); });
  } else if (top && left) {
    corner(true, true);
    Step([&] { W = Snap(W, wInc); });
    Step([&] { L = Snap(L, wInc); });
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else if (top && right) {
    corner(true, false);
    Step([&] { W = Snap(W, wInc); });
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else if (left && bottom) {
    corner(false, true);
  } else if (right && bottom) {
    corner(false, false);
  }
  // The passed area is only written, never read, so its contents on entry do not influence the
  // result.
  area.left = L;
  area.top = T;
  area.width = W;
  area.height = H;
}
