/*
 * Fits the main window's sliders and picture to the client area, in twips. Form_Resize first
 * enforces the least width and, if it had to widen the window, leaves the layout to the next pass.
 */
#include "window/MainLayout.h"

#include <algorithm>

#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "vb/VbNumbers.h"

namespace MainLayout {

namespace {

constexpr int32_t kMinSliderHeight = 240;
constexpr int32_t kRecordImageMargin = 150;
constexpr int16_t kSequenceBarLayout = 7;

}  // namespace

// With the design sizes: 9000 - 600 - 300 - 600 = 7500.
int32_t calculatePictorHeight(const MainWindowModel& m) {
  int32_t h = m.scaleHeight - m("picToolBar").height - m("StatusBar1").height - m("picRingInfo").height;
  return std::max(h, 1);
}

bool Form_Resize(MainWindowModel& m, bool resizeAllowed) {
  // Noted before the permission check, so the maximized height is kept even when resizing is not
  // allowed.
  if (m.windowState == 2) m.glngMaximizedHeight = m.height;
  if (!resizeAllowed) return false;

  // A minimized window (state 1) is not widened.
  if (m.windowState != 1) {
    const auto& record = m("imgStartRecord");
    const int32_t least = record.left + record.width + kRecordImageMargin;
    if (least > m.width) {
      m.width = least;
      return true;  // the width change raises the handler again
    }
  }

  auto& bright = m("vsbBright");
  if (m.scaleWidth - bright.width > 0) {
    auto& brightText = m("picBrightText");
    auto& contrast = m("vsbContrast");
    auto& contrastText = m("picContrastText");
    auto& base = m("vsbContrastBase");
    auto& baseText = m("picContrastBaseText");
    const int32_t statusBar = m("StatusBar1").height;
    bright.left = m.scaleWidth - bright.width;
    // Three sliders share the height below the first one's top, less two text boxes: (9000 - 1500
    // - 2 * 300) / 3 = 2300.
    int32_t h = static_cast<int32_t>(vb::Round((m.scaleHeight - bright.top - 2.0 * contrastText.height) / 3.0));
    h = std::max(h, kMinSliderHeight);
    bright.height = h;
    brightText.left = m.scaleWidth - bright.width;
    contrast.left = m.scaleWidth - contrast.width;
    contrast.height = h;
    contrast.top = h + bright.top + contrastText.height;
    contrastText.top = h + bright.top;
    contrastText.left = m.scaleWidth - contrast.width;
    base.top = h + contrast.top + contrastText.height;
    base.left = m.scaleWidth - contrast.width;
    base.height = h;
    // The last slider gives up the status bar's height: from 6700 it would reach 9000, and with
    // 300 less it ends at 8700.
    if (base.height - statusBar > 0) base.height -= statusBar;
    baseText.top = h + contrast.top;
    baseText.left = m.scaleWidth - baseText.width;
  }

  auto& zoom = m("vsbZoom");
  zoom.left = 0;
  zoom.height = m.scaleHeight - zoom.top > 0 ? m.scaleHeight - zoom.top : m.scaleHeight;
  if (m("StatusBar1").height < zoom.height) zoom.height -= m("StatusBar1").height;

  auto& picture = m("Pictor1");
  if (m.scaleHeight > 0) picture.height = calculatePictorHeight(m);
  // A zoom slider's width stays free on both sides: 12000 - 2 * 255 = 11490.
  if (m.scaleWidth - 2 * zoom.width > 0) picture.width = m.scaleWidth - 2 * zoom.width;

  int32_t value = 0, value2 = 0;
  Trigger().HandleSequenceBar(kSequenceBarLayout, value, value2);
  return false;
}

}  // namespace MainLayout
