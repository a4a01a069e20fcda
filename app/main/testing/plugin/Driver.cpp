/*
 * Runs a test script inside the program's own window thread: the constructor reads the steps, a
 * timer ticks through them, and one tick handles at most one step. Run looks at the widgets and
 * answers done, waiting or failed; a waiting step is simply tried again at the next tick, so
 * nothing here blocks the event loop. Input such as clicks and keys is queued to run after the
 * tick, and m_acting counts what is still being handled, which wait-done reads. A failed step logs
 * its reason, takes screenshots and ends the process.
 */
#include "Driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <QTreeView>
#include <QWindow>
#include <memory>

namespace tachyra::testing {

namespace {

// One step per tick at most, so a script of 20 steps takes about a second even when each passes at
// its first check.
constexpr int kTickMs = 50;
constexpr int kDefaultLimitMs = 20000;
constexpr int kFailedStatus = 3;

// Returns the text as the widget stores it, so a button's accelerator mark stays in: a button set
// up as "&Save" compares equal to "&Save", not to "Save". Other kinds of widget give their window
// title. The widget must not be null.
QString TextOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
  return w->windowTitle();
}

// Lets a script name a button by what is seen: "&Yes" becomes "Yes". Each ampersand goes, a
// doubled one included.
QString WithoutAccelerator(QString text) { return text.remove('&'); }

// With several boxes visible, the first in Qt's list of top-level widgets is returned, and that
// list has no promised order.
QMessageBox* ShownBox() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) return box;
  }
  return nullptr;
}

// The names of the windows shown: the object name, else the class; tips
// and pop-ups (menus, completers) aside.
QStringList ShownWindows() {
  QStringList names;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup) continue;
    names << (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
  }
  // Sorted so that the comparison in wait-only-shown does not depend on the order of creation.
  // Equal names are kept, so two windows of one class without object names must be listed twice.
  names.sort();
  return names;
}

// The position counts the verb as 0: for "wait-shown frmMain 500" position 2 gives 500. A missing
// argument, one that is no number, and zero or less give the default of 20000.
int LimitOf(const QStringList& step, int position) {
  bool ok = false;
  const int limit = step.size() > position ? step[position].toInt(&ok) : 0;
  return ok && limit > 0 ? limit : kDefaultLimitMs;
}

}  // namespace

Driver::Driver(const QString& scriptFile) {
  m_folder = qEnvironmentVariable("QV_SCREENSHOT_DIR", QDir::currentPath());
  // The folder must exist before the first Log or Screenshot, and the failure just below already
  // uses both.
  QDir().mkpath(m_folder);
  QFile file(scriptFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    Fail("cannot read the script " + scriptFile);
    return;
  }
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    // Blank lines and comments are dropped here, so step numbers in the log count only real steps,
    // not lines of the script.
    if (!line.isEmpty() && !line.startsWith('#')) m_steps.push_back(line);
  }
  Log(QString("script %1: %2 steps").arg(scriptFile).arg(m_steps.size()));
  connect(&m_timer, &QTimer::timeout, this, &Driver::Tick);
  // Started last, once the steps are in place. Ticks come only when the event loop runs, so a
  // script may be loaded before any window exists.
  m_timer.start(kTickMs);
}

// The file is opened and closed for each line, so the lines written so far are on disk when Fail
// ends the process without the usual clean-up. The line goes to stderr even if the file cannot be
// opened.
void Driver::Log(const QString& line) {
  QFile log(m_folder + "/driver.log");
  if (log.open(QIODevice::Append | QIODevice::Text)) {
    log.write((line + "\n").toUtf8());
  }
  std::fprintf(stderr, "driver: %s\n", line.toUtf8().constData());
}

// Saves the whole screen as NAME.png and, besides, each visible top-level window that has an
// object name as NAME-OBJECTNAME.png. The window pictures are rendered by the widgets themselves,
// so they show a window that another one covers on the screen.
void Driver::Screenshot(const QString& name) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // A platform that does not allow screen grabs gives a null picture; only the window pictures are
  // saved then.
  QPixmap shot = screen != nullptr ? screen->grabWindow(0) : QPixmap();
  if (!shot.isNull()) Save(shot, name);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && !w->objectName().isEmpty()) Save(w->grab(), name + "-" + w->objectName());
  }
}

