// The plots an image store draws of its display for a control in histogram
// mode: the histogram of one channel, the two-channel colour histogram and
// the curves along a line.

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "CImage.h"
#include "CPictorException.h"

namespace {

// Draws histograms and line curves of this store's display into a rectangle of a painter.
// DrawHistogram is the way in: it has the needed region of the display prepared, picks a drawing
// method by mode, and falls back to a crossed-out box when the input is unusable or the method
// returns false. The pixels come from this store, while the reusable plot buffers, the false
// colours and the curve settings come from the store passed as plotting. SetHistogram(false) drops
// those buffers, and the next plot that needs them makes them again.
constexpr int32_t kGreyMode = 0, kRedMode = 1, kGreenMode = 2, kBlueMode = 3;
constexpr int32_t kRedGreenMode = 4, kGreenBlueMode = 5, kBlueRedMode = 6, kLineMode = 7;
constexpr uint32_t kStrips = 0xE8E8E8;
constexpr int32_t kSquare = 256;

// The lowest byte is red and the third is blue, the reverse of QRgb, so 0x0000D8 is a red of 216.
QColor FromColourRef(uint32_t colour) {
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The part of `area` inside a picture of width x height.
PictorRect ClampArea(const PictorRect& area, int32_t width, int32_t height) {
  return PictorRect{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
                    std::min(area.bottom, height)};
}

// Counts `count` bytes that lie `stride` apart into partial tables, so that
// runs of equal values do not wait on each other: eight, one for each byte
// of an 8-byte load, where the bytes lie side by side; four otherwise.
using PartialCounts = std::array<std::array<uint32_t, 256>, 8>;
// The callers add the tables up, so it does not matter which one a byte lands in, nor in which
// byte order the 8-byte word is loaded. With stride 1 and 23 bytes, two words take 16, the loop of
// four takes 4 and the last loop takes 3.
void CountBytes(const uint8_t* p, int32_t count, int32_t stride, PartialCounts& bins) {
  int32_t i = 0;
  if (stride == 1) {
    for (; i + 8 <= count; i += 8, p += 8) {
      uint64_t w;
      // Copying into the word allows a load from any address, since a run may start at an
      // unaligned byte.
      std::memcpy(&w, p, sizeof w);
      ++bins[0][w & 0xFF];
      ++bins[1][(w >> 8) & 0xFF];
      ++bins[2][(w >> 16) & 0xFF];
      ++bins[3][(w >> 24) & 0xFF];
      ++bins[4][(w >> 32) & 0xFF];
      ++bins[5][(w >> 40) & 0xFF];
      ++bins[6][(w >> 48) & 0xFF];
      ++bins[7][w >> 56];
    }
  }
  for (; i + 4 <= count; i += 4, p += 4 * stride) {
    ++bins[0][p[0]];
    ++bins[1][p[stride]];
    ++bins[2][p[2 * stride]];
    ++bins[3][p[3 * stride]];
  }
  for (; i < count; ++i, p += stride) ++bins[0][p[0]];
}

}  // namespace

void CImage::DrawEmptyPlot(QPainter& painter, const PictorRect& bounds) const {
  const QRect box(bounds.left, bounds.top, bounds.Width(), bounds.Height());
  painter.fillRect(box, Qt::white);
  painter.save();
  painter.setPen(QPen(FromColourRef(0x0000C0), 1));
  painter.drawLine(bounds.left, bounds.top, bounds.right, bounds.bottom);
  painter.drawLine(bounds.left, bounds.bottom, bounds.right, bounds.top);
  painter.restore();
}

void CImage::SetHistogram(bool histogram) {
  m_histogram = histogram;
  if (!histogram) {
    m_twoChannel.Free();
    m_channelPlot = QImage();
  }
}

void CImage::DrawHistogram(QPainter& painter, const PictorRect& bounds, const PictorRect& area, int32_t mode,
                           CImage& plotting) {
  painter.fillRect(QRect(bounds.left, bounds.top, bounds.Width(), bounds.Height()), Qt::white);
  // The area in order (a line's ends may run either way), grown for the
  // neighbours the conversion reads.
  const PictorRect ordered{std::min(area.left, area.right), std::min(area.top, area.bottom),
                           std::max(area.left, area.right), std::max(area.top, area.bottom)};
  // The original area, not the ordered one, goes on to the drawing methods, because a line's
  // direction decides which end is drawn at the left.
  PrepareAccess(PictorRect{ordered.left - 2, ordered.top - 2, ordered.right + 3, ordered.bottom + 3});

  bool drawn = false;
  const bool boundsUsable = bounds.Width() > 0 && bounds.Height() > 0;
  const bool areaUsable = area.Width() > 0 && area.Height() > 0;
  // A horizontal or vertical line has an area of no height or width, so line mode needs only two
  // different ends.
  const bool lineUsable = mode == kLineMode && (area.left != area.right || area.top != area.bottom);
  if (boundsUsable && mode >= kGreyMode && mode <= kLineMode && (areaUsable || lineUsable)) {
    if (mode <= kBlueMode) {
      drawn = DrawChannelHistogram(painter, bounds, area, mode, plotting);
    } else if (mode <= kBlueRedMode) {
      if (m_displayDepth == 24) {
        drawn = DrawTwoChannelHistogram(painter, bounds, area, mode, plotting);
      } else if (m_displayDepth == 8) {
        // An 8-bit display has no separate channels, so the two-channel modes show its single
        // histogram, with the grey bar colour since no colour mode matches.
        drawn = DrawChannelHistogram(painter, bounds, area, mode, plotting);
      }
    } else {
      drawn = DrawLineHistogram(painter, bounds, area, plotting);
    }
  }
  if (!drawn) DrawEmptyPlot(painter, bounds);
}

bool CImage::DrawChannelHistogram(QPainter& painter, const PictorRect& bounds, const PictorRect& area, int32_t mode,
                                  CImage& plotting) {
  uint32_t bar = 0x404040;
  if (mode == kRedMode) bar = 0x0000D8;
  if (mode == kGreenMode) bar = 0x00D800;
  if (mode == kBlueMode) bar = 0xD80000;

  const int32_t width = bounds.Width(), height = bounds.Height();
  const int32_t plotWidth = std::min(width, kSquare);
  // Bounds wider than 256 centre the plot: a width of 300 leaves 22 columns at each side, and an
  // odd spare column falls to the right.
  const int32_t margin = width > kSquare ? (width - kSquare) / 2 : 0;

  PartialCounts parts{};
  const PictorRect r = ClampArea(area, m_displayWidth, m_displayHeight);
  const int32_t columns = r.right - r.left;
  const int32_t bytes = m_displayDepth / 8;
  if (m_display.Data() != nullptr && columns > 0 && (bytes == 1 || bytes == 3)) {
    // Rows in memory order (the picture's bottom row first); whole rows
    // without padding as one run.
    const bool whole = r.left == 0 && r.right == m_displayWidth && m_displayRowSize == columns * bytes;
    const int32_t runs = whole ? 1 : r.bottom - r.top;
    const int32_t length = whole ? columns * (r.bottom - r.top) : columns;
    int32_t offset = 0;  // the byte counted in a 24-bit pixel (blue 0, green 1, red 2); -1 their mean
    if (bytes == 3) offset = mode == kRedMode ? 2 : mode == kGreenMode ? 1 : mode == kBlueMode ? 0 : -1;
    for (int32_t k = 0; k < runs; ++k) {
      // Row r.bottom - 1 has the lowest address in the area, so a single run over whole rows can
      // go upward through memory from there.
      const uint8_t* p = DisplayRow(r.bottom - 1 - k) + size_t(r.left) * size_t(bytes);
      if (offset >= 0) {
        CountBytes(p + offset, length, bytes, parts);
      } else {
        for (int32_t x = 0; x < length; ++x, p += 3) ++parts[0][(p[0] + p[1] + p[2]) / 3];
      }
    }
  }
  std::array<uint32_t, 256> bins{};
  uint32_t fullest = 0;
  for (int i = 0; i < 256; ++i) {
    for (const auto& part : parts) bins[i] += part[i];
    fullest = std::max(fullest, bins[i]);
  }

  // An area without counted pixels has no fullest bin; a factor of 0 avoids the division and
  // leaves the bars empty.
  const double f = fullest == 0 ? 0.0 : 255.0 / double(fullest);
  // The plot's columns, each bar a column of pixels from the bottom up on
  // white (bins on one column: the tallest), made in one pass over the
  // plotting store's image and copied at once.
  std::array<int32_t, kSquare> bars{};
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t c = int32_t(double(bins[i]) * f);
    // With a plot 128 wide, bins 10 and 11 both fall on column 5 and the taller one shows. For a
    // height of 100 and a fullest bin of 1000, a count of 500 gives c = 127 and a bar of 49.
    int32_t& column = bars[size_t((i * plotWidth) >> 8)];
    column = std::max(column, height * c / 255);
  }
  QImage& plot = plotting.m_channelPlot;
  // The image is kept between calls and made anew only when the plot's size changes.
  if (plot.width() != plotWidth || plot.height() != height) plot = QImage(plotWidth, height, QImage::Format_RGB32);
  if (plot.isNull()) return false;
  const QRgb colour = FromColourRef(bar).rgb(), white = QColor(Qt::white).rgb();
  uchar* bits = plot.bits();
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(y) * plot.bytesPerLine());
    // Row 0 is the top, so a bar of 1 colours just the last row and a bar of 0 colours none.
    for (int32_t x = 0; x < plotWidth; ++x) row[x] = bars[size_t(x)] >= height - y ? colour : white;
  }
  painter.drawImage(QPoint(bounds.left + margin, bounds.top), plot);
  if (width > kSquare) {
    const QColor strip = FromColourRef(kStrips);
    painter.fillRect(QRect(bounds.left, bounds.top, margin, height), strip);
    const int32_t right = bounds.left + margin + kSquare;
    painter.fillRect(QRect(right, bounds.top, bounds.right - right, height), strip);
  }
  return true;
}

