/*
 * Builds the file dialog's widgets in code and keeps them in step with a FileDialog model. User
 * input arrives through the signals connected in Wire and through eventFilter; handlers are called
 * by way of Run, which then lets Sync copy the model's control values back into the widgets. The
 * model reaches the widgets in the other direction through callbacks set in the constructor: text
 * widths, the frame list, the wait cursor, progress and unloading. While m_syncing is set, Run
 * starts no handler, so changes made by Sync do not come back as user input. Build has to come
 * before Wire and the first Sync, which use the widgets it creates.
 */
#include "filedialog/FileDialogView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include "ControlRef.h"
#include "DesktopKeys.h"
#include "FocusHandlers.h"
#include "QtText.h"
#include "VirtualKeys.h"
#include "display/DisplayHelpers.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;

// Each measure is divided by itself in integers, so a remainder of less than one pixel is dropped.
QRect Twips(int left, int top, int width, int height) {
  return {left / kTwips, top / kTwips, width / kTwips, height / kTwips};
}

using qv::ui::KeyAscii;
using qv::ui::Q;

// Returns the pointer it was given, so that a widget can be created, named and assigned in one
// expression. Ownership stays with the Qt parent passed to the widget's constructor.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

// The model is held by reference and must outlive the view. Several callbacks set here capture
// this view, so the owner has to empty them once the view goes, as frmFile::OnUnload does.
FileDialogView::FileDialogView(FileDialog& model, std::function<void()> unload)
    : m_model(model), m_unload(std::move(unload)), m_focus(new qv::ui::FocusHandlers(this)) {
  qv::ui::UseDesktopKeys();
  Build();
  Wire();
  m_model.compFileWidth = [this] { return lblCompFile->width(); };
  // Measured in the label's own font, so that the result can be compared with compFileWidth; both
  // are in pixels.
  m_model.compFileTextWidth = [this](const std::string& text) {
    return QFontMetrics(lblCompFile->font()).horizontalAdvance(Q(text));
  };
  m_model.fillFrameList = [this] { KGRAB::FillFrameListBox(*lstFrames); };
  // Qt stacks override cursors: each call with true needs one with false, or the wait cursor
  // stays.
  m_model.setBusy = [](bool busy) {
    if (QApplication::instance() == nullptr) return;
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  };
  // The zero timer puts the unload off until the event loop runs again, so the view is not
  // destroyed inside the model's call. With this view as the timer's context, the call is dropped
  // if the view is gone by then.
  m_model.unloadForm = [this] { QTimer::singleShot(0, this, [this] { m_unload(); }); };
  // Refreshes just the label and the bar, so that progress can be shown from within a running
  // handler without a full Sync.
  m_model.progressChanged = [this] {
    const FileDialogControls& c = m_model.c;
    lblCompFile->setText(Q(c.lblCompFile));
    lblCompFile->setVisible(!c.progressVisible);
    pgbWriteRaw->setVisible(c.progressVisible);
    // The upper end is kept from falling below the lower, which std::clamp requires. With minimum
    // 1, maximum 0 and value 5, the range becomes 1 to 1 and the value 1.
    pgbWriteRaw->setRange(c.progressMin, std::max(c.progressMin, c.progressMax));
    pgbWriteRaw->setValue(std::clamp(c.progressValue, c.progressMin, std::max(c.progressMin, c.progressMax)));
  };
  Sync();
}

