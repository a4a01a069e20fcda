#pragma once

#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdio>

class QPixmap;
class QWidget;

namespace tachyra::testing {

// Test equipment: drives the program's windows by a script, one step a
// line ("#" comments), each checked every 50 ms on the window thread until
// it is done or its time limit (the last argument of the waits, ms) runs
// out. Windows and controls are found by their names. Steps:
//   wait-shown WINDOW [MS]            wait-hidden WINDOW CONTROL [MS]
//   wait-text WINDOW CONTROL TEXT [MS]  wait-enabled WINDOW CONTROL [MS]
//   wait-colour WINDOW CONTROL 0xBBGGRR [MS] (the text colour)
//   click WINDOW CONTROL              (a press with its release queued
//                                     behind it, as the window system
//                                     queues a quick click's release)
//   double-click WINDOW GRID ROWTEXT [MS]
//   trigger WINDOW MENUITEM           answer BUTTONTEXT [MS]
//   type WINDOW CONTROL TEXT [MS]     (a click into the box, then, once
//                                     it has the focus, Ctrl+A and the
//                                     text as key events on the focus)
//   press KEY [MS]                    (a key on the focused widget)
//   type-focused TEXT [MS]            (the text as key events on the
//                                     focused widget, no click before)
//   click-item WINDOW LIST ITEM [MS]  (a click on a list box entry)
//   screenshot NAME                   sleep MS
//   emulator LINE                     (to the FIFO QV_EMULATOR_CONTROL)
//   key WINDOW CONTROL KEY            (a key sequence's name: Home, End)
//   wait-value WINDOW SLIDER N|min|max|max-N [MS]  wait-gone WINDOW [MS]
//   choose-folder WINDOW FOLDERTREE PATH [MS] (a click and a double click
//                                     on it with the mouse)
//   wait-done [MS]                    (the program's handlers of the steps
//                                     before have returned, e.g. a save
//                                     that lets the window thread run on)
//   wait-visible WINDOW CONTROL [MS]
//   wait-picture WINDOW CONTROL [MS]  (the picture control shows a frame:
//                                     its SourcePointer is set)
//   mark NAME                         figure NAME TEXT (the seconds since
//                                     the mark, a "figure" line of the log)
//   keep-picture NAME WINDOW CONTROL  (the control's pixels kept as NAME)
//   wait-picture-changed NAME WINDOW CONTROL [MS] (its pixels differ from
//                                     those kept as NAME)
//   wait-only-shown WINDOW... [MS]    (the windows shown are these, each
//                                     named by its name, else its class;
//                                     pop-ups and tips aside)
//   gap-start                         gap-check MS (the longest time
//                                     between two of the driver's ticks
//                                     since gap-start, a "gap" line of the
//                                     log; more than MS fails: the window
//                                     thread stalled)
//   emulator-process stop|continue|restart [MS] (the emulated interface's
//                                     process, its id in the file
//                                     QV_EMULATOR_PID_FILE: stopped, let go
//                                     on, or ended and started anew on the
//                                     same address by the road's runner;
//                                     restart waits for the new one)
// Texts with blanks stand in double quotes. A message box that comes while
// no "answer" step waits for it fails the step. Each step gets a line in
// QV_SCREENSHOT_DIR/driver.log, and so does each PNG read back; a failed one
// saves "failed-NN.png" and ends
// the program with status 3. User-interface thread only.
class Driver : public QObject {
  Q_OBJECT

 public:
  explicit Driver(const QString& scriptFile);

 private:
  enum class Outcome { Done, Waiting, Failed };
  void Tick();
  Outcome Run(const QStringList& step, QString& why);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Log(const QString& line);
  // A click as the window system delivers a quick one: the release already
  // queued while the press is handled (a handler of the press that lets
  // events run gets it before the press has reached the control). Counted
  // in m_acting until the program's handlers of the release have returned.
  void Click(QWidget* target);
  void Fail(const QString& why);
  void Screenshot(const QString& name);
  // Saves a PNG and reads it back, its size and whether it is of one
  // colour in driver.log.
  void Save(const QPixmap& picture, const QString& name);
  static QWidget* Window(const QString& name);
  static QWidget* Control(const QString& window, const QString& name);
  // True when the control's window is the active one; else asks for it.
  static bool Activate(QWidget* control);
  // The widget keys go to: the focus of the application or of its active
  // window.
  static QWidget* Focused();
  // Runs the action after the driver's tick has returned (a handler that
  // runs a loop must not run inside the tick); counted in m_acting until the
  // program's handlers of it have returned.
  template <typename F>
  void Later(F&& action) {
    ++m_acting;
    QTimer::singleShot(0, this, [this, act = std::forward<F>(action)]() mutable {
      act();
      --m_acting;
    });
  }

  QStringList m_steps;
  int m_index = 0;
  bool m_busy = false;
  int m_acting = 0;
  // How far a step of several moves has got (a click, then keys).
  int m_phase = 0;
  bool m_started = false;
  std::chrono::steady_clock::time_point m_stepStart;
  QMap<QString, std::chrono::steady_clock::time_point> m_marks;
  QMap<QString, QImage> m_pictures;
  // The release of the last click, queued for m_releaseTarget.
  QEvent* m_pendingRelease = nullptr;
  QPointer<QWidget> m_releaseTarget;
  QString m_folder;
  QTimer m_timer;
  // The window thread's largest gap between two ticks since gap-start (ms;
  // negative: not measured) and the last tick's time.
  int64_t m_largestGapMs = -1;
  std::chrono::steady_clock::time_point m_lastTick;
  // The emulator process a restart ended.
  qint64 m_endedEmulator = 0;
};

}  // namespace tachyra::testing
