/*
 * Forms the endurance test dialog: it builds the controls, keeps their settings in an ini file and
 * schedules the tests. Box texts pass through TestparamExt2Int, which limits them and puts the
 * numbers into the values array and the pixel detection record. Two timers drive the work:
 * tmrTestl steps the live and record tests, which take turns when both are checked, and tmrTestSD
 * runs the SD card test on its own. Form_Load must read the settings before it converts them and
 * starts the scheduler, and Form_Unload stops both timers.
 */
#include "TestLoop.h"

#include <algorithm>
#include <cmath>

#include "AppState.h"
#include "CamState.h"
#include "commands/ReplyParsing.h"
#include "frames/FrameRanges.h"
#include "ident/FeatureGates.h"
#include "memory/MemoryRequest.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "ini/IniFile.h"
#include "grabber/GrabberParams.h"
#include "neighbours/CameraControl.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "readout/FramesState.h"
#include "state/ImageGeometry.h"
#include "vb/VbNumbers.h"
#include "vb/VbRegional.h"
#include "vb/VbText.h"
#include "vb/VbError.h"
#include "forms/MessageBox.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"

namespace {

using K = SetupControls::Kind;

// A row's position is the index of its txtParams box, of its number in the values array and of its
// save index. Inserting a row in the middle would shift the meaning of the fixed indexes used by
// both test classes.
struct ParamRow {
  const char* label;
  const char* section;
  const char* key;
  const char* defaultText;
};

constexpr const char* kLive = "live test";
constexpr const char* kRecord = "record test";
constexpr const char* kPixel = "faulty pixel test";
constexpr const char* kGeneral = "general";

const std::array<ParamRow, TestLoop::kParams> kParamRows = {{
    {"Wait (after reset) [ms]", kLive, "wait [ms] after reset", "2000"},
    {"Do Live 1 [ms]", kLive, "cycle time for Live1", "5000"},
    {"Do Live 2 [ms]", kLive, "cycle time for Live2", "2500"},
    {"Pixel value diff", kPixel, "pixel value difference", "128"},
    {"max number to detect", kPixel, "max nr of faulty pixel to detect", "128"},
    {"change geo after ... cycles", kLive, "number of live cycles before changing geo", "0"},
    {"max time recording [ms]", kRecord, "time for recording", "5000"},
    {"max waiting for end [ms]", kRecord, "max time for waiting end of recording", "5000"},
    {"timestamp diff [ms]", kRecord, "max timestamp difference between frames", "1"},
    {"nr. of frames to check", kRecord, "max nr of frames to check timestamp", "100"},
    {"change settings after ... cycles /", kRecord, "number of recording cycles before changing geo", "1"},
    {"toggle live / record after ... cycles /", kGeneral, "toggle between live & recording after cycles", "1"},
    {"min frame width", kLive, "min frame width", "144"},
    {"min farme height", kLive, "min frame height", "32"},
    {"X", kPixel, "faulty pix range X start", "0"},
    {"Y", kPixel, "faulty pix range Y start", "1"},
    {"width", kPixel, "faulty pix range length", "1234"},
    {"height", kPixel, "faulty pix range height", "1000"},
    {"change fps after ... cycles", kLive, "number of live cycles before changing fps", "0"},
    {"min fps", kLive, "min fps in live", "100000"},
    {"max fps", kLive, "max fps in live", "1"},
    {"Wait (before reset) [ms]", kLive, "wait [ms] before reset", "2000"},
    {"seconds for test cycle:", kRecord, "wait [sec] for SD writing abort", "25"},
}};

// An index of -1 marks a control that is not part of an indexed group. Section and key name the
// ini entry, so a changed spelling would no longer find settings already stored.
struct StoredRow {
  const char* name;
  int index;
  const char* section;
  const char* key;
};

// Save indexes 23 .. 33.
const std::array<StoredRow, 11> kStored = {{
    {"chkResetLive", 5, kPixel, "faulty pix check range"},
    {"chkResetLive", 3, kLive, "checkbox change geo after cycles"},
    {"chkResetLive", 6, kLive, "checkbox change fps after cycles"},
    {"chkNoReset", -1, kLive, "checkbox no reset in cycle"},
    {"chkChangeGeo", -1, kRecord, "checkbox change geo after cycles"},
    {"chkrepeat", -1, kRecord, "checkbox repeat geo changes"},
    {"chkStopImageMarker", -1, kRecord, "checkbox stop on meker error"},
    {"chkTimeStamps", -1, kRecord, "checkbox check timestamps"},
    {"chkTimeStampsNeg", -1, kRecord, "checkbox check negative timestamps"},
    {"chkStopIIFError", -1, kRecord, "checkbox stop on wrong IIF"},
    {"chkStopAfterError", -1, kGeneral, "checkbox stop on any error"},
}};

// Follows directly on the 23 text boxes (0 to 22), so that boxes and check boxes share one run of
// save indexes: 24, for example, is the second stored row, chkResetLive(3).
constexpr int kFirstStored = 23;
constexpr int16_t kTestLoopMenuItem = 17;  // "TestLoop" of the main window's service menu
constexpr int kLastStored = 33;

std::string Trimmed(double value) { return vb::Trim(vb::Str(value)); }

int32_t LeadingLong(const std::string& text) {
  // The range is tested on the double before the conversion, so a number that does not fit becomes
  // 0 instead of overflowing: "3000000000" gives 0, while "12ab" gives 12.
  const double value = vb::Val(text);
  return value > -2147483648.5 && value < 2147483647.5 ? vb::CLng(value) : 0;
}

// A decimal number written with "," or "." (the key filter turns "." into
// ",", and the locale may want either).
double EitherSeparator(const std::string& text) {
  std::string dotted = text;
  // Val knows just the dot as decimal sign: "1,5" becomes "1.5" and yields 1.5, where the comma
  // would have ended the number at 1.
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  return vb::Val(dotted);
}

DisturbTestRecord& Detection() { return Readout().processing.gDisturbTest; }

}  // namespace