void FileDialogView::Build() {
  setWindowTitle("File");
  resize(Twips(0, 0, 8400, 6180).size());
  drvList = Named(new QComboBox(this), "drvList");
  drvList->setGeometry(Twips(120, 120, 3600, 330));
  // The tree shows folders alone, without the "." and ".." entries; files are listed in filList
  // from the model's own names.
  m_folders = new QFileSystemModel(this);
  m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  m_folders->setRootPath("/");
  dirList = Named(new QTreeView(this), "dirList");
  dirList->setModel(m_folders);
  // Column 0 holds the folder name; the file system model's further columns are hidden.
  for (int column = 1; column < m_folders->columnCount(); ++column) dirList->hideColumn(column);
  dirList->setHeaderHidden(true);
  dirList->setGeometry(Twips(120, 540, 3600, 2400));
  filList = Named(new QListWidget(this), "filList");
  filList->setGeometry(Twips(120, 3030, 3600, 1890));

  txtSearchSpec = Named(new QLineEdit(this), "txtSearchSpec");
  txtSearchSpec->setGeometry(Twips(3900, 120, 2760, 330));
  txtFileExtension = Named(new QLineEdit(this), "txtFileExtension");
  txtFileExtension->setGeometry(Twips(6780, 120, 1500, 330));

  // The widgets created with picMethod as parent are placed relative to its corner and disappear
  // with it when Sync hides the panel.
  picMethod = Named(new QFrame(this), "picMethod");
  picMethod->setFrameShape(QFrame::StyledPanel);
  picMethod->setGeometry(Twips(3900, 540, 4380, 4380));
  optFromTo = Named(new QRadioButton(picMethod), "optFromTo");
  optFromTo->setGeometry(Twips(120, 90, 2000, 300));
  optList = Named(new QRadioButton(picMethod), "optList");
  optList->setGeometry(Twips(2250, 90, 2000, 300));
  lblFromTo = Named(new QLabel(picMethod), "lblFromTo");
  lblFromTo->setGeometry(Twips(120, 450, 4000, 270));
  txtFrom = Named(new QLineEdit(picMethod), "txtFrom");
  txtFrom->setGeometry(Twips(120, 750, 1500, 330));
  txtTo = Named(new QLineEdit(picMethod), "txtTo");
  txtTo->setGeometry(Twips(1800, 750, 1500, 330));
  lstFrames = Named(new QListWidget(picMethod), "lstFrames");
  lstFrames->setGeometry(Twips(120, 1170, 3180, 1200));
  chkFileSaveDisplay = Named(new QCheckBox(picMethod), "chkFileSaveDisplay");
  chkFileSaveDisplay->setGeometry(Twips(120, 2490, 4100, 300));
  chkBayer = Named(new QCheckBox(picMethod), "chkBayer");
  chkBayer->setGeometry(Twips(120, 2910, 4100, 300));
  lblBayerStart = Named(new QLabel(picMethod), "lblBayerStart");
  lblBayerStart->setText("Bayer Start:");
  lblBayerStart->setGeometry(Twips(120, 3330, 1500, 300));
  txtBayerStart = Named(new QLineEdit(picMethod), "txtBayerStart");
  txtBayerStart->setGeometry(Twips(1700, 3300, 600, 330));

  lblCompFile = Named(new QLabel(this), "lblCompFile");
  lblCompFile->setGeometry(Twips(120, 5040, 6000, 300));
  // Takes the same rectangle as lblCompFile. The two are given opposite visibility, so one
  // replaces the other while progress is shown.
  pgbWriteRaw = Named(new QProgressBar(this), "pgbWriteRaw");
  pgbWriteRaw->setGeometry(Twips(120, 5040, 6000, 300));
  cmdFileDialog = Named(new QPushButton(this), "cmdFileDialog");
  cmdFileDialog->setGeometry(Twips(120, 5550, 2200, 450));
  cmdOK = Named(new QPushButton(this), "cmdOK");
  cmdOK->setGeometry(Twips(4560, 5550, 1740, 450));
  cmdCancel = Named(new QPushButton(this), "cmdCancel");
  cmdCancel->setGeometry(Twips(6540, 5550, 1740, 450));
}

// Focus handlers that are still waiting run before the given handler, so the model has dealt with
// the focus change when the click or key reaches it. They pass through Run themselves, which makes
// this method re-entrant.
void FileDialogView::Run(const std::function<void()>& handler) {
  // A save lets pending events run, among them Close's unload, which
  // destroys this view before the handler returns.
  const QPointer<FileDialogView> alive(this);
  m_focus->RunWaiting();
  // The waiting handlers can destroy the view as well, so alive is tested before the member
  // m_syncing is read.
  if (!alive || m_syncing) return;
  handler();
  if (alive) Sync();
}

