/*
 * Holds the logic of the file dialog that loads and saves .rec files and bitmap series, apart from
 * its widgets. The view passes events to the handlers, which change the control values in `c` and
 * reach the view through callbacks such as progressChanged and unloadForm. Form_Load derives the
 * mode from the save flag and the chosen source or destination in FilesState; later handlers keep
 * the file pattern, folder and frame range in step with the boxes. cmdOK_Click reads the result
 * and hands the work to the raw data reader, the shared raw saver or BitmapSeries.
 */
#include "filedialog/FileDialog.h"

#include "filedialog/BitmapSeries.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "UiServices.h"
#include "display/DisplayHelpers.h"
#include "forms/Form.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "forms/Titles.h"
#include "grabber/GrabberParams.h"
#include "log/WriteFailures.h"
#include "misc/SmallRoutines.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "ControlRef.h"
#include "FormControls.h"
#include "frames/FrameRanges.h"
#include "rec/RecStreamClass.h"
#include "save/AutoSave.h"
#include "save/DiskSpace.h"
#include "rec/RecordFile.h"
#include "save/FileLog.h"
#include "vb/VbError.h"
#include "save/PathHelpers.h"
#include "texts/ToolTips.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

constexpr int16_t kKeyBackspace = 8;
constexpr int16_t kKeyEnter = 13;
// Names up to this length are shown uncut; it also serves as the label's width when the view gives
// none.
constexpr int32_t kShortName = 20;
// Used when the file with the last path is missing or empty.
constexpr const char* kDefaultLastPath = "C:\\m_bilder";
constexpr int16_t kDialogSaving = 8;

// The range check comes first because isalnum is defined for unsigned char values and EOF only;
// codes from 128 up, such as umlauts, are refused.
bool IsLetterOrDigit(int16_t key) { return key >= 0 && key < 128 && std::isalnum(static_cast<unsigned char>(key)); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return text;
}

// Text that does not convert counts as 0, so an emptied range box reads as 0.
int32_t Number(const std::string& text) {
  try {
    return vb::CLng(vb::Val(text));
  } catch (const vb::VbError&) {
    return 0;
  }
}

// Saving and loading remember their folders separately.
std::string LastPathFile(bool save) { return App().gstrDataPath + (save ? "\\PaSave.DAT" : "\\PaLoad.DAT"); }

// A folder as the lists take it: a Linux path (the drive rule of LocalPath).
std::string ListPath(const std::string& folder) { return qv::platform::LocalPath(folder).string(); }

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // With an error code the check does not throw; a path that cannot be examined is simply no
  // folder.
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

FileDialog::FileDialog() : m_series(std::make_unique<BitmapSeries>(*this)) {}
FileDialog::~FileDialog() {
  // The saver lives longer than the dialog, so it must not keep a pointer to it. If another dialog
  // has become the view meanwhile, that one is left connected.
  if (FilesMod().fileDialogSaver->View() == this) FilesMod().fileDialogSaver->SetView(nullptr);
}

// The flag belongs to the shared saver, so it can be set before a dialog is loaded and is still
// there after one is gone.
bool FileDialog::bSaveFlag() const { return FilesMod().fileDialogSaver->bSaveFlag; }
void FileDialog::SetSaveFlag(bool save) { FilesMod().fileDialogSaver->bSaveFlag = save; }

// 0 stands for a .rec file, 1 for bitmap files. The save flag decides which of the two settings
// counts.
int32_t FileDialog::chkFileType() const {
  const FilesState& st = FilesMod();
  const bool rec = bSaveFlag() ? st.gSaveFrameDestination == 1 : st.gLoadFrameSource == FRAME_SOURCE_RAW_FILE;
  return rec ? 0 : 1;
}

// Unlike chkFileType this ignores the save flag: a .rec file on either side is enough.
bool FileDialog::HandlesRecFile() const {
  const FilesState& st = FilesMod();
  return st.gLoadFrameSource == FRAME_SOURCE_RAW_FILE || st.gSaveFrameDestination == 1;
}

void FileDialog::Busy(bool busy) {
  if (setBusy) setBusy(busy);
}

void FileDialog::Beep() { qv::ui::Ui().Beep(); }

void FileDialog::SetProgressRange(int32_t minimum, int32_t maximum) {
  c.progressMin = minimum;
  c.progressMax = maximum;
  if (progressChanged) progressChanged();
}

void FileDialog::SetProgressValue(int32_t value) {
  c.progressValue = value;
  if (progressChanged) progressChanged();
}

void FileDialog::SetProgressVisible(bool visible) {
  c.progressVisible = visible;
  if (progressChanged) progressChanged();
}

void FileDialog::SetCompFileCaption(const std::string& caption) {
  c.lblCompFile = caption;
  if (progressChanged) progressChanged();
}