TestLoop::TestLoop(DialogHooks hooks) : m_hooks(std::move(hooks)) { Build(); }

void TestLoop::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

std::pair<const char*, int> TestLoop::StoredBox(int saveIndex) {
  // Valid for save indexes 23 to 33 alone; the array access has no check of its own.
  const StoredRow& row = kStored[static_cast<size_t>(saveIndex - kFirstStored)];
  return {row.name, row.index};
}

void TestLoop::Build() {
  SetupControls& c = m_c;
  // Label and text box get the same index, and the box begins with the default text, which
  // LoadTestParams later passes on as fallback for a missing ini entry.
  auto param = [&](int i, const std::string& frame, int32_t left, int32_t top, int32_t labelWidth) {
    c.Add("lblParams", i, K::Label, frame, left, top + 40, labelWidth, 255, kParamRows[static_cast<size_t>(i)].label);
    c.Add("txtParams", i, K::TextBox, frame, left + labelWidth + 60, top, 900, 315,
          kParamRows[static_cast<size_t>(i)].defaultText);
  };
  auto label = [&](const std::string& name, int index, const std::string& frame, int32_t left, int32_t top,
                   int32_t width, const std::string& caption) {
    c.Add(name, index, K::Label, frame, left, top, width, 255, caption);
  };
  // A status label: the state caption on its test's colour.
  auto status = [&](int index, const std::string& frame, int32_t left, int32_t top) {
    label("Label" + std::to_string(30 + index), -1, frame, left, top + 30, 1000, "Test-Status:");
    c.Add("lblTestStatus", index, K::Label, frame, left + 1040, top, 2500, 300, "IDLE");
    c.SetBorderStyle("lblTestStatus", index, 1);
  };

  c.Add("fraLive", -1, K::Frame, "", 120, 60, 7200, 3420, "(Reset) / Live Test");
  // The order on the screen differs from the parameter indexes: the wait before the reset is shown
  // first but stays parameter 21. With 300 per row, parameter 5 in the fifth row lands at 280 +
  // 1200 = 1480.
  const int liveOrder[] = {21, 0, 1, 2, 5, 18, 19, 20, 12, 13};
  for (int r = 0; r < 10; ++r) param(liveOrder[r], "fraLive", 120, 280 + 300 * r, 2280);
  c.Add("chkResetLive", 0, K::CheckBox, "fraLive", 3480, 280, 1800, 255, "do cyclic live test");
  c.Add("chkNoReset", -1, K::CheckBox, "fraLive", 3480, 580, 1800, 255, "no reset in cycle");
  c.Add("chkResetLive", 3, K::CheckBox, "fraLive", 3480, 880, 1800, 255, "change geo after");
  c.Add("chkResetLive", 6, K::CheckBox, "fraLive", 3480, 1180, 1800, 255, "change fps after");
  c.Add("chkOrder", -1, K::CheckBox, "fraLive", 3480, 1480, 1800, 255, "change 1st");
  status(0, "fraLive", 3480, 1860);
  label("Label" + std::to_string(32), -1, "fraLive", 3480, 2240, 1500, "elapsed time [ms]");
  label("lblCycleCnt", 0, "fraLive", 5140, 2240, 1000, "0");
  const char* liveColumns[] = {"OK", "timeout error", "marker error"};
  for (int k = 0; k < 3; ++k)
    c.Add("Label" + std::to_string(33 + k), -1, K::Label, "fraLive", 4700 + 800 * k, 2480, 780, 420, liveColumns[k]);
  const char* liveRows[] = {"act frame geo", "all frame geos"};
  for (int r = 0; r < 2; ++r) {
    label("Label" + std::to_string(36 + r), -1, "fraLive", 3480, 2900 + 250 * r, 1200, liveRows[r]);
    int k = 0;
    for (const char* name : {"lblOK", "lblNOK", "lblIM"}) label(name, r, "fraLive", 4700 + 800 * k++, 2900 + 250 * r, 780, "0");
  }

  c.Add("fraRecord", -1, K::Frame, "", 7440, 60, 8400, 3420, "Recording Test");
  for (int r = 0; r < 5; ++r) param(6 + r, "fraRecord", 120, 280 + 300 * r, 2940);
  label("lblCycleCnt", 2, "fraRecord", 4080, 1520, 500, "0");
  status(1, "fraRecord", 4700, 280);
  label("Label" + std::to_string(38), -1, "fraRecord", 4700, 680, 1500, "elapsed time [ms]");
  label("lblCycleCnt", 1, "fraRecord", 6240, 680, 1000, "0");
  label("Label" + std::to_string(39), -1, "fraRecord", 4700, 960, 2400, "used setting (cam-file):");
  label("lblSetting", -1, "fraRecord", 4700, 1220, 3580, "");
  label("Label" + std::to_string(40), -1, "fraRecord", 4700, 1500, 1100, "last err geo: ");
  label("lblReordingResult", 2, "fraRecord", 5800, 1500, 2480, "");
  const char* recordBoxes[][2] = {{"chkRecord", "test recording now"},      {"chkChangeGeo", "change settings after"},
                                  {"chkrepeat", "repeat setting changes"},  {"chkTimeStamps", "check timestamps"},
                                  {"chkTimeStampsNeg", "check negat. timestamp"},
                                  {"chkStopImageMarker", "stop if Marker Error"},
                                  {"chkStopIIFError", "stop if IIF Error"}};
  for (int r = 0; r < 7; ++r)
    c.Add(recordBoxes[r][0], -1, K::CheckBox, "fraRecord", 120 + 3000 * (r % 2), 1840 + 250 * (r / 2), 2940, 255,
          recordBoxes[r][1]);
  c.Add("lstWrongTs", -1, K::Label, "fraRecord", 6300, 1840, 1980, 860, "");
  c.SetBorderStyle("lstWrongTs", -1, 1);
  const char* recordColumns[] = {"rec cycles", "timestamp", "timeout", "marker", "IIF"};
  // Index 2 is left out because lblReordingResult(2) is the text of the last faulty geometry,
  // created above.
  const int recordResults[] = {0, 1, 3, 4, 5};
  for (int k = 0; k < 5; ++k) {
    label("Label" + std::to_string(41 + k), -1, "fraRecord", 120 + 1100 * k, 2860, 1040, recordColumns[k]);
    label("lblReordingResult", recordResults[k], "fraRecord", 120 + 1100 * k, 3100, 1040, "0");
  }
  label("Label" + std::to_string(46), -1, "fraRecord", 5700, 2860, 900, "FrameNr:");
  label("lblFrameNr", -1, "fraRecord", 6640, 2860, 1000, "");
  label("lblTimeDiff", -1, "fraRecord", 5700, 3100, 900, "Diff [ms]:");
  label("lblCalcDiff", -1, "fraRecord", 6640, 3100, 1000, "");

  c.Add("fraPixel", -1, K::Frame, "", 120, 3540, 10000, 1740, "Detect faulty pixels");
  param(3, "fraPixel", 120, 280, 1900);
  param(4, "fraPixel", 120, 580, 1900);
  for (int r = 0; r < 4; ++r) param(14 + r, "fraPixel", 3120 + 1860 * (r % 2), 280 + 300 * (r / 2), 840);
  const char* pixelBoxes[][2] = {{"1", "detect faulty pix"}, {"2", "show faulty pix"}, {"4", "sum faulty pix"},
                                 {"5", "check range "}};
  // These four belong to the same chkResetLive group as boxes 0, 3 and 6 of the live frame, so a
  // single click handler tells them apart by index.
  for (int r = 0; r < 4; ++r)
    c.Add("chkResetLive", std::atoi(pixelBoxes[r][0]), K::CheckBox, "fraPixel", 120 + 1680 * r, 1000, 1640, 255,
          pixelBoxes[r][1]);
  c.Add("chkShowNoSquare", -1, K::CheckBox, "fraPixel", 120, 1320, 2400, 255, "mark pixel only ");
  const char* detectCaptions[] = {"# of detect cycles", "# of faulty frames", "faulty pix in frame max",
                                  "# of faulty pix in frame", "x/y of last faulty pix:"};
  for (int r = 0; r < 5; ++r)
    label("Label" + std::to_string(47 + r), -1, "fraPixel", 6900, 240 + 280 * r, 2150, detectCaptions[r]);
  for (int r = 0; r < 4; ++r) label("lblDetectResult", r, "fraPixel", 9100, 240 + 280 * r, 760, "0");
  label("lblDetectResult", 4, "fraPixel", 9100, 1360, 300, "0");
  label("Label" + std::to_string(52), -1, "fraPixel", 9420, 1360, 120, "/");
  label("lblDetectResult", 5, "fraPixel", 9560, 1360, 300, "0");

  param(11, "", 10240, 3600, 2940);
  label("lblCycleCnt", 3, "", 14200, 3640, 600, "0");
  c.Add("chkStopAfterError", -1, K::CheckBox, "", 10240, 4000, 4000, 255, "Stop after any error");
  c.Add("chkNoMd", -1, K::CheckBox, "", 10240, 4320, 4000, 255, "IIF with 2 live frames, not :mdxxxx");
  c.Add("cmdResestCounter", -1, K::Button, "", 10240, 4800, 2000, 375, "reset counter");
  c.Add("CancelButton", -1, K::Button, "", 12400, 4800, 2000, 375, "Abort testing");

  c.Add("fraSD", -1, K::Frame, "", 120, 5460, 15720, 780, "SD card writing Test");
  param(22, "fraSD", 120, 300, 2200);
  c.Add("chkSDWriting", -1, K::CheckBox, "fraSD", 3600, 330, 1800, 255, "Write SD card");
  const char* sdLabels[][2] = {{"lblSDOk", "ok cycles:"}, {"lblSDnOk", "nOK cycles:"},
                               {"lblSDSerialError", "serial Errors:"}, {"lblWorking", "working..."}};
  for (int k = 0; k < 4; ++k) {
    c.Add(std::string("Label") + std::to_string(20 + k), -1, K::Label, "fraSD", 5520 + 1700 * k, 360, 1100, 255,
          sdLabels[k][1]);
    c.Add(sdLabels[k][0], -1, K::Label, "fraSD", 6640 + 1700 * k, 360, 500, 255, "0");
  }
  c.Add("tmrTestl", -1, K::Timer, "", 0, 0, 0, 0, "");
  c.Add("tmrTestSD", -1, K::Timer, "", 0, 0, 0, 0, "");
  // Both timers are created stopped; Form_Load starts the scheduler, and the SD timer waits for
  // its check box.
  c.SetEnabled("tmrTestl", false);
  c.SetEnabled("tmrTestSD", false);

  c.OnLostFocus("txtParams", [this](int i) { txtParams_LostFocus(i); });
  c.OnKeyPress("txtParams", [this](int i, int16_t key) { return txtParams_KeyPress(i, key); });
  for (int s = kFirstStored; s <= kLastStored; ++s) {
    const auto [name, index] = StoredBox(s);
    // These two have handlers of their own below, which do more than save. The other boxes store
    // themselves through their save index, captured by value for each handler.
    if (std::string(name) == "chkStopAfterError" || (std::string(name) == "chkResetLive")) continue;
    c.OnClick(name, [this, s](int) { saveTestParams(s); });
  }
  c.OnClick("chkStopAfterError", [this](int) {
    DisturbTestRecord& d = Detection();
    // Changing the box also clears an earlier stop, which would otherwise make the live test
    // switch itself off at its next live step.
    d.stopped = false;
    d.stopOnHit = m_c.Value("chkStopAfterError") != 0;
    saveTestParams(33);
  });
  c.OnClick("chkResetLive", [this](int i) { chkResetLive_Click(i); });
  c.OnClick("CancelButton", [this](int) { CancelButton_Click(); });
  c.OnClick("chkRecord", [this](int) { chkRecord_Click(); });
  c.OnClick("tmrTestl", [this](int) { tmrTestl_Timer(); });
  c.OnClick("chkSDWriting", [this](int) { chkSDWriting_Click(); });
  c.OnClick("tmrTestSD", [this](int) { tmrTestSD_Timer(); });
  c.OnClick("cmdResestCounter", [this](int) { cmdResestCounter_Click(); });
}

