#include "ValueEditors.h"

#include <QComboBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimerEvent>

#include "CameraPageView.h"
#include "ControlRef.h"
#include "PageExchange.h"
#include "QvCameraPropertiesPage.h"
#include "QvPropertyPage.h"
#include "UpDown.h"

using Page = QvCameraPropertiesPage;

namespace {

template <typename T>
T* Named(T* control, uint32_t id, uint32_t templateId, const QRect& rect) {
  control->setObjectName(QString::number(id));
  control->setGeometry(rect);
  qv::ui::ControlRef(control).SetHelpContextID(QvPropertyPage::HelpId(templateId, id));
  return control;
}

}  // namespace

ValueEditor::ValueEditor(const char* name, uint32_t templateId, QWidget* parent)
    : QWidget(parent), units_(CameraPageView::TemplateFont()), templateId_(templateId) {
  setObjectName(QString::fromLatin1(name));
  setFont(CameraPageView::TemplateFont());
}

void ValueEditor::Changed() {
  if (filling_ == 0) emit ValueChanged();
}

// ---- BooleanPage ----

BooleanPage::BooleanPage(QWidget* parent) : ValueEditor("BooleanPage", Page::BOOLEAN_TEMPLATE, parent) {
  false_ = Named(new QRadioButton(QStringLiteral("&False"), this), 1006, templateId_, units_.Rect(10, 10, 60, 10));
  true_ = Named(new QRadioButton(QStringLiteral("&True"), this), 1005, templateId_, units_.Rect(10, 24, 60, 10));
  connect(false_, &QRadioButton::clicked, this, &BooleanPage::Changed);
  connect(true_, &QRadioButton::clicked, this, &BooleanPage::Changed);
}

bool BooleanPage::Exchange(bool save, const QString& title) {
  PageExchange dx(this, title, save);
  ++filling_;
  dx.Radio({false_, true_}, m_selected);
  --filling_;
  return dx.Ok();
}

void BooleanPage::Load(const PropertyRow& row) {
  m_selected = row.boolValue ? 1 : 0;
  Exchange(false, QString());
}

void BooleanPage::Store(PropertyRow& row) const { Page::StoreBool(row, m_selected != 0); }

// ---- number editors ----

NumberEditor::NumberEditor(const char* name, QWidget* parent) : ValueEditor(name, Page::NUMBER_TEMPLATE, parent) {
  value_ = Named(new QLineEdit(this), 1009, templateId_, units_.Rect(10, 10, 90, 12));
  spin_ = new qv::ui::UpDown(this);
  spin_->setObjectName(QStringLiteral("1012"));
  qv::ui::ControlRef(spin_).SetHelpContextID(QvPropertyPage::HelpId(templateId_, 1009));
  const QRect edit = value_->geometry();
  spin_->setGeometry(edit.right() + 1, edit.top(), units_.X(10), edit.height());
  spin_->SetBuddy(value_, false);
  auto* minimumLabel = new QLabel(QStringLiteral("Minimum"), this);
  minimumLabel->setGeometry(units_.Rect(10, 32, 40, 8));
  minimum_ = Named(new QLineEdit(this), 1015, templateId_, units_.Rect(52, 30, 74, 12));
  auto* maximumLabel = new QLabel(QStringLiteral("Maximum"), this);
  maximumLabel->setGeometry(units_.Rect(10, 48, 40, 8));
  maximum_ = Named(new QLineEdit(this), 1014, templateId_, units_.Rect(52, 46, 74, 12));
  minimum_->setReadOnly(true);
  maximum_->setReadOnly(true);
  connect(value_, &QLineEdit::textChanged, this, &NumberEditor::Changed);
  connect(spin_, &qv::ui::UpDown::Stepped, this, [this](int direction) {
    auto* page = qobject_cast<CameraPageView*>(parentWidget());
    Step(direction > 0, page != nullptr ? page->Title() : QString());
    emit ValueChanged();
  });
}

IntegerPage::IntegerPage(QWidget* parent) : NumberEditor("IntegerPage", parent) {}

bool IntegerPage::Exchange(bool save, const QString& title) {
  PageExchange dx(this, title, save);
  ++filling_;
  dx.Signed(value_, m_value, INT32_MIN, INT32_MAX);
  dx.Signed(maximum_, m_maximum, INT32_MIN, INT32_MAX);
  dx.Signed(minimum_, m_minimum, INT32_MIN, INT32_MAX);
  dx.Signed(value_, m_value, m_minimum, m_maximum);
  --filling_;
  return dx.Ok();
}

