#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <cstdint>
#include <vector>

#include "BmpFile.h"
#include "CDisplayLut.h"
#include "CInfoText.h"
#include "PictorBlit.h"
#include "PictorMemory.h"
#include "PictorRect.h"
#include "PictorTypes.h"

class QPainter;

// The image store of one Pictor control: the description of the picture the
// host handed over (the source, as a rule left in the host's memory), the
// display bitmap made from it (bottom-up, rows padded to 4 bytes, the info
// text rows first in memory and below the image on screen; 8 bits with the
// grey table, or 24/32 bits blue, green, red), when the conversion runs (the
// fill mode), the stretched copy onto a painter and the pixel queries. It has
// no lock of its own: the control holds its process-wide lock around every
// change of the store.
class CImage {
 public:
  // Fill modes (BufferFillMode).
  static constexpr int32_t BFM_MANUAL = 0;
  static constexpr int32_t BFM_FULLATSETSOURCE = 1;
  static constexpr int32_t BFM_FULLONDEMANDONCE = 2;
  static constexpr int32_t BFM_FULLONDEMANDEVERY = 3;
  static constexpr int32_t BFM_REGIONONDEMAND = 4;
  // The most rows a display bitmap has, image and info text together.
  static constexpr int32_t kMaxRows = 32767;

  // What the store keeps of its source.
  struct Source {
    int32_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowSize = 0;
    int16_t planes = 0;
    int16_t depth = 0;
    const uint8_t* address = nullptr;
  };

  // Throws CPictorException ("CImage::CImage()") when its tables cannot be
  // had.
  CImage();
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Width and height 0 ... 32767, planes 1; depths 8, 16, 24 and 32 always,
  // 1 and 4 for files (`file`), 10 and 12 for frames.
  static bool CheckGeometry(int32_t width, int32_t height, int32_t depth, int32_t planes, bool file);
  // Bytes per row of a source of this width and depth: 2 bytes a sample for
  // 10, 12 and 16 bits, depth x width / 8 for the others, rounded up to 4.
  static int32_t SourceRowSize(int32_t width, int32_t depth);

  // Takes a host frame: 0 accepted, -1 geometry refused (the picture kept),
  // -3 refused or failed (no address; no display bitmap: no picture).
  // Throws CPictorException when the info text rows cannot be measured (the
  // store is reset first).
  int32_t SetSource(const uint8_t* address, int32_t width, int32_t height, int32_t depth);
  // Each stores its flag; setting one clears the other.
  void SetBayerMode(bool on);
  void SetGreyMode(bool on);
  bool BayerMode() const { return m_bayerMode; }
  bool GreyMode() const { return m_greyMode; }

  // Releases the display bitmap and an owned source, zeroes both
  // descriptions and clears the filled flag.
  void Release();
  // Releases, then clears the filled flag, both modes, ViewFlip, the Bayer
  // start, brightness, contrast, contrast base and the colour factors (the
  // basic brightness, the Bayer method and the fill mode stay).
  void Reset();

  // 0 ... 4 (any other value BFM_MANUAL); clears the filled flag; fills at
  // once in BFM_FULLATSETSOURCE.
  void SetBufferFillMode(int32_t mode);
  int32_t BufferFillMode() const { return m_fillMode; }
  bool Filled() const { return m_filled; }
  void SetFilled(bool filled) { m_filled = filled; }
  bool ViewFlip() const { return m_viewFlip; }
  // Clears the filled flag; fills at once in BFM_FULLATSETSOURCE.
  void SetViewFlip(bool flip);

  // The lookup table's settings; each clears the filled flag and fills at
  // once in BFM_FULLATSETSOURCE.
  void SetBrightness(double value);
  void SetBasicBrightness(double value);
  void SetContrast(double value);
  void SetContrastBase(uint8_t value);

  // The Bayer start pattern (its non-negative remainder modulo 4; fills at
  // once in BFM_FULLATSETSOURCE with Linear) and method (stored only).
  void SetBayerFilterStart(int32_t start);
  int32_t BayerFilterStart() const { return m_bayerFilterStart; }
  void SetBayerFilterMethod(int32_t method) { m_bayerFilterMethod = method; }
  int32_t BayerFilterMethod() const { return m_bayerFilterMethod; }

  // The colour factors: stored, the channel tables rebuilt, the filled flag
  // cleared; a fill at once in BFM_FULLATSETSOURCE with Linear.
  void SetBayerFactors(double red, double green, double blue);
  void GetBayerFactors(double& red, double& green, double& blue) const;
  // Factors 1, 1, 1; the filled flag cleared, a fill at once in
  // BFM_FULLATSETSOURCE.
  void ResetWhiteBalance();
  // Measures the source as a Bayer frame through the Bayer library and sets
  // the factors that give red, green and blue equal sums. False when its
  // buffers cannot be had or the library refuses (the factors stay).
  bool WhiteBalance();
  // The 768-byte factor table handed to the Bayer library (empty before the
  // first white balance).
  const PictorBuffer& FactorTable() const { return m_factorTable; }

