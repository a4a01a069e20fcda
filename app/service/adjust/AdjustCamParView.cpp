/*
 * Builds the adjustment form's window around its model: the view owns the model and binds its
 * controls, while the model asks for refresh and unload through hooks.
 */
#include "AdjustCamParView.h"

AdjustCamParView::AdjustCamParView(Form&, std::function<void()> unloadLater)
    : ServiceFormView(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<AdjustCamPar>(hooks);
  setWindowTitle("Adjust Parameters and Test");
  AdjustCamPar& m = *m_model;
  // The list's handlers refer to the model that m_model owns.
  Build(m.Controls(), {{"lstWrongTs", {&m.lstWrongTs, [&m](int i) { m.lstWrongTs_Click(i); },
                                       [&m](int) { m.lstWrongTs_DblClick(); }}}});
  Refresh();
}

AdjustCamParView::~AdjustCamParView() = default;
