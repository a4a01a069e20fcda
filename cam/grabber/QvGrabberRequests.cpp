// The acquisition requests of the grabber: the 14-byte module command that
// carries an acquisition control word on a channel's data link, and the
// operations that send one (trigger, recording, continuous mode, stop).

#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

namespace {

// Builds the acquisition control word for a channel and sends it to the module in a small request.
// ControlWord combines the channel's settings with the caller's flags, and SendRequest wraps the
// word and passes it to the device. The operations differ in the word they send and in the channel
// state they change: Trigger sets the request-sent flag, StopContinuous clears it, and Grab reads
// it to decide whether to send a word of its own. A multicast slave sends no requests from here;
// Trigger fails for it, while the other operations go on without sending.
constexpr uint8_t CMD_MODULE = 9;
constexpr uint8_t REQUEST_FLAGS = 1;
constexpr uint16_t REQUEST_PAYLOAD_LENGTH = 4;
constexpr uint32_t ACQUISITION_CONTROL_ADDRESS = 0x1C;
constexpr unsigned int REQUEST_SIZE = 14;

// Acquisition control word.
constexpr uint32_t WORD_RECORDING = 1u << 12;
constexpr uint32_t WORD_GRAB_FROM_RECORDING = 1u << 13;
constexpr uint32_t WORD_RETRIGGER = 1u << 14;
constexpr uint32_t WORD_FLUSH = 1u << 15;
constexpr uint32_t WORD_GPIO_TRIGGER = 1u << 28;
constexpr uint32_t WORD_CONTINUOUS = 1u << 31;
// The same bit as for starting: a start also carries the continuous bit, while a stop is this bit
// alone with quantity 0.
constexpr uint32_t WORD_STOP_RECORDING = WORD_RECORDING;
constexpr uint32_t WORD_STOP = 0;

}  // namespace

// The quantity fills the low 8 bits. With the channel's options off and no flags, a single image
// gives 0x8001, which is quantity 1 plus the flush bit; a continuous start with pipe count 2 gives
// 0xC0008000.
uint32_t QvGrabber::ControlWord(const QvChannel& channel, uint8_t quantity, bool withPipeCount, bool continuous,
                                uint32_t flags) const {
  uint32_t word = quantity;
  if (GetAutoInternalRetrigger(channel)) word |= WORD_RETRIGGER;
  if (!(flags & FLAG_NO_FLUSH)) word |= WORD_FLUSH;
  // The mask holds the frame skip to bits 16-27, off the GPIO trigger at bit 28. A skip of 5 adds
  // 0x50000.
  word |= (GetFrameSkip(channel) & 0xFFFu) << 16;
  if (GetGPIOTrigger(channel)) word |= WORD_GPIO_TRIGGER;
  if (withPipeCount) word |= (GetPipeCount(channel) & 0x3u) << 29;
  if (continuous) word |= WORD_CONTINUOUS;
  // Done last because it takes back the flush bit set above: 0x8001 becomes 0x2001.
  if (flags & FLAG_GRAB_RECORDING) word = (word & ~(WORD_RECORDING | WORD_FLUSH)) | WORD_GRAB_FROM_RECORDING;
  return word;
}

uint32_t QvGrabber::SendRequest(const QvChannel& channel, uint32_t word) {
  const uint16_t id = m_device->GetNextRequestID();
  // Multi-byte values go out low byte first whatever the host's byte order, so a word of 0x8001 is
  // sent as 01 80 00 00. The sizes add up to 1 + 1 + 2 + 2 + 4 + 4 = 14.
  const uint8_t request[REQUEST_SIZE] = {
      CMD_MODULE,
      REQUEST_FLAGS,
      static_cast<uint8_t>(id),
      static_cast<uint8_t>(id >> 8),
      static_cast<uint8_t>(REQUEST_PAYLOAD_LENGTH),
      static_cast<uint8_t>(REQUEST_PAYLOAD_LENGTH >> 8),
      static_cast<uint8_t>(ACQUISITION_CONTROL_ADDRESS),
      static_cast<uint8_t>(ACQUISITION_CONTROL_ADDRESS >> 8),
      static_cast<uint8_t>(ACQUISITION_CONTROL_ADDRESS >> 16),
      static_cast<uint8_t>(ACQUISITION_CONTROL_ADDRESS >> 24),
      static_cast<uint8_t>(word),
      static_cast<uint8_t>(word >> 8),
      static_cast<uint8_t>(word >> 16),
      static_cast<uint8_t>(word >> 24),
  };
  return m_device->SendData(channel, request, REQUEST_SIZE);
}

