#pragma once

// Test equipment: the image-trigger area model on a surface without
// widgets that records what it is shown. Its boxes start with the texts the
// control's boxes are designed with and report a changed text; its sliders
// keep their values in their ranges and report real changes only, as the
// widgets do. Message boxes go to the UI services (the tests' scripted
// ones); a hook may run during "pending messages". The events are recorded
// as texts.

#include <QRect>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "GlintraModel.h"
#include "UiServices.h"

class HeadlessSurface : public GlintraSurface {
 public:
  QString BoxText(Box box) const override { return boxes[size_t(box)]; }
  void SetBoxText(Box box, const QString& text) override {
    if (boxes[size_t(box)] == text) return;
    boxes[size_t(box)] = text;
    if (model != nullptr) model->BoxTextChanged(box);
  }
  void RefreshBox(Box) override {}
  int32_t SliderValue(Slider slider) const override { return sliders[size_t(slider)]; }
  void SetSliderValue(Slider slider, int32_t value) override {
    const int32_t max = slider == kSldThreshold ? 255 : 100;
    value = std::clamp(value, 1, max);
    if (sliders[size_t(slider)] == value) return;
    sliders[size_t(slider)] = value;
    if (model != nullptr) model->SliderChanged(slider);
  }
  QString Caption(int component) const override { return captions[size_t(component)]; }
  void SetCaption(int component, const QString& text) override { captions[size_t(component)] = text; }
  void PlacePad(const Rect& p, const Rect& e) override {
    pad = p;
    embellishment = e;
  }
  void PlaceShape(const Rect& s) override { shape = s; }
  void PlaceHandle(int, double, double) override {}
  void ShowHandles(bool visible) override { handlesShown = visible; }
  void SetPadPointer(Pointer p) override { pointer = p; }
  void ClearPad() override {
    frames.clear();
    ++clears;
  }
  void DrawFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { frames.push_back(QRect(QPoint(x1, y1), QPoint(x2, y2))); }
  void Message(const QString& text, const QString& title, uint32_t style) override {
    qv::ui::Ui().MessageBox(nullptr, text, title, style);
  }
  void Repaint() override { ++repaints; }
  void ProcessEvents() override {
    if (pending) pending();
  }

  GlintraModel* model = nullptr;
  std::array<QString, kBoxCount> boxes{"0", "0", "1000", "744", "0", "0"};
  std::array<int32_t, 2> sliders{1, 1};
  std::array<QString, 8> captions;
  Rect pad, embellishment, shape;
  bool handlesShown = true;
  Pointer pointer = kDefaultPointer;
  std::vector<QRect> frames;
  int clears = 0;
  int repaints = 0;
  std::function<void()> pending;
};

class RecordedEvents : public GlintraModel::Events {
 public:
  void RegionOfInterestChanged(int16_t l, int16_t t, int16_t w, int16_t h) override {
    log.push_back("ROI(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(w) + "," +
                  std::to_string(h) + ")");
  }
  void ThresholdValueChanged(int16_t v) override { log.push_back("Threshold(" + std::to_string(v) + ")"); }
  void ReleaseConditionChanged(int16_t v) override { log.push_back("Release(" + std::to_string(v) + ")"); }
  void StoreReferenceImageNow() override { log.push_back("Store"); }
  void PersistedPropertyChanged(const QString& name) override { persisted.push_back(name); }

  std::vector<std::string> log;
  QStringList persisted;
};

// A model on a headless surface, made as the control makes it.
struct HeadlessGlintra {
  HeadlessGlintra() {
    surface.model = &model;
    model.Initialize();
  }
  HeadlessSurface surface;
  RecordedEvents events;
  GlintraModel model{surface, events};
};
