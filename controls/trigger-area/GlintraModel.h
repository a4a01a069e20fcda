#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "GlintraArea.h"
#include "GlintraComparison.h"
#include "GlintraPadEditing.h"
#include "GlintraSurface.h"
#include "GlintraTypes.h"

// The image-trigger area control without its widgets: the area (sensor
// pixels) with threshold and release condition, the scan field, the limits,
// the pad geometry in twips (the sensor to scale in a 200-twip margin, the
// area's shape, eight handles), the members of the control's interface,
// the value boxes and sliders; the mouse editing on the pad and the
// handles (GlintraPadEditing) and the comparison of pictures that suggests
// threshold and release condition (GlintraComparison) are its parts. It
// shows itself on a GlintraSurface and raises the
// control's events through Events. A fault in its arithmetic (a zero size
// or step, a value beyond 32 bits) ends the member at that step, keeping
// what earlier steps stored, and is kept as the last error (6 overflow, 9
// index, 11 division by zero). Plain state of one control, on its host's
// user-interface thread; it runs pending window messages where the control
// does, so its handlers can be entered again meanwhile (DO_MOUSEMOVE and
// the slider guards hold that off).
class GlintraModel {
 public:
  class Events {
   public:
    virtual ~Events() = default;
    virtual void RegionOfInterestChanged(int16_t int_Left, int16_t int_Top, int16_t int_Width, int16_t int_Height) = 0;
    virtual void ThresholdValueChanged(int16_t int_ThresholdValue) = 0;
    virtual void ReleaseConditionChanged(int16_t int_ReleaseCondition) = 0;
    virtual void StoreReferenceImageNow() = 0;
    // A persisted property ("GTHeight", "GTArea", "Threshold") changed.
    virtual void PersistedPropertyChanged(const QString& name) = 0;
  };

  using Area = GlintraArea;
  struct Point {
    double left = 0;
    double top = 0;
  };
  using Rect = GlintraSurface::Rect;

  // The pad's designed size, the handles' size, the distances of the pad.
  static constexpr double kPadDesignWidth = 6800;
  static constexpr double kPadDesignHeight = 5520;
  static constexpr double kPadMargin = 200;
  static constexpr double kHandleSize = 75;
  static constexpr double kHandleDistance = 100;
  // The embellishment box reaches this far beyond the pad on every side.
  static constexpr double kEmbellishmentBorder = 45;

  GlintraModel(GlintraSurface& surface, Events& events);

  // The control's creation (once the surface shows the model), its showing
  // and its painting.
  void Initialize();
  void Show();
  void Paint();

  // The interface. Members without a result of their own report a fault
  // through LastError (0 after a good call).
  int32_t LastError() const { return m_lastError; }
  void ClearLastError() { m_lastError = 0; }
  bool DO_MOUSEMOVE() const { return m_doMouseMove; }
  void SetDO_MOUSEMOVE(bool value) { m_doMouseMove = value; }
  int32_t SetIGlintraControlText(const QStringList& str_Text, int16_t int_Offset);
  int16_t GTMaximumHeight();
  void SetGTMaximumHeight(int16_t int_NewMaximumHeight);
  int16_t MinimumThreshold();
  // Also writes the clamped value back.
  void SetMinimumThreshold(int16_t& intNewValue);
  int32_t GTMaximumArea() const { return m_maxArea; }
  void SetGTMaximumArea(int32_t lng_NewMaximumArea);
  int32_t PixelBufferFilled(int32_t enm_BixelBufferState);
  int32_t SetGlintraSettings(const GlintraSettings& typ_GlintraSettings);
  void SetCameraScanField(const CameraScanField& typ_CameraScanField);
  CameraScanField GetCameraScanField() const { return m_scan; }
  GlintraSettings GetGlintraSettings();
  void Fire_StoreReferenceImageNow_Event();
  void RequestBuffer(uint8_t*& lBufferAddress, int32_t& lBufferSize);
  int32_t ReleaseConditionMethode() const { return m_method; }
  void SetReleaseConditionMethode(int32_t parReleaseConditionMethode) { m_method = parReleaseConditionMethode; }

  // The persisted properties with the host's property bag.
  void WriteProperties(QVariantMap& bag) const;
  void ReadProperties(const QVariantMap& bag);