std::string TestLoop::TestlIniFile() {
  // The path is put together at the first use and then kept, so a later change of gstrDataPath has
  // no effect on this form.
  if (m_iniFile.empty()) {
    std::string folder = App().gstrDataPath;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "/";
    m_iniFile = folder + "testloop.ini";
  }
  return m_iniFile;
}

void TestLoop::saveTestParams(int intNdx) {
  // A negative index covers the whole run 0 to 33; any other value handles that one entry.
  const int first = intNdx < 0 ? 0 : intNdx, last = intNdx < 0 ? kLastStored : intNdx;
  for (int i = first; i <= last; ++i) {
    if (i == 12 || i == 13) continue;  // no entry of their own to save
    if (i < kParams) {
      const ParamRow& row = kParamRows[static_cast<size_t>(i)];
      IniFile::WriteIniString(row.section, row.key, m_c.Text("txtParams", i), TestlIniFile());
    } else if (i <= kLastStored) {
      const StoredRow& row = kStored[static_cast<size_t>(i - kFirstStored)];
      IniFile::WriteIniString(row.section, row.key, vb::Str(m_c.Value(row.name, row.index)), TestlIniFile());
    }
  }
}

void TestLoop::LoadTestParams(int intNdx) {
  const int first = intNdx < 0 ? 0 : intNdx, last = intNdx < 0 ? kLastStored : intNdx;
  for (int i = first; i <= last; ++i) {
    if (i < kParams) {
      const ParamRow& row = kParamRows[static_cast<size_t>(i)];
      // The present text is passed as the fallback, so the entry must be read after Build has set
      // the defaults.
      m_c.SetText("txtParams", i, IniFile::ReadIniString(row.section, row.key, m_c.Text("txtParams", i), TestlIniFile()));
    } else if (i <= kLastStored) {
      const StoredRow& row = kStored[static_cast<size_t>(i - kFirstStored)];
      const std::string text =
          IniFile::ReadIniString(row.section, row.key, vb::Str(m_c.Value(row.name, row.index)), TestlIniFile());
      const double value = vb::Val(text);
      // A stored number outside the 16-bit range becomes 0, which unchecks the box, instead of
      // overflowing in the conversion.
      m_c.SetValue(row.name, row.index, value > -32768.5 && value < 32767.5 ? vb::CInt(value) : 0);
    }
  }
  Changed();
}

