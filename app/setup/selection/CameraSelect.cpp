/*
 * Lists the cameras that the grabber library finds and makes the chosen one the configured camera.
 * Form_Load arms tmrProgress; its first tick runs ScanNetNow, which has the library fill a
 * CameraListBuffer and passes the entries to Fill_Struct for the shared camera list and the grid.
 * A click copies a row into the boxes. SelectMac then writes the MAC to the ini file, takes the
 * camera's lock and hands the MAC to the library, putting the previous choice back if either of
 * the last two fails. Progress steps let window messages run, so m_scanBusy and m_selectBusy turn
 * nested runs away.
 */
#include "CameraSelect.h"

#include <QCoreApplication>
#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "GetAdaptesrInfo.h"
#include "Module2.h"
#include "TextCodec.h"
#include "display/DisplayHelpers.h"
#include "exit/ExitPath.h"
#include "flat/FlatApis.h"
#include "forms/Form.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "forms/Titles.h"
#include "ini/IniFile.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "misc/SmallRoutines.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "texts/ErrorTexts.h"
#include "vb/VbText.h"

namespace {

constexpr int32_t kMargin = 120;
constexpr int32_t kLabelHeight = 255;
constexpr int32_t kBoxHeight = 315;
constexpr int32_t kButtonHeight = 375;
constexpr int32_t kProgressHeight = 240;
constexpr int32_t kCaptionColumn = 1950;  // where the MAC label and box begin
constexpr int32_t vbNo = 7;
// The largest list the library could need: the header and 65535 entries.
// A needed size beyond it is a malformed buffer, not a request for memory.
constexpr int32_t kMostListIndex = CameraListBuffer::HEADER_SIZE + CameraListBuffer::ENTRY_SIZE * 65535;

const char* const kScanTitle = " ScanNetNow ";

// Clears a busy mark however the procedure ends.
class BusyMark {
 public:
  // Callers test the mark before they construct this: a nested BusyMark on the same flag would
  // clear it while the outer procedure still runs.
  explicit BusyMark(bool& mark) : m_mark(mark) { m_mark = true; }
  ~BusyMark() { m_mark = false; }
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

 private:
  bool& m_mark;
};

void CouldNotGet(int32_t value, int32_t flag) {
  KGRAB::ShowMsgBox("ERROR: Couldn't get  " + std::to_string(value) + " from byte array, errorcode = " +
                        std::to_string(flag),
                    KGRAB::vbOKOnly, kScanTitle);
}

void CouldNotConvert(int32_t value, int32_t flag) {
  KGRAB::ShowMsgBox("ERROR: Couldn't convert  " + std::to_string(value) + " into byte array, errorcode = " +
                        std::to_string(flag),
                    KGRAB::vbOKOnly, kScanTitle);
}

// 1-based position of the third "." of the text; 0 when it has fewer.
size_t ThirdDot(const std::string& text) {
  // For "a.b.c.d" the result is 6, so substr(0, 6) gives "a.b.c." with its last dot. With fewer
  // than three dots the 0 makes both compared prefixes empty, hence equal.
  size_t found = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '.' && ++found == 3) return i + 1;
  return 0;
}

}  // namespace

CameraSelect::CameraSelect(Form& form, DialogHooks hooks) : m_form(form), m_hooks(std::move(hooks)) {}

void CameraSelect::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

void CameraSelect::DoEvents() {
  // The view is told first, so that the messages handled next can already paint the new state.
  // Those messages may also bring clicks and timer ticks back into this object.
  Changed();
  if (m_hooks.doEvents) {
    m_hooks.doEvents();
  } else if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::processEvents();
  }
}

// ---- loading ----

void CameraSelect::Form_Load() {
  RunningScope running(m_depth);
  App().gbolCameraSelectOpen = -1;
  DoInitialSettings();
  GetCaptionsfromUMsg();
  // The scan is left to the timer's first tick, so that loading can finish and the form be placed
  // before the library is called.
  timerActionsForScanNetForCameras(1);
  Changed();
  KGRAB::PlaceForm(m_form, FORM_NUMBER);
}

void CameraSelect::Form_Unload() { App().gbolCameraSelectOpen = 0; }