  // The user's actions. Positions in twips: on the pad from its corner, on
  // a handle from the handle's corner.
  void PadMouseDown(double x, double y);
  void PadMouseMove(double x, double y);
  void PadMouseUp();
  void PadLostFocus();
  void HandleMouseDown(int index);
  void HandleMouseMove(int index, double x, double y);
  void HandleMouseUp(int index);
  // A box's text changed (typed or written); a key typed into a box (set to
  // 0 when it is dropped); a box lost the focus.
  void BoxTextChanged(GlintraSurface::Box box);
  void BoxKeyPress(GlintraSurface::Box box, int16_t& keyAscii);
  void BoxLostFocus(GlintraSurface::Box box);
  // A slider's change, a key pressed on it, and its scroll report.
  void SliderChanged(GlintraSurface::Slider slider);
  void SliderKeyDown(GlintraSurface::Slider slider, int16_t keyCode);
  void SliderScroll(GlintraSurface::Slider slider);

  // The state, for the control's own parts and tests.
  const Area& GetArea() const { return m_area; }
  int32_t MaximumHeight() const { return m_maxHeight; }
  int32_t MinimumThresholdValue() const { return m_minThreshold; }
  const QString& MessageText(int index) const { return m_messages[size_t(index)]; }
  const Rect& Pad() const { return m_pad; }
  const Rect& Embellishment() const { return m_embellishment; }
  // Gives the pad (and the embellishment box with it) another size.
  void SetPadSize(double width, double height);
  // The pad at the largest size within `width` x `height` twips (never
  // beyond its designed height) that keeps the sensor's proportions, with
  // the area, the handles and the scan field drawn anew.
  void FitPad(double width, double height);
  const Rect& Shape() const { return m_shape; }
  const Point& Handle(int index) const { return m_handles[size_t(index)]; }
  bool HandlesVisible() const { return m_handlesVisible; }
  // The index of the handle at a pad point, -1 when none is shown there.
  int HandleAt(double x, double y) const;
  bool Moving() const { return m_editing.Moving(); }
  bool Resizing() const { return m_editing.Resizing(); }
  bool ReferenceStored() const { return m_comparison.ReferenceStored(); }
  const std::vector<uint8_t>& ReferencePicture() const { return m_comparison.Reference(); }
  const std::vector<int16_t>& SegmentMaxima() const { return m_comparison.Maxima(); }
  int32_t SequencePictureCount() const { return m_comparison.SequenceCount(); }
  double ComputedThreshold() const { return m_comparison.ComputedThreshold(); }
  // twips per sensor pixel across and down the pad.
  double ScaleX() const;
  double ScaleY() const;

 private:
  // Runs a member: its fault ends it and is kept as the last error.
  void Member(const std::function<void()>& body);
  // Runs a handler of the user's actions: a fault ends it.
  void Handler(const std::function<void()>& body);
  // Runs one statement of a routine that skips its failing steps.
  static void Step(const std::function<void()>& body);

  void SetDefaultTexts();
  void NormalizeScanField();
  void PlaceAreaShape(int32_t left, int32_t top, int32_t width, int32_t height);
  void PlaceHandles();
  void ShowHandles(bool visible);
  void DrawScanFieldFrame();
  void ClearPad();
  void ShowValues();
  void RaiseRegionChanged();
  void RaiseThresholdChanged();
  void RaiseReleaseConditionChanged();
  // The width box's rule, applied on every change of its text.
  void ApplyWidthText();
  void ApplyLeftText();
  void ApplyTopText();
  void ApplyHeightText();
  void ApplyThresholdText();
  void ApplyReleaseConditionText();
  // The release condition: the interface's value as a percentage, and the
  // percentage as the interface's value.
  int32_t ReleaseToPercent(int32_t value) const;
  int32_t PercentToRelease(int32_t percent) const;
  // The reference picture for the current area, not stored.
  void ReallocateReference();
  // A comparison asked for without a reference: the message, and -1.
  int32_t RefuseComparison();
  // A box's text as a whole number; false when it is empty (or no number).
  bool BoxNumber(GlintraSurface::Box box, int32_t& number) const;
  void PlacePad();
  bool Near(double x, double y) const;

  GlintraSurface& m_surface;
  Events& m_events;
  int32_t m_lastError = 0;
  bool m_doMouseMove = false;
  int32_t m_maxHeight = 160;
  int32_t m_minThreshold = 5;
  int32_t m_maxArea = 32000;
  Area m_area;
  CameraScanField m_scan;
  int32_t m_method = RELEASE_CONDITION_ABSOLUTE;
  std::array<QString, 4> m_messages;
  GlintraComparison m_comparison;
  GlintraPadEditing m_editing;
  bool m_thresholdGuard = false;
  bool m_releaseGuard = false;
  // The slider key correction waiting for the next scroll report.
  int32_t m_pendingCorrection = 0;
  Rect m_pad{100, 100, kPadDesignWidth, kPadDesignHeight};
  Rect m_embellishment;
  Rect m_shape;
  std::array<Point, 8> m_handles{};
  bool m_handlesVisible = true;
};
