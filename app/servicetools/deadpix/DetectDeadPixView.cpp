/*
 * Connects the widget-free dead-pixel model to its window: a model change calls Refresh, and both
 * the model's unload request and the close box end in UnloadLater.
 */
#include "DetectDeadPixView.h"

#include <QCloseEvent>

#include "SelectionControls.h"
#include "forms/PlaceForm.h"
#include "registers/CorrectionCommands.h"

DetectDeadPixView::DetectDeadPixView(Form& form, std::function<void()> unloadLater)
    : ServiceFormView(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<DetectDeadPix>(hooks);
  m_model->placeForm = [&form](int16_t number) { KGRAB::PlaceForm(form, number); };
  setWindowTitle(QString::fromStdString(CamControl::GetCorrectionCaption()));
  Build(m_model->Controls(), {});
  Refresh();
}

DetectDeadPixView::~DetectDeadPixView() = default;

void DetectDeadPixView::closeEvent(QCloseEvent* event) {
  // The event is ignored in either case, because the window goes only through UnloadLater, once
  // Form_QueryUnload has agreed.
  event->ignore();
  bool allowed = true;
  RunHandler([&] { allowed = m_model->Form_QueryUnload(); }, [this] { Refresh(); });
  if (allowed) UnloadLater();
}
