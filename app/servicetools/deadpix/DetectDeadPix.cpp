/*
 * Runs the dialog that finds bad pixels and column offsets on a live camera, writes the result to
 * table files and switches the corrections in the camera or the PC. The constructor builds the
 * controls and their handlers, and Form_Load then fills them from the camera parameters and the
 * shared readout state. A detection spans two handlers: cmdDetect_Click sets a stage number and an
 * arm flag in the readout state, and tmrWaitDection_Timer polls these until the work is done. What
 * must survive between ticks, such as saved switches and captions, sits in DeadPixState rather
 * than in the form object. Closing is refused while a detection or a transmission is running.
 */
#include "DetectDeadPix.h"

#include <QCoreApplication>
#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "ServiceState.h"
#include "channel/SerialTransport.h"
#include "channel/WaitService.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "params/SettingsFile.h"
#include "processing/FrameProcessing.h"
#include "readout/FramesState.h"
#include "registers/CorrectionCommands.h"
#include "state/ImageGeometry.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

using K = SetupControls::Kind;

// The live loop runs no detection in state 4; it waits for the camera.
constexpr int32_t kStoreState = 4;
// The mend: a camera that never confirms the store ends the wait.
constexpr int32_t kStoreTimeoutMs = 60000;
// Upper end of the progress bar's range and the point where the running counter starts over at 1.
constexpr int32_t kProgressMax = 100;

// Visual Basic's Str puts a blank before numbers that are not negative; Trim removes it so the
// boxes show plain digits.
std::string Number(double value) { return vb::Trim(vb::Str(value)); }

CamParTable& Par() { return App().gaCamPar; }
// Asked for again on each access, so reads and writes of Par() go to the parameter set that is
// current at that moment.
int16_t Base() { return KGRAB::GetCamParSetBase(); }

}  // namespace

// The static is created on first use and shared by all instances of the form, so the running flag,
// saved captions and table file names outlast a single form object.
DeadPixFormState& DeadPixState() {
  static DeadPixFormState state;
  return state;
}

// Adds one blank to a name longer than 40 characters, so that a label has a place to break the
// line. The search starts at index 39 and the blank goes behind the first slash or backslash
// found: with one at index 44, cut becomes 45. Without a separator the blank goes in after 40
// characters. Shorter names stay as they are.
std::string formsplit(const std::string& strName) {
  std::string name = strName;
  if (name.size() > 40) {
    size_t cut = 40;  // after position 40
    for (size_t i = 39; i < name.size(); ++i) {
      if (name[i] == '/' || name[i] == '\\') {
        cut = i + 1;
        break;
      }
    }
    name.insert(cut, " ");
  }
  return "file=" + name;
}

// Build registers handlers that capture this, so the object has to stay at its address for as long
// as the controls can call them.
DetectDeadPix::DetectDeadPix(DialogHooks hooks) : m_hooks(std::move(hooks)) { Build(); }

void DetectDeadPix::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

// Announces the change first, so a host can redraw before events are handled; without a doEvents
// hook the camera's wait service pumps them instead.
void DetectDeadPix::DoEvents() {
  Changed();
  if (m_hooks.doEvents)
    m_hooks.doEvents();
  else
    CamControl::Waits().DoEvents();
}

