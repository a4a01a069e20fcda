#include "dialogs/TriggerFormView.h"

#include <QPointer>

#include "ComponentFactory.h"
#include "dialogs/DialogView.h"
#include "dialogs/TriggerForm.h"

TriggerFormView::TriggerFormView(TriggerForm& model) : WidgetForm("frmTrigger"), m_model(model) {}

std::unique_ptr<QWidget> TriggerFormView::CreateWidget() {
  auto maker = [](const DialogModel::Control& control, QWidget* parent) -> QWidget* {
    if (control.name != "IGlintraControl1") return nullptr;
    return qv::platform::ComponentFactory::CreateControl(GLINTRA_PROG_ID, parent);
  };
  return std::make_unique<DialogView>(m_model.Controls(), m_model, maker);
}

void TriggerFormView::OnLoad() {
  QPointer<DialogView> view = static_cast<DialogView*>(Widget());
  m_model.SetRefresh([view] {
    if (view) view->Sync();
  });
  m_model.Form_Load();
}

void TriggerFormView::OnUnload() {
  m_model.Form_Unload();
  m_model.SetRefresh({});
}
