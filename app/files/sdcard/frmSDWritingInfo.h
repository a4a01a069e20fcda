#pragma once

#include <QTimer>
#include <memory>

#include "forms/WidgetForm.h"
#include "sdcard/SdWritingInfo.h"

// The SD-card writing window as a form of the application, registered as
// "frmSDWritingInfo": the model (SdWritingInfo) shown in a dialog with the
// icon picIcon, the label lblSDStatus, the progress bar pgbSdStatus and the
// buttons cmdOK and cmdAbort; the timer tmrSDStatus belongs to the form. The
// main window shows it modally (ShowModal); when the model unloads the
// window during that run, the run ends and the window unloads after it.
// User-interface thread only.
class frmSDWritingInfo : public WidgetForm {
 public:
  frmSDWritingInfo();
  ~frmSDWritingInfo() override;

  SdWritingInfo& Model() { return m_model; }
  QTimer& Timer() { return m_timer; }
  // Loads the window when needed and runs it modally until it closes.
  void ShowModal();
  void Sync();
  // One tick of tmrSDStatus (what its timeout runs).
  void Tick();

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  SdWritingInfo m_model;
  QTimer m_timer;
  QWidget* m_widget = nullptr;
  bool m_modal = false;
};
