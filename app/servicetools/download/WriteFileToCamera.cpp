/*
 * Sends a file to the camera over the serial command port and serves as a small terminal on it. A
 * download runs from sendFile into WritefileToCamera, which chooses block size, pacing and erase
 * command from the file's head and the camera type, erases, streams the bytes in Transfer and may
 * end in RestartApplication. Waits run the message loop, so other handlers can run in between; the
 * loaded flag in the service state tells the loops that the form is gone. The camera access lock
 * is held around port use. Results 0 and 10 count as success.
 */
#include "WriteFileToCamera.h"

#include "DownloadHead.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "AppState.h"
#include "CamState.h"
#include "ServiceState.h"
#include "UiServices.h"
#include "channel/SerialTransport.h"
#include "channel/WaitService.h"
#include "defaults/StatusIndicators.h"
#include "exit/ExitPath.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "grabber/GrabberParams.h"
#include "ident/Identification.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "requests/RemoteCamera.h"
#include "save/PathHelpers.h"
#include "state/CameraAccessLock.h"
#include "texts/Formatting.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

using K = SetupControls::Kind;
using CamControl::CameraAccessLock;
using CamControl::LOCK_ENTER;
using CamControl::LOCK_LEAVE;
using CamControl::LOCK_OWNER_FIRMWARE_DOWNLOAD;
using CamControl::LOCK_QUERY;
using CamControl::LOCK_READ_OWNER;
using CamControl::LOCK_RESET;

constexpr int16_t kOwner = LOCK_OWNER_FIRMWARE_DOWNLOAD;

// The lock call takes the owner as a variable and can write to it, as LOCK_READ_OWNER does in
// cmdExit_Click, so the constant is copied into a local first.
void Lock(int32_t op) {
  int16_t owner = kOwner;
  CameraAccessLock(op, owner);
}
// The terminal's row above the received list (hidden in the download-only
// layout, which moves the list up by it).
constexpr int32_t kTerminalBand = 900;

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char above 127 can have.
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// A text shorter than the prefix gives a shorter piece and so compares unequal; no length check is
// needed.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

// Type group 1 decides the default pacing, the erase commands and the way an erased flash is
// recognised.
bool NewFamily() { return Cam().CamVers.lngTypeGroup == 1; }

}  // namespace

// Replaces blanks one for one, so the length stays the same. With a blank at index 70, that one
// becomes the break and the next search starts at index 130. Texts of up to 59 characters come
// back unchanged.
std::string BreakQuestionLines(const std::string& text) {
  std::string out = text;
  size_t from = 59;  // position 60
  while (from < out.size()) {
    const size_t blank = out.find(' ', from);
    if (blank == std::string::npos) break;
    out[blank] = '\r';
    from = blank + 60;
  }
  return out;
}

WriteFileToCamera::WriteFileToCamera(DialogHooks hooks) : m_hooks(std::move(hooks)) { Build(); }