void TestLoop::TestparamExt2Int(int index) {
  DisturbTestRecord& d = Detection();
  // Index 23 is the save index of the range check box and not a text box, so it is handled before
  // the bounds test.
  if (index == 23) {
    d.regionOn = m_c.Value("chkResetLive", 5) != 0;
    return;
  }
  // Box 9 has no entry in the values array to refresh, because the record test reads its text
  // directly at each check.
  if (index < 0 || index >= kParams || index == 9) return;
  const std::string text = m_c.Text("txtParams", index);
  int32_t value = LeadingLong(text);
  const CamState& cam = Cam();
  switch (index) {
    case 3:
      // A threshold outside 0 to 255 is refused: the former one stays and is written back into the
      // box.
      if (value >= 0 && value < 256) d.threshold = static_cast<uint8_t>(value);
      value = d.threshold;
      break;
    case 4:
      d.maxHits = value;
      break;
    case 8:
      dblMaxTsDiffMs = EitherSeparator(text);
      // The limit is a fraction, so it goes into its own double and skips the integer array and
      // the write-back below.
      return;
    case 12:
    case 13: {
      const bool x = index == 12;
      const int32_t step = std::max(CamControl::AccessImagePar4(1, x ? 0 : 1, 0), 1);  // a step of 0 counts as 1
      const int32_t minimum = CamControl::AccessMinImageSize(1, x ? 0 : 1, 0);
      // Rounds down to a full step, then lifts to the minimum: with step 16 and minimum 144, 150
      // becomes 144 and 100 becomes 96, then 144.
      value = value / step * step;
      if (value < minimum) value = minimum;
      break;
    }
    case 14:
      // Keeps the range inside the line: with a line of 640 and a width of 100, 600 becomes 540.
      // The outer max holds the start at 0 when the width is larger than the line.
      value = std::max(std::min(value, cam.glngLineLen - d.regionWidth), 0);
      d.regionLeft = value;
      break;
    case 15:
      value = std::max(std::min(value, cam.glngNumLin - d.regionHeight), 0);
      d.regionTop = value;
      break;
    case 16:
      // The counterpart to the start: the width is cut to what remains right of regionLeft, but
      // not below 1. Start and width limit each other, so the result depends on which was entered
      // first.
      value = std::max(std::min(value, cam.glngLineLen - d.regionLeft), 1);
      d.regionWidth = value;
      break;
    case 17:
      value = std::max(std::min(value, cam.glngNumLin - d.regionTop), 1);
      d.regionHeight = value;
      break;
    default:
      break;
  }
  values[static_cast<size_t>(index)] = value;
  // Just the parameters that can be corrected here are written back, so the user sees the number
  // really in use.
  if (index == 3 || (index >= 12 && index <= 17)) m_c.SetText("txtParams", index, Trimmed(value));
  Changed();
}

