/*
 * Builds the endurance test's model, ties its change and unload hooks to the window, and binds the
 * model's controls and its time stamp list to widgets.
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
  TestLoop& m = *m_model;
  Build(m.Controls(), {{"lstWrongTs", {&m.lstWrongTs, nullptr, [&m](int) { m.lstWrongTs_DblClick(); }}}});
  Refresh();
}

TestLoopView::~TestLoopView() = default;
