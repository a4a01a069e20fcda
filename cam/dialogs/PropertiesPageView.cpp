/*
 * Shows a list of property rows and, for the selected one, an editor that fits its type. The
 * editors are created once in OnInitDialog and stacked on the same area, with at most one visible.
 * m_currentRow and current_ belong together: StoreEditor writes the shown editor into that row, so
 * it has to run before either of them changes.
 */
#include "PropertiesPageView.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include "MessageBoxStyle.h"
#include "UiServices.h"
#include "NumberPageView.h"
#include "ValueEditors.h"

using P = QvCameraPropertiesPage;

PropertiesPageView::PropertiesPageView(QvCameraPropertiesPage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 185), page_(model) {
  Group(QStringLiteral("Properties"), 7, 7, 150, 171);
  list_ = List(P::IDC_PROPERTIES, 14, 19, 136, 152);
  Group(QStringLiteral("Current Value"), 162, 7, 143, 171);
  area_ = Label(P::IDC_VALUE_AREA, QString(), 166, 19, 136, 154);
  connect(list_, &QListWidget::currentRowChanged, this, &PropertiesPageView::OnSelchangeProperties);
}

// The indexes match the order in which OnInitDialog creates the editors. A kind without an editor
// gives null, and the value area then stays empty.
ValueEditor* PropertiesPageView::EditorFor(P::Editor kind) const {
  switch (kind) {
    case P::Editor::BOOLEAN:
      return editors_[0];
    case P::Editor::INTEGER:
      return editors_[1];
    case P::Editor::UNSIGNED_INTEGER:
      return editors_[2];
    case P::Editor::DOUBLE:
      return editors_[3];
    case P::Editor::ENUMERATION:
      return editors_[4];
    default:
      return nullptr;
  }
}

void PropertiesPageView::OnInitDialog() {
  editors_[0] = new BooleanPage(this);
  editors_[1] = new IntegerPage(this);
  editors_[2] = new UnsignedIntegerPage(this);
  editors_[3] = new DoublePage(this);
  editors_[4] = new EnumerationPage(this);
  editors_[5] = new TimerValuePage(this);
  for (ValueEditor* editor : editors_) {
    editor->setGeometry(area_->geometry());
    editor->stackUnder(area_);
    editor->raise();
    editor->hide();
    connect(editor, &ValueEditor::ValueChanged, this, [this] { SetModified(true); });
  }
  page_.m_currentRow = 0;
  RefreshList();
}

void PropertiesPageView::RefreshList() {
  page_.RefreshList();
  {
    // Clearing and refilling would otherwise emit currentRowChanged and run the selection handler
    // on a half-built list.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const PropertyRow& row : page_.Rows()) list_->addItem(QString::fromStdString(row.name));
  }
  if (page_.Rows().empty()) return;
  {
    const QSignalBlocker block(list_);
    list_->setCurrentRow(page_.m_currentRow);
  }
  // With no current row, StoreEditor has nothing to do in the call below; otherwise the editor's
  // old value would overwrite the freshly read row.
  page_.m_currentRow = -1;
  OnSelchangeProperties();
}

// Having no row or no editor counts as success, since there is nothing that could be refused.
bool PropertiesPageView::StoreEditor() {
  PropertyRow* row = page_.Row(page_.m_currentRow);
  if (row == nullptr || current_ == nullptr) return true;
  if (!current_->Exchange(true, Title())) return false;
  current_->Store(*row);
  return true;
}

void PropertiesPageView::OnSelchangeProperties() {
  if (!StoreEditor()) return;
  page_.m_currentRow = list_->currentRow();
  if (current_ != nullptr) current_->hide();
  current_ = nullptr;
  PropertyRow* row = page_.Row(page_.m_currentRow);
  if (row == nullptr) return;
  current_ = EditorFor(P::EditorFor(row->type));
  if (current_ == nullptr) return;
  current_->Load(*row);
  current_->show();
}

// Only checks the shown editor and takes its text into the editor's own model; the row itself is
// written by StoreEditor.
bool PropertiesPageView::Exchange(bool save) {
  if (!save || current_ == nullptr) return true;
  return current_->Exchange(true, Title());
}

bool PropertiesPageView::Apply() {
  if (!StoreEditor()) return false;
  std::string message;
  if (!page_.WriteAndApply(message)) {
    qv::ui::Ui().MessageBox(this, QString::fromStdString(message), QString(), qv::ui::MessageBoxStyle::MB_OK);
    return false;
  }
  RefreshList();
  return true;
}
