// The adjustment form's tests of recorded frames and camera settings: the
// time-stamp check of the frames in camera memory, the image-size test that
// steps the setup dialog's sensor window, the store test and the read
// offset.

#include <algorithm>

#include "AdjustCamPar.h"
#include "AppState.h"
#include "CamState.h"
#include "CameraSetupView.h"
#include "ServiceState.h"
#include "forms/FormRegistry.h"
#include "frames/FrameRanges.h"
#include "grabber/GrabberParams.h"
#include "memory/MemoryPreparation.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "readout/FramesState.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "state/ImageGeometry.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbRandom.h"
#include "vb/VbRegional.h"
#include "vb/VbText.h"

namespace {

using K = SetupControls::Kind;

// Colours hold red in the lowest byte, so 255 is pure red and 65280 (255 * 256) is pure green.
constexpr uint32_t kGreen = 65280;
constexpr uint32_t kRed = 255;
constexpr const char* kStoreArmed = "start test :pc";

std::string Plain(double value) { return vb::Trim(vb::Str(value)); }

// The leading number of a text as a 32-bit value. The limits are checked before the rounding, so a
// number out of range gives 0 instead of an overflow; a text without a number gives 0 too.
int32_t LeadingLong(const std::string& text) {
  const double value = vb::Val(text);
  return value > -2147483648.5 && value < 2147483647.5 ? vb::CLng(value) : 0;
}

// The camera setup dialog's code while it is loaded.
CameraSetup* SetupDialog() {
  // The cast gives null both for a name that is not registered and for a form of another type, so
  // one test covers both.
  auto* form = dynamic_cast<CameraSetupForm*>(Forms().Find("frmCamera"));
  return form != nullptr ? form->Model() : nullptr;
}

// The same, the dialog loaded (not shown) when it is not: reaching its
// controls loads it.
CameraSetup* LoadedSetupDialog() {
  auto* form = dynamic_cast<CameraSetupForm*>(Forms().Find("frmCamera"));
  if (form == nullptr) return nullptr;
  if (!form->IsLoaded()) form->Load();
  return form->Model();
}

}  // namespace

// Timers are entries of the control tree as well: their interval is the control's value and their
// tick arrives as a click. Both start disabled and run after their button has enabled them.
void AdjustCamPar::BuildFrameTests() {
  SetupControls& c = m_c;
  const int32_t left = 9000;
  c.Add("Frame3", -1, K::Frame, "", left, 3480, 4740, 2640, "time between frames");
  const std::string f = "Frame3";
  c.Add("cmdCheckDiff", -1, K::Button, f, 120, 300, 1400, 375, "Check");
  c.Add("lblTimeDiff", -1, K::Label, f, 1700, 360, 900, 255, "Diff [ms]:");
  c.Add("txtTimeDiff", -1, K::TextBox, f, 2640, 300, 1000, 315, "20");
  c.Add("Label2", -1, K::Label, f, 120, 800, 900, 255, "FrameNr:");
  c.Add("lblFrameNr", -1, K::Label, f, 1060, 800, 1000, 255, "");
  c.Add("lblCalcDiff", -1, K::Label, f, 2640, 800, 1200, 255, "");
  c.Add("lstWrongTs", -1, K::Label, f, 120, 1140, 4500, 1380, "");

  c.Add("fraTestCamera", -1, K::Frame, "", left, 6240, 2700, 780, "Test imagesize");
  c.Add("cmdTestI", -1, K::Button, "fraTestCamera", 120, 300, 1200, 375, "Test");
  c.Add("lblTest", -1, K::Label, "fraTestCamera", 1440, 360, 1100, 255, "");
  c.Add("tmrTestI", -1, K::Timer, "", 0, 0, 0, 0, "");
  c.SetEnabled("tmrTestI", false);
  c.Add("cmdpc", -1, K::Button, "", 11820, 6540, 1920, 375, "test :pc");
  c.Add("tmrTestpc", -1, K::Timer, "", 0, 0, 0, 0, "");
  c.SetEnabled("tmrTestpc", false);
  c.Add("Label4", -1, K::Label, "", left, 7200, 1500, 255, "offset for  read:");
  c.Add("txtReadOff", -1, K::TextBox, "", 10560, 7140, 1100, 315, "0");

  c.OnClick("cmdCheckDiff", [this](int) { cmdCheckDiff_Click(); });
  c.OnKeyPress("txtTimeDiff", [this](int, int16_t key) { return txtTimeDiff_KeyPress(key); });
  c.OnClick("cmdTestI", [this](int) { cmdTestI_Click(); });
  c.OnClick("tmrTestI", [this](int) { tmrTestI_Timer(); });
  c.OnClick("cmdpc", [this](int) { cmdpc_Click(); });
  c.OnClick("tmrTestpc", [this](int) { tmrTestpc_Timer(); });
  // Every edit goes straight to the application's read offset, with no button to confirm it; an
  // emptied box sets 0.
  c.OnChange("txtReadOff", [this](int) { App().gFrameAddressOffset = LeadingLong(m_c.Text("txtReadOff")); });
}