void TestLoop::chkResetLive_Click(int index) {
  DisturbTestRecord& d = Detection();
  const bool on = m_c.Value("chkResetLive", index) != 0;
  switch (index) {
    case 0:
      if (on)
        m_live.SwitchOn();
      else
        m_live.SwitchOff();
      break;
    case 1:
      if (!on) {
        // The result is written before the clearing of the detection data is requested.
        m_results.writeTestCycleResults(5);
        d.clearOnce = true;
      }
      d.enabled = on;
      break;
    case 2:
      // On is stored as 2, but Form_Load treats any non-zero display value as checked.
      d.display = on ? 2 : 0;
      if (!on) d.clearOnce = true;
      break;
    case 3:
      // 24, 23 and 25 are save indexes from the stored table, for boxes 3, 5 and 6 in this order
      // of the cases; they differ from the box index and must follow that table.
      saveTestParams(24);
      break;
    case 4:
      d.accumulate = on;
      break;
    case 5:
      d.regionOn = on;
      saveTestParams(23);
      break;
    case 6:
      saveTestParams(25);
      break;
    default:
      break;
  }
}

void TestLoop::chkRecord_Click() {
  if (m_c.Value("chkRecord") != 0)
    m_record.SwitchOn();
  else
    m_record.SwitchOff();
}

