/*
 * Runs the form that edits camera parameters and the amplifier registers. Build creates the
 * controls and ties their events to the handlers; Form_Load then fills them from the parameter and
 * register tables. A slider or box edit goes into the register table first and then to the camera
 * through WriteRegAx, while most parameter boxes wait for cmdOK_Click. m_regBusy keeps control
 * updates made by code from writing registers, and m_bolLoading does the same for the FPN switch.
 * The open mark and the chosen page live in ServiceState, where other modules can read them.
 */
#include "AdjustCamPar.h"

#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "CameraSetupView.h"
#include "DetectDeadPixView.h"
#include "ServiceState.h"
#include "channel/WaitService.h"
#include "display/DisplayHelpers.h"
#include "forms/FormRegistry.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "grabber/GrabberParams.h"
#include "neighbours/Neighbours.h"
#include "neighbours/SetupDialogs.h"
#include "params/CamParTable.h"
#include "params/SettingsFile.h"
#include "registers/CorrectionCommands.h"
#include "registers/RegisterValues.h"
#include "defaults/RegisterTables.h"
#include "requests/RemoteCamera.h"
#include "settings/ConnectSetup.h"
#include "vb/VbNumbers.h"
#include "vb/VbRegional.h"
#include "vb/VbText.h"

namespace {

using K = SetupControls::Kind;

constexpr int kPageRows = 14;
constexpr int32_t kFrameTop = 360;
// The positions build on one another: 14 rows give a frame height of 240 + 3360 + 120 = 3720,
// which puts the register panel at 4200 and the buttons at 6660. A change to kPageRows moves
// everything below.
constexpr int32_t kFrameHeight = 240 + 240 * kPageRows + 120;
constexpr int32_t kPanelTop = kFrameTop + kFrameHeight + 120;
constexpr int32_t kButtonsTop = kPanelTop + 300 + 240 * 8 + 240;

int16_t Base() { return KGRAB::GetCamParSetBase(); }
CamParTable& Par() { return App().gaCamPar; }
void Request(int32_t request) { CamControl::RemoteCamera(Base(), Cam().gCommandPort, request, 0, 0); }
// Str puts a blank before numbers that are not negative; Trim takes it off for display.
std::string Number(double value) { return vb::Trim(vb::Str(value)); }
int32_t Type() { return Cam().CamVers.CameraType; }

// The leading number of a text as a Long, 0 when there is none.
int32_t LeadingLong(const std::string& text) {
  const double value = vb::Val(text);
  // The limits are those CLng can round into a Long, so a larger number typed into a box gives 0
  // here instead of an overflow error.
  return value > -2147483648.5 && value < 2147483647.5 ? vb::CLng(value) : 0;
}

}  // namespace

// Entry 0 is blank because registers count from 1. Types 6 and 7 name three registers, and their
// other entries stay empty.
std::array<std::string, 9> RegisterNames(int32_t type) {
  switch (type) {
    case 3:
      return {"", "VLN1", "VREF1", "VAMP_REF2", "PIXVDD", "VCAS", "VCLAMP3", "VLP", "VTX"};
    case 4:
      return {"", "VLN1", "VREF1", "VREF2", "PIXVDD", "VCLAMP3", "VREF3", "VLN2", "VLP"};
    case 5:
      return {"", "VLN1", "VREF1", "VAMP_REF", "PIXVDD_ADJ", "VCAS", "VCLAMP3", "VLP", "VTX"};
    case 6:
    case 7:
      return {"", "U1", "U2", "U3", "", "", "", "", ""};
    default:
      return {"", "VLN1", "VREF1_A", "VREF2", "PIXVDD", "VCLAMP3", "VREF3", "VLN2", "VREF1_B"};
  }
}

// The controls are built with the object, so they exist before Form_Load fills them.
AdjustCamPar::AdjustCamPar(DialogHooks hooks) : m_hooks(std::move(hooks)) { Build(); }

void AdjustCamPar::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

void AdjustCamPar::DoEvents() {
  // Reports pending changes before events are handled. Without a hook of its own the form falls
  // back on the shared wait service.
  Changed();
  if (m_hooks.doEvents)
    m_hooks.doEvents();
  else
    CamControl::Waits().DoEvents();
}

