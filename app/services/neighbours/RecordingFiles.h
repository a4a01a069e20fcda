#pragma once

#include <string>

// What the services use of the recording files and export (file dialog,
// AVI export, auto-save, SD-card reader). The files module implements it;
// the default answers as if none of it were there. User-interface thread
// only.
class RecordingFiles {
 public:
  virtual ~RecordingFiles() = default;

  // frmFile's own current title text, the base of its caption.
  virtual std::string FileDialogTitle() const { return {}; }
};