int32_t FileDialog::DoRawDataAutoSaveFileActions(int32_t iCommand, int16_t LetFreeDiskSpace,
                                                 const std::string& strFilename, int32_t lngStartFrameOffset,
                                                 int32_t& lngActRingFrameStored) {
  return FilesMod().fileDialogSaver->DoRawDataAutoSaveFileActions(iCommand, LetFreeDiskSpace, strFilename,
                                                                  lngStartFrameOffset, lngActRingFrameStored);
}

bool FileDialog::SaveFromCameratoRaw() const { return FilesMod().fileDialogSaver->SaveFromCameratoRaw(); }

// A folder that cannot be opened gives an empty list, not an error. Names are sorted by byte
// value, which puts a series in frame order because its numbers are padded with zeros.
std::vector<std::string> FileDialog::ListFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  const QRegularExpression match(
      QRegularExpression::wildcardToRegularExpression(QString::fromStdString(pattern)),
      QRegularExpression::CaseInsensitiveOption);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (match.isValid() && match.match(QString::fromStdString(name)).hasMatch()) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> FileDialog::Drives() {
  // Kernel and service file systems, which hold no folders a user would save to.
  static const std::set<std::string> pseudo = {
      "proc",     "sysfs",  "devtmpfs", "devpts",      "cgroup",   "cgroup2", "securityfs", "pstore",
      "debugfs",  "tracefs", "configfs", "fusectl",    "mqueue",   "hugetlbfs", "bpf",       "autofs",
      "binfmt_misc", "nsfs", "efivarfs", "rpc_pipefs", "selinuxfs", "ramfs"};
  // Mount points stand in for drive letters. The root is there from the start, so the list is not
  // empty even if the mount table cannot be read; the set sorts the points and drops duplicates.
  std::set<std::string> points = {"/"};
  std::ifstream mounts("/proc/self/mounts");
  std::string device, point, type, rest;
  // The first three fields are the device, mount point and type; getline takes the rest, so the
  // next pass starts on a new line.
  while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
    if (pseudo.count(type) != 0) continue;
    if (point.rfind("/proc", 0) == 0 || point.rfind("/sys", 0) == 0 || point.rfind("/dev", 0) == 0 ||
        point.rfind("/run", 0) == 0)
      continue;
    points.insert(point);
  }
  return {points.begin(), points.end()};
}

std::string FileDialog::DriveOf(const std::string& folder) {
  std::string best = "/";
  for (const std::string& point : Drives()) {
    // The character behind the mount point must be a slash, or "/media/usb" would claim
    // "/media/usb2/pics". Of the points that fit, the longest wins: "/media/usb" before "/".
    const bool holds = folder == point || (folder.rfind(point, 0) == 0 && (point == "/" || folder[point.size()] == '/'));
    if (holds && point.size() > best.size()) best = point;
  }
  return best;
}

void FileDialog::SetPattern(const std::string& pattern) {
  c.filListPattern = pattern;
  c.filListItems = ListFiles(c.filListPath, pattern);
}

// With `files` false the file list stays as it was; callers here then use dirList_Change, which
// fills it and records the path.
void FileDialog::SetFolder(const std::string& folder, bool files) {
  c.dirListPath = folder;
  c.drvListDrive = DriveOf(folder);
  if (files) {
    c.filListPath = folder;
    c.filListItems = ListFiles(folder, c.filListPattern);
  }
}

std::string FileDialog::PutFilePath(const std::string& strPath, bool bolSaveflag) {
  // While a .rec file is involved the remembered bitmap folder is left untouched. The path goes
  // out in quotes with a line end and is handed back unchanged, so callers can assign it directly.
  if (!HandlesRecFile()) {
    KGRAB::WriteSettingsBytes(LastPathFile(bolSaveflag), '"' + strPath + "\"\r\n");
  }
  return strPath;
}

std::string FileDialog::GetFilePath(bool bolSaveflag) {
  std::string result = kDefaultLastPath;
  std::ifstream in(qv::platform::LocalPath(LastPathFile(bolSaveflag)), std::ios::binary);
  std::string line;
  if (in && std::getline(in, line)) result = DeclaretionsMod::LastPathOfLine(line, result);
  return result;
}