void WriteFileToCamera::Build() {
  SetupControls& c = m_c;
  c.Add("Label1", -1, K::Label, "", 120, 120, 1400, 255, "file to send:");
  c.Add("txtFileToSend", -1, K::TextBox, "", 120, 400, 5600, 315, "");
  c.Add("cmdSelectFile", -1, K::Button, "", 5820, 380, 1300, 355, "Select file");
  c.Add("cmdSend", -1, K::Button, "", 7220, 380, 1300, 355, "Send file");
  c.Add("lblBuffer", -1, K::Label, "", 120, 860, 1000, 255, "BufferSize:");
  c.Add("txtBufferSize", -1, K::TextBox, "", 1180, 820, 800, 315, "1");
  c.Add("lblDelay", -1, K::Label, "", 2160, 860, 1140, 255, "charDel [µs]");
  c.Add("txtCharDel", -1, K::TextBox, "", 3320, 820, 800, 315, "1000");
  c.Add("Label3", -1, K::Label, "", 4300, 860, 1400, 255, "SleepTime [ms]:");
  c.Add("txtSleep", -1, K::TextBox, "", 5740, 820, 800, 315, "0");
  c.Add("cmd115200", -1, K::Button, "", 120, 1240, 1400, 355, "115200 baud");
  c.Add("cmd19600", -1, K::Button, "", 1620, 1240, 1400, 355, "19600 baud");
  c.Add("cmdReopen", -1, K::Button, "", 3120, 1240, 1200, 355, "ReOpen");
  c.Add("lblTXerrtxt", -1, K::Label, "", 4500, 1290, 1000, 255, " TX-errors");
  c.Add("lblTXerr", -1, K::Label, "", 5520, 1290, 800, 255, "");
  c.Add("lblProgramm", -1, K::Label, "", 120, 1700, 5800, 255, "");
  c.SetForeColor("lblProgramm", -1, kGreen);
  c.Add("chkRxHex", -1, K::CheckBox, "", 6120, 1680, 2400, 285, "show rx in hex");
  c.Add("lblTX", -1, K::Label, "", 120, 2060, 1000, 255, "TX:");
  // Both lists are plain labels in the control tree, and their rows live in lstTx and lstRx. No
  // click is registered for them here, since lstTx_Click and lstRx_DblClick need a row index.
  c.Add("lstTx", -1, K::Label, "", 120, 2300, 3900, 2340, "");
  c.Add("lblTxString", -1, K::Label, "", 4200, 2060, 1600, 255, "string to send:");
  c.Add("txtTx", -1, K::TextBox, "", 4200, 2300, 2900, 315, "");
  c.Add("cmdTxString", -1, K::Button, "", 7220, 2280, 1300, 355, "Send string");
  c.Add("lblRxdata", -1, K::Label, "", 4200, 2960, 4300, 255, "received data:");
  c.Add("lstRx", -1, K::Label, "", 4200, 3200, 4320, 1900, "");
    c.Add("cmdExit", -1, K::Button, "", 7220, 5220, 1300, 375, "Close");
  // The Close button ends at 5220 + 375 = 5595, which leaves a margin of 165 below it. Moving the
  // lower controls means changing this height too.
  m_formHeight = 5760;

  c.OnClick("cmdSelectFile", [this](int) { cmdSelectFile_Click(); });
  c.OnClick("cmdSend", [this](int) { cmdSend_Click(); });
  c.OnClick("cmdTxString", [this](int) { cmdTxString_Click(); });
  c.OnClick("cmd115200", [this](int) { cmd115200_Click(); });
  c.OnClick("cmd19600", [this](int) { cmd19600_Click(); });
  c.OnClick("cmdReopen", [this](int) { cmdReopen_Click(); });
  c.OnClick("cmdExit", [this](int) { cmdExit_Click(); });
  c.OnKeyPress("txtTx", [this](int, int16_t key) { return txtTx_KeyPress(key); });
  c.OnChange("txtBufferSize", [this](int) { PORTIONS_GROESSE = NumericBox("txtBufferSize"); });
  c.OnChange("txtCharDel", [this](int) { lngCharDelay = NumericBox("txtCharDel"); });
  c.OnChange("txtSleep", [this](int) { glngSleeptime = NumericBox("txtSleep"); });
}

// The range test is written as a negation so that a NaN also gives 0. Text such as 3000000000 does
// not fit 32 bits and gives 0 instead of an overflow in CLng.
int32_t WriteFileToCamera::NumericBox(const char* name) const {
  const double value = vb::Val(m_c.Text(name));
  if (!(value > -2147483648.5 && value < 2147483647.5)) return 0;
  return vb::CLng(value);
}

// The flag is -1 while the form is loaded and is cleared by Form_Unload, and already by
// cmdExit_Click. Loops that run the message loop must ask it again afterwards.
bool WriteFileToCamera::Loaded() const { return Svc().gbolWriteFileFormLoaded != 0; }

void WriteFileToCamera::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

// Reports pending control changes first, so that they can show before messages run. Handlers of
// this form may run inside the call; without a hook the wait service runs the messages.
void WriteFileToCamera::DoEvents() {
  Changed();
  if (m_hooks.doEvents) {
    m_hooks.doEvents();
  } else {
    CamControl::Waits().DoEvents();
  }
}

