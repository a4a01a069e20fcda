/*
 * Joins a page model to its widgets and provides the helpers with which derived pages build their
 * controls. Each helper creates a child of the page and passes it to Place, which converts dialog
 * units to pixels and sets the name and help id. Modified marks travel from the model through a
 * hook to the framework page, while OnApply carries the OK or Apply distinction from the
 * framework's sheet to the model's sheet around the derived Apply.
 */
#include "CameraPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ControlRef.h"
#include "PropertySheet.h"
#include "QvPropertyPage.h"
#include "QvPropertySheet.h"
#include "UpDown.h"

CameraPageView::CameraPageView(QvPropertyPage& model, const CameraDialogContext& context, int heightUnits)
    : PropertyPage(QString::fromStdString(model.GetCaption())),
      model_(model),
      context_(context),
      units_(TemplateFont()) {
  setFont(TemplateFont());
  setObjectName(QString::fromStdString(model.GetCaption()));
  setFixedSize(units_.Size(312, heightUnits));
  // The hook captures this view, and the destructor clears it so that the model cannot call a
  // destroyed view. The model must therefore outlive the view.
  model_.SetModifiedHook([this](bool modified) { SetModified(modified); });
}

CameraPageView::~CameraPageView() { model_.SetModifiedHook(nullptr); }

QFont CameraPageView::TemplateFont() { return qv::ui::DialogUnits::TemplateFont(QStringLiteral("MS Sans Serif"), 8); }

QString CameraPageView::Title() const { return QString::fromStdString(context_.applicationName); }

// The flag is set before Apply, so the page's code can query it, and cleared afterwards whether or
// not Apply succeeded, so it does not carry over into a later apply. The model's sheet is fetched
// again for the clearing.
bool CameraPageView::OnApply() {
  if (QvPropertySheet* sheet = model_.GetSheet(); sheet != nullptr && Sheet() != nullptr) {
    sheet->SetApplyByOK(Sheet()->IsApplyByOK());
  }
  const bool applied = Apply();
  if (QvPropertySheet* sheet = model_.GetSheet()) sheet->SetApplyByOK(false);
  return applied;
}

bool CameraPageView::OnKillActive() { return Exchange(true); }

bool CameraPageView::Exchange(bool) { return true; }

void CameraPageView::Place(QWidget* control, uint32_t id, uint32_t helpId, int x, int y, int w, int h) {
  control->setGeometry(units_.Rect(x, y, w, h));
  // Id 0 still gets its geometry but no object name or help id, as for group boxes and plain
  // labels.
  if (id == 0) return;
  control->setObjectName(QString::number(id));
  if (HasHelp(helpId)) qv::ui::ControlRef(control).SetHelpContextID(model_.HelpId(helpId));
}

bool CameraPageView::HasHelp(uint32_t) const { return true; }

QCheckBox* CameraPageView::Check(uint32_t id, const QString& text, int x, int y, int w, int h) {
  auto* box = new QCheckBox(text, this);
  Place(box, id, id, x, y, w, h);
  return box;
}

QRadioButton* CameraPageView::Radio(uint32_t id, const QString& text, int x, int y, int w, int h) {
  auto* button = new QRadioButton(text, this);
  Place(button, id, id, x, y, w, h);
  return button;
}

QComboBox* CameraPageView::DropList(uint32_t id, const QStringList& items, int x, int y, int w, int h) {
  auto* list = new QComboBox(this);
  list->addItems(items);
  // Adding items to an empty combo box selects the first one; -1 leaves the list blank until a
  // value is loaded.
  list->setCurrentIndex(-1);
  Place(list, id, id, x, y, w, h);
  return list;
}

QLineEdit* CameraPageView::Edit(uint32_t id, int x, int y, int w, int h) {
  auto* edit = new QLineEdit(this);
  Place(edit, id, id, x, y, w, h);
  return edit;
}

QLineEdit* CameraPageView::ReadOnlyEdit(uint32_t id, int x, int y, int w, int h) {
  QLineEdit* edit = Edit(id, x, y, w, h);
  edit->setReadOnly(true);
  return edit;
}

QLabel* CameraPageView::Label(uint32_t id, const QString& text, int x, int y, int w, int h) {
  auto* label = new QLabel(text, this);
  Place(label, id, id, x, y, w, h);
  return label;
}

QGroupBox* CameraPageView::Group(const QString& text, int x, int y, int w, int h) {
  auto* group = new QGroupBox(text, this);
  Place(group, 0, 0, x, y, w, h);
  // Puts the frame behind its siblings, so it does not cover or take clicks from controls created
  // before it.
  group->lower();
  return group;
}

QPushButton* CameraPageView::Button(uint32_t id, const QString& text, int x, int y, int w, int h) {
  auto* button = new QPushButton(text, this);
  // Inside a dialog a push button is auto-default, and Enter could press it instead of the
  // dialog's own default button.
  button->setAutoDefault(false);
  Place(button, id, id, x, y, w, h);
  return button;
}

QListWidget* CameraPageView::List(uint32_t id, int x, int y, int w, int h) {
  auto* list = new QListWidget(this);
  Place(list, id, id, x, y, w, h);
  return list;
}

QPlainTextEdit* CameraPageView::MultiLine(uint32_t id, int x, int y, int w, int h) {
  auto* edit = new QPlainTextEdit(this);
  Place(edit, id, id, x, y, w, h);
  return edit;
}

// The buddy must already be placed, since the position comes from its geometry in pixels.
// QRect::right() is the last column inside the edit, so an edit at 100 with width 50 gives 149,
// and the up-down starts flush at 150.
qv::ui::UpDown* CameraPageView::UpDownFor(uint32_t id, QLineEdit* buddy, uint32_t buddyId, bool writesBuddy,
                                          uint32_t helpId) {
  auto* upDown = new qv::ui::UpDown(this);
  const QRect edit = buddy->geometry();
  upDown->setGeometry(edit.right() + 1, edit.top(), units_.X(10), edit.height());
  upDown->setObjectName(QString::number(id));
  // A helpId of 0 means none was given, and the buddy's id is used; HasHelp is asked about the id
  // chosen, not the up-down's own.
  const uint32_t help = helpId != 0 ? helpId : buddyId;
  if (HasHelp(help)) qv::ui::ControlRef(upDown).SetHelpContextID(Model().HelpId(help));
  upDown->SetBuddy(buddy, writesBuddy);
  return upDown;
}
