/*
 * Holds the trigger area in sensor pixels, fits it to the camera's scan field and to the height
 * and area limits, and shows it on the pad as a scaled shape with eight handles, box texts and
 * sliders. Mouse, boxes, sliders and host calls all write the same m_area, then redraw and raise
 * events. A changed region also replaces the reference buffer, so the host has to store a picture
 * again before it can compare. Checked arithmetic throws on overflow or a zero divisor; the
 * wrappers Member, Handler and Step decide how much of the work is then skipped.
 */
#include "GlintraModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "GlintraArithmetic.h"

using glintra::Abs;
using glintra::CInt;
using glintra::CLng;
using glintra::Div;
using glintra::Floor;
using glintra::IntDiv;
using glintra::Long;
using glintra::Mul;
using glintra::RoundHalfEven;
using glintra::Snap;
using Box = GlintraSurface::Box;
using Slider = GlintraSurface::Slider;

namespace {

constexpr uint32_t kOkOnly = 0;
constexpr uint32_t kCriticalStop = 16;
// Reported by SetGlintraSettings when its square root would get a negative argument.
constexpr int32_t kInvalidProcedureCall = 5;

// The built-in captions by COMP0NENT_NAMES index, and the message texts.
const char* const kCaptions[8] = {"Left",          "Top",           "Width",           "Height",
                                  "Threshold value", "Release condition", "Glintra options", "Region of interest"};
const char* const kMessages[4] = {
    "Height must be bigger than zero!",
    "Glintra height can't be bigger than the height of the sensor!",
    "Glintra Area can't be bigger than the area of the sensor!",
    "Glintra Area can't have less than 10 Pixel otherwise this ActiveXControl is unnecessary",
};
// The order must match kMessages: SetDefaultTexts copies the texts by index and the limit setters
// pick them by these names.
enum MessageIndex { kHeightZero, kHeightTooBig, kAreaTooBig, kAreaTooSmall };

// Event values travel as 16-bit integers; beyond that range they stop at
// its end.
int16_t EventValue(int32_t value) {
  // 40000 is sent as 32767, where CInt would throw and the event would be lost.
  return int16_t(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The leading number of a text (0 when it begins with none): a sign,
// digits with an optional fraction; blanks anywhere are skipped.
double LeadingNumber(QString text) {
  // Blanks go first, so "1 5" reads as 15, while "12abc" reads as 12.
  text.remove(' ').remove('\t').remove('\n').remove('\r');
  auto digit = [&](int at) { return at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'); };
  int i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (digit(i)) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i;
  }
  bool ok = false;
  // A lone sign or point does not convert; ok is then false and the result is 0.
  const double value = text.left(i).toDouble(&ok);
  return ok ? value : 0.0;
}

}  // namespace

// Only computes the box behind the pad, one border wider on each side; nothing reaches the surface
// before Initialize.
GlintraModel::GlintraModel(GlintraSurface& surface, Events& events) : m_surface(surface), m_events(events) {
  m_embellishment = Rect{m_pad.left - kEmbellishmentBorder, m_pad.top - kEmbellishmentBorder,
                         m_pad.width + 2 * kEmbellishmentBorder, m_pad.height + 2 * kEmbellishmentBorder};
}

// ---- running members, handlers and steps ----

void GlintraModel::Member(const std::function<void()>& body) {
  // Each member starts with a clean error number. Members nest: when Initialize calls
  // SetCameraScanField, a fault is caught in the inner one and Initialize carries on.
  m_lastError = 0;
  try {
    body();
  } catch (const GlintraFault& fault) {
    m_lastError = fault.number;
  }
}

// For events from the user: a fault drops the rest of the body, keeps what was written before it
// and leaves m_lastError as it was.
void GlintraModel::Handler(const std::function<void()>& body) {
  try {
    body();
  } catch (const GlintraFault&) {
  }
}

// Wraps a single statement of a longer handler, so that the statements after it still run when
// this one faults.
void GlintraModel::Step(const std::function<void()>& body) {
  try {
    body();
  } catch (const GlintraFault&) {
  }
}

// ---- lifecycle ----

void GlintraModel::Initialize() {
  Member([this] {
    m_doMouseMove = false;
    m_method = RELEASE_CONDITION_ABSOLUTE;
    // The pad and the box behind it take a 1280 x 1024 sensor's proportions.
    m_pad.width = m_pad.height / 1024 * 1280;
    m_embellishment.width = m_embellishment.height / 1024 * 1280;
    PlacePad();
    SetDefaultTexts();
    m_area.left = 0;
    m_area.top = 0;
    m_area.width = 1000;
    m_area.height = 744;
    m_maxHeight = 160;
    m_maxArea = 32000;
    m_minThreshold = 5;
    m_editing.EndMove();
    m_editing.EndResize();
    m_thresholdGuard = m_releaseGuard = false;
    // Also fits the default 1000 x 744 area into the scan field, which may shrink it.
    SetCameraScanField(CameraScanField{});
    // Comes after the scan field is set, because the buffer is sized from the fitted width and
    // height.
    ReallocateReference();
    m_events.PersistedPropertyChanged("GTHeight");
    m_events.PersistedPropertyChanged("GTArea");
    m_events.PersistedPropertyChanged("Threshold");
    NormalizeScanField();
  });
}

void GlintraModel::Show() {
  Handler([this] {
    // ReadProperties stores the limits unchecked; sending them through the setters here brings
    // them into range. A height beyond 16 bits faults and ends the whole handler.
    int16_t height = CInt(m_maxHeight);
    SetGTMaximumHeight(height);
    // Needs a variable of its own, since SetMinimumThreshold writes the clamped value back through
    // its reference.
    int16_t threshold = CInt(m_minThreshold);
    SetMinimumThreshold(threshold);
    SetGTMaximumArea(m_maxArea);
    m_surface.SetBoxText(GlintraSurface::kTxtTop, QString::number(m_area.top));
    m_surface.SetBoxText(GlintraSurface::kTxtLeft, QString::number(m_area.left));
    m_surface.SetBoxText(GlintraSurface::kTxtWidth, QString::number(m_area.width));
    m_surface.SetBoxText(GlintraSurface::kTxtHeight, QString::number(m_area.height));
    m_surface.SetBoxText(GlintraSurface::kTxtReleaseCondition, QString::number(m_area.release));
    m_surface.SetBoxText(GlintraSurface::kTxtThresholdValue, QString::number(m_area.threshold));
    PlaceHandles();
    DrawScanFieldFrame();
  });
}

void GlintraModel::Paint() {
  Handler([this] { DrawScanFieldFrame(); });
}

void GlintraModel::SetDefaultTexts() {
  for (int i = 0; i < 8; ++i) m_surface.SetCaption(i, QString::fromLatin1(kCaptions[i]));
  for (int i = 0; i < 4; ++i) m_messages[size_t(i)] = QString::fromLatin1(kMessages[i]);
}

// ---- persisted properties ----

void GlintraModel::WriteProperties(QVariantMap& bag) const {
  bag.insert("GTHeight", m_maxHeight);
  bag.insert("GTArea", m_maxArea);
  bag.insert("Threshold", m_minThreshold);
}

void GlintraModel::ReadProperties(const QVariantMap& bag) {
  // Multiplied in 64 bits, so a large sensor does not overflow here.
  const int64_t sensorArea = int64_t(m_scan.lng_Sensor_Width) * m_scan.lng_Sensor_Height;
  // An entry absent from the bag takes its default from the current sensor, so the scan field
  // should be set before this is called.
  m_maxHeight = bag.value("GTHeight", m_scan.lng_Sensor_Height).toInt();
  m_minThreshold = bag.value("Threshold", 5).toInt();
  m_maxArea = bag.value("GTArea", qlonglong(sensorArea)).toInt();
}

// ---- the limits ----

int16_t GlintraModel::GTMaximumHeight() {
  int16_t height = 0;
  // A limit beyond 16 bits leaves the result at 0 and the overflow number in m_lastError.
  Member([&] { height = CInt(m_maxHeight); });
  return height;
}

void GlintraModel::SetGTMaximumHeight(int16_t int_NewMaximumHeight) {
  Member([&] {
    const int16_t h = int_NewMaximumHeight;
    // A limit below 1 becomes 1 and one above the sensor becomes the sensor's height, each with a
    // message to the user.
    if (h < 1) {
      m_surface.Message(m_messages[kHeightZero], "Error - 9999", kOkOnly);
      m_maxHeight = 1;
    } else {
      m_maxHeight = h;
      if (h > m_scan.lng_Sensor_Height) {
        m_surface.Message(m_messages[kHeightTooBig], "Error - 9998", kOkOnly);
        m_maxHeight = m_scan.lng_Sensor_Height;
      }
    }
    // Lowers only the stored height; shape and boxes are not redrawn here.
    if (m_area.height > m_maxHeight) m_area.height = m_maxHeight;
    m_events.PersistedPropertyChanged("GTHeight");
  });
}

int16_t GlintraModel::MinimumThreshold() {
  int16_t threshold = 0;
  Member([&] { threshold = CInt(m_minThreshold); });
  return threshold;
}

void GlintraModel::SetMinimumThreshold(int16_t& intNewValue) {
  Member([&] {
    // The caller's variable is changed too: 0 comes back as 1 and 300 as 255.
    intNewValue = std::clamp<int16_t>(intNewValue, 1, 255);
    m_minThreshold = intNewValue;
    m_events.PersistedPropertyChanged("Threshold");
  });
}

void GlintraModel::SetGTMaximumArea(int32_t lng_NewMaximumArea) {
  Member([&] {
    const int32_t a = lng_NewMaximumArea;
    // Both products are checked before anything is stored, so an overflow leaves the old limit in
    // force.
    const int32_t sensorArea = Mul(m_scan.lng_Sensor_Width, m_scan.lng_Sensor_Height);
    const int32_t minimumArea = Mul(m_scan.lng_Roi_With_Min, m_scan.lng_Roi_Height_Min);
    // Both bounds are inclusive: a limit equal to the sensor's area already brings the message,
    // and so does one equal to the minimum area.
    if (a >= sensorArea) {
      m_maxArea = sensorArea;
      m_surface.Message(m_messages[kAreaTooBig], "Error - 9996", kOkOnly);
    } else if (a <= minimumArea) {
      m_maxArea = minimumArea;
      m_surface.Message(m_messages[kAreaTooSmall], "Error - 9997", kOkOnly);
    } else {
      m_maxArea = a;
    }
    if (Mul(m_area.width, m_area.height) > m_maxArea) {
      // Divides by the maximum height, not the current one, so the width still fits when the area
      // later grows to full height: 32000 / 160 = 200. It is then snapped down to the width
      // increment.
      m_area.width = std::min(CLng(Div(m_maxArea, m_maxHeight)), m_scan.lng_Sensor_Width);
      m_area.width = Snap(m_area.width, m_scan.int_Roi_Width_Increment);
    }
    m_events.PersistedPropertyChanged("GTArea");
  });
}

// ---- texts, scan field, settings, buffer ----

int32_t GlintraModel::SetIGlintraControlText(const QStringList& str_Text, int16_t int_Offset) {
  m_lastError = 0;
  try {
    for (int i = 0; i <= FRA_GLINTRA_REGION_OF_INTEREST; ++i) {
      // The captions start at int_Offset within the list; a list that ends too early gives fault
      // 9.
      const int index = int_Offset + i;
      if (index < 0 || index >= str_Text.size()) throw GlintraFault{glintra::kSubscriptOutOfRange};
      m_surface.SetCaption(i, str_Text[index]);
    }
    return 0;
  } catch (const GlintraFault& fault) {
    // Some captions may have been replaced by now, so the whole set goes back to the built-in
    // texts.
    SetDefaultTexts();
    return fault.number;
  }
}

void GlintraModel::SetCameraScanField(const CameraScanField& typ_CameraScanField) {
  Member([&] {
    m_scan = typ_CameraScanField;
    // The pad keeps its height and takes the sensor's proportions in width. A sensor height of 0
    // faults here, with the new scan field already stored.
    m_pad.width = Div(m_pad.height, m_scan.lng_Sensor_Height) * m_scan.lng_Sensor_Width;
    m_embellishment.width = Div(m_embellishment.height, m_scan.lng_Sensor_Height) * m_scan.lng_Sensor_Width;
    PlacePad();
    // Must follow the new pad width, because the area is placed with ScaleX, which reads it.
    NormalizeScanField();
    // Normalizing has already drawn on the pad, so it is cleared and the frame is drawn once more.
    ClearPad();
    DrawScanFieldFrame();
    m_surface.Repaint();
    m_surface.ProcessEvents();
  });
}

int32_t GlintraModel::SetGlintraSettings(const GlintraSettings& typ_GlintraSettings) {
  m_lastError = 0;
  const GlintraSettings& r = typ_GlintraSettings;
  const CameraScanField& s = m_scan;
  Area& a = m_area;
  try {
    // The request is taken in stages: snapped to the increments, moved into the scan field, cut to
    // the field and the limits, and last its threshold and release condition. A fault returns its
    // number, and the fields assigned up to then keep their new values.
    const int32_t wInc = s.int_Roi_Width_Increment;
    const int32_t hInc = s.int_Roi_Height_Increment;
    // Negative requests count by their size. With an increment of 32, -100 becomes 96, while 20
    // becomes 0 and is raised to 32 on the next line.
    int32_t w = Snap(Abs(r.int_Width), wInc);
    if (w <= wInc) w = wInc;
    const int32_t h = Snap(Abs(r.int_Height), hInc);
    a.top = Snap(Abs(r.int_Top), hInc);
    a.left = Snap(Abs(r.int_Left), wInc);
    a.width = w;
    a.height = h;
    if (a.left < s.int_Left) {
      a.left = s.int_Left;
    } else if (a.left > int64_t(s.int_Left) + s.int_Width - s.lng_Roi_With_Min) {
      a.left = Long(int64_t(s.int_Left) + s.int_Width - s.lng_Roi_With_Min);
    }
    if (a.top < s.int_Top) {
      a.top = s.int_Top;
    } else if (a.top > int64_t(s.int_Top) + s.int_Height - s.lng_Roi_Height_Min) {
      a.top = Long(int64_t(s.int_Top) + s.int_Height - s.lng_Roi_Height_Min);
    }
    // An area that sticks out on the right is cut, not moved; the left edge was settled above.
    if (int64_t(a.left) + w > int64_t(s.int_Left) + s.int_Width) {
      a.width = Long(int64_t(s.int_Left) + s.int_Width - a.left);
    } else if (w < s.lng_Roi_With_Min) {
      a.width = s.lng_Roi_With_Min;
    }
    if (int64_t(a.top) + h > int64_t(s.int_Top) + s.int_Height) {
      a.height = Long(int64_t(s.int_Top) + s.int_Height - a.top);
    } else if (h < s.lng_Roi_Height_Min) {
      a.height = s.lng_Roi_Height_Min;
    }
    if (a.height > m_maxHeight) a.height = m_maxHeight;
    if (Mul(a.width, a.height) > m_maxArea) {
      // The requested shape kept within the maximum area.
      const double q = std::fabs(Div(h, w));
      // q is not negative, so this guards against a negative maximum area alone.
      if (q * m_maxArea < 0) throw GlintraFault{kInvalidProcedureCall};
      // A request of 400 x 200 with a maximum of 32000 has q = 0.5: the height is
      // floor(sqrt(16000)) = 126 and the width floor(32000 / 126) = 253, then snapped down. The
      // height limit may lower the first result, and the width follows from the lowered height.
      a.height = std::min(Floor(std::sqrt(q * m_maxArea)), m_maxHeight);
      a.width = std::min(Snap(Floor(Div(m_maxArea, a.height)), wInc), a.width);
    }
    a.threshold = std::clamp(r.int_ThresholdValue, 1, 255);
    // Has to wait for the final width and height, from which the number of segments is computed.
    a.release = ReleaseToPercent(r.int_ReleaseCondition);
    // The new buffer counts as not stored, so comparisons are refused until the host delivers an
    // original picture.
    ReallocateReference();
    PlaceAreaShape(a.left, a.top, a.width, a.height);
    PlaceHandles();
    ShowValues();
    return 0;
  } catch (const GlintraFault& fault) {
    SetDefaultTexts();
    return fault.number;
  }
}

GlintraSettings GlintraModel::GetGlintraSettings() {
  // Starts with the release condition in percent, as m_area keeps it; if the conversion below
  // faults, the percentage is returned.
  GlintraSettings settings{m_area.left, m_area.top, m_area.width, m_area.height, m_area.threshold, m_area.release};
  Member([&] {
    if (m_method == RELEASE_CONDITION_ABSOLUTE) settings.int_ReleaseCondition = PercentToRelease(m_area.release);
  });
  return settings;
}

void GlintraModel::Fire_StoreReferenceImageNow_Event() {
  m_lastError = 0;
  m_events.StoreReferenceImageNow();
}

void GlintraModel::RequestBuffer(uint8_t*& lBufferAddress, int32_t& lBufferSize) {
  Member([&] {
    // The size is checked before the caller's variables are touched, so a fault leaves them as
    // they were.
    const int32_t size = Mul(m_area.width, m_area.height);
    if (size < 0) throw GlintraFault{glintra::kSubscriptOutOfRange};
    // m_comparison owns this buffer. The host may fill it until the next request, which can move
    // or free it.
    lBufferAddress = m_comparison.NewRequest(size);
    lBufferSize = size;
  });
}

int32_t GlintraModel::ReleaseToPercent(int32_t value) const {
  // An area of 200 x 160 with an increment of 32 has 6.25 x 160 = 1000 segments, so an absolute
  // value of 250 is 25 percent.
  const int32_t segments = CLng(Div(m_area.width, m_scan.int_Roi_Width_Increment) * m_area.height);
  int32_t percent = value;
  if (m_method == RELEASE_CONDITION_ABSOLUTE) percent = CLng(Div(value, segments) * 100);
  // These bounds test the value as it was passed in: 1 or less gives 1 percent, more than the
  // number of segments gives 100.
  if (value <= 1) {
    percent = 1;
  } else if (value > segments) {
    percent = 100;
  }
  return percent;
}

int32_t GlintraModel::PercentToRelease(int32_t percent) const {
  if (m_method != RELEASE_CONDITION_ABSOLUTE) return percent;
  return IntDiv(CLng(double(percent) * m_area.width * m_area.height / 100), m_scan.int_Roi_Width_Increment);
}

void GlintraModel::ReallocateReference() {
  const int32_t size = Mul(m_area.width, m_area.height);
  // A negative size would turn into a huge one when cast to size_t, so it is stopped here.
  if (size < 0) throw GlintraFault{glintra::kSubscriptOutOfRange};
  m_comparison.NewReference(size);
}

// ---- the pad ----

double GlintraModel::ScaleX() const { return Div(m_pad.width - 2 * kPadMargin, m_scan.lng_Sensor_Width); }

// Pad units per sensor pixel between the margins; like ScaleX it faults while the sensor's size is
// 0.
double GlintraModel::ScaleY() const { return Div(m_pad.height - 2 * kPadMargin, m_scan.lng_Sensor_Height); }

void GlintraModel::SetPadSize(double width, double height) {
  m_pad.width = width;
  m_pad.height = height;
  m_embellishment.width = width + 2 * kEmbellishmentBorder;
  m_embellishment.height = height + 2 * kEmbellishmentBorder;
  PlacePad();
}

void GlintraModel::FitPad(double width, double height) {
  Handler([&] {
    const double aspect = Div(m_scan.lng_Sensor_Width, m_scan.lng_Sensor_Height);
    // The height is the least of the design height, the height offered and the one whose width
    // still fits: at proportions of 1.25 a width of 300 allows 240. The lower bound leaves 1 unit
    // between the margins, so the vertical scale stays above 0.
    const double padHeight = std::max(2 * kPadMargin + 1, std::min({kPadDesignHeight, height, width / aspect}));
    // An unchanged size ends here without a redraw. Comparing for equality works because
    // SetPadSize stores these very products.
    if (padHeight == m_pad.height && padHeight * aspect == m_pad.width) return;
    SetPadSize(padHeight * aspect, padHeight);
    ClearPad();
    // The scales have changed with the pad, so the shape is placed anew from m_area, and the
    // handles after it from the shape.
    PlaceAreaShape(m_area.left, m_area.top, m_area.width, m_area.height);
    PlaceHandles();
    m_surface.Repaint();
  });
}

void GlintraModel::PlacePad() { m_surface.PlacePad(m_pad, m_embellishment); }

void GlintraModel::PlaceAreaShape(int32_t left, int32_t top, int32_t width, int32_t height) {
  const double sx = ScaleX();
  const double sy = ScaleY();
  // PlaceHandles and Near read this rectangle, so the shape has to be placed before the handles.
  // m_area itself stays as it is: callers may pass other values.
  m_shape = Rect{left * sx + kPadMargin, top * sy + kPadMargin, width * sx, height * sy};
  m_surface.PlaceShape(m_shape);
  DrawScanFieldFrame();
}

void GlintraModel::PlaceHandles() {
  const double hw = kHandleSize;
  const double hh = kHandleSize;
  const double d = kHandleDistance;
  const Rect& s = m_shape;
  const double left = s.left - hw - d;
  const double centre = s.left + s.width / 2 - hw / 2;
  const double right = s.left + s.width + d;
  const double top = s.top - hh - d;
  const double middle = s.top + s.height / 2 - hh / 2;
  const double bottom = s.top + s.height + d;
  // The index runs down the left side (0 to 2), then top and bottom centre (3, 4), then down the
  // right side (5 to 7). ResizeTo is given the same index, so the order must not change alone.
  m_handles = {Point{left, top},     Point{left, middle},  Point{left, bottom},  Point{centre, top},
               Point{centre, bottom}, Point{right, top},   Point{right, middle}, Point{right, bottom}};
  for (int i = 0; i < 8; ++i) m_surface.PlaceHandle(i, m_handles[size_t(i)].left, m_handles[size_t(i)].top);
  DrawScanFieldFrame();
}

void GlintraModel::ShowHandles(bool visible) {
  // HandleAt reads this flag, so hidden handles cannot be hit.
  m_handlesVisible = visible;
  m_surface.ShowHandles(visible);
  DrawScanFieldFrame();
}

void GlintraModel::DrawScanFieldFrame() {
  const double sx = ScaleX();
  const double sy = ScaleY();
  const CameraScanField& s = m_scan;
  m_surface.DrawFrame(CLng(s.int_Left * sx + kPadMargin), CLng(s.int_Top * sy + kPadMargin),
                      CLng((double(s.int_Left) + s.int_Width) * sx + kPadMargin),
                      CLng((double(s.int_Top) + s.int_Height) * sy + kPadMargin));
  // Pending events run inside each drawing, so another mouse event may arrive before the present
  // handler is done.
  m_surface.ProcessEvents();
}

void GlintraModel::ClearPad() {
  m_surface.ClearPad();
  m_surface.ProcessEvents();
}

int GlintraModel::HandleAt(double x, double y) const {
  if (!m_handlesVisible) return -1;
  for (int i = 0; i < 8; ++i) {
    const Point& h = m_handles[size_t(i)];
    // Left and top edges belong to a handle, right and bottom ones do not. Where handles overlap,
    // the lowest index wins.
    if (x >= h.left && x < h.left + kHandleSize && y >= h.top && y < h.top + kHandleSize) return i;
  }
  return -1;
}

void GlintraModel::NormalizeScanField() {
  CameraScanField& s = m_scan;
  Area& a = m_area;
  const int32_t SW = s.lng_Sensor_Width;
  const int32_t SH = s.lng_Sensor_Height;
  const int32_t wMin = s.lng_Roi_With_Min;
  const int32_t hMin = s.lng_Roi_Height_Min;
  // The origin is settled first, so that the smallest region still fits to its right: with a
  // sensor width of 1280 and a minimum of 100, a left of 1250 becomes 1180. The width checks below
  // rely on it.
  if (s.int_Left > int64_t(SW) - wMin) {
    s.int_Left = Long(int64_t(SW) - wMin);
  } else if (s.int_Left < 0) {
    s.int_Left = 0;
  }
  if (s.int_Top > int64_t(SH) - hMin) {
    s.int_Top = Long(int64_t(SH) - hMin);
  } else if (s.int_Top < 0) {
    s.int_Top = 0;
  }
  if (int64_t(s.int_Left) + s.int_Width > SW) {
    s.int_Width = Long(int64_t(SW) - s.int_Left);
  } else if (s.int_Width < wMin) {
    s.int_Width = wMin;
  }
  if (int64_t(s.int_Top) + s.int_Height > SH) {
    s.int_Height = Long(int64_t(SH) - s.int_Top);
  } else if (s.int_Height < hMin) {
    s.int_Height = hMin;
  }
  // Snapping rounds towards zero, so it does not push the field back over the sensor's edge. A
  // zero increment faults here.
  s.int_Width = Snap(s.int_Width, s.int_Roi_Width_Increment);
  s.int_Left = Snap(s.int_Left, s.int_Roi_Width_Increment);
  s.int_Top = Snap(s.int_Top, s.int_Roi_Height_Increment);
  s.int_Height = Snap(s.int_Height, s.int_Roi_Height_Increment);
  // From here on the area is fitted to the corrected field: its origin is moved first, then its
  // size is cut.
  const int64_t right = int64_t(s.int_Left) + s.int_Width;
  const int64_t bottom = int64_t(s.int_Top) + s.int_Height;
  if (a.left < s.int_Left) {
    a.left = s.int_Left;
  } else if (a.left > right - wMin) {
    a.left = Long(right - wMin);
  }
  if (a.top < s.int_Top) {
    a.top = s.int_Top;
  } else if (a.top > bottom - hMin) {
    a.top = Long(bottom - hMin);
  }
  // The size is only ever reduced here; an area that fits keeps its width and height.
  if (int64_t(a.left) + a.width > right) a.width = Long(right - a.left);
  if (int64_t(a.top) + a.height > bottom) a.height = Long(bottom - a.top);
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
  ShowValues();
}

bool GlintraModel::Near(double x, double y) const {
  const Rect& s = m_shape;
  const double d = kHandleDistance;
  // The reach extends past the shape by the handle distance on each side, edges included, so a
  // press just outside still takes hold.
  return x >= s.left - d && x <= s.left + s.width + d && y >= s.top - d && y <= s.top + s.height + d;
}

// ---- the mouse editing ----

void GlintraModel::PadMouseDown(double x, double y) {
  Handler([&] {
    // A press elsewhere on the pad starts no move and leaves the handles visible.
    if (!Near(x, y)) return;
    // The area as it is now goes along with the pointer's place, as the start for the later steps.
    m_editing.BeginMove(x, y, m_area);
    ShowHandles(false);
    m_surface.Repaint();
  });
}

void GlintraModel::PadMouseMove(double x, double y) {
  // Drawing processes pending events, so a further move can arrive while this one is still at
  // work; it is dropped.
  if (m_doMouseMove) return;
  m_doMouseMove = true;
  Handler([&] {
    if (Near(x, y)) {
      m_surface.SetPadPointer(GlintraSurface::kMovePointer);
    } else if (!m_editing.Moving()) {
      m_surface.SetPadPointer(GlintraSurface::kDefaultPointer);
    }
    if (m_editing.Moving()) {
      Area& a = m_area;
      m_editing.MoveTo(x, y, ScaleX(), ScaleY(), a);
      m_surface.ProcessEvents();
      // Comes before the drawing, so the pad and the boxes show the area after this call has had
      // its turn.
      GlintraPadEditing::KeepInScanField(m_scan, a);
      PlaceAreaShape(a.left, a.top, a.width, a.height);
      PlaceHandles();
      const std::pair<Box, int32_t> shown[] = {{GlintraSurface::kTxtTop, a.top},
                                               {GlintraSurface::kTxtLeft, a.left},
                                               {GlintraSurface::kTxtWidth, a.width},
                                               {GlintraSurface::kTxtHeight, a.height}};
      for (const auto& [box, value] : shown) {
        m_surface.SetBoxText(box, QString::number(value));
        m_surface.RefreshBox(box);
      }
      // Raised on each step of the drag, which also replaces the reference each time.
      RaiseRegionChanged();
    }
    m_surface.Repaint();
  });
  // Stands outside the handler, so the flag is cleared after a fault as well; otherwise no later
  // move would be accepted.
  m_doMouseMove = false;
}

void GlintraModel::PadMouseUp() {
  Handler([this] {
    m_editing.EndMove();
    ShowHandles(true);
    PlaceHandles();
    // The region event comes before the request for a picture: it replaces the reference buffer,
    // and the new picture is meant for the new one.
    RaiseRegionChanged();
    m_surface.Repaint();
    m_events.StoreReferenceImageNow();
  });
}

void GlintraModel::PadLostFocus() {
  Handler([this] {
    RaiseRegionChanged();
    m_events.StoreReferenceImageNow();
  });
}

void GlintraModel::HandleMouseDown(int index) {
  (void)index;
  Handler([this] {
    // The handle's index is not needed yet; each later mouse move brings it along.
    m_editing.BeginResize(m_area);
    ShowHandles(false);
    m_surface.Repaint();
  });
}

void GlintraModel::HandleMouseMove(int index, double x, double y) {
  // Moves over a handle without a press change nothing.
  if (!m_editing.Resizing()) return;
  // A scale that faults leaves the pointer's steps at 0.
  double scaleX = 0;
  double scaleY = 0;
  Step([&] { scaleX = ScaleX(); });
  Step([&] { scaleY = ScaleY(); });
  // When ResizeTo reports no change, nothing is redrawn.
  if (!m_editing.ResizeTo(index, x, y, scaleX, scaleY, m_scan, m_maxHeight, m_maxArea, m_area)) return;
  // Boxes and shape are separate steps: a value beyond 16 bits faults in the shape's copies, yet
  // the boxes already show it.
  Step([&] { ShowValues(); });
  // The shape takes 16-bit copies of the four values.
  Step([&] { PlaceAreaShape(CInt(m_area.left), CInt(m_area.top), CInt(m_area.width), CInt(m_area.height)); });
  m_surface.Repaint();
}

void GlintraModel::HandleMouseUp(int index) {
  (void)index;
  Handler([this] {
    m_editing.EndResize();
    PlaceHandles();
    ShowHandles(true);
    // Unlike a move, a resize reports the region once, on release.
    RaiseRegionChanged();
    m_surface.Repaint();
    m_events.StoreReferenceImageNow();
  });
}

// ---- values shown and events raised ----

void GlintraModel::ShowValues() {
  m_surface.SetBoxText(GlintraSurface::kTxtTop, QString::number(m_area.top));
  m_surface.SetBoxText(GlintraSurface::kTxtLeft, QString::number(m_area.left));
  m_surface.SetBoxText(GlintraSurface::kTxtWidth, QString::number(m_area.width));
  m_surface.SetBoxText(GlintraSurface::kTxtHeight, QString::number(m_area.height));
  m_surface.SetBoxText(GlintraSurface::kTxtReleaseCondition, QString::number(m_area.release));
  // Box and slider show the release condition in percent whatever the method; the conversion to
  // segments is done for the host alone.
  m_surface.SetSliderValue(GlintraSurface::kSldReleasCondition, m_area.release);
  m_surface.SetBoxText(GlintraSurface::kTxtThresholdValue, QString::number(m_area.threshold));
  m_surface.SetSliderValue(GlintraSurface::kSldThreshold, m_area.threshold);
}

void GlintraModel::RaiseRegionChanged() {
  m_events.RegionOfInterestChanged(EventValue(m_area.left), EventValue(m_area.top), EventValue(m_area.width),
                                   EventValue(m_area.height));
  // The host hears of the region first. The fresh buffer then drops the stored picture, and
  // comparisons are refused until an original picture is reported again.
  ReallocateReference();
}

void GlintraModel::RaiseThresholdChanged() { m_events.ThresholdValueChanged(EventValue(m_area.threshold)); }

void GlintraModel::RaiseReleaseConditionChanged() {
  int32_t value = m_area.release;
  if (m_method == RELEASE_CONDITION_ABSOLUTE) {
    // With the absolute method the host gets a number of segments: 25 percent of 200 x 160 at an
    // increment of 32 is sent as 250.
    value = IntDiv(CLng(m_area.release / 100.0 * m_area.height * m_area.width), m_scan.int_Roi_Width_Increment);
  }
  m_events.ReleaseConditionChanged(EventValue(value));
}

// ---- value boxes ----

bool GlintraModel::BoxNumber(Box box, int32_t& number) const {
  bool ok = false;
  const int32_t value = m_surface.BoxText(box).trimmed().toInt(&ok);
  // The whole text must be a number: "12a" or an empty box leaves the caller's preset in place,
  // which serves as the default.
  if (ok) number = value;
  return ok;
}

void GlintraModel::BoxTextChanged(Box box) {
  // Of the boxes, the width alone takes effect while it is typed. During a drag the model writes
  // the box itself, so the change must not come back as input.
  if (box != GlintraSurface::kTxtWidth || m_editing.Moving() || m_editing.Resizing()) return;
  Handler([this] { ApplyWidthText(); });
}

void GlintraModel::ApplyWidthText() {
  const CameraScanField& s = m_scan;
  Area& a = m_area;
  int32_t width = s.lng_Roi_With_Min;
  BoxNumber(GlintraSurface::kTxtWidth, width);
  a.width = width;
  a.width = Snap(a.width, s.int_Roi_Width_Increment);
  if (a.width < s.lng_Roi_With_Min) a.width = s.lng_Roi_With_Min;
  if (int64_t(a.left) + a.width > int64_t(s.int_Left) + s.int_Width) {
    // The cut width is snapped again, because the distance to the field's right edge need not be a
    // multiple of the increment once the left has been cut.
    a.width = Snap(int64_t(s.int_Left) + s.int_Width - a.left, s.int_Roi_Width_Increment);
  }
  // With a maximum of 32000 and a height of 150 the width is 213, snapped at an increment of 32 to
  // 192.
  if (Mul(a.width, a.height) > m_maxArea) a.width = Snap(IntDiv(m_maxArea, a.height), s.int_Roi_Width_Increment);
  // The box text is left alone while the user types; ShowValues writes the corrected width when
  // the box loses the focus.
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
}

void GlintraModel::ApplyLeftText() {
  if (m_editing.Moving() || m_editing.Resizing()) return;
  const CameraScanField& s = m_scan;
  Area& a = m_area;
  int32_t left = s.int_Left;
  BoxNumber(GlintraSurface::kTxtLeft, left);
  a.left = left;
  if (a.left < s.int_Left) a.left = s.int_Left;
  if (int64_t(a.left) + a.width > int64_t(s.int_Left) + s.int_Width) {
    // An area that would stick out is moved back with its width kept, whereas a typed width is
    // cut.
    a.left = Long(int64_t(s.int_Left) + s.int_Width - a.width);
  }
  // NormalizeScanField puts the field's left on the same increment, so snapping a position inside
  // the field does not take it out on the left.
  a.left = Snap(a.left, s.int_Roi_Width_Increment);
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
}

void GlintraModel::ApplyTopText() {
  if (m_editing.Moving() || m_editing.Resizing()) return;
  const CameraScanField& s = m_scan;
  Area& a = m_area;
  int32_t top = s.int_Top;
  // A text that is no number sends the area to the top of the scan field.
  BoxNumber(GlintraSurface::kTxtTop, top);
  a.top = top;
  if (a.top < s.int_Top) a.top = s.int_Top;
  if (int64_t(a.top) + a.height > int64_t(s.int_Top) + s.int_Height) {
    // As with the left position, the area is moved and its height kept.
    a.top = Long(int64_t(s.int_Top) + s.int_Height - a.height);
  }
  a.top = Snap(a.top, s.int_Roi_Height_Increment);
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
}

void GlintraModel::ApplyHeightText() {
  if (m_editing.Moving() || m_editing.Resizing()) return;
  const CameraScanField& s = m_scan;
  Area& a = m_area;
  int32_t height = s.lng_Roi_Height_Min;
  BoxNumber(GlintraSurface::kTxtHeight, height);
  a.height = height;
  if (int64_t(a.top) + a.height > int64_t(s.int_Top) + s.int_Height) {
    a.height = Long(int64_t(s.int_Top) + s.int_Height - a.top);
  }
  if (a.height > m_maxHeight) a.height = m_maxHeight;
  a.height = Snap(a.height, s.int_Roi_Height_Increment);
  if (Mul(a.width, a.height) > m_maxArea) a.height = IntDiv(m_maxArea, a.width);
  // Checked last, so the minimum height wins over the limits on height and area.
  if (a.height < s.lng_Roi_Height_Min) a.height = s.lng_Roi_Height_Min;
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
}

void GlintraModel::ApplyThresholdText() {
  if (m_thresholdGuard) {
    m_thresholdGuard = false;
    return;
  }
  // Writing the slider can lead back into SliderChanged, which returns at once while the guard is
  // set; otherwise the box would be rewritten and the event raised twice.
  m_thresholdGuard = true;
  // An empty box counts as 0 and becomes 1, "12.5" rounds to the even 12, and "300" stops at 255.
  const double t = std::clamp(RoundHalfEven(LeadingNumber(m_surface.BoxText(GlintraSurface::kTxtThresholdValue))), 1.0, 255.0);
  m_area.threshold = int32_t(t);
  // Run as a step, so the guard is cleared below even if it faults.
  Step([&] { m_surface.SetSliderValue(GlintraSurface::kSldThreshold, m_area.threshold); });
  m_thresholdGuard = false;
}

void GlintraModel::ApplyReleaseConditionText() {
  if (m_releaseGuard) {
    m_releaseGuard = false;
    return;
  }
  m_releaseGuard = true;
  // Works like the threshold text but in percent, so "250" stops at 100.
  const double p = std::clamp(RoundHalfEven(LeadingNumber(m_surface.BoxText(GlintraSurface::kTxtReleaseCondition))), 1.0, 100.0);
  m_area.release = int32_t(p);
  Step([&] { m_surface.SetSliderValue(GlintraSurface::kSldReleasCondition, m_area.release); });
  m_releaseGuard = false;
}

void GlintraModel::BoxKeyPress(Box box, int16_t& keyAscii) {
  constexpr int16_t kEnter = 13;
  constexpr int16_t kBackspace = 8;
  // Only digits, Enter and Backspace have an effect; a key set to 0 is swallowed, which keeps
  // signs and points from being typed.
  if (keyAscii >= '0' && keyAscii <= '9') return;
  if (keyAscii == kEnter) {
    // Applied at once; the focus stays in the box, the key goes no further.
    keyAscii = 0;
    // Enter takes the same path as leaving the box, events included.
    BoxLostFocus(box);
    return;
  }
  if (keyAscii == kBackspace) return;
  keyAscii = 0;
}

void GlintraModel::BoxLostFocus(Box box) {
  switch (box) {
    case GlintraSurface::kTxtLeft:
    case GlintraSurface::kTxtTop:
    case GlintraSurface::kTxtHeight:
      // The width case below has no step of its own, since its text was applied as it was typed.
      Step([&] {
        if (box == GlintraSurface::kTxtLeft) ApplyLeftText();
        if (box == GlintraSurface::kTxtTop) ApplyTopText();
        if (box == GlintraSurface::kTxtHeight) ApplyHeightText();
      });
      [[fallthrough]];
    case GlintraSurface::kTxtWidth:
      // Region and values are separate steps, so the request for a new picture goes out even if
      // one of them faults.
      Step([&] { RaiseRegionChanged(); });
      Step([&] { ShowValues(); });
      m_events.StoreReferenceImageNow();
      break;
    case GlintraSurface::kTxtThresholdValue:
      Handler([this] {
        ApplyThresholdText();
        // Puts the rounded and clamped number in place of what was typed.
        m_surface.SetBoxText(GlintraSurface::kTxtThresholdValue, QString::number(m_area.threshold));
        RaiseThresholdChanged();
      });
      break;
    case GlintraSurface::kTxtReleaseCondition:
      Handler([this] {
        ApplyReleaseConditionText();
        m_surface.SetBoxText(GlintraSurface::kTxtReleaseCondition, QString::number(m_area.release));
        RaiseReleaseConditionChanged();
      });
      break;
    default:
      break;
  }
}

// ---- sliders ----

void GlintraModel::SliderChanged(Slider slider) {
  Handler([&] {
    if (slider == GlintraSurface::kSldThreshold) {
      // The change then comes from ApplyThresholdText or from the box written below, and the value
      // is already in m_area.
      if (m_thresholdGuard) return;
      m_thresholdGuard = true;
      m_area.threshold = m_surface.SliderValue(slider);
      m_surface.SetBoxText(GlintraSurface::kTxtThresholdValue, QString::number(m_area.threshold));
      RaiseThresholdChanged();
      m_thresholdGuard = false;
    } else {
      if (m_releaseGuard) return;
      m_releaseGuard = true;
      m_area.release = m_surface.SliderValue(slider);
      m_surface.SetBoxText(GlintraSurface::kTxtReleaseCondition, QString::number(m_area.release));
      // Cleared before the event, whose conversion faults on a zero increment; a guard left set
      // would block later changes. The threshold event only clamps, so its guard can wait.
      m_releaseGuard = false;
      RaiseReleaseConditionChanged();
    }
  });
}

void GlintraModel::SliderKeyDown(Slider slider, int16_t keyCode) {
  // The slider's own keys lower the value for Up and PageUp and raise it
  // for Down and PageDown; the correction after its scroll turns that round.
  constexpr int16_t kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kUp = 38, kDown = 40;
  const bool threshold = slider == GlintraSurface::kSldThreshold;
  const int32_t min = 1;
  const int32_t max = threshold ? 255 : 100;
  const int32_t smallChange = 1;
  const int32_t largeChange = threshold ? 8 : 5;
  // Read before the slider has made its own step; SliderScroll adds the correction afterwards.
  const int32_t value = m_surface.SliderValue(slider);
  // The slider's own step stops at its end: within one step of it the
  // correction adds back only what that step moved, and the value ends one
  // step from where it was.
  auto towardsMin = [&](int32_t step) { return value - min < step ? value - min + step : 2 * step; };
  // With the threshold at 100, PageDown moves the slider to 108 and the correction of -16 brings
  // it to 92. At 250 it stops at 255, having moved 5, so -5 - 8 = -13 leads to 242.
  auto towardsMax = [&](int32_t step) { return max - value < step ? value - max - step : -2 * step; };
  switch (keyCode) {
    case kUp:
      // Up from 1 cannot lower the slider, so the correction is just 0 + 1 and the value becomes
      // 2.
      m_pendingCorrection = towardsMin(smallChange);
      break;
    case kDown:
      m_pendingCorrection = towardsMax(smallChange);
      break;
    case kPageUp:
      m_pendingCorrection = towardsMin(largeChange);
      break;
    case kPageDown:
      m_pendingCorrection = towardsMax(largeChange);
      break;
    case kHome:
      // Home and End write the end value directly and queue no correction.
      m_surface.SetSliderValue(slider, min);
      break;
    case kEnd:
      m_surface.SetSliderValue(slider, max);
      break;
    default:
      break;
  }
}

void GlintraModel::SliderScroll(Slider slider) {
  if (m_pendingCorrection == 0) return;
  const int32_t correction = m_pendingCorrection;
  // Cleared before the slider is written, since that may scroll it again and the correction would
  // be added twice.
  m_pendingCorrection = 0;
  m_surface.SetSliderValue(slider, m_surface.SliderValue(slider) + correction);
}

// ---- the comparison of pictures ----

int32_t GlintraModel::PixelBufferFilled(int32_t enm_BixelBufferState) {
  // Returns 0 when done, -1 when refused, the fault's number after a fault, and 65536 or 65537 as
  // the answer to a trigger request. The host fills the buffer from RequestBuffer before each call
  // that compares or stores.
  m_lastError = 0;
  const int32_t g = m_scan.int_Roi_Width_Increment;
  try {
    switch (enm_BixelBufferState) {
      case ORIGINAL_PICTURE:
        m_comparison.StoreReference(g);
        return 0;
      case SEQUENCE_COMPARE_PICTURE:
        // Without a stored original the request has nothing to be measured against.
        if (!m_comparison.ReferenceStored()) return RefuseComparison();
        m_comparison.CompareSequence(g);
        return 0;
      case END_COMPARE_PICTURE: {
        if (!m_comparison.ReferenceStored()) return RefuseComparison();
        const GlintraComparison::Suggestion suggestion = m_comparison.Suggest(g, m_minThreshold);
        // SliderChanged is where slider values enter m_area, and the two events below send the
        // values of m_area, so the sliders are written first.
        m_surface.SetSliderValue(GlintraSurface::kSldReleasCondition, suggestion.percent);
        m_surface.SetSliderValue(GlintraSurface::kSldThreshold, CLng(suggestion.threshold));
        RaiseReleaseConditionChanged();
        RaiseThresholdChanged();
        // Keeps the unrounded mean, while the slider has taken the nearest whole number.
        m_comparison.SetComputedThreshold(suggestion.threshold);
        return 0;
      }
      case TRIGGER_REQUEST_PICTURE:
        if (!m_comparison.ReferenceStored()) return RefuseComparison();
        // The sliders' present positions decide, not the values last suggested.
        return m_comparison.Releases(g, m_surface.SliderValue(GlintraSurface::kSldThreshold),
                                     m_surface.SliderValue(GlintraSurface::kSldReleasCondition))
                   ? 65536
                   : 65537;
      // An unknown state is ignored and reported as done.
      default:
        return 0;
    }
  } catch (const GlintraFault& fault) {
    return fault.number;
  }
}

int32_t GlintraModel::RefuseComparison() {
  // The user gets a message and the host gets -1, which differs from the positive fault numbers.
  m_surface.Message("No original picture saved.", "Error", kCriticalStop);
  return -1;
}