void Driver::Save(const QPixmap& picture, const QString& name) {
  const QString file = m_folder + "/" + name + ".png";
  if (!picture.save(file, "PNG")) {
    Log("screenshot " + name + ": not saved");
    return;
  }
  // Read back by the image reader, as anyone opening it would.
  QImageReader reader(file);
  const QImage image = reader.read();
  if (image.isNull()) {
    Log("screenshot " + name + ": unreadable (" + reader.errorString() + ")");
    return;
  }
  // Samples every third pixel of every third row against the top left one and stops at the first
  // difference. A detail that lies only between the samples, such as a single dot at (1, 1), still
  // counts as one colour.
  bool oneColour = true;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height() && oneColour; y += 3) {
    for (int x = 0; x < image.width() && oneColour; x += 3) oneColour = image.pixel(x, y) == first;
  }
  Log(QString("screenshot %1: %2 x %3, %4").arg(name).arg(image.width()).arg(image.height())
          .arg(oneColour ? "one colour" : "several colours"));
}

// Does not return: the process ends here, so callers need not undo any state. The number is the
// step's index plus one, padded to two digits: index 4 gives "05" and the picture failed-05.png.
// An unreadable script is reported as step 01 with an empty step text.
void Driver::Fail(const QString& why) {
  // Stopped first so that no further step can start if events run while the pictures are taken.
  m_timer.stop();
  const QString number = QString("%1").arg(m_index + 1, 2, 10, QChar('0'));
  Log(QString("step %1 failed: %2 (%3)").arg(number, m_index < m_steps.size() ? m_steps[m_index] : "", why));
  Screenshot("failed-" + number);
  // _exit skips destructors, exit handlers and the flushing of stdio, so buffered output would be
  // lost without this.
  std::fflush(nullptr);
  ::_exit(kFailedStatus);
}

// Finds visible windows only, so a hidden window is the same as a missing one to the callers.
QWidget* Driver::Window(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name && w->isVisible()) return w;
  }
  return nullptr;
}

// Null means either that the window is not shown or that it has no child of that name. The child
// itself may be hidden or disabled; the steps check that where it matters.
QWidget* Driver::Control(const QString& window, const QString& name) {
  QWidget* w = Window(window);
  return w != nullptr ? w->findChild<QWidget*>(name) : nullptr;
}

QWidget* Driver::Focused() {
  // A completer's list that pops up while a name is typed leaves the focus
  // in the box of the active window.
  if (QWidget* focused = QApplication::focusWidget()) return focused;
  QWidget* active = QApplication::activeWindow();
  return active != nullptr ? active->focusWidget() : nullptr;
}

// Posts the release first and then delivers the press directly. If a handler of the press runs an
// event loop, for instance by opening a modal dialog, the release arrives in that loop; otherwise
// it arrives when control is back in the main loop. eventFilter then completes the click.
void Driver::Click(QWidget* target) {
  const QPoint at = target->rect().center();
  const QPointF global = target->mapToGlobal(QPointF(at));
  // The pointer is about to be overwritten, and eventFilter recognises only the latest release.
  // Without giving back the older one's count, m_acting would stay above zero and wait-done would
  // run into its limit.
  if (m_pendingRelease != nullptr) --m_acting;  // a release never delivered
  ++m_acting;
  // Must be allocated on the heap, since postEvent takes ownership and the event loop deletes it.
  auto* release = new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                                  Qt::NoModifier);
  m_pendingRelease = release;
  m_releaseTarget = target;
  target->installEventFilter(this);
  QCoreApplication::postEvent(target, release);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&press);  // the press moves the focus, as the window system's does
  QApplication::instance()->notify(target, &press);
}

