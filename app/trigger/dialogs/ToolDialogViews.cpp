/*
 * Ties two dialog models to the form registry: each view builds its widget from the model's
 * controls and handlers, lets the model fill itself on load and then syncs the widget with it. The
 * casts in OnLoad hold only because CreateWidget returns a DialogView.
 */
#include "dialogs/ToolDialogViews.h"

#include <QLineEdit>

#include "dialogs/DialogView.h"
#include "dialogs/InfoTextForm.h"
#include "dialogs/MesseForm.h"

MesseFormView::MesseFormView(MesseForm& model) : WidgetForm("frmMesse"), m_model(model) {}

std::unique_ptr<QWidget> MesseFormView::CreateWidget() {
  return std::make_unique<DialogView>(m_model.Controls(), m_model);
}

void MesseFormView::OnLoad() {
  m_model.Form_Load();
  static_cast<DialogView*>(Widget())->Sync();
}

void MesseFormView::OnUnload() { m_model.Form_Unload(); }

InfoTextFormView::InfoTextFormView(InfoTextForm& model) : WidgetForm("frmInfotext"), m_model(model) {}

std::unique_ptr<QWidget> InfoTextFormView::CreateWidget() {
  auto view = std::make_unique<DialogView>(m_model.Controls(), m_model);
  // The box is looked up by its control name, so a renamed control would silently lose the length
  // limit.
  if (auto* box = qobject_cast<QLineEdit*>(view->WidgetOf("txtFreeInfoText")))
    box->setMaxLength(static_cast<int>(InfoTextForm::MAX_LENGTH));
  return view;
}

void InfoTextFormView::OnLoad() {
  m_model.Form_Load();
  static_cast<DialogView*>(Widget())->Sync();
}

void InfoTextFormView::OnUnload() { m_model.Form_Unload(); }