// Builds the dialog's state for one opening. The mode comes first because the extension, pattern,
// range and folder steps depend on it, and the saved parameters are loaded before those steps read
// them. The form may be null, in which case placement and the read-back of its caption are left
// out.
void FileDialog::Form_Load(Form* form) {
  FilesState& st = FilesMod();
  AppState& app = App();
  AutoSaveParams& p = st.AutoSaveParam;
  st.fileDialogSaver->SetView(this);
  // 1-5: the mode. The method panel is the design's, shown, whatever the
  // opening before hid.
  c.picMethodVisible = true;
  c.lstFramesVisible = true;
  st.gbolfrmFileLoaded = true;
  c.progressVisible = false;
  // A new opening shows nothing of the last one's work.
  c.lblCompFile = " ";
  if (st.gbolFileDlgFromMenu) modAutoSave::LoadAutoSaveParams();
  KGRAB::SetToolTips(TOOL_TIP_FORM);
  mstrFrameNumberFormat = "00000";
  bool listOffered = true;
  if (chkFileType() == 0) {
    mstrFileExtension = ".rec";
    // Saving to a .rec file takes one range of frames, so the play list is switched off and not
    // offered.
    if (bSaveFlag()) {
      listOffered = false;
      c.optListValue = false;
      mbolFrameList = false;
      c.optFromToValue = true;
    } else {
      c.picMethodVisible = false;
    }
  } else {
    // mbolFrameList is not touched here, so the choice between range and list carries over from
    // the opening before.
    mstrFileExtension = ".bmp";
  }
  c.lstFramesVisible = listOffered;
  c.optListVisible = listOffered;
  mbolSearchSpecChanged = false;
  st.gbolFileAbort = false;
  c.txtFileExtension = mstrFileExtension;
  // 6-8: the file-name text and the pattern.
  const std::string wildcard = !st.gstrFileNameStem.empty() && st.gstrFileNameStem.back() == '*' ? "" : "*";
  // A stem that already ends in '*' gets no second one: both "run" and "run*" give the pattern
  // "run*.bmp".
  std::string text;
  if (chkFileType() == 0 && st.gbolFileDlgFromMenu && !p.strRawFilename.empty()) {
    text = DeclaretionsMod::StripLeadingBackslash(p.strRawFilename);
    // An auto-save name ends in "_yymmdd_hhmmss": its stem is kept.
    const size_t last = text.rfind('_');
    // In "cam_yymmdd_hhmmss" the last '_' is at 10 and 10 + 7 is the length 17; another '_' stands
    // before it, so the text is cut to 10 - 7 = 3 characters, "cam". A name that misses one of the
    // conditions is kept whole.
    if (last != std::string::npos && last + 7 == text.size() && text.substr(0, last).find('_') != std::string::npos &&
        last >= 7) {
      text = text.substr(0, last - 7);
    }
  } else if (!p.strFilenameBmp.empty()) {
    text = p.strFilenameBmp;
  }
  st.gstrFileNameStem = text;
  c.txtSearchSpec = text;
  Busy(true);
  SetPattern(text + wildcard + mstrFileExtension);
  // 9-11: range boxes, last path, folders.
  if (chkFileType() == 1 || st.gbolFileDlgFromMenu) {
    // The current cut range is offered here; a .rec file not opened from the menu gets 1 up to the
    // slider's maximum instead.
    c.txtTo = std::to_string(KGRAB::CutRangeTo(-1));
    c.txtFrom = std::to_string(KGRAB::CutRangeFrom(-1));
  } else {
    c.txtTo = std::to_string(Main().FrameSliderMax());
    c.txtFrom = "1";
  }
  st.gstrLastFilePath = GetFilePath(bSaveFlag());
  if (st.gbolFileDlgFromMenu) {
    if (chkFileType() == 1) {
      const std::string folder = ListPath(DeclaretionsMod::RemoveDoubleBackslash(p.strDriveBmp + p.strDirectoryBmp));
      // A stored folder that no longer exists is passed over, and the lists keep the folder they
      // show.
      if (IsFolder(folder)) SetFolder(folder, true);
    } else {
      // The stored directory may carry a drive of its own, so it is taken from behind its last
      // colon: strDrive "C:" and directory "C:\data\" are joined as "C:", "\" and "\data\", and
      // the doubled backslash is then removed.
      const size_t colon = p.strDirectory.rfind(':');
      std::string folder = DeclaretionsMod::RemoveDoubleBackslash(
          p.strDrive + "\\" + (colon == std::string::npos ? p.strDirectory : p.strDirectory.substr(colon + 1)));
      const size_t first = folder.find(':');
      // Drops the closing backslash but spares a bare root: in "C:\data\" the colon is at 1 and 3
      // is less than the length 8, while "C:\" has length 3 and stays.
      if (!folder.empty() && folder.back() == '\\' && first != std::string::npos && first + 2 < folder.size())
        folder.pop_back();
      const std::string path = ListPath(folder);
      if (IsFolder(path)) SetFolder(path, true);
    }
  }
  // 12-13.
  c.optFromToValue = !mbolFrameList;
  c.optListValue = mbolFrameList;
  // The view fills the list, so a model without a view leaves it empty.
  if (listOffered && fillFrameList) fillFrameList();
  Busy(false);
  // 14-17: title, captions, Bayer controls, tips.
  if (bSaveFlag()) {
    mstrTitle = LangText(st.gSaveFrameDestination == 1 ? 391 : 57) + " - " + LangText(58);
    c.chkFileSaveDisplayVisible = true;
  } else {
    mstrTitle = LangText(st.gLoadFrameSource == FRAME_SOURCE_RAW_FILE ? 390 : 57) + " - " + LangText(59);
    c.chkFileSaveDisplayVisible = false;
  }
  c.cmdOK = LangText(bSaveFlag() ? 58 : 59);
  c.caption = mstrTitle;
  KGRAB::SetTitleFrmFile();
  // Read back after SetTitleFrmFile, so that the model holds the caption the form really shows.
  if (form != nullptr) c.caption = form->Caption();
  c.lblFromTo = LangText(61);
  c.optList = LangText(62);
  c.optFromTo = LangText(154);
  c.cmdCancel = LangText(0);
  c.cmdFileDialog = LangText(199);
  c.chkFileSaveDisplay = LangText(212);
  c.chkBayer = LangText(364);
  c.chkBayerValue = st.gbolBitmapBayer;
  c.txtBayerStart = vb::Trim(std::to_string(st.gintBitmapBayerStart));
  // The Bayer controls apply to 8-bit bitmap files as the current source.
  c.bayerVisible = Cam().CamVers.gFrameSource == FRAME_SOURCE_BITMAP_FILES && st.gbolBitmap8Bit;
  // The tip table may be shorter than this index; the tip is then empty.
  c.listTip = app.gaToolTipText.size() > 193 ? app.gaToolTipText[193] : std::string();
  // 18-20: place, help ids, top edge.
  if (form != nullptr) {
    KGRAB::PlaceForm(*form, PLACE_NUMBER);
    if (QWidget* widget = form->Widget()) {
      for (const char* name : {"dirList", "drvList", "filList", "txtSearchSpec", "cmdOK", "cmdCancel",
                               "txtFileExtension", "picMethod", "optFromTo", "optList", "txtFrom", "txtTo",
                               "lstFrames"}) {
        qv::ui::ControlRef control = qv::ui::FindControl(widget, name);
        if (!control.IsValid()) continue;
        control.SetHelpContextID(0);
        control.SetWhatsThisHelpID(0);
      }
      for (const char* name : {"lblCompFile", "lblFromTo"}) {
        qv::ui::ControlRef control = qv::ui::FindControl(widget, name);
        if (control.IsValid()) control.SetWhatsThisHelpID(0);
      }
    }
    const int32_t top = Main().ControlProperty("picRingInfo", -1, MainWindow::ControlProp::Top);
    const int32_t height = Main().ControlProperty("picRingInfo", -1, MainWindow::ControlProp::Height);
    // Set after PlaceForm, whose vertical position it replaces: the dialog goes 800 units below
    // the ring info box of the main window.
    form->SetTop(top + height + 800);
  }
}