void CameraSelect::DoInitialSettings() {
  RunningScope running(m_depth);
  grdMacIp.Clear(2, GRID_COLS);
  for (int32_t c = 0; c < GRID_COLS; ++c) grdMacIp.SetColWidth(c, GRID_COL_WIDTHS[c]);
  grdMacIp.SizeToContent();
  grdMacIp.left = kMargin;

  // The rows below the grid, in picCmdTxt's coordinates: the captions in a
  // column of their own, the MAC and the name boxes beside them.
  const int32_t macWidth = grdMacIp.ColWidth(2);
  const int32_t nameWidth = grdMacIp.ColWidth(3);
  lblConfiguredText.rect = {0, 30, kCaptionColumn - 60, kLabelHeight};
  lblConfiguredMac.rect = {kCaptionColumn, 30, macWidth, kLabelHeight};
  lblSelectText.rect = {0, 420, kCaptionColumn - 60, kLabelHeight};
  txtMacBox.rect = {kCaptionColumn, 390, macWidth, kBoxHeight};
  txtDescription.rect = {kCaptionColumn + macWidth + 60, 390, nameWidth, kBoxHeight};
  const int32_t rowWidth = txtDescription.rect.left + nameWidth;
  struct {
    ControlState* button;
    int32_t width;
  } buttons[] = {{&cmdGetGrabList, 1500}, {&cmdSetCameraName, 1500}, {&cmdSelect, 2400}, {&cmdExit, 1500}};
  // The buttons stand in a row with gaps of 120: their left edges come to 0, 1620, 3240 and 5760.
  int32_t left = 0;
  for (const auto& b : buttons) {
    b.button->rect = {left, 840, b.width, kButtonHeight};
    left += b.width + 120;
  }
  lblInfo.rect = {0, 1320, rowWidth, 2 * kLabelHeight};
  // The top stays 0 until setFrameHeight knows the grid's height. The height comes to 1830 + 240 +
  // 180 = 2250, which leaves room for the progress bar under lblInfo.
  picCmdTxt = {kMargin, 0, rowWidth, lblInfo.rect.Bottom() + kProgressHeight + 180};
  // The caption column makes the rows below wider than the grid's columns:
  // the name column takes the difference, so that the grid spans its frame.
  if (rowWidth > grdMacIp.width) {
    grdMacIp.SetColWidth(3, nameWidth + rowWidth - grdMacIp.width);
    grdMacIp.SizeToContent();
  }
  // The widths from here on follow the grid, so they are taken after its name column may have been
  // widened.
  lblInstalledCameras.rect = {kMargin, 240, grdMacIp.width, kLabelHeight};
  grdMacIp.top = lblInstalledCameras.rect.Bottom() + 45;
  pgbProgress.rect = {kMargin, 0, grdMacIp.width, kProgressHeight};
  setFrameHeight();
  lblConfiguredMac.caption = IniFile::ReadCameraMAC();
  Changed();
}

void CameraSelect::GetCaptionsfromUMsg() {
  KGRAB::SetTitleFrmCameraSelect();
  cmdGetGrabList.caption = LangText(241);
  cmdSetCameraName.caption = LangText(291);
  cmdSelect.caption = LangText(App().gbolStartingUp != 0 ? 290 : 256);
  cmdExit.caption = LangText(239);
  lblConfiguredText.caption = LangText(287);
  lblSelectText.caption = LangText(288);
  lblInstalledCameras.caption = LangText(286);
  grdMacIp.SetTextMatrix(0, 1, LangText(250));
  grdMacIp.SetTextMatrix(0, 2, LangText(252));
  grdMacIp.SetTextMatrix(0, 3, LangText(245));
  grdMacIp.toolTip = App().gaToolTipText[100];
  Changed();
}

void CameraSelect::setFrameHeight() {
  // Everything below the grid hangs on its height, so this runs again after a scan has changed the
  // rows. The progress bar ends 60 above picCmdTxt's bottom edge but is placed in the frame's
  // coordinates, not in picCmdTxt's.
  picCmdTxt.top = grdMacIp.top + grdMacIp.height + 60;
  fraCameraList = {kMargin, kMargin, std::max(grdMacIp.width, picCmdTxt.width) + 2 * kMargin,
                   grdMacIp.height + grdMacIp.RowHeight() + picCmdTxt.height + 500};
  pgbProgress.rect.top = picCmdTxt.Bottom() - kProgressHeight - 60;
  formWidth = fraCameraList.width + 2 * kMargin;
  formHeight = fraCameraList.height + 800;
}

