// The adjustment form's serial link test: memory status reads or a command
// string sent in a loop under the command-channel guard (owner 5), the
// answers read back and counted.

#include <array>

#include "AdjustCamPar.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "requests/CameraRequest.h"
#include "state/CameraAccessLock.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

using K = SetupControls::Kind;

std::string Plain(double value) { return vb::Trim(vb::Str(value)); }

// The 16-bit counterpart for the length boxes: "11 x" gives 11, while 70000 lies out of range and
// gives 0.
int16_t LeadingInteger(const std::string& text) {
  const double value = vb::Val(text);
  return value > -32768.5 && value < 32767.5 ? vb::CInt(value) : 0;
}

}  // namespace

void AdjustCamPar::BuildTests() {
  SetupControls& c = m_c;
  const int32_t left = 9000;
  c.Add("frmTestKomm", -1, K::Frame, "", left, 360, 4740, 3000, "test communication");
  const std::string f = "frmTestKomm";
  const char* phases[] = {":z1 + RX", ":z4 + RX", "string", "RECEIVE"};
  for (int i = 0; i < 4; ++i) c.Add("chkTestPhase", i, K::CheckBox, f, 120 + 1140 * i, 300, 1100, 255, phases[i]);
  c.Add("Label3", -1, K::Label, f, 120, 660, 600, 255, "SEND");
  // This design text has 11 characters, which is why both length boxes start with 11.
  c.Add("txtSendString", -1, K::TextBox, f, 780, 620, 2200, 315, ":R240028000");
  c.Add("Label1", -1, K::Label, f, 3060, 660, 400, 255, "req");
  c.Add("txtReqLen", -1, K::TextBox, f, 3480, 620, 600, 315, "11");
  c.SetToolTip("txtReqLen", -1, "receive buffer size");
  c.Add("txtRx", -1, K::TextBox, f, 120, 1020, 2860, 315, "");
  c.Add("chkLen", -1, K::CheckBox, f, 3060, 1060, 900, 255, "check");
  c.Add("txtLen", -1, K::TextBox, f, 3960, 1020, 600, 315, "11");
  c.SetToolTip("txtLen", -1, "check actual receive count with this value");
  c.Add("cmdTest", -1, K::Button, f, 120, 1440, 1400, 375, "Test");
  c.Add("lblTestCycles", -1, K::Label, f, 1700, 1500, 900, 255, "cycles:");
  c.Add("lblCountCycles", -1, K::Label, f, 2640, 1500, 1900, 255, "0");
  const char* heads[] = {"lblBad", "Label5", "lblGood"};
  const char* headCaptions[] = {"TxErr:", "RxErr:", "CmpErr:"};
  const char* counters[] = {"lblTXerr", "lblRxErr", "lblCmpErr"};
  for (int i = 0; i < 3; ++i) {
    c.Add(heads[i], -1, K::Label, f, 120 + 1540 * i, 1980, 760, 255, headCaptions[i]);
    c.Add(counters[i], -1, K::Label, f, 900 + 1540 * i, 1980, 700, 255, "0");
  }
  c.Add("txtBaudrate", -1, K::TextBox, f, 120, 2460, 1200, 315, "19200");
  c.Add("cmdBaud", -1, K::Button, f, 1440, 2440, 1300, 355, "Baudrate");
  c.OnClick("cmdTest", [this](int) { cmdTest_Click(); });
  c.OnClick("chkTestPhase", [this](int i) { chkTestPhase_Click(i); });
  c.OnChange("txtSendString", [this](int) { txtSendString_Change(); });
  c.OnClick("cmdBaud", [this](int) { cmdBaud_Click(); });
}

void AdjustCamPar::ShowCounters() {
  m_c.SetCaption("lblCountCycles", Plain(dblCycles));
  m_c.SetCaption("lblTXerr", Plain(dblTxErr));
  m_c.SetCaption("lblRxErr", Plain(dblRxErr));
  m_c.SetCaption("lblCmpErr", Plain(dblCmpErr));
}

void AdjustCamPar::chkTestPhase_Click(int index) {
  // The loop of cmdTest_Click reads this array on each pass, so phases can be switched during a
  // running test. It reads the fourth box, RECEIVE, from the control itself.
  if (index >= 0 && index < 4) aintTestPhase[static_cast<size_t>(index)] = static_cast<int16_t>(m_c.Value("chkTestPhase", index));
}