// Does nothing once the form is unloaded. It does not call Changed itself, so callers follow it
// with DoEvents or Changed when the text must show at once.
void WriteFileToCamera::ShowStatus(const std::string& caption, uint32_t colour) {
  if (!Loaded()) return;
  m_c.SetForeColor("lblProgramm", -1, colour);
  m_c.SetCaption("lblProgramm", caption);
}

// True only for button 1, which is OK. In a box with OK and Cancel, a Cancel therefore counts as a
// refusal.
bool WriteFileToCamera::Message(const std::string& text, int32_t style, int32_t* answer) {
  const int32_t pressed = KGRAB::ShowMsgBox(text, style, App().gstrMsgTitle);
  if (answer != nullptr) *answer = pressed;
  return pressed == 1;
}

// ---- events ----

void WriteFileToCamera::Form_Load() {
  RunningScope running(m_running);
  Svc().gbolWriteFileFormLoaded = -1;
  if (NewFamily()) {
    PORTIONS_GROESSE = 128;
    lngCharDelay = 500;
    m_c.SetText("txtCharDel", "500");
  } else {
    PORTIONS_GROESSE = 1;
  }
  m_c.SetText("txtBufferSize", vb::Trim(vb::Str(PORTIONS_GROESSE)));
  const bool service = (App().gLogFlags & FLAG_SERVICE) != 0;
  // Without the service flag these boxes are only hidden. Their contents still count, because
  // WritefileToCamera reads the delay from txtCharDel.
  for (const char* name : {"lblDelay", "txtCharDel", "lblBuffer", "txtBufferSize"}) m_c.SetVisible(name, service);
  const int32_t type = Cam().CamVers.CameraType;
  if (!NewFamily()) m_c.SetText("txtCharDel", type == 3 ? "1000" : "2000");
  // The variables are read back from the boxes last, so they match what was just set: a delay of
  // 500 for the new family, 1000 for type 3 and 2000 for the others.
  lngCharDelay = NumericBox("txtCharDel");
  glngSleeptime = NumericBox("txtSleep");
  Changed();
}

// Clearing the flag also stops running work: Transfer gives up with -5 before its next block, and
// waitCameraReady after its next unanswered poll.
void WriteFileToCamera::Form_Unload() {
  Svc().gbolWriteFileFormLoaded = 0;
  bolDownloadOnly = false;
}

void WriteFileToCamera::cmdSelectFile_Click() {
  qv::ui::FileDialogRequest request;
  request.title = "open file for camera";
  request.fileName = "*.*";
  request.defaultExtension = "qkf";
  const qv::ui::FileDialogResult result = qv::ui::Ui().GetOpenFileName(nullptr, request);
  if (!result.accepted || result.path.isEmpty()) return;
  m_c.SetText("txtFileToSend", result.path.toStdString());
  Changed();
}

void WriteFileToCamera::cmdSend_Click() {
  // The download runs the message loop, so a second click can arrive while the first is still
  // sending; the shared flag turns it away.
  if (Svc().gbolSendFileRunning != 0) return;
  RunningScope running(m_running);
  Svc().gbolSendFileRunning = -1;
  sendFile(true);
  Svc().gbolSendFileRunning = 0;
}

void WriteFileToCamera::cmdTxString_Click() {
  RunningScope running(m_running);
  std::string reply;
  SendString(m_c.Text("txtTx"), false, &reply, 2);
}

// Enter sends the text like the button does and returns 0 in place of the key; other keys pass
// through unchanged.
int16_t WriteFileToCamera::txtTx_KeyPress(int16_t keyAscii) {
  if (keyAscii != 13) return keyAscii;
  cmdTxString_Click();
  return 0;
}

void WriteFileToCamera::lstTx_Click(int index) {
  // The busy flag keeps a list change made by the code from being taken as a click. An index of
  // -1, no row chosen, is ignored as well.
  if (bolTxListBusy || index < 0 || index >= static_cast<int>(lstTx.items.size())) return;
  lstTx.listIndex = index;
  m_c.SetText("txtTx", lstTx.items[static_cast<size_t>(index)]);
  Changed();
}

void WriteFileToCamera::lstRx_DblClick(int index) {
  if (index < 0 || index >= static_cast<int>(lstRx.items.size())) return;
  lstRx.listIndex = index;
  m_c.SetText("txtTx", lstRx.items[static_cast<size_t>(index)]);
  Changed();
}