void IntegerPage::Load(const PropertyRow& row) {
  m_minimum = static_cast<int32_t>(row.minimum);
  m_maximum = static_cast<int32_t>(row.maximum);
  m_value = Page::SignedValue(row);
  Exchange(false, QString());
}

void IntegerPage::Store(PropertyRow& row) const { Page::StoreSigned(row, m_value); }

void IntegerPage::Step(bool up, const QString& title) {
  Exchange(true, title);
  m_value = Page::StepSigned(m_value, m_minimum, m_maximum, up);
  Exchange(false, title);
}

UnsignedIntegerPage::UnsignedIntegerPage(QWidget* parent) : NumberEditor("UnsignedIntegerPage", parent) {}

bool UnsignedIntegerPage::Exchange(bool save, const QString& title) {
  PageExchange dx(this, title, save);
  ++filling_;
  dx.Unsigned(value_, m_value);
  dx.Unsigned(maximum_, m_maximum);
  dx.Unsigned(minimum_, m_minimum);
  dx.Unsigned(value_, m_value, m_minimum, m_maximum);
  --filling_;
  return dx.Ok();
}

void UnsignedIntegerPage::Load(const PropertyRow& row) {
  m_minimum = row.minimum;
  m_maximum = row.maximum;
  m_value = Page::UnsignedValue(row);
  Exchange(false, QString());
}

void UnsignedIntegerPage::Store(PropertyRow& row) const { Page::StoreUnsigned(row, m_value); }

void UnsignedIntegerPage::Step(bool up, const QString& title) {
  Exchange(true, title);
  m_value = Page::StepUnsigned(m_value, m_minimum, m_maximum, up);
  Exchange(false, title);
}

DoublePage::DoublePage(QWidget* parent) : NumberEditor("DoublePage", parent) {}

bool DoublePage::Exchange(bool save, const QString& title) {
  PageExchange dx(this, title, save);
  ++filling_;
  const double lowest = -DBL_MAX;
  dx.Double(value_, m_value, lowest, DBL_MAX);
  dx.Double(maximum_, m_maximum, lowest, DBL_MAX);
  dx.Double(minimum_, m_minimum, lowest, DBL_MAX);
  dx.Double(value_, m_value, m_minimum, m_maximum);
  --filling_;
  return dx.Ok();
}

void DoublePage::Load(const PropertyRow& row) {
  m_minimum = row.doubleMinimum;
  m_maximum = row.doubleMaximum;
  m_value = Page::DoubleValue(row);
  Exchange(false, QString());
}

void DoublePage::Store(PropertyRow& row) const { Page::StoreDouble(row, m_value); }

void DoublePage::Step(bool up, const QString& title) {
  Exchange(true, title);
  m_value = Page::StepDouble(m_value, m_minimum, m_maximum, up);
  Exchange(false, title);
}

// ---- EnumerationPage ----

EnumerationPage::EnumerationPage(QWidget* parent) : ValueEditor("EnumerationPage", Page::ENUMERATION_TEMPLATE, parent) {
  list_ = Named(new QComboBox(this), 1015, templateId_, units_.Rect(10, 10, 116, 12));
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
  for (size_t i = 0; i < row.enumerationTexts.size(); ++i) {
    list_->addItem(QString::fromStdString(row.enumerationTexts[i]), row.enumerationValues[i]);
  }
  --filling_;
  m_selected = row.ulongValue < row.enumerationTexts.size() ? static_cast<int32_t>(row.ulongValue) : -1;
  Exchange(false, QString());
}

void EnumerationPage::Store(PropertyRow& row) const { Page::StoreIndex(row, m_selected); }

// ---- TimerValuePage ----

TimerValuePage::TimerValuePage(QWidget* parent) : ValueEditor("TimerValuePage", Page::TIMER_VALUE_TEMPLATE, parent) {
  value_ = Named(new QLineEdit(this), 1009, templateId_, units_.Rect(7, 7, 122, 12));
  value_->setReadOnly(true);
}

// It has no fields to exchange and no row to load or store.
bool TimerValuePage::Exchange(bool, const QString&) { return true; }

void TimerValuePage::Load(const PropertyRow&) {}

void TimerValuePage::Store(PropertyRow&) const {}

void TimerValuePage::SetTimer(int milliseconds) { timer_.start(milliseconds, this); }

void TimerValuePage::OnTimer() {
  if (m_textSource != nullptr) value_->setText(QString::fromStdString(m_textSource->GetText()));
}

void TimerValuePage::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId()) {
    OnTimer();
    return;
  }
  ValueEditor::timerEvent(event);
}

void TimerValuePage::hideEvent(QHideEvent* event) {
  timer_.stop();
  ValueEditor::hideEvent(event);
}