void CameraSelect::SizeGridToContent() {
  // From GRID_SIZED_ROWS rows on, the grid keeps its last size, and ScanNetNow turns on the
  // vertical scroll bar instead.
  if (grdMacIp.Rows() < GRID_SIZED_ROWS) grdMacIp.SizeToContent();
}

// ---- the scan ----

void CameraSelect::ScanNetNow() {
  RunningScope running(m_depth);
  // A scan asked for while another one handles messages ends here, before it can touch the buffer,
  // the list or the buttons.
  if (m_scanBusy) return;
  BusyMark busy(m_scanBusy);
  // cmdSelect comes back only at the end of a scan that ran through. The early returns leave it
  // off, whereas cmdExit is also turned on again by PROGRESS_END.
  cmdSelect.enabled = false;
  cmdExit.enabled = false;
  Changed();

  CameraListBuffer buffer(CameraListBuffer::FIRST_UPPER_INDEX);
  // The size field carries the upper index, not the byte count: 856 for a buffer of 857 bytes.
  int32_t flag = buffer.PutLongToBytes(buffer.UpperIndex(), CameraListBuffer::SIZE_OFFSET);
  if (flag != CameraListBuffer::FLAG_OK) return CouldNotConvert(buffer.UpperIndex(), flag);

  // The library reads the grabber ini file that the selections write.
  FlatApis::kgrab_setparam("IniFile", IniFile::GetGrabberIniPath().c_str(), 0);
  int32_t result = FlatApis::kgrab_getparam("GetCameraList", buffer.Data(), 0);
  ShowScanProgress(PROGRESS_STEP);
  if (result < 0) {
    // A negative result is first taken as a buffer too small, with the needed size in the same
    // field. If that field holds 1216, enough for the header and 30 entries, the new buffer has
    // indexes 0 to 1216 and the call is made once more. A second negative result is shown as an
    // error.
    const int32_t needed = buffer.GetLongFromBytes(CameraListBuffer::SIZE_OFFSET, flag);
    if (needed < 0 || needed > kMostListIndex) return CouldNotGet(needed, flag);
    buffer = CameraListBuffer(needed);
    flag = buffer.PutLongToBytes(buffer.UpperIndex(), CameraListBuffer::SIZE_OFFSET);
    if (flag != CameraListBuffer::FLAG_OK) return CouldNotConvert(buffer.UpperIndex(), flag);
    result = FlatApis::kgrab_getparam("GetCameraList", buffer.Data(), 0);
    ShowScanProgress(PROGRESS_STEP);
    if (result < 0) {
      KGRAB::ShowMsgBox(KGRAB::GetErrorText(result), KGRAB::vbExclamation, App().gstrMsgTitle);
      return;
    }
  }

  const int32_t count = buffer.GetLongFromBytes(CameraListBuffer::COUNT_OFFSET, flag);
  if (count < 0) return CouldNotGet(count, flag);
  Module2::Cameras& cameras = Module2::CameraList();
  // Indexes 0 to the count; never more than the cameras the dialog reads.
  cameras.list.assign(static_cast<size_t>(std::min(count, Module2::CAMERA_TABLE_SIZE + 1)) + 1, CameraListEntry{});
  // The limit is tested inside the loop, so the cameras that fit the table are already in the list
  // and the grid when the message appears.
  for (int32_t i = 0; i < count; ++i) {
    if (i > Module2::CAMERA_TABLE_SIZE - 1) {
      KGRAB::ShowMsgBox("More then  20  connection is not implemented. ", KGRAB::vbOKOnly, "kgrab_getparamStdCall");
      return;
    }
    if (Fill_Struct(buffer, i) == -1) return;
    const CameraListEntry& entry = cameras.list[static_cast<size_t>(i)];
    cameras.table[static_cast<size_t>(i)] = {entry.strMAC, entry.strIP};
  }

  if (count == 0) {
    // One blank row stays under the header when no camera was found, and the boxes are emptied
    // with it so that no MAC from an earlier list is left to select.
    grdMacIp.SetRows(2);
    ClearCameraRow();
  } else {
    // Fill_Struct only adds rows; setting the exact number here drops those left over from a
    // longer earlier list.
    grdMacIp.SetRows(count + 1);
  }
  SizeGridToContent();
  setFrameHeight();
  grdMacIp.verticalScrollBar = grdMacIp.Rows() >= GRID_SIZED_ROWS;
  cmdSelect.enabled = true;
  cmdExit.enabled = true;
  Changed();
}

