#pragma once

#include <QString>
#include <cstdint>

// What the image-trigger area model shows its state on: the six value boxes
// and two sliders (whose change handling calls back into the model as the
// widgets' own events would), the captions, the pad with its area shape,
// eight handles, drawing and pointer, the message boxes, repainting and the
// running of pending window messages. The control's widgets implement it; a
// headless surface records it for tests. Geometry in twips. UI thread only.
class GlintraSurface {
 public:
  enum Box { kTxtLeft, kTxtTop, kTxtWidth, kTxtHeight, kTxtThresholdValue, kTxtReleaseCondition, kBoxCount };
  enum Slider { kSldThreshold, kSldReleasCondition };
  enum Pointer { kDefaultPointer, kMovePointer };

  struct Rect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
  };

  virtual ~GlintraSurface() = default;

  // A box's text. Writing a text that differs from the shown one reports the
  // change at once (GlintraModel::BoxTextChanged), as a text box does.
  virtual QString BoxText(Box box) const = 0;
  virtual void SetBoxText(Box box, const QString& text) = 0;
  // Redraws a box at once.
  virtual void RefreshBox(Box box) = 0;
  // A slider's value; a value set is kept inside the slider's range and,
  // when it differs from the value before, reported as the slider's change
  // (GlintraModel::SliderChanged).
  virtual int32_t SliderValue(Slider slider) const = 0;
  virtual void SetSliderValue(Slider slider, int32_t value) = 0;
  // The caption of a label or frame, by its COMP0NENT_NAMES index 0 .. 7.
  virtual QString Caption(int component) const = 0;
  virtual void SetCaption(int component, const QString& text) = 0;

  // The pad: its size and the embellishment box's behind it, the area's
  // shape, the handles (index 0 .. 7) and their visibility.
  virtual void PlacePad(const Rect& pad, const Rect& embellishment) = 0;
  virtual void PlaceShape(const Rect& shape) = 0;
  virtual void PlaceHandle(int index, double left, double top) = 0;
  virtual void ShowHandles(bool visible) = 0;
  virtual void SetPadPointer(Pointer pointer) = 0;
  // Drawing on the pad (kept until the next clearing): all white, and the
  // scan field's red outline between two corners.
  virtual void ClearPad() = 0;
  virtual void DrawFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;

  // A modal message box with one OK button; `style` adds the icon
  // (MessageBoxStyle's bits).
  virtual void Message(const QString& text, const QString& title, uint32_t style) = 0;
  virtual void Repaint() = 0;
  virtual void ProcessEvents() = 0;
};
