/*
 * Shows the ways to devices as a tree that a worker thread fills. StartSearch empties table and
 * tree and starts a DeviceSearch; for an entry found, AddEntry stores it on the worker and waits
 * until AddToTree has shown it on the window's thread, and OnSearchDone is posted at the end. Tree
 * items carry an index into table_. selectedItem_ is lost with the old tree, but selectedDevice_
 * is a copy that survives and serves to find the way again. OK and double-clicks go through the
 * rules to Carry.
 */
#include "QvDeviceFinderDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>

#include "AnchorLayout.h"
#include "ContextHelp.h"
#include "ControlRef.h"
#include "DataExchange.h"
#include "DeviceFinderRules.h"
#include "DeviceFinderTexts.h"
#include "DeviceSearch.h"
#include "DialogUnits.h"
#include "ElidedLabel.h"
#include "MessageBoxStyle.h"
#include "QvResultCode.h"
#include "QvSetIPDialog.h"
#include "QvSetNameDialog.h"
#include "ResizableFrame.h"
#include "SetIPRules.h"
#include "TreeCtrl.h"
#include "UiServices.h"
#include "UserSettings.h"
#include "WindowGeometry.h"

namespace {

using Entry = QvDeviceFinder::DeviceEntry;
using Rules = DeviceFinderRules;
using qv::ui::MessageBoxStyle;

constexpr int ENTRY_ROLE = Qt::UserRole;
const QSize kMinimumFrame(320, 240);

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QvDeviceFinderDlg::QvDeviceFinderDlg(const DeviceFinderDialogContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("QvDeviceFinderDlg"));
  setWindowTitle(QStringLiteral("Network Device Finder"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  CreateControls();
  new qv::ui::ResizableFrame(this, kMinimumFrame);
  new qv::ui::ContextHelp(this, Text(context.helpFile), qv::ui::UiServices::HELP_CONTEXTPOPUP);
  geometry_ = std::make_unique<qv::ui::WindowGeometry>(
      *this, qv::platform::UserSettings(context.registryKey, context.applicationName), "",
      qv::ui::WindowGeometry::Keys{"Detect Pos X", "Detect Pos Y", "Detect Size X", "Detect Size Y"}, kMinimumFrame);
}

QvDeviceFinderDlg::~QvDeviceFinderDlg() {
  closing_ = true;
  // Resetting search_ straight away could deadlock: DeviceSearch's destructor waits for the
  // worker, while the worker may be held in AddEntry's blocking call until this thread runs it.
  if (search_) {
    search_->StopThread();
    // The worker may be waiting in a call to this window: serve such calls
    // (they add nothing now) until it has ended.
    while (search_->WaitUntilSignaled(1) == QV_RESULT_TIMEOUT)
      QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    search_.reset();
  }
}

// Template 172, 300 by 215 dialog units.
void QvDeviceFinderDlg::CreateControls() {
  const QFont font = qv::ui::DialogUnits::TemplateFont(QStringLiteral("MS Sans Serif"), 8);
  const qv::ui::DialogUnits du(font);
  setFont(font);
  resize(du.Size(300, 215));

  tree_ = new TreeCtrl(this);
  tree_->setObjectName(QStringLiteral("1221"));
  tree_->setGeometry(du.Rect(7, 7, 286, 150));
  auto* informationLabel = new QLabel(QStringLiteral("Device Information"), this);
  informationLabel->setObjectName(QStringLiteral("1006"));
  informationLabel->setGeometry(du.Rect(7, 161, 60, 8));
  // The line is cut where the window is too narrow; the whole text is its
  // tool tip then.
  information_ = new qv::ui::ElidedLabel(this);
  information_->setObjectName(QStringLiteral("1004"));
  information_->setGeometry(du.Rect(75, 161, 218, 8));
  auto* timeoutLabel = new QLabel(QStringLiteral("Timeout (ms)"), this);
  timeoutLabel->setObjectName(QStringLiteral("1005"));
  timeoutLabel->setGeometry(du.Rect(75, 178, 41, 8));
  timeoutEdit_ = new QLineEdit(QString::number(timeout_), this);
  timeoutEdit_->setObjectName(QStringLiteral("1223"));
  timeoutEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  timeoutEdit_->setGeometry(du.Rect(119, 175, 51, 14));
  find_ = new QPushButton(QStringLiteral("Find"), this);
  find_->setObjectName(QStringLiteral("1219"));
  find_->setGeometry(du.Rect(175, 175, 50, 14));
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setDefault(true);
  ok_->setGeometry(du.Rect(92, 194, 50, 14));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("2"));
  cancel_->setGeometry(du.Rect(158, 194, 50, 14));

  // Menu 175.
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("175"));
  QAction* setIP = menu_->addAction(QStringLiteral("Set IP..."));
  setIP->setObjectName(QStringLiteral("32781"));
  QAction* setName = menu_->addAction(QStringLiteral("Set Device Name..."));
  setName->setObjectName(QStringLiteral("40001"));