// Called once, after Build, because it connects to the widgets created there. The event filter
// covers what these widgets have no suitable signal for: focus changes, and keys before they are
// typed.
void FileDialogView::Wire() {
  for (QLineEdit* box : {txtSearchSpec, txtFileExtension, txtFrom, txtTo, txtBayerStart}) box->installEventFilter(this);
  for (QWidget* list : {static_cast<QWidget*>(dirList), static_cast<QWidget*>(drvList)}) list->installEventFilter(this);
  cmdOK->installEventFilter(this);
  // Texts, also those set from outside, reach the model.
  auto keep = [this](QLineEdit* box, std::string FileDialogControls::*field) {
    // Stores the text and calls no handler. It therefore also works during Sync, where it writes
    // back the text just shown.
    connect(box, &QLineEdit::textChanged, this, [this, field](const QString& text) {
      m_model.c.*field = text.toStdString();
    });
  };
  keep(txtSearchSpec, &FileDialogControls::txtSearchSpec);
  keep(txtFileExtension, &FileDialogControls::txtFileExtension);
  keep(txtFrom, &FileDialogControls::txtFrom);
  keep(txtTo, &FileDialogControls::txtTo);
  keep(txtBayerStart, &FileDialogControls::txtBayerStart);
  // Every change of these boxes' texts, whatever made it, marks them edited.
  // (The text first: the edit is signalled before the change.)
  auto edited = [this](QLineEdit* box, std::string FileDialogControls::*field, std::function<void()> change) {
    connect(box, &QLineEdit::textEdited, this, [this, field, change = std::move(change)](const QString& text) {
      m_model.c.*field = text.toStdString();
      Run(change);
    });
  };
  // The extension box has no such handler: its text is kept above, and the model is told by key
  // presses and by the loss of focus. In the txtRange handlers, index 0 is txtFrom and 1 is txtTo.
  edited(txtSearchSpec, &FileDialogControls::txtSearchSpec, [this] { m_model.txtSearchSpec_Change(); });
  edited(txtFrom, &FileDialogControls::txtFrom, [this] { m_model.txtRange_Change(0); });
  edited(txtTo, &FileDialogControls::txtTo, [this] { m_model.txtRange_Change(1); });
  edited(txtBayerStart, &FileDialogControls::txtBayerStart, [this] { m_model.txtBayerStart_Change(); });
  qv::ui::MarkCancelButton(*cmdCancel);
  connect(cmdOK, &QPushButton::clicked, this, [this] { Run([this] { m_model.cmdOK_Click(); }); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { Run([this] { m_model.cmdCancel_Click(); }); });
  connect(cmdFileDialog, &QPushButton::clicked, this, [this] { Run([this] { m_model.cmdFileDialog_Click(); }); });
  // The buttons and boxes use clicked, which setChecked does not emit, so the states set by Sync
  // do not call the model.
  connect(optFromTo, &QRadioButton::clicked, this, [this] { Run([this] { m_model.optFromTo_Click(); }); });
  connect(optList, &QRadioButton::clicked, this, [this] { Run([this] { m_model.optList_Click(); }); });
  connect(chkBayer, &QCheckBox::clicked, this, [this](bool on) { Run([this, on] { m_model.chkBayer_Click(on); }); });
  connect(chkFileSaveDisplay, &QCheckBox::clicked, this,
          [this](bool on) { Run([this, on] { m_model.chkFileSaveDisplay_Click(on); }); });
  connect(filList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The name is copied before Run, because the Sync that follows may clear the list and delete
    // the item.
    const std::string name = item->text().toStdString();
    Run([this, name] { m_model.filList_Click(name); });
  });
  connect(dirList, &QTreeView::clicked, this, [this](const QModelIndex& index) {
    const std::string folder = m_folders->filePath(index).toStdString();
    Run([this, folder] { m_model.dirList_Click(folder); });
  });
  // The tree reads its folders while it is shown: the folder it was moved
  // to stays in view as they come, until the operator moves the tree.
  auto follow = [this] {
    // The index is looked up from the path each time, since rows move as the model reads and sorts
    // folders and an index kept from before could be out of date.
    if (!m_followFolder) return;
    const QModelIndex index = m_folders->index(Q(m_shownFolder));
    if (index.isValid()) dirList->scrollTo(index);
  };
  connect(m_folders, &QFileSystemModel::directoryLoaded, this, follow);
  connect(m_folders, &QFileSystemModel::layoutChanged, this, follow);
  auto stopFollowing = [this] { m_followFolder = false; };
  connect(dirList, &QTreeView::pressed, this, stopFollowing);
  connect(dirList, &QTreeView::collapsed, this, stopFollowing);
  // actionTriggered comes from the operator's use of the scroll bar and not from scrollTo, so
  // following the folder does not switch itself off.
  connect(dirList->verticalScrollBar(), &QScrollBar::actionTriggered, this, stopFollowing);
  // A double click opens the folder through dirList_Change; its first click has already gone
  // through dirList_Click.
  connect(dirList, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    const std::string folder = m_folders->filePath(index).toStdString();
    Run([this, folder] { m_model.dirList_Change(folder); });
  });
  // activated is emitted for a choice by the user and not when Sync refills the box, which would
  // otherwise report a drive change on each refresh.
  connect(drvList, &QComboBox::activated, this, [this](int index) {
    const std::string drive = drvList->itemText(index).toStdString();
    Run([this, drive] { m_model.drvList_Change(drive); });
  });
}