int32_t CameraSelect::Fill_Struct(const CameraListBuffer& buffer, int32_t i) {
  auto failed = [i] {
    KGRAB::ShowMsgBox("ERROR: Couldn't get the value at Index  " + std::to_string(i) + " from byte array ",
                      KGRAB::vbOKOnly, " Fill_Struct ");
    return -1;
  };
  int32_t flag = 0;
  // The four Longs of the header are checked once, together with the first entry; a failure in one
  // of them ends the scan.
  if (i == 0) {
    for (int32_t offset : {0, 4, CameraListBuffer::SIZE_OFFSET, CameraListBuffer::COUNT_OFFSET}) {
      if (buffer.GetLongFromBytes(offset, flag) < 0) return failed();
    }
  }
  const int32_t start = CameraListBuffer::HEADER_SIZE + CameraListBuffer::ENTRY_SIZE * i;
  const int32_t value = buffer.GetLongFromBytes(start, flag);
  if (value < 0) return failed();

  std::string mac, ip;
  // One loop reads both texts, the IP byte lying 18 after the MAC byte. For entry 0, which starts
  // at 16, the MAC is read from 20 to 36 and the IP from 38 to 54. The first NUL in the MAC ends
  // both, so the IP is complete only if the MAC is at least as long; 17 characters cover the 15 of
  // the longest dotted IPv4 text.
  for (int32_t p = start + CameraListBuffer::ENTRY_MAC;
       p < start + CameraListBuffer::ENTRY_MAC + CameraListBuffer::MAC_CHARACTERS; ++p) {
    const uint8_t byte = buffer.ByteAt(p);
    if (byte == 0) break;
    mac += static_cast<char>(byte);
    const uint8_t ipByte = buffer.ByteAt(p + CameraListBuffer::IP_AFTER_MAC);
    if (ipByte != 0) ip += static_cast<char>(ipByte);
  }
  CameraListEntry& entry = Module2::CameraList().list[static_cast<size_t>(i)];
  entry = {value, qv::platform::Cp1252ToUtf8(mac), qv::platform::Cp1252ToUtf8(ip)};

  if (grdMacIp.Rows() <= i + 1) grdMacIp.SetRows(grdMacIp.Rows() + 1);
  grdMacIp.SetTextMatrix(i + 1, 2, entry.strMAC);
  grdMacIp.SetTextMatrix(i + 1, 1, entry.strIP);
  // The name comes from the ini file under the camera's MAC, not from the library's buffer.
  grdMacIp.SetTextMatrix(i + 1, 3, IniFile::ReadCameraName(entry.strMAC));
  SizeGridToContent();
  Changed();
  return 0;
}

void CameraSelect::ClearCameraRow() {
  for (int32_t c = 0; c < GRID_COLS; ++c) grdMacIp.SetTextMatrix(1, c, "");
  SetMacBoxText("");
  SetDescriptionText("");
}

// ---- progress and timer ----