// Limits how many registers writeAllregAx sends; it matches the rows Form_Load leaves visible.
int AdjustCamPar::RegisterCount() const { return Type() == 6 || Type() == 7 ? 3 : 8; }

void AdjustCamPar::Build() {
  SetupControls& c = m_c;
  const char* pages[] = {"Parameter set", "Parameter set  2", "Parameter set  3", "Parameter set  4"};
  for (int f = 0; f < 4; ++f) c.Add("fraAdjust", f, K::Frame, "", 120, kFrameTop, 8760, kFrameHeight, pages[f]);
  c.Add("picSelFrame", -1, K::PictureBox, "", 1320, 60, 3600, 285, "");
  c.SetBorderStyle("picSelFrame", -1, 0);
  for (int i = 0; i < 4; ++i) c.Add("optSet1", i, K::Option, "picSelFrame", 900 * i, 0, 840, 255, std::to_string(i + 1));
  for (int p = 0; p < kParams; ++p) {
    // Parameters 0 to 41 fill three pages of 14, and the rest go on the last page. Parameter 20
    // lands on page 1 in row 6, at 240 + 240 * 6 = 1680.
    const int page = p < 42 ? p / kPageRows : 3;
    const std::string frame = SetupControls::Key("fraAdjust", page);
    int32_t left = 120, boxLeft = 2760, top = 240 + 240 * ((p - page * kPageRows) % kPageRows);
    // The last page has 14 rows as well, 42 to 55; from 56 on a second column starts at the top
    // again.
    if (p >= 56) {  // their own column on the last page
      left = 4440;
      boxLeft = 7080;
      top = 240 + 240 * (p - 56);
    }
    c.Add("lblCamParNamen", p, K::Label, frame, left, top + 30, 2560, 195, "");
    c.Add("txtCamParValue", p, K::TextBox, frame, boxLeft, top, 1560, 285, "");
  }
  c.Add("fraRegAx", -1, K::Frame, "", 120, kPanelTop, 8760, 300 + 240 * 8 + 120, ":a1 - :a8");
  c.Add("picRegAx", -1, K::PictureBox, "fraRegAx", 120, 300, 8520, 240 * 8, "");
  c.SetBorderStyle("picRegAx", -1, 0);
  for (int i = 1; i <= 8; ++i) {
    const int32_t top = 240 * (i - 1);
    c.Add("lblRegAX", i, K::Label, "picRegAx", 0, top, 1500, 195, "");
    c.Add("sldRegAx", i, K::Slider, "picRegAx", 1560, top, 5800, 240, "");
    // txtRegAx_LostFocus reads these limits back to clamp typed values, so this is the place that
    // sets the allowed register range.
    c.SetRange("sldRegAx", i, 0, 255, 1, 16);
    c.Add("txtRegAx", i, K::TextBox, "picRegAx", 7500, top, 900, 240, "0");
  }
  const int32_t b = kButtonsTop;
  c.Add("cmdOK", -1, K::Button, "", 120, b, 1200, 375, "&OK");
  c.Add("cmdCancel", -1, K::Button, "", 1440, b, 1200, 375, "Cancel");
  c.Add("cmdDefault", -1, K::Button, "", 2760, b, 1200, 375, "Default");
  c.Add("cmdClose", -1, K::Button, "", 7680, b, 1200, 375, "&Close");
  c.Add("cmdADCselfCalibration", -1, K::Button, "", 4080, b, 2200, 375, "ADC self calibration");
  c.Add("cmdDetectDeadPix", -1, K::Button, "", 120, b + 480, 3840, 375, "");
  c.Add("picFPN", -1, K::PictureBox, "", 4080, b + 480, 4800, 375, "");
  c.SetBorderStyle("picFPN", -1, 0);
  c.Add("chkEnableFPN", -1, K::CheckBox, "picFPN", 0, 60, 1600, 255, "Correct FPN");
  c.Add("Label6", -1, K::Label, "picFPN", 1700, 60, 1500, 255, "FPN multiplier:");
  c.Add("txtFPN", -1, K::TextBox, "picFPN", 3300, 30, 900, 315, "");

  BuildTests();
  BuildFrameTests();
  c.OnClick("optSet1", [this](int i) { optSet1_Click(i); });
  c.OnChange("sldRegAx", [this](int i) { sldRegAx_Change(i); });
  c.OnKeyDown("sldRegAx", [this](int i, int16_t code, int16_t) {
    SetupSlider slider(m_c, "sldRegAx", i);
    // A result of 1 runs the change handler by hand, so a key step takes the same path as a moved
    // slider.
    if (CorrectSlider::SliderKeyDown(code, slider) == 1) sldRegAx_Change(i);
  });
  c.OnKeyPress("txtRegAx", [this](int i, int16_t key) { return txtRegAx_KeyPress(i, key); });
  c.OnLostFocus("txtRegAx", [this](int i) { txtRegAx_LostFocus(i); });
  c.OnKeyPress("txtCamParValue", [this](int i, int16_t key) { return txtCamParValue_KeyPress(i, key); });
  c.OnClick("chkEnableFPN", [this](int) { chkEnableFPN_Click(); });
  c.OnKeyPress("txtFPN", [this](int, int16_t key) {
    // Enter applies the value just as leaving the box does.
    if (key == 13) {
      txtFPN_LostFocus();
      return int16_t{0};
    }
    return KGRAB::KeyAsciiDigitsOnly(key);
  });
  c.OnLostFocus("txtFPN", [this](int) { txtFPN_LostFocus(); });
  c.OnClick("cmdOK", [this](int) { cmdOK_Click(); });
  c.OnClick("cmdCancel", [this](int) { cmdCancel_Click(); });
  c.OnClick("cmdDefault", [this](int) { cmdDefault_Click(); });
  c.OnClick("cmdClose", [this](int) { cmdClose_Click(); });
  c.OnClick("cmdADCselfCalibration", [this](int) { cmdADCselfCalibration_Click(); });
  c.OnClick("cmdDetectDeadPix", [this](int) { cmdDetectDeadPix_Click(); });
}

