/*
 * Implements the editors that show one property value and move it between a PropertyRow, a field
 * and the controls. Load sets the field from the row and calls Exchange(false) to show it; going
 * back, Exchange(true) has to run before Store, which reads only the field. The base class places
 * the controls and, through filling_, keeps fills by the program from being reported as changes.
 * TimerValuePage takes no part in this and only shows text from its source.
 */
#include "ValueEditors.h"

#include <QComboBox>
#include <QHideEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimerEvent>

#include "CameraPageView.h"
#include "ControlRef.h"
#include "PageExchange.h"
#include "QvCameraPropertiesPage.h"
#include "QvPropertyPage.h"

using Page = QvCameraPropertiesPage;

// Units and widget use the same font, because dialog units are measured from a font; with another
// one the placed controls would not fit their texts.
ValueEditor::ValueEditor(const char* name, uint32_t templateId, QWidget* parent)
    : QWidget(parent), units_(CameraPageView::TemplateFont()), templateId_(templateId) {
  setObjectName(QString::fromLatin1(name));
  setFont(CameraPageView::TemplateFont());
}

// filling_ is a counter, not a flag, so a fill inside another fill would not end the silence
// early.
void ValueEditor::Changed() {
  if (filling_ == 0) emit ValueChanged();
}

// The id as a decimal object name is how a control can be found again from outside, and together
// with the template id it gives the help id.
void ValueEditor::Place(QWidget* control, uint32_t id, const QRect& rect) {
  control->setObjectName(QString::number(id));
  control->setGeometry(rect);
  qv::ui::ControlRef(control).SetHelpContextID(QvPropertyPage::HelpId(templateId_, id));
}

// ---- BooleanPage ----

BooleanPage::BooleanPage(QWidget* parent) : ValueEditor("BooleanPage", Page::BOOLEAN_TEMPLATE, parent) {
  false_ = Named(new QRadioButton(QStringLiteral("&False"), this), 1006, units_.Rect(10, 10, 60, 10));
  true_ = Named(new QRadioButton(QStringLiteral("&True"), this), 1005, units_.Rect(10, 24, 60, 10));
  connect(false_, &QRadioButton::clicked, this, &BooleanPage::Changed);
  connect(true_, &QRadioButton::clicked, this, &BooleanPage::Changed);
}

bool BooleanPage::Exchange(bool save, const QString& title) {
  PageExchange dx(this, title, save);
  ++filling_;
  // The order of the buttons gives the meaning: position 0 is False and 1 is True, as Load and
  // Store assume.
  dx.Radio({false_, true_}, m_selected);
  --filling_;
  return dx.Ok();
}

void BooleanPage::Load(const PropertyRow& row) {
  m_selected = row.boolValue ? 1 : 0;
  Exchange(false, QString());
}

void BooleanPage::Store(PropertyRow& row) const { Page::StoreBool(row, m_selected != 0); }

// ---- EnumerationPage ----

EnumerationPage::EnumerationPage(QWidget* parent) : ValueEditor("EnumerationPage", Page::ENUMERATION_TEMPLATE, parent) {
  list_ = Named(new QComboBox(this), 1015, units_.Rect(10, 10, 116, 12));
  connect(list_, &QComboBox::activated, this, &EnumerationPage::Changed);
}

bool EnumerationPage::Exchange(bool save, const QString& title) {
  PageExchange dx(this, title, save);
  ++filling_;
  dx.Index(list_, m_selected);
  --filling_;
  return dx.Ok();
}

// Always the row's own texts; an index past them shows no selection.
void EnumerationPage::Load(const PropertyRow& row) {
  ++filling_;
  list_->clear();
  // Texts and values are read in step, so enumerationValues must be at least as long as
  // enumerationTexts. The value only travels as item data; the selection goes by position.
  for (size_t i = 0; i < row.enumerationTexts.size(); ++i) {
    list_->addItem(QString::fromStdString(row.enumerationTexts[i]), row.enumerationValues[i]);
  }
  --filling_;
  // ulongValue is a position here: with three texts, 2 selects the last and 3 gives -1, no
  // selection.
  m_selected = row.ulongValue < row.enumerationTexts.size() ? static_cast<int32_t>(row.ulongValue) : -1;
  Exchange(false, QString());
}

void EnumerationPage::Store(PropertyRow& row) const { Page::StoreIndex(row, m_selected); }

// ---- TimerValuePage ----

TimerValuePage::TimerValuePage(QWidget* parent) : ValueEditor("TimerValuePage", Page::TIMER_VALUE_TEMPLATE, parent) {
  value_ = Named(new QLineEdit(this), 1009, units_.Rect(7, 7, 122, 12));
  value_->setReadOnly(true);
}

// It has no fields to exchange and no row to load or store.
bool TimerValuePage::Exchange(bool, const QString&) { return true; }

void TimerValuePage::Load(const PropertyRow&) {}

void TimerValuePage::Store(PropertyRow&) const {}

// Starting a QBasicTimer that already runs replaces its old interval.
void TimerValuePage::SetTimer(int milliseconds) { timer_.start(milliseconds, this); }

void TimerValuePage::OnTimer() {
  // Without a source a tick changes nothing. The source is not owned, so it must outlive the
  // ticking.
  if (m_textSource != nullptr) value_->setText(QString::fromStdString(m_textSource->GetText()));
}

void TimerValuePage::timerEvent(QTimerEvent* event) {
  // Timers other than timer_ belong to the base class and are passed on.
  if (event->timerId() == timer_.timerId()) {
    OnTimer();
    return;
  }
  ValueEditor::timerEvent(event);
}

void TimerValuePage::hideEvent(QHideEvent* event) {
  // Showing the editor again does not restart the timer; SetTimer has to be called again.
  timer_.stop();
  ValueEditor::hideEvent(event);
}
