/*
 * Creates Qt controls at positions given in dialog units. Each factory method makes the control as
 * a child of the form, which therefore owns and deletes it, and most leave the conversion to
 * pixels and the naming to Place. The returned pointers are for further set-up only.
 */
#include "TemplateForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTreeWidget>

#include "IPAddressEdit.h"
#include "UpDown.h"

namespace tavrel {

// The units come from the template font, and the form gets the same font, so text and control
// sizes scale together. If width or height is 0, the form's size is left alone.
TemplateForm::TemplateForm(QWidget* form, int width, int height) : form_(form), units_(Font()) {
  form_->setFont(Font());
  if (width > 0 && height > 0) form_->setFixedSize(units_.Size(width, height));
}

QFont TemplateForm::Font() { return qv::ui::DialogUnits::TemplateFont(QStringLiteral("MS Sans Serif"), 8); }

void TemplateForm::Place(QWidget* control, int id, int x, int y, int w, int h) const {
  control->setGeometry(units_.Rect(x, y, w, h));
  if (id != 0) control->setObjectName(QString::number(id));
}

QLabel* TemplateForm::Label(int id, const QString& text, int x, int y, int w, int h) {
  auto* label = new QLabel(text, form_);
  Place(label, id, x, y, w, h);
  return label;
}

QGroupBox* TemplateForm::Group(const QString& text, int x, int y, int w, int h) {
  auto* group = new QGroupBox(text, form_);
  Place(group, 0, x, y, w, h);
  // Sent to the back so that the frame does not cover sibling controls, whichever was made first.
  group->lower();
  return group;
}

QPushButton* TemplateForm::Button(int id, const QString& text, int x, int y, int w, int h) {
  auto* button = new QPushButton(text, form_);
  // Push buttons in a dialog are auto-default in Qt and could take the Enter key.
  button->setAutoDefault(false);
  Place(button, id, x, y, w, h);
  return button;
}

QCheckBox* TemplateForm::Check(int id, const QString& text, int x, int y, int w, int h) {
  auto* box = new QCheckBox(text, form_);
  Place(box, id, x, y, w, h);
  return box;
}

QRadioButton* TemplateForm::Radio(int id, const QString& text, int x, int y, int w, int h) {
  auto* button = new QRadioButton(text, form_);
  Place(button, id, x, y, w, h);
  return button;
}

QComboBox* TemplateForm::DropList(int id, const QStringList& items, int x, int y, int w, int h) {
  auto* list = new QComboBox(form_);
  list->addItems(items);
  // Adding items to an empty combo box selects the first; -1 leaves it blank until a choice is
  // set.
  list->setCurrentIndex(-1);
  Place(list, id, x, y, w, h);
  return list;
}

QLineEdit* TemplateForm::Edit(int id, int x, int y, int w, int h) {
  auto* edit = new QLineEdit(form_);
  Place(edit, id, x, y, w, h);
  return edit;
}

QLineEdit* TemplateForm::ReadOnlyEdit(int id, int x, int y, int w, int h) {
  QLineEdit* edit = Edit(id, x, y, w, h);
  edit->setReadOnly(true);
  return edit;
}

QLineEdit* TemplateForm::NumberEdit(int id, int x, int y, int w, int h) {
  QLineEdit* edit = Edit(id, x, y, w, h);
  // The pattern also accepts an empty text and sets no upper limit, so readers of the number must
  // handle both. The edit owns the validator.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

qv::ui::IPAddressEdit* TemplateForm::IpAddress(int id, int x, int y, int w, int h) {
  auto* edit = new qv::ui::IPAddressEdit(form_);
  Place(edit, id, x, y, w, h);
  return edit;
}

qv::ui::UpDown* TemplateForm::UpDownFor(int id, QLineEdit* buddy, bool writesBuddy) {
  auto* upDown = new qv::ui::UpDown(form_);
  // The buddy must already be placed, and on the same form, since its pixel geometry is reused.
  // QRect::right() is left + width - 1: an edit at 100 of width 50 gives 149, so the up-down
  // starts at 150.
  const QRect edit = buddy->geometry();
  upDown->setGeometry(edit.right() + 1, edit.top(), units_.X(10), edit.height());
  upDown->setObjectName(QString::number(id));
  upDown->SetBuddy(buddy, writesBuddy);
  return upDown;
}

QSlider* TemplateForm::Slider(int id, int x, int y, int w, int h) {
  auto* slider = new QSlider(Qt::Horizontal, form_);
  Place(slider, id, x, y, w, h);
  return slider;
}

QProgressBar* TemplateForm::Progress(int id, int x, int y, int w, int h) {
  auto* bar = new QProgressBar(form_);
  bar->setTextVisible(false);
  Place(bar, id, x, y, w, h);
  return bar;
}

QTreeWidget* TemplateForm::ListView(int id, int x, int y, int w, int h) {
  auto* list = new QTreeWidget(form_);
  // Without root decoration the tree shows no expand marks and looks like a flat list.
  list->setRootIsDecorated(false);
  Place(list, id, x, y, w, h);
  return list;
}

}  // namespace tavrel
