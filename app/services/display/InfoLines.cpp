/*
 * Turns a frame's time, number and sequence into the texts shown with it. BuildInfoLine takes the
 * parts from the camera and BuildInfoLine2 from the open raw file; both hand them as a LineSource
 * to BuildLine, which stores the result in gstrInfoLine1 and gstrInfoLine2 of the shared record.
 * Times are in microseconds and count from the camera's trigger time, or from the record start in
 * record phase 1, for raw files too. The status bar texts are worked out from the active parameter
 * set instead.
 */
#include "InfoLines.h"

#include <cmath>

#include "AppState.h"
#include "TextCodec.h"
#include "forms/FormRegistry.h"
#include "frames/FrameRanges.h"
#include "log/WriteLog.h"
#include "neighbours/CameraControl.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/TriggerDialog.h"
#include "params/CamParRecords.h"
#include "texts/Formatting.h"
#include "vb/VbDate.h"
#include "vb/VbError.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace KGRAB {

namespace {

constexpr double kOneDayMs = 86400000.0;
constexpr int kServiceItemShowIif = 4;

// What differs between frames from the camera and from a raw file.
struct LineSource {
  bool irigB;
  int32_t frame;
  std::string numberFormat;
  std::string fixedPart;
  std::string secondLine;
};

// Joins the parts in a fixed order: date and time, IRIG text if present, frame number, elapsed or
// trigger time, sequence, input states, fixed part. The second line is taken over as it is.
void BuildLine(const LineSource& source, int16_t sequence, double baseDate, double time) {
  AppState& app = App();
  std::string line = FormatTimestamp(baseDate, time) + "  ";
  if (source.irigB) line += app.gstrIrigTimeText + " ";
  line += vb::Format(source.frame, "0000");
  if (Camera().RecordPhase() == 1) {
    line += "   " + modWritelog::FormatElapsed(time - Camera().RecordStartTime());
  } else {
    double d = time - Camera().TriggerTime();
    // A negative time brings its own minus sign, so it gets one blank less and the digits stay in
    // the same column.
    line += d >= 0 ? "   " : "  ";
    line += vb::Format(d / 1000.0, source.numberFormat) + "[ms]";
  }
  // Sequence 3 adds "  S03"; 0 or less adds nothing.
  if (sequence > 0) line += "  S" + vb::Format(sequence, "00");
  if (Main().DisplayPpinChecked()) line += " " + Main().GetDigStatus() + " " + Main().GetAnalogStatus();
  app.gstrInfoLine1 = line + " " + source.fixedPart;
  app.gstrInfoLine2 = source.secondLine;
}

std::string FrameTimeText(double timeMicroseconds) {
  double t = (timeMicroseconds - Camera().TriggerTime()) / 1000.0;
  if (std::fabs(t) <= kOneDayMs) return vb::Format(t, "###0.0") + " [ms]";
  return "-------";
}

}  // namespace

std::string FormatTimestamp(double baseDate, double timeMicroseconds) {
  // Rounded to whole seconds first, then added as a fraction of a day: 43200000000 microseconds
  // are 43200 seconds, or 0.5 day.
  double seconds = vb::Round(timeMicroseconds / 1000000.0);
  return vb::GeneralDate(baseDate + seconds / 86400.0);
}

std::string FormatTimestampNumeric(double baseDate, double timeMicroseconds) {
  double seconds = vb::Round(timeMicroseconds / 1000000.0);
  return vb::NumericGeneralDate(baseDate + seconds / 86400.0);
}

void BuildInfoLine(int16_t mode, int16_t sequence, double baseDate, double timeMicroseconds) {
  AppState& app = App();
  if (mode != 1) {
    app.gstrInfoLine1 = " ";
    app.gstrInfoLine2 = " ";
    return;
  }
  int32_t unused = 0;
  // The values are matched to LineSource by position, so their order must follow its members.
  BuildLine(
      {Camera().IrigB(), SetFrameMarker(3, unused), app.gstrInfoNumberFormat, app.gstrCameraInfoText, app.gstrInfoText},
      sequence, baseDate, timeMicroseconds);
}

