/*
 * Turns register, config and module operations into request packets and matches the answers to
 * them. The typed methods convert values to bytes and pass them to Write or Read, which add a
 * header with a fresh request id and hand the packet to Transaction for sending, retrying and
 * checking. One recursive mutex is held from taking the id until the answer is in, so requests of
 * several threads don't interleave, and nested calls can lock it again. Failures are thrown as
 * QvErrorInfo.
 */
#include "CmdLink.h"

#include <cstring>
#include <vector>

#include "QvErrorInfo.h"
#include "QvResultCode.h"

namespace {

constexpr const char* kSource = "CmdLink";

// Callers pass __LINE__ themselves, so the exception names the place of the failed check and not
// this helper.
[[noreturn]] void Fail(const char* message, uint32_t code, uint32_t line) {
  throw QvErrorInfo(message, code, kSource, line, 0);
}

}  // namespace

CmdLink::CmdLink() = default;
CmdLink::~CmdLink() = default;

// Only the low 14 bits are returned, so the result is at most 16383.
uint32_t CmdLink::GetPacketSize() {
  uint32_t value = 0;
  ReadRegisters(REG_PACKET_SIZE, &value, 1, 0);
  return value & 0x3FFF;
}

uint16_t CmdLink::GetNextRequestID() {
  std::lock_guard<std::recursive_mutex> lock(m_transactionMutex);
  // The result has 16 bits, so ids start over at 0 after 65535. Write and Read call this with the
  // mutex already held, which is why it must be recursive.
  return ++m_requestCounter;
}

uint32_t CmdLink::SetAnswerTimeout(uint32_t ms) {
  m_answerTimeout = ms;
  return 0;
}

uint32_t CmdLink::GetAnswerTimeout() const { return m_answerTimeout; }

void CmdLink::CheckStatus() {}

void CmdLink::ResetDevice() {
  std::lock_guard<std::recursive_mutex> lock(m_transactionMutex);
  FlushAnswers();
  // The answer to this request may carry the reset bits, which Transaction would otherwise report
  // as an error.
  WriteConfig(CFG_RESET, 1, REQ_FLAG_EXPECT_RESET);
  // Reads the packet size and writes it back to the device. Both requests run without the reset
  // flag, so reset bits in their answers throw.
  WriteRegister(REG_PACKET_SIZE, GetPacketSize() & 0x3FFF, 0);
}

void CmdLink::ResetLink() { ResetDevice(); }

void CmdLink::SetOption(uint32_t) {}

// The request must have its id in bytes 2 and 3, and the answer buffer must hold answerLength
// bytes, which is also the exact size a matching answer must have. The same packet, with the same
// id, is sent up to three times.
void CmdLink::Transaction(const void* request, uint32_t requestLength, void* answer, uint32_t answerLength,
                          uint32_t flags) {
  std::lock_guard<std::recursive_mutex> lock(m_transactionMutex);
  const bool broadcast = (flags & REQ_FLAG_BROADCAST) != 0;
  const uint16_t id = GetLE16(static_cast<const uint8_t*>(request) + 2);
  auto* bytes = static_cast<uint8_t*>(answer);
  for (int tries = 0;; ++tries) {
    Send(request, requestLength, broadcast);
    // Receive gets the buffer size here and leaves the received size in it, so it is set anew
    // before each call. Zero means that nothing came and leads to the next try.
    uint32_t size = answerLength;
    Receive(answer, size);
    while (size != 0) {
      // Every packet is checked before its id: a late answer to an earlier
      // request that reports an error or a reset fails this transaction.
      if (size < 6) Fail("Answer too small", QV_RESULT_UNEXPECTED_ERROR, __LINE__);
      if (!(flags & REQ_FLAG_EXPECT_RESET) && (bytes[1] & 0xC0) != 0)
        Fail("Device reset", QV_RESULT_DEVICE_RESET, __LINE__);
      if (bytes[1] & 0x01) Fail("The device reported an error", QV_RESULT_DEVICE_ERROR, __LINE__);
      if (GetLE16(bytes + 2) == id) {
        if (size != answerLength) Fail("Bad answer size", QV_RESULT_UNEXPECTED_ERROR, __LINE__);
        // A request sent again may still get the answer to its earlier send,
        // a broadcast the answers of other devices: those stay due.
        if (!broadcast && tries == 0) SetAnswerDue(false);
        return;
      }
      // The id belongs to another request: drop the packet and go on receiving without sending
      // again.
      size = answerLength;
      Receive(answer, size);
    }
    if (tries >= 2) Fail("The device does not respond", QV_RESULT_TIMEOUT, __LINE__);
  }
}

