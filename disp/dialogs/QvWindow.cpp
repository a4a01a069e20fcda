/*
 * Turns Qt's events for a display's own window into calls on the display and into request flags on
 * record 0, and runs the context menu and the dialogs. Mouse, wheel and key events go through
 * m_input, which decides what they mean. Menu actions and posted commands meet in OnCommand, where
 * m_input answers with the dialog step left to the window. Display() may be null once the window
 * has reported itself gone, so handlers test it first, and the modal helpers test it again when
 * their dialog returns.
 */
#include "QvWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>

#include "DisplayIcon.h"
#include "QvDisplayEx.h"
#include "QvProperties.h"
#include "QvZoomRatioDialog.h"
#include "UiServices.h"

namespace {

// Called from the constructor's initialiser list, before any member is set, so it works from its
// argument alone. Qt::Window keeps the widget a window of its own even with an owner, which would
// otherwise embed it as a child.
Qt::WindowFlags FlagsFor(bool fullScreen) {
  Qt::WindowFlags flags = Qt::Window;
  if (fullScreen) flags |= Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  return flags;
}

// The list is read afresh at each call because screens come and go. An index past its end gives
// the primary screen: with two screens, index 2 does.
QScreen* ScreenAt(uint16_t index) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return index < screens.size() ? screens[index] : QGuiApplication::primaryScreen();
}

}  // namespace

QvWindow::QvWindow(QvDisplayEx& display, bool fullScreen, uint16_t screen, QWidget* owner)
    : DisplayWindowWidget(display, owner, FlagsFor(fullScreen)),
      m_fullScreen(fullScreen),
      m_screen(screen),
      m_input(display, fullScreen) {
  setObjectName("QvWindow");
  setWindowTitle("QvDisplayEx");
  setWindowIcon(DisplayWindowIcon());
  uint32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  display.OnMinMaxInfo(minWidth, minHeight, maxWidth, maxHeight);
  setMinimumSize(static_cast<int>(minWidth), static_cast<int>(minHeight));
  setMaximumSize(static_cast<int>(maxWidth), static_cast<int>(maxHeight));
  // Clicks take the keyboard focus, so that the window gets the keys; moves
  // without a button track the hover sub-display.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // A windowed display opens on the primary screen.
  setScreen(fullScreen ? ScreenAt(screen) : QGuiApplication::primaryScreen());
  // A screen added later has to be watched as well, or its own geometry changes would pass
  // unnoticed. With this as the context object, the connection ends with the window.
  connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* added) {
    WatchScreen(added);
    ScreenChanged();
  });
  // A removed screen needs no unwatching, since its connections go with the QScreen object.
  connect(qApp, &QGuiApplication::screenRemoved, this, &QvWindow::ScreenChanged);
  for (QScreen* each : QGuiApplication::screens()) WatchScreen(each);
}

// The properties dialog is a child of the owner, not of this window, so Qt would not delete it
// here. It holds a pointer into m_input and has to go before the members do. The menu is a child
// and goes with the window.
QvWindow::~QvWindow() {
  BeginDestruction();
  delete m_properties.data();
}

void QvWindow::WatchScreen(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, &QvWindow::ScreenChanged);
}

// Only raises the flag, and on record 0 whatever the number of sub-displays; nothing is rebuilt
// inside the handler.
void QvWindow::ScreenChanged() {
  QvDisplayEx* display = Display();
  if (display != nullptr && display->IsOpened()) display->GetSubDisplayInfo(0).displayRebuildRequest = true;
}

void QvWindow::RequestRestore() {
  QvDisplayEx* display = Display();
  if (display != nullptr && display->IsOpened()) display->GetSubDisplayInfo(0).surfaceRestoreRequest = true;
}

// ---------------------------------------------------------------------------
// CDisplayWindow

void QvWindow::Show() {
  if (!m_fullScreen) {
    show();
    return;
  }
  // The screen's whole size, whatever size was asked for.
  QScreen* screen = ScreenAt(m_screen);
  // The index is resolved again here, so a screen unplugged since construction falls back to the
  // primary one. Setting the geometry first puts the window on that screen before it goes full
  // screen.
  setGeometry(screen->geometry());
  showFullScreen();
}

// For a window, move() places the corner of its frame, while resize() below sets the client area
// without the frame.
void QvWindow::Move(int32_t x, int32_t y) { move(x, y); }

void QvWindow::ResizeClient(uint32_t width, uint32_t height) {
  resize(static_cast<int>(width), static_cast<int>(height));
}

void QvWindow::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

std::string QvWindow::GetTitle() const { return windowTitle().toStdString(); }

uint32_t QvWindow::GetShowState(ShowState& state) const {
  const Qt::WindowStates states = windowState();
  // Minimised is tested first because Qt keeps both flags on a maximised window that is then
  // minimised. A full-screen window with neither flag reads as Normal.
  if (states & Qt::WindowMinimized) {
    state = ShowState::Minimized;
  } else if (states & Qt::WindowMaximized) {
    state = ShowState::Maximized;
  } else {
    state = ShowState::Normal;
  }
  return 0;
}

