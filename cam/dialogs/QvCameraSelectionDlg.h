#pragma once

// "Select Camera" (template 112): the registry's camera type names, each
// once in registry order, for a camera ID filter (0: every type); the preset
// name, else the first item, is selected. OK only with a selection; a
// double-click on an item acts as OK. The window is resizable down to 218 x
// 150 pixels with a size grip; its controls follow the size by the layout
// table; its frame is kept in the library's per-user values ("Select Camera
// Pos X", ... in the empty section), applied when all four are present and
// written at every close. UI thread only.

#include <QDialog>
#include <string>

#include "CameraDialogEntry.h"
#include "QvDialogLayout.h"

class QListWidget;
class QPushButton;

namespace qv::ui {
class WindowGeometry;
}

class QvCameraSelectionDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr uint32_t TEMPLATE_ID = 112;
  static constexpr uint32_t IDC_CAMERA_LIST = 1014;
  static constexpr int MIN_WIDTH = 218;
  static constexpr int MIN_HEIGHT = 150;

  QvCameraSelectionDlg(const CameraDialogContext& context, const std::string& preset, uint32_t filter, QWidget* parent);
  ~QvCameraSelectionDlg() override;

  // After OK: the chosen type; else the preset.
  const std::string& SelectedName() const { return m_selectedName; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void accept() override;

 private:
  void FillList(uint32_t filter);
  void OnSelectionChanged();

  std::string m_selectedName;
  QListWidget* m_list;
  QPushButton* m_ok;
  QvDialogLayout m_layout;
  std::unique_ptr<qv::ui::WindowGeometry> m_geometry;
};
