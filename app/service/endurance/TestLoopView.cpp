/*
 * Ties the endurance test model to its window; each change the model reports also renews the
 * window title from its caption.
 */
#include "TestLoopView.h"

TestLoopView::TestLoopView(Form&, std::function<void()> unloadLater) : ServiceFormView(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] {
    Refresh();
    setWindowTitle(QString::fromStdString(m_model->caption));
  };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<TestLoop>(hooks);
  Build(m_model->Controls(), {});
  Refresh();
}

TestLoopView::~TestLoopView() = default;
