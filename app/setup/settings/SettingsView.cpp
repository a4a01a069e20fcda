/*
 * Joins the settings dialog's code to its window: the model is made first, because Build takes its
 * controls from it.
 */
#include "SettingsView.h"

SettingsView::SettingsView(Form& form, std::function<void()> unloadLater)
    : ServiceFormView(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<SettingsDialog>(form, hooks);
  Build(m_model->c, {});
  Refresh();
}

SettingsView::~SettingsView() = default;