void AdjustCamPar::SetTestDefaults() {
  lngCheckFrame = 1;
  // The check paints this button green and red, so its first colour is kept here for EndCheck to
  // put back.
  m_checkDiffBackColor = m_c("cmdCheckDiff").backColor;
  // One frame period and two counts of the time-stamp counter; the design
  // text stays without a frame rate.
  const double fps = vb::Val(m_c.Text("txtCamParValue", CP_FrameRate));
  // At 100 frames per second and a timer basis of 50 this gives 1000 / 100 + 2 * 50 / 1000 = 10.1
  // ms, shown with three decimals.
  if (fps > 0) m_c.SetText("txtTimeDiff", vb::FormatRegional(1000 / fps + 2 * Cam().gdblTimerBasis / 1000, "##0.000"));
  m_c.SetText("txtReadOff", Plain(App().gFrameAddressOffset));
}

// ---- time-stamp check ----

double AdjustCamPar::ReadTimeStamp(int32_t frame) {
  KGRAB::SetFrameMarker(4, frame);
  FramesState& frames = Readout();
  frames.gFrameTimeRequest = -1;
  frames.gFrameTimeResult = -1;  // a read that fails leaves -1
  Frames().ReadAndShowFrame(frame, FC_READ_FRAME);
  frames.gFrameTimeRequest = 0;
  return frames.gFrameTimeResult;
}

// The box's key filter turns "." into ",": either is its decimal separator.
double AdjustCamPar::AllowedTimeDiff() const {
  const std::string& text = m_c.Text("txtTimeDiff");
  if (const std::optional<double> value = vb::CDblRegional(text)) return *value;
  return vb::Val(text);
}