void TestLoop::txtParams_GotFocus(int index) { (void)index; }

int16_t TestLoop::txtParams_KeyPress(int index, int16_t keyAscii) {
  if (keyAscii == 13) {
    // Enter takes the value over just as leaving the box does, and returning 0 instead of the key
    // keeps it from being handed on.
    txtParams_LostFocus(index);
    return 0;
  }
  if (index == 8) return KGRAB::KeyAsciiDecimal(keyAscii, false);
  return KGRAB::KeyAsciiDigitsOnly(keyAscii);
}

void TestLoop::txtParams_LostFocus(int index) {
  // The order matters: an empty box first becomes "0", then the text is converted and perhaps
  // corrected, and the corrected text is what gets saved.
  if (m_c.Text("txtParams", index).empty()) m_c.SetText("txtParams", index, "0");
  TestparamExt2Int(index);
  saveTestParams(index);
}

void TestLoop::Form_Load() {
  RunningScope running(m_running);
  LoadTestParams(-1);
  m_c.SetValue("tmrTestSD", 0);
  m_c.SetEnabled("tmrTestSD", false);
  lngSdState = 0;
  lngSdSeconds = 0;
  // Runs in index order, so the start of the pixel range (14, 15) is limited by the size still in
  // the record before the new size (16, 17) is limited by that start.
  for (int i = 0; i < kParams; ++i) TestparamExt2Int(i);
  m_results.ShowLiveCounters();
  m_results.ShowDetectResults();
  // The interval must match LiveTest::kTickMs, because the live test turns its waiting times into
  // numbers of ticks.
  m_c.SetValue("tmrTestl", 100);
  m_c.SetEnabled("tmrTestl", true);
  DisturbTestRecord& d = Detection();
  // These three boxes follow the detection record, which is kept outside the form and may already
  // be switched on when it opens.
  m_c.SetValue("chkResetLive", 1, d.enabled ? 1 : 0);
  m_c.SetValue("chkResetLive", 2, d.display != 0 ? 1 : 0);
  m_c.SetValue("chkResetLive", 4, d.accumulate ? 1 : 0);
  // Stopping after an error starts switched off here, whatever LoadTestParams has just read for
  // it.
  d.stopOnHit = false;
  m_c.SetValue("chkStopAfterError", 0);
  caption = "Test Camera: " + Camera().CameraName();
  m_c.SetCaption("lblReordingResult", 2, "");
  App().gTestLoopActive = true;
  const bool sd = CamControl::HasFirmwareFeature5() != 0;
  m_c.SetVisible("fraSD", sd);
  // With the SD frame of height 780 the form becomes 6390 + 780 + 100 = 7270 high; without it the
  // frame is hidden and the height ends above it.
  m_formHeight = sd ? 6390 + m_c("fraSD").height + 100 : 6390;
  Changed();
}

