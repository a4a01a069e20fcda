/*
 * Joins the dialog's model, which lives as long as the form, to a view that exists while the form
 * is loaded.
 */
#include "filedialog/frmFile.h"

#include "filedialog/FileDialogView.h"

frmFile::frmFile() : WidgetForm("frmFile") {}

frmFile::~frmFile() {
  // Unloading happens here because the base class's destructor could no longer reach this class's
  // OnUnload.
  if (IsLoaded()) Unload();
}

std::unique_ptr<QWidget> frmFile::CreateWidget() {
  auto view = std::make_unique<FileDialogView>(m_model, [this] { Unload(); });
  m_view = view.get();
  return view;
}

void frmFile::OnLoad() {
  m_model.Form_Load(this);
  Sync();
}

void frmFile::OnUnload() {
  m_model.Form_Unload();
  m_view = nullptr;
  // Callbacks that capture the view must not stay in the model after it.
  m_model.compFileWidth = {};
  m_model.compFileTextWidth = {};
  m_model.fillFrameList = {};
  m_model.setBusy = {};
  m_model.unloadForm = {};
  m_model.progressChanged = {};
}

void frmFile::Sync() {
  if (m_view != nullptr && IsLoaded()) m_view->Sync();
}