void CameraSelect::ShowScanProgress(int16_t command) {
  // PROGRESS_START and PROGRESS_END belong together: the first disables three buttons and starts
  // the ticking timer, and only the second undoes both. A step stops counting at 9 but still
  // handles messages, so a long scan leaves the bar full.
  switch (command) {
    case PROGRESS_START:
      pgbProgress.rect.left = grdMacIp.left;
      pgbProgress.rect.width = grdMacIp.width;
      pgbProgress.visible = true;
      pgbProgress.min = 1;
      pgbProgress.max = 9;
      pgbProgress.value = pgbProgress.min;
      timerActionsForScanNetForCameras(2);
      cmdGetGrabList.enabled = cmdExit.enabled = cmdSetCameraName.enabled = false;
      Changed();
      break;
    case PROGRESS_STEP:
      if (pgbProgress.value < pgbProgress.max) ++pgbProgress.value;
      DoEvents();
      break;
    case PROGRESS_END:
      timerActionsForScanNetForCameras(3);
      cmdGetGrabList.enabled = cmdExit.enabled = cmdSetCameraName.enabled = true;
      pgbProgress.value = pgbProgress.min;
      pgbProgress.visible = false;
      Changed();
      break;
    default:
      break;
  }
}

void CameraSelect::timerActionsForScanNetForCameras(int32_t enuCmd) {
  RunningScope running(m_depth);
  switch (enuCmd) {
    case 0:
      m_scanPending = 0;
      tmrProgress.enabled = false;
      break;
    case 1:
      m_scanPending = 1;
      tmrProgress.interval = FIRST_SCAN_MS;
      tmrProgress.enabled = true;
      break;
    case 2:
      tmrProgress.interval = PROGRESS_TICK_MS;
      tmrProgress.enabled = true;
      break;
    case 3:
      tmrProgress.enabled = false;
      break;
    default:
      if (m_scanPending == 1) {
        // Cleared before any message is handled: a tick arriving during the scan then takes the
        // other branch and only moves the bar, where it would otherwise start the first scan
        // again.
        m_scanPending = 0;
        tmrProgress.enabled = false;
        ShowScanProgress(PROGRESS_START);
        ShowScanProgress(PROGRESS_STEP);
        DoEvents();
        ScanNetNow();
        ShowScanProgress(PROGRESS_END);
        // The reason is shown once: the shared text is emptied after it is copied, so a later
        // opening doesn't repeat it.
        lblInfo.caption = App().gstrCameraSelectReason;
        App().gstrCameraSelectReason.clear();
      } else {
        ShowScanProgress(PROGRESS_STEP);
      }
      break;
  }
  Changed();
}

// 4 has no case of its own and so reaches the default branch, which either runs the pending first
// scan or advances the bar.
void CameraSelect::tmrProgress_Timer() { timerActionsForScanNetForCameras(4); }

void CameraSelect::cmdGetGrabList_Click() {
  RunningScope running(m_depth);
  ShowScanProgress(PROGRESS_START);
  ShowScanProgress(PROGRESS_STEP);
  ScanNetNow();
  // Reached after a failed scan too, since ScanNetNow reports its errors itself and returns
  // normally.
  ShowScanProgress(PROGRESS_END);
}

// ---- naming ----

void CameraSelect::SetMacBoxText(const std::string& text) {
  txtMacBox.caption = text;
  Changed();
}

void CameraSelect::SetDescriptionText(const std::string& text) {
  // Setting the text already shown doesn't count as an edit, so m_nameEdited keeps its value.
  if (text == txtDescription.caption) return;
  txtDescription.caption = text;
  txtDescription_Change();
}

void CameraSelect::txtDescription_Change() {
  m_nameEdited = true;
  Changed();
}

void CameraSelect::cmdSetCameraName_Click() {
  RunningScope running(m_depth);
  // SelectMac calls this on its way through a selection; without an edit the stored name is left
  // untouched.
  if (!m_nameEdited) return;
  m_nameEdited = false;
  // A name belongs to a camera: without a MAC there is none to name.
  if (txtMacBox.caption.empty()) return;
  const std::string& name = txtDescription.caption;
  // An empty name becomes a single space in strNewName, while the ini file and the grid get the
  // empty text itself.
  Cam().CamVers.strNewName = name.empty() ? std::string(" ") : name;
  IniFile::WriteCameraName(txtMacBox.caption, name);
  setInGrid(txtMacBox.caption, name);
  KGRAB::SetAllWindowTitles();
  Changed();
}

void CameraSelect::setInGrid(const std::string& strMAC, const std::string& strName) {
  for (int32_t r = 1; r < grdMacIp.Rows(); ++r) {
    if (grdMacIp.TextMatrix(r, 2) == strMAC) {
      grdMacIp.SetTextMatrix(r, 3, strName);
      break;
    }
  }
  Changed();
}

