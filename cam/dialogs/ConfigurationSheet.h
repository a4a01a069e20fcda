#pragma once

// The window of the camera's configuration sheet ("Configuration"): a
// property sheet of the dialog framework with a view for every page of the
// camera's sheet model, "OK", "Close" and "A&pply", and the "?" of context
// help when the sheet's callback asks for it. As its window goes it tells
// the model which page was active. UI thread only.

#include "CameraDialogEntry.h"
#include "PropertySheet.h"

class QvPropertySheet;

class ConfigurationSheet : public qv::ui::PropertySheet {
  Q_OBJECT

 public:
  ConfigurationSheet(QvPropertySheet& model, const CameraDialogContext& context, QWidget* parent);

 protected:
  void done(int result) override;

 private:
  QvPropertySheet& model_;
};
