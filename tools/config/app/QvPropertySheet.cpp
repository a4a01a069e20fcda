/*
 * Builds the main window's menu in the constructor and its button row at the first show, then
 * routes commands. Each menu action reports its id to OnCommand, and the map filled along the way
 * lets other code look the actions up by id, even before the window is visible. The Configure
 * button exists only after the first show, so its enabled state is kept in a flag until then.
 * OnConfigure has the widest effect: it pauses the running channels, updates the camera and
 * resizes the buffers before restarting them.
 */
#include "QvPropertySheet.h"

#include <QAction>
#include <QBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <vector>

#include "BufferSize.h"
#include "CommandIds.h"
#include "Messages.h"
#include "QvApp.h"
#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "TavrelPage.h"
#include "WaitCursor.h"

namespace tavrel {

namespace {

// Icon 128: a camera body with its lens, drawn at the given size.
QPixmap IconImage(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The drawing is laid out on a 16 by 16 grid and scaled by u: at size 32, u is 2 and the body
  // spans 2 to 30 across and 8 to 26 down.
  const qreal u = size / 16.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 60, 110));
  painter.drawRoundedRect(QRectF(1 * u, 4 * u, 14 * u, 9 * u), 1.5 * u, 1.5 * u);
  painter.drawRect(QRectF(3 * u, 2.5 * u, 4 * u, 2 * u));
  painter.setBrush(QColor(220, 230, 245));
  painter.drawEllipse(QPointF(8.5 * u, 8.5 * u), 3.2 * u, 3.2 * u);
  painter.setBrush(QColor(20, 30, 60));
  painter.drawEllipse(QPointF(8.5 * u, 8.5 * u), 1.8 * u, 1.8 * u);
  return pixmap;
}

}  // namespace

// The sheet is itself a member of QvApp, so the application object is still under construction
// here. OnCreate must not use m_app, whose later members do not exist yet.
QvPropertySheet::QvPropertySheet(QvApp& app, const QString& caption) : PropertySheet(caption), m_app(app) {
  setObjectName(QStringLiteral("QvPropertySheet"));
  OnCreate();
}

QvPropertySheet::~QvPropertySheet() = default;

QAction* QvPropertySheet::AddItem(QMenu* menu, int id, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setObjectName(QString::number(id));
  // The id is captured by value, so one handler serves every item. With the sheet as context
  // object, the connection ends when the sheet is destroyed.
  connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  m_items[id] = action;
  return action;
}