// The serial speed stays as the line was set up: the requests change nothing.
void WriteFileToCamera::cmd115200_Click() { KGRAB::GetEmptyText(115200); }
void WriteFileToCamera::cmd19600_Click() { KGRAB::GetEmptyText(19200); }

void WriteFileToCamera::cmdReopen_Click() {
  RunningScope running(m_running);
  // Disabled and shown as such before the reconnect begins, so that a second click cannot start
  // another one meanwhile.
  m_c.SetEnabled("cmdReopen", false);
  Changed();
  KGRAB::ReconnectGrabber(App().gDeviceNumber);
  m_c.SetEnabled("cmdReopen", true);
  Changed();
}

void WriteFileToCamera::cmdExit_Click() {
  // Cleared before the unload request so that a running transfer or wait sees the end of the form
  // at its next check.
  Svc().gbolWriteFileFormLoaded = 0;
  int16_t owner = 0;
  if (CameraAccessLock(LOCK_QUERY, owner) != 0) {
    CameraAccessLock(LOCK_READ_OWNER, owner);
    // Only a lock held by the download's own owner number is reset; a lock that another owner
    // holds stays in place.
    if (owner == kOwner) CameraAccessLock(LOCK_RESET, owner);
  }
  if (m_hooks.unload) m_hooks.unload();
}

// ---- public procedures ----

void WriteFileToCamera::setControlsForDownloadOnly() {
  // Moves the received list from 3200 to 2300, level with the sent list, and lowers the form from
  // 5760 to 4860. The shift is relative to the current positions, so call this once per form
  // object.
  bolDownloadOnly = true;
  for (const char* name : {"txtTx", "cmdTxString", "lblTxString"}) m_c.SetVisible(name, false);
  for (const char* name : {"lblRxdata", "lstRx", "cmdExit"}) m_c.SetTop(name, -1, m_c(name).top - kTerminalBand);
  m_formHeight -= kTerminalBand;
  Changed();
}

void WriteFileToCamera::enableControls(bool bolEnable) {
  // The Close button is left out on purpose of this list's effect: it stays usable, so a running
  // download can still be ended.
  for (const char* name : {"cmdTxString", "cmdSend", "cmdSelectFile", "txtTx"}) m_c.SetEnabled(name, bolEnable);
  Changed();
}

// Judges the file by its name alone, not by its contents. Returns -43 when the ending is not .ibf,
// -44 when the name does not fit the connected camera, and 0 when it fits. For example,
// QK985_a.ibf gives 0 on type 3 and -44 on type 4.
int32_t WriteFileToCamera::checkFirmwareVersions(const std::string& strFirmwareFileName) {
  const std::string name = DeclaretionsMod::GetFileNamePart(strFirmwareFileName);
  int32_t result = -43;
  const std::string tail = Lower(name.size() >= 4 ? name.substr(name.size() - 4) : name);
  if (tail.find(".ibf") == std::string::npos) return result;
  result = -44;
  std::vector<std::string> prefixes;
  switch (Cam().CamVers.CameraType) {
    case 1:
    case 2:
      prefixes = {"qkap4", "QK755", "QK4"};
      break;
    case 3:
      prefixes = {"QK985"};
      break;
    case 4:
      prefixes = {"QK752"};
      break;
    case 5:
      prefixes = {"QK982"};
      break;
    case 6:
      prefixes = {Cam().CamVers.lngSubKind == 0 ? "QK7500" : "QK753"};
      break;
    case 7:
      prefixes = {"QK543"};
      break;
    default:
      break;
  }
  // One matching prefix is enough, in upper or lower case. An unknown camera type leaves the list
  // empty, so the result stays -44.
  for (const std::string& prefix : prefixes)
    if (StartsWithNoCase(name, prefix)) result = 0;
  return result;
}

