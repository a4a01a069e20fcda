#pragma once

#include <memory>

#include "filedialog/FileDialog.h"
#include "forms/WidgetForm.h"

class FileDialogView;

// The file dialog as a form of the application, registered as "frmFile":
// its model (FileDialog) and, while loaded, its view. Loading runs the
// model's Form_Load (placed as dialog 5), unloading its Form_Unload.
// User-interface thread only.
class frmFile : public WidgetForm {
 public:
  frmFile();
  ~frmFile() override;

  FileDialog& Model() { return m_model; }
  const FileDialog& Model() const { return m_model; }
  // Shows the model in the view (nothing while the form is not loaded).
  void Sync();

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  FileDialog m_model;
  FileDialogView* m_view = nullptr;
};
