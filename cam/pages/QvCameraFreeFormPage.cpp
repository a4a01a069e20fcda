/*
 * Sends typed text or hexadecimal pairs to the camera's serial port and gathers the answers in one
 * log. A send runs from OnSend through ConfigurePortIfChanged to SendBytes, directly for text and
 * by way of SendHex for hexadecimal, and a successful one ends with Echo writing the sent text to
 * the log. Between StartReader and StopReader, Run polls the device and appends to that same log.
 * Both sides hold m_logGate, so an echo never lands inside a received block. The baud and parity
 * functions at the end only translate between settings and choice indices.
 */
#include "QvCameraFreeFormPage.h"

#include <cstdio>

#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvGateHold.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

namespace {

// The position in the table is the choice index that BaudChoice and BaudFromChoice exchange, so
// the order matters and both count on seven entries.
constexpr uint32_t kBauds[7] = {9600, 14400, 19200, 28800, 38400, 57600, 115200};

// Up to two hexadecimal digits, as the page's format "%02X" reads them.
bool ReadHexByte(const std::string& text, uint8_t& byte) {
  unsigned value = 0;
  if (std::sscanf(text.c_str(), "%02X", &value) != 1) return false;
  byte = static_cast<uint8_t>(value);
  return true;
}

std::string FailureText(const QvErrorInfo& error) {
  return std::string(error.Message) + " because " + TavrelStatusMessage(error.ResultCode);
}

}  // namespace

QvCameraFreeFormPage::QvCameraFreeFormPage(QvCameraInterface* camera)
    : QvPropertyPage(TEMPLATE_ID, "Serial Free Form", camera), QvThread(PRIORITY_NORMAL) {}

QvCameraFreeFormPage::~QvCameraFreeFormPage() { StopReader(); }

QvDevice& QvCameraFreeFormPage::Device() const { return GetCamera()->GetGrabber().GetDevice(); }

std::string QvCameraFreeFormPage::SettingText() const {
  char text[64];
  std::snprintf(text, sizeof text, "%u%c%u-%u", m_dataBits, m_parity, m_stopBits, m_baudRate);
  return text;
}

void QvCameraFreeFormPage::ConfigurePortIfChanged() {
  const std::string setting = SettingText();
  // The applied setting starts empty, so the first send always configures the port; a refused
  // setting is not remembered and the next send tries it again.
  if (setting == m_appliedSetting) return;
  if (Device().ConfigPort(QvDevice::PORT_SERIAL_0, setting.c_str()) == 0) m_appliedSetting = setting;
  Device().ResetAnswerQueue(QvDevice::PORT_SERIAL_0);
}

uint32_t QvCameraFreeFormPage::SendBytes(const uint8_t* data, size_t count, uint32_t delay) {
  uint32_t result = 0;
  for (size_t i = 0; i < count; ++i) {
    result = Device().SendCommand(QvDevice::PORT_SERIAL_0, data + i, 1, 0);
    // The delay follows every byte, the last one and a refused one included, because the result is
    // tested only afterwards.
    if (delay != 0) QvThread::Sleep(delay);
    if (result != 0) break;
  }
  return result;
}

// Two-digit values separated by single blanks, and a last group of exactly
// two characters; sending stops at the first group of another form, and a
// group that does not read is skipped.
uint32_t QvCameraFreeFormPage::SendHex(const std::string& text) {
  // "41 42 43" sends 0x41 with p going to 3, then 0x42 with p going to 6; no blank follows, so the
  // loop ends and the two characters left go out as 0x43 below.
  size_t p = 0;
  for (;;) {
    const size_t blank = text.find(' ', p);
    if (blank == std::string::npos || blank != p + 2) break;
    const std::string token = text.substr(p, 2);
    p = blank + 1;
    uint8_t byte = 0;
    if (!ReadHexByte(token, byte)) continue;
    if (const uint32_t result = SendBytes(&byte, 1, m_byteDelay); result != 0) return result;
  }
  uint8_t byte = 0;
  // p is at most one past the last blank, so the subtraction cannot wrap; a text ending in a blank
  // leaves 0 characters and sends nothing more.
  if (text.size() - p == 2 && ReadHexByte(text.substr(p), byte)) return SendBytes(&byte, 1, m_byteDelay);
  return 0;
}

void QvCameraFreeFormPage::Echo(const std::string& line) {
  // Starts the echo on a line of its own: a log of "OK" becomes "OK", CR LF, "> " and the line,
  // while a log already ending in CR LF gets no second one. The caller must hold the gate.
  const bool endsWithCrLf = m_log.size() >= 2 && m_log.compare(m_log.size() - 2, 2, "\r\n") == 0;
  if (!m_log.empty() && !endsWithCrLf) m_log += "\r\n";
  m_log += "> " + line;
}