  int32_t HistogramLines() const { return m_histogramLines; }
  void SetHistogramLines(int32_t lines) { m_histogramLines = lines; }
  int32_t HistogramScaleDistance() const { return m_histogramScaleDistance; }
  void SetHistogramScaleDistance(int32_t distance) { m_histogramScaleDistance = distance; }

  // Marks the display filled and fills all of it.
  void FillDisplay();
  // Fills a rectangle of the display (right and bottom exclusive) from the
  // source: grey mode through the grey conversion of colour sources, Bayer
  // mode through the Bayer conversion, else through the lookup table.
  void FillRegion(PictorRect rect);
  // Brings the display up to date for a read of `rect` (already grown by
  // the caller) as the fill mode says.
  void PrepareAccess(const PictorRect& rect);
  // The same for a read of the whole display (saving, copying): a full fill
  // in the two on-demand-every modes, once in BFM_FULLONDEMANDONCE.
  void PrepareFullAccess();

  // Copies the source rectangle of the display (display pixels; the info
  // text rows below the image come along) stretched onto `destination`,
  // nearest neighbour. Nothing without a display bitmap. TRUE.
  bool StretchToDC(QPainter& painter, const PictorRect& destination, PictorRect source);

  // Plots `area` of this store's display over `bounds` by `mode`, with the
  // plot settings of `plotting` (the plotting control's store).
  void DrawHistogram(QPainter& painter, const PictorRect& bounds, const PictorRect& area, int32_t mode,
                     CImage& plotting);
  // The bounds white with a dark red cross corner to corner.
  void DrawEmptyPlot(QPainter& painter, const PictorRect& bounds) const;
  // The three plots; false when they draw nothing (the caller draws the
  // empty plot then). The line plot throws CPictorException
  // ("CImage::DrawLineHistogram()") when its columns cannot be had.
  bool DrawChannelHistogram(QPainter& painter, const PictorRect& bounds, const PictorRect& area, int32_t mode,
                            CImage& plotting);
  bool DrawTwoChannelHistogram(QPainter& painter, const PictorRect& bounds, const PictorRect& area, int32_t mode,
                               CImage& plotting);
  bool DrawLineHistogram(QPainter& painter, const PictorRect& bounds, const PictorRect& area, CImage& plotting);
  // The histogram flag of a plotting store; clearing it frees the counters
  // of the two-channel plot.
  void SetHistogram(bool histogram);
  bool Histogram() const { return m_histogram; }
  // Whether the two-channel plot's 256 x 256 counters exist.
  bool HasTwoChannelBitmap() const { return !m_twoChannel.Empty(); }