// Returns true just for keys that must not reach the box. Focus events return false, so the widget
// still draws its cursor and focus frame.
bool FileDialogView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const bool in = event->type() == QEvent::FocusIn;
    // The event goes along with the handler so that m_focus can decide when to run it; through
    // Run, a Sync follows the handler.
    auto handle = [this, event](std::function<void()> handler) {
      m_focus->Handle(*event, [this, handler = std::move(handler)] { Run(handler); });
    };
    if (in && watched == txtFrom) handle([this] { m_model.txtRange_GotFocus(0); });
    if (in && watched == txtTo) handle([this] { m_model.txtRange_GotFocus(1); });
    if (in && watched == cmdOK) handle([this] { m_model.cmdOK_GotFocus(); });
    if (in && watched == dirList) handle([this] { m_model.dirList_GotFocus(); });
    if (in && watched == drvList) handle([this] { m_model.drvList_GotFocus(); });
    if (auto* box = qobject_cast<QLineEdit*>(watched);
        in && box != nullptr && box != txtFileExtension && box != txtBayerStart)
      QTimer::singleShot(0, box, &QLineEdit::selectAll);
    if (!in && watched == txtSearchSpec) handle([this] { m_model.txtSearchSpec_LostFocus(); });
    if (!in && watched == txtFileExtension) handle([this] { m_model.txtFileExtension_LostFocus(); });
    if (!in && watched == txtFrom) handle([this] { m_model.txtRange_LostFocus(0); });
    if (!in && watched == txtTo) handle([this] { m_model.txtRange_LostFocus(1); });
  } else if (event->type() == QEvent::KeyPress) {
    // A key in the tree counts as the operator moving it, like a press or the scroll bar.
    if (watched == dirList) m_followFolder = false;
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) return false;
    int16_t key = KeyAscii(*static_cast<QKeyEvent*>(event));
    if (key == 0) return false;  // arrows and the like move the cursor
    // The key is captured by reference, so the handler can set it to 0 to refuse the character;
    // the return value below depends on that.
    if (box == txtSearchSpec) Run([this, &key] { m_model.txtSearchSpec_KeyPress(key); });
    if (box == txtFileExtension) Run([this, &key] { m_model.txtFileExtension_KeyPress(key); });
    if (box == txtFrom) Run([this, &key] { m_model.txtRange_KeyPress(0, key); });
    if (box == txtTo) Run([this, &key] { m_model.txtRange_KeyPress(1, key); });
    if (box == txtBayerStart) {
      Run([this, &key] { m_model.txtBayerStart_KeyPress(key); });
      if (key != 0) {
        // With "1" in the box and 3 typed, the text becomes "3" instead of "13". setText emits
        // textChanged, which stores the text in the model, but not textEdited, so the Change
        // handler is called here. Returning true keeps the box from typing the key a second time.
        box->setText(QString(QChar(key)));  // the one digit replaces the box's
        Run([this] { m_model.txtBayerStart_Change(); });
        return true;
      }
    }
    return key == 0;  // a swallowed key is not typed
  }
  return false;
}