void FileDialog::Form_Unload() {
  FilesState& st = FilesMod();
  st.gbolNoFrameDisplay = false;
  // A bitmap save still in its loop sees this after its next pass through the message loop and
  // stops.
  st.gbolFileAbort = true;
  if (!bSaveFlag()) {
    // The source chosen for loading falls back to the one in use, so a cancelled choice does not
    // linger.
    if (st.gLoadFrameSource != Cam().CamVers.gFrameSource) st.gLoadFrameSource = Cam().CamVers.gFrameSource;
  } else {
    // Otherwise chkFileType and HandlesRecFile would go on answering for the save that is over.
    st.gSaveFrameDestination = 0;
  }
  st.gbolfrmFileLoaded = false;
  if (st.fileDialogSaver->View() == this) st.fileDialogSaver->SetView(nullptr);
}

void FileDialog::cmdCancel_Click() {
  // The flag goes up before the window goes away, so a bitmap save waiting in its message loop
  // stops when control returns to it.
  FilesMod().gbolFileAbort = true;
  DeclaretionsMod::YieldToMessageLoop();
  if (unloadForm) unloadForm();
}

// Setting keyAscii to 0 swallows the key. Enter applies the text at once; path separators are
// refused because the box holds a name, not a path.
void FileDialog::txtSearchSpec_KeyPress(int16_t& keyAscii) {
  mbolSearchSpecChanged = true;
  if (keyAscii == kKeyEnter) {
    keyAscii = 0;
    ApplySearchSpec();
    return;
  }
  const bool allowed = IsLetterOrDigit(keyAscii) || keyAscii == '*' || keyAscii == '.' || keyAscii == '_' ||
                       keyAscii == '-' || keyAscii == '+' || keyAscii == ' ' || keyAscii == kKeyBackspace;
  if (!allowed) {
    Beep();
    keyAscii = 0;
  }
}

void FileDialog::txtSearchSpec_LostFocus() { ApplySearchSpec(); }

void FileDialog::ApplySearchSpec() {
  // Enter and the loss of focus both lead here, so the flag keeps the folder from being listed a
  // second time for the same text.
  if (!mbolSearchSpecChanged) return;
  FilesState& st = FilesMod();
  const std::string& text = c.txtSearchSpec;
  const std::string wildcard = !text.empty() && text.back() == '*' ? "" : "*";
  Busy(true);
  SetPattern(text + wildcard + c.txtFileExtension);
  // A text with a '*' is a search pattern, not a file name, so it does not become the name of the
  // .rec file to load.
  if (!bSaveFlag() && st.gLoadFrameSource == FRAME_SOURCE_RAW_FILE && text.find('*') == std::string::npos &&
      !c.txtFileExtension.empty()) {
    st.AutoSaveParam.strRawFilename = text;
  }
  mbolSearchSpecChanged = false;
  Busy(false);
  if (!text.empty()) c.cmdOKEnabled = true;
}