// Works on 3-byte pixels only; DrawHistogram calls it for a display depth of 24. The same buffer
// first holds 256 x 256 counters and then, in place, the pixels to draw.
bool CImage::DrawTwoChannelHistogram(QPainter& painter, const PictorRect& bounds, const PictorRect& area,
                                     int32_t mode, CImage& plotting) {
  PictorBuffer& square = plotting.m_twoChannel;
  constexpr size_t kBytes = size_t(kSquare) * kSquare * 4;
  if (square.Empty() && !square.Allocate(kBytes, "CImage::MakeTwoChannelBitmap()")) return false;
  auto* counters = reinterpret_cast<uint32_t*>(square.Data());
  // The buffer still holds the colours of the previous plot, so it must be cleared before
  // counting.
  std::fill(counters, counters + kSquare * kSquare, 0u);

  // Byte offsets (blue 0, green 1, red 2) of the vertical and horizontal
  // channel.
  int32_t a = 2, b = 1;
  if (mode == kGreenBlueMode) a = 1, b = 0;
  if (mode == kBlueRedMode) a = 0, b = 2;
  const PictorRect r = ClampArea(area, m_displayWidth, m_displayHeight);
  if (m_display.Data() != nullptr) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      const uint8_t* p = DisplayRow(y) + size_t(std::max(r.left, 0)) * 3;
      // The vertical channel picks the row and the horizontal one the column: in red-green mode,
      // red 200 and green 100 count at 200 * 256 + 100 = 51300.
      for (int32_t x = r.left; x < r.right; ++x, p += 3) ++counters[(uint32_t(p[a]) << 8) | p[b]];
    }
  }
  const uint32_t fullest = *std::max_element(counters, counters + kSquare * kSquare);
  const double f = fullest == 0 ? 0.0 : 765.0 / double(fullest);
  const auto& ramp = plotting.m_lut.BitmapFalseColours();
  // Counts are scaled to ramp positions 0 to 765, so the ramp needs at least 766 entries. With a
  // fullest counter of 1000, a count of 100 takes entry 76.
  for (int32_t i = 0; i < kSquare * kSquare; ++i) counters[i] = 0xFF000000u | ramp[size_t(double(counters[i]) * f)];

  const int32_t width = bounds.Width(), height = bounds.Height();
  const int32_t mx = width > kSquare ? (width - kSquare) / 2 : 0;
  const int32_t my = height > kSquare ? (height - kSquare) / 2 : 0;
  // This QImage uses the buffer without copying it, so the buffer must stay allocated and
  // unchanged while the image is in use.
  const QImage image(square.Data(), kSquare, kSquare, kSquare * 4, QImage::Format_RGB32);
  const int32_t left = bounds.left + mx, top = bounds.top + my;
  painter.drawImage(QPoint(left, top), image);
  const QColor strip = FromColourRef(kStrips);
  if (width > kSquare) {
    painter.fillRect(QRect(bounds.left, bounds.top, mx, height), strip);
    painter.fillRect(QRect(left + kSquare, bounds.top, bounds.right - left - kSquare, height), strip);
  }
  if (height > kSquare) {
    painter.fillRect(QRect(bounds.left, bounds.top, width, my), strip);
    painter.fillRect(QRect(bounds.left, top + kSquare, width, bounds.bottom - top - kSquare), strip);
  }
  return true;
}