uint32_t QvGrabber::SendStopRequest(const QvChannel& channel) {
  // Reported as success so that stopping and timeout recovery also work on a slave.
  if (IsMulticastSlave()) return QV_RESULT_OK;
  return SendRequest(channel, WORD_STOP);
}

uint32_t QvGrabber::Trigger(const QvChannel& channel, uint32_t flags, uint8_t quantity) {
  if (IsMulticastSlave()) {
    return Fail("Cannot trigger grabber in multicast slave mode", QV_RESULT_STATE_ERROR, __LINE__);
  }
  ChannelState* state = Channel(channel);
  if (!state) return Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (!IsConnected()) return Fail("Grabber is not connected to device", QV_RESULT_NOT_CONNECTED, __LINE__);
  if (quantity == 0) return Fail("Trigger quantity must be between 1 and 255.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (RefusedByWorker(*state)) {
    return Fail("Cannot call Grab while worker thread is running", QV_RESULT_THREAD_ERROR, __LINE__);
  }
  if (SendRequest(channel, ControlWord(channel, quantity, true, false, flags)) != QV_RESULT_OK) {
    return SetErrorInfo(*m_device);
  }
  // The word is out, so the next Grab must hand over memory without sending another one. The flag
  // is set only after a successful send; otherwise Grab would wait for images nobody requested.
  state->requestSent = true;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::StartRecording(const QvChannel& channel, uint32_t flags) {
  if (IsStarted(channel))
    return Fail("Cannot record while an acquisition is running!", QV_RESULT_STATE_ERROR, __LINE__);
  if (IsRecording(channel)) return Fail("Recording is already started!", QV_RESULT_STATE_ERROR, __LINE__);
  // FLAG_GRAB_RECORDING is removed because ControlWord would turn it into a request to play back a
  // recording. The recording bit is added afterwards, on top of quantity 0 and the continuous bit.
  const uint32_t word = ControlWord(channel, 0, false, true, flags & ~FLAG_GRAB_RECORDING) | WORD_RECORDING;
  if (IsMulticastSlave()) return QV_RESULT_OK;
  const uint32_t r = SendRequest(channel, word);
  if (r == QV_RESULT_OK) {
    if (ChannelState* state = Channel(channel)) state->recording = true;
  }
  return r;
}

uint32_t QvGrabber::StopRecording(const QvChannel& channel) {
  if (!IsRecording(channel)) return Fail("Recording is not started!", QV_RESULT_STATE_ERROR, __LINE__);
  if (IsStarted(channel)) {
    return Fail("Cannot use recording while an acquisition is running!", QV_RESULT_STATE_ERROR, __LINE__);
  }
  if (IsMulticastSlave()) return QV_RESULT_OK;
  const uint32_t r = SendRequest(channel, WORD_STOP_RECORDING);
  // The lookup needs no null test: IsRecording is false for an invalid channel, so such a call has
  // already returned.
  if (r == QV_RESULT_OK) Channel(channel)->recording = false;
  return r;
}

bool QvGrabber::IsRecording(const QvChannel& channel) const {
  ChannelState* state = Channel(channel);
  if (!state) {
    Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    return false;
  }
  return state->recording;
}

uint32_t QvGrabber::StartContinuous(const QvChannel& channel) { return StartContinuous(channel, false, 0); }

uint32_t QvGrabber::StartContinuous(const QvChannel& channel, bool send, uint32_t flags) {
  ChannelState* state = CheckedChannel(channel);
  if (!state) return GetErrorInfo(nullptr);
  // With single shot forced, the flag is not set here, and while it is clear each arming Grab asks
  // for one image. The monitor is started in either case.
  if (!state->forceSingleShot) state->continuous = true;
  state->performanceMonitor->StartContinuous();
  // The device may not exist yet at this point; Grab sets the path again when it arms.
  if (m_device) state->performanceMonitor->SetReceptionPath(m_device->GetReceptionPath(channel));
  if (send && !IsMulticastSlave()) {
    // The request-sent flag stays clear: the next grab arms with its own word.
    if (SendRequest(channel, ControlWord(channel, 0, true, true, flags)) != QV_RESULT_OK) {
      return SetErrorInfo(*m_device);
    }
  }
  return QV_RESULT_OK;
}

uint32_t QvGrabber::StopContinuous(const QvChannel& channel) {
  ChannelState* state = CheckedChannel(channel);
  if (!state) return GetErrorInfo(nullptr);
  state->continuous = false;
  state->performanceMonitor->StopContinuous();
  SendStopRequest(channel);
  // Cleared whatever the stop request returned, so the next Grab flushes, unless told not to, and
  // arms with a fresh word.
  state->requestSent = false;
  return QV_RESULT_OK;
}