void TestLoop::Form_Unload() {
  // A cycle still running is aborted, as unchecking the box does.
  if (lngSdState != 0) CamControl::DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_ABORT_SD_WRITING);
  lngSdState = 0;
  m_c.SetEnabled("tmrTestSD", false);
  m_c.SetEnabled("tmrTestl", false);
  m_c.SetValue("tmrTestl", 0);
  DisturbTestRecord& d = Detection();
  d.clearOnce = true;
  d.enabled = false;
  App().gTestLoopActive = false;
  Main().SetServiceItemChecked(kTestLoopMenuItem, false);
}

void TestLoop::Form_Terminate() { App().gTestLoopActive = false; }

void TestLoop::CancelButton_Click() {
  if (m_c.Value("chkRecord") != 0) {
    // Set to 0 directly, without SwitchOff, and result 9 is written here in its place.
    m_record.lngRecState = 0;
    m_results.writeTestCycleResults(9);
  }
  if (m_hooks.unload) m_hooks.unload();
  DisturbTestRecord& d = Detection();
  d.clearOnce = true;
  d.enabled = false;
  // Form_Unload leaves the display setting as it is; aborting switches it off too. The lines after
  // the unload hook touch the detection record alone, no member of this form.
  d.display = 0;
}

// ---- the SD card writing test ----

void TestLoop::chkSDWriting_Click() {
  if (m_c.Value("chkSDWriting") != 0) {
    // State 1 makes the next tick, a second later, send the start request; nothing is sent to the
    // camera from the click itself.
    lngSdState = 1;
    m_c.SetValue("tmrTestSD", 1000);
    m_c.SetEnabled("tmrTestSD", true);
  } else {
    m_c.SetEnabled("tmrTestSD", false);
    // The abort goes out just when a cycle was begun or due. The state is the mark for this, so it
    // is cleared after the request.
    if (lngSdState != 0) {
      CamControl::DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_ABORT_SD_WRITING);
      lngSdState = 0;
    }
  }
  Changed();
}

void TestLoop::tmrTestSD_Timer() {
  RunningScope running(m_running);
  const int16_t base = KGRAB::GetCamParSetBase();
  const int16_t port = Cam().gCommandPort;
  const double cycle = values[22];
  ++lngSdSeconds;
  if (lngSdState == 1) {
    CamControl::RemoteCamera(base, port, REQ_START_SD_WRITING, 0, 0);
    lngSdState = 2;
    // Restarted with the cycle, so the status is first read at the fourth tick after the start and
    // then at each further tick.
    lngSdSeconds = 0;
    m_sdReadFailures = 0;
    m_sdWatch.getBegin();
  } else if (lngSdState == 2 && lngSdSeconds >= 4) {
    std::string text = "DoIt";
    int32_t value1 = 0, value2 = 0;
    const int32_t rc = CamControl::DoMemoryRequest(base, port, REQ_READ_SD_STATUS, value1, value2, text);
    int32_t status = 0;
    if (rc == 0) {
      status = CamControl::HexToLong(text, 1, 2);
      m_sdReadFailures = 0;
    } else {
      ++m_sdReadFailures;
    }
    if (rc == 0 && status == 0) {
      // Status 0 means the writing has ended by itself. With a cycle of 25 s an end after 12 s is
      // counted as not ok, one after 25 s or more as ok.
      if (m_sdWatch.getEnd() >= cycle)
        ++lngSdOk;
      else
        ++lngSdNok;
      lngSdState = 1;
    } else if (rc == 0) {
      // The card is still being written. Lasting longer than the cycle is the good outcome: the
      // writing is aborted and counted as ok, and state 1 begins the next cycle at the next tick.
      if (m_sdWatch.getEnd() > cycle) {
        CamControl::DoMemoryRequest(base, port, REQ_ABORT_SD_WRITING);
        ++lngSdOk;
        lngSdState = 1;
      }
    } else if (m_sdReadFailures >= 3) {
      // It takes three failed reads in a row, since a good read sets the failure count back to 0.
      // The cycle is then given up and a new one started.
      ++lngSdSerialErrors;
      lngSdState = 1;
    }
  }
  m_c.SetCaption("lblSDOk", vb::Str(lngSdOk));
  m_c.SetCaption("lblSDnOk", vb::Str(lngSdNok));
  m_c.SetCaption("lblSDSerialError", vb::Str(lngSdSerialErrors));
  const double elapsed = lngSdState == 0 ? 0 : m_sdWatch.getEnd();
  m_c.SetCaption("lblWorking", vb::Str(vb::Int(elapsed)));
  Changed();
}

void TestLoop::lstWrongTs_DblClick() {
  lstWrongTs.Clear();
  Changed();
}