bool Driver::eventFilter(QObject* watched, QEvent* event) {
  // Compares addresses only, so the pending event is not read here. Every other event of the
  // control passes through untouched.
  if (event != m_pendingRelease || watched != m_releaseTarget) return false;
  // The queued release: handled here, so that the count holds until the
  // program's handlers of it have returned.
  m_pendingRelease = nullptr;
  // The filter and the pending pointer are cleared before the copy is sent, so that a new click
  // made from a handler of the release starts from a clean state.
  watched->removeEventFilter(this);
  // A copy is sent because the queued event belongs to Qt, which deletes it after delivery.
  // Returning true below keeps the original from the control, so it sees one release and not two.
  const std::unique_ptr<QEvent> copy(event->clone());
  QSpontaneKeyEvent::setSpontaneous(copy.get());
  QApplication::instance()->notify(watched, copy.get());
  // Reached only after the handlers have returned. A release that opens a modal dialog therefore
  // keeps wait-done waiting until that dialog closes.
  --m_acting;
  return true;
}

// Activation goes through the window system and takes effect later, so false means "asked, try
// again at the next tick" and not a failure.
bool Driver::Activate(QWidget* control) {
  QWidget* window = control->window();
  if (window->isActiveWindow()) return true;
  window->activateWindow();
  window->raise();
  return false;
}

void Driver::Tick() {
  // The busy flag turns away a tick that arrives while a step is running events of its own, for
  // example during a grab. After the last step the timer runs on, but nothing is done.
  if (m_busy || m_index >= m_steps.size()) return;
  m_busy = true;
  // The guarded pointer turns null when the control is destroyed, and Qt drops the events posted
  // to it. eventFilter will not come for that release, so its count is given back here.
  if (m_pendingRelease != nullptr && m_releaseTarget == nullptr) {
    // The clicked control went before its release came (deleted with it).
    m_pendingRelease = nullptr;
    --m_acting;
  }
  // The first step's time starts with the first tick, not with the constructor, so the program's
  // start-up before its event loop does not use up the limit.
  if (!m_started) {
    m_started = true;
    m_stepStart = std::chrono::steady_clock::now();
  }
  // Splits as a command line does: click frmMain "Save all" gives three parts, the last one
  // without its quotes.
  const QStringList step = QProcess::splitCommand(m_steps[m_index]);
  QString why;
  Outcome outcome = step.isEmpty() ? Outcome::Failed : Outcome::Waiting;
  // A box fails any other step at once, even a sleep, because it would otherwise block the windows
  // until some later wait timed out with a misleading reason.
  if (!step.isEmpty() && step[0] != "answer" && ShownBox() != nullptr) {
    outcome = Outcome::Failed;
    why = "an unanswered message box: " + ShownBox()->text();
  } else if (!step.isEmpty()) {
    outcome = Run(step, why);
  }
  if (outcome == Outcome::Failed) Fail(why);
  if (outcome == Outcome::Done) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_stepStart).count();
    Log(QString("step %1 passed (%2 ms): %3").arg(m_index + 1, 2, 10, QChar('0')).arg(ms).arg(m_steps[m_index]));
    ++m_index;
    // Phase and start time belong to one step; a phase left at 1 would make the next "type" skip
    // its click.
    m_phase = 0;
    m_stepStart = std::chrono::steady_clock::now();
    if (m_index == m_steps.size()) Log("script done");
  }
  m_busy = false;
}