void CameraSelect::grdMacIp_Click(int32_t row) {
  RunningScope running(m_depth);
  if (row < 1 || row >= grdMacIp.Rows()) return;
  SetMacBoxText(grdMacIp.TextMatrix(row, 2));
  SetDescriptionText(grdMacIp.TextMatrix(row, 3));
  // Must follow SetDescriptionText, which marks the name as edited when the text differs. Without
  // the reset, merely clicking a row and selecting it would write its name back.
  m_nameEdited = false;
  grdMacIp.HighlightRow(row, 1);
  Changed();
}

void CameraSelect::grdMacIp_DblClick(int32_t row) {
  RunningScope running(m_depth);
  if (row < 1 || row >= grdMacIp.Rows()) return;
  // The click fills txtMacBox, from which SelectMac takes the MAC; true asks it to close the form
  // on success.
  grdMacIp_Click(row);
  SelectMac(true);
}

void CameraSelect::cmdExit_Click() {
  if (m_hooks.unload) m_hooks.unload();
}

// ---- the selection ----

void CameraSelect::cmdSelect_Click() { SelectMac(false); }

void CameraSelect::KeepPreviousCamera(const std::string& previousMac, const std::string& previousLock) {
  // Puts back what SelectMac changed before it failed: the MAC in the ini file, the label, the
  // window titles and the lock. An empty previousLock means that no lock was held, so the current
  // one is just let go. If the old lock can't be retaken, that is only logged and the old MAC
  // stays configured.
  IniFile::WriteCameraMAC(previousMac);
  lblConfiguredMac.caption = IniFile::ReadCameraMAC();
  KGRAB::SetAllWindowTitles();
  if (previousLock.empty()) {
    IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, "");
  } else if (IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, previousLock) == 0) {
    KGRAB::WriteLogEntry("SelectMac: the lock of camera " + previousLock + " could not be taken back", LOG_ALWAYS);
  }
  Changed();
}

