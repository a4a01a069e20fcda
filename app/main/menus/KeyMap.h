#pragma once

#include <cstdint>
#include <functional>

class frmMain;

// The main window's keyboard shortcuts (Form_KeyDown): every key pressed
// while the window is active comes here before the focused control, with
// the platform's key code and shift state (1 Shift, 2 Ctrl, 4 Alt). Stops
// and repeats recordings, ends the demonstration loop's playback, starts
// and stops forward play, steps the frame slider and the zoom bar, and
// sets, visits and hands on the cut range. The commands of the recording
// share are hooks the window sets. State of frmMain; user-interface thread
// only.
class KeyMap {
 public:
  static constexpr int16_t KEY_F1 = 112;
  static constexpr int16_t KEY_F5 = 116;
  static constexpr int16_t KEY_F6 = 117;
  static constexpr int16_t KEY_F11 = 122;
  static constexpr int16_t KEY_F12 = 123;

  // What the keys ask of the recording share: mnuStop_Click, the abort of
  // a running recording (DoAbortRecording with its mode) and the repeat
  // request of the recording loop (gbolRepeatRecord). Empty: nothing.
  struct Commands {
    std::function<void()> stop;
    std::function<void(int16_t mode)> abortRecording;
    std::function<void()> repeatRecord;
  };

  explicit KeyMap(frmMain& form);
  Commands& Hooks() { return m_commands; }

  // The key as the window passes it on (F6 with "testraw" becomes F5, the
  // start-record shortcut); run-time errors are skipped.
  void Form_KeyDown(int16_t& KeyCode, int16_t Shift);

 private:
  void TableKey(int16_t key, int16_t shift);
  void MoveSlider(int32_t value);

  frmMain& m_form;
  Commands m_commands;
  bool m_busy = false;
};