uint32_t QvWindow::SetShowState(ShowState state) {
  switch (state) {
    case ShowState::Maximized:
      showMaximized();
      break;
    case ShowState::Minimized:
      showMinimized();
      break;
    case ShowState::Normal:
      showNormal();
      break;
  }
  return 0;
}

// A second call does nothing. Hiding takes the window off the screen at once, although the widget
// object lives on for a while after the notice.
void QvWindow::Destroy() {
  if (!Exists()) return;
  hide();
  ReportGone();
}

// ---------------------------------------------------------------------------
// Events

void QvWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // As the system's window destruction does: the display closes itself.
  if (Exists()) ReportGone();
}

// The position in the event is that of the client area, without the frame, so it can differ from
// what was given to Move().
void QvWindow::moveEvent(QMoveEvent* event) {
  DisplayWindowWidget::moveEvent(event);
  if (QvDisplayEx* display = Display()) display->OnMove(event->pos().x(), event->pos().y());
}

void QvWindow::resizeEvent(QResizeEvent* event) {
  DisplayWindowWidget::resizeEvent(event);
  // The request is raised before OnSize, so the display finds it already set when it handles the
  // new size.
  if (m_fullScreen && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) RequestRestore();
  if (QvDisplayEx* display = Display()) display->OnSize(event->size().width(), event->size().height());
}

void QvWindow::paintEvent(QPaintEvent* event) {
  // A lost focus becomes a restore request only here, at the next paint and ahead of the base
  // class's painting. Clearing the mark first makes one loss raise one request, however many
  // paints follow.
  if (m_focusLost) {
    m_focusLost = false;
    RequestRestore();
  }
  DisplayWindowWidget::paintEvent(event);
}

void QvWindow::focusOutEvent(QFocusEvent* event) {
  m_focusLost = true;
  DisplayWindowWidget::focusOutEvent(event);
}

void QvWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) RequestRestore();
  DisplayWindowWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------
// Input

void QvWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends a double click in place of the second press; the release that follows still reaches
  // LeftRelease.
  if (event->button() == Qt::LeftButton && Display() != nullptr) {
    const QPoint at = event->position().toPoint();
    m_input.LeftDoubleClick(at.x(), at.y());
  }
  DisplayWindowWidget::mouseDoubleClickEvent(event);
}

void QvWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && Display() != nullptr) {
    const QPoint at = event->position().toPoint();
    m_input.LeftPress(at.x(), at.y());
  }
  DisplayWindowWidget::mousePressEvent(event);
}

void QvWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && Display() != nullptr) {
    const QPoint at = event->position().toPoint();
    m_input.LeftRelease(at.x(), at.y());
  }
  DisplayWindowWidget::mouseReleaseEvent(event);
}

void QvWindow::mouseMoveEvent(QMouseEvent* event) {
  if (Display() != nullptr) {
    const QPoint at = event->position().toPoint();
    // buttons() is the state held during the move; button() names no button for a move event.
    m_input.MouseMove(at.x(), at.y(), (event->buttons() & Qt::LeftButton) != 0);
  }
  DisplayWindowWidget::mouseMoveEvent(event);
}

void QvWindow::wheelEvent(QWheelEvent* event) {
  if (Display() != nullptr) {
    // The wheel position is taken on the screen and mapped back to this widget. The angle is in
    // eighths of a degree, so a common 15 degree notch gives 120, positive when turned away from
    // the user.
    const QPoint at = mapFromGlobal(event->globalPosition().toPoint());
    m_input.Wheel(at.x(), at.y(), event->angleDelta().y());
  }
  DisplayWindowWidget::wheelEvent(event);
}

