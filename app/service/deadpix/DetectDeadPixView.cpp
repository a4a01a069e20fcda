/*
 * Ties the dead-pixel model to its window and lets the model decide whether the window may close.
 */
#include "DetectDeadPixView.h"

#include <QCloseEvent>

#include "SelectionControls.h"

DetectDeadPixView::DetectDeadPixView(Form&, std::function<void()> unloadLater)
    : ServiceFormView(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<DetectDeadPix>(hooks);
  Build(m_model->Controls(), {});
  Refresh();
}

DetectDeadPixView::~DetectDeadPixView() = default;

void DetectDeadPixView::closeEvent(QCloseEvent* event) {
  // Qt's own close is refused either way; if Form_QueryUnload agrees, the form goes through
  // UnloadLater.
  event->ignore();
  bool allowed = true;
  RunHandler([&] { allowed = m_model->Form_QueryUnload(); }, [this] { Refresh(); });
  if (allowed) UnloadLater();
}
