// QvDisplayEx: focus, zoom, pan and centring, the background colour, the
// placement of an image in its sub-display and the redraw from the back
// buffer.

#include <cmath>
#include <functional>
#include <limits>

#include "CDisplay.h"
#include "CDisplaySurface.h"
#include "QvDisplayEx.h"
#include "QvGateHold.h"
#include "QvResultCode.h"
#include "SubDisplayPlacement.h"

namespace {
// A view operation checks the sub-display index, changes the record and has the picture redrawn
// from the back buffer, unless images are being displayed there and the next one will show the
// change. Place turns the record's zoom, offsets and requests into two rectangles and writes the
// resulting zoom and offsets back; UpdateSubDisplay copies the back buffer with those rectangles.
// needsClear and recenterRequest are requests raised by the operations and taken back by Place
// once it has met them. The gate is held around device work and the stored rectangles, not around
// changes of the view state.
constexpr const char* kFile = "QvDisplayExView.cpp";
constexpr const char* kNothingText =
    "There is nothing to display, window is minimized or effective area is out of range";

// The sum is formed in 64 bits, where two 32-bit values cannot overflow, and then clamped. An
// offset of 2147483640 moved by 10 stays at 2147483647 instead of wrapping to a negative one.
int32_t SaturatingAdd(int32_t a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}
}  // namespace

// ---------------------------------------------------------------------------
// Focus