void QvWindow::keyPressEvent(QKeyEvent* event) {
  if (Display() != nullptr) {
    // Qt gives a digit the same key code on the pad and on the main row, so the keypad modifier is
    // passed along to tell them apart. A result of 0 is not handed on.
    const uint32_t key =
        DisplayWindowInput::VirtualKeyOf(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
    if (key != 0 && m_input.KeyDown(key) == DisplayWindowInput::KeyAction::Close) {
      // A close request, handled at the next turn of the event loop.
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
  }
  DisplayWindowWidget::keyPressEvent(event);
}

void QvWindow::contextMenuEvent(QContextMenuEvent* event) {
  DisplayWindowInput::Menu state;
  if (Display() == nullptr || !m_input.ContextMenuAt(event->pos().x(), event->pos().y(), !m_properties.isNull(),
                                                     state)) {
    return;
  }
  // At most one menu is kept. One that closed by itself has been deleted through WA_DeleteOnClose
  // and has left the pointer null, which delete accepts.
  delete m_menu.data();
  // Menu 122 (not focused) or 123 (focused): its one popup, "Main".
  auto* menu = new QMenu(QStringLiteral("Main"), this);
  menu->setObjectName(QStringLiteral("Main"));
  menu->setProperty("menuId", state.id);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool focused = state.id == DisplayWindowInput::MENU_FOCUSED;
  const auto item = [&](uint32_t id, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::number(id));
    // The handler outlives this call, so it copies id; the references of the outer lambda hold
    // only while the menu is being built.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
  };
  item(DisplayWindowInput::ID_FOCUS, focused ? QStringLiteral("Return") : QStringLiteral("Focus"))
      ->setEnabled(state.focusEnabled);
  menu->addSeparator();
  item(DisplayWindowInput::ID_ZOOM_FIT, QStringLiteral("Zoom Fit"));
  item(DisplayWindowInput::ID_ZOOM_FULL_RESOLUTION, QStringLiteral("Zoom 1:1"));
  item(DisplayWindowInput::ID_ZOOM_IN, QStringLiteral("Zoom In"));
  item(DisplayWindowInput::ID_ZOOM_OUT, QStringLiteral("Zoom Out"));
  item(DisplayWindowInput::ID_ZOOM_USER, QStringLiteral("Zoom User..."));
  menu->addSeparator();
  item(DisplayWindowInput::ID_RECENTER, QStringLiteral("Recenter"));
  QAction* lock = item(DisplayWindowInput::ID_LOCK_ON_CENTER, QStringLiteral("Lock on center"));
  lock->setCheckable(true);
  // Setting the check mark here emits toggled, not triggered, so no command runs.
  lock->setChecked(state.lockChecked);
  menu->addSeparator();
  item(DisplayWindowInput::ID_RESIZE_WINDOW, QStringLiteral("Resize &window"))->setEnabled(state.resizeEnabled);
  menu->addSeparator();
  item(DisplayWindowInput::ID_BACKGROUND, QStringLiteral("Background..."));
  menu->addSeparator();
  item(DisplayWindowInput::ID_PROPERTIES, QStringLiteral("Properties..."))->setEnabled(state.propertiesEnabled);
  m_menu = menu;
  activateWindow();
  // popup() returns at once, so a choice arrives later through OnCommand, which tests the display
  // anew.
  menu->popup(event->globalPos());
}

// ---------------------------------------------------------------------------
// Commands and dialogs

QvProperties* QvWindow::Properties() const { return m_properties.data(); }

QMenu* QvWindow::ContextMenu() const { return m_menu.data(); }

// A command still queued when the window is destroyed is dropped, as this is its context object.
// The queue also lets the properties dialog ask for its own deletion without being deleted inside
// its own handler.
void QvWindow::PostCommand(uint32_t id) {
  QMetaObject::invokeMethod(this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}

void QvWindow::OnCommand(uint32_t id) {
  if (Display() == nullptr) return;
  switch (m_input.Command(id)) {
    case DisplayWindowInput::Dialog::ZoomRatio:
      ZoomUser();
      break;
    case DisplayWindowInput::Dialog::Background:
      PickBackground();
      break;
    case DisplayWindowInput::Dialog::Properties:
      OpenProperties();
      break;
    case DisplayWindowInput::Dialog::CloseProperties:
      // A repeated close command finds the pointer null, and deleting null does nothing.
      delete m_properties.data();
      break;
    case DisplayWindowInput::Dialog::None:
      break;
  }
}

void QvWindow::ZoomUser() {
  QvDisplayEx* display = Display();
  // Copied before the dialog runs, so the ratio goes to the sub-display the command was meant for,
  // even if the command sub-display changes meanwhile.
  const uint16_t sub = m_input.CommandSubDisplay();
  double ratio = 0;
  if (display->GetZoomRatio(sub, ratio) != 0) return;
  QvZoomRatioDialog dialog(ratio, this);
  const QPointer<QvWindow> alive(this);
  // The modal loop handles events, so the window may be deleted or the display closed during it.
  // The order counts: alive is tested before Display() touches this object.
  if (qv::ui::Ui().RunModal(dialog) != QDialog::Accepted || alive.isNull() || Display() == nullptr) return;
  Display()->ZoomRatio(sub, dialog.Ratio());
}

void QvWindow::PickBackground() {
  unsigned char red = 0, green = 0, blue = 0;
  Display()->GetBackgroundColor(red, green, blue);
  QColor chosen;
  const QPointer<QvWindow> alive(this);
  // Cancelling leaves the colour as it was; the tests after the modal loop are those of ZoomUser.
  if (!qv::ui::Ui().GetColor(this, QColor(red, green, blue), chosen) || alive.isNull() || Display() == nullptr) return;
  Display()->SetBackgroundColor(static_cast<unsigned char>(chosen.red()), static_cast<unsigned char>(chosen.green()),
                                static_cast<unsigned char>(chosen.blue()));
}

// While a dialog is open, a further command leaves it as it is. The dialog reads the hover field
// through a pointer into m_input, so it must not outlive this window.
void QvWindow::OpenProperties() {
  if (!m_properties.isNull()) return;
  // Modeless, with the display window's owner as its parent.
  m_properties = new QvProperties(*this, *Display(), m_input.HoverField(), parentWidget());
  m_properties->show();
}