void QvPropertySheet::OnCreate() {
  m_menu = new QMenuBar(this);
  m_menu->setObjectName(QStringLiteral("128"));
  auto submenu = [this](const QString& title) {
    QMenu* menu = m_menu->addMenu(title);
    menu->setObjectName(title);
    m_submenus.push_back(menu);
    return menu;
  };

  QMenu* file = submenu(QStringLiteral("&File"));
  AddItem(file, ID_FILE_NEW, QStringLiteral("&New\tCtrl+N"));
  AddItem(file, ID_FILE_OPEN, QStringLiteral("&Open...\tCtrl+O"));
  AddItem(file, ID_FILE_SAVE, QStringLiteral("&Save...\tCtrl+S"));
  AddItem(file, ID_FILE_SAVE_AS, QStringLiteral("Save &As...\tCtrl+V"));
  file->addSeparator();
  AddItem(file, ID_SAVE_ADAPTER_AS_INDEX, QStringLiteral("Save adapter as index"))->setCheckable(true);
  file->addSeparator();
  AddItem(file, ID_APP_EXIT, QStringLiteral("E&xit"));

  QMenu* camera = submenu(QStringLiteral("&Camera"));
  AddItem(camera, ID_CAMERA_RESET, QStringLiteral("&Reset"));

  QMenu* tools = submenu(QStringLiteral("&Tools"));
  AddItem(tools, ID_COLOR_ADJUSTMENT, QStringLiteral("&Color Adjustment"));
  QMenu* sizes = tools->addMenu(QStringLiteral("Buffer Queue Size"));
  sizes->setObjectName(QStringLiteral("Buffer Queue Size"));
  // The items share no action group, so Qt does not uncheck the others when one is checked; code
  // that changes the size has to do that.
  for (const QueueSizeItem& item : kQueueSizeItems) {
    AddItem(sizes, item.command, QString::fromLatin1(item.text))->setCheckable(true);
  }
  // operator[] would insert a null action for an unknown id, so this must follow the loop, and
  // kQueueSizeItems must contain ID_QUEUE_SIZE_1.
  m_items[ID_QUEUE_SIZE_1]->setChecked(true);
  QMenu* modes = tools->addMenu(QStringLiteral("Buffer Queue Mode"));
  modes->setObjectName(QStringLiteral("Buffer Queue Mode"));
  AddItem(modes, ID_QUEUE_MODE_REMOVE_FIRST, QStringLiteral("Remove first frame when full"))->setCheckable(true);
  AddItem(modes, ID_QUEUE_MODE_DROP_NEW, QStringLiteral("Drop new frames when full"))->setCheckable(true);
  m_items[ID_QUEUE_MODE_REMOVE_FIRST]->setChecked(true);
  AddItem(tools, ID_RESET_INTERRUPT_COUNT, QStringLiteral("Reset Host PC Interrupt count"));

  QMenu* display = submenu(QStringLiteral("Display"));
  AddItem(display, ID_BAYER_INTERPOLATION, QStringLiteral("Bayer Interpolation"))->setCheckable(true);

  QMenu* help = submenu(QStringLiteral("&Help"));
  AddItem(help, ID_APP_ABOUT, QStringLiteral("&About Camera Interface Application..."));

  layout()->setMenuBar(m_menu);

  QIcon icon;
  icon.addPixmap(IconImage(32));
  icon.addPixmap(IconImage(16));
  setWindowIcon(icon);
  // Changing the flags hides a window that is already visible, so this belongs in the creation,
  // before the first show.
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

void QvPropertySheet::showEvent(QShowEvent* event) {
  PropertySheet::showEvent(event);
  // A show event can come more than once; the flag keeps a second Configure button from being
  // made.
  if (!m_initialized) OnInitDialog();
}

void QvPropertySheet::OnInitDialog() {
  QPushButton* ok = OkButton();
  QPushButton* cancel = CancelButton();
  ok->hide();
  ok->setEnabled(false);
  // A dialog's default button is the one Enter presses, so OK gives up that role as well as being
  // hidden and disabled.
  ok->setDefault(false);
  cancel->hide();
  cancel->setEnabled(false);

  m_configureButton = new QPushButton(QStringLiteral("&Configure..."), this);
  m_configureButton->setObjectName(QString::number(IDC_CONFIGURE));
  m_configureButton->setFont(font());
  m_configureButton->setMinimumWidth(cancel->sizeHint().width() + 8);
  // In the Cancel button's place, directly after it.
  for (int i = 0; i < layout()->count(); ++i) {
    // Items that are plain widgets have no layout and give null here. In the row that holds
    // Cancel, an index of 2 puts the new button at 3.
    auto* row = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout());
    if (row == nullptr) continue;
    const int at = row->indexOf(cancel);
    if (at < 0) continue;
    row->insertWidget(at + 1, m_configureButton);
    break;
  }
  setTabOrder(cancel, m_configureButton);
  m_configureButton->setEnabled(m_configureEnabled);
  // A child made while its window is already visible starts hidden, and layouts skip hidden
  // widgets, so it is shown before the layout is activated.
  m_configureButton->show();
  layout()->activate();
  connect(m_configureButton, &QPushButton::clicked, this, [this] { OnCommand(IDC_CONFIGURE); });

  ApplyButton()->setText(QStringLiteral("A&pply"));
  // Set last, because EnableConfigure uses the button pointer as soon as this is true.
  m_initialized = true;
}