  using Anchor = qv::ui::AnchorLayout::Anchor;
  auto* layout = new qv::ui::AnchorLayout(this);
  layout->Add(tree_, {Anchor::Left, Anchor::Top, Anchor::Right, Anchor::Bottom});
  layout->Add(informationLabel, {Anchor::Left, Anchor::Bottom, Anchor::OwnSize, Anchor::OwnSize});
  layout->Add(information_, {Anchor::Left, Anchor::Bottom, Anchor::Right, Anchor::OwnSize});
  for (QWidget* w : {static_cast<QWidget*>(timeoutLabel), static_cast<QWidget*>(timeoutEdit_),
                     static_cast<QWidget*>(find_), static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)})
    layout->Add(w, {Anchor::HorizontalCentre, Anchor::Bottom, Anchor::OwnSize, Anchor::OwnSize});

  // The help id is formed from the control's number, so these object names must stay numeric;
  // toUInt gives 0 for other text.
  for (QWidget* w : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(timeoutEdit_), static_cast<QWidget*>(find_),
                     static_cast<QWidget*>(information_)})
    qv::ui::ControlRef(w).SetHelpContextID(qv::ui::TemplateHelpId(TEMPLATE_ID, w->objectName().toUInt()));

  connect(find_, &QPushButton::clicked, this, &QvDeviceFinderDlg::OnFind);
  connect(ok_, &QPushButton::clicked, this, &QvDeviceFinderDlg::OnOK);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelChanged(current); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { OnDoubleClick(item); });
  connect(setIP, &QAction::triggered, this, &QvDeviceFinderDlg::OnSetIP);
  connect(setName, &QAction::triggered, this, &QvDeviceFinderDlg::OnSetDeviceName);
  tree_->installEventFilter(this);
}

void QvDeviceFinderDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!initialised_) OnInitDialog();
}

void QvDeviceFinderDlg::OnInitDialog() {
  // Icon 105 and bitmap 101 are the style's standard icons here.
  QStyle* s = style();
  setWindowIcon(s->standardIcon(QStyle::SP_ComputerIcon));
  ok_->setEnabled(false);
  // The order is that of the IMAGE_ constants: driver 0, network adapter 1, filter driver 2,
  // device 3.
  images_ = {s->standardIcon(QStyle::SP_DriveHDIcon), s->standardIcon(QStyle::SP_DriveNetIcon),
             s->standardIcon(QStyle::SP_DriveCDIcon), s->standardIcon(QStyle::SP_ComputerIcon)};
  geometry_->Restore();
  StartSearch();
  initialised_ = true;
  tree_->setFocus();
}

// Escape and the close box end the dialog through done() too.
void QvDeviceFinderDlg::done(int result) {
  if (searching_) return;  // the worker still needs the window
  QDialog::done(result);
}

// F5 in the tree acts like the Find button; returning true keeps the key from the tree itself.
bool QvDeviceFinderDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
    OnFind();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void QvDeviceFinderDlg::OnFind() { StartSearch(); }

