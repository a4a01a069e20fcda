/*
 * Ties the dialog's code to its Qt window; the model must exist before Build and Refresh, since
 * Build takes the model's controls.
 */
#include "FactoryDefaultView.h"

#include <QCoreApplication>

FactoryDefaultView::FactoryDefaultView(Form& form, std::function<void()> unloadLater)
    : ServiceFormView(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  hooks.doEvents = [] { QCoreApplication::processEvents(); };
  m_model = std::make_unique<FactoryDefault>(form, hooks);
  Build(m_model->c, {});
  Refresh();
}

FactoryDefaultView::~FactoryDefaultView() = default;
