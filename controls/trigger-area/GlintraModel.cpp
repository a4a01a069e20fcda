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
enum MessageIndex { kHeightZero, kHeightTooBig, kAreaTooBig, kAreaTooSmall };

// Event values travel as 16-bit integers; beyond that range they stop at
// its end.
int16_t EventValue(int32_t value) {
  return int16_t(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The leading number of a text (0 when it begins with none): a sign,
// digits with an optional fraction; blanks anywhere are skipped.
double LeadingNumber(QString text) {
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
  const double value = text.left(i).toDouble(&ok);
  return ok ? value : 0.0;
}

}  // namespace

GlintraModel::GlintraModel(GlintraSurface& surface, Events& events) : m_surface(surface), m_events(events) {
  m_embellishment = Rect{m_pad.left - kEmbellishmentBorder, m_pad.top - kEmbellishmentBorder,
                         m_pad.width + 2 * kEmbellishmentBorder, m_pad.height + 2 * kEmbellishmentBorder};
}

// ---- running members, handlers and steps ----

void GlintraModel::Member(const std::function<void()>& body) {
  m_lastError = 0;
  try {
    body();
  } catch (const GlintraFault& fault) {
    m_lastError = fault.number;
  }
}

void GlintraModel::Handler(const std::function<void()>& body) {
  try {
    body();
  } catch (const GlintraFault&) {
  }
}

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
    m_moving = m_resizing = m_thresholdGuard = m_releaseGuard = false;
    SetCameraScanField(CameraScanField{});
    ReallocateReference();
    m_events.PersistedPropertyChanged("GTHeight");
    m_events.PersistedPropertyChanged("GTArea");
    m_events.PersistedPropertyChanged("Threshold");
    NormalizeScanField();
  });
}

void GlintraModel::Show() {
  Handler([this] {
    int16_t height = CInt(m_maxHeight);
    SetGTMaximumHeight(height);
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
  const int64_t sensorArea = int64_t(m_scan.lng_Sensor_Width) * m_scan.lng_Sensor_Height;
  m_maxHeight = bag.value("GTHeight", m_scan.lng_Sensor_Height).toInt();
  m_minThreshold = bag.value("Threshold", 5).toInt();
  m_maxArea = bag.value("GTArea", qlonglong(sensorArea)).toInt();
}

// ---- the limits ----

int16_t GlintraModel::GTMaximumHeight() {
  int16_t height = 0;
  Member([&] { height = CInt(m_maxHeight); });
  return height;
}

void GlintraModel::SetGTMaximumHeight(int16_t int_NewMaximumHeight) {
  Member([&] {
    const int16_t h = int_NewMaximumHeight;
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
    intNewValue = std::clamp<int16_t>(intNewValue, 1, 255);
    m_minThreshold = intNewValue;
    m_events.PersistedPropertyChanged("Threshold");
  });
}

void GlintraModel::SetGTMaximumArea(int32_t lng_NewMaximumArea) {
  Member([&] {
    const int32_t a = lng_NewMaximumArea;
    const int32_t sensorArea = Mul(m_scan.lng_Sensor_Width, m_scan.lng_Sensor_Height);
    const int32_t minimumArea = Mul(m_scan.lng_Roi_With_Min, m_scan.lng_Roi_Height_Min);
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
      const int index = int_Offset + i;
      if (index < 0 || index >= str_Text.size()) throw GlintraFault{glintra::kSubscriptOutOfRange};
      m_surface.SetCaption(i, str_Text[index]);
    }
    return 0;
  } catch (const GlintraFault& fault) {
    SetDefaultTexts();
    return fault.number;
  }
}

void GlintraModel::SetCameraScanField(const CameraScanField& typ_CameraScanField) {
  Member([&] {
    m_scan = typ_CameraScanField;
    m_pad.width = Div(m_pad.height, m_scan.lng_Sensor_Height) * m_scan.lng_Sensor_Width;
    m_embellishment.width = Div(m_embellishment.height, m_scan.lng_Sensor_Height) * m_scan.lng_Sensor_Width;
    PlacePad();
    NormalizeScanField();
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
    const int32_t wInc = s.int_Roi_Width_Increment;
    const int32_t hInc = s.int_Roi_Height_Increment;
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
      if (q * m_maxArea < 0) throw GlintraFault{kInvalidProcedureCall};
      a.height = std::min(Floor(std::sqrt(q * m_maxArea)), m_maxHeight);
      a.width = std::min(Snap(Floor(Div(m_maxArea, a.height)), wInc), a.width);
    }
    a.threshold = std::clamp(r.int_ThresholdValue, 1, 255);
    a.release = ReleaseToPercent(r.int_ReleaseCondition);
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
    const int32_t size = Mul(m_area.width, m_area.height);
    if (size < 0) throw GlintraFault{glintra::kSubscriptOutOfRange};
    m_bufferSize = size;
    m_request.assign(size_t(size) + 1, 0);
    lBufferAddress = m_request.data();
    lBufferSize = size;
  });
}

int32_t GlintraModel::ReleaseToPercent(int32_t value) const {
  const int32_t segments = CLng(Div(m_area.width, m_scan.int_Roi_Width_Increment) * m_area.height);
  int32_t percent = value;
  if (m_method == RELEASE_CONDITION_ABSOLUTE) percent = CLng(Div(value, segments) * 100);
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
  if (size < 0) throw GlintraFault{glintra::kSubscriptOutOfRange};
  m_reference.assign(size_t(size) + 1, 0);
  m_referenceStored = false;
}

// ---- the pad ----

double GlintraModel::ScaleX() const { return Div(m_pad.width - 2 * kPadMargin, m_scan.lng_Sensor_Width); }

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
    const double padHeight = std::max(2 * kPadMargin + 1, std::min({kPadDesignHeight, height, width / aspect}));
    if (padHeight == m_pad.height && padHeight * aspect == m_pad.width) return;
    SetPadSize(padHeight * aspect, padHeight);
    ClearPad();
    PlaceAreaShape(m_area.left, m_area.top, m_area.width, m_area.height);
    PlaceHandles();
    m_surface.Repaint();
  });
}

