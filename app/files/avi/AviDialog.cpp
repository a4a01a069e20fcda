/*
 * Runs the AVI export dialog on a map of named control records, without touching a widget. A
 * handler reads and writes these records and the options record opt() of the export run, and
 * ShowInfo then works out the information labels from both. Form_Load has to come first: it reads
 * the compressor options, the captions, the cut range and the saved settings, in an order in which
 * later steps use earlier ones. The export calls back for progress, time and event pumping, so
 * handlers can run in the middle of it. They reach it through the shared AviGlobals() record and
 * its writing and busy flags.
 */
#include "avi/AviDialog.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "AppState.h"
#include "FileDialogRequest.h"
#include "UiApplication.h"
#include "UiServices.h"
#include "Environment.h"
#include "display/DisplayHelpers.h"
#include "flat/FlatApis.h"
#include "forms/Form.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "forms/Titles.h"
#include "frames/PlayListStep.h"
#include "grabber/GrabberParams.h"
#include "ini/IniFile.h"
#include "misc/CorrectSlider.h"
#include "misc/SmallRoutines.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "texts/ToolTips.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

// Returned by reference, so the caller can also set it. Form_Load sets it before the dialog is
// completely filled, and Form_Unload clears it only when the unload is not refused.
bool& gbolfrmAVILoaded() {
  static bool loaded = false;
  return loaded;
}

namespace {

constexpr int32_t kMsgExclamation = 48;
constexpr char kSection[] = "avi options";

// A failing lookup gives an empty text, so one missing language text leaves a blank caption
// instead of ending Form_Load.
std::string Text(int number) {
  try {
    return LangText(number);
  } catch (...) {
    return {};
  }
}

// A text that cannot be evaluated counts as 0, which lets ShowInfo go on calculating with a
// half-typed box.
double Val(const std::string& text) {
  try {
    return vb::Val(text);
  } catch (...) {
    return 0;
  }
}

// As Val, but for whole numbers; a failing conversion, an overflow for instance, also gives 0.
int32_t Rounded(const std::string& text) {
  try {
    return vb::CLng(vb::Val(text));
  } catch (...) {
    return 0;
  }
}

// A name without a folder (the default "qz.avi") is offered in the home
// folder, so that the operator sees where the file goes.
std::string WithFolder(const std::string& name) {
  // Either kind of slash counts as a folder: "a.avi" gets the home folder in front, while
  // "/tmp/a.avi", "sub\a.avi" and an empty name come back unchanged.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos) return name;
  return (qv::platform::HomeFolder() / name).string();
}

// A slider of the dialog as the key correction sees it.
class ControlSlider : public SliderControl {
 public:
  // Holds a reference, so a correction made through this adapter lands directly in the dialog's
  // control. The control must outlive the adapter; the handlers create it on the stack for one
  // call.
  explicit ControlSlider(AviControl& control) : m_control(control) {}
  int32_t Value() const override { return m_control.value; }
  void SetValue(int32_t value) override { m_control.value = value; }
  int32_t Min() const override { return m_control.min; }
  int32_t Max() const override { return m_control.max; }
  int32_t SmallChange() const override { return 1; }
  int32_t LargeChange() const override { return 10; }

 private:
  AviControl& m_control;
};

// The kind of a control, from its name's prefix.
SetupControls::Kind KindOf(const std::string& name) {
  using Kind = SetupControls::Kind;
  // No prefix is the beginning of another one, so the order of the table does not affect the
  // result.
  static const std::pair<const char*, Kind> kPrefixes[] = {
      {"fra", Kind::Frame},  {"lbl", Kind::Label},  {"txt", Kind::TextBox},     {"cmd", Kind::Button},
      {"opt", Kind::Option}, {"chk", Kind::CheckBox}, {"cmb", Kind::ComboBox}, {"sld", Kind::Slider},
      {"pgb", Kind::ProgressBar}, {"lst", Kind::ListBox}, {"pic", Kind::PictureBox}};
  // rfind with position 0 compares only at the start of the name: "lblTo" matches "lbl", but a
  // name with "lbl" further inside would not.
  for (const auto& [prefix, kind] : kPrefixes)
    if (name.rfind(prefix, 0) == 0) return kind;
  return Kind::Label;
}

}  // namespace

