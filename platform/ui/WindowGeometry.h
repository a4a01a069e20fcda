#pragma once

// Remembers where a window was: its frame rectangle (left, top, width,
// height in pixels) as four integers in the owner library's per-user values,
// under the keys the window's owner names. Restore() applies the stored
// rectangle only when none of the four is -1 (the default of a missing
// value), grown to the window's smallest frame and moved onto the primary
// screen when it lies on no screen. The rectangle is written when this object
// is destroyed (with its window), provided Restore() ran, i.e. the window was
// set up. No QSettings: the values go through the profile rules of
// qv::platform::UserSettings. UI thread only.

#include <QRect>
#include <QSize>
#include <array>
#include <string>
#include <vector>

#include "QvExport.h"
#include "UserSettings.h"

class QWidget;

namespace qv::ui {

class QV_EXPORT WindowGeometry {
 public:
  // Left, top, width and height keys, e.g. "Detect Pos X", "Detect Pos Y",
  // "Detect Size X", "Detect Size Y".
  using Keys = std::array<std::string, 4>;

  WindowGeometry(QWidget& window, qv::platform::UserSettings settings, std::string section, Keys keys,
                 QSize minimumFrame);
  ~WindowGeometry();
  WindowGeometry(const WindowGeometry&) = delete;
  WindowGeometry& operator=(const WindowGeometry&) = delete;

  // Reads the stored frame and applies it; false when nothing (complete) was
  // stored, in which case the window keeps its size and place.
  bool Restore();
  // Writes the window's present frame.
  void Store() const;

  // The frame to apply for a stored one: at least `minimum`, and on a
  // screen: a frame that meets none of `screens` is moved into `primary`
  // (its left and top edge inside when it is larger).
  static QRect Fit(QRect frame, QSize minimum, const std::vector<QRect>& screens, const QRect& primary);

  // Places a window by its frame rectangle.
  static void ApplyFrame(QWidget& window, const QRect& frame);

 private:
  QWidget& window_;
  qv::platform::UserSettings settings_;
  std::string section_;
  Keys keys_;
  QSize minimumFrame_;
  bool restored_ = false;
};

}  // namespace qv::ui
