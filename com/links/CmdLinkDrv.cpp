/*
 * Turns each command link operation into a control request on one driver handle, through Control,
 * which takes the gate that Disconnect also takes. SetMulticast only stores its settings; Connect
 * opens the driver, packs them with the device address into a fixed record and sends it, so they
 * must be set first. Send and Receive then use the same request code, told apart by whether the
 * input or the output buffer is filled, and treat a time-out as no data instead of an error.
 */
#include "CmdLinkDrv.h"

#include <cstring>

#include "QvErrorInfo.h"
#include "QvGateHold.h"
#include "QvResultCode.h"
#include "Utilities.h"

CmdLinkDrv::CmdLinkDrv() = default;

CmdLinkDrv::~CmdLinkDrv() = default;

uint32_t CmdLinkDrv::GetPacketSize() { return m_packetSize; }

// 8128 is 254 × 32 and passes; 1000 leaves a remainder of 8 and is refused, with the stored size
// unchanged.
uint32_t CmdLinkDrv::SetPacketSize(uint32_t size) {
  if (size < 32 || size > MAX_PACKET_SIZE || size % 32 != 0) return QV_RESULT_INVALID_ARGUMENT;
  m_packetSize = size;
  return QV_RESULT_OK;
}

bool CmdLinkDrv::Control(uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                         uint32_t* returned, bool throwOnError) {
  QvGateHold hold(m_gate);
  return m_driver.IoControl(code, input, inputLength, output, outputLength, returned, nullptr, throwOnError);
}

uint32_t CmdLinkDrv::SetAnswerTimeout(uint32_t ms) {
  CmdLink::SetAnswerTimeout(ms);
  uint8_t record[16];
  PutLE32(record, ms);
  PutLE32(record + 4, 0xFFFFFFFF);
  PutLE32(record + 8, 0xFFFFFFFF);
  PutLE32(record + 12, 0xFFFFFFFF);
  if (!Control(IOCTL_SET_TIMEOUTS, record, sizeof record, nullptr, 0, nullptr, false)) return QV_RESULT_DEVICE_ERROR;
  return QV_RESULT_OK;
}

void CmdLinkDrv::CheckStatus() { Control(IOCTL_CMD_STATUS, nullptr, 0, nullptr, 0, nullptr, true); }

void CmdLinkDrv::SetMulticast(const char* address, bool enable) {
  m_multicast = address ? address : "";
  m_multicastEnabled = enable;
}

// Byte 6 tells the form of the address: 0 for blank, 1 for a braced MAC, 2 for plain IPv4 text.
// Bytes 7-10 take the IPv4 address in network order, and byte 11 is 1 when there is none.
void CmdLinkDrv::BuildConnectRecord(const char* address, const std::string& multicast, bool enable,
                                    uint8_t record[CONNECT_RECORD_SIZE]) {
  std::memset(record, 0, CONNECT_RECORD_SIZE);
  const std::string text = address ? address : "";
  const char first = text.empty() ? '\0' : text[0];
  in_addr ip{};
  if (first == '\0' || first == '\t' || first == '\n' || first == '\r' || first == ' ') {
    record[6] = 0;
    record[11] = 1;
  } else if (first == '{') {
    record[6] = 1;
    ParseMACText(text.c_str(), record);
    // The brace and a 17-character MAC put the separator at index 18, so the IPv4 text starts at
    // 19; without a closing brace it runs to the end.
    if (text.size() > 18 && text[18] == ';') {
      const size_t end = text.find('}', 19);
      const std::string inner = text.substr(19, end == std::string::npos ? std::string::npos : end - 19);
      TextToIPv4(inner.c_str(), ip);
      std::memcpy(record + 7, &ip.s_addr, 4);
    } else {
      record[11] = 1;
    }
  } else {
    record[6] = 2;
    TextToIPv4(text.c_str(), ip);
    std::memcpy(record + 7, &ip.s_addr, 4);
  }
  if (!multicast.empty()) {
    in_addr group{};
    TextToIPv4(multicast.c_str(), group);
    // A group ending in .1.2 gives port 1 + 256 × 2 = 513.
    PutLE16(record + 12, MulticastBasePort(reinterpret_cast<const uint8_t*>(&group.s_addr)));
    PutLE32(record + 16, enable ? 1 : 0);
  }
}

void CmdLinkDrv::Connect(const QvAdapterID& adapter, const char* address) {
  m_driver.Open(adapter);
  uint8_t record[CONNECT_RECORD_SIZE];
  BuildConnectRecord(address, m_multicast, m_multicastEnabled, record);
  uint8_t result[4] = {};
  uint32_t returned = 0;
  Control(IOCTL_CONNECT, record, sizeof record, result, sizeof result, &returned, true);
  m_connectResult = GetLE32(result);
  // Reached only when the driver accepted the request, since a failure throws above.
  m_connected = true;
}

void CmdLinkDrv::Disconnect() {
  QvGateHold hold(m_gate);
  m_driver.Close();
  m_connected = false;
}

void CmdLinkDrv::FlushAnswers() {
  std::lock_guard<std::recursive_mutex> lock(TransactionMutex());
  uint8_t buffer[256];
  for (;;) {
    uint32_t returned = 0;
    bool ok = false;
    try {
      ok = Control(IOCTL_COMMAND, nullptr, 0, buffer, sizeof buffer, &returned, false);
    } catch (const QvErrorInfo&) {
      ok = false;
    }
    // An empty reply or any failure, thrown or returned, ends the flush.
    if (!ok || returned == 0) return;
  }
}

void CmdLinkDrv::Receive(void* buffer, uint32_t& size) {
  uint32_t returned = 0;
  try {
    Control(IOCTL_COMMAND, nullptr, 0, buffer, size, &returned, true);
  } catch (const QvErrorInfo& e) {
    if (e.ResultCode != QV_RESULT_TIMEOUT) throw;
    returned = 0;
  }
  size = returned;
}

void CmdLinkDrv::Send(const void* packet, uint32_t length, bool broadcast) {
  try {
    Control(broadcast ? IOCTL_COMMAND_BROADCAST : IOCTL_COMMAND, packet, length, nullptr, 0, nullptr, true);
  } catch (const QvErrorInfo& e) {
    // A time-out is not reported here; the caller notices it when Receive brings no answer.
    if (e.ResultCode != QV_RESULT_TIMEOUT) throw;
  }
}

void CmdLinkDrv::SetOption(uint32_t value) {
  uint8_t record[16] = {};
  PutLE32(record, value & 0xFF);
  Control(IOCTL_CMD_OPTION, record, sizeof record, nullptr, 0, nullptr, false);
}