void AdjustCamPar::Form_Load() {
  RunningScope running(m_running);
  ServiceState& svc = Svc();
  // Set before the controls are filled, because the service calls look for this form only while
  // the mark is set.
  svc.gbolAdjustCamParOpen = -1;
  // chkEnableFPN_Click returns at once while this is set, so filling the check box below sends no
  // request.
  m_bolLoading = true;
  ShowAllParams();
  // The page is remembered from the last use; the clamp keeps it on one of the four frames.
  const int16_t page = std::clamp<int16_t>(svc.gintAdjustParPage, 0, 3);
  m_c.Select("optSet1", page);
  showParFrame(page);
  m_regBusy = true;  // loading writes no register
  for (int16_t i = 1; i <= 8; ++i) {
    // Shows all rows again first, since an earlier load for type 6 or 7 may have hidden rows 4 to
    // 8.
    for (const char* name : {"lblRegAX", "sldRegAx", "txtRegAx"}) m_c.SetVisible(name, i, true);
    // The first argument picks the table operation: 1 returns the current value and 0 stores one.
    // Loading also passes the value in with 2, and cmdCancel_Click fetches the values it puts back
    // with 3.
    const int16_t value = CamControl::SetRegisterTable(1, i, 0);
    m_c.SetValue("sldRegAx", i, value);
    m_c.SetText("txtRegAx", i, Number(value));
    CamControl::SetRegisterTable(2, i, value);
  }
  m_regBusy = false;
  SetTestDefaults();
  m_c.SetVisible("cmdADCselfCalibration", false);
  const auto names = RegisterNames(Type());
  for (int i = 1; i <= 8; ++i) m_c.SetCaption("lblRegAX", i, names[static_cast<size_t>(i)]);
  if (Type() == 4 || Type() == 5) m_c.SetVisible("cmdADCselfCalibration", true);
  if (Type() == 6 || Type() == 7)
    for (int i = 4; i <= 8; ++i)
      for (const char* name : {"lblRegAX", "sldRegAx", "txtRegAx"}) m_c.SetVisible(name, i, false);
  // Falls back on a fixed caption when the language table has no text.
  m_c.SetCaption("cmdOK", LangText(161).empty() ? "&OK" : LangText(161));
  m_c.SetVisible("picFPN", false);
  m_c.SetVisible("cmdDetectDeadPix", false);
  if (placeForm) placeForm(12);
  if (Type() >= 3 && Type() <= 5) m_c.SetVisible("cmdDetectDeadPix", true);
  if (Type() == 6 || Type() == 7) {
    m_c.SetVisible("picFPN", true);
    m_c.SetValue("chkEnableFPN", Par()(Base(), CP_enable_FPN_correction) != 0 ? 1 : 0);
    m_c.SetText("txtFPN", vb::CStr(Par()(Base(), CP_FPN_multiplier_for_vymar)));
  }
  m_c.SetCaption("cmdDetectDeadPix", CamControl::GetCorrectionCaption());
  m_bolLoading = false;
  Changed();
}

