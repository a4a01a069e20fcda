#include "CmdLinkUDP.h"

#include "QvResultCode.h"

CmdLinkUDP::CmdLinkUDP() : m_link(true, true) {}

CmdLinkUDP::~CmdLinkUDP() = default;

uint32_t CmdLinkUDP::GetPacketSize() { return m_packetSize; }

uint32_t CmdLinkUDP::SetPacketSize(uint32_t size) {
  if (size < 32 || size > MAX_PACKET_SIZE || size % 32 != 0) return QV_RESULT_INVALID_ARGUMENT;
  m_packetSize = size;
  return QV_RESULT_OK;
}

void CmdLinkUDP::SetMulticast(const char*, bool) {}

void CmdLinkUDP::Connect(const QvAdapterID& adapter, const char* address) {
  m_link.Connect(adapter, address, DEVICE_COMMAND_PORT, 8192, 0);
  m_connected = true;
}

void CmdLinkUDP::Disconnect() {
  m_link.Close();
  m_connected = false;
}

void CmdLinkUDP::Abort() { m_link.Shutdown(); }

void CmdLinkUDP::FlushAnswers() {
  std::lock_guard<std::recursive_mutex> lock(TransactionMutex());
  // What waits is dropped. Each wait lasts up to the answer time-out while an
  // answer may still come; when every request had its answer nothing more is
  // on its way, and the flush takes only what is queued.
  const uint32_t wait = AnswerDue() ? GetAnswerTimeout() : 0;
  uint8_t buffer[MAX_ANSWER_SIZE];
  while (m_link.Receive(buffer, sizeof buffer, wait) != 0) {
  }
  SetAnswerDue(false);
}

void CmdLinkUDP::Receive(void* buffer, uint32_t& size) {
  size = static_cast<uint32_t>(m_link.Receive(buffer, static_cast<int>(size), GetAnswerTimeout()));
}

void CmdLinkUDP::Send(const void* packet, uint32_t length, bool broadcast) {
  SetAnswerDue(true);
  if (broadcast)
    m_link.SendTo(packet, static_cast<int>(length), "[255.255.255.255]", DEVICE_COMMAND_PORT);
  else
    m_link.Send(packet, static_cast<int>(length));
}