// Creates the controls first and attaches the handlers afterwards. Index -1 marks a control that
// stands alone, while 0 and up number the members of a control array that share one name and one
// handler.
void DetectDeadPix::Build() {
  BuildDetectFrames();
  BuildCorrectFrames();
  SetupControls& c = m_c;
  c.Add("cmdExit", -1, K::Button, "", 8260, 0, 1320, 375, "Exit");
  c.Add("tmrWaitDection", -1, K::Timer, "", 0, 0, 0, 0, "");
  // The timer stays off until cmdDetect_Click starts it; its value holds the interval, which the
  // wait handler also adds up as milliseconds.
  c.SetEnabled("tmrWaitDection", false);
  c.SetValue("tmrWaitDection", static_cast<int32_t>(kTimerInterval));

  for (int i = 0; i <= 6; ++i) {
    c.OnKeyPress("txtbadPixCnt", [this](int index, int16_t key) {
      // Enter (13) takes over the field as if it had lost the focus, and returning 0 swallows the
      // key. Other keys pass through unchanged.
      if (key != 13) return key;
      txtbadPixCnt_LostFocus(index);
      return int16_t{0};
    });
  }
  c.OnLostFocus("txtbadPixCnt", [this](int index) { txtbadPixCnt_LostFocus(index); });
  c.OnKeyPress("txtColCorr", [this](int index, int16_t key) {
    if (key != 13) return key;
    txtColCorr_LostFocus(index);
    return int16_t{0};
  });
  c.OnLostFocus("txtColCorr", [this](int index) { txtColCorr_LostFocus(index); });
  c.OnClick("cmdDetect", [this](int index) { cmdDetect_Click(index); });
  c.OnClick("tmrWaitDection", [this](int) { tmrWaitDection_Timer(); });
  c.OnClick("cmdCreatePixTable", [this](int) { CreatePixTable(); });
  c.OnClick("cmdCreateColumnTable", [this](int) { CreateColTable("l"); });
  c.OnClick("cmdCreateOwnFPN", [this](int) { CreateColTable("O"); });
  c.OnClick("cmdReadFPNTab", [this](int) { cmdReadFPNTab_Click(); });
  c.OnClick("cmdSendTable", [this](int index) { cmdSendTable_Click(index); });
  c.OnClick("chkCorrectDeadPixCam", [this](int index) { chkCorrectDeadPixCam_Click(index); });
  // Two check boxes on different parts of the form drive the same correction; each handler passes
  // on the value of its own box.
  c.OnClick("chkCorShuttterLineCam", [this](int) {
    handleCorShutterlineClick(static_cast<int16_t>(m_c.Value("chkCorShuttterLineCam")));
  });
  c.OnClick("chkCorShuttterLineCamKestra5", [this](int) {
    handleCorShutterlineClick(static_cast<int16_t>(m_c.Value("chkCorShuttterLineCamKestra5")));
  });
  c.OnClick("chkExchangeColumns", [this](int) { chkExchangeColumns_Click(); });
  c.OnClick("cmdReadExchangeParams", [this](int) { cmdReadExchangeParams_Click(); });
  for (const char* name : {"txtDeltaEven", "txtDeltaOdd", "txtXStart", "txtXEnd"}) {
    // The handler below runs long after this loop has ended, so it captures its own copy of the
    // name.
    const std::string box = name;
    c.OnKeyPress(box, [](int, int16_t key) {
      // Lets through backspace (8) and the digits; everything else becomes 0, so neither a minus
      // sign nor a decimal point can be typed.
      if (key == 8 || (key >= '0' && key <= '9')) return key;
      return int16_t{0};
    });
    c.OnLostFocus(box, [this, box](int) { ExchangeField_LostFocus(box); });
  }
  // The PC switches.
  auto& p = Readout().processing;
  // These switches take effect in the PC's processing state at once and send nothing to the
  // camera. Capturing p by reference binds to the readout's own object, so the handlers depend on
  // that object's lifetime and not on this function's local name.
  c.OnClick("chkShowDeadPix", [this, &p](int) { p.gShowBadPixels = m_c.Value("chkShowDeadPix") != 0; });
  c.OnClick("chkCorrectDeadPix", [this, &p](int) { p.gCorrectBadPixels = m_c.Value("chkCorrectDeadPix") != 0; });
  c.OnClick("chkCorShuttterLine", [this, &p](int) { p.gCorrectShutterLine = m_c.Value("chkCorShuttterLine") != 0; });
  c.OnClick("chkCorrColumns",
            [this, &p](int) { p.gCorrectExchangeColumns = m_c.Value("chkCorrColumns") != 0; });
  c.OnClick("chkColCorr", [this, &p](int) { p.gCorrectColumnFPN = m_c.Value("chkColCorr") == 1; });
  c.OnClick("chk2rows", [this](int) { App().gbolTwoRows = m_c.Value("chk2rows") == 1; });
  // The same question as for any other close comes first; if Form_QueryUnload says no, the unload
  // hook is not called.
  c.OnClick("cmdExit", [this](int) {
    if (Form_QueryUnload() && m_hooks.unload) m_hooks.unload();
  });
}