// ---- public procedures ----

void AdjustCamPar::TakeRegAxValues() {
  // Stores the slider positions for all eight registers, including rows hidden for types 6 and 7.
  for (int16_t i = 1; i <= 8; ++i)
    CamControl::SetRegisterTable(0, i, static_cast<int16_t>(m_c.Value("sldRegAx", i)));
  if (Type() == 6 || Type() == 7) return;
  // Read after the loop, so the black level parameter takes the slider value just stored. The text
  // box must follow as well, because cmdOK_Click reads the boxes afterwards.
  const int16_t black = CamControl::SetRegisterTable(1, CamControl::GetBlackLevelRegister(), 0);
  Par()(Base(), CP_BlackLevel) = black;
  m_c.SetText("txtCamParValue", CP_BlackLevel, Number(black));
  Changed();
}

void AdjustCamPar::ShowRegister(int16_t k, int32_t value) {
  if (k < 1 || k > 8) return;
  // The former mark is put back instead of cleared, so a call made during a register write does
  // not lift the outer guard.
  const bool busy = m_regBusy;
  m_regBusy = true;
  m_c.SetValue("sldRegAx", k, value);
  // Shows what the slider holds after the assignment, so that box and slider agree.
  m_c.SetText("txtRegAx", k, Number(m_c.Value("sldRegAx", k)));
  m_regBusy = busy;
  Changed();
}

void AdjustCamPar::writeAllregAx() {
  // Takes the values from the register table, so callers must fill the table first. Each one is
  // shown and then sent.
  for (int16_t i = 1; i <= RegisterCount(); ++i) {
    const int16_t value = CamControl::SetRegisterTable(1, i, 0);
    ShowRegister(i, value);
    WriteRegAx(i, value);
  }
}

void AdjustCamPar::ShowAllParams() {
  const int16_t base = Base();
  for (int i = 0; i < kParams; ++i) {
    m_c.SetCaption("lblCamParNamen", i, gaCamParNamen[static_cast<size_t>(i)]);
    // CP_Text is the one entry held as text; the others are printed as numbers with a decimal
    // point.
    m_c.SetText("txtCamParValue", i, i == CP_Text ? Par().Text(base) : vb::CStr(Par()(base, i)));
  }
  m_c.SetEnabled("txtCamParValue", 5, Type() == 7);
  Changed();
}

void AdjustCamPar::showParFrame(int16_t index) {
  for (int f = 0; f < 4; ++f) m_c.SetVisible("fraAdjust", f, f == index);
  // Placed relative to frame 0: 120 + 1200 = 1320 and 360 - 300 = 60, the same spot Build gives
  // it.
  m_c.SetLeft("picSelFrame", -1, m_c("fraAdjust", 0).left + 1200);
  m_c.SetTop("picSelFrame", -1, m_c("fraAdjust", 0).top - 300);
  Changed();
}