// The names have to be added before the presets below, because c() throws for a name that is not
// in the map. The view's widgets carry the same names, so a control renamed here must be renamed
// there too.
AviDialog::AviDialog() {
  // In the order of the window's controls.
  for (const char* name :
       {"fraAVI", "fraFile", "lblAVIFileName", "txtAVIFileName", "cmdAVIFileName", "fraInput", "fraAviPictures",
        "optLoop", "optList", "txtStart", "lblTo", "txtStop", "lstFrames", "lblUseInPercent", "sldPercent",
        "lblPercent", "lblFramerate", "cmbFramerate", "lblAVIfps", "chkChangeDirection", "chkAusschnitt",
        "chkAviDisplay", "fraCODEC", "picDefine", "lblWidthText", "lblWidth", "lblHeightText", "lblHeight",
        "lblBitsPerPixelText", "lblbpp", "lblFrames", "lblDurationText", "lblDuration", "lblFourCCText",
        "lblCodecFourCC", "lblQualityText", "lblQuality", "lblDescription", "cmdCompressor", "fraStatus", "picStatus",
        "lblProgress", "pgbAVI", "lblEstimatedTime", "lblTimeLeft", "cmdStart", "cmdCancel", "cmdClose",
        "cmdPlayAvi"})
    Add(name);
  c("txtAVIFileName").caption = "qz.avi";
  c("cmbFramerate").caption = "30";
  // Add has already set max to 100, which together with the min of 1 makes the range 1 to 100 that
  // LoadAviDialogSettings checks against.
  AviControl& percent = c("sldPercent");
  percent.value = 100;
  percent.min = 1;
  c("lblPercent").caption = "100 %";
  c("optLoop").value = 1;
  c("chkChangeDirection").value = 1;
  c("chkAviDisplay").value = 1;
  c("pgbAVI").max = 100;
  caption = "AVI";
}

// The map sorts by name, so m_order keeps the order of adding separately. Adding a name twice
// would reuse the map entry but list the name twice in m_order.
void AviDialog::Add(const std::string& name, const std::string& text) {
  AviControl& control = m_controls[name];
  control.name = name;
  control.kind = KindOf(name);
  control.caption = text;
  control.max = 100;
  m_order.push_back(name);
}

std::string AviDialog::SettingsFile() { return App().gstrDataPath + "/AVIOptsDlg.opt"; }
std::string AviDialog::CompressorFile() { return App().gstrDataPath + "/AVIOptsCmp.opt"; }

