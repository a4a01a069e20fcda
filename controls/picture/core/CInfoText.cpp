/*
 * Keeps two text lines, works out how high their strip must be for a width, paints them into a
 * 32-bit bitmap and converts that into the rows of a caller's pixel buffer. Update is the path
 * through it: Resize when the width differs, then Render, then CopyToDisplay. The text and colour
 * setters only store values and raise m_changed, which Render lowers after painting, so unchanged
 * text is not painted again. The height follows from the reserved lengths and the measuring, not
 * from the texts.
 */
#include "CInfoText.h"

#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <new>

#include "CPictorException.h"
#include "PictorMemory.h"

namespace {

constexpr const char* kGetNewHeight = "CInfoText::GetNewHeight()";

QColor FromColourRef(uint32_t colour) {
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The system font, drawn without smoothing like plain system text, so that a
// text shows exactly its two colours.
QFont PlainFont() {
  QFont font = QGuiApplication::instance() != nullptr ? QGuiApplication::font() : QFont();
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

qreal TabDistance(const QFontMetrics& metrics) { return 2.0 * metrics.averageCharWidth(); }

// Lays `text` out word-wrapped into `rect` and draws the lines that fit; with
// `endEllipsis` the last line that fits is cut with "..." when text is left
// over. Returns the lines drawn.
QStringList DrawWrapped(QPainter& painter, const QRect& rect, const QString& text, bool endEllipsis) {
  QStringList drawn;
  if (rect.width() <= 0 || rect.height() <= 0) return drawn;
  const QFontMetrics metrics(painter.font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  option.setTabStopDistance(TabDistance(metrics));
  QTextLayout layout(text, painter.font());
  layout.setTextOption(option);
  layout.beginLayout();
  struct Line {
    int start;
    int length;
    qreal y;
  };
  std::vector<Line> lines;
  qreal y = 0;
  bool more = false;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(rect.width());
    // The first line is taken even when it is higher than the rectangle; the clip then cuts it.
    if (!lines.empty() && y + line.height() > rect.height()) {
      more = true;
      break;
    }
    lines.push_back({line.textStart(), line.textLength(), y});
    y += line.height();
  }
  layout.endLayout();
  painter.save();
  painter.setClipRect(rect);
  for (size_t i = 0; i < lines.size(); ++i) {
    QString piece = text.mid(lines[i].start, lines[i].length);
    const bool last = i + 1 == lines.size();
    if (last && endEllipsis && (more || metrics.horizontalAdvance(piece) > rect.width())) {
      // Starts from everything left over, not just this line's piece, so that the dots follow as
      // many characters as fit.
      QString rest = text.mid(lines[i].start).trimmed();
      // Characters go from the end until the text and "..." fit.
      while (!rest.isEmpty() && metrics.horizontalAdvance(rest + "...") > rect.width()) rest.chop(1);
      piece = rest + "...";
    }
    while (piece.endsWith('\n') || piece.endsWith('\r')) piece.chop(1);
    drawn << piece;
    QTextLayout one(piece, painter.font());
    one.setTextOption(QTextOption());
    QTextOption plain;
    plain.setTabStopDistance(TabDistance(metrics));
    one.setTextOption(plain);
    one.beginLayout();
    QTextLine single = one.createLine();
    single.setLineWidth(1e6);
    one.endLayout();
    one.draw(&painter, QPointF(rect.left(), rect.top() + lines[i].y));
  }
  painter.restore();
  return drawn;
}

}  // namespace

CInfoText::CInfoText() : m_font(PlainFont()) {}

void CInfoText::SetMeasurer(Measurer measurer) { m_measurer = std::move(measurer); }

CInfoText::Extent CInfoText::Measure(const QString& text, int width, bool externalLeading) const {
  if (m_measurer) return m_measurer(text, width, externalLeading);
  const QFontMetrics metrics(m_font);
  const int tabStops = static_cast<int>(TabDistance(metrics));
  const QRect box =
      metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text, tabStops);
  Extent extent{box.width(), box.height()};
  if (externalLeading && metrics.leading() > 0 && metrics.height() > 0) {
    // The line count is the box height over the font height, rounded: 47 pixels at 16 a line give
    // (47 + 8) / 16 = 3, and a leading of 2 then adds 6.
    const int lines = std::max(1, (box.height() + metrics.height() / 2) / metrics.height());
    extent.height += lines * metrics.leading();
  }
  return extent;
}

void CInfoText::SetBackground(uint32_t colour) {
  m_background = colour;
  m_changed = true;
}

void CInfoText::SetTextColour(uint32_t colour) {
  m_textColour = colour;
  m_changed = true;
}

void CInfoText::SetText(const QString& line1, const QString& line2) {
  m_line1 = line1;
  m_line2 = line2;
  m_changed = true;
}

QString CInfoText::GetInfotext(int32_t line) const {
  if (line == 1) return m_line1;
  if (line == 2) return m_line2;
  return QString();
}

int32_t CInfoText::GetInfotextLen(int32_t line) const {
  if (line == 1) return m_reserved1;
  if (line == 2) return m_reserved2;
  return 0;
}

// Leaves the height and m_changed as they are. Update compares only widths, so a new reservation
// shows in the height only after a call of Resize.
void CInfoText::ReserveInfoTextLen(int32_t length1, int32_t length2) {
  m_reserved1 = std::clamp(length1, kMinReserved, kMaxReserved);
  m_reserved2 = std::clamp(length2, kMinReserved, kMaxReserved);
}

int32_t CInfoText::GetNewHeight(int32_t width) {
  QString text1, text2;
  const size_t bytes = (size_t(std::max(m_reserved1, 0)) + size_t(std::max(m_reserved2, 0))) * sizeof(QChar);
  if (PictorAllocationRefused(kGetNewHeight, bytes)) throw CPictorException(kPictorNoMemory, kGetNewHeight);
  try {
    text1 = QString(std::max(m_reserved1, 0), QChar('w'));
    text2 = QString(std::max(m_reserved2, 0), QChar('w'));
  } catch (const std::bad_alloc&) {
    throw CPictorException(kPictorNoMemory, kGetNewHeight);
  }
  if (width < 1) return 0;
  const Extent e1 = Measure(text1, width, false);
  // A run of w has no place to wrap, so the font measures it as one line, often wider than the
  // strip. Height times width over the strip width spreads it over lines: 16 high and 700 wide at
  // width 200 gives 56. The product is taken in 64 bits to avoid overflow.
  const int32_t h1 = int32_t(int64_t(e1.height) * e1.width / width);
  const Extent e2 = Measure(text2, width, true);
  const int32_t h2 = int32_t(int64_t(e2.height) * e2.width / width);
  const int32_t t = h1 + h2;
  // Adds about a thirty-second and rounds to the nearest multiple of 32: t = 100 gives (3 + 116) /
  // 32 = 3, so 96, and t = 60 gives 64. From t = 574 on the result is at least 608 and becomes
  // 600; 0 and 32 become 42.
  const int32_t h = ((t + 16) / 32 + t + 16) / 32 * 32;
  if (h >= 600) return 600;
  if (h <= 42) return 42;
  return h;
}

void CInfoText::Resize(int32_t width) {
  if (width < 0 || m_reserved1 < 0 || m_reserved2 < 0) {
    m_width = 0;
    m_height = 0;
    return;
  }
  m_changed = true;
  m_width = width;
  m_height = GetNewHeight(width);
  // The new size is already set here. When the memory is refused the old bitmap stays with its old
  // size, and CopyToDisplay compares sizes before reading it.
  if (PictorAllocationRefused("CInfoText::Resize()", size_t(width) * size_t(m_height) * 4)) return;
  QImage bitmap(std::max(width, 1), std::max(m_height, 1), QImage::Format_RGB32);
  // A bitmap that cannot be made leaves the previous one in place.
  if (!bitmap.isNull()) m_bitmap = bitmap;
}

void CInfoText::Update(uint8_t* display, int32_t width, int32_t depth, int32_t rows) {
  if (!m_visible) return;
  if (width != m_width) Resize(width);
  Render();
  CopyToDisplay(display, depth, rows);
}

void CInfoText::Render() {
  if (!m_visible || !m_changed) return;
  // Returns with m_changed still set, so that a later call paints once there is a bitmap.
  if (m_bitmap.isNull()) return;
  m_line2Drawn.clear();
  QPainter painter(&m_bitmap);
  painter.fillRect(QRect(0, 0, m_width, m_height), FromColourRef(m_background));
  if (m_width >= 1) {
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(FromColourRef(m_textColour));
    painter.setFont(m_font);
    const int h = Measure(m_line1, m_width, false).height;
    DrawWrapped(painter, QRect(0, 0, m_width, h), m_line1, false);
    // One pixel row stays free between the texts. With h = m_height - 1 the rectangle has no
    // height and DrawWrapped returns an empty list.
    if (h < m_height) m_line2Drawn = DrawWrapped(painter, QRect(0, h + 1, m_width, m_height - (h + 1)), m_line2, true);
  }
  m_changed = false;
}

void CInfoText::CopyToDisplay(uint8_t* display, int32_t depth, int32_t rows) const {
  if (!m_visible || m_width <= 0 || display == nullptr || rows != m_height) return;
  if (m_bitmap.isNull() || m_bitmap.height() != m_height || m_bitmap.width() < m_width) return;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4, so 16
  // bytes. The padding is not written.
  const size_t rowSize = ((size_t(depth) * size_t(m_width) + 31) / 32) * 4;
  const int bytes = depth / 8;
  for (int32_t k = 0; k < m_height; ++k) {
    // Memory row k of the bottom-up rows is text row height - 1 - k.
    const QRgb* text = reinterpret_cast<const QRgb*>(m_bitmap.constScanLine(m_height - 1 - k));
    uint8_t* row = display + size_t(k) * rowSize;
    for (int32_t x = 0; x < m_width; ++x) {
      const int r = qRed(text[x]), g = qGreen(text[x]), b = qBlue(text[x]);
      if (depth == 8) {
        // Adding 1 rounds to the nearest: a sum of 5 gives 2, a sum of 4 gives 1.
        row[x] = uint8_t((r + g + b + 1) / 3);
      } else {
        uint8_t* pixel = row + size_t(x) * bytes;
        pixel[0] = uint8_t(b);
        pixel[1] = uint8_t(g);
        pixel[2] = uint8_t(r);
        if (bytes == 4) pixel[3] = 0;
      }
    }
  }
}