// Returns false when a search already runs, the timeout is refused or the thread does not start.
// In the first two cases the tree stays as it was; in the last it is already empty.
bool QvDeviceFinderDlg::StartSearch() {
  if (searching_) return false;
  information_->clear();
  qv::ui::DataExchange dx(this, Text(context_.applicationName), true);
  uint32_t timeout = timeout_;
  if (!dx.Unsigned(timeoutEdit_, timeout) || !dx.MinMaxUnsigned(timeoutEdit_, timeout, 0, MAX_TIMEOUT_MS)) return false;
  timeout_ = timeout;

  // Must be noted before tree_->clear(): losing the current item makes OnSelChanged reset
  // selectedItem_. selectedDevice_ keeps the entry for the comparison after the search.
  hadSelection_ = selectedItem_ != nullptr;
  searching_ = true;
  SetSearchControls(false);
  table_.Clear();
  tree_->clear();
  // The wait in the destructor cannot block on this thread: searching_ was false, so an old worker
  // is past its last AddEntry.
  search_.reset();  // the previous worker has posted its end and is finishing
  // The two functions run on the worker. The first waits for the window, the second merely posts,
  // so the worker can finish without the window's help.
  search_ = std::make_unique<DeviceSearch>(
      timeout_, [this](const Entry& entry) { return AddEntry(entry); },
      [this] {
        QMetaObject::invokeMethod(
            this, [this] { OnSearchDone(); }, Qt::QueuedConnection);
      });
  // No worker means no OnSearchDone, so the state set above is undone here. OK stays disabled, as
  // the cleared tree has no way selected.
  if (search_->StartThread() != QV_RESULT_OK) {
    searching_ = false;
    SetSearchControls(true);
    return false;
  }
  return true;
}

void QvDeviceFinderDlg::OnSearchDone() {
  if (closing_ || !searching_) return;
  searching_ = false;
  // With no earlier selection the first way found, index 0, is taken; with one that is found again
  // as the third entry, index 2 is looked up. -1 yields no item and leaves the current one alone.
  const int index = Rules::SelectionAfterSearch(table_.Entries(), hadSelection_, selectedDevice_);
  if (QTreeWidgetItem* way = WayItemOf(index)) tree_->setCurrentItem(way);
  SetSearchControls(true);
  tree_->setFocus();
}

void QvDeviceFinderDlg::SetSearchControls(bool enabled) {
  ok_->setEnabled(enabled && selectedItem_ != nullptr);
  cancel_->setEnabled(enabled);
  find_->setEnabled(enabled);
  timeoutEdit_->setEnabled(enabled);
}

// Runs on the worker. The entry is stored first, so the window's thread needs the index alone. The
// call blocks until AddToTree has returned, which keeps the reference to `added` valid; made from
// the window's own thread it would deadlock.
bool QvDeviceFinderDlg::AddEntry(const Entry& entry) {
  if (closing_) return false;
  const size_t index = table_.Add(entry);
  bool added = false;
  QMetaObject::invokeMethod(
      this, [this, index, &added] { added = AddToTree(index); }, Qt::BlockingQueuedConnection);
  return added;
}