void GlintraModel::PlacePad() { m_surface.PlacePad(m_pad, m_embellishment); }

void GlintraModel::PlaceAreaShape(int32_t left, int32_t top, int32_t width, int32_t height) {
  const double sx = ScaleX();
  const double sy = ScaleY();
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
  m_handles = {Point{left, top},     Point{left, middle},  Point{left, bottom},  Point{centre, top},
               Point{centre, bottom}, Point{right, top},   Point{right, middle}, Point{right, bottom}};
  for (int i = 0; i < 8; ++i) m_surface.PlaceHandle(i, m_handles[size_t(i)].left, m_handles[size_t(i)].top);
  DrawScanFieldFrame();
}

void GlintraModel::ShowHandles(bool visible) {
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
  s.int_Width = Snap(s.int_Width, s.int_Roi_Width_Increment);
  s.int_Left = Snap(s.int_Left, s.int_Roi_Width_Increment);
  s.int_Top = Snap(s.int_Top, s.int_Roi_Height_Increment);
  s.int_Height = Snap(s.int_Height, s.int_Roi_Height_Increment);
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
  if (int64_t(a.left) + a.width > right) a.width = Long(right - a.left);
  if (int64_t(a.top) + a.height > bottom) a.height = Long(bottom - a.top);
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
  ShowValues();
}

bool GlintraModel::Near(double x, double y) const {
  const Rect& s = m_shape;
  const double d = kHandleDistance;
  return x >= s.left - d && x <= s.left + s.width + d && y >= s.top - d && y <= s.top + s.height + d;
}

// ---- moving the area ----

void GlintraModel::PadMouseDown(double x, double y) {
  Handler([&] {
    if (!Near(x, y)) return;
    m_moving = true;
    m_moveX0 = CLng(x);
    m_moveY0 = CLng(y);
    m_moveL0 = m_area.left;
    m_moveT0 = m_area.top;
    ShowHandles(false);
    m_surface.Repaint();
  });
}