// Goes from the model to the widgets and may be repeated at any time: texts, file names and the
// tree's folder are touched just where they differ, so the operator's cursor, selection and scroll
// position survive.
void FileDialogView::Sync() {
  // Hiding or disabling a widget that has the focus moves the focus and so enters eventFilter; Run
  // drops handlers that arrive while this is set.
  m_syncing = true;
  const FileDialogControls& c = m_model.c;
  setWindowTitle(Q(c.caption));
  auto text = [](QLineEdit* box, const std::string& value) {
    // Setting an equal text would still move the cursor to the end and drop the selection while
    // the user types.
    if (box->text() != Q(value)) box->setText(Q(value));
  };
  text(txtSearchSpec, c.txtSearchSpec);
  text(txtFileExtension, c.txtFileExtension);
  text(txtFrom, c.txtFrom);
  text(txtTo, c.txtTo);
  text(txtBayerStart, c.txtBayerStart);
  // An empty tip leaves the previous one in place; the same holds for listTip below.
  if (!c.txtFileExtensionTip.empty()) txtFileExtension->setToolTip(Q(c.txtFileExtensionTip));
  lblCompFile->setText(Q(c.lblCompFile));
  lblCompFile->setVisible(!c.progressVisible);
  cmdOK->setText(Q(c.cmdOK));
  cmdOK->setEnabled(c.cmdOKEnabled);
  cmdFileDialog->setText(Q(c.cmdFileDialog));
  cmdFileDialog->setEnabled(c.cmdFileDialogEnabled);
  cmdCancel->setText(Q(c.cmdCancel));
  picMethod->setVisible(c.picMethodVisible);
  optFromTo->setText(Q(c.optFromTo));
  // Qt does not uncheck the checked button of an exclusive pair by setChecked(false). When the
  // choice moves from optFromTo to optList, this call changes nothing, and checking optList below
  // is what unchecks optFromTo.
  optFromTo->setChecked(c.optFromToValue);
  optList->setText(Q(c.optList));
  optList->setChecked(c.optListValue);
  optList->setVisible(c.optListVisible);
  lstFrames->setVisible(c.lstFramesVisible);
  if (!c.listTip.empty()) {
    optList->setToolTip(Q(c.listTip));
    lstFrames->setToolTip(Q(c.listTip));
  }
  lblFromTo->setText(Q(c.lblFromTo));
  chkFileSaveDisplay->setText(Q(c.chkFileSaveDisplay));
  chkFileSaveDisplay->setChecked(c.chkFileSaveDisplayValue);
  chkFileSaveDisplay->setVisible(c.chkFileSaveDisplayVisible);
  chkBayer->setText(Q(c.chkBayer));
  chkBayer->setChecked(c.chkBayerValue);
  for (QWidget* w : {static_cast<QWidget*>(chkBayer), static_cast<QWidget*>(txtBayerStart),
                     static_cast<QWidget*>(lblBayerStart)})
    w->setVisible(c.bayerVisible);
  pgbWriteRaw->setVisible(c.progressVisible);
  pgbWriteRaw->setRange(c.progressMin, std::max(c.progressMin, c.progressMax));
  pgbWriteRaw->setValue(std::clamp(c.progressValue, c.progressMin, std::max(c.progressMin, c.progressMax)));
  // The lists.
  drvList->clear();
  // An empty list in the model stands for the drives that FileDialog::Drives reports.
  for (const std::string& drive : c.drvListItems.empty() ? FileDialog::Drives() : c.drvListItems) drvList->addItem(Q(drive));
  // In a box that cannot be edited, a text without a matching item changes nothing, so the first
  // drive added stays current.
  if (!c.drvListDrive.empty()) drvList->setCurrentText(Q(c.drvListDrive));
  // The tree moves when the model's path differs from the one last shown. Otherwise each Sync
  // would pull it back while the operator browses elsewhere.
  if (!c.dirListPath.empty() && c.dirListPath != m_shownFolder) {
    const QModelIndex index = m_folders->index(Q(c.dirListPath));
    // For a path the file system model does not find, m_shownFolder stays as it was, so the next
    // Sync tries again.
    if (index.isValid()) {
      m_shownFolder = c.dirListPath;
      m_followFolder = true;
      dirList->setCurrentIndex(index);
      dirList->scrollTo(index);
    }
  }
  QStringList files;
  for (const std::string& name : c.filListItems) files << Q(name);
  QStringList shown;
  for (int i = 0; i < filList->count(); ++i) shown << filList->item(i)->text();
  // Refilling clears the current row and the scroll position, so an unchanged list, order
  // included, is left alone.
  if (shown != files) {
    filList->clear();
    filList->addItems(files);
  }
  m_syncing = false;
}