// The caption is the state: "Check" starts the loop, any other text stops it. The stopping click
// arrives while the loop below is still on the stack, through its event handling; it clears
// intCheckRunning, and the outer call then leaves its loop and runs EndCheck once more.
void AdjustCamPar::cmdCheckDiff_Click() {
  const int32_t last = KGRAB::LastFrameOfRange();
  if (m_c.Text("cmdCheckDiff") == "Check") {
    RunningScope running(m_running);
    m_c.SetBackColor("cmdCheckDiff", -1, kGreen);
    m_c.SetCaption("cmdCheckDiff", "Stop Check");
    dblPrevTimeStamp = ReadTimeStamp(lngCheckFrame);
    // The position is a member, so a stopped check goes on from there: stopped at the pause of
    // frame 10, the next one takes frame 11 as its reference and compares from 12 on.
    if (++lngCheckFrame >= last) lngCheckFrame = 1;
    intCheckRunning = 1;
    while (lngCheckFrame < last && intCheckRunning == 1) {
      dblTimeStamp = ReadTimeStamp(lngCheckFrame);
      const double diff = (dblTimeStamp - dblPrevTimeStamp) / 1000;
      // The limit is read again for each frame, so an edit counts at once. Stamps 1000000 and
      // 1025000 differ by 25 ms and exceed a limit of 20. A stamp that runs backwards is listed
      // too, and so is a failed read (-1) after a positive stamp.
      if (AllowedTimeDiff() < diff || dblTimeStamp < dblPrevTimeStamp) {
        m_c.SetCaption("lblFrameNr", Plain(lngCheckFrame));
        m_c.SetCaption("lblCalcDiff", vb::FormatRegional(diff, "#####0.000"));
        // The refresh may raise a click of the list; with this flag up lstWrongTs_Click returns at
        // once and does not show a frame in the middle of the check.
        m_suppressListClick = true;
        lstWrongTs.Add(vb::Format(lngCheckFrame, "00000") + "  " + m_c.Text("lblCalcDiff"));
        Changed();
        m_suppressListClick = false;
        m_c.SetBackColor("cmdCheckDiff", -1, kRed);
      }
      // Every tenth frame the display is brought up to date and waiting events are handled, which
      // lets the stopping click through.
      if (lngCheckFrame % 10 == 0) {
        m_c.SetCaption("lblCalcDiff", vb::FormatRegional(diff, "#####0.000"));
        m_c.SetCaption("lblFrameNr", Plain(lngCheckFrame));
        DoEvents();
      }
      dblPrevTimeStamp = dblTimeStamp;
      ++lngCheckFrame;
    }
    // A check that ran to its end starts over at frame 1; a stopped one keeps its position.
    if (lngCheckFrame >= last) lngCheckFrame = 1;
    m_c.SetCaption("cmdCheckDiff", "Check");
  } else {
    m_c.SetCaption("cmdCheckDiff", "Check");
    intCheckRunning = 0;
  }
  EndCheck();
}

// The frame position back to the frame on display; in live mode the live
// loop sets its read-out up again after the frames read from memory.
void AdjustCamPar::EndCheck() {
  AppState& app = App();
  if (app.gActionState != ACTION_LIVE) {
    int32_t shown = Readout().gAviFrameInfo.frameNumber;
    KGRAB::SetFrameMarker(4, shown);
  } else {
    int32_t none = 0;
    KGRAB::SetFrameMarker(4, none);
    app.gbolLiveRestartRequested = -1;
  }
  // The red mark of a found frame ends with the check; the list keeps the findings.
  m_c.SetBackColor("cmdCheckDiff", -1, m_checkDiffBackColor);
  Changed();
}

int16_t AdjustCamPar::txtTimeDiff_KeyPress(int16_t keyAscii) { return KGRAB::KeyAsciiDecimal(keyAscii, false); }

void AdjustCamPar::lstWrongTs_Click(int index) {
  if (m_suppressListClick || index < 0 || index >= static_cast<int>(lstWrongTs.items.size())) return;
  lstWrongTs.listIndex = index;
  // A row starts with the frame number in at least five digits and two blanks, so six characters
  // hold it: "00123  25.000" gives "00123 " and so 123.
  const int32_t frame = LeadingLong(lstWrongTs.items[static_cast<size_t>(index)].substr(0, 6));
  if (frame > 0) Frames().ReadAndShowFrame(frame, FC_SHOW_FRAME);
}

void AdjustCamPar::lstWrongTs_DblClick() {
  lstWrongTs.Clear();
  Changed();
}

// ---- image-size test ----

void AdjustCamPar::cmdTestI_Click() {
  // The caption tells whether the test runs; the same button starts and stops it.
  if (m_c.Text("cmdTestI") != "Test") {
    StopImageSizeTest();
    return;
  }
  m_c.SetCaption("cmdTestI", "Stop Test");
  LoadedSetupDialog();
  bolImageSizeTestRunning = -1;
  m_c.SetValue("tmrTestI", 200);
  m_c.SetEnabled("tmrTestI", true);
  lngImageSizeCycles = 0;
  Svc().gbolImageSizeTest = -1;
  Changed();
}

