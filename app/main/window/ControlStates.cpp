/*
 * Writes the enabled, checked, picture and visible fields of the main window's controls for each
 * mode of playing, live, recording, saving and reconnecting. The long operations call the
 * Dis_EnableButtons procedures with false before their work and with true after it. Some
 * procedures also reach the sequence bar, the file dialog or the camera dialog. Those that end in
 * Yield run the message loop, so other handlers may run before they return.
 */
#include "window/ControlStates.h"

#include <string>
#include <vector>

#include "CamState.h"
#include "channel/WaitService.h"
#include "defaults/StatusIndicators.h"
#include "display/DisplayHelpers.h"
#include "forms/FormRegistry.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"
#include "vb/VbNumbers.h"

namespace ControlStates {

namespace {

constexpr int16_t kSequenceBarVisibility = 6;
constexpr int32_t kProgressMax = 8;

// Enabled (e) and Checked (c) of the seven play and record items.
struct ItemState {
  bool e;
  bool c;
};
// The order fixes which item each place in the SetItems lists means. It differs from the toolbar's
// button order: here live is followed by stop, there stop (6) comes before live (7).
constexpr const char* kItems[7] = {"mnuBack", "mnuStepBack", "mnuStartRecord", "mnuStepForward",
                                   "mnuForward", "mnuLive", "mnuStop"};

// Writes both fields of each item, so a tick left by the previous mode disappears without a
// separate reset.
void SetItems(MainWindowModel& m, const ItemState (&states)[7]) {
  for (int i = 0; i < 7; ++i) {
    MainWindowModel::Control& item = m(kItems[i]);
    item.enabled = states[i].e;
    item.checked = states[i].c;
  }
}

constexpr ItemState E{true, false};
constexpr ItemState EC{true, true};
constexpr ItemState D{false, false};

// The procedures for live and save pass 1 while they disable and 0 when they enable again; the one
// for recording passes 0 both times.
void SequenceBar(int32_t value2) {
  int32_t value = 0;
  Trigger().HandleSequenceBar(kSequenceBarVisibility, value, value2);
}

void Yield() { CamControl::Waits().DoEvents(); }

// The index is not checked: button must lie within 0 to 7.
const ToolbarImages& Images(int16_t button) { return kToolbarImages[button]; }

// The up picture when b, else the disabled one (the stop image has none).
void Pictures(MainWindowModel& m, std::initializer_list<int16_t> buttons, bool b) {
  for (int16_t button : buttons) {
    const ToolbarImages& images = Images(button);
    if (b) {
      m(images.image).picture = images.up;
    } else if (*images.disabled != '\0') {
      m(images.image).picture = images.disabled;
    }
  }
}

void Enable(MainWindowModel& m, std::initializer_list<const char*> names, bool b) {
  for (const char* name : names) m(name).enabled = b;
}

}  // namespace

// Frame source 0 is the camera. With b true and source 1 the result is false, so enabling the
// other items leaves mnuSaveRaw disabled.
bool OnlyForCameraSource(bool b) { return b && Cam().CamVers.gFrameSource == 0; }

void SetMenuStatePlayBack(MainWindowModel& m) { SetItems(m, {EC, E, E, E, E, E, E}); }
void SetMenuStatePlayForward(MainWindowModel& m) { SetItems(m, {E, E, E, E, EC, E, E}); }
void SetMenuStateStepBack(MainWindowModel& m) { SetItems(m, {E, EC, E, E, E, E, E}); }
void SetMenuStateStepForward(MainWindowModel& m) { SetItems(m, {E, E, E, EC, E, E, E}); }

void SetMenuStateLive(MainWindowModel& m) {
  SetItems(m, {D, D, E, D, D, EC, E});
  m("lblTimeStamp").caption.clear();
}

// Recording leaves two items enabled, the ticked record item and stop.
void SetMenuStateRecord(MainWindowModel& m) { SetItems(m, {D, D, EC, D, D, D, E}); }

void SetMenuStateStop(MainWindowModel& m) {
  // The four play items come back only if gbolPlayMenusEnabled is set. Without it the row is D, D,
  // E, D, D, E, EC: record, live and stop.
  const ItemState play = m.gbolPlayMenusEnabled ? E : D;
  SetItems(m, {play, play, E, play, play, E, EC});
  KGRAB::SetDisplayRoiColor(static_cast<int32_t>(MainWindowModel::COLOR_YELLOW));
  // The trigger labels are coloured only while the camera dialog is loaded.
  if (Forms().IsLoaded("frmCamera")) Setup().SetTriggerLabelsBackColor(MainWindowModel::COLOR_BUTTON_FACE);
}

// imgStop and mnuStop are in none of the lists, so a recording can still be stopped. The
// start-record image is disabled too but keeps its picture.
void Dis_EnableButtonsForRecord(MainWindowModel& m, bool b) {
  SequenceBar(0);
  Pictures(m, {TB_BACK, TB_STEP_BACK, TB_STEP_FORWARD, TB_FORWARD, TB_LIVE}, b);
  Enable(m, {"cmdConnect", "imgBack", "imgStepBack", "imgStepForward", "imgForward", "imgLive", "imgStartRecord",
             "mnuLoad", "mnuSave", "mnuLoadRaw"},
         b);
  m("mnuSaveRaw").enabled = OnlyForCameraSource(b);
  Enable(m, {"mnuSaveAVI", "mnuLoadSDCard", "mnuPlaySettings", "mnuRecordSettings", "mnuCamera",
             "mnuLastRecordingGeo", "mnuLive", "mnuStartRecord", "cmdBegSeq", "cmdEndSeq"},
         b);
}

// The live image and mnuLive are left alone. mnuStartRecord is also written by SetMenuStateLive,
// so the later of the two calls decides.
void Dis_EnableButtonsForLive(MainWindowModel& m, bool b) {
  Pictures(m, {TB_BACK, TB_STEP_BACK, TB_STEP_FORWARD, TB_FORWARD}, b);
  SequenceBar(b ? 0 : 1);
  Enable(m, {"imgBack", "imgStepBack", "imgStepForward", "imgForward", "mnuLoad", "mnuSave", "mnuLoadRaw"}, b);
  m("mnuSaveRaw").enabled = OnlyForCameraSource(b);
  Enable(m, {"mnuSaveAVI", "mnuLoadSDCard", "mnuStartRecord", "mnuPlaySettings", "cmdBegSeq", "cmdEndSeq",
             "mnuSave2SDCard"},
         b);
  Yield();
}

void Dis_EnableButtonsForSave(MainWindowModel& m, bool b, bool s) {
  Pictures(m, {TB_BACK, TB_STEP_BACK, TB_STEP_FORWARD, TB_FORWARD, TB_LIVE, TB_START_RECORD}, b);
  // The sequence bar changes only when the caller asks for it with s.
  if (s) SequenceBar(b ? 0 : 1);
  m("hsbFrame").enabled = b;
  Enable(m, {"imgBack", "imgStepBack", "imgStepForward", "imgForward", "imgLive", "imgStartRecord"}, b);
  Enable(m, {"mnuPlaySettings", "mnuRecordSettings", "mnuCamera", "mnuLive", "mnuStartRecord", "mnuSave",
             "mnuSaveAVI"},
         b);
  m("mnuSaveRaw").enabled = OnlyForCameraSource(b);
  Enable(m, {"mnuLoad", "mnuLoadRaw", "mnuLoadSDCard", "mnuRaw", "mnuInfoLine", "cmdConnect", "mnuPlay"}, b);
  if (Forms().IsLoaded("frmFile")) Files().SetFileDialogButtonsEnabled(b);
  Yield();
}

void Dis_EnableButtonsForReconnect(MainWindowModel& m, bool b) {
  // This call yields at its end, so messages are handled before the live and record images below
  // are changed.
  Dis_EnableButtonsForLive(m, b);
  if (!b) {
    CamControl::StepProgress(vb::VB_TRUE, vb::VB_TRUE);
    m("imgLive").picture = "imgdisLive";
    m("imgStartRecord").enabled = false;
  } else {
    m("imgLive").picture = "imgLiveUp";
    m("imgStartRecord").enabled = true;
  }
  m("imgStartRecord").enabled = b;
  m("imgLive").enabled = b;
  MainWindowModel::Control& bar = m("pgbReconnect");
  bar.max = kProgressMax;
  bar.value = 1;
  // The progress bar has the left edge of the start-record image, so the two are shown in turn.
  bar.visible = !b;
  m("imgStartRecord").visible = b;
  Yield();
}

// False stores the state of both images in the model and greys them; true puts it back. Calls must
// alternate, beginning with false: a second false in a row would store the greyed state over the
// real one.
void RecLiveForCameraEnabeld(MainWindowModel& m, bool bolEnabled) {
  MainWindowModel::Control& record = m("imgStartRecord");
  MainWindowModel::Control& live = m("imgLive");
  if (!bolEnabled) {
    m.mbolSavedRecordEnabled = record.enabled;
    m.mbolSavedLiveEnabled = live.enabled;
    // The hidden holders imgR and imgL keep the two pictures until the restore.
    m("imgR").picture = record.picture;
    m("imgL").picture = live.picture;
    live.enabled = false;
    record.enabled = false;
    live.picture = "imgdisLive";
    record.picture = "imgdisimgStandby";
  } else {
    live.enabled = m.mbolSavedLiveEnabled;
    record.enabled = m.mbolSavedRecordEnabled;
    live.picture = m("imgL").picture;
    record.picture = m("imgR").picture;
  }
}

void ShowToolbarButtonDown(MainWindowModel& m, int16_t button) {
  // The previous button is released first, so pressing the same one again still ends with its down
  // picture. From live (7) to stop (6), imgLive gets imgLiveUp and then imgStop gets imgStopDown.
  // A number outside the range releases the old button and presses none.
  if (m.gToolbarButtonDown >= TB_BACK && m.gToolbarButtonDown <= TB_LIVE) {
    const ToolbarImages& previous = Images(m.gToolbarButtonDown);
    m(previous.image).picture = previous.up;
  }
  if (button >= TB_BACK && button <= TB_LIVE) {
    const ToolbarImages& images = Images(button);
    m(images.image).picture = images.down;
  }
  m.gToolbarButtonDown = button;
  m("txtZoom").visible = false;
  Yield();
}

}  // namespace ControlStates