// Polls the camera with :v about once a second until a reply arrives. Returns -5 on timeout or
// when the form was closed, and -3 when the camera answers but does not show an erased state. The
// caller must start gobjChkTime first, because the elapsed time is taken from it.
int32_t WriteFileToCamera::waitCameraReady(const std::string& strMessage, bool bolCheckSensorFpgErased,
                                           bool bolCheck_v_ResponseLenOnly) {
  RunningScope running(m_running);
  KGRAB::SleepLogged(100);
  int32_t polls = 0;
  int32_t result = 0;
  std::string reply;
  for (;;) {
    const double elapsed = vb::Round(App().gobjChkTime.getEnd());
    ShowStatus(strMessage + vb::Str(elapsed) + " sec", kGreen);
    DoEvents();
    result = SendString(":v", false, &reply, 2);
    if (result == 0) break;
    // The poll count ends the loop even if the clock does not advance. The box appears only while
    // the form is loaded; a closed form ends the wait silently.
    if (elapsed >= 300 || polls > 300 || !Loaded()) {
      if (Loaded()) Message("no response after " + strMessage, KGRAB::vbCritical);
      ShowStatus("", kMenuText);
      return -5;
    }
    ++polls;
    KGRAB::SleepLogged(1000);
  }
  if (!bolCheckSensorFpgErased) return result;
  const int32_t type = Cam().CamVers.CameraType;
  if (type == 3) {
    // Type 3 shows the erased state as 0.00 in characters 25 to 28 of the reply. The length is
    // tested first, so a short reply counts as not erased.
    if (reply.size() < 28 || reply.compare(24, 4, "0.00") != 0) return -3;
    return result;
  }
  if (!NewFamily()) return result;
  // What the camera still sends is dropped; then one more poll.
  int32_t count = 2048, status = 0;
  CamControl::ReadSerial(Cam().gCommandPort, CamControl::READ_COUNT, count, status, 0);
  result = SendString(":v", false, &reply, 2);
  // After the :ERASEEPCS2 command a reply of exactly 24 characters is enough, without a look at
  // its contents.
  if (bolCheck_v_ResponseLenOnly && reply.size() == 24) return result;
  if (!reply.empty() && reply[0] == 'B') return result;
  const size_t p = reply.find("-F");
  if (p != std::string::npos) {
    // The text after -F must be 0.00 or begin with F. and a point. So -F0.00 and -FF.FF pass,
    // while -F1.23 falls through to -3.
    if (reply.compare(p + 2, 4, "0.00") == 0 && reply.size() >= p + 6) return result;
    if (reply.compare(p + 2, 2, "F.") == 0 && reply.size() >= p + 4) return result;
  }
  return -3;
}

// Sends one string and reads its reply. The return value is the status of the read; the status of
// the send goes to SetStatusPending. The reply is handed out even when the form is not loaded, and
// only the display depends on that.
int32_t WriteFileToCamera::SendString(const std::string& strSendString, bool boldisableCmdSend,
                                      std::string* strRxReturn, int16_t intId) {
  RunningScope running(m_running);
  ServiceState& svc = Svc();
  svc.gSerialTerminalActive = 1;
  if (boldisableCmdSend) m_c.SetEnabled("cmdSend", false);
  // The lock spans both the send and the read, so that another user of the port cannot take the
  // reply. It is left with the same owner variable below.
  CameraAccessLock(LOCK_ENTER, intId);
  const int16_t port = Cam().gCommandPort;
  const int32_t sent = CamControl::SendString(port, strSendString, 0);
  // The count goes in as the limit of 4096 bytes and comes back as the number received, which the
  // caption shows.
  int32_t count = 4096, status = 0;
  const std::string rx = CamControl::ReadSerial(port, CamControl::READ_COUNT, count, status, 0);
  const int32_t result = status;
  if (strRxReturn != nullptr) *strRxReturn = rx;
  if (Loaded()) {
    std::string text = rx;
    bool hex = false;
    if (status != 0) {
      text = "no RX";
      m_c.SetCaption("lblRxdata", "received data:");
    } else {
      m_c.SetCaption("lblRxdata", "received data, count = " + std::to_string(count) + ":");
      if (m_c.Value("chkRxHex") != 0) {
        text = KGRAB::HexDumpText(rx, 2048);
        hex = true;
      }
    }
    if (hex) {
      for (size_t at = 0; at < text.size(); at += 48) lstRx.Add(text.substr(at, 48));
    } else {
      // Splits after each carriage return and keeps it in the row: AB, return, CD gives two rows.
      // A text that ends in a return adds no empty row.
      size_t at = 0;
      for (size_t cr; (cr = text.find('\r', at)) != std::string::npos; at = cr + 1)
        lstRx.Add(text.substr(at, cr + 1 - at));
      if (at < text.size()) lstRx.Add(text.substr(at));
    }
  }
  CameraAccessLock(LOCK_LEAVE, intId);
  bolTxListBusy = true;
  // Only strings that were sent without an error enter the list, from which a click can bring them
  // back into the text box.
  if (sent == 0 && Loaded()) lstTx.Add(strSendString);
  bolTxListBusy = false;
  CamControl::SetStatusPending(sent);
  if (boldisableCmdSend) m_c.SetEnabled("cmdSend", true);
  svc.gSerialTerminalActive = 0;
  Changed();
  return result;
}