bool QvCameraFreeFormPage::OnSend(bool ascii, bool receiveHex,
                                  const std::function<void(const std::string&)>& showFailure) {
  QvGateHold hold(m_logGate);
  // Stored before the early return, so an empty hexadecimal send still switches the reader's mode.
  // Empty text goes on in ASCII mode because the appended characters alone can make up a send.
  m_receiveHex = receiveHex;
  if (!ascii && m_sendText.empty()) return true;
  ConfigurePortIfChanged();
  auto fail = [&](const QvErrorInfo& error) {
    if (showFailure) showFailure(FailureText(error));
    return false;
  };
  auto deviceFailure = [&] {
    QvErrorInfo error;
    Device().GetErrorInfo(&error);
    return fail(error);
  };
  if (!ascii) {
    if (SendHex(m_sendText) != 0) return deviceFailure();
    Echo(m_sendText);
    return true;
  }
  std::string out = m_sendText;
  if (m_appendOther) {
    uint8_t byte = 0;
    if (!ReadHexByte(m_otherText, byte)) {
      return fail(
          QvErrorInfo("Invalid other character!", QV_RESULT_INVALID_ARGUMENT, "QvCameraFreeFormPage", __LINE__, 0));
    }
    out += static_cast<char>(byte);
  }
  if (m_appendCr) out += '\r';
  if (m_appendLf) out += '\n';
  if (SendBytes(reinterpret_cast<const uint8_t*>(out.data()), out.size(), m_byteDelay) != 0) return deviceFailure();
  // The null goes out last and stays out of the echo: "AT" with CR, LF and null sends 41 54 0D 0A
  // 00 but logs only "> AT" and CR LF.
  if (m_appendNull) {
    const uint8_t nul = 0;
    if (SendBytes(&nul, 1, m_byteDelay) != 0) return deviceFailure();
  }
  Echo(out);
  return true;
}

std::string QvCameraFreeFormPage::Log() const {
  QvGateHold hold(m_logGate);
  return m_log;
}

void QvCameraFreeFormPage::ClearLog() {
  QvGateHold hold(m_logGate);
  m_log.clear();
}

void QvCameraFreeFormPage::SetDataNotice(std::function<void()> notice) {
  // The reader calls the notice under this gate, so once this returns it no longer uses the old
  // one; an empty function turns the notice off.
  QvGateHold hold(m_logGate);
  m_notice = std::move(notice);
}

void QvCameraFreeFormPage::StartReader() { StartThread(); }

void QvCameraFreeFormPage::StopReader() {
  if (StopThread() == 0) WaitUntilSignaled();
}

uint32_t QvCameraFreeFormPage::Run() {
  SetPriority(PRIORITY_LOWEST);
  std::vector<uint8_t> buffer(POLL_BYTES);
  while (!IsStopping()) {
    bool received = false;
    {
      QvGateHold hold(m_logGate);
      // The count is the buffer's room on the way in and the bytes received on the way out, so it
      // is set anew for each poll. A timeout that still brought bytes counts as data.
      unsigned int count = POLL_BYTES;
      const uint32_t result = Device().ReceiveAnswer(QvDevice::PORT_SERIAL_0, buffer.data(), &count, 0);
      if ((result == 0 || result == QV_RESULT_TIMEOUT) && count > 0) {
        for (unsigned int i = 0; i < count; ++i) {
          if (m_receiveHex) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", buffer[i]);
            m_log += hex;
          } else {
            m_log += static_cast<char>(buffer[i]);
          }
        }
        if (m_notice) m_notice();
        received = true;
      }
    }
    // A poll that the device ends at once (no answer queue) must not spin.
    if (!received) QvThread::Sleep(10);
  }
  return 0;
}

int32_t QvCameraFreeFormPage::BaudChoice(uint32_t baud) {
  for (int32_t i = 0; i < 7; ++i) {
    if (kBauds[i] == baud) return i;
  }
  return 0;
}

uint32_t QvCameraFreeFormPage::BaudFromChoice(int32_t choice) {
  // Choice 4 gives 38400; 0, negative values and values above 6 all give 9600, matching
  // BaudChoice, which returns 0 for a rate not in the table.
  return choice >= 1 && choice <= 6 ? kBauds[choice] : 9600;
}

int32_t QvCameraFreeFormPage::ParityChoice(char parity) {
  if (parity == 'O') return 1;
  if (parity == 'E') return 2;
  return 0;
}

char QvCameraFreeFormPage::ParityFromChoice(int32_t choice) {
  if (choice == 1) return 'O';
  if (choice == 2) return 'E';
  return 'N';
}