void FileDialog::txtFileExtension_KeyPress(int16_t& keyAscii) {
  if (keyAscii == kKeyEnter) {
    keyAscii = 0;
    const std::string ext = Lower(c.txtFileExtension);
    if (ext == ".bmp" || ext == ".rec") {
      c.cmdOKEnabled = true;
      // Raised by hand, since the name itself may be unchanged and ApplySearchSpec would return
      // without using the new extension.
      mbolSearchSpecChanged = true;
      ApplySearchSpec();
    } else {
      Beep();
    }
    return;
  }
  if (!(IsLetterOrDigit(keyAscii) || keyAscii == '*' || keyAscii == '.' || keyAscii == kKeyBackspace)) {
    Beep();
    keyAscii = 0;
  }
}

void FileDialog::txtFileExtension_LostFocus() {
  const std::string ext = Lower(c.txtFileExtension);
  // Leaving the box just warns; the odd extension stays and is not applied here.
  if (ext != ".bmp" && ext != ".rec") Beep();
}

// Splits a clicked bitmap name into stem and frame number. In "run00012.bmp" the dot is at 8 and
// the format has 5 digits, so the stem is the first 3 characters, "run", and the number "00012". A
// .rec name loses its extension and nothing else.
void FileDialog::filList_Click(const std::string& name) {
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  const size_t dot = name.rfind('.');
  int32_t stem = dot == std::string::npos ? 1 : static_cast<int32_t>(dot);
  const int32_t digits = static_cast<int32_t>(mstrFrameNumberFormat.size());
  stem = stem > digits ? stem - digits : 0;
  if (Lower(c.txtFileExtension) == ".rec") {
    c.txtSearchSpec = DeclaretionsMod::GetFileExtensionPart(name, "");
    c.cmdOKEnabled = true;
  } else if (!name.empty()) {
    c.txtSearchSpec = name.substr(0, static_cast<size_t>(stem));
    c.cmdOKEnabled = true;
    const std::string number = name.substr(std::min(name.size(), static_cast<size_t>(stem)), 5);
    // If a range box had the focus before the click, it receives the frame number, so a range can
    // be picked from the list.
    if (mintRangeBoxFocus == 1) {
      c.txtFrom = number;
      // ApplyRange does nothing without this flag, as no key was typed.
      mbolFromChanged = true;
      ApplyRange(0);
      p.lngCamFrom = Number(c.txtFrom);
    } else if (mintRangeBoxFocus == 2) {
      c.txtTo = number;
      mbolToChanged = true;
      ApplyRange(1);
      p.lngCamTo = Number(c.txtTo);
    }
  }
  // One click fills one box; the next needs the focus in a range box again.
  mintRangeBoxFocus = 0;
}

// Stored as 1 for the first box and 2 for the last, so that 0 can mean neither.
void FileDialog::txtRange_GotFocus(int16_t mark) { mintRangeBoxFocus = static_cast<int16_t>(mark + 1); }

void FileDialog::txtRange_KeyPress(int16_t mark, int16_t& keyAscii) {
  if (keyAscii == kKeyEnter) {
    keyAscii = 0;
    ApplyRange(mark);
    return;
  }
  KGRAB::KeyAsciiDigitsOnly(keyAscii);
  (mark == 0 ? mbolFromChanged : mbolToChanged) = true;
}

void FileDialog::txtRange_LostFocus(int16_t mark) { ApplyRange(mark); }

// Passes a changed box on as a cut mark: 0 is the first frame, 1 the last. Without a change it
// returns at once, which lets cmdOK_Click call it for both boxes as a precaution.
void FileDialog::ApplyRange(int16_t mark) {
  bool& changed = mark == 0 ? mbolFromChanged : mbolToChanged;
  if (!changed) return;
  const int32_t value = Number(mark == 0 ? c.txtFrom : c.txtTo);
  if (SaveFromCameratoRaw()) {
    modPlay::SetCutRangeMark(mark, value, bSaveFlag(), false);
    // The boxes may stand either way round: 30 and 10 give 20 + 1 = 21 frames.
    DeclaretionsMod::FramesFitStatusText(std::abs(Number(c.txtTo) - Number(c.txtFrom)) + 1, false);
  } else {
    modPlay::SetCutRangeMark(mark, value, bSaveFlag(), true);
  }
  changed = false;
}

void FileDialog::drvList_Change(const std::string& drive) {
  if (IsFolder(drive)) {
    SetFolder(drive, false);
    dirList_Change(drive);
  } else {
    // A drive that cannot be opened, such as one just removed, is refused and the list returns to
    // the current folder's drive.
    c.drvListDrive = DriveOf(c.dirListPath);
  }
}