// Both frames are created at the same position, since Layout decides later which of them show and
// how they are stacked.
void DetectDeadPix::BuildDetectFrames() {
  SetupControls& c = m_c;
  // The bad-pixel detection.
  c.Add("fraDetect", 0, K::Frame, "", 120, 0, 4900, 3960, "detect bad pixels ");
  // A child of an array frame names its parent through Key, which combines name and index;
  // children of a single control use the plain name.
  const std::string f0 = SetupControls::Key("fraDetect", 0);
  const char* rows[] = {"# of pixel to detect:", "# of detection cycles:"};
  for (int i = 0; i < 2; ++i) {
    c.Add("lblBadPixCnt", i, K::Label, f0, 120, 330 + 360 * i, 2400, 255, rows[i]);
    c.Add("txtbadPixCnt", i, K::TextBox, f0, 2640, 290 + 360 * i, 800, 315, "");
  }
  c.Add("Label2", -1, K::Label, f0, 120, 1050, 2400, 255, "rate %");
  c.Add("txtbadPixCnt", 2, K::TextBox, f0, 2640, 1010, 800, 315, "");
  c.Add("lblStartline", -1, K::Label, f0, 120, 1410, 2400, 255, "x start");
  // The txtbadPixCnt numbers do not follow the order on the form. The index selects the case in
  // txtbadPixCnt_LostFocus, so renumbering a box changes which setting it edits.
  c.Add("txtbadPixCnt", 6, K::TextBox, f0, 2640, 1370, 800, 315, "");
  c.Add("lblBadPixCnt", 2, K::Label, f0, 120, 1770, 2400, 255, "# of detected pixels:");
  c.Add("lblBadPixDetected", -1, K::Label, f0, 2640, 1770, 800, 255, "0");
  c.Add("cmdDetect", 0, K::Button, f0, 120, 2100, 4560, 375, "detect bad pixel +   create bad pixel file");
  c.Add("chkShowDeadPix", -1, K::CheckBox, f0, 120, 2560, 2460, 255, "show detected bad pixel");
  c.Add("chkCorrectDeadPix", -1, K::CheckBox, f0, 2600, 2560, 2260, 255, "correct bad pixel in PC");
  c.Add("picCorShutterLine", -1, K::PictureBox, f0, 120, 2880, 4660, 960, "");
  const std::string pic = "picCorShutterLine";
  c.SetBorderStyle(pic, -1, 0);
  c.Add("chkCorShuttterLine", -1, K::CheckBox, pic, 0, 0, 3000, 255, "correct shutter line in PC");
  c.Add("Label1", -1, K::Label, pic, 0, 340, 4600, 255, "offset for shutter range / line correction");
  // Boxes 3 and 4 edit the upper and lower four bits of one shutter value; box 5 in the other
  // frame edits the same value as a whole.
  c.Add("txtbadPixCnt", 3, K::TextBox, pic, 0, 620, 540, 315, "");
  c.Add("txtbadPixCnt", 4, K::TextBox, pic, 600, 620, 540, 315, "");

  // The column detection.
  c.Add("fraDetect", 1, K::Frame, "", 120, 0, 4900, 3940, "detect ADC offset table");
  const std::string f1 = SetupControls::Key("fraDetect", 1);
  const char* colRows[] = {"# of detection cycles:", "# of lines for mean:"};
  for (int i = 0; i < 2; ++i) {
    c.Add("lblColCorr", i, K::Label, f1, 120, 330 + 360 * i, 2400, 255, colRows[i]);
    c.Add("txtColCorr", i, K::TextBox, f1, 2640, 290 + 360 * i, 800, 315, "");
  }
  c.Add("cmdDetect", 1, K::Button, f1, 120, 1020, 4560, 375, "create+send+store ADC offset table");
  c.Add("chk2rows", -1, K::CheckBox, f1, 120, 1480, 2560, 255, "even odd rows separately");
  c.Add("chkColCorr", -1, K::CheckBox, f1, 120, 1760, 2560, 255, "column correction in PC");
  c.Add("lblColCorr", 2, K::Label, f1, 1200, 2080, 3500, 255, "min @row      max @row   mean");
  c.Add("Label3", -1, K::Label, f1, 120, 2360, 1060, 255, "even line:");
  c.Add("Label4", -1, K::Label, f1, 120, 2640, 1060, 255, "odd line:");
  for (int i = 0; i < 2; ++i) {
    // Row 0 lines up with the even label at 2360 and row 1 with the odd label at 2640, so both
    // places must move together.
    const int32_t top = 2360 + 280 * i;
    c.Add("lblMin", i, K::Label, f1, 1200, top, 560, 255, "");
    c.Add("lblMinColumn", i, K::Label, f1, 1780, top, 560, 255, "");
    c.Add("lblMax", i, K::Label, f1, 2460, top, 560, 255, "");
    c.Add("lblMaxColumn", i, K::Label, f1, 3040, top, 560, 255, "");
    c.Add("lblMean", i, K::Label, f1, 3720, top, 760, 255, "");
  }
  c.Add("Label5", -1, K::Label, f1, 120, 2960, 1060, 255, "  pixelvalues:");
  const char* colours[] = {"Label6", "Label7", "Label8"};
  const char* colourNames[] = {"green", "red", "blue"};
  for (int k = 0; k < 3; ++k) {
    c.Add(colours[k], -1, K::Label, f1, 1200 + 1180 * k, 2960, 1100, 255, colourNames[k]);
    c.Add("lblMinColor", k, K::Label, f1, 1200 + 1180 * k, 3240, 540, 255, "");
    c.Add("lblMaxColor", k, K::Label, f1, 1760 + 1180 * k, 3240, 540, 255, "");
  }
  c.Add("Label9", -1, K::Label, f1, 120, 3580, 1600, 255, "approxi. cycles:");
  c.Add("lblAproxiCycles", -1, K::Label, f1, 1760, 3580, 900, 255, "");
}

