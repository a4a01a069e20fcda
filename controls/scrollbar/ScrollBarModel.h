#pragma once

#include <QString>
#include <QVariantMap>
#include <array>
#include <cstdint>

// The scroll bar control without its widgets: the values, the track and the
// six thumb images in twips, the conversions between a value and the thumb's
// place, and what keys, track clicks, thumb drags and resizes do to them.
// Along the track the thumb's centre stands for Min 30 twips from the start
// and for Max 60 twips from the end; a vertical bar shows Min at the bottom
// unless inverse, a horizontal one at the left unless inverse. It tells its
// widget through Events; plain state of one control, on its window's thread.
class ScrollBarModel {
 public:
  enum enuIncreasing { Normal = 0, inverse = 1 };
  enum enuOrientation { ccOrientationHorizontal = 0, ccOrientationVertical = 1 };

  // The keys that step the value (the platform's virtual-key codes).
  static constexpr int kKeyPageUp = 33;
  static constexpr int kKeyPageDown = 34;
  static constexpr int kKeyLeft = 37;
  static constexpr int kKeyUp = 38;
  static constexpr int kKeyRight = 39;
  static constexpr int kKeyDown = 40;

  // The thumb's designed size along the track, and its margins.
  static constexpr double kThumbLength = 300;
  static constexpr double kStartMargin = 30;
  static constexpr double kEndMargin = 60;
  static constexpr int kImageCount = 6;

  struct Rect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
  };

  // What the model tells its widget.
  class Events {
   public:
    virtual ~Events() = default;
    // The event valueChanged; the stored value is still the old one.
    virtual void ValueChanged(int32_t newValue) = 0;
    // A property changed in design mode: the host's persisted state changed.
    virtual void PropertyChanged() = 0;
    // The track's or an image's place, size or visibility changed.
    virtual void ImagesChanged() = 0;
    // The tool tip text is to be copied onto the pieces.
    virtual void HandleToolTipText() = 0;
    // Pending window messages are processed once.
    virtual void ProcessEvents() = 0;
  };

  explicit ScrollBarModel(Events& events);

  // The ambient user mode of the host: False is design mode.
  bool UserMode() const { return m_userMode; }
  void SetUserMode(bool user) { m_userMode = user; }

  // Properties: stored without checks; none moves the thumb.
  int32_t Max() const { return m_max; }
  void SetMax(int32_t max);
  int32_t Min() const { return m_min; }
  void SetMin(int32_t min);
  int32_t SmallChange() const { return m_smallChange; }
  void SetSmallChange(int32_t change);
  int32_t LargeChange() const { return m_largeChange; }
  void SetLargeChange(int32_t change);
  int32_t Increasing() const { return m_increasing; }
  void SetIncreasing(int32_t increasing);
  int32_t Orientation() const { return m_orientation; }
  // Also runs the orientation layout.
  void SetOrientation(int32_t orientation);
  QString ToolTipText() const { return m_toolTipText; }
  // Also has the text copied onto the pieces.
  void SetToolTipText(const QString& text);
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);

  // The value: the stored one, and a new one clamped to Min .. Max with the
  // thumb moved there (no event).
  int32_t getPropertyValue() const { return m_value; }
  void setPropertyValue(int32_t& lngValue);
  // Moves the thumb to the place of `BarValue` and returns it clamped.
  int32_t ConvertValue2BarPos(int32_t BarValue);
  // The value the thumb's place stands for.
  int32_t ConvertBarPos2Value() const;
  // Raises valueChanged with the thumb's value, then stores it.
  void fire_event_valuechanged();

  // The orientation layout: pieces 0-2 shown for a vertical bar, 3-5 for a
  // horizontal one.
  void LayoutOrientation();

  // User actions, positions in twips: a key pressed on the track; a press
  // or a move with a button held on the track (`along` from the track's
  // start) or on a thumb piece (from the piece's start); a new inner size.
  void KeyDown(int keyCode);
  void TrackMouse(double along);
  void ThumbMouse(double along);
  void Resize(double innerWidth, double innerHeight);

  // Persisted properties under their stored names: saving writes only those
  // that differ from their defaults; loading takes a missing one as its
  // default, then runs the orientation layout and the tool tip copy.
  void WriteProperties(QVariantMap& bag) const;
  void ReadProperties(const QVariantMap& bag);

  // The geometry: the track fills the control; image i of the thumb.
  const Rect& Track() const { return m_track; }
  const Rect& Image(int index) const { return m_images[size_t(index)]; }
  bool ImageVisible(int index) const { return m_visible[size_t(index)]; }
  // Places an image (as a designer does); no event.
  void SetImage(int index, const Rect& rect);
  bool Vertical() const { return m_orientation == ccOrientationVertical; }
  // Whether a value is shown as Max + Min - value.
  bool Mirrored() const;

  bool ThumbBusy() const { return m_thumbBusy; }
  bool TrackBusy() const { return m_trackBusy; }

 private:
  // The track's length along the axis, the thumb's size and place on it.
  double Length() const;
  double ThumbSize() const;
  double ThumbPlace() const;
  // Moves the three pieces of the orientation's thumb to `place`.
  void PlaceThumb(double place);
  // No range or no usable length: nothing is divided by them.
  bool Degenerate() const;
  // The snapping step of the mouse handlers, 0 when there is none.
  bool SnapStep(int32_t& step) const;
  void Changed();

  Events& m_events;
  int32_t m_max = 10;
  int32_t m_min = 0;
  int32_t m_value = 0;
  int32_t m_smallChange = 1;
  int32_t m_largeChange = 5;
  int32_t m_increasing = Normal;
  int32_t m_orientation = ccOrientationVertical;
  QString m_toolTipText;
  bool m_enabled = true;
  bool m_thumbBusy = false;
  bool m_trackBusy = false;
  bool m_userMode = true;
  Rect m_track;
  std::array<Rect, kImageCount> m_images;
  std::array<bool, kImageCount> m_visible{};
};
