#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// The two lines of info text below a Pictor picture: the texts, their
// colours, the room reserved for them, the height of the text rows that
// follows from that room, and the rendering of the text into the rows of the
// display bitmap, in the display's own pixel format. It belongs to one image
// store and has no lock of its own (the control's lock covers the store).
class CInfoText {
 public:
  // A measured text: the size of its word-wrapped lines.
  struct Extent {
    int width = 0;
    int height = 0;
  };
  // Measures `text` word-wrapped into `width` (tabs of 2 characters, no
  // margins); `externalLeading` adds the font's leading to every line.
  using Measurer = std::function<Extent(const QString& text, int width, bool externalLeading)>;

  static constexpr int32_t kMinReserved = 5;
  static constexpr int32_t kMaxReserved = 20000;

  CInfoText();

  // Null brings back the measuring with the font.
  void SetMeasurer(Measurer measurer);
  const QFont& Font() const { return m_font; }

  int32_t Width() const { return m_width; }
  // The height of the text rows in the display bitmap: 0 while hidden.
  int32_t Height() const { return m_visible ? m_height : 0; }
  // The height of the text bitmap, hidden or not.
  int32_t TextHeight() const { return m_height; }
  bool Visible() const { return m_visible; }
  void SetVisible(bool visible) { m_visible = visible; }
  bool Changed() const { return m_changed; }

  // Colours 0x00BBGGRR; each marks the text changed.
  uint32_t Background() const { return m_background; }
  uint32_t TextColour() const { return m_textColour; }
  void SetBackground(uint32_t colour);
  void SetTextColour(uint32_t colour);

  // Both lines as given; marks the text changed.
  void SetText(const QString& line1, const QString& line2);
  // Line 1 or 2; "" and 0 for any other number.
  QString GetInfotext(int32_t line) const;
  int32_t GetInfotextLen(int32_t line) const;
  // The reserved lengths, each clamped to 5 ... 20000 (the caller makes the
  // text bitmap anew afterwards).
  void ReserveInfoTextLen(int32_t length1, int32_t length2);

  // The height of the text rows for a width: 42, a multiple of 32 from 64 to
  // 576, or 600. Throws CPictorException when the measuring texts cannot be
  // had.
  int32_t GetNewHeight(int32_t width);
  // Makes the text bitmap for `width` (0 x 0 for a negative width). Throws as
  // GetNewHeight.
  void Resize(int32_t width);
  // When visible: the bitmap made anew when the width changed, rendered when
  // changed, copied into the first `rows` rows of `display` (a bottom-up
  // bitmap of `depth` bits per pixel, `width` pixels a row) when the text
  // height is `rows`.
  void Update(uint8_t* display, int32_t width, int32_t depth, int32_t rows);
  // Renders the texts into the text bitmap when visible and changed.
  void Render();
  // Converts the text bitmap into `display`'s format, into its first rows:
  // an 8-bit display takes the nearest grey, round((r + g + b) / 3). Nothing
  // when the text height is not `rows`.
  void CopyToDisplay(uint8_t* display, int32_t depth, int32_t rows) const;

  const QImage& TextBitmap() const { return m_bitmap; }
  // The lines of line 2 as the last rendering drew them (the last one ends in
  // "..." when the text did not fit).
  const QStringList& Line2Drawn() const { return m_line2Drawn; }

 private:
  Extent Measure(const QString& text, int width, bool externalLeading) const;

  int32_t m_width = 0;
  int32_t m_height = 0;
  uint32_t m_background = 0xFFFFFF;
  uint32_t m_textColour = 0x000000;
  bool m_visible = false;
  bool m_changed = true;
  QString m_line1;
  QString m_line2;
  int32_t m_reserved1 = 100;
  int32_t m_reserved2 = 100;
  QImage m_bitmap;
  QFont m_font;
  Measurer m_measurer;
  QStringList m_line2Drawn;
};