void QvPropertySheet::EnableConfigure(bool enable) {
  m_configureEnabled = enable;
  if (m_initialized) m_configureButton->setEnabled(enable);
}

// Null when no page is active or the active one is not a TavrelPage; callers test for it.
TavrelPage* QvPropertySheet::ShownPage() const { return qobject_cast<TavrelPage*>(ActivePage()); }

bool QvPropertySheet::OnCommandFromPage(int id) {
  switch (id) {
    case ID_APP_EXIT:
      OnFileExit();
      return true;
    case IDC_CONFIGURE:
      OnConfigure();
      return true;
    default:
      // The page is left out on purpose: it has already declined the command and would otherwise
      // be asked twice.
      return m_app.OnCommand(id);
  }
}

bool QvPropertySheet::OnCommand(int id) {
  if (OnCommandFromPage(id)) return true;
  TavrelPage* page = ShownPage();
  return page != nullptr && page->OnCommand(id);
}

void QvPropertySheet::OnFileExit() { reject(); }

void QvPropertySheet::OnHelp() {
  if (TavrelPage* page = ShownPage()) page->OnHelp();
}

QAction* QvPropertySheet::MenuItem(int id) const {
  // find, unlike operator[], adds no null entry for an unknown id.
  const auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : it->second;
}

QMenu* QvPropertySheet::Submenu(int position) const {
  // Only the five top-level menus count, 0 to 4; the two nested under Tools are not in the list.
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (position < 0 || position >= static_cast<int>(m_submenus.size())) return nullptr;
  return m_submenus[static_cast<size_t>(position)];
}

void QvPropertySheet::OnConfigure() {
  QvApp& app = m_app;
  if (!app.m_camera) return;
  // Any result but 0 ends here, before a channel is touched.
  if (app.m_camera->ShowDialog(static_cast<QWidget*>(this)) != 0) return;

  WaitCursor wait;
  app.m_cameraConfigModified = true;
  QvDevice& device = app.m_grabber->GetDevice();
  const uint16_t count = device.GetChannelCount();
  // One flag per channel index, taken before the stop, so that only what was running is restarted:
  // with channel 0 grabbing and channel 1 idle, grabbing holds 1, 0.
  std::vector<char> displaying(count, 0);
  std::vector<char> grabbing(count, 0);
  for (uint16_t i = 0; i < count; ++i) {
    const QvChannel& channel = device.GetChannel(i);
    displaying[i] = app.m_display.IsDisplaying(i);
    // The display stops before the grabbing that feeds its buffer; the restart below goes the
    // other way round.
    if (displaying[i]) app.m_display.StopDisplaying(i);
    grabbing[i] = app.m_grabber->IsStarted(channel);
    if (grabbing[i]) app.m_grabber->StopGrabbing(channel);
  }

  if (app.m_camera->UpdateToCamera(false) != 0) {
    // The normal cursor returns before the failure is reported; the destructor's own Restore then
    // does nothing.
    wait.Restore();
    ShowFailure("Could not update camera because ", *app.m_camera, this);
    return;
  }

  // Every buffer is resized, idle channels included, before the first one starts again.
  // GetImageBuffer makes a missing buffer, so there is one for each channel.
  for (uint16_t i = 0; i < count; ++i) {
    ApplyBufferSize(*app.m_camera, app.GetImageBuffer(device.GetChannel(i)));
  }
  for (uint16_t i = 0; i < count; ++i) {
    const QvChannel& channel = device.GetChannel(i);
    QvImageBuffer& buffer = app.GetImageBuffer(channel);
    if (grabbing[i]) app.m_grabber->StartGrabbing(channel, buffer);
    if (displaying[i]) app.m_display.StartDisplaying(buffer, i, app.m_displayFlags);
  }
}

}  // namespace tavrel
