/*
 * Keeps the endurance test's counters visible and turns them into text lines for a result file.
 * The counters are public and are raised from outside; the Show methods copy them to labels, and
 * writeTestCycleResults picks a line by kind and appends it through Write. Pixel detection
 * figures, marker errors and IIF errors are read from the frame read-out and the trigger dialog
 * when a line is built. Cycles already reported are remembered, so a periodic line gives the
 * cycles since the previous one.
 */
#include "TestResults.h"

#include "AppState.h"
#include "CamState.h"
#include "frames/FrameRanges.h"
#include "ini/IniFile.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "params/CamParTable.h"
#include "readout/FrameErrors.h"
#include "readout/FramesState.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

// Plain decimal text ("25").
std::string Text(double value) { return vb::Trim(vb::Str(value)); }

// A reference to the read-out's own record, not a copy: each use sees the current figures, and
// ResetAll clears this same record.
const DisturbTestRecord& Detection() { return Readout().processing.gDisturbTest; }

bool DetectionOn() { return Detection().enabled; }

}  // namespace

// Both labels are coloured on each call, so starting one test returns the other's label to the
// button face. An error mode colours its label red but stores mode 0 and also sets the caller's
// variable to 0; the red stays until the next call.
void TestResults::setActualTestMode(int32_t& enuMode) {
  uint32_t live = kButtonFace, record = kButtonFace;
  switch (enuMode) {
    case MODE_LIVE:
      live = kGreen;
      break;
    case MODE_LIVE_ERROR:
      live = kRed;
      enuMode = MODE_NONE;
      break;
    case MODE_RECORD:
      record = kGreen;
      break;
    case MODE_RECORD_ERROR:
      record = kRed;
      enuMode = MODE_NONE;
      break;
    default:
      break;
  }
  m_c.SetBackColor("lblTestStatus", 0, live);
  m_c.SetBackColor("lblTestStatus", 1, record);
  lngTestMode = enuMode;
}

// Clears the reported count along with the cycle count, so their difference starts again from 0. A
// geometry's result line (kind 3) has to be written before this call, because afterwards there are
// no cycles left to report.
void TestResults::ClearCounterResetTest(bool bolClearAll) {
  for (auto& kind : alngLiveCount) {
    kind[GEOMETRY] = 0;
    if (bolClearAll) kind[ALL] = 0;
  }
  ShowLiveCounters();
}

void TestResults::ShowLiveCounters() {
  for (int scope = 0; scope < 2; ++scope) {
    m_c.SetCaption("lblOK", scope, Text(alngLiveCount[LIVE_OK][scope]));
    m_c.SetCaption("lblNOK", scope, Text(alngLiveCount[LIVE_TIMEOUT][scope]));
    m_c.SetCaption("lblIM", scope, Text(alngLiveCount[LIVE_MARKER][scope]));
  }
}

void TestResults::ShowDetectResults() {
  const DisturbTestRecord& d = Detection();
  m_c.SetCaption("lblDetectResult", 0, Text(d.framesTested));
  m_c.SetCaption("lblDetectResult", 1, Text(d.framesWithHits));
  m_c.SetCaption("lblDetectResult", 2, Text(d.hitsMax));
  m_c.SetCaption("lblDetectResult", 3, Text(d.hitsLast));
}

// Label 2 is left out because it shows no counter; ResetAll empties it.
void TestResults::ShowRecordCounters() {
  m_c.SetCaption("lblReordingResult", 0, Text(lngRecCycles));
  m_c.SetCaption("lblReordingResult", 1, Text(lngRecTsErrors));
  m_c.SetCaption("lblReordingResult", 3, Text(lngRecReadErrors));
  m_c.SetCaption("lblReordingResult", 4, Text(lngRecMarkerErrors));
  m_c.SetCaption("lblReordingResult", 5, Text(lngRecIifErrors));
  m_c.SetCaption("lblCycleCnt", 2, Text(lngRecCyclesOfSetting));
}

void TestResults::ShowToggleCount() { m_c.SetCaption("lblCycleCnt", 3, Text(lngCyclesSinceToggle)); }

