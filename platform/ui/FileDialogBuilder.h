#pragma once

// Builds the Qt file dialog for a FileDialogRequest, unshown, and reads its
// answer back; the standard services run it, tests inspect it.

#include <QFileDialog>
#include <memory>

#include "FileDialogRequest.h"
#include "QvExport.h"

namespace qv::ui {

class QV_EXPORT FileDialogBuilder {
 public:
  enum class Kind { Open, Save };

  static std::unique_ptr<QFileDialog> Build(QWidget* owner, const FileDialogRequest& request, Kind kind);
  // The answer of a dialog that ended with `code`.
  static FileDialogResult ResultOf(const QFileDialog& dialog, int code);
};

}  // namespace qv::ui
