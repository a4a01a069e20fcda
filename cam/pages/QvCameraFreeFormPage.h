#pragma once

// The model of "Serial Free Form" (template 154): a small terminal on the
// camera's serial line, the first UART of the interface. Text or
// hexadecimal bytes go out one byte at a time with a delay between bytes;
// a reader thread of the page's own (lowest priority) collects what the
// camera answers into the receive log while the page is the active one.
//
// Locking: the log gate guards the log, the receive mode and the data
// notice, and serialises sending and receiving: the reader holds it around
// each poll, a send for its whole length (byte delays included). Everything
// else runs on the dialog thread. The data notice is called by the reader
// thread under the gate; the view makes it a queued call to itself.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "QvGate.h"
#include "QvPropertyPage.h"
#include "QvThread.h"

class QvDevice;

class QV_EXPORT QvCameraFreeFormPage : public QvPropertyPage, public QvThread {
 public:
  static constexpr uint32_t TEMPLATE_ID = 154;
  static constexpr uint32_t MAX_BYTE_DELAY = 10000;
  static constexpr uint32_t POLL_BYTES = 4096;
  enum : uint32_t {
    IDC_SEND_ASCII = 1081,
    IDC_SEND_HEX = 1082,
    IDC_CONFIGURE = 1015,
    IDC_SEND_TEXT = 1083,
    IDC_SEND = 1022,
    IDC_APPEND = 1020,
    IDC_CR = 1173,
    IDC_LF = 1174,
    IDC_NULL = 1175,
    IDC_OTHER = 1177,
    IDC_OTHER_TEXT = 1176,
    IDC_HEX_LABEL = 1019,
    IDC_DELAY = 1085,
    IDC_DELAY_SPIN = 1086,
    IDC_RECEIVE_ASCII = 1077,
    IDC_RECEIVE_HEX = 1078,
    IDC_CLEAR_LOG = 1079,
    IDC_LOG = 1016,
  };

  explicit QvCameraFreeFormPage(QvCameraInterface* camera);
  // Stops the reader and waits for its end before the members go.
  ~QvCameraFreeFormPage() override;

  // "8N1-9600": data bits, parity letter, stop bits, "-", baud rate.
  std::string SettingText() const;

  // Send (the fields read from the controls): the bytes go out, the echo
  // goes into the log. `ascii` is the send mode, `receiveHex` the receive
  // mode for the reader. On a failure `showFailure` gets the text of its
  // box (the message, " because ", the status name) while the gate is
  // still held; bytes sent before stay sent. False on a failure.
  bool OnSend(bool ascii, bool receiveHex, const std::function<void(const std::string&)>& showFailure);

  // The whole log, and its emptying (under the gate).
  std::string Log() const;
  void ClearLog();
  // Called by the reader thread after it added to the log.
  void SetDataNotice(std::function<void()> notice);

  // The reader thread while the page is active; StopReader waits for its end.
  void StartReader();
  void StopReader();

  // The serial dialog's choices for the page's settings and back.
  static int32_t BaudChoice(uint32_t baud);
  static uint32_t BaudFromChoice(int32_t choice);
  static int32_t ParityChoice(char parity);
  static char ParityFromChoice(int32_t choice);

  // Fields.
  int32_t m_appendNull = 0;
  int32_t m_appendLf = 0;
  int32_t m_appendCr = 0;
  std::string m_sendText;
  std::string m_otherText;
  int32_t m_appendOther = 0;
  uint32_t m_byteDelay = 0;
  uint32_t m_baudRate = 9600;
  char m_parity = 'N';
  uint32_t m_stopBits = 1;
  uint32_t m_dataBits = 8;

 protected:
  uint32_t Run() override;

 private:
  QvDevice& Device() const;
  // Configures the port when its setting changed; the setting counts as
  // applied only once the device took it.
  void ConfigurePortIfChanged();
  uint32_t SendBytes(const uint8_t* data, size_t count, uint32_t delay);
  uint32_t SendHex(const std::string& text);
  void Echo(const std::string& line);

  std::string m_appliedSetting;
  std::string m_log;
  mutable QvGate m_logGate;
  bool m_receiveHex = false;
  std::function<void()> m_notice;
};