void TestResults::ResetAll() {
  ClearCounterResetTest(true);
  DisturbTestRecord& d = Readout().processing.gDisturbTest;
  d.framesTested = d.framesWithHits = d.hitsLast = d.hitsMax = 0;
  ShowDetectResults();
  // Labels 4 and 5 have no counter in ShowDetectResults, so their text is set directly.
  m_c.SetCaption("lblDetectResult", 4, "0");
  m_c.SetCaption("lblDetectResult", 5, "0");
  lngRecCycles = lngRecTsErrors = lngRecReadErrors = lngRecMarkerErrors = lngRecIifErrors = 0;
  // The wrong IIF counts belong to the trigger dialog, where RecordLine fetches them, so they are
  // reset there.
  Trigger().ResetWrongIifs();
  for (int i : {0, 1, 3, 4, 5}) m_c.SetBackColor("lblReordingResult", i, kButtonFace);
  // The cycles of the setting and the reported cycles must be cleared together. With 30 left as
  // reported and 0 cycles, the difference would be -30 and kind 6 would write nothing until more
  // than 30 new cycles had run.
  lngRecCyclesOfSetting = lngRecCyclesReported = lngCyclesSinceToggle = 0;
  ShowRecordCounters();
  ShowToggleCount();
  m_c.SetCaption("lblReordingResult", 2, "");
}

std::string TestResults::ResultFile() const {
  const std::string mac = IniFile::ReadCameraMAC();
  std::string folder = App().gstrDataPath;
  // An empty data path stays empty, which gives a bare file name; adding the slash would point to
  // the root folder.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "/";
  // Keeps the last 8 characters, so a 12 character MAC text loses its first 4; a text of 8 or
  // fewer is used whole.
  return folder + "ct_" + (mac.size() > 8 ? mac.substr(mac.size() - 8) : mac) + ".txt";
}

void TestResults::Write(const std::string& line) const {
  KGRAB::WriteLogEntry(line, LOG_ALWAYS, 0, ResultFile(), 0);
}

std::string TestResults::IdentityPart() {
  const CamState& cam = Cam();
  const AppState& app = App();
  return app.gstrCameraDisplayName + " #" + cam.CamVers.strSerialNumber + " MAC-Adresse: " + IniFile::ReadCameraMAC() +
         ", firmware: " + cam.CamVers.strFirmware + ", " + app.gstrVersionText;
}

std::string TestResults::GeometryPart() {
  const AppState& app = App();
  const int16_t base = KGRAB::GetCamParSetBase();
  const CamState& cam = Cam();
  return Text(app.gaCamPar(base, CP_FrameLeft)) + "/" + Text(app.gaCamPar(base, CP_FrameTop)) + ", " +
         Text(cam.glngLineLen) + "x" + Text(cam.glngNumLin) + ", " + Text(app.gaCamPar(base, CP_FrameRate));
}

std::string TestResults::OutcomePart(int scope) const {
  std::string text;
  const int32_t cycles = alngLiveCount[LIVE_CYCLES][scope];
  // The check for cycles avoids a division by zero, and 100.0 makes the calculation floating
  // point: 199 good of 200 cycles gives 99.5.
  if (cycles > 0) text += vb::Str(vb::Round(alngLiveCount[LIVE_OK][scope] * 100.0 / cycles, 1)) + " % ok";
  const int32_t timeouts = alngLiveCount[LIVE_TIMEOUT][scope], markers = alngLiveCount[LIVE_MARKER][scope];
  if (timeouts > 0 || markers > 0) {
    text += ", Errors - ";
    if (timeouts > 0) text += " timeout: " + vb::Str(timeouts);
    if (markers > 0) text += " marker: " + vb::Str(markers);
  }
  return text;
}