int32_t WriteFileToCamera::sendFile(bool bolMessageToUser) {
  RunningScope running(m_running);
  bolTxListBusy = true;
  enableControls(false);
  // A caller that wants no message gets the wait for the flash instead, so the result reaches it
  // after that wait.
  const int32_t result = WritefileToCamera(m_c.Text("txtFileToSend"), !bolMessageToUser);
  if (Loaded()) enableControls(true);
  // Only a download that went out whole is reported as done.
  if (bolMessageToUser && Loaded() && (result == 0 || result == 10))
    Message(LangText(248), KGRAB::vbExclamation);
  bolTxListBusy = false;
  return result;
}

// Returns 0 when the file was sent and 10 when the camera was also restarted. Of its own refusals,
// -20 is an empty name, -1 a file that cannot be opened or has no flash address, -45 an operator's
// no and -41 a running action. Other values come from the erase or the transfer.
int32_t WriteFileToCamera::WritefileToCamera(const std::string& strParameter, bool bolWaitForFlash) {
  RunningScope running(m_running);
  lngCharDelay = NumericBox("txtCharDel");
  if (lngCharDelay < 0) lngCharDelay = 2000;
  if (strParameter.empty()) {
    KGRAB::GetEmptyText(19200);
    return -20;
  }
  {
    std::ifstream probe(strParameter, std::ios::binary);
    if (!probe) {
      Message("File not found: " + strParameter, KGRAB::vbOKOnly);
      return -1;
    }
  }
  // True when the name fits the camera or the operator presses OK. The second button, Cancel, is
  // the default, so a hasty Enter refuses the file.
  auto askModel = [&] {
    if (checkFirmwareVersions(strParameter) == 0) return true;
    return Message(BreakQuestionLines(strParameter + LangText(446)), KGRAB::vbOKCancel | KGRAB::vbCritical |
                                                                         KGRAB::vbDefaultButton2);
  };
  // The download-only layout asks for any kind of file, before its head is read. The later check
  // excludes this layout, so the question comes at most once.
  if (bolDownloadOnly && !askModel()) return -45;

  std::string head(20, '\0');
  {
    std::ifstream file(strParameter, std::ios::binary);
    file.read(head.data(), 20);
    // Cut to the bytes really read, so a file shorter than 20 bytes does not bring padding zeros
    // into the list or the head check.
    head.resize(static_cast<size_t>(file.gcount()));
  }
  lstTx.Add(head);
  Changed();
  const DownloadHead parsed = ReadDownloadHead(head);
  const std::string& kind = parsed.kind;
  const bool image = parsed.image;
  // An image goes to the camera only after the model check, in either
  // layout (the operator may still send it).
  if (image && !bolDownloadOnly && !askModel()) return -45;
  // A running action blocks images and command files; other kinds are still sent.
  if (App().gActionState != 0 && (image || kind == ":d")) return -41;

  // Taken after the early refusals, which therefore need no release. Each return from here on must
  // leave the lock first.
  Lock(LOCK_ENTER);
  const int32_t type = Cam().CamVers.CameraType;
  const bool newFamily = NewFamily();
  std::string erase;
  bool showValues = false;
  bool oneByte = false;
  if (newFamily) {
    if (kind == ":d") {
      // Command files go out one byte at a time with a delay of 2000 after each, while images use
      // larger blocks and a shorter delay per character.
      PORTIONS_GROESSE = 1, lngCharDelay = 2000, showValues = oneByte = true;
    } else {
      PORTIONS_GROESSE = 128, lngCharDelay = 500, showValues = image;
    }
    if (kind == ":e") {
      // Types 6 and 7 take the flash from characters 4 to 11: a file
      // without eight hexadecimal digits there names none and erases
      // nothing.
      const int64_t flash = type == 6 || type == 7 ? parsed.flash : 0;
      if (flash < 0) {
        Message("no flash address (characters 4 to 11) in " + strParameter, KGRAB::vbCritical);
        Lock(LOCK_LEAVE);
        return -1;
      }
      // A head of :e 00010000 has a non-zero address and chooses :ERASEEPCS2; with 00000000 it is
      // :ERASEEPCS1. Types other than 6 and 7 use address 0 and so get :ERASEEPCS1.
      erase = flash != 0 ? ":ERASEEPCS2" : ":ERASEEPCS1";
    } else if (kind == ":h") {
      erase = ":ERASEAPP";
    }
  } else if (type == 3) {
    if (kind == ":d" || kind == ":h") {
      PORTIONS_GROESSE = 1, lngCharDelay = 2000, showValues = oneByte = true;
    } else {
      PORTIONS_GROESSE = 1024, lngCharDelay = 0, showValues = kind == ":e";
    }
    if (kind == ":e") erase = ":E";
  }
  auto showBoxes = [&] {
    m_c.SetText("txtBufferSize", vb::Trim(vb::Str(PORTIONS_GROESSE)));
    m_c.SetText("txtCharDel", vb::Trim(vb::Str(lngCharDelay)));
    Changed();
  };

  int32_t result = -20;
  bool eraseFailed = false;
  if (!erase.empty()) {
    showBoxes();
    ShowStatus("erasing...", kGreen);
    // Starts the clock that waitCameraReady reads. It is started once, so the 300 seconds cover
    // all erase attempts together.
    App().gobjChkTime.getBegin();
    DoEvents();
    // The erase is sent again when the camera answers without showing the erased state. A send
    // error or a timeout ends the download at once through eraseFailed.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0 && !Loaded()) break;
      const int32_t sent = CamControl::SendString(Cam().gCommandPort, erase, 0);
      if (sent != 0) {
        Message("serial communication error, please try reconnect", KGRAB::vbCritical);
        result = sent;
        ShowStatus("", kMenuText);
        KGRAB::GetEmptyText(19200);
        eraseFailed = true;
        break;
      }
      const int32_t ready = waitCameraReady("erasing", true, erase == ":ERASEEPCS2");
      if (ready == -5) {
        result = -5;
        KGRAB::GetEmptyText(19200);
        eraseFailed = true;
        break;
      }
      if (ready == 0) break;
    }
  }
  if (!eraseFailed) {
    if (oneByte) showBoxes();
    result = Transfer(strParameter, !erase.empty());
    if (result == 0 && bolWaitForFlash) {
      // Restarted here, because the clock still counts from the erase and the time spent on the
      // transfer would shorten this wait.
      App().gobjChkTime.getBegin();
      waitCameraReady("waiting for completion of writing into flash: ", false, false);
    }
    // The new application starts only after the whole image went out.
    if (result == 0 && kind == ":h" && newFamily) {
      RestartApplication(type);
      result = 10;
    }
  }
  if (result == 0 || result == 10) ShowStatus("finished", kMenuText);
  DoEvents();
  // Released only after the last run of the message loop, so no handler finds the port free while
  // the download is finishing.
  Lock(LOCK_LEAVE);
  KGRAB::GetEmptyText(19200);
  return result;
}

