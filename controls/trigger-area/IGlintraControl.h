#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <cstdint>

#include "AutomationObject.h"
#include "GlintraModel.h"
#include "GlintraSurface.h"
#include "GlintraTypes.h"
#include "QvExport.h"

class GlintraPad;
class GlintraShape;
class GlintraTextBox;
class QGroupBox;
class QLabel;

namespace qv::ui {
class CommonSlider;
}

// The image-trigger area control: the editor of the rectangle of the camera
// picture whose change releases an image-triggered recording, with its
// threshold and release condition. It shows the sensor to scale on its pad
// with the scan field and the area with eight handles, six value boxes and
// two sliders, and suggests threshold and release condition from pictures
// its host hands it. Its dispatch interface is the meta-object below
// (properties, invokable methods and signals with the interface's names;
// dispatch ids as class infos "DispId.N", "EventId.N" for the events); the
// logic is GlintraModel's, shown on the widgets through GlintraSurface. A
// member that fails without a result of its own sets the error record
// (AutomationObject: 6 overflow, 9 index, 11 division by zero). Runs on its
// host's window thread; not locked.
class QV_EXPORT IGlintraControl : public QWidget,
                                  public qv::platform::AutomationObject,
                                  private GlintraSurface {
  Q_OBJECT
  Q_INTERFACES(qv::platform::AutomationObject)

  Q_CLASSINFO("ProgId", "GlintraControl.IGlintraControl")
  Q_CLASSINFO("ClassId", "{4CCC02F9-69C1-415A-8EAD-99BE12E3C1D2}")
  Q_CLASSINFO("InterfaceId", "{B476E685-B409-41D8-8F24-8DB4B0A3F6A0}")
  Q_CLASSINFO("EventsId", "{F00F7A67-1FC2-4195-B4F1-A326CE0573B1}")
  Q_CLASSINFO("TypeLibrary", "GlintraControl 1.1")
  Q_CLASSINFO("TypeLibraryId", "{0A9733ED-F123-4AC4-A559-C5E2FF3EF921}")
  Q_CLASSINFO("Locale", "0x409")
  Q_CLASSINFO("Help", "Glintra Control Version 3.0.4")
  Q_CLASSINFO("Version", "3.0.0.4")
  Q_CLASSINFO("FileVersion", "3.00.0004")
  Q_CLASSINFO("DispId.1073938437", "DO_MOUSEMOVE")
  Q_CLASSINFO("DispId.1610809383", "SetIGlintraControlText")
  Q_CLASSINFO("DispId.1745027074", "GTMaximumHeight")
  Q_CLASSINFO("DispId.1745027073", "MinimumThreshold")
  Q_CLASSINFO("DispId.1745027072", "GTMaximumArea")
  Q_CLASSINFO("DispId.1610809384", "PixelBufferFilled")
  Q_CLASSINFO("DispId.1610809385", "SetGlintraSettings")
  Q_CLASSINFO("DispId.1610809390", "SetCameraScanField")
  Q_CLASSINFO("DispId.1610809391", "GetCameraScanField")
  Q_CLASSINFO("DispId.1610809392", "GetGlintraSettings")
  Q_CLASSINFO("DispId.1610809395", "Fire_StoreReferenceImageNow_Event")
  Q_CLASSINFO("DispId.1610809402", "RequestBuffer")
  Q_CLASSINFO("DispId.1745027131", "ReleaseConditionMethode")
  Q_CLASSINFO("EventId.1", "RegionOfInterestChanged")
  Q_CLASSINFO("EventId.2", "ThresholdValueChanged")
  Q_CLASSINFO("EventId.3", "ReleaseConditionChanged")
  Q_CLASSINFO("EventId.4", "StoreReferenceImageNow")

  Q_PROPERTY(bool DO_MOUSEMOVE READ GetDO_MOUSEMOVE WRITE SetDO_MOUSEMOVE)
  Q_PROPERTY(short GTMaximumHeight READ GetGTMaximumHeight WRITE SetGTMaximumHeight)
  Q_PROPERTY(short MinimumThreshold READ GetMinimumThreshold WRITE SetMinimumThreshold)
  Q_PROPERTY(int GTMaximumArea READ GetGTMaximumArea WRITE SetGTMaximumArea)
  Q_PROPERTY(int ReleaseConditionMethode READ GetReleaseConditionMethode WRITE SetReleaseConditionMethode)

 public:
  explicit IGlintraControl(QWidget* parent = nullptr);
  ~IGlintraControl() override;

  // The error record (AutomationObject).
  uint32_t LastErrorCode() const override { return uint32_t(m_model.LastError()); }
  QString LastErrorDescription() const override;
  void ClearLastError() override { m_model.ClearLastError(); }

  // The persisted properties ("GTHeight", "GTArea", "Threshold") with the
  // host's property bag.
  void ExchangeProperties(QVariantMap& bag, bool load);

  // Properties.
  bool GetDO_MOUSEMOVE() const { return m_model.DO_MOUSEMOVE(); }
  void SetDO_MOUSEMOVE(bool value) { m_model.SetDO_MOUSEMOVE(value); }
  short GetGTMaximumHeight() { return m_model.GTMaximumHeight(); }
  void SetGTMaximumHeight(short height) { m_model.SetGTMaximumHeight(height); }
  short GetMinimumThreshold() { return m_model.MinimumThreshold(); }
  void SetMinimumThreshold(short threshold);
  int GetGTMaximumArea() const { return m_model.GTMaximumArea(); }
  void SetGTMaximumArea(int area) { m_model.SetGTMaximumArea(area); }
  int GetReleaseConditionMethode() const { return m_model.ReleaseConditionMethode(); }
  void SetReleaseConditionMethode(int method) { m_model.SetReleaseConditionMethode(method); }

  // Methods, with the interface's names and parameter names.
  Q_INVOKABLE int SetIGlintraControlText(const QStringList& str_Text, short int_Offset);
  // The let of MinimumThreshold, which writes the clamped value back.
  Q_INVOKABLE void MinimumThreshold(short* intNewValue);
  Q_INVOKABLE int PixelBufferFilled(int enm_BixelBufferState);
  Q_INVOKABLE int SetGlintraSettings(const GlintraSettings& typ_GlintraSettings);
  Q_INVOKABLE QVariant SetCameraScanField(const CameraScanField& typ_CameraScanField);
  Q_INVOKABLE CameraScanField GetCameraScanField();
  Q_INVOKABLE GlintraSettings GetGlintraSettings();
  Q_INVOKABLE void Fire_StoreReferenceImageNow_Event();
  Q_INVOKABLE void RequestBuffer(qintptr* lBufferAddress, int* lBufferSize);
  // The error number of the last member without a result of its own (0
  // after a good call).
  Q_INVOKABLE int LastError() const { return m_model.LastError(); }

  // The model (for the control's own parts and tests).
  GlintraModel& Model() { return m_model; }
  GlintraPad* PadWidget() const { return m_padWidget; }

  QSize sizeHint() const override;

 signals:
  void RegionOfInterestChanged(short int_Left, short int_Top, short int_Width, short int_Height);
  void ThresholdValueChanged(short int_ThresholdValue);
  void ReleaseConditionChanged(short int_ReleaseCondition);
  void StoreReferenceImageNow();
  // A persisted property changed (the container's notice, not an event).
  void PersistedPropertyChanged(const QString& name);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // GlintraSurface.
  QString BoxText(Box box) const override;
  void SetBoxText(Box box, const QString& text) override;
  void RefreshBox(Box box) override;
  int32_t SliderValue(Slider slider) const override;
  void SetSliderValue(Slider slider, int32_t value) override;
  QString Caption(int component) const override;
  void SetCaption(int component, const QString& text) override;
  void PlacePad(const Rect& pad, const Rect& embellishment) override;
  void PlaceShape(const Rect& shape) override;
  void PlaceHandle(int index, double left, double top) override;
  void ShowHandles(bool visible) override;
  void SetPadPointer(Pointer pointer) override;
  void ClearPad() override;
  void DrawFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void Message(const QString& text, const QString& title, uint32_t style) override;
  void Repaint() override;
  void ProcessEvents() override;

  // The model's events raised as the control's.
  class ModelEvents : public GlintraModel::Events {
   public:
    explicit ModelEvents(IGlintraControl& control) : m_control(control) {}
    void RegionOfInterestChanged(int16_t int_Left, int16_t int_Top, int16_t int_Width, int16_t int_Height) override;
    void ThresholdValueChanged(int16_t int_ThresholdValue) override;
    void ReleaseConditionChanged(int16_t int_ReleaseCondition) override;
    void StoreReferenceImageNow() override;
    void PersistedPropertyChanged(const QString& name) override;

   private:
    IGlintraControl& m_control;
  };

  void Build();
  // The pad as large as the control's size leaves it beside the frames
  // (at most its designed size), the frames right of it.
  void Arrange();
  QWidget* CaptionWidget(int component) const;

  ModelEvents m_modelEvents{*this};
  GlintraModel m_model{*this, m_modelEvents};
  QWidget* m_embellishment = nullptr;
  GlintraPad* m_padWidget = nullptr;
  GlintraShape* m_shapeWidget = nullptr;
  std::array<GlintraShape*, 8> m_handleWidgets{};
  QGroupBox* m_fraRegion = nullptr;
  QGroupBox* m_fraOptions = nullptr;
  std::array<GlintraTextBox*, GlintraSurface::kBoxCount> m_boxes{};
  std::array<QLabel*, 6> m_labels{};
  std::array<qv::ui::CommonSlider*, 2> m_sliders{};
  bool m_painting = false;
  bool m_built = false;
};

// The creator export of the library (ComponentFactory).
extern "C" QV_EXPORT QWidget* QvCreateControl(const char* progId, QWidget* parent);
