#include "AdjustCamParView.h"

AdjustCamParView::AdjustCamParView(Form&, std::function<void()> unloadLater)
    : ServiceFormView(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<AdjustCamPar>(hooks);
  setWindowTitle("Adjust Parameters and Test");
  Build(m_model->Controls(), {});
  Refresh();
}

AdjustCamParView::~AdjustCamParView() = default;
