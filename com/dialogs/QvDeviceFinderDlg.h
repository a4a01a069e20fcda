#pragma once

// "Network Device Finder": searches for devices on a worker thread (through
// the high-performance driver, every host network adapter and the filter
// driver), shows them in a tree, one item per device with one item under it
// per way of reaching it, shows the identity of the device under the mouse,
// and lets the user give a device an IP address or a name before choosing a
// way. The rules are DeviceFinderRules and DeviceFinderTexts; this is the
// view.
//
// Threads: the window's thread owns every widget. The search's worker hands
// each entry over through a blocking queued call (as a window message
// would) and the device table has its own lock. While a search runs, "OK",
// "Cancel", "Find" and the time-out field are disabled and the dialog
// cannot be ended; a dialog destroyed during a search (its owner went away)
// stops the adds and waits for the worker, serving its calls meanwhile.

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <array>
#include <atomic>
#include <memory>

#include "DeviceFinderDialogEntry.h"
#include "DeviceTable.h"
#include "QvDeviceFinder.h"

class DeviceSearch;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class TreeCtrl;

namespace qv::ui {
class WindowGeometry;
}

class QvDeviceFinderDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int TEMPLATE_ID = 172;
  static constexpr unsigned int DEFAULT_TIMEOUT_MS = 100;
  static constexpr unsigned int MAX_TIMEOUT_MS = 60000;

  QvDeviceFinderDlg(const DeviceFinderDialogContext& context, QWidget* parent);
  ~QvDeviceFinderDlg() override;

  // The chosen way to a device (the empty entry while none was chosen).
  const QvDeviceFinder::DeviceEntry& SelectedDevice() const { return selectedDevice_; }
  bool IsSearching() const { return searching_; }

  // Refused while a search runs (so are Escape and the close box, which
  // end the dialog through it).
  void done(int result) override;

  // From the tree: the information of the entry of `item` (none: empty).
  void ShowInformation(QTreeWidgetItem* item);
  // From the tree: a context menu at `pos` (the tree's viewport).
  void OnContextMenu(const QPoint& pos, bool fromKeyboard);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void OnInitDialog();
  void OnFind();
  bool StartSearch();
  void OnSearchDone();
  void SetSearchControls(bool enabled);
  void OnSelChanged(QTreeWidgetItem* current);
  void OnDoubleClick(QTreeWidgetItem* item);
  void OnOK();
  void Carry(int action, bool fromDoubleClick);
  void OnSetIP();
  void OnSetDeviceName();

  // Worker thread: the adding function.
  bool AddEntry(const QvDeviceFinder::DeviceEntry& entry);
  // Window thread: the entry's items; false when the tree refused one.
  bool AddToTree(size_t index);
  QTreeWidgetItem* WayItemOf(int index) const;
  bool EntryOf(const QTreeWidgetItem* item, QvDeviceFinder::DeviceEntry& entry) const;

  DeviceFinderDialogContext context_;
  unsigned int timeout_ = DEFAULT_TIMEOUT_MS;
  TreeCtrl* tree_ = nullptr;
  QLabel* information_ = nullptr;
  QLineEdit* timeoutEdit_ = nullptr;
  QPushButton* find_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QMenu* menu_ = nullptr;
  std::array<QIcon, 4> images_;

  QvDeviceFinder::DeviceEntry selectedDevice_;
  QTreeWidgetItem* selectedItem_ = nullptr;
  DeviceTable table_;
  std::unique_ptr<qv::ui::WindowGeometry> geometry_;
  std::unique_ptr<DeviceSearch> search_;
  bool initialised_ = false;
  bool searching_ = false;
  bool hadSelection_ = false;
  std::atomic<bool> closing_{false};
};