void FileDialog::dirList_Change(const std::string& path) {
  c.dirListPath = path;
  c.drvListDrive = DriveOf(path);
  c.filListPath = path;
  c.filListItems = ListFiles(path, c.filListPattern);
  // This path is the folder BitmapSeries saves to and loads from, so it must follow the selection.
  FilesMod().gstrLastFilePath = PutFilePath(path, bSaveFlag());
}

void FileDialog::dirList_Click(const std::string& folder) {
  FilesState& st = FilesMod();
  Busy(true);
  std::error_code ec;
  // ListFiles hides errors behind an empty list, so the folder is opened once here to be able to
  // report why nothing is shown.
  std::filesystem::directory_iterator probe(folder, ec);
  if (ec) {
    // The numbers are Visual Basic's: 76 for a path not found, 75 for a path access error. The
    // text for 76 names the folder. After the box the folder is still taken over, with an empty
    // list.
    const int32_t number = ec == std::errc::no_such_file_or_directory ? 76 : 75;
    const std::string text = number == 76 ? folder + ": " + ec.message() : ec.message();
    KGRAB::ShowMsgBox(text, KGRAB::vbCritical, App().gstrMsgTitle);
  }
  c.filListPath = folder;
  c.filListItems = ListFiles(folder, c.filListPattern);
  st.gstrLastFilePath = PutFilePath(folder, bSaveFlag());
  if (Lower(c.txtFileExtension) == ".rec" && HandlesRecFile()) {
    st.AutoSaveParam.strDirectory = DeclaretionsMod::GetDirectoryPart(st.gstrLastFilePath);
  }
  Busy(false);
}

void FileDialog::optFromTo_Click() {
  c.optFromToValue = true;
  c.optListValue = false;
  // Remembered apart from the controls, because Form_Load sets them from it at the next opening.
  mbolFrameList = false;
}

void FileDialog::optList_Click() {
  c.optListValue = true;
  c.optFromToValue = false;
  mbolFrameList = true;
}

void FileDialog::chkBayer_Click(bool checked) {
  c.chkBayerValue = checked;
  FilesMod().gbolBitmapBayer = checked;
}

void FileDialog::txtBayerStart_KeyPress(int16_t& keyAscii) {
  if (keyAscii == kKeyEnter) {
    keyAscii = 0;
    txtBayerStart_Change();
    return;
  }
  // Digits pass (others beep); only 0 to 3 are kept, and the view puts the
  // digit in place of the one the box holds.
  KGRAB::KeyAsciiDigitsOnly(keyAscii);
  if (keyAscii < '0' || keyAscii > '3') keyAscii = 0;
}

void FileDialog::txtBayerStart_Change() {
  // Typed keys are limited already, but other text can get in: "7" becomes 3, and an empty box 0.
  FilesMod().gintBitmapBayerStart = static_cast<int16_t>(std::clamp(Number(c.txtBayerStart), 0, 3));
}

void FileDialog::chkFileSaveDisplay_Click(bool checked) {
  c.chkFileSaveDisplayValue = checked;
  // Takes effect during a running save; before one, just the box's value is kept, and cmdOK_Click
  // reads it when the save starts.
  FilesMod().gbolNoFrameDisplay = mbolSaveRunning && !checked;
}

void FileDialog::showBmpFileName(const std::string& strName) {
  const int32_t length = static_cast<int32_t>(strName.size());
  if (length <= kShortName) {
    c.lblCompFile = strName;
    return;
  }
  // Names in a series usually have equal length, so the text is measured when the length changes
  // and the cut is reused for the following files.
  if (length != mlngShownNameLength) {
    mlngShownNameLength = length;
    mlngShownNameKeep = 0;
    const int32_t w0 = compFileWidth ? compFileWidth() : kShortName;
    const int32_t w1 = compFileTextWidth ? compFileTextWidth(strName) : length;
    // With a label 100 wide and a 40-character name 200 wide, 100 * 40 / 200 - 5 = 15 characters
    // are kept. The 5 leave room for the dots; the end of the name stays because it holds the
    // frame number.
    if (w1 > w0) mlngShownNameKeep = vb::CLng(static_cast<double>(w0) * length / w1 - 5);
  }
  c.lblCompFile = mlngShownNameKeep > 0
                      ? "..." + strName.substr(strName.size() - std::min<size_t>(strName.size(), mlngShownNameKeep))
                      : strName;
}