void DetectDeadPix::BuildCorrectFrames() {
  SetupControls& c = m_c;
  c.Add("fraCorrect", 0, K::Frame, "", 5140, 0, 4440, 3960, "correct bad pixels ");
  const std::string c0 = SetupControls::Key("fraCorrect", 0);
  c.Add("cmdCreatePixTable", -1, K::Button, c0, 120, 300, 4200, 375, "Create bad pixel file");
  c.Add("cmdSendTable", 0, K::Button, c0, 120, 760, 4200, 375, "Send bad pixel file => camera");
  c.Add("chkCorrectDeadPixCam", 0, K::CheckBox, c0, 120, 1240, 4200, 255, "correct bad pixel in FPGA");
  c.Add("chkCorShuttterLineCam", -1, K::CheckBox, c0, 120, 1560, 4200, 255, "correct shutter range / line in FPGA");
  c.SetVisible("chkCorShuttterLineCam", false);
  c.Add("chkComment", -1, K::CheckBox, c0, 120, 1880, 4200, 255, "bad pixel file with comments");
  c.Add("lblFile", 0, K::Label, c0, 120, 2240, 4200, 900, "");
  // Stays hidden until a table file name is known; Form_Load shows it again for a name kept from
  // earlier.
  c.SetVisible("lblFile", 0, false);

  c.Add("fraCorrect", 1, K::Frame, "", 5140, 0, 4440, 3940, "correct ADC offset table ");
  const std::string c1 = SetupControls::Key("fraCorrect", 1);
  c.Add("cmdReadFPNTab", -1, K::Button, c1, 120, 300, 4200, 375, "Read sensor ADC offset table");
  c.Add("cmdCreateOwnFPN", -1, K::Button, c1, 120, 720, 4200, 375, "Create file with sensors own ADC offset table");
  c.Add("cmdCreateColumnTable", -1, K::Button, c1, 120, 1140, 4200, 375, "Create detected ADC offset file");
  c.Add("cmdSendTable", 1, K::Button, c1, 120, 1560, 4200, 375, "resend ADC offset table");
  c.Add("chkCorrectDeadPixCam", 1, K::CheckBox, c1, 120, 2020, 4200, 255, "activate ADC corr table");
  c.Add("lblFile", 1, K::Label, c1, 120, 2340, 4200, 600, "");
  c.SetVisible("lblFile", 1, false);
  c.Add("pgbFPNStore", -1, K::Slider, c1, 120, 3280, 1800, 255, "");
  c.SetRange("pgbFPNStore", -1, 0, kProgressMax);
  c.SetVisible("pgbFPNStore", false);
  c.Add("lblWaiting", -1, K::Label, c1, 2000, 3280, 2320, 255, "waiting for end of detection ....");
  c.SetVisible("lblWaiting", false);

  // Column exchange.
  c.Add("fraCorrect", 2, K::Frame, "", 120, 0, 6240, 3120, "correct vertical distortions");
  const std::string c2 = SetupControls::Key("fraCorrect", 2);
  c.Add("chkExchangeColumns", -1, K::CheckBox, c2, 120, 300, 2600, 255, "exchng columns in FPGA");
  c.Add("chkCorrColumns", -1, K::CheckBox, c2, 2840, 300, 2400, 255, "exchange in PC");
  c.Add("fraExchangeColumns", -1, K::Frame, c2, 120, 620, 6000, 2380, "Exchange Columns Parameters");
  const std::string fx = "fraExchangeColumns";
  c.Add("lblTapNr", -1, K::Label, fx, 120, 300, 600, 255, "Tap:");
  c.Add("lblColumns", 0, K::Label, fx, 760, 300, 3000, 255, "0   1  2  3  4  5  6  7");
  c.Add("lblColumns", 1, K::Label, fx, 760, 860, 3000, 255, "");
  // Sixteen boxes in two rows of eight: box 10 lands in column 2 of the second row, at 760 + 680 =
  // 1440 across and 1120 down.
  for (int i = 0; i < 16; ++i)
    c.Add("chkColumns", i, K::CheckBox, fx, 760 + 340 * (i % 8), i < 8 ? 560 : 1120, 300, 255, "");
  const char* labels[] = {"lblDeltaEven", "lblDeltaOdd", "lblXStart", "lblXEnd"};
  const char* captions[] = {"delta: ", "delta odd:", "X-start:", "X-end:"};
  const char* boxes[] = {"txtDeltaEven", "txtDeltaOdd", "txtXStart", "txtXEnd"};
  for (int i = 0; i < 4; ++i) {
    c.Add(labels[i], -1, K::Label, fx, 3800, 340 + 360 * i, 1000, 255, captions[i]);
    c.Add(boxes[i], -1, K::TextBox, fx, 4860, 300 + 360 * i, 900, 315, "0");
  }
  c.Add("cmdReadExchangeParams", -1, K::Button, fx, 120, 1860, 2840, 375, "Read Exchange Columns Params");
  // Shares its name with the two detection buttons but starts no detection; cmdDetect_Click
  // handles index 2 separately.
  c.Add("cmdDetect", 2, K::Button, fx, 3040, 1860, 2840, 375, "Send Exchange Columns Params");

  c.Add("fraEnd", -1, K::Frame, "", 6480, 0, 3100, 3120, "correct shutter line");
  c.Add("picCorrShutterlineKestra5", -1, K::PictureBox, "fraEnd", 120, 300, 2760, 1200, "");
  c.SetBorderStyle("picCorrShutterlineKestra5", -1, 0);
  const std::string pk = "picCorrShutterlineKestra5";
  c.Add("chkCorShuttterLineCamKestra5", -1, K::CheckBox, pk, 0, 0, 2760, 255, "correct shutter line in FPGA");
  c.Add("lblCorShutterLineKestra5", -1, K::Label, pk, 0, 400, 1900, 255, "offset for shutter line");
  c.Add("txtbadPixCnt", 5, K::TextBox, pk, 2000, 360, 700, 315, "");
}