void CameraSelect::SelectMac(bool bolDoCloseForm) {
  RunningScope running(m_depth);
  if (m_selectBusy) return;
  // Set inside the block but acted on after it, so that the busy mark is cleared and the last
  // state shown before the form is unloaded.
  bool closeForm = false;
  {
    BusyMark busy(m_selectBusy);
    const bool startingUp = App().gbolStartingUp != 0;
    // A copy, because the progress steps let the operator's messages through and txtMacBox may
    // change before the selection is done.
    const std::string mac = txtMacBox.caption;
    // Steps 2 to 15; leaving the block early goes to the last step.
    [&] {
      if (mac.empty()) {
        KGRAB::ShowMsgBox(LangText(258), KGRAB::vbExclamation, App().gstrMsgTitle);
        return;
      }
      const std::string adapterIp = GetAdaptesrInfo::GetConfiguredAdapterIP();
      std::string cameraIp;
      for (int32_t r = 1; r < grdMacIp.Rows(); ++r) {
        if (grdMacIp.TextMatrix(r, 2) == mac) {
          cameraIp = grdMacIp.TextMatrix(r, 1);
          break;
        }
      }
      // A typed MAC that isn't in the grid has no IP here, and the network question is then
      // skipped. Otherwise the first three parts must agree: "a.b.c.1" and "a.b.d.1" differ and
      // raise it. The adapter's mask plays no part.
      if (!adapterIp.empty() && !cameraIp.empty()) {
        const size_t n = ThirdDot(adapterIp);
        if (adapterIp.substr(0, n) != cameraIp.substr(0, n) &&
            KGRAB::ShowMsgBox(LangText(359), KGRAB::vbYesNo, "") == vbNo)
          return;
      }

      ShowScanProgress(PROGRESS_START);
      ShowScanProgress(PROGRESS_STEP);
      // Saves a pending name edit first; it stays saved even if the selection fails later.
      cmdSetCameraName_Click();

      // The old MAC and lock name are copied before the write and the lock request below, since
      // KeepPreviousCamera needs them if either later step fails.
      const std::string previousMac = IniFile::ReadCameraMAC();
      const auto& lock = App().cameraLock;
      const std::string previousLock = lock.owned ? lock.name : std::string();
      IniFile::WriteCameraMAC(mac);
      // Compares what the file now holds with the MAC last shown as configured, so choosing the
      // same camera again gives false.
      const bool changed = IniFile::ReadCameraMAC() != lblConfiguredMac.caption;
      if (changed) {
        lblConfiguredMac.caption = IniFile::ReadCameraMAC();
        KGRAB::SetAllWindowTitles();
      }
      // A return from this inner block skips the remaining steps but still reaches PROGRESS_END,
      // which frees the buttons.
      [&] {
        // The lock is taken before the running camera is stopped, so a refusal leaves the current
        // connection alone.
        if (IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, mac) == 0) {
          KGRAB::ShowMsgBox(LangText(289), KGRAB::vbExclamation, App().gstrMsgTitle);
          KeepPreviousCamera(previousMac, previousLock);
          return;
        }
        if (!startingUp) {
          Main().DoStopActions();
          KGRAB::DisconnectCamera(1);
        }
        ShowScanProgress(PROGRESS_STEP);
        // Set before the call text is built and the parameter sent, as both use gDeviceNumber.
        App().gDeviceNumber = 0;
        Cam().gSerialBoard = 0;
        const bool logged = (App().gLogFlags & (LOG_DEBUG | LOG_GRAB)) != 0;
        const std::string call = "kgrab_setparam (SetMACAddress," + mac + "," + vb::Str(App().gDeviceNumber) + ")";
        if (logged) KGRAB::WriteLogEntry("before " + call, LOG_DEBUG | LOG_GRAB);
        const int32_t result = FlatApis::kgrab_setparam("SetMACAddress", qv::platform::Utf8ToCp1252(mac).c_str(),
                                                        App().gDeviceNumber);
        ShowScanProgress(PROGRESS_STEP);
        if (result != 0) {
          KGRAB::ShowMsgBox(KGRAB::GetErrorText(result), KGRAB::vbExclamation, App().gstrMsgTitle);
          // The new camera's lock is released first; KeepPreviousCamera then takes the old one
          // again.
          IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, mac);
          KeepPreviousCamera(previousMac, previousLock);
          return;
        }
        if (logged) KGRAB::WriteLogEntry("after " + call + ", lngRC = " + vb::Str(result), LOG_DEBUG | LOG_GRAB);
        ShowScanProgress(PROGRESS_STEP);

        // At start-up the selection ends here and closes the form, without the reconnect and the
        // cut range below.
        if (startingUp) {
          closeForm = true;
          return;
        }
        Main().DoReConnect(false);
        // Only another camera resets the cut range, to run from 1 to the frame range. The values
        // are then read back with 0 and put into the text boxes of the play, file and AVI forms.
        if (changed) {
          KGRAB::CutRangeFrom(1);
          KGRAB::CutRangeTo(Trigger().AccessFrameRange(3));
          modPlay::ShowCutRangeOnSlider();
          const std::string from = std::to_string(KGRAB::CutRangeFrom(0));
          const std::string to = std::to_string(KGRAB::CutRangeTo(0));
          SetLoadedFormText("frmPlay", "txtFrameNr", 0, from);
          SetLoadedFormText("frmPlay", "txtFrameNr", 1, to);
          SetLoadedFormText("frmFile", "txtFrom", std::nullopt, from);
          SetLoadedFormText("frmFile", "txtTo", std::nullopt, to);
          SetLoadedFormText("frmAVI", "txtStart", std::nullopt, from);
          SetLoadedFormText("frmAVI", "txtStop", std::nullopt, to);
        }
        // A form that stays open scans again, which refreshes the list after the reconnect.
        if (bolDoCloseForm) {
          closeForm = true;
        } else {
          ScanNetNow();
        }
      }();
      ShowScanProgress(PROGRESS_END);
    }();
    // Also reached after a cancelled or failed selection; the MAC is read from the file, so the
    // entry names the camera then configured, not the one asked for.
    KGRAB::WriteLogEntry("Selected MAC address of camera: " + IniFile::ReadCameraMAC(), LOG_ALWAYS);
  }
  Changed();
  if (closeForm) cmdExit_Click();
}