uint32_t QvDisplayEx::FocusOnSubDisplay(uint16_t sub, bool focus) {
  if (const uint32_t r = CheckSub(sub, "FocusOnSubDisplay")) return r;
  // Both flag and index must match to be refused, so focus can go straight from one sub-display to
  // another without being released first.
  if (focus == m_focused && sub == m_focusedIndex) {
    return SetErrorInfo("Sub-display is already in that state!", QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  }
  m_focusedIndex = sub;
  m_focused = focus;
  // Only the record passed in is recentred. The others are marked for clearing by OnPaint when
  // focus is released and they become visible again.
  QvDisplayInfo& record = Record(sub);
  record.needsClear = true;
  record.recenterRequest = true;
  OnPaint();
  return QV_RESULT_OK;
}

bool QvDisplayEx::IsFocusedOnSubDisplay() const { return m_focused; }
uint16_t QvDisplayEx::GetFocusedSubDisplay() const { return m_focusedIndex; }

// ---------------------------------------------------------------------------
// Zoom, pan and centring

void QvDisplayEx::Redraw(uint16_t sub) {
  // The result is dropped on purpose: a view change made before the first image has nothing to
  // redraw, yet it stands and shows with the next draw.
  if (!IsDisplaying(sub)) UpdateSubDisplay(sub);
}

// The change runs only after the index was checked, so the lambdas passed in can use the record
// directly. `operation` is the name under which a bad index is reported.
uint32_t QvDisplayEx::ChangeView(uint16_t sub, const char* operation,
                                 const std::function<void(QvDisplayInfo&)>& change) {
  if (const uint32_t r = CheckSub(sub, operation)) return r;
  QvDisplayInfo& record = Record(sub);
  change(record);
  record.needsClear = true;
  Redraw(sub);
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::ZoomFit(uint16_t sub) {
  // The ratio itself is not known here; Place computes it from the sizes and stores it. The
  // offsets belonged to the former zoom, hence the recentring.
  return ChangeView(sub, "ZoomFit", [](QvDisplayInfo& record) {
    record.zoomMode = QvDisplayInfo::ZOOM_FIT;
    record.recenterRequest = true;
  });
}

uint32_t QvDisplayEx::ZoomFullRes(uint16_t sub) {
  return ChangeView(sub, "ZoomFullRes",
                    [](QvDisplayInfo& record) { record.zoomMode = QvDisplayInfo::ZOOM_FULL_RESOLUTION; });
}

uint32_t QvDisplayEx::ZoomIn(uint16_t sub) {
  return ChangeView(sub, "ZoomIn", [](QvDisplayInfo& record) {
    // The step starts from the stored ratio, which Place keeps current in the other modes too: an
    // image fitted at 0.5 goes to 0.75. Without centre lock the offsets stay, so the image's top
    // left corner holds its place while the rest grows.
    record.SetZoomRatio(record.GetZoomRatio() * 1.5);
    record.zoomMode = QvDisplayInfo::ZOOM_RATIO;
  });
}

uint32_t QvDisplayEx::ZoomOut(uint16_t sub) {
  return ChangeView(sub, "ZoomOut", [](QvDisplayInfo& record) {
    // The factor is the inverse of ZoomIn's 1.5, so one step in and one step out return to the
    // same ratio, up to rounding.
    record.SetZoomRatio(record.GetZoomRatio() * 0.6666666666666666);
    record.zoomMode = QvDisplayInfo::ZOOM_RATIO;
  });
}

uint32_t QvDisplayEx::ZoomRatio(uint16_t sub, double ratio) {
  if (const uint32_t r = CheckSub(sub, "ZoomRatio")) return r;
  // Written so that a ratio that is not a number is refused too.
  if (!(ratio >= 0.001 && ratio <= 1000.0)) {
    return SetErrorInfo("Invalid zoom ratio, must be between 0.001 and 1000.0", QV_RESULT_INVALID_ARGUMENT, kFile,
                        __LINE__, 0);
  }
  return ChangeView(sub, "ZoomRatio", [ratio](QvDisplayInfo& record) {
    record.SetZoomRatio(ratio);
    record.zoomMode = QvDisplayInfo::ZOOM_RATIO;
  });
}

uint32_t QvDisplayEx::GetZoomRatio(uint16_t sub, double& ratio) const {
  if (const uint32_t r = CheckSub(sub, "GetZoomRatio")) return r;
  ratio = Record(sub).GetZoomRatio();
  return QV_RESULT_OK;
}

// Move, Center, CenterLock and IsCenterLocked report as "MoveSubDisplay".
uint32_t QvDisplayEx::Move(uint16_t sub, int dx, int dy) {
  if (const uint32_t r = CheckSub(sub, "MoveSubDisplay")) return r;
  // Under centre lock Place replaces the offsets at each placement, so a pan would be lost; it is
  // reported as a success without a redraw.
  if (Record(sub).centerLock) return QV_RESULT_OK;
  return ChangeView(sub, "MoveSubDisplay", [dx, dy](QvDisplayInfo& record) {
    record.xOffset = SaturatingAdd(record.xOffset, dx);
    record.yOffset = SaturatingAdd(record.yOffset, dy);
  });
}

uint32_t QvDisplayEx::Center(uint16_t sub) {
  // The request lasts until a placement has computed offsets, so one made before the first image
  // is still met when that image arrives.
  return ChangeView(sub, "MoveSubDisplay", [](QvDisplayInfo& record) { record.recenterRequest = true; });
}

uint32_t QvDisplayEx::CenterLock(uint16_t sub, bool lock) {
  // Releasing the lock leaves the last centred offsets in the record, and panning continues from
  // there.
  return ChangeView(sub, "MoveSubDisplay", [lock](QvDisplayInfo& record) { record.centerLock = lock; });
}

uint32_t QvDisplayEx::IsCenterLocked(uint16_t sub, bool& locked) const {
  if (const uint32_t r = CheckSub(sub, "MoveSubDisplay")) return r;
  locked = Record(sub).centerLock;
  return QV_RESULT_OK;
}

// ---------------------------------------------------------------------------
// Background

uint32_t QvDisplayEx::SetBackgroundColor(unsigned char red, unsigned char green, unsigned char blue) {
  // Packed as red, green, blue from the high byte down: 255, 128, 0 gives 16711680 + 32768 =
  // 16744448. GetBackgroundColor unpacks in the same order.
  m_backgroundColor = static_cast<uint32_t>(red) * 65536u + static_cast<uint32_t>(green) * 256u + blue;
  if (IsOpened()) OnPaint();
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::GetBackgroundColor(unsigned char& red, unsigned char& green, unsigned char& blue) const {
  const uint32_t colour = m_backgroundColor;
  red = static_cast<unsigned char>(colour >> 16);
  green = static_cast<unsigned char>(colour >> 8);
  blue = static_cast<unsigned char>(colour);
  return QV_RESULT_OK;
}

// ---------------------------------------------------------------------------
// Placement and redraw

uint32_t QvDisplayEx::Place(uint16_t sub, Placement& placement) {
  // The caller must have checked `sub`. The gate is taken for two short spans, and the arithmetic
  // between them runs on copies of the record's values.
  QvDisplayInfo& record = Record(sub);
  DisplayRect subDisplay;
  if (!SubDisplayRect(sub, subDisplay)) return FailNoDevice();
  const bool hidden = m_focused && m_focusedIndex != sub;
  // Step 2: the fill, never over the sub-display the display is focused on.
  if (record.needsClear && !hidden) {
    QvGateHold hold(m_gate);
    // The device is tested before the request is taken back, so a clear that could not be done
    // remains pending for a later draw.
    if (m_device == nullptr) return FailNoDevice();
    record.needsClear = false;
    m_device->Fill(subDisplay, m_backgroundColor);
  }
  PlacementInput in;
  in.subDisplay = subDisplay;
  in.imageWidth = record.imageWidth;
  in.imageHeight = record.imageHeight;
  in.zoomMode = record.zoomMode;
  in.zoomRatio = record.GetZoomRatio();
  in.xOffset = record.xOffset;
  in.yOffset = record.yOffset;
  // Read once, so that the placement and the reset below act on the same value.
  const bool recenter = record.recenterRequest;
  in.center = recenter || record.centerLock;
  const PlacementResult out = PlaceImage(in);
  // Fit and full resolution store the zoom they produced, so GetZoomRatio and the zoom steps see
  // what is on the screen. In ratio mode the record already holds it.
  if (out.zoomKnown && in.zoomMode != QvDisplayInfo::ZOOM_RATIO) record.SetZoomRatio(out.zoom);
  // With no image size there are no new offsets, and the recentre request must stay set.
  if (out.offsetsSet) {
    if (recenter) record.recenterRequest = false;
    record.xOffset = out.xOffset;
    record.yOffset = out.yOffset;
  }
  {
    QvGateHold hold(m_gate);
    record.sourceRect = out.source;
    record.destinationRect = out.destination;
  }
  placement.source = out.source;
  placement.destination = out.destination;
  if (!out.drawable) return SetErrorInfo(kNothingText, QV_RESULT_NOT_FOUND, kFile, __LINE__, 0);
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::UpdateSubDisplay(uint16_t sub) {
  if (const uint32_t r = CheckSub(sub, "InternalDisplay")) return r;
  Placement placement;
  if (const uint32_t r = Place(sub, placement)) return r;
  QvGateHold hold(m_gate);
  // The gate was free between Place and this point, so the device has to be tested again.
  if (m_device == nullptr) return FailNoDevice();
  QvDisplayInfo& record = Record(sub);
  // None made yet, or released by a rebuild of the set-up.
  if (record.backBuffer == nullptr) return SetErrorInfo(kNothingText, QV_RESULT_NOT_FOUND, kFile, __LINE__, 0);
  // While another sub-display has the focus, the placement in the record is still brought up to
  // date and only the copy is left out.
  if (m_focused && m_focusedIndex != sub) return QV_RESULT_OK;
  m_device->Copy(*record.backBuffer, placement.source, placement.destination);
  return QV_RESULT_OK;
}
