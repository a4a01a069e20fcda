/*
 * The icon is painted in code once for each size, with the layout's proportions derived from the
 * side length.
 */
#include "DisplayIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Drawn(int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // For a side of 32 the margin is 4 and the screen 24 x 20, which leaves 4 rows for the foot;
  // each cell is 10 x 8.
  const int margin = side / 8;
  const QRect screen(margin, margin, side - 2 * margin, side - 2 * margin - side / 8);
  painter.fillRect(screen, QColor(40, 40, 40));
  const int half = screen.width() / 2;
  const int halfHeight = screen.height() / 2;
  const QColor cells[4] = {QColor(90, 160, 220), QColor(120, 200, 120), QColor(220, 180, 80), QColor(200, 100, 100)};
  for (int i = 0; i < 4; ++i) {
    // i % 2 selects the column and i / 2 the row; the inset of 1 leaves dark lines between the
    // cells.
    painter.fillRect(QRect(screen.left() + (i % 2) * half + 1, screen.top() + (i / 2) * halfHeight + 1, half - 2,
                           halfHeight - 2),
                     cells[i]);
  }
  painter.fillRect(QRect(side / 2 - side / 8, screen.bottom() + 1, side / 4, side / 8), QColor(40, 40, 40));
  return pixmap;
}

}  // namespace

QIcon DisplayWindowIcon() {
  QIcon icon;
  icon.addPixmap(Drawn(32));
  icon.addPixmap(Drawn(16));
  return icon;
}
