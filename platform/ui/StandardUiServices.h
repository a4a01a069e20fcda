#pragma once

// The UI services with real widgets: the default of Ui().

#include "UiServices.h"

namespace qv::ui {

class StandardUiServices : public UiServices {
 public:
  int MessageBox(QWidget* owner, const QString& text, const QString& title, uint32_t style) override;
  int RunModal(QDialog& dialog) override;
  FileDialogResult GetOpenFileName(QWidget* owner, const FileDialogRequest& request) override;
  FileDialogResult GetSaveFileName(QWidget* owner, const FileDialogRequest& request) override;
  bool ShowHelp(const QString& file, uint32_t command, uint32_t id) override;
};

}  // namespace qv::ui