bool QvDeviceFinderDlg::AddToTree(size_t index) {
  Entry entry;
  if (closing_ || !table_.Get(index, entry)) return false;
  const QString deviceText = Text(DeviceFinderTexts::DeviceText(entry));
  QTreeWidgetItem* device = nullptr;
  // Devices are matched by their text. Two entries that both read "Device A", one through the
  // driver and one through an adapter, give one top item with two ways below it.
  for (int i = 0; i < tree_->topLevelItemCount() && device == nullptr; ++i) {
    if (tree_->topLevelItem(i)->text(0) == deviceText) device = tree_->topLevelItem(i);
  }
  if (device == nullptr) {
    device = new QTreeWidgetItem(QStringList{deviceText});
    QFont bold = device->font(0);
    bold.setBold(true);
    device->setFont(0, bold);
    device->setIcon(0, images_[DeviceFinderTexts::IMAGE_DEVICE]);
    // The device item carries the index of its first entry, so the information text works on it
    // too. Its first way has the same index, which is why WayItemOf compares the children alone.
    device->setData(0, ENTRY_ROLE, QVariant::fromValue<qulonglong>(index));
    tree_->addTopLevelItem(device);
  }
  auto* way = new QTreeWidgetItem(QStringList{Text(DeviceFinderTexts::WayText(entry))});
  way->setIcon(0, images_[DeviceFinderTexts::WayImage(entry)]);
  way->setData(0, ENTRY_ROLE, QVariant::fromValue<qulonglong>(index));
  device->addChild(way);
  device->setExpanded(true);
  // Qt's tree takes every item; one that did not land is reported as the
  // tree's refusal always was.
  if (tree_->indexOfTopLevelItem(device) < 0 || way->parent() != device) {
    qv::ui::Ui().MessageBox(this, QString::fromLatin1(DeviceFinderTexts::COULD_NOT_ADD), Text(context_.applicationName),
                            MessageBoxStyle::MB_OK | MessageBoxStyle::MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

QTreeWidgetItem* QvDeviceFinderDlg::WayItemOf(int index) const {
  if (index < 0) return nullptr;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* device = tree_->topLevelItem(i);
    for (int j = 0; j < device->childCount(); ++j) {
      if (device->child(j)->data(0, ENTRY_ROLE).toULongLong() == static_cast<qulonglong>(index))
        return device->child(j);
    }
  }
  return nullptr;
}

// False for a null item or an index the table does not hold, and `entry` is then left untouched.
bool QvDeviceFinderDlg::EntryOf(const QTreeWidgetItem* item, Entry& entry) const {
  return item != nullptr && table_.Get(item->data(0, ENTRY_ROLE).toULongLong(), entry);
}

void QvDeviceFinderDlg::OnSelChanged(QTreeWidgetItem* current) {
  selectedItem_ = nullptr;
  // A device item has no parent and does not count as a selection. The short-circuit keeps it from
  // overwriting selectedDevice_, which so holds the way chosen last, even after the tree was
  // cleared.
  if (current != nullptr && current->parent() != nullptr && EntryOf(current, selectedDevice_)) selectedItem_ = current;
  ok_->setEnabled(selectedItem_ != nullptr && !searching_);
}

void QvDeviceFinderDlg::ShowInformation(QTreeWidgetItem* item) {
  Entry entry;
  information_->setText(EntryOf(item, entry) ? Text(DeviceFinderTexts::InformationText(entry)) : QString());
}

// Works on the selection, not on the clicked item, so a double-click on a device item, which
// leaves no way selected, does nothing here.
void QvDeviceFinderDlg::OnDoubleClick(QTreeWidgetItem*) {
  Carry(static_cast<int>(Rules::DoubleClick(searching_, selectedItem_ != nullptr, selectedDevice_)), true);
}

void QvDeviceFinderDlg::OnOK() {
  Carry(static_cast<int>(Rules::Ok(searching_, selectedItem_ != nullptr, selectedDevice_, false)), false);
}

// The question calls Carry once more with the answer's action. AfterDriverQuestion returns SetIP
// or EndWithOk, never the question, so this goes one level deep. For example, a double-click on a
// driver way without an address asks, and No accepts the dialog.
void QvDeviceFinderDlg::Carry(int action, bool fromDoubleClick) {
  switch (static_cast<Rules::Action>(action)) {
    case Rules::Action::EndWithOk:
      accept();
      break;
    case Rules::Action::AskDriverQuestion: {
      const int answer = qv::ui::Ui().MessageBox(this, QString::fromLatin1(DeviceFinderTexts::DRIVER_QUESTION),
                                                 Text(context_.applicationName),
                                                 MessageBoxStyle::MB_YESNO | MessageBoxStyle::MB_ICONEXCLAMATION);
      Carry(static_cast<int>(Rules::AfterDriverQuestion(answer == MessageBoxStyle::IDYES)), fromDoubleClick);
      break;
    }
    case Rules::Action::SetIP:
      // After "OK" the command is posted, as the dialog posted it to itself.
      if (fromDoubleClick)
        OnSetIP();
      else
        QMetaObject::invokeMethod(this, &QvDeviceFinderDlg::OnSetIP, Qt::QueuedConnection);
      break;
    case Rules::Action::None:
      break;
  }
}

void QvDeviceFinderDlg::OnContextMenu(const QPoint& pos, bool fromKeyboard) {
  // `pos` is in the viewport's coordinates. A right-click outside an item's rectangle does not
  // change the selection here, so the menu then belongs to the way selected earlier; on a device
  // item the selection is dropped and no menu opens.
  if (!fromKeyboard) {
    QTreeWidgetItem* item = tree_->itemAt(pos);
    if (item != nullptr && tree_->visualItemRect(item).contains(pos)) tree_->setCurrentItem(item);
  }
  if (selectedItem_ == nullptr) return;
  const QPoint at = fromKeyboard ? tree_->visualItemRect(selectedItem_).topLeft() : pos;
  raise();
  activateWindow();
  menu_->popup(tree_->viewport()->mapToGlobal(at));
}

void QvDeviceFinderDlg::OnSetIP() {
  // Needed despite the rules: the call may come from the menu, or posted after OK, by which time a
  // search may run or the selection be gone.
  if (searching_ || selectedItem_ == nullptr) return;
  // RunModal returns after the dialog has ended, and meanwhile an owner may destroy this window
  // and with it the child dialog. The guards show which of the two still exist, and self is tested
  // before a member is used.
  const QPointer<QvDeviceFinderDlg> self(this);
  auto* dialog = new QvSetIPDialog(context_, this);
  const QPointer<QvSetIPDialog> guard(dialog);
  std::string ip = selectedDevice_.ipAddress;
  if (ip.empty()) {
    uint32_t address = 0;
    const bool found = context_.adapterAddress != nullptr &&
                       context_.adapterAddress(selectedDevice_.accessMode, selectedDevice_.adapterID, address);
    ip = SetIPRules::Proposal(found, address);
  }
  dialog->Prepare(selectedDevice_.accessMode, selectedDevice_.adapterID, selectedDevice_.macAddress, ip);
  const int result = qv::ui::Ui().RunModal(*dialog);
  if (self.isNull()) return;  // gone with its owner while the dialog ran
  const std::string sent = guard ? dialog->IPText() : std::string();
  delete guard.data();
  if (result != QDialog::Accepted) return;
  // After the search this entry is compared with those found, so it takes the address the device
  // should now report.
  selectedDevice_.ipAddress = sent;
  StartSearch();
}

void QvDeviceFinderDlg::OnSetDeviceName() {
  if (searching_ || selectedItem_ == nullptr) return;
  const QPointer<QvDeviceFinderDlg> self(this);
  auto* dialog = new QvSetNameDialog(selectedDevice_.name, selectedDevice_.macAddress, this);
  const QPointer<QvSetNameDialog> guard(dialog);
  const int result = qv::ui::Ui().RunModal(*dialog);
  if (self.isNull()) return;
  const std::string name = guard ? dialog->Name() : std::string();
  const std::string mac = guard ? dialog->Mac() : std::string();
  delete guard.data();
  if (result != QDialog::Accepted) return;
  // A name that was not stored would come back as the old one, and the way
  // chosen would no longer be found: the failure is shown and the old name
  // kept.
  if (QvDeviceFinder().SetName(mac, name) != QV_RESULT_OK) {
    qv::ui::Ui().MessageBox(this, QString::fromLatin1(DeviceFinderTexts::CANNOT_SET_NAME),
                            Text(context_.applicationName),
                            MessageBoxStyle::MB_OK | MessageBoxStyle::MB_ICONEXCLAMATION);
    return;
  }
  // Updated after SetName succeeded, so the coming search is compared with the new name; after a
  // failure no search is started and the tree stays.
  selectedDevice_.name = name;
  StartSearch();
}
