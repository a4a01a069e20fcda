/*
 * Turns a value into a thumb place and a place back into a value. Key and mouse handlers work out
 * a place, move the three pieces of the current orientation through PlaceThumb, then call
 * fire_event_valuechanged, which reads the value back from that place. The reported value thus
 * comes from the thumb, with m_value kept beside it: keys store it before the event, the mouse
 * handlers only after it. Assign16 and Assign32 leave their target unchanged when a number does
 * not fit, and the busy flags stop each mouse handler from entering itself.
 */
#include "ScrollBarModel.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Real numbers become integers to the nearest, halves to the even neighbour.
double RoundHalfEven(double x) {
  const double rounded = std::round(x);
  // std::round takes halves away from zero, so exact halves are redone: 2.5 gives 2 * round(1.25)
  // = 2, and 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return rounded;
}

// An assignment to a 16-bit or 32-bit integer that does not fit is a fault:
// the handlers skip it and `target` keeps its value.
bool Assign16(int16_t& target, double value) {
  const double rounded = RoundHalfEven(value);
  // The negated range test also refuses NaN, which fails both comparisons. It looks at the rounded
  // number: 32767.4 fits, 32767.5 becomes 32768 and does not.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return false;
  target = int16_t(rounded);
  return true;
}

bool Assign32(int32_t& target, double value) {
  const double rounded = RoundHalfEven(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return false;
  target = int32_t(rounded);
  return true;
}

// Stops at the nearer 32-bit end, where Assign32 would refuse the number and keep the old one.
int32_t Saturated(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

// The persisted properties and their defaults.
constexpr int32_t kDefaultMax = 10;
constexpr int32_t kDefaultMin = 0;
constexpr int32_t kDefaultSmallChange = 1;
constexpr int32_t kDefaultLargeChange = 5;
constexpr int32_t kDefaultIncreasing = ScrollBarModel::Normal;
constexpr int32_t kDefaultOrientation = ScrollBarModel::ccOrientationVertical;
constexpr bool kDefaultEnabled = true;

}  // namespace

ScrollBarModel::ScrollBarModel(Events& events) : m_events(events) {
  // The thumb pieces as designed: at the track's start, their size along
  // the axis the designed one; the widths across come with the first resize.
  for (int i = 0; i < 3; ++i) m_images[size_t(i)].height = kThumbLength;
  for (int i = 3; i < kImageCount; ++i) m_images[size_t(i)].width = kThumbLength;
  // Set directly rather than through LayoutOrientation, so the constructor raises no event on its
  // owner.
  for (int i = 0; i < kImageCount; ++i) m_visible[size_t(i)] = (i < 3) == Vertical();
}

void ScrollBarModel::Changed() {
  if (!m_userMode) m_events.PropertyChanged();
}

void ScrollBarModel::SetMax(int32_t max) {
  m_max = max;
  Changed();
}

void ScrollBarModel::SetMin(int32_t min) {
  m_min = min;
  Changed();
}

void ScrollBarModel::SetSmallChange(int32_t change) {
  m_smallChange = change;
  Changed();
}

void ScrollBarModel::SetLargeChange(int32_t change) {
  m_largeChange = change;
  Changed();
}

void ScrollBarModel::SetIncreasing(int32_t increasing) {
  m_increasing = increasing;
  Changed();
}

void ScrollBarModel::SetOrientation(int32_t orientation) {
  m_orientation = orientation;
  Changed();
  // Only visibility changes here. The pieces now shown keep the place they last had on their own
  // axis, since PlaceThumb moves just the three of the current orientation.
  LayoutOrientation();
}

void ScrollBarModel::SetToolTipText(const QString& text) {
  m_toolTipText = text;
  Changed();
  m_events.HandleToolTipText();
}

void ScrollBarModel::SetEnabled(bool enabled) {
  m_enabled = enabled;
  Changed();
}

void ScrollBarModel::SetImage(int index, const Rect& rect) {
  m_images[size_t(index)] = rect;
  m_events.ImagesChanged();
}

bool ScrollBarModel::Mirrored() const {
  return (m_orientation == ccOrientationVertical && m_increasing == Normal) ||
         (m_orientation == ccOrientationHorizontal && m_increasing == inverse);
}

double ScrollBarModel::Length() const { return Vertical() ? m_track.height : m_track.width; }

double ScrollBarModel::ThumbSize() const { return Vertical() ? m_images[0].height : m_images[3].width; }

double ScrollBarModel::ThumbPlace() const { return Vertical() ? m_images[0].top : m_images[3].left; }

// The margins take 90 twips, so a track of 90 or less leaves no room to divide by; Max equal to
// Min leaves no range.
bool ScrollBarModel::Degenerate() const { return m_max == m_min || Length() <= kStartMargin + kEndMargin; }

void ScrollBarModel::PlaceThumb(double place) {
  if (Vertical()) {
    for (int i = 0; i < 3; ++i) m_images[size_t(i)].top = place;
  } else {
    for (int i = 3; i < kImageCount; ++i) m_images[size_t(i)].left = place;
  }
  m_events.ImagesChanged();
}

bool ScrollBarModel::SnapStep(int32_t& step) const {
  // No range divides nothing: the snapping is skipped.
  const int64_t range = int64_t(m_max) - m_min;
  if (range == 0) return false;
  // For 0 to 10 on 3000 twips the step is 2910 / 10 = 291. A range much wider than the track
  // rounds to 0, and Max below Min gives a negative step; callers snap only when it is above 0.
  return Assign32(step, (Length() - kStartMargin - kEndMargin) / double(range));
}

void ScrollBarModel::setPropertyValue(int32_t& lngValue) {
  // Stores the clamped value, not the one passed in; lngValue itself is not written back. The
  // thumb has already moved when m_value changes.
  m_value = ConvertValue2BarPos(lngValue);
  Changed();
}

int32_t ScrollBarModel::ConvertValue2BarPos(int32_t BarValue) {
  int32_t b = BarValue;
  if (b < m_min) {
    b = m_min;
  } else if (b > m_max) {
    b = m_max;
  }
  const double s = ThumbSize();
  const double length = Length();
  double place;
  if (Degenerate()) {
    // The Min end, mirrored as the value would be.
    place = Mirrored() ? length - kEndMargin - s / 2 : kStartMargin - s / 2;
  } else {
    // Max + Min can exceed 32 bits, hence the 64-bit sum. With 0 to 10, a mirrored 7 is shown as
    // 3.
    const int64_t shown = Mirrored() ? int64_t(m_max) + m_min - b : int64_t(b);
    // The margins apply to the thumb's centre, so half its size is taken off to get its leading
    // edge. Value 5 of 0 to 10 on 3000 twips with a 300 thumb: 2910 * 5 / 10 + 30 - 150 = 1335.
    place = (length - kStartMargin - kEndMargin) * double(shown - m_min) / double(int64_t(m_max) - m_min) +
            kStartMargin - s / 2;
  }
  PlaceThumb(RoundHalfEven(place));
  return b;
}

int32_t ScrollBarModel::ConvertBarPos2Value() const {
  // Without a range or room no place can be told from another, so the answer is Min, mirrored or
  // not.
  if (Degenerate()) return m_min;
  const double s = ThumbSize();
  // Places far beyond any track are held within 2^30 twips, so the product
  // below stays within 64 bits.
  const double p = std::fmax(-1073741824.0, std::fmin(1073741824.0, RoundHalfEven(s / 2 + (ThumbPlace() - kStartMargin))));
  // (Max - Min) x p in 64 bits: in 32 bits it overflowed for ranges above
  // about 2^31 / (L - 90).
  const int64_t product = (int64_t(m_max) - m_min) * int64_t(p);
  // The inverse of ConvertValue2BarPos: a thumb at 753 has p = 150 + 723 = 873, and 873 * 10 /
  // 2910 = 3, which a mirrored bar turns into 7. The clamp below covers a thumb standing outside
  // the margins.
  double v = RoundHalfEven(double(product) / (Length() - kStartMargin - kEndMargin) + m_min);
  if (v < m_min) {
    v = m_min;
  } else if (v > m_max) {
    v = m_max;
  }
  int64_t value = int64_t(v);
  if (Mirrored()) value = int64_t(m_max) - value + m_min;
  return Saturated(value);
}

void ScrollBarModel::fire_event_valuechanged() {
  // Worked out once, before the handler runs; the same number is stored afterwards, whatever the
  // handler did.
  const int32_t v = ConvertBarPos2Value();
  m_events.ValueChanged(v);
  m_value = v;
}

void ScrollBarModel::LayoutOrientation() {
  for (int i = 0; i < kImageCount; ++i) {
    // Each orientation is compared by name, so a stored number that is neither of the two shows no
    // piece at all, although Vertical() being false has it measured as horizontal.
    m_visible[size_t(i)] = i < 3 ? m_orientation == ccOrientationVertical : m_orientation == ccOrientationHorizontal;
  }
  m_events.ImagesChanged();
}

void ScrollBarModel::KeyDown(int keyCode) {
  if (!m_enabled) return;
  int64_t step = 0;
  switch (keyCode) {
    case kKeyPageUp:
      step = m_largeChange;
      break;
    case kKeyPageDown:
      // Widened before the sign is turned, because the negative of the lowest 32-bit number does
      // not fit in 32 bits.
      step = -int64_t(m_largeChange);
      break;
    case kKeyUp:
    case kKeyRight:
      step = m_smallChange;
      break;
    case kKeyDown:
    case kKeyLeft:
      step = -int64_t(m_smallChange);
      break;
    default:
      break;
  }
  // A step beyond the 32-bit range stops at its end.
  int32_t target = Saturated(int64_t(m_value) + step);
  // Also reached with a step of 0: an unknown key leaves the value alone but still raises the
  // event. The clamp to Min .. Max happens in here, and since it stores the value, handlers of the
  // event below already read the new one.
  setPropertyValue(target);
  fire_event_valuechanged();
}

void ScrollBarModel::TrackMouse(double along) {
  // Moving the thumb and raising the event call out to the widget and its handlers; a track action
  // arriving from there is dropped.
  if (!m_enabled || m_trackBusy) return;
  m_trackBusy = true;
  // Each step that faults (a position beyond 16 bits, no range to divide
  // by) is skipped; the handler goes on with the next.
  int16_t p = 0;
  Assign16(p, along);
  int32_t step = 0;
  if (SnapStep(step) && step > 0) Assign16(p, RoundHalfEven(p / double(step)) * step);
  const double length = Length();
  double centre;
  // p counts from the start margin, so 30 is added to get the centre. On 3000 twips with step 291,
  // a click at 990 snaps to 873, the centre becomes 903 and a 300 thumb starts at 753.
  if (p <= kStartMargin - 1) {
    centre = kStartMargin;
  } else if (p > length - kEndMargin) {
    centre = length - kEndMargin;
  } else {
    centre = p + kStartMargin;
  }
  PlaceThumb(centre - ThumbSize() / 2);
  fire_event_valuechanged();
  m_trackBusy = false;
}

void ScrollBarModel::ThumbMouse(double along) {
  // Unlike the keys and the track, a drag does not ask for m_enabled.
  if (m_thumbBusy) return;
  m_thumbBusy = true;
  const double s = RoundHalfEven(ThumbSize());
  const double t = RoundHalfEven(ThumbPlace());
  const double m = RoundHalfEven(along);
  // A press near the thumb's centre moves nothing.
  if (m < s / 2 - 5 || m > s / 2 + 5) {
    int16_t p = 0;
    // `along` counts from the piece's own start, so the thumb's place is added to get a position
    // on the track.
    Assign16(p, t + m);
    int32_t step = 0;
    if (SnapStep(step) && step > 0) Assign16(p, RoundHalfEven(p / double(step)) * step);
    // From here p is the thumb's leading edge, not its centre, so the limits below are shifted by
    // s / 2 as well. A thumb at 753 pressed at 285: 1038 snaps to 1164, less 150 is 1014, plus the
    // margin is 1044, which reads as 6 on a mirrored 0 to 10.
    Assign16(p, p - s / 2);
    const double length = Length();
    if (p < kStartMargin - s / 2) {
      Assign16(p, kStartMargin - s / 2);
    } else if (p < length - s / 2 - kEndMargin) {
      Assign16(p, p + kStartMargin);
    } else {
      Assign16(p, length - s / 2 - kEndMargin);
    }
    PlaceThumb(p);
    fire_event_valuechanged();
  }
  // Cleared before pending messages are processed, so a drag move delivered there is handled
  // rather than dropped.
  m_thumbBusy = false;
  m_events.ProcessEvents();
}

void ScrollBarModel::Resize(double innerWidth, double innerHeight) {
  m_track = Rect{0, 0, innerWidth, innerHeight};
  // Both sets of three are sized across their track whatever the orientation. The place along the
  // axis is left alone, so the thumb stays where it was until the next value or mouse action.
  const double u = RoundHalfEven((innerWidth - 65) / 6);
  m_images[0].left = 0;
  m_images[0].width = u;
  m_images[1].left = u;
  m_images[1].width = 4 * u;
  m_images[2].left = 5 * u;
  // The six parts add up to about the width less 65, so the extra 400 carries the last piece past
  // the far edge: for 255 twips u is 32 and the piece runs from 160 to 592.
  m_images[2].width = u + 400;
  const double w = RoundHalfEven((innerHeight - 65) / 6);
  m_images[3].top = 0;
  m_images[3].height = w;
  m_images[4].top = w;
  m_images[4].height = 4 * w;
  m_images[5].top = 5 * w;
  m_images[5].height = w + 400;
  m_events.ImagesChanged();
}

void ScrollBarModel::WriteProperties(QVariantMap& bag) const {
  auto put = [&bag](const char* name, const QVariant& value, const QVariant& standard) {
    // The value itself is not among the stored names; a control left at its defaults adds nothing
    // to the bag.
    if (value != standard) bag.insert(QString::fromLatin1(name), value);
  };
  put("Max", m_max, kDefaultMax);
  put("Min", m_min, kDefaultMin);
  put("SmallChange", m_smallChange, kDefaultSmallChange);
  put("LargeChange", m_largeChange, kDefaultLargeChange);
  put("Increasing", m_increasing, kDefaultIncreasing);
  put("Orientation", m_orientation, kDefaultOrientation);
  put("ToolTipText", m_toolTipText, QString());
  put("Enabled", m_enabled, kDefaultEnabled);
}

void ScrollBarModel::ReadProperties(const QVariantMap& bag) {
  // The fields are written directly, not through the setters, so loading does not report a
  // property change even in design mode. Neither the value nor the thumb's place is touched.
  m_max = bag.value("Max", kDefaultMax).toInt();
  m_min = bag.value("Min", kDefaultMin).toInt();
  m_smallChange = bag.value("SmallChange", kDefaultSmallChange).toInt();
  m_largeChange = bag.value("LargeChange", kDefaultLargeChange).toInt();
  m_increasing = bag.value("Increasing", kDefaultIncreasing).toInt();
  m_orientation = bag.value("Orientation", kDefaultOrientation).toInt();
  m_toolTipText = bag.value("ToolTipText", QString()).toString();
  m_enabled = bag.value("Enabled", kDefaultEnabled).toBool();
  LayoutOrientation();
  m_events.HandleToolTipText();
}
