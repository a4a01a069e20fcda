#pragma once

#include <QObject>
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
//   click WINDOW CONTROL              double-click WINDOW GRID ROWTEXT [MS]
//   trigger WINDOW MENUITEM           answer BUTTONTEXT [MS]
//   type WINDOW CONTROL TEXT [MS]     (a click into the box, Ctrl+A, the
//                                     text as key events on the focus)
//   press KEY [MS]                    (a key on the focused widget)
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
  void Log(const QString& line);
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
  bool m_started = false;
  std::chrono::steady_clock::time_point m_stepStart;
  QString m_folder;
  QTimer m_timer;
};

}  // namespace tachyra::testing
