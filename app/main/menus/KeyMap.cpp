/*
 * Sorts each key press through stages whose order decides what a key can do. The recording keys
 * and Escape come first and work in any action state; next the demonstration loop may use up the
 * key; Space switches forward play. What is left reaches TableKey only when the program is idle
 * and no earlier table key is still being handled. Handlers run inside SkipQuietly, so a run-time
 * error in one of them does not leave the key handling.
 */
#include "menus/KeyMap.h"

#include "AppState.h"
#include "FilesState.h"
#include "TriggerState.h"
#include "VirtualKeys.h"
#include "display/DisplayHelpers.h"
#include "forms/FormRegistry.h"
#include "misc/SmallRoutines.h"
#include "navigation/FrameNavigation.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "play/PlayForm.h"
#include "requests/SkipOnFault.h"
#include "vb/VbText.h"
#include "window/frmMain.h"

namespace {

namespace vk = qv::ui::vk;
using CamControl::SkipQuietly;

constexpr int16_t kAutoSaveKey = 17;
constexpr int16_t kAbortByKey = 1;
constexpr int16_t kCtrlOnly = 2;
constexpr int32_t kZoomTop = 15000;
constexpr int32_t kZoomBottom = 250;

}  // namespace

KeyMap::KeyMap(frmMain& form) : m_form(form) {}

void KeyMap::Form_KeyDown(int16_t& KeyCode, int16_t Shift) {
  AppState& app = App();
  if (KeyCode == KEY_F11) {
    // F11 acts only with auto-save on: it stops the recording first and then asks for the repeat.
    // An unset hook is passed over.
    SkipQuietly([&] {
      if (Files().AutoSaveMode() != 0) {
        if (m_commands.stop) m_commands.stop();
        if (m_commands.repeatRecord) m_commands.repeatRecord();
      }
    });
  }
  // Left unchanged and unused here, so the window can handle these keys itself.
  if (KeyCode == KEY_F1 || KeyCode == KEY_F5 || KeyCode == KEY_F12) return;
  if (KeyCode == KEY_F6 && FilesMod().gbolTestRaw) {
    SkipQuietly([&] {
      if (Files().AutoSaveMode() == 0) {
        Files().SetAutoSaveMode(1);
        Files().SaveAutoSaveParam(kAutoSaveKey);
        KGRAB::ShowAutoSaveState();
        // Records that the key, not the operator's settings, switched auto-save on; imgStop_Click
        // in LiveLoop clears it.
        m_form.Model().gbolKeyAutoSave = true;
      }
    });
    // The caller sees the new code through the reference. This happens also when auto-save was on
    // already or when switching it on failed.
    KeyCode = KEY_F5;
    return;
  }
  if (KeyCode == vk::ESCAPE) {
    SkipQuietly([&] {
      if (m_commands.abortRecording) m_commands.abortRecording(kAbortByKey);
    });
  } else {
    // During the demonstration loop any key that gets this far ends the playback and has no other
    // effect. Escape takes the branch above instead.
    if (Trig().messe.gbolMesseRecordLoop != 0) {
      Trig().messe.gbolMessePlaying = 0;
      return;
    }
    if (KeyCode == vk::SPACE) {
      SkipQuietly([&] {
        if (app.gActionState == ACTION_PLAY_FORWARD) {
          if (m_commands.stop) m_commands.stop();
        } else if (app.gActionState == ACTION_IDLE) {
          m_form.Navigation().mnuForward_Click();
        }
      });
    }
  }
  // Some table keys start longer work, such as forward play with '5'. m_busy keeps a key that
  // arrives meanwhile from entering the table a second time.
  if (app.gActionState != ACTION_IDLE || m_busy) return;
  m_busy = true;
  TableKey(KeyCode, Shift);
  m_busy = false;
}

// Setting the value is followed by an explicit call of the change handler, which makes the frame
// follow the slider.
void KeyMap::MoveSlider(int32_t value) {
  m_form.SetFrameSliderValue(value);
  m_form.Navigation().hsbFrame_Change();
}

void KeyMap::TableKey(int16_t key, int16_t shift) {
  MainWindowModel& m = m_form.Model();
  auto& slider = m("hsbFrame");
  auto& zoom = m("vsbZoom");
  const auto cutText = [](int32_t frame) { return vb::Str(frame); };
  SkipQuietly([&] {
    // Only the zoom keys look at the shift state; the digits and letters work with any.
    switch (key) {
      case '1':
        MoveSlider(slider.value - slider.largeChange);
        break;
      case '2':
        MoveSlider(slider.value + slider.largeChange);
        break;
      case '3':
        MoveSlider(slider.value - slider.smallChange);
        break;
      case '4':
        MoveSlider(slider.value + slider.smallChange);
        break;
      case '5':
        m_form.Navigation().mnuForward_Click();
        break;
      case vk::UP:
        // The state must be exactly 2: Ctrl with Shift gives 3 and does nothing. The bar moves by
        // 1 and stops at 15000 upwards and 250 downwards.
        if (shift == kCtrlOnly && zoom.value < kZoomTop) m_form.SetZoomBar(zoom.value + 1);
        break;
      case vk::DOWN:
        if (shift == kCtrlOnly && zoom.value > kZoomBottom) m_form.SetZoomBar(zoom.value - 1);
        break;
      case 'I':
      case 'B':
        modPlay::SetCutRangeMark(0, m_form.CurrentFrame(), true, true);
        break;
      case 'O':
      case 'E':
        modPlay::SetCutRangeMark(1, m_form.CurrentFrame(), true, true);
        break;
      case 'L':
        // The list belongs to the play dialog, so the dialog is loaded before the range is added,
        // but it is not shown.
        if (Form* play = Forms().Find("frmPlay"); play != nullptr && !play->IsLoaded()) play->Load();
        PlayModel().AddRangeToFrameList(cutText(KGRAB::CutRangeFrom(-1)), cutText(KGRAB::CutRangeTo(-1)));
        break;
      case 'Q':
        MoveSlider(KGRAB::CutRangeFrom(-1));
        break;
      case 'W':
        MoveSlider(KGRAB::CutRangeTo(-1));
        break;
      case 'D':
        // The slider moves first because the mark is taken from CurrentFrame. In the other order
        // the start mark would land on the frame shown before.
        MoveSlider(slider.min);
        modPlay::SetCutRangeMark(0, m_form.CurrentFrame(), true, true);
        break;
      case 'F':
        MoveSlider(slider.max);
        modPlay::SetCutRangeMark(1, m_form.CurrentFrame(), true, true);
        break;
      default:
        break;
    }
  });
}