void FileDialog::cmdFileDialog_Click() {
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  qv::ui::FileDialogRequest request;
  if (chkFileType() == 1) {
    request.title = QString::fromStdString(LangText(319));
    request.filter = QString::fromStdString(LangText(320) + " (.bmp)|*.bmp|" + LangText(321) + " (*.*)|*.*");
  } else {
    request.title = "Raw-files";
    request.filter = QString::fromStdString("Raw-files (*.rec)|*.rec|" + LangText(321) + " (*.*)|*.*");
    if (!p.strDrive.empty() && p.strDrive.back() == '\\') p.strDrive.pop_back();
  }
  request.folder = QString::fromStdString(c.dirListPath);
  const qv::ui::FileDialogResult chosen =
      bSaveFlag() ? qv::ui::Ui().GetSaveFileName(nullptr, request) : qv::ui::Ui().GetOpenFileName(nullptr, request);
  // A cancelled choice leaves the folder and name as they were.
  if (!chosen.accepted || chosen.path.isEmpty()) return;
  const std::string path = chosen.path.toStdString();
  const std::string name = DeclaretionsMod::GetFileNamePart(path);
  std::string stem;
  if (chkFileType() == 1) {
    stem = DeclaretionsMod::GetFileExtensionPart(name, ".bmp");
    // A file of a series ends in its frame number, which goes. A name the
    // operator gives a new series is its stem as it stands.
    const bool numbered = stem.size() > 5 && std::all_of(stem.end() - 5, stem.end(), [](unsigned char ch) {
                            return std::isdigit(ch) != 0;
                          });
    // "run00012" becomes "run" in both modes. A new name such as "run" stays whole when saving;
    // when loading, the last five characters go regardless, and a name of five or fewer leaves an
    // empty stem.
    if (numbered || !bSaveFlag()) stem = stem.size() > 5 ? stem.substr(0, stem.size() - 5) : std::string();
  } else {
    stem = DeclaretionsMod::GetFileExtensionPart(name, ".rec");
  }
  const std::string folder =
      ListPath(DeclaretionsMod::GetDrivePart(path, "C:") + DeclaretionsMod::GetDirectoryPart(path));
  // Moves the folder and drive lists; the call after it also lists the files and records the path.
  SetFolder(folder, false);
  dirList_Change(folder);
  c.txtSearchSpec = stem;
  // The file list shows the chosen name's files, as when it is typed.
  mbolSearchSpecChanged = true;
  ApplySearchSpec();
}

int16_t FileDialog::DoFileActions(int32_t iCommand, int16_t freeSpace, int32_t frame, std::string& name) {
  return m_series->DoFileActions(iCommand, freeSpace, frame, name);
}