void GlintraModel::PadMouseMove(double x, double y) {
  if (m_doMouseMove) return;
  m_doMouseMove = true;
  Handler([&] {
    if (Near(x, y)) {
      m_surface.SetPadPointer(GlintraSurface::kMovePointer);
    } else if (!m_moving) {
      m_surface.SetPadPointer(GlintraSurface::kDefaultPointer);
    }
    if (m_moving) {
      const CameraScanField& s = m_scan;
      Area& a = m_area;
      const int32_t dx = Floor(Div(x - m_moveX0, ScaleX()));
      const int32_t dy = Floor(Div(y - m_moveY0, ScaleY()));
      a.left = Long(int64_t(m_moveL0) + dx);
      a.top = Long(int64_t(m_moveT0) + dy);
      m_surface.ProcessEvents();
      if (a.left < s.int_Left) a.left = s.int_Left;
      if (a.top < s.int_Top) a.top = s.int_Top;
      if (int64_t(a.top) + a.height > int64_t(s.int_Top) + s.int_Height) {
        a.top = Long(int64_t(s.int_Top) + s.int_Height - a.height);
      }
      if (int64_t(a.left) + a.width > int64_t(s.int_Left) + s.int_Width) {
        a.left = Long(int64_t(s.int_Left) + s.int_Width - a.width);
      }
      a.top = Snap(a.top, s.int_Roi_Height_Increment);
      a.left = Snap(a.left, s.int_Roi_Width_Increment);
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
      RaiseRegionChanged();
    }
    m_surface.Repaint();
  });
  m_doMouseMove = false;
}

