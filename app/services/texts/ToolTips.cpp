/*
 * Puts the texts of gaToolTipText on the controls of a form, driven by tables that name each
 * control and its text number. SetToolTips picks the table by form number, loads the form and
 * applies the entries one after the other. The main window then goes through its service step, two
 * further entries and the layout of its status bar, in that order. The texts are read at the time
 * of the call, so a later change of gaToolTipText shows on a form only after another call.
 */
#include "ToolTips.h"

#include <QString>
#include <vector>

#include "AppState.h"
#include "ControlRef.h"
#include "FormControls.h"
#include "forms/FormRegistry.h"
#include "log/LogFlags.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"

namespace KGRAB {

namespace {

// One control's tool tip: its name, its index in a control array (-1:
// none) and the number of its text in gaToolTipText.
struct ToolTip {
  const char* control;
  int index;
  int number;
};

// The form's name, by which SetToolTips looks it up in the form registry, with the entries for its
// controls.
struct FormToolTips {
  const char* form;
  std::vector<ToolTip> tips;
};

// By form number 0 to 8, in the order they are applied.
const std::vector<FormToolTips>& Tables() {
  // Built once, on the first call. An entry's position is its form number, so inserting or moving
  // a form here changes what SetToolTips does for the numbers behind it; frmMain must stay at 0
  // because the extra steps depend on that number.
  static const std::vector<FormToolTips> tables = {
      {"frmMain", {{"picBrightText", -1, 3},     {"hsbFrame", -1, 4},        {"picContrastText", -1, 8},
                   {"lblDigStatus", -1, 9},      {"lblFrameNumber", -1, 10}, {"LBLiNFO", -1, 11},
                   {"lblMeasureResult", -1, 12}, {"txtZoom", -1, 13},        {"picZoomText", -1, 14},
                   {"imgBack", -1, 15},          {"imgForward", -1, 16},     {"imgLive", -1, 17},
                   {"imgStartRecord", -1, 18},   {"imgStepBack", -1, 19},    {"imgStepForward", -1, 20},
                   {"imgStop", -1, 21},          {"lblStatus", -1, 22},      {"lblTimeStamp", -1, 23},
                   {"cmdConnect", -1, 188},      {"imgPixelSource", -1, 190}}},
      {"frmFile",
       {{"cmdCancel", -1, 33},
        {"cmdOK", -1, 34},
        {"dirList", -1, 35},
        {"drvList", -1, 36},
        {"filList", -1, 37},
        {"lblFromTo", -1, 38},
        {"lstFrames", -1, 39},
        {"optFromTo", -1, 40},
        {"optList", -1, 41},
        {"picMethod", -1, 44},
        {"lblCompFile", -1, 45},
        {"txtFileExtension", -1, 46},
        {"txtFrom", -1, 47},
        {"txtSearchSpec", -1, 48},
        {"txtTo", -1, 49}}},
      {"frmCamera",
       {{"fraCamera", -1, 70},
        {"optCamName", 0, 71},
        {"optCamName", 1, 72},
        {"optCamName", 2, 73},
        {"optCamName", 3, 74},
        {"optCamName", 4, 75},
        {"optCamName", 5, 76},
        {"optCamName", 6, 77},
        {"fraVariableFrameTime", -1, 78},
        {"chkVariableFrameTime", -1, 79},
        {"lblTimeBetween", -1, 80},
        {"txtTimeBetween", 0, 81},
        {"txtTimeBetween", 1, 82},
        {"txtTimeBetween", 2, 83},
        {"txtTimeBetween", 3, 84},
        {"fraFramerate", -1, 85},
        {"fraShuttercontrol", -1, 90},
        {"txtExposureTime", -1, 95},
        {"cmdOK", -1, 99},
        {"cmdPlot", -1, 101},
        {"cmdCamPar", -1, 102}}},
      {"frmTrigger",
       {{"lblTriggermode", -1, 130},
        {"cmbTrigger", -1, 131},
        {"fraBeforeTrigger", -1, 151},
        {"txtFrameBefore", -1, 152},
        {"cmdClose", -1, 176}}},
      {"frmPlay",
       {{"cmdAdd", -1, 103},
        {"cmdAddRange", -1, 104},
        {"cmdClose", -1, 105},
        {"optPlayMode", 0, 106},
        {"optPlayMode", 1, 107},
        {"optPlayMode", 2, 108},
        {"fraDelay", -1, 109},
        {"txtDelay", -1, 110},
        {"lblDelayMs", -1, 111},
        {"lstFrames", -1, 113},
        {"cmdDel", -1, 114},
        {"lblLoopTo", -1, 117},
        {"txtFrameNr", 0, 118},
        {"txtFrameNr", 1, 119},
        {"fraFrames", -1, 121},
        {"txtSingle", -1, 122},
        {"lblFrame", -1, 123},
        {"lblMaxFrame", -1, 124},
        {"lblKlammer", -1, 125}}},
      {"frmInfo", {{"LBLiNFO", -1, 29}}},
      {"frmMeasure",
       {{"cmdClose", -1, 180},
        {"cmdCalcDist", -1, 181},
        {"cmdCalibrate", -1, 182},
        {"lblResult", -1, 183},
        {"lblResultDim", -1, 184},
        {"optMeasureMethod", 0, 185},
        {"optMeasureMethod", 1, 186},
        {"txtCalibrate", -1, 187}}},
      {"frmInfotext", {{"cmdClose", -1, 177}, {"cmdOK", -1, 178}, {"txtFreeInfoText", -1, 179}}},
      {"frmAVI",
       {{"cmdCompressor", -1, 200},
        {"lstFrames", -1, 193},
        {"optList", -1, 193},
        {"txtAVIFileName", -1, 201},
        {"cmdAVIFileName", -1, 202},
        {"cmdPlayAvi", -1, 203},
        {"chkAviDisplay", -1, 204},
        {"chkAusschnitt", -1, 205},
        {"cmdCancel", -1, 206}}},
  };
  return tables;
}

// The main window's entries after its service step.
const std::vector<ToolTip>& MainTail() {
  static const std::vector<ToolTip> tail = {{"cmdBegSeq", -1, 194}, {"cmdEndSeq", -1, 195}};
  return tail;
}

constexpr int kServiceTip = 192;
constexpr int kStatusPanelTip = 207;

// A control that is not found is passed over, so one missing name does not stop the rest of the
// table. A negative index becomes "no index", which is how a single control is told from element 0
// of a control array.
void Apply(QWidget* form, const ToolTip& tip) {
  qv::ui::ControlRef control =
      qv::ui::FindControl(form, tip.control, tip.index < 0 ? std::nullopt : std::optional<int>(tip.index));
  if (control.IsValid()) control.SetToolTipText(QString::fromStdString(App().gaToolTipText.at(tip.number)));
}

// Has to run after the main table, which gives lblMeasureResult text 12: with FLAG_SERVICE set,
// text 192 replaces it here. Without the flag the label is hidden and its tool tip stays as it
// was.
void ServiceStep(QWidget* form) {
  qv::ui::ControlRef label = qv::ui::FindControl(form, "lblMeasureResult");
  if (!label.IsValid()) return;
  if ((App().gLogFlags & FLAG_SERVICE) == 0) {
    label.SetVisible(false);
  } else {
    label.SetVisible(true);
    label.SetToolTipText(QString::fromStdString(App().gaToolTipText.at(kServiceTip)));
  }
}

// Panel 1 serves first as the measure for the others: it gets a sixth of the window's width,
// panels 2 and 3 copy the value read back from it, and only then does it get its own width from
// the left edge of imgStartRecord. With a window width of 12000 and the button at 9000, panels 2
// and 3 are set from 2000 and panel 1 to 7500. Setting the final width of panel 1 earlier would
// pass it on to the other two.
void StatusBarStep(Form& main, QWidget* form) {
  MainWindow& window = Main();
  window.SetStatusPanelVisible(2, true);
  window.SetStatusPanelWidth(1, main.Width() / 6);
  window.SetStatusPanelWidth(2, window.StatusPanelWidth(1));
  window.SetStatusPanelWidth(3, window.StatusPanelWidth(1));
  qv::ui::ControlRef record = qv::ui::FindControl(form, "imgStartRecord");
  int32_t left = record.IsValid() ? record.GeometryTwips().x() : 0;
  window.SetStatusPanelWidth(1, left - 1500);
  window.SetStatusPanelVisible(3, true);
  window.SetStatusPanelToolTip(1, App().gaToolTipText.at(kStatusPanelTip));
}

}  // namespace

int16_t SetToolTips(int32_t formNumber) {
  // The range check guards the vector index below; the table count is cast to a signed type so
  // that a negative number compares correctly.
  if (formNumber < 0 || formNumber >= static_cast<int32_t>(Tables().size())) return 0;
  const FormToolTips& table = Tables()[formNumber];
  Form* form = Forms().Find(table.form);
  if (form == nullptr) return 0;
  // Loading comes before Widget() is asked for, since the controls are searched in that widget.
  form->Load();
  QWidget* widget = form->Widget();
  if (widget == nullptr) return 0;
  for (const ToolTip& tip : table.tips) Apply(widget, tip);
  if (formNumber == 0) {
    ServiceStep(widget);
    for (const ToolTip& tip : MainTail()) Apply(widget, tip);
    StatusBarStep(*form, widget);
  }
  return 0;
}

}  // namespace KGRAB