// Both lengths follow the text, as the comparison expects the answer to equal the string sent. A
// length typed by hand is overwritten by the next edit of the string, so set it last.
void AdjustCamPar::txtSendString_Change() {
  const std::string length = std::to_string(m_c.Text("txtSendString").size());
  m_c.SetText("txtLen", length);
  m_c.SetText("txtReqLen", length);
}

void AdjustCamPar::CounterLabel_DblClick(const std::string& label) {
  if (label == "lblCountCycles" || label == "lblTestCycles") dblCycles = dblTxErr = dblRxErr = dblCmpErr = 0;
  if (label == "lblTXerr") dblTxErr = 0;
  if (label == "lblRxErr") dblRxErr = 0;
  if (label == "lblCmpErr") dblCmpErr = 0;
  ShowCounters();
  Changed();
}

// The fraction is cut, not rounded: "19200.7" becomes 19200.
void AdjustCamPar::cmdBaud_Click() {
  // No port changes its speed: the number is only taken and shown.
  m_c.SetText("txtBaudrate", Plain(vb::Fix(vb::Val(m_c.Text("txtBaudrate")))));
  Changed();
}

// The caption is the state here too. The stopping click comes in while the loop below handles
// events; it clears intLinkTestRunning, and the loop ends after its current pass.
void AdjustCamPar::cmdTest_Click() {
  if (m_c.Text("cmdTest") != "Test") {
    m_c.SetCaption("cmdTest", "Test");
    intLinkTestRunning = 0;
    Changed();
    return;
  }
  RunningScope running(m_running);
  m_c.SetCaption("cmdTest", "Stop Test");
  intLinkTestRunning = 1;
  std::array<int32_t, 4> results{};
  int16_t owner = CamControl::LOCK_OWNER_ADJUST_TEST;
  // The guard is held for the whole test, not for each request. The leave call after the loop must
  // stay paired with it and pass the same owner.
  CamControl::CameraAccessLock(CamControl::LOCK_ENTER, owner);
  // Port and parameter set are fetched once, so a change of either during the test has no effect
  // on the running loop.
  const int16_t port = Cam().gCommandPort;
  const int16_t base = KGRAB::GetCamParSetBase();
  while (intLinkTestRunning == 1) {
    if (aintTestPhase[0] == 1) results[0] = CamControl::DoMemoryRequest(base, port, REQ_READ_STATUS_Z1);
    if (aintTestPhase[1] == 1) results[1] = CamControl::DoMemoryRequest(base, port, REQ_READ_STATUS_Z4);
    if (aintTestPhase[2] == 1) {
      const std::string sent = m_c.Text("txtSendString");
      results[2] = CamControl::SendString(port, sent, 0);
      // A send counts as failed on any result other than 0, unlike the two status reads, which
      // count when negative.
      if (results[2] != 0) {
        ++dblTxErr;
        ShowCounters();
      }
      // Receiving belongs to the string phase: with RECEIVE ticked but "string" not, nothing is
      // read.
      if (m_c.Value("chkTestPhase", 3) != 0) {
        // The count goes in as the length asked for and comes back as the length received, which
        // the check below compares.
        int32_t count = LeadingInteger(m_c.Text("txtReqLen"));
        int32_t code = 0;
        const std::string rx = CamControl::ReadSerial(port, CamControl::READ_COUNT, count, code, 0);
        results[3] = code;
        m_c.SetText("txtRx", rx);
        const bool checkLength = m_c.Value("chkLen") != 0;
        // With "check" ticked and 11 expected, an answer of 9 characters is a receive error even
        // when the code is 0. Without the tick the code alone decides.
        const bool receiveError = code != 0 || (checkLength && LeadingInteger(m_c.Text("txtLen")) != count);
        if (receiveError) {
          ++dblRxErr;
          m_c.SetToolTip("lblRxErr", -1, "Rc = " + vb::Str(code) + ", RxCount = " + vb::Str(count));
        } else if (checkLength && rx != sent) {
          ++dblCmpErr;
          m_c.SetToolTip("lblCmpErr", -1, rx);
        }
      }
    }
    // A pass counts as a cycle even if no phase is ticked.
    ++dblCycles;
    // Limited to the two status reads, since the string phase has counted its own send error
    // above. If both fail, TxErr rises by 2 in one cycle.
    for (int phase = 0; phase < 2; ++phase)
      if (aintTestPhase[static_cast<size_t>(phase)] == 1 && results[static_cast<size_t>(phase)] < 0) ++dblTxErr;
    ShowCounters();
    // Handles the clicks and edits made meanwhile; without it the button could not stop the loop.
    DoEvents();
  }
  CamControl::CameraAccessLock(CamControl::LOCK_LEAVE, owner);
  Changed();
}
