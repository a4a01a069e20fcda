#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "forms/WidgetForm.h"

// A dialog of the setup module as a form of the registry: loading makes its window
// (View, which holds the dialog's code, Dialog) and runs the dialog's
// Form_Load; unloading runs Form_Unload and destroys the window. Asked
// while the dialog's code runs (it lets window messages run, so the close
// box or the main window can ask), the unload waits until that code has
// returned. User-interface thread only.
template <typename View, typename Dialog>
class DialogForm : public WidgetForm {
 public:
  explicit DialogForm(std::string name) : WidgetForm(std::move(name)) {}

  void Unload() override {
    Dialog* dialog = Model();
    if (dialog != nullptr && dialog->Running()) {
      UnloadLater();
      return;
    }
    WidgetForm::Unload();
  }
  // Unloads once the current event has been handled (the dialog's Unload
  // Me, the close box).
  void UnloadLater() {
    if (Widget() != nullptr) QTimer::singleShot(0, Widget(), [this] { Unload(); });
  }
  // The dialog's code; null while the form is not loaded.
  Dialog* Model() {
    auto* view = qobject_cast<View*>(Widget());
    return view != nullptr ? &view->Model() : nullptr;
  }

 protected:
  std::unique_ptr<QWidget> CreateWidget() override {
    return std::make_unique<View>(*this, [this] { UnloadLater(); });
  }
  void OnLoad() override {
    if (Dialog* dialog = Model()) dialog->Form_Load();
  }
  void OnUnload() override {
    if (Dialog* dialog = Model()) dialog->Form_Unload();
  }
};
