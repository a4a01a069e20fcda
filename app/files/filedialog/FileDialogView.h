#pragma once

#include <string>

#include <QWidget>
#include <functional>

#include "filedialog/FileDialog.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;
namespace qv::ui {
class FocusHandlers;
}

// The file dialog's widgets, named as its controls: the drive, folder and
// file lists, the file-name and extension boxes, the method panel picMethod
// (range or play list, display and Bayer options), the composed name, the
// progress bar and the three buttons. Sync shows the model; the user's keys,
// clicks, focus changes and edits go to the model's handlers, then Sync
// again. A text set from outside (a cut-range mark) reaches the model too.
// User-interface thread only.
class FileDialogView : public QWidget {
  Q_OBJECT

 public:
  FileDialogView(FileDialog& model, std::function<void()> unload);
  void Sync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void Wire();
  // Runs a handler of the model and shows the model afterwards.
  void Run(const std::function<void()>& handler);
  // The tree's current row, made current by the operator, becomes the
  // dialog's folder.
  void ChooseFolder();

  FileDialog& m_model;
  std::function<void()> m_unload;
  bool m_syncing = false;
  // The focus handlers of a click run after its press.
  qv::ui::FocusHandlers* m_focus;
  QComboBox* drvList = nullptr;
  QTreeView* dirList = nullptr;
  QFileSystemModel* m_folders = nullptr;
  // The folder list's path the tree was last moved to: a folder the operator
  // clicks stays selected until the path itself changes.
  std::string m_shownFolder;
  // Whether the tree keeps m_shownFolder in view while it reads folders.
  bool m_followFolder = false;
  // The folder the operator chose in the tree last.
  std::string m_chosenFolder;
  QListWidget* filList = nullptr;
  QLineEdit* txtSearchSpec = nullptr;
  QLineEdit* txtFileExtension = nullptr;
  QLabel* lblCompFile = nullptr;
  QPushButton* cmdFileDialog = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QFrame* picMethod = nullptr;
  QRadioButton* optFromTo = nullptr;
  QRadioButton* optList = nullptr;
  QLabel* lblFromTo = nullptr;
  QLineEdit* txtFrom = nullptr;
  QLineEdit* txtTo = nullptr;
  QListWidget* lstFrames = nullptr;
  QCheckBox* chkFileSaveDisplay = nullptr;
  QCheckBox* chkBayer = nullptr;
  QLineEdit* txtBayerStart = nullptr;
  QLabel* lblBayerStart = nullptr;
  QProgressBar* pgbWriteRaw = nullptr;
};
