#pragma once

// Dialog templates give positions and sizes in dialog units of the
// template's font: x units are a quarter of the font's mean character width,
// y units an eighth of its height. The mean width is that of the 52 letters
// A-Z and a-z, as the templates were laid out with. The template's font (e.g.
// "MS Sans Serif" 8 points) is substituted by fontconfig; its pixel size is
// taken at 96 dots per inch, so that a template has one size on every screen.

#include <QFont>
#include <QRect>
#include <QString>

#include "QvExport.h"

namespace qv::ui {

class QV_EXPORT DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  // The template font: `family` (substituted when missing) at `points`.
  static QFont TemplateFont(const QString& family, int points);

  int BaseWidth() const { return baseWidth_; }    // mean character width, pixels
  int BaseHeight() const { return baseHeight_; }  // character height, pixels

  // x * width / 4 and y * height / 8, rounded.
  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;
  QSize Size(int width, int height) const;

 private:
  int baseWidth_ = 0;
  int baseHeight_ = 0;
};

}  // namespace qv::ui