  // Samples the picture along the line (x1, y1) - (x2, y2), both ends in
  // the image, into `data` (its old samples freed): grey or colour, from the
  // display or the source; the samples run from (x1, y1). False (and the
  // record empty) when the ends are outside or equal or the depth unknown.
  // Throws CPictorException when the samples cannot be had.
  bool FillLinePt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LinePtData* data, bool grey, bool source);

  // Loads a bitmap file as a source the store owns (a grey 8-bit file as 8
  // bits, every other one as 24). False (no picture) when it cannot be read
  // or its geometry is refused. Throws CPictorException ("CImage::BMPopen()")
  // when the owned copy cannot be had (the store reset first).
  bool BMPopen(const QString& path);
  // The same for a bitmap handed over whole (the clipboard's):
  // "CImage::SetBitmap()".
  bool SetBitmap(BmpImage bitmap);
  // Writes the display (its text rows included) or the source (10, 12 and 16
  // bits as 8) as a bitmap file. False when there is nothing to write or the
  // file cannot be written (an old file then stays as it was). Throws
  // CPictorException ("CImage::MBPsave()", "CImage::BMPsave()").
  bool BMPsave(const QString& path, bool source);

  // Pixel queries in image pixels; 0 outside the picture or without one.
  int32_t GetGreyLevel(int32_t x, int32_t y);
  uint32_t GetColor(int32_t x, int32_t y);
  int32_t GetSourceGreyLevel(int32_t x, int32_t y);
  uint32_t GetSourceColor(int32_t x, int32_t y);

  // Fits the display bitmap to the image rows plus the info text rows (a new
  // bitmap when the height changes). False when they exceed 32767 rows or the
  // bitmap cannot be made: the picture is released then. Throws as SetSource.
  bool FitInfoText();
  // Redraws the info text into the display bitmap's text rows.
  void UpdateInfoText();
  // Shows or hides the info text rows: shown, the text bitmap is made for the
  // image width unless it has a height for that width already; then the
  // display is fitted and the text redrawn. False when the display could not
  // be fitted (the picture is released). Throws as SetSource (reset first).
  bool SetInfoTextVisible(bool visible);
  // The room for the two lines (each 5 ... 20000): the text bitmap made anew
  // for the image width, the display fitted, the text redrawn. As above.
  bool ReserveInfoTextLen(int32_t length1, int32_t length2);

  // The display: first byte (info text rows first), bits per pixel, bytes per
  // row, image width and rows, text rows in the bitmap.
  uint8_t* DisplayBits() const { return m_display.Data(); }
  int32_t DisplayDepth() const { return m_displayDepth; }
  int32_t DisplayRowSize() const { return m_displayRowSize; }
  int32_t DisplayWidth() const { return m_displayWidth; }
  int32_t DisplayHeight() const { return m_displayHeight; }
  int32_t DisplayInfoRows() const { return m_displayInfoRows; }
  // Image rows plus text rows; 0 when the image has no rows.
  int32_t ImageFullHeight() const { return m_displayHeight < 1 ? 0 : m_displayHeight + m_displayInfoRows; }
  // The first image row's memory (after the text rows); null without bitmap.
  uint8_t* ImagePointer() const;
  // The source's address, else ImagePointer.
  const uint8_t* SourcePointer() const;
  const Source& SourceInfo() const { return m_source; }
  bool OwnsSource() const { return m_owned; }

  // Display row y from the top (0 ... ImageFullHeight - 1) in memory.
  uint8_t* DisplayRow(int32_t y) const;
  // Source row y of the picture (flip applied).
  const uint8_t* SourceRow(int32_t y) const;

  CDisplayLut& Lut() { return m_lut; }
  const CDisplayLut& Lut() const { return m_lut; }
  CInfoText& InfoText() { return m_info; }
  const CInfoText& InfoText() const { return m_info; }
  // The grey table (i, i, i) of 8-bit displays.
  const QList<QRgb>& GreyTable() const { return m_greyTable; }

 private:
  // The fill after a change: the filled flag cleared, a full fill in
  // BFM_FULLATSETSOURCE.
  void Changed();
  bool MakeDisplay(int32_t width, int32_t height, int32_t depth, int32_t infoRows);
  void FillGrey(PictorRect rect);
  void FillGreyFromColour(PictorRect rect);
  void FillBayer(PictorRect rect);
  bool TakeBitmap(BmpImage& bitmap, const char* operation);
  // 1, 4, 8 (through the colour table), 16 (5-5-5) and 32 bits to 24.
  static bool ConvertTo24(BmpImage& bitmap);
  // Whether the Bayer method converts as Linear (every value but 1 ... 3).
  bool LinearMethod() const { return m_bayerFilterMethod < 1 || m_bayerFilterMethod > 3; }
  // Entry i of each table trunc(i x factor), 255 when not below 256.
  void BuildFactorTables(double red, double green, double blue);
  // Frees the factor table, leaving the Bayer library with tables of the
  // process's lifetime first.
  void ReleaseFactorTable();
  // Clamps a fill rectangle to the source; false when nothing is left.
  bool ClampToSource(PictorRect& rect) const;
  const QImage& View();

  CDisplayLut m_lut;
  CInfoText m_info;
  int32_t m_fillMode = BFM_FULLATSETSOURCE;
  bool m_filled = false;
  bool m_greyMode = false;
  bool m_bayerMode = false;
  bool m_viewFlip = false;
  PictorBuffer m_display;
  int32_t m_displayDepth = 0;
  int32_t m_displayRowSize = 0;
  int32_t m_displayWidth = 0;
  int32_t m_displayHeight = 0;
  int32_t m_displayInfoRows = 0;
  QList<QRgb> m_greyTable;
  bool m_histogram = false;
  int32_t m_histogramLines = 15;
  int32_t m_bayerFilterStart = 0;
  Source m_source;
  bool m_greyAtSet = false;
  bool m_bayerAtSet = false;
  bool m_owned = false;
  PictorBuffer m_ownedSource;
  int32_t m_bayerFilterMethod = 0;
  int32_t m_histogramScaleDistance = 25;
  PictorBuffer m_factorTable;
  // The 256 x 256 32-bit counters (then colours) of the two-channel plot,
  // top row first, made on first use and kept between plots.
  PictorBuffer m_twoChannel;
  // The columns of the channel plot, kept between plots of one size.
  QImage m_channelPlot;
  // The work buffer of the interpolating Bayer methods, kept while the
  // picture's geometry stays.
  PictorBuffer m_bayerWork;
  // What every Bayer fill works with, kept likewise: the region's row
  // pointers, the display's row pointers, a row of pixels, and the 8-bit
  // samples of a source of another depth.
  std::vector<const uint8_t*> m_bayerRows;
  std::vector<uint8_t*> m_bayerDisplayRows;
  std::vector<uint32_t> m_bayerRow;
  PictorBuffer m_bayerSamples;
  QImage m_view;
  const uint8_t* m_viewBits = nullptr;
  // The stretched copy's column table and row, kept between paints.
  PictorBlit m_blit;
};
