#pragma once

// Context help of a form: F1 on the control with the focus, and the What's
// This click on a control, open the form's help file at the control's
// HelpContextID through Ui().ShowHelp. A control whose id is 0 takes its
// container's, and so on up to the form's own; when all are 0 nothing is
// opened. Gives the form the title bar's help button. Owned by the form (a
// child QObject); UI thread only.

#include <QObject>
#include <QString>
#include <cstdint>

#include "QvExport.h"

class QWidget;

namespace qv::ui {

// The help id of a control of a dialog template: bit 31, plus the template
// id times 65536, plus the control id.
constexpr uint32_t TemplateHelpId(uint32_t templateId, uint32_t controlId) {
  return 0x80000000u + templateId * 65536u + controlId;
}

class QV_EXPORT ContextHelp : public QObject {
  Q_OBJECT

 public:
  // `command` is the help command passed on (UiServices::HELP_CONTEXT, ...).
  ContextHelp(QWidget* form, QString helpFile, uint32_t command);

  // The id that help on `control` uses: its own, else the nearest
  // container's up to `form`; 0 when none has one.
  static uint32_t HelpIdFor(const QWidget* control, const QWidget* form);

  // Opens help for `control`; false when it has no id or nothing opened.
  bool ShowFor(const QWidget* control) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* form_;
  QString helpFile_;
  uint32_t command_;
};

}  // namespace qv::ui