void CmdLink::Write(uint8_t command, uint32_t address, const uint8_t* payload, uint32_t payloadLength, uint32_t flags) {
  // Checked before the length is narrowed to 16 bits for the header, where a larger value would be
  // cut off.
  if (payloadLength > MAX_WRITE_PAYLOAD) Fail("Too many values for one request", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  std::lock_guard<std::recursive_mutex> lock(m_transactionMutex);
  std::vector<uint8_t> packet(COMMAND_HEADER_SIZE + payloadLength);
  CommandHeader h{command, 1, GetNextRequestID(), static_cast<uint16_t>(payloadLength), address};
  EncodeCommandHeader(h, packet.data());
  // Requests without data may pass a null payload, as ResetModule does, and memcpy must not get a
  // null pointer even for zero bytes.
  if (payloadLength) std::memcpy(packet.data() + COMMAND_HEADER_SIZE, payload, payloadLength);
  // Sent once, with no retry and no check, so the caller does not learn whether it arrived.
  if (flags & REQ_FLAG_NO_ANSWER) {
    Send(packet.data(), static_cast<uint32_t>(packet.size()), (flags & REQ_FLAG_BROADCAST) != 0);
    return;
  }
  // A write is answered by a bare header; an answer of any other size fails.
  uint8_t answer[COMMAND_HEADER_SIZE];
  Transaction(packet.data(), static_cast<uint32_t>(packet.size()), answer, sizeof answer, flags);
}

void CmdLink::Read(uint8_t command, uint32_t address, uint8_t* payload, uint32_t payloadLength, uint32_t flags) {
  if (payloadLength > MAX_READ_PAYLOAD) Fail("Too many values for one request", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  std::lock_guard<std::recursive_mutex> lock(m_transactionMutex);
  uint8_t request[COMMAND_HEADER_SIZE];
  CommandHeader h{command, 1, GetNextRequestID(), static_cast<uint16_t>(payloadLength), address};
  EncodeCommandHeader(h, request);
  uint8_t answer[MAX_ANSWER_SIZE];
  Transaction(request, sizeof request, answer, COMMAND_HEADER_SIZE + payloadLength, flags);
  // Reached only after a valid answer, so the caller's buffer is untouched when Transaction
  // throws.
  std::memcpy(payload, answer + COMMAND_HEADER_SIZE, payloadLength);
}

void CmdLink::ReadRegisters(uint32_t address, uint32_t* values, uint16_t count, uint32_t flags) {
  uint8_t payload[MAX_ANSWER_SIZE] = {};
  // Four bytes per register: 3 registers ask for 12. Read refuses a count that is too large before
  // anything is sent, and values are filled only after it succeeds.
  const uint32_t length = 4u * count;
  Read(CMD_READ_REGISTERS, address, payload, length, flags);
  for (uint16_t i = 0; i < count; ++i) values[i] = GetLE32(payload + 4 * i);
}

void CmdLink::WriteRegisters(uint32_t address, const uint32_t* values, uint16_t count, uint32_t flags) {
  std::vector<uint8_t> payload(4u * count);
  for (uint16_t i = 0; i < count; ++i) PutLE32(payload.data() + 4 * i, values[i]);
  Write(CMD_WRITE_REGISTERS, address, payload.data(), static_cast<uint32_t>(payload.size()), flags);
}

void CmdLink::WriteRegister(uint32_t address, uint32_t value, uint32_t flags) {
  WriteRegisters(address, &value, 1, flags);
}

void CmdLink::ReadConfigs(uint16_t address, uint16_t* values, uint16_t count, uint32_t flags) {
  uint8_t payload[MAX_ANSWER_SIZE] = {};
  // Config words take two bytes each, half of what a register needs.
  const uint32_t length = 2u * count;
  Read(CMD_READ_CONFIGS, address, payload, length, flags);
  for (uint16_t i = 0; i < count; ++i) values[i] = GetLE16(payload + 2 * i);
}

void CmdLink::WriteConfigs(uint16_t address, const uint16_t* values, uint16_t count, uint32_t flags) {
  std::vector<uint8_t> payload(2u * count);
  for (uint16_t i = 0; i < count; ++i) PutLE16(payload.data() + 2 * i, values[i]);
  Write(CMD_WRITE_CONFIGS, address, payload.data(), static_cast<uint32_t>(payload.size()), flags);
}

void CmdLink::WriteConfig(uint16_t address, uint16_t value, uint32_t flags) { WriteConfigs(address, &value, 1, flags); }

// Returns as soon as the request is sent, unlike ResetDevice, which waits for the answer.
void CmdLink::Reset() { WriteRegister(REG_CONTROL, 0x40000000, REQ_FLAG_NO_ANSWER); }

// The module operation travels in the address field and there is no payload. An answer is
// required, and reset bits in it count as an error.
void CmdLink::ResetModule() { Write(CMD_MODULE, MODULE_RESET, nullptr, 0, 0); }