// Takes one of three ways: it loads a .rec file and returns, saves to a .rec file through the
// shared saver, or gives a bitmap save or load to BitmapSeries. The range boxes are applied first,
// because clicking OK need not have taken the focus from them.
void FileDialog::cmdOK_Click() {
  FilesState& st = FilesMod();
  AppState& app = App();
  AutoSaveParams& p = st.AutoSaveParam;
  RawSaver& saver = *st.fileDialogSaver;
  // A range box typed in, emptied or pasted into and not yet left is taken
  // (limited as on leaving it) before the range is read.
  ApplyRange(0);
  ApplyRange(1);
  // 1.
  if (bSaveFlag()) {
    for (const char* name : {"frmAVI", "frmSetTakeGeo"}) {
      if (Form* form = Forms().Find(name); form != nullptr && form->IsLoaded()) form->Unload();
    }
  }
  // 2.
  DeclaretionsMod::WriteFileLog("cmdOK_Click AutoSaveParam.iRawData:" + std::to_string(p.iRawData) + "  bSaveFlag " +
                                (bSaveFlag() ? "True" : "False"));
  // 3. Loading a .rec file.
  if (!bSaveFlag() && st.gLoadFrameSource == FRAME_SOURCE_RAW_FILE) {
    c.lblCompFile.clear();
    p.strRawFilename = c.txtSearchSpec;
    const std::string folder = DeclaretionsMod::RemoveDoubleBackslash(p.strDrive + p.strDirectory);
    DeclaretionsMod::WriteFileLog("cmdOK_Click " + folder);
    // Both lists are compared because dirList_Click moves the file list alone. When neither shows
    // the stored folder, the operator has chosen another one.
    if (ListPath(folder) != c.dirListPath && ListPath(folder) != c.filListPath) {
      // Another folder was chosen: the drive of a Linux folder is the root,
      // and the directory the whole folder.
      p.strDrive = DeclaretionsMod::GetDrivePart(c.dirListPath, "C:");
      // The file name is appended directly further down, so the directory needs its closing slash:
      // "/data/x" becomes "/data/x/", while "/" already has it.
      p.strDirectory = c.dirListPath == "/" ? "/" : c.dirListPath + "/";
      p.strRawFilename = c.txtSearchSpec;
    }
    if (RecStreamClass* raw = Main().objRawFile()) raw->SetrecstreamFileName("", false);
    const std::string composed = DeclaretionsMod::RemoveDoubleBackslash(p.strDrive + p.strDirectory + p.strRawFilename);
    int32_t error = 0;
    const intptr_t buffer = Main().GetRawData(error);
    if (error != 0) {
      // Known error codes choose the message text. For others the box shows the name alone,
      // because -1 is not looked up.
      const int text = error == -21 ? 399 : error == -20 ? 64 : error == -31 ? 398 : error == -22 ? 401 : -1;
      const std::string name = error == -21 ? composed : p.strRecFile;
      KGRAB::ShowMsgBox(name + (text >= 0 ? LangText(text) : std::string()), KGRAB::vbExclamation, app.gstrMsgTitle);
      // Leaves before the settings are saved, so a file that failed to load does not become the
      // stored default.
      return;
    }
    Main().ShowFrameFromRawData(buffer, true);
    modAutoSave::SaveAutoSaveParams(ASK_ALL);
    showBmpFileName(c.dirListPath + "/" + c.txtSearchSpec);
    Main().SetFrameSliderValue(p.lngRawRecordNumber);
    SetLoadedFormText("frmPlay", "txtSingle", std::nullopt, std::to_string(p.lngRawRecordNumber));
    KGRAB::PlaySingleFrame(p.lngRawRecordNumber);
    // A newly loaded file is cut to its full length, from frame 1 to the number recorded, or 0
    // without a stream object.
    modPlay::SetCutRangeMark(0, 1, true, true);
    RecStreamClass* raw = Main().objRawFile();
    modPlay::SetCutRangeMark(1, raw != nullptr ? raw->lFramesRecorded() : 0, true, true);
    Main().SetGammaCorrectionMenuChecked(Frames().GammaEnabled(Cam().CamVers.gFrameSource));
    KGRAB::ReloadFrmGammaCorrection();
    return;
  }
  // 4. Saving, or loading bitmap files.
  if (st.gSaveFrameDestination == 1 && bSaveFlag() && c.txtSearchSpec.empty()) {
    // A .rec save needs a name; this is asked before the buttons are locked, so returning here
    // leaves nothing to undo.
    KGRAB::ShowMsgBox(LangText(399), KGRAB::vbExclamation, app.gstrMsgTitle);
    return;
  }
  if (bSaveFlag()) {
    Main().Dis_EnableButtonsForSave(false, false);
    // From here until the save ends, the display check box acts at once; the next line gives it
    // its starting effect.
    mbolSaveRunning = true;
    st.gbolNoFrameDisplay = !c.chkFileSaveDisplayValue;
  }
  std::string name;
  int32_t result = 0;
  if (st.gSaveFrameDestination == 1 && bSaveFlag()) {
    saver.mlngFramesStored = 0;
    // The recorded path is kept if it contains the folder shown; otherwise the shown folder is
    // used for the save.
    if (st.gstrLastFilePath.find(c.dirListPath) == std::string::npos) st.gstrLastFilePath = c.dirListPath;
    // Marks the save as the running action for as long as the call lasts.
    app.gLastAction = kDialogSaving;
    int32_t stored = 0;
    DoRawDataAutoSaveFileActions(1, 100, "", 0, stored);
    app.gLastAction = 0;
  } else {
    // `name` receives the first file found by a load and is needed below; a save leaves it empty.
    result = DoFileActions(1, 100, 0, name);
    DeclaretionsMod::WriteFileLog("cmdOK_Click DoFileActions AutoSaveParam.iRawData:" + std::to_string(p.iRawData) +
                                  "  bSaveFlag " + (bSaveFlag() ? "True" : "False"));
  }
  if (bSaveFlag()) {
    mbolSaveRunning = false;
    // Frames must be shown again after the save, whatever the check box says.
    st.gbolNoFrameDisplay = false;
  }
  // Result 2 means the operator gave up after a missing file, so the cut range and the slider keep
  // their state.
  if (!bSaveFlag() && result == 0 && st.gLoadFrameSource == FRAME_SOURCE_BITMAP_FILES) {
    // 5.1 Stepping through the play list goes on from where the load ended.
    if (!c.optFromToValue) Main().SetPlayListState(Series().mudtFrameListState);
    // 5.2 The loaded series is the cut range.
    const FrameReadout::BitmapPlayRange& loaded = Frames().BitmapRange();
    modPlay::SetCutRangeMark(0, loaded.first, true, true);
    modPlay::SetCutRangeMark(1, loaded.last, true, true);
    KGRAB::UpdateFrameRangeControls();
    modPlay::ShowCutRangeOnSlider();
    int32_t width = 0, height = 0, line = 0, bits = 0;
    // The bit depth counts just when the file's header could be read; otherwise the file is
    // treated as not 8-bit and the Bayer controls stay hidden.
    st.gbolBitmap8Bit = Picture().GetFileInfo(name, width, height, line, bits) && bits == 8;
    c.bayerVisible = Cam().CamVers.gFrameSource == FRAME_SOURCE_BITMAP_FILES && st.gbolBitmap8Bit;
  }
  Main().SetSaveRawMenuChecked(false);
  // Undoes the lock set before the save; loading did not set it.
  if (bSaveFlag()) Main().Dis_EnableButtonsForSave(true, false);
  // The file list shows what the save wrote.
  c.filListItems = ListFiles(c.filListPath, c.filListPattern);
}