// Fills the dialog in numbered steps whose order matters. gAviCancel starts at 2, a value that
// neither cmdCancel_Click (1) nor a refused unload (0) sets. A null form is allowed: the placing
// is then left out and the title comes from the language texts.
void AviDialog::Form_Load(Form* form) {
  // 1. The compressor options of the last choice.
  AviGlobals().gAviCancel = 2;
  m_export.SetFileNameBuffer(CompressorFile());
  // Both pointers are cleared so that the record holds none from an earlier load when the option
  // file is read into it.
  opt().compressor.lpState = nullptr;
  opt().compression.lpFormat = nullptr;
  int32_t rc;
  try {
    rc = FlatApis::AVILoadOptionsFile(&opt(), reinterpret_cast<const char*>(m_export.FileNameBuffer.data()));
  } catch (...) {
    // An exception counts as a failed load and leads to the compressor choice below.
    rc = -1;
  }
  // 2. None usable yet: the choice at once.
  if (rc != 0) {
    // Needed before the choice as well as after it, since cmdCompressor_Click works on opt().bi
    // and shows it through ShowInfo.
    m_export.SetAVIBitmapInfo();
    cmdCompressor_Click();
  }
  // 3., 4.
  m_export.SetAVIBitmapInfo();
  // Control names with the numbers of their language texts. A name that the constructor has not
  // added would make c() throw and end the load.
  static const std::pair<const char*, int> kCaptions[] = {
      {"lblDurationText", 184}, {"lblFourCCText", 185},  {"lblQualityText", 186},      {"lblFrames", 187},
      {"lblBitsPerPixelText", 188}, {"lblWidthText", 189}, {"lblHeightText", 190},    {"lblUseInPercent", 191},
      {"optLoop", 192},         {"lblTo", 193},          {"lblAVIfps", 194},           {"lblAVIFileName", 195},
      {"lblProgress", 196},     {"lblEstimatedTime", 197}, {"lblFramerate", 209},     {"optList", 226},
      {"chkChangeDirection", 198}, {"chkAusschnitt", 211}, {"chkAviDisplay", 212},   {"cmdAVIFileName", 199},
      {"cmdCompressor", 200},   {"cmdClose", 201},       {"cmdStart", 202},            {"cmdCancel", 203},
      {"cmdPlayAvi", 353},      {"fraInput", 204},       {"fraFile", 205},             {"fraAviPictures", 358},
      {"fraCODEC", 206},        {"fraAVI", 207},         {"fraStatus", 208}};
  for (const auto& [name, number] : kCaptions) c(name).caption = Text(number);
  // 5., 6.
  SetFromToProcessing(0, "");
  m_export.writing = false;
  // The range boxes are filled before the settings are read, because cmbFramerate_Change, called
  // from there, already computes the duration from them.
  c("txtStart").caption = std::to_string(KGRAB::CutRangeFrom(-1));
  c("txtStop").caption = std::to_string(KGRAB::CutRangeTo(-1));
  // 7., 8.
  LoadAviDialogSettings();
  // Called again although the settings' handlers do so too: reading the settings can stop before
  // it reaches any of them.
  ShowInfo();
  gbolfrmAVILoaded() = true;
  SetFromToProcessing(0, "");
  // 9., 10.
  if (fillFrameList) fillFrameList();
  optLoop_Click();
  // The frame numbers returned in first and last are not used here; the two calls are made for the
  // play-list cursor.
  int32_t first = 0, last = 0;
  KGRAB::NextPlayListFrame(m_export.playList, 0, KGRAB::PLAY_FORWARD, first, last);
  KGRAB::NextPlayListFrame(m_export.playList, 1, KGRAB::PLAY_FORWARD, first, last);
  // 11.
  KGRAB::SetToolTips(TOOL_TIP_FORM);
  if (form != nullptr) {
    KGRAB::PlaceForm(*form, PLACE_NUMBER);
    // The title is set on the form first and then copied from it, so that the model's caption,
    // which the view shows, agrees with it.
    KGRAB::SetTitleFrmAVI();
    caption = form->Caption();
  } else {
    caption = Text(183);
  }
  m_loaded = true;
}

// While an export writes, the unload is refused through cancel and nothing is released, since the
// export still uses the options and the region. Only a later unload, after writing has ended, runs
// the clean-up.
void AviDialog::Form_Unload(int16_t& cancel) {
  Files().SetNoFrameDisplay(false);
  if (m_export.writing) {
    // The export stops after the current frame; the dialog stays.
    cancel = 1;
    AviGlobals().gAviCancel = 0;
    return;
  }
  // A failing release is ignored so that the region, the loaded flags and the main window's
  // buttons are still dealt with.
  try {
    FlatApis::AVIFreeOptions(&opt());
  } catch (...) {
  }
  AviExportGlobals& g = AviGlobals();
  // An id of 0 means that no region exists. It is put back to 0 after the delete, so that the same
  // region is not deleted a second time.
  if (g.gAviRoiId != 0) {
    Picture().DeleteRoi(g.gAviRoiId);
    g.gAviRoiId = 0;
    Picture().Refresh();
  }
  gbolfrmAVILoaded() = false;
  m_loaded = false;
  Main().Dis_EnableButtonsForSave(true, false);
}

// --- Settings ----------------------------------------------------------

void AviDialog::SaveAviDialogSettings() {
  const std::string file = SettingsFile();
  // Str puts a blank before a number that is not negative, so Trim is needed to store 75 as "75"
  // and not as " 75".
  const std::pair<const char*, std::string> keys[] = {
      {"AviFilename", c("txtAVIFileName").caption},
      {"AviFps", c("cmbFramerate").caption},
      {"AviNoFlip", vb::Trim(vb::Str(c("chkChangeDirection").value))},
      {"AviPercent", vb::Trim(vb::Str(c("sldPercent").value))}};
  // The first failing write ends the saving; the keys after it keep what the file already holds.
  for (const auto& [key, value] : keys) {
    if (!IniFile::WriteIniString(kSection, key, value, file)) return;
  }
}