// Type 3 gets only the bad-pixel group, type 5 gets all groups, and every other type gets the
// column groups without the bad-pixel ones.
void DetectDeadPix::Layout(int32_t type) {
  SetupControls& c = m_c;
  const bool badPixels = type == 3 || type == 5;
  const bool columns = type != 3;
  const bool end = type == 5;
  c.SetVisible("fraDetect", 0, badPixels);
  c.SetVisible("fraCorrect", 0, badPixels);
  c.SetVisible("fraDetect", 1, columns);
  c.SetVisible("fraCorrect", 1, columns);
  c.SetVisible("fraCorrect", 2, columns);
  c.SetVisible("fraEnd", end);
  if (type == 4) {
    c.SetCaption("lblColumns", 1, "8  9  a  b  c  d  e  f");
    c.SetVisible("picCorrShutterlineKestra5", false);
    c.SetVisible("chkComment", false);
  } else if (type == 5) {
    c.SetCaption("lblColumns", 1, "0  1  2  3  4  5  6  7");
    c.SetVisible("picCorrShutterlineKestra5", true);
    c.SetVisible("chkComment", true);
    c.SetVisible("chkCorShuttterLineCam", false);
  }
  // The visible groups one below the other.
  int32_t top = 120;
  if (badPixels) {
    c.SetTop("fraDetect", 0, top);
    c.SetTop("fraCorrect", 0, top);
    // The step uses the height of the left frame only, so the fraCorrect frame beside it must not
    // be taller or it would run into the next group. For type 5 top goes 120, 4200, 8260, 11500,
    // which gives a form height of 11500 + 375 + 240 = 12115.
    top += c("fraDetect", 0).height + 120;
  }
  if (columns) {
    c.SetTop("fraDetect", 1, top);
    c.SetTop("fraCorrect", 1, top);
    top += c("fraDetect", 1).height + 120;
    c.SetTop("fraCorrect", 2, top);
    c.SetTop("fraEnd", -1, top);
    top += c("fraCorrect", 2).height + 120;
  }
  c.SetTop("cmdExit", -1, top);
  m_formHeight = top + 375 + 240;
}

// Sets a check box with the suppress flag raised, so that the box can follow a state that is
// already in force. The earlier flag value is put back rather than cleared, so a call made while
// the flag is already up leaves it up.
void DetectDeadPix::ShowSwitch(const char* name, int index, int32_t value) {
  ServiceState& svc = Svc();
  const int16_t saved = svc.gbolSuppressCorrectionClick;
  svc.gbolSuppressCorrectionClick = -1;
  m_c.SetValue(name, index, value != 0 ? 1 : 0);
  svc.gbolSuppressCorrectionClick = saved;
}

// The PC corrections stay in force while the form is closed: a new load
// shows them as they are.
void DetectDeadPix::ShowPcSwitches() {
  const auto& p = Readout().processing;
  m_c.SetValue("chkCorrectDeadPix", p.gCorrectBadPixels ? 1 : 0);
  m_c.SetValue("chkCorShuttterLine", p.gCorrectShutterLine ? 1 : 0);
  m_c.SetValue("chkCorrColumns", p.gCorrectExchangeColumns ? 1 : 0);
  m_c.SetValue("chkColCorr", p.gCorrectColumnFPN ? 1 : 0);
}

void DetectDeadPix::Form_Load() {
  RunningScope running(m_running);
  ServiceState& svc = Svc();
  svc.gbolDetectDeadPixLoaded = -1;
  // Stays raised for the whole load, because the boxes below are only being filled from existing
  // values; it is cleared once the last of them is set.
  svc.gbolSuppressCorrectionClick = -1;
  auto& p = Readout().processing;
  const int32_t type = Cam().CamVers.CameraType;
  // Zero counts as not yet set and gets a default; values entered earlier are kept when the form
  // is opened again.
  if (p.gDetectFrames == 0) p.gDetectFrames = 1;
  if (p.gDetectStartIndex == 0) p.gDetectStartIndex = 512;
  if (p.gDetectPercent == 0) p.gDetectPercent = 100;
  const int32_t stored = vb::CLng(Par()(Base(), CP_shutterline_correction_offset));
  p.gShutterLineValue = stored;
  // A stored offset other than zero also means that the correction is on, so both camera boxes are
  // ticked. Zero leaves the boxes alone and only supplies a starting value, 31 for type 5 and 6
  // otherwise.
  if (stored != 0) {
    m_c.SetValue("chkCorShuttterLineCam", 1);
    m_c.SetValue("chkCorShuttterLineCamKestra5", 1);
  } else {
    p.gShutterLineValue = type == 5 ? 31 : 6;
  }
  const int32_t offset = p.gShutterLineValue;
  m_c.SetText("txtbadPixCnt", 0, Number(p.gBadPixelWanted));
  m_c.SetText("txtbadPixCnt", 1, Number(p.gDetectFrames));
  // Splits the value into four-bit halves for boxes 4 and 3: 31 shows as 15 and 1, and 6 shows as
  // 6 and 0. Box 5 shows the undivided number.
  m_c.SetText("txtbadPixCnt", 4, Number(offset & 15));
  m_c.SetText("txtbadPixCnt", 3, Number((offset & 240) / 16));
  m_c.SetText("txtbadPixCnt", 2, Number(p.gDetectPercent));
  m_c.SetText("txtbadPixCnt", 5, Number(offset));
  m_c.SetText("txtbadPixCnt", 6, Number(p.gDetectStartIndex));
  m_c.SetCaption("lblBadPixDetected", Number(p.gBadPixelCount));
  const DeadPixFormState& state = DeadPixState();
  for (int i = 0; i < 2; ++i) {
    if (state.tableFiles[static_cast<size_t>(i)].empty()) continue;
    m_c.SetCaption("lblFile", i, formsplit(state.tableFiles[static_cast<size_t>(i)]));
    m_c.SetVisible("lblFile", i, true);
  }
  m_c.SetValue("chkCorrectDeadPixCam", 0, Par()(Base(), CP_enable_bad_pixel_correction) != 0 ? 1 : 0);
  m_c.SetValue("chkCorrectDeadPixCam", 1, Par()(Base(), CP_enable_ADC_offset_table) != 0 ? 1 : 0);
  m_c.SetValue("chkExchangeColumns", Par()(Base(), CP_enable_exchange_columns) != 0 ? 1 : 0);
  // Set on each load, so an unticked box from an earlier session does not carry over.
  App().gbolTwoRows = true;
  showColDetectionResults();
  auto& record = p.gColumnDetect;
  // The line settings start afresh on each load, while the frame count is kept. The boxes are
  // filled after the clamp, so they show the limits actually in use and not the 1023 asked for.
  record.startLine = 1;
  record.linesWanted = 1023;
  CamControl::ClampDetectionLines(record);
  m_c.SetText("txtColCorr", 0, Number(record.framesWanted));
  m_c.SetText("txtColCorr", 1, Number(record.linesWanted));
  m_c.SetValue("chk2rows", App().gbolTwoRows ? 1 : 0);
  ShowPcSwitches();
  m_c.SetValue("chkShowDeadPix", p.gShowBadPixels ? 1 : 0);
  m_c.SetText("lblAproxiCycles", "");
  if (placeForm) placeForm(15);
  Layout(type);
  if (type != 3) {
    auto& params = App().gaintExchangeParams;
    // Only when both entries are zero do they count as unset and become 40 and 79; a single zero
    // is taken as a real value.
    if (params[4] == 0 && params[5] == 0) {
      params[4] = 40;
      params[5] = 79;
    }
    ShowExchangeColumnsParameters(params);
  }
  m_c.SetValue("chkComment", 1);
  svc.gbolSuppressCorrectionClick = 0;
  Changed();
}