void BuildInfoLine2(int16_t mode, int16_t sequence, double baseDate, double timeMicroseconds, int32_t frame) {
  AppState& app = App();
  if (mode != 1) {
    app.gstrInfoLine1 = " ";
    app.gstrInfoLine2 = " ";
    return;
  }
  BuildLine({Files().RawIrigB(), frame, "0000.0", Files().RawFixedInfo(), Files().RawInfoText()}, sequence, baseDate,
            timeMicroseconds);
}

void ShowFrameTimeLabels(int32_t unused, double baseDate, double timeMicroseconds, int16_t sequence) {
  (void)unused;
  Main().SetTimeStampLabel(FrameTimeText(timeMicroseconds));
  // Sequences are numbered from 1 on screen once there is more than one. With a single sequence, a
  // number of 0 stays 0 and BuildLine leaves the "S" part out.
  int16_t shown = Trigger().GetSequenceCount() > 1 ? static_cast<int16_t>(sequence + 1) : sequence;
  if (App().gbolInfoLineVisible) BuildInfoLine(1, shown, baseDate, timeMicroseconds);
  bool inputs = Main().DisplayPpinChecked();
  Main().SetDigStatusLabel(inputs ? Main().GetDigStatus() : "");
  Main().SetAnalogStatusLabel(inputs ? Main().GetAnalogStatus() : "");
}

void UpdateStatusBar() {
  const AppState& app = App();
  int16_t s = GetCamParSetBase();
  int32_t lineLen = vb::CLng(app.gaCamPar(s, CP_LineLen));
  int32_t numLin = vb::CLng(app.gaCamPar(s, CP_NumLin));
  // As in Visual Basic, Str puts a blank before a number that is not negative, which parts it from
  // the language text; CStr does not, so the height follows the "x" directly.
  std::string panel1 = LangText(450) + vb::Str(MulScaleX(lineLen)) + "x" + vb::CStr(MulScaleY(numLin)) +
                       Camera().GetBinningSuffix() + ", " + vb::CStr(vb::Round(app.gaCamPar(s, CP_FrameRate))) + " Hz" +
                       ", *" + vb::CStr(vb::Round(Camera().ConvertGain(app.gaCamPar(s, CP_TotalGain)), 1));
  Main().SetStatusPanelText(1, panel1);
  Main().SetStatusPanelText(2, GetRecordTimeText());
}

std::string GetRecordTimeText() {
  const AppState& app = App();
  int16_t s = GetCamParSetBase();
  double seconds = CalcRecordingSeconds(app.gaCamPar(s, CP_FrameRate), vb::CLng(app.gaCamPar(s, CP_LineLen)),
                                        vb::CLng(app.gaCamPar(s, CP_NumLin)));
  return LangText(318) + vb::Str(seconds);
}

void ReserveInfoText() {
  try {
    const AppState& app = App();
    int32_t length = 0, height = 0;
    // With this service item on, the room is fixed and the length of the info text plays no part.
    if (app.gaServiceMenuState.at(kServiceItemShowIif) != 0) {
      length = 280;
      height = Camera().LineLen() > 1280 ? 230 : 180;
    } else {
      // Windows-1252 has one byte per character, so the size is the character count; in UTF-8 an
      // umlaut would count twice.
      double characters = static_cast<double>(qv::platform::Utf8ToCp1252(app.gstrInfoText).size());
      // 150 characters give 160; 60 give 64, which is raised to 80. An empty text keeps length 0
      // and gets the lower height.
      length = vb::CLng(characters * 128 / 120);
      if (length > 0) {
        if (length < 80) length = 80;
        height = 240;
      } else {
        height = 160;
      }
    }
    Picture().ReserveInfoTextLen(length, height);
  } catch (const vb::VbError&) {
    // a failure leaves the room as it was
  }
}

void FitMainWindowHeight() {
  Form* main = Forms().Find("frmMain");
  if (main == nullptr || main->GetWindowState() != Form::vbNormal) return;
  double height = Main().PictureHeight() + 800.0 + Main().ToolBarHeight() + Main().RingInfoHeight() + 400 + 255;
  int32_t result = vb::CLng(height);
  // A glngMaxMainHeight below 1 means no limit.
  if (App().glngMaxMainHeight >= 1 && App().glngMaxMainHeight < result) result = App().glngMaxMainHeight;
  main->SetHeight(result);
}

}  // namespace KGRAB