void AviDialog::LoadAviDialogSettings() {
  const std::string file = SettingsFile();
  try {
    // Each value is put into its control and then passed through the control's own handler, where
    // it has one, so that opt() and the labels follow as if the operator had entered it.
    c("txtAVIFileName").caption = WithFolder(IniFile::ReadIniString(kSection, "AviFilename", "qz.avi", file));
    c("cmbFramerate").caption = IniFile::ReadIniString(kSection, "AviFps", "30", file);
    cmbFramerate_Change();
    c("chkChangeDirection").value = vb::CInt(vb::Val(IniFile::ReadIniString(kSection, "AviNoFlip", "1", file)));
    chkChangeDirection_Click();
    const int32_t percent = vb::CLng(vb::Val(IniFile::ReadIniString(kSection, "AviPercent", "100", file)));
    // With the range 1 to 100, a stored 0 or 150 leaves the slider at its present value; the name,
    // rate and direction read before stay in force.
    AviControl& slider = c("sldPercent");
    // A value outside the slider's range is refused as the control refuses it.
    if (percent < slider.min || percent > slider.max) return;
    slider.value = percent;
    sldPercent_Change();
  } catch (...) {
    // The first failing step ends the reading; what was read stays.
  }
}

// --- Compressor and information ----------------------------------------

void AviDialog::cmdCompressor_Click() {
  // Lets the operator choose the compressor and keeps the choice in the option file. That file
  // also serves as the undo copy: the present options are written before the choice, kept when it
  // is accepted and read back when it is not.
  m_export.SetFileNameBuffer(CompressorFile());
  // Points into the buffer filled just above, so the buffer must not be filled again before the
  // last use of name.
  const char* name = reinterpret_cast<const char*>(m_export.FileNameBuffer.data());
  // The choice is made with 24 bits per pixel. The real count is kept here and put back after the
  // try block, on the failing paths too, and before ShowInfo displays it.
  const uint16_t bits = opt().bi.biBitCount;
  opt().bi.biBitCount = 24;
  try {
    FlatApis::AVISaveOptionsFile(&opt(), name);
    void* window = windowHandle ? windowHandle() : nullptr;
    const int32_t rc = FlatApis::AVISetOptions(&opt(), window, 0);
    // 0 means accepted. Any other result restores the options saved before the choice and tells
    // the operator.
    if (rc == 0) {
      FlatApis::AVISaveOptionsFile(&opt(), name);
    } else {
      FlatApis::AVILoadOptionsFile(&opt(), name);
      KGRAB::ShowMsgBox(Text(176), kMsgExclamation, App().gstrMsgTitle);
    }
  } catch (...) {
    KGRAB::ShowMsgBox(Text(176), kMsgExclamation, App().gstrMsgTitle);
  }
  opt().bi.biBitCount = bits;
  ShowInfo();
}

// The lowest byte is the first character: 0x34363248 gives the bytes 48, 32, 36, 34 and so "H264".
// The result always has four characters; a value of 0 gives four NUL characters, not an empty
// text.
std::string AviDialog::FourCCToText(uint32_t value) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

void AviDialog::ShowInfo() {
  // A bitmap's height is negative when its rows run from top to bottom, so the size is shown
  // without its sign.
  c("lblWidth").caption = std::to_string(std::abs(opt().bi.biWidth));
  c("lblHeight").caption = std::to_string(std::abs(opt().bi.biHeight));
  c("lblbpp").caption = std::to_string(opt().bi.biBitCount);
  c("lblCodecFourCC").caption = FourCCToText(opt().compressor.fccHandler);
  // The quality is stored in hundredths of a percent and cut to whole percent: 7550 is shown as
  // 75.
  c("lblQuality").caption = vb::Trim(vb::Str(static_cast<int32_t>(opt().compressor.lQ / 100)));
  // Both ends count and their order does not matter: 10 to 19 and 19 to 10 are each 10 frames.
  const double n = std::abs(Val(c("txtStart").caption) - Val(c("txtStop").caption)) + 1;
  const double p = c("sldPercent").value;
  const double fps = opt().framesPerSecond;
  double duration = 0;
  // With p in percent, n * p / fps is the duration in hundredths of a second, which is cut and not
  // rounded. 100 frames at 50 % and 30 frames per second give 166.67, then 166, then 1.66 s. A
  // rate of 0 shows 0.
  if (fps != 0) duration = std::trunc(n * p / fps) / 100;
  c("lblDuration").caption = vb::Trim(vb::Str(duration)) + " s";
  char buffer[257];
  // Filled with blanks and terminated beforehand, so that the label gets a defined text even when
  // the name lookup throws or writes nothing.
  std::memset(buffer, ' ', 256);
  buffer[256] = 0;
  try {
    FlatApis::GetCODECLongName(&opt(), buffer, 64);
  } catch (...) {
  }
  // Set again because the call had the buffer in its hands; the text below then ends within it.
  buffer[256] = 0;
  std::string name(buffer, strnlen(buffer, 256));
  if (name.find("uncompressed") != std::string::npos) name = Text(352);
  c("lblDescription").caption = name;
}

