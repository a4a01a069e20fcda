// The serial channel of a record and the four Camera Link serial exports.

#include "KgrabSerial.h"

#include <chrono>
#include <cstdio>

#include "HpxGBit.h"
#include "KgrabLibrary.h"
#include "QvGateHold.h"
#include "QvDevice.h"
#include "QvResultCode.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Connected(KgrabDeviceRecord& record) { return record.grabber.GetDevice().IsConnected(); }


// Spins instead of sleeping, because a sleep can overrun a delay of a few microseconds by far; the
// processor stays busy for the whole wait.
void BusyWait(Clock::time_point from, uint32_t microseconds) {
  const auto until = from + std::chrono::microseconds(microseconds);
  while (Clock::now() < until) {
  }
}

}  // namespace

void KgrabSerialResetState(KgrabDeviceRecord& record) { record.serialState = TheLibrary().SerialTemplate(); }

int32_t KgrabSerialConfigure(KgrabDeviceRecord& record) {
  if (!record.grabber.IsConnected()) return -1;
  char lineSettings[32];
  // A rate of 9600 gives "8N1-9600". The longest 32-bit rate has 10 digits, so the text needs at
  // most 15 bytes with its terminator.
  std::snprintf(lineSettings, sizeof lineSettings, "8N1-%u", record.serialState.baudRate);
  QvDevice& device = record.grabber.GetDevice();
  record.serialState.lastStatus = device.ConfigPort(QvDevice::PORT_SERIAL_0, lineSettings);
  device.ResetAnswerQueue(QvDevice::PORT_SERIAL_0);
  // The result is that of ConfigPort alone; the queue reset leaves lastStatus as it was.
  return record.serialState.lastStatus == QV_RESULT_OK ? 0 : -1;
}

int32_t KgrabSerialOpen(KgrabDeviceRecord& record) {
  if (!record.grabber.IsConnected()) return -1;
  // Must come before KgrabSerialConfigure, which reads baudRate: a rate set on this record earlier
  // gives way to the template's.
  KgrabSerialResetState(record);
  record.serialState.byteCount = 0;
  record.serialState.lastStatus = 0;
  record.serialState.data = nullptr;
  return KgrabSerialConfigure(record);
}

int32_t KgrabSerialWrite(KgrabDeviceRecord& record) {
  if (!Connected(record)) return -1;
  KgrabUartState& state = record.serialState;
  QvDevice& device = record.grabber.GetDevice();
  // Answer bytes not read yet are discarded before anything is sent.
  device.ResetAnswerQueue(QvDevice::PORT_SERIAL_0);
  if (state.comDelay == 0) {
    state.lastStatus = device.SendCommand(QvDevice::PORT_SERIAL_0, state.data, state.byteCount, 0);
  } else {
    uint32_t sent = 0;
    for (; sent < state.byteCount; ++sent) {
      state.lastStatus = device.SendCommand(QvDevice::PORT_SERIAL_0, state.data + sent, 1, 0);
      // The failed byte is not counted: if the third of five is refused, sent stays 2 and
      // byteCount becomes 2.
      if (state.lastStatus != QV_RESULT_OK) break;
      BusyWait(Clock::now(), state.comDelay);
    }
    state.byteCount = sent;
  }
  return state.lastStatus == QV_RESULT_OK ? 0 : -1;
}

int32_t KgrabSerialRead(KgrabDeviceRecord& record) {
  // clSerialRead already holds the gate here, so time spent waiting for the gate does not count
  // against the time-out.
  const Clock::time_point start = Clock::now();
  if (!Connected(record)) return -1;
  KgrabUartState& state = record.serialState;
  QvDevice& device = record.grabber.GetDevice();
  const auto timeout = std::chrono::milliseconds(state.timeout);
  uint32_t got = 0;
  for (;;) {
    // In: the room left in the buffer; out: the bytes delivered. Working it out anew each round
    // keeps the writes inside the caller's buffer.
    unsigned int moved = state.byteCount - got;
    state.lastStatus = device.ReceiveAnswer(QvDevice::PORT_SERIAL_0, state.data + got, &moved, 0);
    got += moved;
    // Tested after the receive, so even a time-out of 0 makes one attempt. An error status alone
    // does not end the loop.
    if (got >= state.byteCount || Clock::now() - start >= timeout) break;
  }
  // A full count overrides whatever status came last. With 4 bytes asked for and 2 received at the
  // time-out, the next line turns the status into OK and byteCount becomes 2; with none received
  // the time-out stands and the result is -1.
  if (got == state.byteCount) state.lastStatus = QV_RESULT_OK;
  if (state.lastStatus == QV_RESULT_TIMEOUT && got > 0) state.lastStatus = QV_RESULT_OK;
  state.byteCount = got;
  return state.lastStatus == QV_RESULT_OK ? 0 : -1;
}

extern "C" {

int32_t clSerialInit(uint32_t serialIndex, void** serialRef) {
  if (serialIndex >= static_cast<uint32_t>(KgrabLibrary::kRecords)) return -1;
  // Built has no range check of its own, hence the test above. It also creates no record for a
  // device that was never used.
  KgrabDeviceRecord* built = TheLibrary().records.Built(static_cast<int>(serialIndex));
  if (built == nullptr || !built->openFlag) return -3;
  KgrabDeviceRecord& record = *built;
  if (serialRef == nullptr) return -1;
  QvGateHold hold(record.gate);
  if (KgrabSerialOpen(record) < 0) {
    *serialRef = nullptr;
    return -1;
  }
  *serialRef = &record;
  return 0;
}

int32_t clSerialWrite(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  KgrabDeviceRecord* record = TheLibrary().RecordOf(serialRef);
  if (record == nullptr) return -1;
  QvGateHold hold(record->gate);
  if (buffer == nullptr || count == nullptr || *count == 0) return -1;
  KgrabUartState& state = record->serialState;
  state.data = reinterpret_cast<uint8_t*>(buffer);
  state.byteCount = *count;
  state.timeout = timeoutMs;
  const int32_t result = KgrabSerialWrite(*record);
  *count = state.byteCount;
  // The buffer belongs to the caller, so the record must not keep a pointer to it after the call.
  state.data = nullptr;
  return result;
}

int32_t clSerialRead(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  KgrabDeviceRecord* record = TheLibrary().RecordOf(serialRef);
  if (record == nullptr || buffer == nullptr || count == nullptr || *count == 0) return -1;
  QvGateHold hold(record->gate);
  KgrabUartState& state = record->serialState;
  state.data = reinterpret_cast<uint8_t*>(buffer);
  state.byteCount = *count;
  state.timeout = timeoutMs;
  const int32_t result = KgrabSerialRead(*record);
  state.data = nullptr;
  // On failure the caller's count stays untouched, whereas clSerialWrite stores its count either
  // way.
  if (result != 0) return -1;
  *count = state.byteCount;
  return 0;
}

void clSerialClose(void* serialRef) {
  KgrabDeviceRecord* record = TheLibrary().RecordOf(serialRef);
  if (record == nullptr) return;
  QvGateHold hold(record->gate);
  // Only the serial state goes back to the template; the record stays open until kgrab_close.
  KgrabSerialResetState(*record);
}

}  // extern "C"
