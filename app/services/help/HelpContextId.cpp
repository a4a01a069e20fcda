/*
 * Gives the controls of a form their help numbers from a fixed table and opens the help viewer at
 * a topic. The form's name, for the file dialog extended by its mode, selects a table, and each
 * row of it is looked up in the form's window and applied if the control is there. Some numbers go
 * to the main window whichever form is passed, and the camera form also gets two captions here.
 * The table is constant; the changes are made in the widgets themselves.
 */
#include "HelpContextId.h"

#include <QString>
#include <QWidget>
#include <string_view>
#include <vector>

#include "AppState.h"
#include "FormControls.h"
#include "UiServices.h"
#include "forms/FormRegistry.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"

namespace HelpContextId {

namespace {

// One element's numbers: the form itself for an empty name; an index for a
// member of a control array (-1: none); -1 leaves a number as it is.
struct HelpIds {
  // Must not be null, as its first character is read to recognise the empty name.
  const char* control;
  // 0 is a real array member, so a control outside an array needs a negative index.
  int index;
  // Wider than the 32-bit number handed to the control, so that -1 stays apart from each number
  // that can be set. A 0 is set like any other and replaces the number the control had.
  int64_t helpContextId;
  int64_t whatsThisHelpId;
};

struct FormHelpIds {
  const char* form;  // "frmFile#load" and "frmFile#save" by the dialog's mode
  // Applied from first to last, so if a control were listed twice the later row would win.
  std::vector<HelpIds> ids;
};

// The numbers are the topics of the application's help file; values are
// the final ones of each form.
const std::vector<FormHelpIds>& Tables() {
  // Built on the first call and kept until the program ends, so a pointer to one of its elements
  // stays valid for callers.
  static const std::vector<FormHelpIds> tables = {
      {"frmFile#load",
       {
           {"", -1, 3000, -1},
           {"optFromTo", -1, 3010, 0},
           {"txtFrom", -1, 3010, -1},
           {"txtTo", -1, 3010, -1},
           {"optList", -1, 3020, 0},
           {"lstFrames", -1, 3020, -1},
       }},
      {"frmFile#save",
       {
           {"", -1, 3500, -1},
           {"optFromTo", -1, 3510, 0},
           {"txtFrom", -1, 3510, -1},
           {"txtTo", -1, 3510, -1},
           {"optList", -1, 3040, 0},
           {"lstFrames", -1, 3040, -1},
       }},
      {"frmInfotext",
       {
           {"", -1, 6030, -1},
           {"txtFreeInfoText", -1, 6030, -1},
           {"cmdClose", -1, 6030, -1},
       }},
      {"frmADConvParams",
       {
           {"", -1, 2330, -1},
           {"cmdOK", -1, 0, -1},
           {"cmdClose", -1, 0, -1},
           {"txtADValA", -1, 0, -1},
           {"txtADValB", -1, 0, -1},
           {"txtADValUnit", -1, 0, -1},
           {"txtDisplayFormat", -1, 0, -1},
       }},
      {"frmMain",
       {
           {"mnuView", -1, 2900, -1},
           {"hsbFrame", -1, 1000, -1},
       }},
      {"frmInfo",
       {
           {"", -1, 2975, -1},
       }},
      {"frmAbout",
       {
           {"", -1, 9000, -1},
       }},
      {"frmCamera",
       {
           {"txtSensorParams", 0, 2000, -1},
           {"txtSensorParams", 1, 2000, -1},
           {"txtSensorParams", 2, 2000, -1},
           {"sldFramerate", -1, 2000, -1},
           {"fraUsr", -1, 2000, -1},
           {"fraShutter", -1, 2000, 0},
           {"optFrameRate", 0, 2000, 0},
           {"optFrameRate", 1, 2000, 0},
           {"fraGain", -1, 2201, 2201},
           {"txtRegA", 6, 2202, -1},
           {"sldRegA", 6, 2202, -1},
           {"chkLowLight", -1, 2305, 2305},
           {"chkSyncIn", -1, 2401, -1},
           {"optEdge", 0, 2401, -1},
           {"optEdge", 1, 2401, -1},
           {"optSyncOrARM", 0, 2402, -1},
           {"optSyncOrARM", 1, 2402, -1},
           {"optTriggerEdge", 0, 5510, -1},
           {"optTriggerEdge", 1, 5510, -1},
           {"Preview", -1, 0, 0},
           {"cmdAssign", -1, 0, 0},
           {"cmdPlot", -1, 0, 0},
           {"cmdClose", -1, 0, 0},
           {"cmdCamPar", -1, 0, 0},
           {"cmdOK", -1, 0, 0},
           {"txtExposureTime", -1, 0, 0},
           {"fraShuttercontrol", -1, 0, 0},
           {"fraVariableFrameTime", -1, 0, 0},
           {"chkVariableFrameTime", -1, 0, 0},
           {"fraFramerate", -1, 0, 0},
           {"fraCamera", -1, 0, 0},
           {"chkCenter", -1, 0, -1},
           {"DragRect", 1, -1, 0},
           {"DragRect", 2, -1, 0},
           {"DragRect", 3, -1, 0},
           {"DragRect", 4, -1, 0},
           {"DragRect", 5, -1, 0},
           {"DragRect", 6, -1, 0},
           {"DragRect", 7, -1, 0},
           {"MaxTimeText", -1, -1, 0},
           {"Captions", 1, -1, 0},
           {"Captions", 2, -1, 0},
           {"lblMax", -1, -1, 0},
           {"lblMin", -1, -1, 0},
           {"txtTimeBetween", 1, -1, 0},
           {"txtTimeBetween", 2, -1, 0},
           {"txtTimeBetween", 3, -1, 0},
           {"lblTimeBetween", -1, -1, 0},
           {"optFrate", 1, -1, 0},
           {"optFrate", 2, -1, 0},
           {"optFrate", 3, -1, 0},
           {"optCamName", 1, -1, 0},
           {"optCamName", 2, -1, 0},
           {"optCamName", 3, -1, 0},
           {"optCamName", 4, -1, 0},
           {"optCamName", 5, -1, 0},
           {"optCamName", 6, -1, 0},
       }},
      {"frmPlot",
       {
           {"", -1, 3600, -1},
           {"cmdAssign", -1, 3610, -1},
           {"cmdClose", -1, 3600, -1},
       }},
      {"frmTrigger",
       {
           {"", -1, 5000, -1},
           {"cmdClose", -1, 5000, -1},
           {"cmbTrigger", -1, 5000, -1},
           {"txtFrameBefore", -1, 0, -1},
           {"fraBeforeTrigger", -1, 5020, -1},
           {"chkTriggerSource", 0, 5510, -1},
           {"chkTriggerSource", 1, 5500, -1},
           {"cmbSequenceCount", -1, 5520, -1},
           {"chkShowTriggerLine", -1, 5500, -1},
           {"cmdAutoAdjust", -1, 5500, -1},
           {"IGlintraControl1", -1, 5600, -1},
           {"chkAutosave", -1, 5700, -1},
       }},
      {"frmAdapterSelect",
       {
           {"", -1, 6000, -1},
           {"fraAdapterList", -1, 6000, -1},
           {"cmdConfigure", -1, 6000, 0},
       }},
      {"frmCameraSelect",
       {
           {"", -1, 6500, -1},
           {"cmdSelect", -1, 6500, 0},
       }},
      {"frmAVI",
       {
           {"", -1, 4000, -1},
           {"fraAVI", -1, 4000, -1},
           {"txtAVIFileName", -1, 4000, -1},
           {"cmdAVIFileName", -1, 4000, -1},
           {"lstFrames", -1, 0, -1},
           {"picStatus", -1, 0, -1},
           {"fraStatus", -1, 0, -1},
           {"cmdCancel", -1, 0, -1},
           {"picDefine", -1, 0, -1},
           {"optList", -1, 0, -1},
           {"optLoop", -1, 0, -1},
           {"chkAusschnitt", -1, 0, -1},
           {"chkAviDisplay", -1, 0, -1},
           {"fraFile", -1, 0, -1},
           {"fraInput", -1, 0, -1},
           {"fraCODEC", -1, 0, -1},
           {"cmdClose", -1, 0, -1},
           {"cmdStart", -1, 0, -1},
           {"cmbFramerate", -1, 0, -1},
           {"txtStop", -1, 0, -1},
           {"txtStart", -1, 0, -1},
           {"cmdCompressor", -1, 0, -1},
           {"chkChangeDirection", -1, 0, -1},
       }},
      {"frmPlay",
       {
           {"", -1, 8000, -1},          {"fraFrames", -1, 8000, -1},   {"fraDelay", -1, 8000, -1},
           {"Frame1", -1, 8000, -1},    {"Frame2", -1, 8000, -1},      {"cmdDel", -1, 8000, -1},
           {"cmdHelp", -1, 8000, -1},   {"cmdClose", -1, 8000, -1},    {"optPlayMode", 2, 8010, -1},
           {"cmdAdd", -1, 8010, -1},    {"cmdAddRange", -1, 8010, -1}, {"optPlayMode", 0, 8030, -1},
           {"txtSingle", -1, 8030, -1}, {"optPlayMode", 1, 8040, -1},  {"txtFrameNr", 0, 8040, -1},
           {"txtFrameNr", 1, 8040, -1}, {"lstFrames", -1, 8050, 0},    {"hsbDelay", -1, 8060, -1},
           {"txtDelay", -1, 8060, -1},
       }},
  };
  return tables;
}

// The result points into the constant tables and is not to be freed; null means that the form has
// no table.
const FormHelpIds* TableOf(std::string_view key) {
  for (const FormHelpIds& table : Tables()) {
    // Compares the characters, not the pointers, and case counts: "frmfile#load" finds nothing.
    if (key == table.form) return &table;
  }
  return nullptr;
}

// Sets one row's numbers on one window. It does nothing without a window, so callers may pass on a
// null widget unchecked.
void Apply(QWidget* form, const HelpIds& ids) {
  if (form == nullptr) return;
  // An empty name addresses the window itself. Otherwise a negative index becomes an absent one,
  // so that the search is for a plain control instead of an array member.
  qv::ui::ControlRef control =
      *ids.control == 0
          ? qv::ui::ControlRef(form)
          : qv::ui::FindControl(form, ids.control, ids.index < 0 ? std::nullopt : std::optional<int>(ids.index));
  // A row for a control that the window lacks is skipped, and the rows after it are still applied.
  if (!control.IsValid()) return;
  // The two numbers are independent: {"DragRect", 1, -1, 0} keeps the help context and sets only
  // the second number to 0.
  if (ids.helpContextId >= 0) control.SetHelpContextID(static_cast<uint32_t>(ids.helpContextId));
  if (ids.whatsThisHelpId >= 0) control.SetWhatsThisHelpID(static_cast<uint32_t>(ids.whatsThisHelpId));
}

// Null if the main form is not registered or has no window at the moment; Apply then skips the
// row.
QWidget* MainWidget() {
  Form* main = Forms().Find("frmMain");
  return main != nullptr ? main->Widget() : nullptr;
}

}  // namespace

// An unloaded WidgetForm gives a null widget here, so only the rows meant for the main window can
// take effect. Call it after Load for the form's own controls.
void SetHelpContextIds(Form& form) { SetHelpContextIds(form.Name(), form.Widget()); }

void SetHelpContextIds(const std::string& strFormName, QWidget* form) {
  // The frame slider of the main window, whatever the form.
  Apply(MainWidget(), {"hsbFrame", -1, 1000, -1});
  std::string key = strFormName;
  // The mode is read at the time of the call, so after a switch between loading and saving the
  // numbers are right only once this has run again. The list option, for example, has 3020 for
  // loading and 3040 for saving.
  if (key == "frmFile") key += Files().FileDialogSaveMode() ? "#save" : "#load";
  // The table is looked up with the extended key, while the tests further down use the plain form
  // name.
  if (const FormHelpIds* table = TableOf(key)) {
    for (const HelpIds& ids : table->ids) Apply(form, ids);
  }
  // The menu belongs to the main window, so it cannot be a row of the frmInfo table, whose rows
  // are searched in the passed form.
  if (strFormName == "frmInfo") Apply(MainWidget(), {"mnuView", -1, 2900, -1});
  // The window is tested here because these lookups bypass Apply and its null check.
  if (strFormName == "frmCamera" && form != nullptr) {
    qv::ui::ControlRef rate1 = qv::ui::FindControl(form, "optFrameRate", 1);
    qv::ui::ControlRef rate0 = qv::ui::FindControl(form, "optFrameRate", 0);
    // The texts run against the array order: member 1 takes text 342 and member 0 takes text 343.
    if (rate1.IsValid()) rate1.SetCaption(QString::fromStdString(LangText(342)));
    if (rate0.IsValid()) rate0.SetCaption(QString::fromStdString(LangText(343)));
  }
}

}  // namespace HelpContextId

namespace extdlls {

// The topic number is passed on as unsigned, so -1 would arrive as 4294967295; callers should pass
// numbers from 0 up.
void ShowHelpContext(const std::string& strHelpFile, int32_t lngContextId) {
  qv::ui::Ui().ShowHelp(QString::fromStdString(strHelpFile), qv::ui::UiServices::HELP_CONTEXT,
                        static_cast<uint32_t>(lngContextId));
}

}  // namespace extdlls