// Streams the file in blocks, paced by the character delay. Returns 0, -1 when the file cannot be
// opened, -5 when the form was closed meanwhile, or the negative code of a failed write.
int32_t WriteFileToCamera::Transfer(const std::string& path, bool eraseSent) {
  if (eraseSent) KGRAB::GetEmptyText(115200);
  // A block size below 1 would never end the transfer.
  int32_t block = std::max<int32_t>(PORTIONS_GROESSE, 1);
  std::ifstream file(path, std::ios::binary);
  if (!file) return -1;
  file.seekg(0, std::ios::end);
  const int64_t length = file.tellg();
  file.seekg(0);
  int64_t written = 0, shown = 0;
  ShowStatus("", kGreen);
  // The pause covers a whole block: 128 bytes at 500 each make 64000. With a delay of 0, as for
  // type 3 images, the pacing loop below does not run.
  const double pace = static_cast<double>(lngCharDelay) * static_cast<double>(PORTIONS_GROESSE);
  std::vector<uint8_t> buffer(static_cast<size_t>(block));
  int32_t result = 0;
  while (written < length) {
    if (file.peek() == std::char_traits<char>::eof()) break;
    if (!Loaded()) {
      result = -5;
      break;
    }
    // The last block shrinks to what is left. With 300 bytes and blocks of 128, the writes are
    // 128, 128 and 44 bytes, and the buffer is cut to match.
    if (written + block > length) {
      block = static_cast<int32_t>(length - written);
      if (block < 1) break;
      buffer.resize(static_cast<size_t>(block));
    }
    file.read(reinterpret_cast<char*>(buffer.data()), block);
    const double t0 = modWritelog::ElapsedTime(true);
    double t = t0;
    int32_t count = block;
    // The third argument is the file offset of the block's first byte, so the counter may advance
    // only after this call.
    const int32_t rc = CamControl::WriteSerialByteArray(buffer, count, static_cast<int32_t>(written));
    written += block;
    if (glngSleeptime > 0) {
      DoEvents();
      KGRAB::SleepLogged(glngSleeptime);
    }
    if (rc < 0) {
      Message("Error while sending data to camera", KGRAB::vbOKOnly);
      result = rc;
      break;
    }
    if ((App().gLogFlags & FLAG_SERVICE) != 0) DoEvents();
    // The time spent in the write counts towards the pause, since t0 was taken before it. Messages
    // run here, so the form can be closed; the test at the top of the loop sees that.
    while (t - t0 < pace) {
      t = modWritelog::ElapsedTime(true);
      DoEvents();
    }
    // The caption changes at most once per 512 bytes, with blocks of 128 at each fourth block. At
    // 1536 bytes it shows 1.5 kByte.
    if (written - shown >= 512 && Loaded()) {
      shown = written;
      m_c.SetCaption("lblProgramm", vb::Format(vb::Round(static_cast<double>(written) / 1024.0, 1), ".0") +
                                        " kByte");
      Changed();
    }
    DoEvents();
  }
  file.close();
  KGRAB::GetEmptyText(19200);
  KGRAB::SleepLogged(400);
  return result;
}