// --- Region of interest --------------------------------------------------

void AviDialog::chkAusschnitt_Click() {
  IPictureView& picture = Picture();
  AviExportGlobals& g = AviGlobals();
  if (c("chkAusschnitt").value != 0) {
    // Painting is off while the region is built up and then goes back to what it was, not simply
    // on.
    const bool paint = picture.Paint();
    picture.SetPaint(false);
    const double w = picture.ImageWidth(), h = picture.ImageHeight();
    // The region starts as the middle of the picture, half as wide and half as high: for 640 x 480
    // it lies at 160, 120 and measures 320 x 240.
    g.gAviRoiId = picture.AddRoi(vb::CLng(w / 4), vb::CLng(h / 4), vb::CLng(w / 2), vb::CLng(h / 2));
    picture.SetRoiCaption(g.gAviRoiId, Text(221));
    picture.Refresh();
    picture.SetRoiActiveBorder(g.gAviRoiId, true);
    picture.SetRoiVisible(g.gAviRoiId, true);
    picture.Refresh();
    // Reads the region's place back through gAviRoiId, so it can only follow AddRoi.
    InitRoiImage();
    picture.Refresh();
    picture.SetPaint(paint);
  } else {
    if (g.gAviRoiId != 0) {
      picture.DeleteRoi(g.gAviRoiId);
      g.gAviRoiId = 0;
    }
    // Back to the full picture with the height cut to a multiple of four, 1023 to 1020 for
    // instance, and with cropping switched off.
    opt().bi.biHeight = (picture.ImageFullHeight() / 4) * 4;
    opt().bi.biWidth = picture.ImageWidth();
    opt().cropFlag = 0;
    ShowInfo();
    picture.Refresh();
  }
}

// Takes the region's present place into the export options and returns the height that results.
// Width and height are cut to multiples of 4 and the left edge to an even column: width 323
// becomes 320 and left 161 becomes 160. gAviRoiId must name an existing region.
int32_t AviDialog::InitRoiImage() {
  IPictureView& picture = Picture();
  const int32_t id = AviGlobals().gAviRoiId;
  opt().bi.biWidth = (picture.GetRoiWidth(id) / 4) * 4;
  opt().bi.biHeight = (picture.GetRoiHeight(id) / 4) * 4;
  opt().cropLeft = (picture.GetRoiLeft(id) / 2) * 2;
  // Uses the height already cut, so the rows lost by cutting count as lying below the region. With
  // a full height of 480, a region height of 242 cut to 240 and top 120, 120 rows are below.
  opt().cropRowsBelow = picture.ImageFullHeight() - opt().bi.biHeight - picture.GetRoiTop(id);
  opt().fullWidth = picture.ImageWidth();
  opt().fullHeight = picture.ImageFullHeight();
  opt().cropFlag = -1;
  ShowInfo();
  return opt().bi.biHeight;
}

// --- Status --------------------------------------------------------------