void GlintraModel::PadMouseUp() {
  Handler([this] {
    m_moving = false;
    ShowHandles(true);
    PlaceHandles();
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

// ---- resizing with a handle ----

void GlintraModel::HandleMouseDown(int index) {
  (void)index;
  Handler([this] {
    m_resizing = true;
    m_resizeL0 = m_area.left;
    m_resizeT0 = m_area.top;
    m_resizeH0 = m_area.height;
    m_resizeW0 = m_area.width;
    ShowHandles(false);
    m_surface.Repaint();
  });
}

void GlintraModel::HandleMouseMove(int index, double x, double y) {
  if (!m_resizing) return;
  const int32_t wInc = m_scan.int_Roi_Width_Increment;
  const int32_t hInc = m_scan.int_Roi_Height_Increment;
  int32_t px = 0;
  int32_t py = 0;
  // A positive px is rounded up to the next step.
  Step([&] { px = CLng(Div(x, ScaleX())); });
  Step([&] { px = Mul(IntDiv(int64_t(px) + wInc - 1, wInc), wInc); });
  Step([&] { py = CLng(Div(y, ScaleY())); });
  Step([&] { py = Snap(py, hInc); });
  int32_t dL = 0, dT = 0, dR = 0, dB = 0;
  switch (index) {
    case 0:
      dL = px;
      dT = py;
      break;
    case 1:
      dL = px;
      break;
    case 2:
      dL = px;
      dB = py;
      break;
    case 3:
      dT = py;
      break;
    case 4:
      dB = py;
      break;
    case 5:
      dT = py;
      dR = px;
      break;
    case 6:
      dR = px;
      break;
    case 7:
      dR = px;
      dB = py;
      break;
    default:
      return;
  }
  ResizeByHandle(dL, dT, dR, dB);
  m_surface.Repaint();
}

void GlintraModel::HandleMouseUp(int index) {
  (void)index;
  Handler([this] {
    m_resizing = false;
    PlaceHandles();
    ShowHandles(true);
    RaiseRegionChanged();
    m_surface.Repaint();
    m_events.StoreReferenceImageNow();
  });
}

void GlintraModel::ResizeByHandle(int32_t dL, int32_t dT, int32_t dR, int32_t dB) {
  const CameraScanField& s = m_scan;
  const int64_t cL = s.int_Left, cT = s.int_Top, cW = s.int_Width, cH = s.int_Height;
  const int32_t wInc = s.int_Roi_Width_Increment, hInc = s.int_Roi_Height_Increment;
  const int32_t wMin = s.lng_Roi_With_Min, hMin = s.lng_Roi_Height_Min;
  const int64_t L0 = m_resizeL0, T0 = m_resizeT0, W0 = m_resizeW0, H0 = m_resizeH0;
  const int32_t maxH = m_maxHeight, maxA = m_maxArea;
  // Each statement that faults is skipped; the others go on.
  int32_t L = 0, T = 0, W = 0, H = 0;
  // Horizontal.
  if (dL != 0) {
    Step([&] { L = Long(L0 + dL); });
    Step([&] { W = Long(W0 - dL); });
    if (L >= cL) {
      Step([&] {
        if (W < wMin) {
          W = wMin;
          L = Long(L0 + W0 - wMin);
        }
      });
    } else {
      Step([&] {
        L = Long(cL);
        W = Long(W0 + L0 - cL);
      });
    }
    Step([&] { W = Snap(W, wInc); });
    Step([&] { L = Snap(L, wInc); });
  } else if (dR != 0) {
    L = Long(L0);
    Step([&] { W = Long(W0 + dR); });
    if (W <= cW) {
      Step([&] {
        if (W < wMin) {
          W = wMin;
        } else if (int64_t(L) + W > cL + cW) {
          W = Long(cL + cW - L);
        }
      });
    } else {
      Step([&] { W = Long(cL + cW - L); });
    }
    Step([&] { W = Snap(W, wInc); });
  } else {
    L = Long(L0);
    W = Long(W0);
  }
  // Vertical.
  if (dT != 0) {
    Step([&] { T = Long(T0 + dT); });
    Step([&] { H = Long(H0 - dT); });
    if (T >= cT) {
      Step([&] {
        if (H < hMin) {
          H = hMin;
          T = Long(T0 + H0 - hMin);
        }
      });
    } else {
      Step([&] {
        T = Long(cT);
        H = Long(H0 + T0 - cT);
      });
    }
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else if (dB != 0) {
    T = Long(T0);
    Step([&] { H = Long(H0 + dB); });
    if (H <= cH) {
      Step([&] {
        if (H < hMin) {
          H = hMin;
        } else if (int64_t(T) + H > cT + cH) {
          H = Long(cT + cH - T);
        }
      });
    } else {
      Step([&] { H = Long(cT + cH - T); });
    }
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else {
    T = Long(T0);
    H = Long(H0);
  }
  // The limits, by which edges move.
  const bool top = dT != 0, left = dL != 0, right = dR != 0, bottom = dB != 0;
  auto corner = [&](bool topCorner, bool leftCorner) {
    Step([&] {
      if (Mul(W, H) > maxA) {
        // The corner keeps the current proportion.
        const double q = std::fabs(Div(H, W));
        if (q * maxA < 0) throw GlintraFault{kInvalidProcedureCall};
        const int32_t h = std::min(Floor(std::sqrt(q * maxA)), maxH);
        const int32_t w = std::min(Snap(Floor(Div(maxA, h)), wInc), W);
        if (topCorner) T = Long(int64_t(T) + H - h);
        if (leftCorner) L = Snap(int64_t(L) + W - w, wInc);
        H = h;
        W = w;
      } else if (H > maxH) {
        if (topCorner) T = Long(int64_t(T) + H - maxH);
        H = maxH;
      }
    });
  };
  if (top && !left && !right && !bottom) {
    Step([&] {
      if (H > maxH) {
        T = Long(int64_t(T) + H - maxH);
        H = maxH;
      }
    });
    Step([&] {
      if (Mul(W, H) > maxA) {
        T = Long(int64_t(T) + H - IntDiv(maxA, W));
        H = IntDiv(maxA, W);
      }
    });
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else if (left && !top && !bottom) {
    Step([&] {
      if (Mul(W, H) > maxA) {
        const int32_t w = Snap(IntDiv(maxA, H), wInc);
        L = Long(int64_t(L) + W - w);
        W = w;
      }
    });
    Step([&] { W = Snap(W, wInc); });
    Step([&] { L = Snap(L, wInc); });
  } else if (bottom && !left && !right) {
    Step([&] {
      if (H > maxH) H = maxH;
    });
    Step([&] {
      if (Mul(W, H) > maxA) H = IntDiv(maxA, W);
    });
    Step([&] { H = Snap(H, hInc); });
  } else if (right && !top && !bottom) {
    Step([&] {
      if (Mul(W, H) > maxA) W = Snap(IntDiv(maxA, H), wInc);
    });
    Step([&] { W = Snap(W, wInc); });
  } else if (top && left) {
    corner(true, true);
    Step([&] { W = Snap(W, wInc); });
    Step([&] { L = Snap(L, wInc); });
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else if (top && right) {
    corner(true, false);
    Step([&] { W = Snap(W, wInc); });
    Step([&] { T = Snap(T, hInc); });
    Step([&] { H = Snap(H, hInc); });
  } else if (left && bottom) {
    corner(false, true);
  } else if (right && bottom) {
    corner(false, false);
  }
  m_area.left = L;
  m_area.top = T;
  m_area.width = W;
  m_area.height = H;
  Step([&] { ShowValues(); });
  // The shape takes 16-bit copies of the four values.
  Step([&] { PlaceAreaShape(CInt(L), CInt(T), CInt(W), CInt(H)); });
}

// ---- values shown and events raised ----

void GlintraModel::ShowValues() {
  m_surface.SetBoxText(GlintraSurface::kTxtTop, QString::number(m_area.top));
  m_surface.SetBoxText(GlintraSurface::kTxtLeft, QString::number(m_area.left));
  m_surface.SetBoxText(GlintraSurface::kTxtWidth, QString::number(m_area.width));
  m_surface.SetBoxText(GlintraSurface::kTxtHeight, QString::number(m_area.height));
  m_surface.SetBoxText(GlintraSurface::kTxtReleaseCondition, QString::number(m_area.release));
  m_surface.SetSliderValue(GlintraSurface::kSldReleasCondition, m_area.release);
  m_surface.SetBoxText(GlintraSurface::kTxtThresholdValue, QString::number(m_area.threshold));
  m_surface.SetSliderValue(GlintraSurface::kSldThreshold, m_area.threshold);
}

void GlintraModel::RaiseRegionChanged() {
  m_events.RegionOfInterestChanged(EventValue(m_area.left), EventValue(m_area.top), EventValue(m_area.width),
                                   EventValue(m_area.height));
  ReallocateReference();
}

void GlintraModel::RaiseThresholdChanged() { m_events.ThresholdValueChanged(EventValue(m_area.threshold)); }

void GlintraModel::RaiseReleaseConditionChanged() {
  int32_t value = m_area.release;
  if (m_method == RELEASE_CONDITION_ABSOLUTE) {
    value = IntDiv(CLng(m_area.release / 100.0 * m_area.height * m_area.width), m_scan.int_Roi_Width_Increment);
  }
  m_events.ReleaseConditionChanged(EventValue(value));
}

// ---- value boxes ----

bool GlintraModel::BoxNumber(Box box, int32_t& number) const {
  bool ok = false;
  const int32_t value = m_surface.BoxText(box).trimmed().toInt(&ok);
  if (ok) number = value;
  return ok;
}

void GlintraModel::BoxTextChanged(Box box) {
  if (box != GlintraSurface::kTxtWidth || m_moving || m_resizing) return;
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
    a.width = Snap(int64_t(s.int_Left) + s.int_Width - a.left, s.int_Roi_Width_Increment);
  }
  if (Mul(a.width, a.height) > m_maxArea) a.width = Snap(IntDiv(m_maxArea, a.height), s.int_Roi_Width_Increment);
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
}

void GlintraModel::ApplyLeftText() {
  if (m_moving || m_resizing) return;
  const CameraScanField& s = m_scan;
  Area& a = m_area;
  int32_t left = s.int_Left;
  BoxNumber(GlintraSurface::kTxtLeft, left);
  a.left = left;
  if (a.left < s.int_Left) a.left = s.int_Left;
  if (int64_t(a.left) + a.width > int64_t(s.int_Left) + s.int_Width) {
    a.left = Long(int64_t(s.int_Left) + s.int_Width - a.width);
  }
  a.left = Snap(a.left, s.int_Roi_Width_Increment);
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
}

void GlintraModel::ApplyTopText() {
  if (m_moving || m_resizing) return;
  const CameraScanField& s = m_scan;
  Area& a = m_area;
  int32_t top = s.int_Top;
  BoxNumber(GlintraSurface::kTxtTop, top);
  a.top = top;
  if (a.top < s.int_Top) a.top = s.int_Top;
  if (int64_t(a.top) + a.height > int64_t(s.int_Top) + s.int_Height) {
    a.top = Long(int64_t(s.int_Top) + s.int_Height - a.height);
  }
  a.top = Snap(a.top, s.int_Roi_Height_Increment);
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
}

void GlintraModel::ApplyHeightText() {
  if (m_moving || m_resizing) return;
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
  if (a.height < s.lng_Roi_Height_Min) a.height = s.lng_Roi_Height_Min;
  PlaceAreaShape(a.left, a.top, a.width, a.height);
  PlaceHandles();
}

void GlintraModel::ApplyThresholdText() {
  if (m_thresholdGuard) {
    m_thresholdGuard = false;
    return;
  }
  m_thresholdGuard = true;
  const double t = std::clamp(RoundHalfEven(LeadingNumber(m_surface.BoxText(GlintraSurface::kTxtThresholdValue))), 1.0, 255.0);
  m_area.threshold = int32_t(t);
  Step([&] { m_surface.SetSliderValue(GlintraSurface::kSldThreshold, m_area.threshold); });
  m_thresholdGuard = false;
}

void GlintraModel::ApplyReleaseConditionText() {
  if (m_releaseGuard) {
    m_releaseGuard = false;
    return;
  }
  m_releaseGuard = true;
  const double p = std::clamp(RoundHalfEven(LeadingNumber(m_surface.BoxText(GlintraSurface::kTxtReleaseCondition))), 1.0, 100.0);
  m_area.release = int32_t(p);
  Step([&] { m_surface.SetSliderValue(GlintraSurface::kSldReleasCondition, m_area.release); });
  m_releaseGuard = false;
}

void GlintraModel::BoxKeyPress(Box box, int16_t& keyAscii) {
  constexpr int16_t kEnter = 13;
  constexpr int16_t kBackspace = 8;
  if (keyAscii >= '0' && keyAscii <= '9') return;
  if (keyAscii == kEnter) {
    // Applied at once; the focus stays in the box, the key goes no further.
    keyAscii = 0;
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
      Step([&] {
        if (box == GlintraSurface::kTxtLeft) ApplyLeftText();
        if (box == GlintraSurface::kTxtTop) ApplyTopText();
        if (box == GlintraSurface::kTxtHeight) ApplyHeightText();
      });
      [[fallthrough]];
    case GlintraSurface::kTxtWidth:
      Step([&] { RaiseRegionChanged(); });
      Step([&] { ShowValues(); });
      m_events.StoreReferenceImageNow();
      break;
    case GlintraSurface::kTxtThresholdValue:
      Handler([this] {
        ApplyThresholdText();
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
  const int32_t value = m_surface.SliderValue(slider);
  // The slider's own step stops at its end: within one step of it the
  // correction adds back only what that step moved, and the value ends one
  // step from where it was.
  auto towardsMin = [&](int32_t step) { return value - min < step ? value - min + step : 2 * step; };
  auto towardsMax = [&](int32_t step) { return max - value < step ? value - max - step : -2 * step; };
  switch (keyCode) {
    case kUp:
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
  m_pendingCorrection = 0;
  m_surface.SetSliderValue(slider, m_surface.SliderValue(slider) + correction);
}

// ---- the comparison of pictures ----

int32_t GlintraModel::PixelBufferFilled(int32_t enm_BixelBufferState) {
  m_lastError = 0;
  const int32_t g = m_scan.int_Roi_Width_Increment;
  auto at = [](auto& buffer, int64_t index) -> auto& {
    if (index < 0 || index >= int64_t(buffer.size())) throw GlintraFault{glintra::kSubscriptOutOfRange};
    return buffer[size_t(index)];
  };
  // The largest difference between reference and request over segment k.
  auto difference = [&](int32_t k) {
    int32_t largest = 0;
    for (int32_t j = 0; j < g; ++j) {
      const int64_t i = int64_t(k) * g + j;
      largest = std::max(largest, std::abs(int32_t(at(m_reference, i)) - int32_t(at(m_request, i))));
    }
    return largest;
  };
  auto refuse = [&] {
    m_surface.Message("No original picture saved.", "Error", kCriticalStop);
    return -1;
  };
  try {
    switch (enm_BixelBufferState) {
      case ORIGINAL_PICTURE: {
        for (int64_t i = 0; i < m_bufferSize; ++i) at(m_reference, i) = at(m_request, i);
        m_referenceStored = true;
        m_computedThreshold = 0;
        m_maxima.assign(size_t(IntDiv(m_bufferSize, g)) + 1, 0);
        m_sequenceCount = 0;
        return 0;
      }
      case SEQUENCE_COMPARE_PICTURE: {
        if (!m_referenceStored) return refuse();
        const int32_t segments = IntDiv(m_bufferSize, g);
        for (int32_t k = 0; k < segments; ++k) {
          const int32_t d = difference(k);
          int16_t& stored = at(m_maxima, k);
          if (stored < d) stored = int16_t(d);
        }
        m_sequenceCount = Long(int64_t(m_sequenceCount) + 1);
        return 0;
      }
      case END_COMPARE_PICTURE: {
        if (!m_referenceStored) return refuse();
        const int32_t segments = IntDiv(m_bufferSize, g);
        double t = 40;
        int32_t c = 0;
        int32_t over = 1;
        if (m_sequenceCount > 0) {
          double sum = 0;
          for (int32_t k = 0; k < segments; ++k) sum += at(m_maxima, k);
          t = Div(sum, segments);
          for (int32_t k = 0; k < segments; ++k) {
            if (at(m_maxima, k) >= t) ++c;
          }
          c = std::max(c, 1);
          over = segments;
        }
        if (t < m_minThreshold) t = m_minThreshold;
        if (t > 255) t = 255;
        const int32_t p = CLng(Div(c, over) * 100);
        m_surface.SetSliderValue(GlintraSurface::kSldReleasCondition, p);
        m_surface.SetSliderValue(GlintraSurface::kSldThreshold, CLng(t));
        RaiseReleaseConditionChanged();
        RaiseThresholdChanged();
        m_computedThreshold = t;
        return 0;
      }
      case TRIGGER_REQUEST_PICTURE: {
        // Whether this picture would release the trigger: the segments whose
        // difference reaches the threshold, against the release condition's
        // share of all segments; the stored maxima are left alone.
        if (!m_referenceStored) return refuse();
        if (g == 0) throw GlintraFault{glintra::kDivisionByZero};
        if (m_bufferSize % g != 0) throw GlintraFault{glintra::kOverflow};
        const int32_t segments = IntDiv(m_bufferSize, g);
        const int32_t threshold = m_surface.SliderValue(GlintraSurface::kSldThreshold);
        int32_t reached = 0;
        for (int32_t k = 0; k < segments; ++k) {
          if (difference(k) >= threshold) ++reached;
        }
        const double x = m_surface.SliderValue(GlintraSurface::kSldReleasCondition) / 100.0 * segments;
        return x <= reached ? 65536 : 65537;
      }
      default:
        return 0;
    }
  } catch (const GlintraFault& fault) {
    return fault.number;
  }
}
