#pragma once

// The value editors of "Camera Properties", shown one at a time in the page's
// "Current Value" area: BooleanPage (template 129: "&False" 1006, "&True"
// 1005), the number editors (NumberPageView.h: IntegerPage,
// UnsignedIntegerPage and DoublePage, template 130) and EnumerationPage
// (132: the list 1015); TimerValuePage (133: the read-only text 1009) is
// made with them, but no row selects it. Each holds the fields of its
// template, exchanges them with its controls and moves them to and from a
// row. A change by the user emits ValueChanged, which marks the page
// modified. UI thread only.

#include <QBasicTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "DialogUnits.h"
#include "PropertyRow.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class ValueEditor : public QWidget {
  Q_OBJECT

 public:
  ValueEditor(const char* name, uint32_t templateId, QWidget* parent);

  // The controls into the fields (save, with the checks) or back.
  virtual bool Exchange(bool save, const QString& title) = 0;
  // The row's value and range into the fields and the controls.
  virtual void Load(const PropertyRow& row) = 0;
  // The fields into the row's field of its type.
  virtual void Store(PropertyRow& row) const = 0;

 signals:
  void ValueChanged();

 protected:
  void Changed();
  // A control of the template: its id as object name, its place and its
  // help id.
  template <typename Control>
  Control* Named(Control* control, uint32_t id, const QRect& rect) {
    Place(control, id, rect);
    return control;
  }
  void Place(QWidget* control, uint32_t id, const QRect& rect);

  qv::ui::DialogUnits units_;
  uint32_t templateId_;
  int filling_ = 0;
};

class BooleanPage : public ValueEditor {
  Q_OBJECT

 public:
  explicit BooleanPage(QWidget* parent);
  bool Exchange(bool save, const QString& title) override;
  void Load(const PropertyRow& row) override;
  void Store(PropertyRow& row) const override;

  int32_t m_selected = -1;

 private:
  QRadioButton* false_;
  QRadioButton* true_;
};

class EnumerationPage : public ValueEditor {
  Q_OBJECT

 public:
  explicit EnumerationPage(QWidget* parent);
  bool Exchange(bool save, const QString& title) override;
  void Load(const PropertyRow& row) override;
  void Store(PropertyRow& row) const override;

  int32_t m_selected = -1;

 private:
  QComboBox* list_;
};

// What TimerValuePage shows on each tick of its timer.
class TimerValueSource {
 public:
  virtual ~TimerValueSource() = default;
  virtual std::string GetText() const = 0;
};

// On each tick of its timer 1 the editor shows its text source's text.
// Nothing in the library starts the timer; the editor stops it whenever it
// is hidden.
class TimerValuePage : public ValueEditor {
  Q_OBJECT

 public:
  explicit TimerValuePage(QWidget* parent);
  bool Exchange(bool save, const QString& title) override;
  void Load(const PropertyRow& row) override;
  void Store(PropertyRow& row) const override;

  // Timer 1, for whoever gives the editor a text source.
  void SetTimer(int milliseconds);
  bool IsTimerActive() const { return timer_.isActive(); }
  void OnTimer();

  const TimerValueSource* m_textSource = nullptr;

 protected:
  void timerEvent(QTimerEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QLineEdit* value_;
  QBasicTimer timer_;
};