void WriteFileToCamera::RestartApplication(int32_t cameraType) {
  CamState& cam = Cam();
  const int16_t set = KGRAB::GetCamParSetBase();
  if (cameraType == 6 || cameraType == 7) {
    ShowStatus("wait for end of firmware download", kMenuText);
    std::string reply;
    // Gives the camera up to 21 tries with 500 ms before each, about ten seconds plus the reply
    // times, and goes on even without an answer.
    for (int round = 0; round < 21; ++round) {
      KGRAB::SleepLogged(500);
      if (SendString(":v", false, &reply, 2) == 0) break;
    }
    // A reply of at least 24 characters is parsed for the version directly; a shorter or missing
    // one leads to a separate identification request.
    if (reply.size() >= 24)
      CamControl::ParseVersionNumbers(reply, cam.CamVers);
    else
      CamControl::RemoteCamera(set, cam.gCommandPort, REQ_IDENTIFY_CAMERA, 0, 0);
    ShowStatus("load factory profile", kMenuText);
    DoEvents();
    CamControl::RemoteCamera(set, cam.gCommandPort, REQ_LOAD_FACTORY_SETTINGS, 0, 10);
    // The store request must follow the load, so that the settings stored are the ones just
    // loaded.
    CamControl::RemoteCamera(set, cam.gCommandPort, REQ_STORE_SETTINGS, 0, 15);
  }
  ShowStatus("reconnect now", kMenuText);
  DoEvents();
  // The reconnect comes last for each camera type, after the settings requests, which still use
  // the existing connection.
  Main().DoReConnect(false);
}