void TestLoop::cmdResestCounter_Click() {
  m_results.ResetAll();
  // A running SD cycle goes on, as its state is kept, but its tick count returns to 0, so the next
  // status read comes four ticks later.
  lngSdOk = lngSdNok = lngSdSerialErrors = lngSdSeconds = 0;
  for (const char* label : {"lblSDOk", "lblSDnOk", "lblSDSerialError", "lblWorking"}) m_c.SetCaption(label, vb::Str(0));
  Changed();
}

// ---- the scheduler ----

void TestLoop::tmrTestl_Timer() {
  // A step can process events or run the live loop, during which the timer may fire again. Such a
  // tick is dropped, so a test step is not entered while another is still running.
  if (m_tickRunning) return;
  m_tickRunning = true;
  RunningScope running(m_running);
  // The live part must come first: it can reach state 8 in this tick, and the record part has to
  // see that state before the next live step leaves it. Each part has its own guard, so a runtime
  // error in one does not skip the other.
  Guarded(&TestLoop::LivePart);
  Guarded(&TestLoop::RecordPart);
  m_tickRunning = false;
  Changed();
}

void TestLoop::Guarded(void (TestLoop::*part)()) {
  try {
    (this->*part)();
  } catch (const vb::VbError& e) {
    const std::string text = "tmrTestl: runtime-error " + vb::CStr(e.Number()) + ", " + e.what();
    KGRAB::ShowMsgBox(text, 0, "");
    KGRAB::WriteLogEntry(text, LOG_ALWAYS);
  }
}

void TestLoop::LivePart() {
  if (m_c.Value("chkResetLive", 0) == 0) {
    m_c.SetCaption("lblTestStatus", 0, "IDLE");
    // Repeated at each tick while the box is off, so a test switched on again begins at the first
    // state.
    m_live.lngLiveState = 1;
    return;
  }
  TestResults& r = m_results;
  // Asked ahead of the mode tests, so that the end of the former live loop is noticed even while
  // the record test has its turn.
  const bool mayRun = m_live.MayRun();
  if (m_c.Value("chkRecord") != 0) {
    // The change back to live is made in record state 3, between two recordings. With values[11] =
    // 1 a single checked recording raises the count to 1 and is enough; if a new settings file is
    // due, that is applied first.
    if (r.lngTestMode == TestResults::MODE_RECORD && m_record.lngRecState == 3 && r.lngCyclesSinceToggle >= values[11]) {
      r.lngCyclesSinceToggle = 0;
      r.lngTestMode = TestResults::MODE_LIVE;
      r.writeTestCycleResults(6);
      // The reported count is brought level with the cycle count as the live turn begins.
      r.alngLiveCount[TestResults::LIVE_REPORTED][TestResults::GEOMETRY] =
          r.alngLiveCount[TestResults::LIVE_CYCLES][TestResults::GEOMETRY];
    }
    if ((r.lngTestMode == TestResults::MODE_LIVE || r.lngTestMode == TestResults::MODE_NONE) && mayRun) {
      r.setActualTestMode(TestResults::MODE_LIVE);
      m_live.DoLiveTest();
    }
  } else if (mayRun) {
    r.setActualTestMode(TestResults::MODE_LIVE);
    m_live.DoLiveTest();
  }
}

void TestLoop::RecordPart() {
  if (m_c.Value("chkRecord") == 0) return;
  TestResults& r = m_results;
  // Without the live test there are no turns to take, and the record test steps at each tick.
  if (m_c.Value("chkResetLive", 0) == 0) {
    r.setActualTestMode(TestResults::MODE_RECORD);
    m_record.DoRecordTest();
    return;
  }
  // Live state 8 is the handover point, with the cycle finished but CycleEnd not yet run. That
  // step waits until the live test has its turn again and then raises the count that was set to 0
  // in between.
  if (r.lngTestMode == TestResults::MODE_LIVE && m_live.lngLiveState == 8 && r.lngCyclesSinceToggle >= values[11]) {
    r.lngCyclesSinceToggle = 0;
    r.lngTestMode = TestResults::MODE_RECORD;
    // A series of settings files not begun yet (state 1) begins now.
    if (m_record.lngRecState != 1) m_record.lngRecState = 2;
    // Cleared because result 3 is written here; SwitchOff would otherwise write it again for the
    // same series.
    m_live.bolLiveSeriesOpen = false;
    r.writeTestCycleResults(3);
    r.lngRecCyclesReported = r.lngRecCyclesOfSetting;
  }
  if (r.lngTestMode == TestResults::MODE_RECORD || r.lngTestMode == TestResults::MODE_NONE) {
    r.setActualTestMode(TestResults::MODE_RECORD);
    m_record.DoRecordTest();
  }
}
