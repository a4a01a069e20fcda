#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "avi/AviDialog.h"
#include "forms/WidgetForm.h"

class AviDialogView;

// The AVI export dialog as a form of the application, registered as
// "frmAVI": loading makes a fresh model (AviDialog) and its view and runs
// the model's Form_Load (placed as dialog 6); unloading runs the model's
// unload handler, which keeps the window open and stops the export while
// one writes. An unload asked while a handler of the dialog runs (the
// close button, the window frame) happens once it has returned.
// User-interface thread only.
class frmAVI : public WidgetForm {
 public:
  frmAVI();
  ~frmAVI() override;

  // The model; null while the form is not loaded.
  AviDialog* Model() { return IsLoaded() ? m_model.get() : nullptr; }
  void Unload() override;
  // Shows the model in the view (nothing while the form is not loaded).
  void Sync();
  // lstFrames, which mirrors the play list while the dialog is loaded: its
  // entries and height in twips (nothing, 0 while not loaded).
  void AddFrameListEntry(const std::string& entry);
  void RemoveFrameListEntry(int32_t index);
  int32_t FrameListCount() const;
  void SetFrameListHeight(int32_t twips);

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  void UnloadLater();
  std::unique_ptr<AviDialog> m_model;
  AviDialogView* m_view = nullptr;
};
