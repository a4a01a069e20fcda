/*
 * Edits one number of type T within a minimum and maximum, which are shown read-only. Load takes a
 * row into the model page_ and shows it, Exchange(true) reads and checks the controls, and Store
 * puts the model into a row. An arrow of the up-down goes through Step, which does a full round
 * trip between controls and model.
 */
#include "NumberPageView.h"

#include <QLabel>
#include <QLineEdit>
#include <cfloat>

#include "CameraPageView.h"
#include "ControlRef.h"
#include "PageExchange.h"
#include "QvPropertyPage.h"
#include "UpDown.h"

namespace {

// The editor's object name by its value type.
const char* Name(int32_t) { return "IntegerPage"; }
const char* Name(uint32_t) { return "UnsignedIntegerPage"; }
const char* Name(double) { return "DoublePage"; }

// A field read as a number of its type, within that type's range or within
// the range given.
void Number(PageExchange& dx, QLineEdit* field, int32_t& value) { dx.Signed(field, value, INT32_MIN, INT32_MAX); }
void Number(PageExchange& dx, QLineEdit* field, uint32_t& value) { dx.Unsigned(field, value); }
void Number(PageExchange& dx, QLineEdit* field, double& value) { dx.Double(field, value, -DBL_MAX, DBL_MAX); }
// The overload with limits picks the exchange call at compile time, so only the branch that fits T
// is instantiated.
template <typename T>
void Number(PageExchange& dx, QLineEdit* field, T& value, T minimum, T maximum) {
  if constexpr (std::is_same_v<T, double>) {
    dx.Double(field, value, minimum, maximum);
  } else if constexpr (std::is_signed_v<T>) {
    dx.Signed(field, value, minimum, maximum);
  } else {
    dx.Unsigned(field, value, minimum, maximum);
  }
}

}  // namespace

// T{} serves only to choose the Name overload that gives the editor its object name.
template <typename T>
NumberPageView<T>::NumberPageView(QWidget* parent)
    : ValueEditor(Name(T{}), QvCameraPropertiesPage::NUMBER_TEMPLATE, parent) {
  value_ = Named(new QLineEdit(this), 1009, units_.Rect(10, 10, 90, 12));
  spin_ = new qv::ui::UpDown(this);
  spin_->setObjectName(QStringLiteral("1012"));
  qv::ui::ControlRef(spin_).SetHelpContextID(QvPropertyPage::HelpId(templateId_, 1009));
  const QRect edit = value_->geometry();
  spin_->setGeometry(edit.right() + 1, edit.top(), units_.X(10), edit.height());
  spin_->SetBuddy(value_, false);
  auto* minimumLabel = new QLabel(QStringLiteral("Minimum"), this);
  minimumLabel->setGeometry(units_.Rect(10, 32, 40, 8));
  minimum_ = Named(new QLineEdit(this), 1015, units_.Rect(52, 30, 74, 12));
  auto* maximumLabel = new QLabel(QStringLiteral("Maximum"), this);
  maximumLabel->setGeometry(units_.Rect(10, 48, 40, 8));
  maximum_ = Named(new QLineEdit(this), 1014, units_.Rect(52, 46, 74, 12));
  minimum_->setReadOnly(true);
  maximum_->setReadOnly(true);
  QObject::connect(value_, &QLineEdit::textChanged, this, &NumberPageView::Changed);
  // The title is looked up on each step, since it captions a failure message; with a parent that
  // is not a CameraPageView it is empty. ValueChanged is emitted here because Step sets the text
  // while filling_ is raised.
  QObject::connect(spin_, &qv::ui::UpDown::Stepped, this, [this](int direction) {
    auto* page = qobject_cast<CameraPageView*>(parentWidget());
    Step(direction > 0, page != nullptr ? page->Title() : QString());
    emit this->ValueChanged();
  });
}

template <typename T>
bool NumberPageView<T>::Exchange(bool save, const QString& title) {
  PageExchange dx(this, title, save);
  ++filling_;
  // The value goes through twice. This pass accepts any number of type T; the last one checks it
  // against the limits transferred in between. With limits 0 and 10, a typed 12 passes here and is
  // refused there with the range message.
  Number(dx, value_, page_.m_value);
  Number(dx, maximum_, page_.m_maximum);
  Number(dx, minimum_, page_.m_minimum);
  Number(dx, value_, page_.m_value, page_.m_minimum, page_.m_maximum);
  --filling_;
  return dx.Ok();
}

template <typename T>
void NumberPageView<T>::Load(const PropertyRow& row) {
  page_.Load(row);
  Exchange(false, QString());
}

template <typename T>
void NumberPageView<T>::Store(PropertyRow& row) const {
  page_.Store(row);
}

// Reads the controls first, so that the step starts from the typed text and not from the value
// last loaded.
template <typename T>
void NumberPageView<T>::Step(bool up, const QString& title) {
  Exchange(true, title);
  page_.Step(up);
  Exchange(false, title);
}

// The member definitions are in this source file, so each T in use has to be instantiated here. A
// further type also needs its own Name and Number overloads.
template class NumberPageView<int32_t>;
template class NumberPageView<uint32_t>;
template class NumberPageView<double>;