// Returning false keeps the form open. The first flag is held from cmdDetect_Click until the timer
// ends the wait, the second is held between the two calls of handleCmdEnables.
bool DetectDeadPix::Form_QueryUnload() {
  if (DeadPixState().detectionRunning) {
    KGRAB::ShowMsgBox("please wait for end of detection...", 0, "");
    return false;
  }
  if (Svc().gbolCorrTransmission) {
    KGRAB::ShowMsgBox("please wait for end of transmission...", 0, "");
    return false;
  }
  return true;
}

// Stops the timer, then clears the arm flag and both stages so that no detection is left pending.
// The display of bad pixels ends with the form, but the PC corrections are left as they are.
void DetectDeadPix::Form_Unload() {
  m_c.SetEnabled("tmrWaitDection", false);
  auto& frames = Readout();
  frames.gDetectArmed = 0;
  frames.processing.gPixelDetectStage = 0;
  frames.gColumnDetectStage = 0;
  frames.processing.gShowBadPixels = false;
  Svc().gbolDetectDeadPixLoaded = 0;
}

// ---- parameters ----

void DetectDeadPix::txtbadPixCnt_LostFocus(int index) {
  auto& p = Readout().processing;
  const double number = vb::Val(m_c.Text("txtbadPixCnt", index));
  // The limits lie half a unit outside the 32-bit range because CLng rounds: 2147483647.4 still
  // fits, 2147483647.5 would not. Anything outside becomes 0 instead of overflowing.
  int32_t value = number > -2147483648.5 && number < 2147483647.5 ? vb::CLng(number) : 0;
  switch (index) {
    case 0: {
      const int32_t maximum = Cam().glngMaxBadPixels;
      // A negative entry asks for the maximum just as one that is too large does, so -1 means as
      // many as the camera allows.
      if (value > maximum || value < 0) value = maximum;
      p.gBadPixelWanted = value;
      // A lower limit also cuts the count already detected, so the count does not exceed the
      // number wanted.
      if (p.gBadPixelCount > value) p.gBadPixelCount = static_cast<int16_t>(value);
      break;
    }
    case 1:
      p.gDetectFrames = value;
      break;
    case 2:
      // Text without a number reads as 0 and so becomes 1 percent.
      value = std::clamp(value, 1, 100);
      p.gDetectPercent = value;
      break;
    case 3:
      // Keeps the lower four bits and replaces the rest: 31 with a 2 typed here gives 15 + 32 =
      // 47.
      p.gShutterLineValue = (p.gShutterLineValue & 15) + value * 16;
      break;
    case 4:
      // The counterpart for the lower half: 31 with a 5 typed here gives 16 + 5 = 21.
      p.gShutterLineValue = (p.gShutterLineValue & 240) + value;
      break;
    case 5:
      p.gShutterLineValue = value & 255;
      break;
    case 6:
      p.gDetectStartIndex = value;
      break;
    default:
      break;
  }
  // Writes the number back, so an entry that was changed by the limits of cases 0 and 2 shows its
  // new value.
  m_c.SetText("txtbadPixCnt", index, Number(value));
  Changed();
}

void DetectDeadPix::txtColCorr_LostFocus(int index) {
  auto& record = Readout().processing.gColumnDetect;
  const double number = vb::Val(m_c.Text("txtColCorr", index));
  const int32_t value = number > -2147483648.5 && number < 2147483647.5 ? vb::CLng(number) : 0;
  if (index == 0)
    record.framesWanted = value;
  else
    record.linesWanted = value;
  // The limits apply to the record as a whole, so both boxes are written again from it, whichever
  // of them was edited.
  CamControl::ClampDetectionLines(record);
  m_c.SetText("txtColCorr", 0, Number(record.framesWanted));
  m_c.SetText("txtColCorr", 1, Number(record.linesWanted));
  Changed();
}