void AviDialog::SetFromToProcessing(int16_t command, const std::string& strFinished) {
  // command 1 shows a running export, 2 shows the finished text without bar, time and Cancel, and
  // 0 hides the status frame altogether.
  const bool running = command == 1;
  c("fraStatus").visible = command == 1 || command == 2;
  for (const char* busy : {"pgbAVI", "lblTimeLeft", "lblEstimatedTime", "cmdCancel"}) c(busy).visible = running;
  if (command == 1) c("lblProgress").caption = Text(196);
  if (command == 2) c("lblProgress").caption = strFinished;
  // Locked while the export runs, since they change its file, range, format or the dialog's life.
  // chkAviDisplay is not in the list and can be switched during an export.
  for (const char* control : {"txtAVIFileName", "cmdAVIFileName", "cmbFramerate", "txtStart", "txtStop",
                              "cmdCompressor", "cmdClose", "cmdStart", "chkAusschnitt", "cmdPlayAvi"})
    c(control).enabled = !running;
  // Shown at once, because the export's loop may not return to the event loop for a long time.
  if (redraw) redraw();
}

// --- Buttons -------------------------------------------------------------

void AviDialog::cmdCancel_Click() { AviGlobals().gAviCancel = 1; }

// The settings are saved before the form goes, since they are read from its controls.
void AviDialog::cmdClose_Click() {
  SaveAviDialogSettings();
  if (unloadForm) unloadForm();
}

void AviDialog::cmdAVIFileName_Click() {
  qv::ui::FileDialogRequest request;
  request.title = QString::fromStdString(Text(175));
  // Pairs of description and pattern separated by bars, the AVI files first.
  request.filter = QString::fromStdString(Text(322) + " (*.avi)|*.avi|" + Text(323) + " (*.*)|*.*");
  try {
    const qv::ui::FileDialogResult result =
        qv::ui::Ui().GetSaveFileName(qv::ui::WidgetFromHandle(windowHandle ? windowHandle() : nullptr), request);
    // A cancelled dialog or an empty path keeps the name already in the box.
    if (result.accepted && !result.path.isEmpty()) c("txtAVIFileName").caption = result.path.toStdString();
  } catch (...) {
    // A failing dialog changes nothing.
  }
}

void AviDialog::cmdPlayAvi_Click() {
  // The desktop's application for AVI files; the name goes as it stands.
  qv::ui::Ui().OpenWithDesktop(QString::fromStdString(c("txtAVIFileName").caption));
}

void AviDialog::StartMakingAVi() {
  // The counter runs 1 .. 10, 0, 1, ... over the program's run.
  static int32_t counter = 0;
  ++counter;
  if (counter > 10) counter = 0;
  // The name goes into the box because the export takes it from there, through FileNameText().
  c("txtAVIFileName").caption =
      qv::platform::LocalPath("c:\\vuvuzav\\testavi" + std::to_string(counter) + ".avi").string();
  m_export.DoMakeAviNow(true);
}

// --- Check boxes and option buttons ----------------------------------------

void AviDialog::chkAviDisplay_Click() {
  // Drawing is suppressed only during an export with the box cleared. A click at any other time
  // leaves frames drawn.
  Files().SetNoFrameDisplay(m_export.busy && c("chkAviDisplay").value == 0);
}

void AviDialog::chkChangeDirection_Click() { opt().orientation = c("chkChangeDirection").value != 0 ? 0 : -1; }

// Does by hand what a pair of option buttons does: one on, the other off. The guard, shared with
// optLoop_Click, makes either handler return at once if setting a value leads back into it.
void AviDialog::optList_Click() {
  if (m_optionGuard) return;
  m_optionGuard = true;
  c("optList").value = 1;
  c("optLoop").value = 0;
  m_optionGuard = false;
}

void AviDialog::optLoop_Click() {
  if (m_optionGuard) return;
  m_optionGuard = true;
  c("optLoop").value = 1;
  c("optList").value = 0;
  m_optionGuard = false;
}

// --- Frame rate ----------------------------------------------------------

void AviDialog::SetFrameRateFromText(bool atLeastOne) {
  // The limit of 1 applies to the options only, not to the box: while the operator types, an empty
  // box counts as 1 frame per second but stays empty.
  int32_t fps = Rounded(c("cmbFramerate").caption);
  if (atLeastOne && fps < 1) fps = 1;
  opt().framesPerSecond = fps;
  ShowInfo();
}