// Called again at each tick while it answers Waiting, so a step must look its widgets up anew and
// may queue input only on the way to Done, or guarded by m_phase. On Failed, the reason is left in
// why.
Driver::Outcome Driver::Run(const QStringList& s, QString& why) {
  const QString& verb = s[0];
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_stepStart).count();
  // Callers test their condition first and come here only when it does not hold, so a condition
  // met at the last moment still passes. With a limit of 500, a check at 480 ms waits on and one
  // at 530 ms fails.
  auto waiting = [&](int limit, const QString& what) {
    if (waited < limit) return Outcome::Waiting;
    why = what + QString(" (after %1 ms)").arg(waited);
    return Outcome::Failed;
  };
  // The count includes the verb: need(3) asks for the verb and two arguments.
  auto need = [&](int count) {
    if (s.size() >= count) return true;
    why = "too few arguments";
    return false;
  };
  if (verb == "sleep") {
    if (!need(2)) return Outcome::Failed;
    // Checked at ticks only, so a sleep of 120 passes at about 150 ms. Text that is no number
    // counts as 0 and passes at once.
    return waited >= s[1].toInt() ? Outcome::Done : Outcome::Waiting;
  }
  if (verb == "screenshot") {
    if (!need(2)) return Outcome::Failed;
    Screenshot(s[1]);
    return Outcome::Done;
  }
  if (verb == "wait-shown") {
    if (!need(2)) return Outcome::Failed;
    return Window(s[1]) != nullptr ? Outcome::Done : waiting(LimitOf(s, 2), s[1] + " not shown");
  }
  if (verb == "wait-done") {
    // Counts queued actions as well as undelivered releases, so it passes only when the input of
    // the earlier steps has been handled completely.
    return m_acting == 0 ? Outcome::Done : waiting(LimitOf(s, 1), "the program still handles a step before");
  }
  if (verb == "wait-gone") {
    if (!need(2)) return Outcome::Failed;
    return Window(s[1]) == nullptr ? Outcome::Done : waiting(LimitOf(s, 2), s[1] + " still shown");
  }
  if (verb == "wait-hidden") {
    if (!need(3)) return Outcome::Failed;
    QWidget* c = Control(s[1], s[2]);
    // A control whose window is not shown, or that cannot be found, counts as hidden too.
    return c == nullptr || !c->isVisible() ? Outcome::Done : waiting(LimitOf(s, 3), s[2] + " still shown");
  }
  if (verb == "wait-visible") {
    if (!need(3)) return Outcome::Failed;
    QWidget* c = Control(s[1], s[2]);
    return c != nullptr && c->isVisible() ? Outcome::Done : waiting(LimitOf(s, 3), s[2] + " not shown");
  }
  if (verb == "wait-picture") {
    if (!need(3)) return Outcome::Failed;
    QWidget* c = Control(s[1], s[2]);
    // A missing control or one without this property gives 0 and so counts as showing no frame.
    const qlonglong source = c != nullptr ? c->property("SourcePointer").toLongLong() : 0;
    return source != 0 ? Outcome::Done : waiting(LimitOf(s, 3), s[2] + " shows no frame");
  }
  if (verb == "mark") {
    if (!need(2)) return Outcome::Failed;
    m_marks[s[1]] = std::chrono::steady_clock::now();
    return Outcome::Done;
  }
  if (verb == "figure") {
    if (!need(3)) return Outcome::Failed;
    // Checked first because the map's index operator would add an entry with a default time and
    // give a meaningless figure.
    if (!m_marks.contains(s[1])) {
      why = "no mark " + s[1];
      return Outcome::Failed;
    }
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - m_marks[s[1]];
    Log(QString("figure %1: %2 s, %3").arg(s[1]).arg(since.count(), 0, 'f', 1).arg(s[2]));
    return Outcome::Done;
  }
  if (verb == "wait-enabled") {
    if (!need(3)) return Outcome::Failed;
    QWidget* c = Control(s[1], s[2]);
    return c != nullptr && c->isEnabled() ? Outcome::Done : waiting(LimitOf(s, 3), s[2] + " not enabled");
  }
  if (verb == "wait-colour") {
    // The control's text colour, as a colour value 0x00BBGGRR.
    if (!need(4)) return Outcome::Failed;
    QWidget* c = Control(s[1], s[2]);
    // Base 0 accepts the 0x prefix. The lowest byte is red: 0x0000FF means pure red and 0xFF0000
    // pure blue.
    const uint32_t value = s[3].toUInt(nullptr, 0);
    const QColor wanted(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                        static_cast<int>((value >> 16) & 0xFF));
    const QColor shown = c != nullptr ? c->palette().color(QPalette::WindowText) : QColor();
    if (c != nullptr && c->isVisible() && shown.rgb() == wanted.rgb()) return Outcome::Done;
    return waiting(LimitOf(s, 4), s[2] + " is " + shown.name());
  }
  if (verb == "wait-text") {
    if (!need(4)) return Outcome::Failed;
    QWidget* c = Control(s[1], s[2]);
    const QString text = c != nullptr ? TextOf(c) : QString("(no control)");
    if (c != nullptr && c->isVisible() && text == s[3]) return Outcome::Done;
    return waiting(LimitOf(s, 4), s[2] + " shows \"" + text + "\"");
  }
  if (verb == "click") {
    if (!need(3)) return Outcome::Failed;
    QWidget* c = Control(s[1], s[2]);
    if (c == nullptr || !c->isVisible() || !c->isEnabled()) return waiting(kDefaultLimitMs, s[2] + " cannot be clicked");
    // The control may be destroyed between this tick and the queued action; the guarded pointer is
    // null then and the click is left out.
    QPointer<QWidget> target(c);
    Later([this, target] {
      if (target) Click(target);
    });
    return Outcome::Done;
  }
  if (verb == "wait-row") {
    // A row of a grid with this text in one of its cells.
    if (!need(4)) return Outcome::Failed;
    auto* grid = qobject_cast<QTableWidget*>(Control(s[1], s[2]));
    for (int r = 0; grid != nullptr && grid->isVisible() && r < grid->rowCount(); ++r) {
      for (int col = 0; col < grid->columnCount(); ++col) {
        QTableWidgetItem* item = grid->item(r, col);
        // A cell that was never filled has no item, hence the null check.
        if (item != nullptr && item->text() == s[3]) return Outcome::Done;
      }
    }
    return waiting(LimitOf(s, 4), "no row \"" + s[3] + "\" in " + s[2]);
  }
  if (verb == "double-click") {
    if (!need(4)) return Outcome::Failed;
    auto* grid = qobject_cast<QTableWidget*>(Control(s[1], s[2]));
    int row = -1;
    for (int r = 0; grid != nullptr && r < grid->rowCount() && row < 0; ++r) {
      for (int col = 0; col < grid->columnCount(); ++col) {
        QTableWidgetItem* item = grid->item(r, col);
      if (item != nullptr && item->text() == s[3]) row = r;
      }
    }
    if (row < 0) return waiting(LimitOf(s, 4), "no row \"" + s[3] + "\" in " + s[2]);
    // The row is found by a text in any column, but the click goes to the cell in column 1. The
    // rectangle is in viewport coordinates, which is why the viewport gets the mouse events.
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    QPointer<QWidget> viewport(grid->viewport());
    Later([viewport, at] {
      if (!viewport) return;
      QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
      // Tested again because a handler of the single click may have closed the window.
      if (viewport) QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    });
    return Outcome::Done;
  }
  if (verb == "type") {
    // Typed as an operator types: a click into the box (its window active
    // first), the whole text selected with Ctrl+A and typed over, each
    // character a key event on the focused widget.
    if (!need(4)) return Outcome::Failed;
    QWidget* c = Control(s[1], s[2]);
    if (c == nullptr || !c->isVisible() || !c->isEnabled()) return waiting(LimitOf(s, 4), s[2] + " cannot be reached");
    // The first pass queues the click and moves to phase 1; later ticks wait for the focus and
    // then queue the keys. Both share one time limit, as m_stepStart is not reset in between.
    if (m_phase == 0) {
      if (!Activate(c)) return waiting(LimitOf(s, 4), s[1] + " is not the active window");
      QPointer<QWidget> target(c);
      Later([this, target] {
        if (target) Click(target);
      });
      m_phase = 1;
      return Outcome::Waiting;
    }
    // The keys once the window has handled what the click set off (a box
    // that selects its text when it gets the focus), as an operator's hands
    // leave it time to: a later tick, with the focus in the box. (The steps
    // before may still count as acting: a click that opened a modal dialog
    // returns when it closes.)
    QWidget* focused = c->window()->focusWidget();
    // The focus may sit in a child of the named control, such as the line edit inside an editable
    // combo box; the keys then go to that child.
    if (focused != c && !c->isAncestorOf(focused))
      return waiting(LimitOf(s, 4), s[2] + " has not got the focus");
    QPointer<QWidget> target(focused);
    const QString text = s[3];
    Later([target, text] {
      if (!target) return;
      QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(target, text);
    });
    return Outcome::Done;
  }
  if (verb == "press") {
    // A key on the focused widget, named as a key sequence names it
    // ("Return", "Tab").
    if (!need(2)) return Outcome::Failed;
    const QKeySequence sequence(s[1]);
    if (sequence.isEmpty()) {
      why = "no key \"" + s[1] + "\"";
      return Outcome::Failed;
    }
    if (Focused() == nullptr) return waiting(LimitOf(s, 2), "no widget has the focus");
    const QKeyCombination combination = sequence[0];
    Later([combination] {
      // The focus is looked up again, since it may have moved since the check in the tick. Only
      // the first combination of a sequence is sent.
      if (QWidget* focused = Focused()) QTest::keyClick(focused, combination.key(), combination.keyboardModifiers());
    });
    return Outcome::Done;
  }
  if (verb == "type-focused") {
    // Keys on whatever has the focus, as an operator types on after a Tab.
    if (!need(2)) return Outcome::Failed;
    if (Focused() == nullptr) return waiting(LimitOf(s, 2), "no widget has the focus");
    const QString text = s[1];
    Later([text] {
      for (QChar c : text) {
        // Looked up for each character, because handling one may move the focus or destroy the
        // widget that had it.
        if (QWidget* focused = Focused()) QTest::keyClicks(focused, QString(c));
      }
    });
    return Outcome::Done;
  }
  if (verb == "keep-picture" || verb == "wait-picture-changed") {
    if (!need(4)) return Outcome::Failed;
    QWidget* c = Control(s[2], s[3]);
    if (c == nullptr || !c->isVisible()) return waiting(LimitOf(s, 4), s[3] + " not shown");
    const QImage shown = c->grab().toImage();
    if (verb == "keep-picture") {
      m_pictures[s[1]] = shown;
      return Outcome::Done;
    }
    if (!m_pictures.contains(s[1])) {
      why = "no picture kept as " + s[1];
      return Outcome::Failed;
    }
    // Images of different sizes are unequal, so a resized control counts as changed even if its
    // content looks the same.
    return shown != m_pictures[s[1]] ? Outcome::Done : waiting(LimitOf(s, 4), s[3] + " shows the picture " + s[1]);
  }
  if (verb == "wait-only-shown") {
    if (!need(2)) return Outcome::Failed;
    QStringList wanted = s.mid(1);
    bool limited = false;
    // A last argument that reads as a number is the limit, so a window name made of digits cannot
    // stand last. Unlike in LimitOf, zero is taken as it is: the first check that does not match
    // fails.
    const int limit = wanted.last().toInt(&limited);
    if (limited) wanted.removeLast();
    wanted.sort();
    const QStringList shown = ShownWindows();
    if (shown == wanted) return Outcome::Done;
    return waiting(limited ? limit : kDefaultLimitMs, "shown: " + shown.join(' '));
  }
  if (verb == "click-item") {
    // A click on the entry of a list box with this text.
    if (!need(4)) return Outcome::Failed;
    auto* list = qobject_cast<QListWidget*>(Control(s[1], s[2]));
    const auto found = list != nullptr ? list->findItems(s[3], Qt::MatchExactly) : QList<QListWidgetItem*>();
    if (found.isEmpty() || !list->isVisible()) return waiting(LimitOf(s, 4), "no item \"" + s[3] + "\" in " + s[2]);
    // Scrolled first, because the item's rectangle is relative to the viewport and changes with
    // the scroll position.
    list->scrollToItem(found.first());
    const QPoint at = list->visualItemRect(found.first()).center();
    QPointer<QWidget> viewport(list->viewport());
    Later([viewport, at] {
      if (viewport) QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    });
    return Outcome::Done;
  }
  if (verb == "key") {
    // A key pressed on the control (with the focus on it), named as a key
    // sequence names it: "Home", "End", "Ctrl+S".
    if (!need(4)) return Outcome::Failed;
    QWidget* c = Control(s[1], s[2]);
    if (c == nullptr || !c->isVisible() || !c->isEnabled()) return waiting(kDefaultLimitMs, s[2] + " cannot be reached");
    const QKeySequence sequence(s[3]);
    if (sequence.isEmpty()) {
      why = "no key \"" + s[3] + "\"";
      return Outcome::Failed;
    }
    const QKeyCombination combination = sequence[0];
    QPointer<QWidget> target(c);
    Later([target, combination] {
      if (!target) return;
      // The focus is set directly, without a click, so the control's mouse handlers do not run.
      target->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    });
    return Outcome::Done;
  }
  if (verb == "wait-value") {
    // A slider's value: a number, "min" or "max" (the slider's own ends).
    if (!need(4)) return Outcome::Failed;
    auto* slider = qobject_cast<QAbstractSlider*>(Control(s[1], s[2]));
    if (slider == nullptr) return waiting(LimitOf(s, 4), s[2] + " is no slider");
    int wanted = s[3] == "min" ? slider->minimum() : s[3] == "max" ? slider->maximum() : s[3].toInt();
    // Replaces the value parsed above: with a maximum of 10, "max-2" gives 8.
    if (s[3].startsWith("max-")) wanted = slider->maximum() - s[3].mid(4).toInt();
    if (slider->value() != wanted) {
      return waiting(LimitOf(s, 4), QString("%1 at %2 (%3 .. %4)").arg(s[2]).arg(slider->value())
                                        .arg(slider->minimum()).arg(slider->maximum()));
    }
    Log(QString("%1 at %2 (%3 .. %4)").arg(s[2]).arg(slider->value()).arg(slider->minimum()).arg(slider->maximum()));
    return Outcome::Done;
  }
  if (verb == "choose-folder") {
    // A folder of a folder tree clicked and double-clicked with the mouse,
    // once the tree has read it and scrolled it into view.
    if (!need(4)) return Outcome::Failed;
    auto* view = qobject_cast<QTreeView*>(Control(s[1], s[2]));
    auto* model = view != nullptr ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
    // The file system model reads folders in the background, so an index or its rectangle may not
    // be valid at the first ticks; the step repeats the lookup and the scrolling until the
    // folder's centre lies in the viewport.
    const QModelIndex index = model != nullptr ? model->index(s[3]) : QModelIndex();
    if (!index.isValid()) return waiting(LimitOf(s, 4), "no folder \"" + s[3] + "\" in " + s[2]);
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    if (!rect.isValid() || !view->viewport()->rect().contains(rect.center()))
      return waiting(LimitOf(s, 4), "the folder \"" + s[3] + "\" is not in view");
    QPointer<QWidget> viewport(view->viewport());
    const QPoint at = rect.center();
    Later([viewport, at] {
      if (viewport) QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
      if (viewport) QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    });
    return Outcome::Done;
  }
  if (verb == "trigger") {
    if (!need(3)) return Outcome::Failed;
    QWidget* w = Window(s[1]);
    QAction* action = w != nullptr ? w->findChild<QAction*>(s[2]) : nullptr;
    if (action == nullptr || !action->isEnabled()) return waiting(kDefaultLimitMs, s[2] + " cannot be triggered");
    QPointer<QAction> target(action);
    // Triggers the action directly, without opening its menu. Queued because a handler that opens
    // a modal dialog would otherwise hold up the tick, and with it the steps meant for that
    // dialog.
    Later([target] {
      if (target) target->trigger();
    });
    return Outcome::Done;
  }
  if (verb == "answer") {
    if (!need(2)) return Outcome::Failed;
    QMessageBox* box = ShownBox();
    if (box == nullptr) return waiting(LimitOf(s, 2), "no message box");
    // A box that is shown without the wanted button fails at once, as waiting would not be
    // expected to add one.
    for (QAbstractButton* button : box->buttons()) {
      if (WithoutAccelerator(button->text()) == s[1]) {
        Log("box: " + box->text());
        QPointer<QAbstractButton> target(button);
        Later([target] {
          if (target) QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        });
        return Outcome::Done;
      }
    }
    why = "no button \"" + s[1] + "\" in the box \"" + box->text() + "\"";
    return Outcome::Failed;
  }
  if (verb == "emulator") {
    if (!need(2)) return Outcome::Failed;
    const QByteArray fifo = qgetenv("QV_EMULATOR_CONTROL");
    // Without O_NONBLOCK, opening a FIFO for writing would block the window thread until a reader
    // appears; with it, the open fails at once when there is none.
    const int fd = fifo.isEmpty() ? -1 : ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
      why = "no emulator control";
      return Outcome::Failed;
    }
    const QByteArray line = (s.mid(1).join(' ') + "\n").toUtf8();
    // A line written only in part counts as a failure too.
    const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
    ::close(fd);
    if (!written) why = "the emulator took no line";
    return written ? Outcome::Done : Outcome::Failed;
  }
  // A misspelt verb ends the script at once instead of running into a time limit.
  why = "unknown step";
  return Outcome::Failed;
}

}  // namespace tachyra::testing