// ---- detections ----

void DetectDeadPix::cmdDetect_Click(int index) {
  RunningScope running(m_running);
  // Sending the exchange parameters needs neither live mode nor the timer. The commands are locked
  // before the call and released after it.
  if (index == 2) {
    handleCmdEnables(false);
    HandleExchangeColumnsFieldContents();
    handleCmdEnables(true);
    return;
  }
  const std::string title = m_c("cmdDetect", index).caption;
  if (App().gActionState != ACTION_LIVE) {
    KGRAB::ShowMsgBox("Detection only in live mode!", KGRAB::vbExclamation, title);
    return;
  }
  const int32_t width = CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0);
  const int32_t height = CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0);
  // Both sides must match exactly. This check and the live-mode check come before any switch is
  // touched, so a refusal leaves nothing to undo.
  if (width != vb::CLng(Par()(Base(), CP_LineLen)) || height != vb::CLng(Par()(Base(), CP_NumLin))) {
    KGRAB::ShowMsgBox("ROI must be the whole sensor size, please adjust in camera setup!", KGRAB::vbExclamation,
                      title);
    return;
  }
  DeadPixFormState& state = DeadPixState();
  // A second start would overwrite the saved switches with their temporary values, and the user's
  // own settings could not be put back.
  if (state.detectionRunning) return;
  auto& frames = Readout();
  if (index == 1) {
    // The column exchange is switched off before the measurement, and the skip count is set for
    // the frames around the change.
    if (Par()(Base(), CP_enable_exchange_columns) == 1) {
      frames.glngSkipFrames = 2;
      ActivateExchangeColumns(false);
    }
    frames.gColumnDetectStage = 1;
  } else {
    // A correction running in the camera would hide the very pixels being searched for, so it is
    // switched off here. The old setting is kept and tmrWaitDection_Timer puts it back once the
    // pixel table has been created.
    state.savedBadPixSwitch = m_c.Value("chkCorrectDeadPixCam", 0);
    if (state.savedBadPixSwitch != 0) {
      m_c.SetValue("chkCorrectDeadPixCam", 0, 0);
      frames.glngSkipFrames = 2;
    }
    state.savedShutterSwitch = m_c.Value("chkCorShuttterLineCam");
    // The shutter box is cleared only for type 3, but its value is saved for every type because
    // the timer handler restores it in each case.
    if (Cam().CamVers.CameraType == 3 && state.savedShutterSwitch != 0) {
      m_c.SetValue("chkCorShuttterLineCam", 0);
      frames.glngSkipFrames = 2;
    }
    frames.processing.gPixelDetectStage = 1;
  }
  // The stage has to be set before this flag: a tick that finds the flag up and both stages at 0
  // takes the detection as finished.
  frames.gDetectArmed = -1;
  state.savedCaptions[static_cast<size_t>(index)] = title;
  m_c.SetCaption("cmdDetect", index, "detection ...");
  m_c.SetValue("pgbFPNStore", 1);
  m_c.SetVisible("pgbFPNStore", true);
  m_c.SetVisible("lblWaiting", true);
  endisableCmds(false);
  state.detectionRunning = true;
  m_c.SetValue("tmrWaitDection", static_cast<int32_t>(kTimerInterval));
  m_c.SetEnabled("tmrWaitDection", true);
  Changed();
}

