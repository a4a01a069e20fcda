/*
 * Carries a window's frame rectangle between the stored settings and the screen. Restore() reads
 * the four numbers, lets Fit() grow them and bring them onto a screen, and hands the result to
 * ApplyFrame(). The destructor writes the frame back through Store(), so the referenced window
 * must still be usable when this object goes.
 */
#include "WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ResizableFrame.h"

namespace qv::ui {

WindowGeometry::WindowGeometry(QWidget& window, qv::platform::UserSettings settings, std::string section, Keys keys,
                               QSize minimumFrame)
    : window_(window),
      settings_(std::move(settings)),
      section_(std::move(section)),
      keys_(std::move(keys)),
      minimumFrame_(minimumFrame) {}

WindowGeometry::~WindowGeometry() {
  if (restored_) Store();
}

bool WindowGeometry::Restore() {
  // Set before the read, so a window with nothing stored yet still gets its frame written at the
  // end.
  restored_ = true;
  std::array<int32_t, 4> v{};
  for (size_t i = 0; i < v.size(); ++i) v[i] = settings_.ReadInt(section_, keys_[i], -1);
  if (std::find(v.begin(), v.end(), -1) != v.end()) return false;

  std::vector<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
  const QScreen* primary = QGuiApplication::primaryScreen();
  const QRect primaryArea = primary != nullptr ? primary->availableGeometry() : QRect();
  ApplyFrame(window_, Fit(QRect(v[0], v[1], v[2], v[3]), minimumFrame_, screens, primaryArea));
  return true;
}

void WindowGeometry::Store() const {
  const QRect frame = window_.frameGeometry();
  const std::array<int32_t, 4> v{frame.x(), frame.y(), frame.width(), frame.height()};
  for (size_t i = 0; i < v.size(); ++i) settings_.WriteInt(section_, keys_[i], v[i]);
}

QRect WindowGeometry::Fit(QRect frame, QSize minimum, const std::vector<QRect>& screens, const QRect& primary) {
  frame.setSize(frame.size().expandedTo(minimum));
  const bool onScreen =
      std::any_of(screens.begin(), screens.end(), [&frame](const QRect& s) { return s.intersects(frame); });
  if (onScreen || primary.isEmpty()) return frame;
  // QRect::right() is left + width - 1, hence the + 1. On a primary area from 0 to 1919 a frame
  // 800 wide at 2500 goes to 1120; one 2000 wide would give -80, which the outer max turns into 0.
  const int left = std::max(primary.left(), std::min(frame.left(), primary.right() + 1 - frame.width()));
  const int top = std::max(primary.top(), std::min(frame.top(), primary.bottom() + 1 - frame.height()));
  frame.moveTo(left, top);
  return frame;
}

void WindowGeometry::ApplyFrame(QWidget& window, const QRect& frame) {
  // A window's frame is known once it has its platform window.
  window.winId();
  window.move(frame.topLeft());
  // resize() takes the size inside the frame while move() takes the frame's corner, so the margins
  // come off here.
  window.resize(frame.size() - ResizableFrame::FrameMargins(&window));
}

}  // namespace qv::ui