int32_t AdjustCamPar::WriteRegAx(int16_t reg, int16_t value) {
  const int32_t rc = CamControl::SendAmplifierRegister(reg, value);
  // The black level is shown in two more places, the parameter box here and the camera setup
  // dialog. Both are updated when the camera window is loaded; the result of the send is returned
  // either way.
  if (reg == CamControl::GetBlackLevelRegister() && Setup().CameraWindowLoaded()) {
    m_c.SetText("txtCamParValue", CP_BlackLevel, Number(value));
    // The setup dialog shows the value; its handlers stay quiet meanwhile.
    if (auto* setup = dynamic_cast<CameraSetupForm*>(Forms().Find("frmCamera"))) {
      if (CameraSetup* dialog = setup->Model()) {
        AppState& app = App();
        const auto state = app.glngCamDialogState;
        app.glngCamDialogState = 1;
        dialog->c.SetValue("sldRegA", 6, value);
        dialog->c.SetText("txtRegA", 6, Number(value));
        // Restores the saved state, so a write made while the dialog was already in another state
        // does not change it.
        app.glngCamDialogState = state;
        if (QWidget* widget = setup->Widget()) widget->update();
      }
    }
  }
  return rc;
}

// ---- events ----

void AdjustCamPar::optSet1_Click(int index) {
  showParFrame(static_cast<int16_t>(index));
  // Kept outside the form, so the next Form_Load opens the same page.
  Svc().gintAdjustParPage = static_cast<int16_t>(index);
}

void AdjustCamPar::sldRegAx_Change(int index) {
  // Stops the loop that would arise when txtRegAx_LostFocus sets the slider and the slider reports
  // a change.
  if (m_regBusy) return;
  SetupSlider slider(m_c, "sldRegAx", index);
  CorrectSlider::SliderCorrect(slider);
  m_c.SetText("txtRegAx", index, Number(m_c.Value("sldRegAx", index)));
  // Leaves the clamping, storing and sending to the text box handler, so both ways of editing
  // share one path.
  txtRegAx_LostFocus(index);
}

int16_t AdjustCamPar::txtRegAx_KeyPress(int index, int16_t keyAscii) {
  if (keyAscii == 13) {
    txtRegAx_LostFocus(index);
    return 0;
  }
  return KGRAB::KeyAsciiDigitsOnly(keyAscii);
}

void AdjustCamPar::txtRegAx_LostFocus(int index) {
  if (m_regBusy) return;
  RunningScope running(m_running);
  m_regBusy = true;
  // Text without a number counts as 0, and the clamp to the slider's range turns 300 into 255.
  int32_t value = LeadingLong(m_c.Text("txtRegAx", index));
  const auto& slider = m_c("sldRegAx", index);
  value = std::clamp(value, slider.min, slider.max);
  m_c.SetValue("sldRegAx", index, value);
  // The table is updated before the camera write, so code that reads it afterwards finds the new
  // value.
  CamControl::SetRegisterTable(0, static_cast<int16_t>(index), static_cast<int16_t>(m_c.Value("sldRegAx", index)));
  m_c.SetText("txtRegAx", index, Number(value));
  WriteRegAx(static_cast<int16_t>(index), static_cast<int16_t>(value));
  // Events run while m_regBusy is still set; a slider or focus event arriving now returns without
  // starting a second write.
  DoEvents();
  m_regBusy = false;
}

int16_t AdjustCamPar::txtCamParValue_KeyPress(int index, int16_t keyAscii) {
  if (keyAscii != 13) return KGRAB::KeyAsciiDigitsOnly(keyAscii);
  // In this range Enter takes effect at once and saves the settings file. In the other boxes Enter
  // is swallowed and the text waits for cmdOK_Click.
  if (index >= CP_ActSensorFreq && index <= CP_FOT_3000) {
    Par()(Base(), index) = vb::Val(m_c.Text("txtCamParValue", index));
    if (Type() == 7) Request(REQ_SET_CAMPAR_F);
    KGRAB::WriteSettings(App().gstrCamFile);
  }
  return 0;
}

void AdjustCamPar::chkEnableFPN_Click() {
  if (m_bolLoading) return;
  // The parameter is stored before the request goes out.
  Par()(Base(), CP_enable_FPN_correction) = m_c.Value("chkEnableFPN");
  KGRAB::ShowCamParInAdjustForm(CP_enable_FPN_correction);
  Request(REQ_SET_FPN);
}