std::string TestResults::DetectionLine() const {
  const DisturbTestRecord& d = Detection();
  std::string line =
      vb::Str(d.framesTested) + " frames tested for pix diff of " + Text(d.threshold) + " to neighbour, ";
  if (d.framesTested > 0) {
    line += vb::Str(vb::Round((d.framesTested - d.framesWithHits) * 100.0 / d.framesTested, 1)) + "% ok";
    // The exclamation mark means no faulty frame at all, which the rounded figure can't show: 1
    // faulty frame in 10000 is 99.99 and also rounds to 100.
    if (d.framesWithHits == 0)
      line += "!";
    else
      line += ", " + vb::Str(d.framesWithHits) + " faulty frames, max faulty pixel in frame: " + vb::Str(d.hitsMax) +
              " ";
  }
  return line;
}

// Building the line also marks wrong time stamps and cycles as reported, so call it once for each
// line that is really written.
std::string TestResults::RecordLine(const std::string& head) {
  std::string findings;
  // Only newly wrong time stamps are named: with 7 wrong and 5 reported the line says 2, while the
  // number checked remains the running total.
  if (lngTsChecked > 0 && lngTsWrong > lngTsWrongReported) {
    findings += Text(lngTsChecked) + " timestamps checked, " + Text(lngTsWrong - lngTsWrongReported) + " wrong, ";
    lngTsWrongReported = lngTsWrong;
  }
  const std::string errors = CamControl::HandleFrameErrorCounts(CamControl::FRAME_ERROR_TEXT, 0);
  if (!errors.empty()) findings += "Errors: " + errors + ", ";
  const int32_t markers = Readout().gMarkerErrorCount;
  if (markers > 0) findings += Text(markers) + " wrong image markers; ";
  const TriggerDialog::IifErrorCounts iif = Trigger().IifErrors();
  if (iif.seen) findings += Text(iif.wrongIifs) + " wrong IIFs noticed, " + iif.texts[0] + iif.texts[1] + iif.texts[2];
  // Reached with empty text only if time stamps, frame errors, markers and IIFs all added nothing.
  if (findings.empty()) findings = "all OK; ";
  const int32_t recordings = lngRecCyclesOfSetting - lngRecCyclesReported;
  lngRecCyclesReported = lngRecCyclesOfSetting;
  return head + ": left/top=" + GeometryPart() + " fps, " + vb::Str(recordings) + " cycles, " + " result: " + findings +
         Text(lngRecCycles) + " cycles total";
}

void TestResults::writeTestCycleResults(int32_t kind) {
  switch (kind) {
    case 1:
      Write("Start LIVe-test, " + IdentityPart());
      break;
    case 2:
      Write("Start RECording-test, " + IdentityPart());
      break;
    case 3: {
      // Without new cycles nothing is written, not even the detection line. With 100 cycles of
      // which 60 are reported, the line says 40, but its percentage covers all 100.
      const int32_t cycles = alngLiveCount[LIVE_CYCLES][GEOMETRY] - alngLiveCount[LIVE_REPORTED][GEOMETRY];
      if (cycles <= 0) break;
      if (DetectionOn()) Write(DetectionLine());
      Write("LIV: left/top=" + GeometryPart() + " fps, " + vb::Str(cycles) + " cycles, " + OutcomePart(GEOMETRY));
      alngLiveCount[LIVE_REPORTED][GEOMETRY] = alngLiveCount[LIVE_CYCLES][GEOMETRY];
      break;
    }
    case 4:
      if (DetectionOn()) Write(DetectionLine());
      Write("LIV ended after: " + vb::Str(alngLiveCount[LIVE_CYCLES][ALL]) + " cycles, " + OutcomePart(ALL));
      break;
    case 5:
      Write(DetectionLine());
      break;
    case 6:
      // Tested before RecordLine, which would otherwise mark findings as reported without cycles
      // to show; kind 9 has no such test and writes its closing line even for 0 new cycles.
      if (lngRecCyclesOfSetting - lngRecCyclesReported <= 0) break;
      Write(RecordLine("REC"));
      break;
    case 7:
      Write("Error: recording ended unexpected, timeout?");
      break;
    case 8:
      Write("Error: start recording failed, timeout?");
      break;
    case 9:
      Write(RecordLine("REC ended with"));
      break;
    default:
      break;
  }
}