void DetectDeadPix::tmrWaitDection_Timer() {
  RunningScope running(m_running);
  auto& frames = Readout();
  DeadPixFormState& state = DeadPixState();
  // With no column stage and no arm flag there is nothing to wait for, so a stray tick changes
  // nothing.
  if (frames.gColumnDetectStage == 0 && frames.gDetectArmed == 0) return;
  if (!state.waitStarted) {
    state.waitStarted = true;
    state.waitElapsedMs = 0;
    // Since -1 never equals an elapsed time, a poll is possible on the very first tick at 0 ms.
    state.waitLastPollMs = -1;
  } else {
    // Time is counted in ticks from the first one of the wait, not read from a clock, so delayed
    // ticks make the real wait longer.
    state.waitElapsedMs += static_cast<int32_t>(kTimerInterval);
  }
  // The bar shows only that something is going on, not how far it is: after 100 it starts again at
  // 1.
  if (++state.waitProgress > kProgressMax) state.waitProgress = 1;
  m_c.SetValue("pgbFPNStore", state.waitProgress);
  // A column stage without the arm flag moves the bar but does not complete anything.
  if (frames.gDetectArmed == 0) {
    Changed();
    return;
  }
  auto& p = frames.processing;
  // Stage 4 marks the pixel search as done. The stage is cleared first so that a later tick does
  // not handle the result again, and the table is created before the saved camera switches are put
  // back.
  if (p.gPixelDetectStage == 4) {
    p.gPixelDetectStage = 0;
    m_c.SetCaption("cmdDetect", 0, state.savedCaptions[0]);
    m_c.SetCaption("lblBadPixDetected", Number(p.gBadPixelCount));
    CreatePixTable();
    m_c.SetValue("chkCorShuttterLineCam", state.savedShutterSwitch);
    m_c.SetValue("chkCorrectDeadPixCam", 0, state.savedBadPixSwitch);
  }
  bool stored = true;
  if (frames.gColumnDetectStage == kStoreState) {
    // Allows one query for each elapsed time; the time is noted before sending, so the same value
    // is not asked twice.
    if (state.waitElapsedMs != state.waitLastPollMs) {
      state.waitLastPollMs = state.waitElapsedMs;
      const int16_t port = Cam().gCommandPort;
      const int32_t sent = CamControl::SendLocked(port, CamControl::BuildDcs00Command(), 0);
      int32_t count = 2, status = 0;
      const std::string reply = CamControl::ReadSerial(port, CamControl::READ_COUNT, count, status, 0);
      // Any reply counts as the confirmation, provided the send did not fail; its content is not
      // examined. Only then are the results shown and the column table created.
      if (!reply.empty() && sent >= 0) {
        frames.gColumnDetectStage = 0;
        m_c.SetCaption("cmdDetect", 1, state.savedCaptions[1]);
        showColDetectionResults();
        CreateColTable("l");
      } else if (state.waitElapsedMs >= kStoreTimeoutMs) {
        // The camera never confirmed: nothing was stored, nothing is written.
        frames.gColumnDetectStage = 0;
        // With both stages at 0 the closing block below runs in this same tick and unlocks the
        // form.
        p.gPixelDetectStage = 0;
        m_c.SetCaption("cmdDetect", 1, state.savedCaptions[1]);
        stored = false;
        KGRAB::ShowMsgBox("no answer from the camera, the ADC offset table was not stored!", KGRAB::vbExclamation,
                          "");
      }
    }
  }
  // Common end for both kinds of detection; it waits until neither stage is pending. Clearing
  // waitStarted makes the next detection begin its time count at 0 again.
  if (p.gPixelDetectStage == 0 && frames.gColumnDetectStage == 0) {
    frames.gDetectArmed = 0;
    state.detectionRunning = false;
    endisableCmds(true);
    m_c.SetEnabled("tmrWaitDection", false);
    state.waitStarted = false;
    m_c.SetVisible("pgbFPNStore", false);
    m_c.SetVisible("lblWaiting", false);
    if (stored) {
      Par()(Base(), CP_enable_ADC_offset_table) = 1;
      ShowSwitch("chkCorrectDeadPixCam", 1, 1);
      // Saved after the parameter has been set, so the file holds the new value.
      KGRAB::WriteSettings(App().gstrCamFile);
    }
  }
  Changed();
}

// Index 0 fills the even row and index 1 the odd row; the colour entries 0, 1 and 2 belong to
// green, red and blue, in the order of the labels built above.
void DetectDeadPix::showColDetectionResults() {
  const auto& r = Readout().processing.gColumnDetect;
  for (int i = 0; i < 2; ++i) {
    const auto k = static_cast<size_t>(i);
    m_c.SetCaption("lblMean", i, Number(r.phaseMean[k]));
    m_c.SetCaption("lblMin", i, Number(r.phaseMin[k]));
    m_c.SetCaption("lblMax", i, Number(r.phaseMax[k]));
    m_c.SetCaption("lblMinColumn", i, Number(r.phaseMinColumn[k]));
    m_c.SetCaption("lblMaxColumn", i, Number(r.phaseMaxColumn[k]));
  }
  for (int c = 0; c < 3; ++c) {
    m_c.SetCaption("lblMinColor", c, Number(r.bayerMin[static_cast<size_t>(c)]));
    m_c.SetCaption("lblMaxColor", c, Number(r.bayerMax[static_cast<size_t>(c)]));
  }
  Changed();
}

// Locks the form for the length of a detection, Exit included. It leaves the transmission flag
// alone, unlike handleCmdEnables.
void DetectDeadPix::endisableCmds(bool bolEnable) {
  for (int i = 0; i <= 2; ++i) m_c.SetEnabled("cmdDetect", i, bolEnable);
  for (int i = 0; i <= 1; ++i) m_c.SetEnabled("cmdSendTable", i, bolEnable);
  for (int i = 0; i <= 1; ++i) m_c.SetEnabled("chkCorrectDeadPixCam", i, bolEnable);
  for (const char* name :
       {"cmdReadExchangeParams", "cmdCreatePixTable", "chkCorShuttterLineCam", "chkExchangeColumns", "cmdExit"})
    m_c.SetEnabled(name, bolEnable);
  Changed();
}

void DetectDeadPix::handleCmdEnables(bool bolEnable) {
  // The flag is the reverse of the argument and makes Form_QueryUnload refuse to close. Each call
  // with false therefore needs a later call with true, or the form can no longer be closed.
  Svc().gbolCorrTransmission = !bolEnable;
  m_c.SetEnabled("cmdExit", bolEnable);
  // Only index 1 is locked here, together with the exchange controls; the bad-pixel controls at
  // index 0 stay usable during a transmission.
  m_c.SetEnabled("chkCorrectDeadPixCam", 1, bolEnable);
  m_c.SetEnabled("chkExchangeColumns", bolEnable);
  m_c.SetEnabled("cmdSendTable", 1, bolEnable);
  m_c.SetEnabled("cmdDetect", 1, bolEnable);
  m_c.SetEnabled("cmdDetect", 2, bolEnable);
  m_c.SetEnabled("cmdReadExchangeParams", bolEnable);
  Changed();
}
