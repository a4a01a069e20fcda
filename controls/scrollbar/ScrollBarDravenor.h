#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <cstdint>

#include "QvExport.h"
#include "ScrollBarModel.h"

class ScrollBarTrack;
class ScrollBarThumbImage;

// The scroll bar control: a value between Min and Max shown by a thumb on a
// track, vertical or horizontal, optionally mirrored, moved by the keys on
// the track, a click into the track and a drag of the thumb, each reported
// by valueChanged. The track is the child picAdjustBar and the thumb the six
// pieces imgAdjustBar(0..5), three per orientation, painted by the control
// itself. Its dispatch interface is the meta-object below, dispatch ids as
// class infos "DispId.N" ("EventId.N" for the event); the logic is the
// model's (ScrollBarModel). Runs on its host's window thread; not locked.
class QV_EXPORT ScrollBarDravenor : public QWidget {
  Q_OBJECT

  Q_CLASSINFO("ProgId", "ScrollBarDnr.ScrollBarDravenor")
  Q_CLASSINFO("DispId.1745027072", "value")
  Q_CLASSINFO("DispId.1745027073", "Enabled")
  Q_CLASSINFO("DispId.1745027074", "ToolTipText")
  Q_CLASSINFO("DispId.1745027075", "Orientation")
  Q_CLASSINFO("DispId.1745027076", "Increasing")
  Q_CLASSINFO("DispId.1745027077", "LargeChange")
  Q_CLASSINFO("DispId.1745027078", "SmallChange")
  Q_CLASSINFO("DispId.1745027079", "Min")
  Q_CLASSINFO("DispId.1745027080", "Max")
  Q_CLASSINFO("DispId.1610809353", "getPropertyValue")
  Q_CLASSINFO("DispId.1610809354", "setPropertyValue")
  Q_CLASSINFO("DispId.1610809355", "ConvertBarPos2Value")
  Q_CLASSINFO("DispId.1610809356", "ConvertValue2BarPos")
  Q_CLASSINFO("DispId.1610809357", "fire_event_valuechanged")
  Q_CLASSINFO("DispId.1610809364", "handleToolTipText")
  Q_CLASSINFO("EventId.1", "valueChanged")

  Q_PROPERTY(int value READ getPropertyValue WRITE SetValue)
  Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
  Q_PROPERTY(QString ToolTipText READ GetToolTipText WRITE SetToolTipText)
  Q_PROPERTY(int Orientation READ GetOrientation WRITE SetOrientation)
  Q_PROPERTY(int Increasing READ GetIncreasing WRITE SetIncreasing)
  Q_PROPERTY(int LargeChange READ GetLargeChange WRITE SetLargeChange)
  Q_PROPERTY(int SmallChange READ GetSmallChange WRITE SetSmallChange)
  Q_PROPERTY(int Min READ GetMin WRITE SetMin)
  Q_PROPERTY(int Max READ GetMax WRITE SetMax)
  // The container's ambient user mode: FALSE is design mode, where every
  // property write marks the persisted state modified.
  Q_PROPERTY(bool UserMode READ GetUserMode WRITE SetUserMode)

 public:
  // The enumerations of the type library (values travel as 32-bit
  // integers).
  enum enuIncreasing { Normal = ScrollBarModel::Normal, inverse = ScrollBarModel::inverse };
  Q_ENUM(enuIncreasing)
  enum enuOrientation {
    ccOrientationHorizontal = ScrollBarModel::ccOrientationHorizontal,
    ccOrientationVertical = ScrollBarModel::ccOrientationVertical
  };
  Q_ENUM(enuOrientation)

  explicit ScrollBarDravenor(QWidget* parent = nullptr);
  ~ScrollBarDravenor() override;

  // Whether the persisted state changed since the container last cleared
  // the flag (set only in design mode).
  bool Modified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }

  // The persisted properties with the host's property bag: saving writes
  // those that differ from their defaults, loading takes a missing one as
  // its default and lays the control out anew.
  void ExchangeProperties(QVariantMap& bag, bool load);

  // Properties.
  void SetValue(int value);
  bool GetEnabled() const { return m_model.Enabled(); }
  void SetEnabled(bool enabled) { m_model.SetEnabled(enabled); }
  QString GetToolTipText() const { return m_model.ToolTipText(); }
  void SetToolTipText(const QString& text) { m_model.SetToolTipText(text); }
  int GetOrientation() const { return m_model.Orientation(); }
  void SetOrientation(int orientation) { m_model.SetOrientation(orientation); }
  int GetIncreasing() const { return m_model.Increasing(); }
  void SetIncreasing(int increasing) { m_model.SetIncreasing(increasing); }
  int GetLargeChange() const { return m_model.LargeChange(); }
  void SetLargeChange(int change) { m_model.SetLargeChange(change); }
  int GetSmallChange() const { return m_model.SmallChange(); }
  void SetSmallChange(int change) { m_model.SetSmallChange(change); }
  int GetMin() const { return m_model.Min(); }
  void SetMin(int min) { m_model.SetMin(min); }
  int GetMax() const { return m_model.Max(); }
  void SetMax(int max) { m_model.SetMax(max); }
  bool GetUserMode() const { return m_model.UserMode(); }
  void SetUserMode(bool user) { m_model.SetUserMode(user); }

  // Methods, with the interface's names and parameter names.
  Q_INVOKABLE int getPropertyValue() const { return m_model.getPropertyValue(); }
  Q_INVOKABLE void setPropertyValue(int* lngValue);
  Q_INVOKABLE int ConvertBarPos2Value() { return m_model.ConvertBarPos2Value(); }
  Q_INVOKABLE int ConvertValue2BarPos(int* BarValue);
  Q_INVOKABLE void fire_event_valuechanged() { m_model.fire_event_valuechanged(); }
  Q_INVOKABLE void handleToolTipText();

  // The model and the pieces (for the control's own parts and tests).
  const ScrollBarModel& Model() const { return m_model; }
  ScrollBarModel& Model() { return m_model; }
  QWidget* Track() const;
  QWidget* Piece(int index) const;

  QSize sizeHint() const override;

  // What the pieces hand on: a key on the track, a press or a move with a
  // button held on the track or on a thumb piece, in pixels of that piece.
  void TrackKey(int keyCode) { m_model.KeyDown(keyCode); }
  void TrackMouse(const QPointF& pixels);
  void PieceMouse(int index, const QPointF& pixels);

 signals:
  void valueChanged(int newValue);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class ModelEvents : public ScrollBarModel::Events {
   public:
    explicit ModelEvents(ScrollBarDravenor& control) : m_control(control) {}
    void ValueChanged(int32_t newValue) override;
    void PropertyChanged() override;
    void ImagesChanged() override;
    void HandleToolTipText() override;
    void ProcessEvents() override;

   private:
    ScrollBarDravenor& m_control;
  };

  // The pieces placed, sized and shown as the model has them.
  void PlacePieces();

  ModelEvents m_modelEvents{*this};
  ScrollBarModel m_model{m_modelEvents};
  ScrollBarTrack* m_track = nullptr;
  std::array<ScrollBarThumbImage*, ScrollBarModel::kImageCount> m_pieces{};
  bool m_modified = false;
};

// The creator export of the library (ComponentFactory).
extern "C" QV_EXPORT QWidget* QvCreateControl(const char* progId, QWidget* parent);