void AdjustCamPar::txtFPN_LostFocus() {
  const int32_t value = std::clamp(LeadingLong(m_c.Text("txtFPN")), 0, 255);
  m_c.SetText("txtFPN", Number(value));
  // An unchanged multiplier sends nothing, so merely leaving the box just tidies its text. An
  // entry of 300 is compared and stored as 255.
  if (value != vb::CLng(Par()(Base(), CP_FPN_multiplier_for_vymar))) {
    Par()(Base(), CP_FPN_multiplier_for_vymar) = value;
    KGRAB::ShowCamParInAdjustForm(CP_FPN_multiplier_for_vymar);
    Request(REQ_SET_FPN_VALUE);
  }
  Changed();
}

void AdjustCamPar::cmdOK_Click() {
  RunningScope running(m_running);
  // Must come before the loop: it writes the black level box, which would otherwise still show the
  // old value when the boxes are read.
  TakeRegAxValues();
  const int16_t base = Base();
  for (int i = 0; i <= 57; ++i) {
    const std::string& text = m_c.Text("txtCamParValue", i);
    double value = vb::Val(text);
    // Boxes 8 to 16 take a comma as decimal separator too: "2,5" gives 2.5, where Val would stop
    // at 2. Text that is not purely a number keeps Val's result, so "12 x" still gives 12.
    if (i >= 8 && i <= 16) {
      if (const std::optional<double> regional = vb::CDblRegional(text)) value = *regional;
    }
    Par()(base, i) = value;
  }
  if (Type() == 7) Request(REQ_SET_CAMPAR_F);
  CamControl::ApplyCameraSettings(base, -1, -1, -1);
}

void AdjustCamPar::cmdCancel_Click() {
  // The values go back into the table first, since writeAllregAx shows and sends what it finds
  // there. The form stays open.
  for (int16_t i = 1; i <= 8; ++i) CamControl::SetRegisterTable(0, i, CamControl::SetRegisterTable(3, i, 0));
  writeAllregAx();
}

void AdjustCamPar::cmdDefault_Click() {
  // Refills the table before writeAllregAx reads it.
  CamControl::LoadRegisterDefaults();
  writeAllregAx();
}

void AdjustCamPar::cmdClose_Click() {
  // Cleared first, so service calls stop reaching this form. The unload hook runs last, and no
  // member is used after it.
  Svc().gbolAdjustCamParOpen = 0;
  intCheckRunning = 0;
  intLinkTestRunning = 0;
  if (m_hooks.unload) m_hooks.unload();
}

void AdjustCamPar::cmdADCselfCalibration_Click() {
  RunningScope running(m_running);
  Request(REQ_ADC_CALIBRATION);
  if (Svc().gbolDetectDeadPixLoaded != 0) {
    if (auto* form = dynamic_cast<DetectDeadPixForm*>(Forms().Find("frmDetectDeadPix"))) {
      if (DetectDeadPix* deadPix = form->Model()) {
        ServiceState& svc = Svc();
        const int16_t saved = svc.gbolSuppressCorrectionClick;
        // Setting the check box from code must not act as a user's click. The earlier mark is
        // restored afterwards, in case it was already set.
        svc.gbolSuppressCorrectionClick = -1;
        deadPix->Controls().SetValue("chkCorrectDeadPixCam", 1,
                                     Par()(Base(), CP_enable_ADC_offset_table) != 0 ? 1 : 0);
        svc.gbolSuppressCorrectionClick = saved;
      }
    }
  }
  // Sent whether or not the dead-pixel form is loaded.
  Request(REQ_SET_PIXEL_CORRECTION);
}

void AdjustCamPar::cmdDetectDeadPix_Click() {
  Form* form = Forms().Find("frmDetectDeadPix");
  if (form == nullptr) return;
  // A form that is already loaded is unloaded first, so showing it starts from a fresh load.
  if (form->IsLoaded()) form->Unload();
  form->Show(Forms().Find("frmMain"));
}