void AdjustCamPar::StopImageSizeTest() {
  Svc().gbolImageSizeTest = 0;
  m_c.SetCaption("cmdTestI", "Test");
  bolImageSizeTestRunning = 0;
  m_c.SetEnabled("tmrTestI", false);
  // Uses the lookup that does not load, so stopping the test does not bring back a setup dialog
  // that was closed.
  if (CameraSetup* setup = SetupDialog()) setup->bolApplyText = false;
  Changed();
}

// One step of the test: enlarge the sensor window by one geometry step each way, let the setup
// dialog assign it, then wait for the next tick.
void AdjustCamPar::tmrTestI_Timer() {
  RunningScope running(m_running);
  m_c.SetValue("tmrTestI", vb::CLng(vb::Rnd() * 10));
  const int32_t widthStep = CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 0, 0);
  const int32_t heightStep = CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 1, 0);
  if (bolImageSizeTestRunning == 0) return;
  // The sensor window is the setup dialog's (loaded again when it was
  // closed meanwhile).
  CameraSetup* setup = LoadedSetupDialog();
  if (setup == nullptr) return;
  setup->bolApplyText = true;
  SetupControls& s = setup->c;
  // The height wraps to 100 once it passes the maximum: with a maximum of 1024 and a step of 8,
  // 1016 goes to 1024 and then to 100.
  int32_t height = LeadingLong(s.Text("txtSensorParams", 1)) + heightStep;
  if (height > CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0)) height = 100;
  s.SetText("txtSensorParams", 1, Plain(height));
  s.SetText("txtSensorParams", 0, Plain(LeadingLong(s.Text("txtSensorParams", 0)) + widthStep));
  const int32_t width = LeadingLong(s.Text("txtSensorParams", 0));
  // The width wraps likewise: with a maximum of 1280 and a step of 16, 1280 + 16 = 1296 becomes
  // 144. A width still below 144 after its step jumps to 1280.
  if (width > CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0))
    s.SetText("txtSensorParams", 0, "144");
  else if (width < 144)
    s.SetText("txtSensorParams", 0, "1280");
  App().gbolCamParChanged = -1;
  setup->assign.cmdAssign_Click();
  ++lngImageSizeCycles;
  m_c.SetCaption("lblTest", Plain(lngImageSizeCycles));
  // Switched off and on again around the new interval, so the wait of 5000 to 5200 begins after
  // the assignment, however long that took.
  m_c.SetEnabled("tmrTestI", false);
  m_c.SetValue("tmrTestI", vb::CLng(vb::Rnd() * 200 + 5000));
  m_c.SetEnabled("tmrTestI", true);
  Changed();
}

// ---- store test ----

void AdjustCamPar::cmdpc_Click() {
  if (m_c.Text("cmdpc") == kStoreArmed) {
    m_c.SetCaption("cmdpc", "stop test :pc");
    m_c.SetValue("tmrTestpc", 1000);
    m_c.SetEnabled("tmrTestpc", true);
  } else {
    m_c.SetCaption("cmdpc", kStoreArmed);
    m_c.SetEnabled("tmrTestpc", false);
    m_c.SetValue("tmrTestpc", 0);
  }
  Changed();
}

void AdjustCamPar::tmrTestpc_Timer() {
  RunningScope running(m_running);
  const int16_t base = KGRAB::GetCamParSetBase();
  // The two preparation calls bracket the store request; keep all three in this order and on the
  // same parameter set.
  CamControl::PrepareRecordMemory(0, base);
  CamControl::RemoteCamera(base, Cam().gCommandPort, REQ_STORE_SETTINGS, 0, 15);
  CamControl::PrepareRecordMemory(1, base);
  // The timer is off while events are handled, so no second tick can start inside this one.
  m_c.SetEnabled("tmrTestpc", false);
  m_c.SetValue("tmrTestpc", 0);
  DoEvents();
  // Tested after the events, because a click handled there may have stopped the test; the timer is
  // then left off.
  if (m_c.Text("cmdpc") != kStoreArmed) {
    m_c.SetValue("tmrTestpc", 1000);
    m_c.SetEnabled("tmrTestpc", true);
  }
  Changed();
}
