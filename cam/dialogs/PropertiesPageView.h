#pragma once

// The view of "Camera Properties" (QvCameraPropertiesPage): the list of rows
// and, in the "Current Value" area, the editor of the selected row. A
// selection change stores the shown editor into its row first (a refused
// value keeps the previous row's editor); OK and Apply store it, write every
// row and apply the page, then rebuild the list at the same position, or
// show the camera's message and keep the sheet open. UI thread only.

#include "CameraPageView.h"
#include "QvCameraPropertiesPage.h"

class QListWidget;
class QWidget;
class ValueEditor;

class PropertiesPageView : public CameraPageView {
  Q_OBJECT

 public:
  PropertiesPageView(QvCameraPropertiesPage& model, const CameraDialogContext& context);

  void RefreshList();
  void OnSelchangeProperties();
  // The editor shown; null when none.
  ValueEditor* CurrentEditor() const { return current_; }

 protected:
  void OnInitDialog() override;
  bool Exchange(bool save) override;
  bool Apply() override;

 private:
  ValueEditor* EditorFor(QvCameraPropertiesPage::Editor kind) const;
  // The shown editor into the current row; false when its check refused.
  bool StoreEditor();

  QvCameraPropertiesPage& page_;
  QListWidget* list_;
  QWidget* area_;
  ValueEditor* editors_[6] = {};  // the last, TimerValuePage, no row selects
  ValueEditor* current_ = nullptr;
};