bool CImage::DrawLineHistogram(QPainter& painter, const PictorRect& bounds, const PictorRect& area,
                               CImage& plotting) {
  LinePtData samples;
  struct Holder {
    LinePtData& data;
    // Frees the samples on each way out, including the exception thrown further down.
    ~Holder() { FreeSamples(data); }
  } holder{samples};
  if (!FillLinePt(area.left, area.top, area.right, area.bottom, &samples, false, false)) return false;
  if (samples.lPixelCount <= 0 || samples.lBpp != 24) return false;

  const int32_t width = bounds.Width(), height = bounds.Height();
  // One sample per column, as red, green, blue.
  struct Column {
    uint8_t red, green, blue, unused;
  };
  std::vector<Column> columns;
  try {
    // A refused allocation is turned into bad_alloc so that it shares the handler of a real one.
    if (PictorAllocationRefused("CImage::DrawLineHistogram()", size_t(width) * 4)) throw std::bad_alloc();
    columns.resize(size_t(width));
  } catch (const std::bad_alloc&) {
    Reset();
    throw CPictorException(kPictorNoMemory, "CImage::DrawLineHistogram()");
  }
  const int64_t n = samples.lPixelCount;
  for (int32_t x = 0; x < width; ++x) {
    // The 64-bit product cannot overflow, and the index stays below n. With 1000 samples on 250
    // columns each fourth sample is shown; with 100 on 400 each is repeated four times.
    const uint8_t* s = samples.pbBits + size_t(n * x / width) * 3;
    columns[size_t(x)] = Column{s[2], s[1], s[0], 0};
  }

  // Value 0 lies on the bottom row. At a height of 100, 128 gives row 49, and 255 gives -0.6,
  // which the cast cuts to row 0, so the curve stays inside the plot.
  auto level = [&](int32_t v) { return int32_t(double(height - 1) - double(v) * height / 256.0); };
  std::vector<QPoint> points(static_cast<size_t>(width));
  auto curve = [&](int32_t bit, uint32_t pen, auto value) {
    // Each curve has its own bit in the plotting store's setting; a cleared bit skips it.
    if ((plotting.HistogramLines() & bit) == 0) return;
    for (int32_t x = 0; x < width; ++x) points[size_t(x)] = QPoint(bounds.left + x, bounds.top + value(columns[size_t(x)]));
    painter.setPen(QPen(FromColourRef(pen), 1));
    painter.drawPolyline(points.data(), int(points.size()));
  };
  painter.save();
  curve(2, 0x8080ff, [&](const Column& c) { return level(c.red); });
  curve(4, 0x80ff80, [&](const Column& c) { return level(c.green); });
  curve(8, 0xff8080, [&](const Column& c) { return level(c.blue); });
  // Dividing the sum by 768, three times 256, puts the mean on the same scale as the single
  // channels. It is drawn last and so lies over them.
  curve(1, 0x404040, [&](const Column& c) {
    return int32_t(double(height - 1) - double(c.red + c.green + c.blue) * height / 768.0);
  });

  int32_t distance = plotting.HistogramScaleDistance();
  if (distance != 0) {
    // The replacement also keeps the step positive, which the loop needs to end. A step of 25
    // draws eleven lines, from 0 to 250; a distance of 0 draws none.
    if (distance < 0 || distance > 128) distance = 25;
    painter.setPen(QPen(FromColourRef(0x404040), 1));
    for (int32_t v = 0; v < 255; v += distance) {
      const int32_t y = bounds.top + level(v);
      painter.drawLine(bounds.left, y, bounds.left + width, y);
    }
  }
  painter.restore();
  return true;
}