// Corrects only what further typing cannot mend: above 5000 becomes "5000", with the caret after
// its four digits, and below 0 becomes "1". An empty box or a 0 is left until
// cmbFramerate_LostFocus.
void AviDialog::cmbFramerate_Change() {
  AviControl& box = c("cmbFramerate");
  const double value = Val(box.caption);
  if (value > 5000) {
    box.caption = "5000";
    if (setFrameRateCaret) setFrameRateCaret(4);
  } else if (value < 0) {
    box.caption = "1";
  }
  SetFrameRateFromText(true);
}

void AviDialog::cmbFramerate_Click() { SetFrameRateFromText(false); }

void AviDialog::cmbFramerate_LostFocus() {
  AviControl& box = c("cmbFramerate");
  // The typing is over, so a rate below 1 is now replaced in the box itself, and the options are
  // taken from the corrected text.
  if (Val(box.caption) < 1) box.caption = "1";
  SetFrameRateFromText(false);
}

// --- Percent slider ------------------------------------------------------

void AviDialog::sldPercent_Click() {
  // The percentage scales the duration, so the information is worked out again along with the
  // label.
  c("lblPercent").caption = vb::Trim(vb::Str(c("sldPercent").value)) + " %";
  ShowInfo();
}

void AviDialog::sldPercent_Change() {
  ControlSlider slider(c("sldPercent"));
  // The correction may change the control's value, so the label is written only afterwards, from
  // the value then in force.
  CorrectSlider::SliderCorrect(slider);
  sldPercent_Click();
}

void AviDialog::sldPercent_KeyDown(int16_t keyCode) {
  ControlSlider slider(c("sldPercent"));
  CorrectSlider::SliderKeyDown(keyCode, slider);
}

// --- Range boxes ---------------------------------------------------------

void AviDialog::txtRange_GotFocus(int16_t mark) {
  if (selectAll) selectAll(mark);
}

// Hands a range box's number to the cut range; mark 0 is the start and 1 the stop. The edited flag
// is cleared last, so that a box whose number could not be set still counts as edited.
void AviDialog::TakeRange(int16_t mark) {
  const std::string& text = c(mark == 0 ? "txtStart" : "txtStop").caption;
  modPlay::SetCutRangeMark(mark, Rounded(text), true, true);
  ShowInfo();
  m_edited[mark] = false;
}

void AviDialog::txtRange_KeyPress(int16_t mark, int16_t& keyAscii) {
  // 13 is the Enter key. Any other key goes through the digit filter, which can change keyAscii,
  // and marks the box as edited.
  if (keyAscii != 13) {
    KGRAB::KeyAsciiDigitsOnly(keyAscii);
    m_edited[mark] = true;
    return;
  }
  if (m_edited[mark]) TakeRange(mark);
  // Enter is swallowed in the start box only; in the stop box it goes on to the window.
  if (mark == 0) keyAscii = 0;
}

void AviDialog::txtRange_Change(int16_t mark) { m_edited[mark] = true; }

void AviDialog::cmdStart_Click() {
  // Start before stop. A box that lost the focus has been taken already and its flag is clear, so
  // it is not taken twice.
  for (int16_t mark : {int16_t{0}, int16_t{1}}) {
    if (m_edited[mark]) TakeRange(mark);
  }
  m_export.DoMakeAviNow(false);
}

void AviDialog::txtRange_LostFocus(int16_t mark) {
  // Leaving a box that was not edited must not set the mark again.
  if (m_edited[mark]) TakeRange(mark);
}

void AviDialog::txtAVIFileName_GotFocus() {
  // The position counts from 1: "qz.avi" has 6 characters, so 7 stands for the place after the
  // last one.
  if (setFileNameCaret) setFileNameCaret(static_cast<int32_t>(c("txtAVIFileName").caption.size()) + 1);
}

// --- Events and time -----------------------------------------------------

void AviDialog::PumpEvents() {
  // This is how a click on Cancel reaches a running export: cmdCancel_Click runs inside this call
  // and sets gAviCancel. Without a view or an application object nothing happens.
  if (pump) {
    pump();
  } else if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::processEvents();
  }
}

// Seconds since local midnight with their fraction: 01:02:03.5 gives 3723.5. The count starts
// again from 0 at midnight.
double AviDialog::Now() const {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  const auto fraction = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + (fraction - std::floor(fraction));
}

// Only asks the event loop to end; the calling code runs on until it returns there.
void AviDialog::EndProgram() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::exit(0);
}
