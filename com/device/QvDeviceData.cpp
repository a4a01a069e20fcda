// Data-channel operations of the device: the public door to the channels'
// data links.

#include "DataLink.h"
#include "DataLinkDrv.h"
#include "DataLinkList.h"
#include "DataReceiverSetting.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"

namespace {

constexpr uint32_t kAcquisitionControlAddress = 0x1C;
// 14 bytes are 6 of header (command, flags, 2 of id, 2 of length), 4 of address and 4 of control
// word.
constexpr uint32_t kControlPacketSize = 14;

// Every data operation accepts these states (receptions only the last).
constexpr uint32_t kPortSetOrConnected = LINK_STATE_PORT_SET | LINK_STATE_CONNECTED;

// A reception that is refused signals the caller's event with the code it
// returns, as a failure inside the data link does: a caller that waits on
// the event learns the outcome whichever way the request ended.
uint32_t SignalRefusal(QvResultEvent* event, uint32_t code) {
  // Success is not signalled here, since the event then belongs to the reception still under way.
  // A null event is allowed.
  if (code != QV_RESULT_OK && event) event->Signal(code);
  return code;
}

}  // namespace

// Builds a register write by hand and sends it through the channel's own data link. Nothing is
// returned, so a failure can reach the caller only as an exception, which the receive methods
// catch.
void QvDevice::SendControlWord(DataLink& link, uint32_t controlWord) {
  const uint16_t id = GetNextRequestID();
  // Multi-byte fields go out low byte first: id 0x1234 becomes 34 12, and control word 0x00000102
  // becomes 02 01 00 00. The address is cut to its low byte, which is enough for 0x1C but not for
  // an address above 0xFF.
  const uint8_t packet[kControlPacketSize] = {
      9,  // module command
      1,  // request flags
      static_cast<uint8_t>(id),
      static_cast<uint8_t>(id >> 8),
      4,  // payload length
      0,
      static_cast<uint8_t>(kAcquisitionControlAddress),
      0,
      0,
      0,
      static_cast<uint8_t>(controlWord),
      static_cast<uint8_t>(controlWord >> 8),
      static_cast<uint8_t>(controlWord >> 16),
      static_cast<uint8_t>(controlWord >> 24),
  };
  link.SendData(packet, kControlPacketSize);
}

// A plain query outside RunOperation: it records no error, and whatever stands in the way, be it
// command-only mode, a missing list, a bad channel or an exception, gives an empty text.
std::string QvDevice::GetReceptionPath(const QvChannel& channel) const {
  const unsigned short id = channel.GetID();
  if (m_commandOnly || m_dataLinks == nullptr || id >= GetChannelCount()) return {};
  try {
    return m_dataLinks->GetLink(id, false)->GetReceptionPathText();
  } catch (...) {
    return {};
  }
}

// Follows the same pattern as GetReceptionPath. A result of 0 can therefore mean that no packet
// was dropped or that there was no link to ask.
uint64_t QvDevice::GetDroppedPackets(const QvChannel& channel) const {
  const unsigned short id = channel.GetID();
  if (m_commandOnly || m_dataLinks == nullptr || id >= GetChannelCount()) return 0;
  try {
    return m_dataLinks->GetLink(id, false)->GetDroppedPackets();
  } catch (...) {
    return 0;
  }
}

// The channel number is checked before the operation starts. The mode check sits inside it, ahead
// of the first use of m_dataLinks.
uint32_t QvDevice::FlushData(const QvChannel& channel) {
  const unsigned short id = channel.GetID();
  if (id >= GetChannelCount()) return Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return RunOperation(kPortSetOrConnected, true, LINK_STATE_CLOSED, [&]() -> uint32_t {
    if (m_commandOnly) return Fail("This mode does not support data operation", QV_RESULT_STATE_ERROR, __LINE__);
    m_dataLinks->GetLink(id, false)->Flush();
    return QV_RESULT_OK;
  });
}

uint32_t QvDevice::ReceiveData(const QvChannel& channel, void* buffer, unsigned int size, QvResultEvent* event,
                               DriverSharedMemory* shared, uint32_t* controlWord, uint32_t flags) {
  // A null setting means that the caller has no receiver settings of its own to pass.
  return ReceiveData(channel, buffer, size, event, shared, controlWord, flags, nullptr);
}

// Hands the buffer to the channel's link, then sends the control word if there is one, then lets
// the link follow up. The event must be signalled once for each failed request, either in the
// catch block below or by SignalRefusal at the end, and the signalled flag decides which.
uint32_t QvDevice::ReceiveData(const QvChannel& channel, void* buffer, unsigned int size, QvResultEvent* event,
                               DriverSharedMemory* shared, uint32_t* controlWord, uint32_t flags,
                               const DataReceiverSetting* setting) {
  const unsigned short id = channel.GetID();
  if (id >= GetChannelCount())
    return SignalRefusal(event, Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__));
  bool signalled = false;
  const uint32_t result = RunOperation(LINK_STATE_CONNECTED, true, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    if (m_commandOnly) return Fail("This mode does not support data operation", QV_RESULT_STATE_ERROR, __LINE__);
    try {
      DataLink* link = m_dataLinks->GetLink(id, false);
      // The reception is requested before the control word is sent, so an image that the word sets
      // off finds its buffer waiting. Swapping the two steps could lose the start of the image.
      link->ReceiveImage(buffer, size, event, shared, (flags & FLAG_BAD_IMAGE_PASSTHROUGH) != 0,
                         (flags & FLAG_NO_RESEND_PACKETS) != 0, setting);
      // A multicast slave listens without sending the control word. A null pointer means a
      // reception without one.
      if (!IsMulticastSlave() && controlWord) {
        try {
          SendControlWord(*link, *controlWord);
        } catch (...) {
          // The image will not come: the reception goes, so that the event
          // is signalled once, with this failure.
          link->WithdrawReceive(event);
          throw;
        }
      }
      link->AfterReceiveRequest();
    } catch (const QvErrorInfo& e) {
      // The link's code goes to the event here, and the exception continues so that RunOperation
      // deals with it as with other failures. The flag keeps the last line of the method from
      // signalling a second time.
      if (event) event->Signal(e.ResultCode);
      signalled = true;
      throw;
    }
    return QV_RESULT_OK;
  });
  // In command-only mode, for example, Fail returns a code without throwing. The flag is still
  // false, so SignalRefusal passes that code to the event.
  return signalled ? result : SignalRefusal(event, result);
}

// The variant for links that run through the driver: the target is named by an index instead of a
// pointer. The index may equal indexBound, so the bound is inclusive: with a bound of 3, indices 0
// to 3 pass.
uint32_t QvDevice::ReceiveDataToHighMemory(const QvChannel& channel, uint32_t size, uint32_t index, uint32_t indexBound,
                                           QvResultEvent* event, uint32_t* result, uint32_t* controlWord) {
  const unsigned short id = channel.GetID();
  if (id >= GetChannelCount())
    return SignalRefusal(event, Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__));
  if (size == 0) return SignalRefusal(event, Fail("Invalid buffer size", QV_RESULT_INVALID_ARGUMENT, __LINE__));
  if (index > indexBound)
    return SignalRefusal(event, Fail("Invalid buffer index", QV_RESULT_INVALID_ARGUMENT, __LINE__));
  // There is no event to signal here, so the code is simply returned. The checks above may run
  // with a null event because SignalRefusal tolerates one.
  if (!event) return Fail("No event", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  bool signalled = false;
  const uint32_t code = RunOperation(LINK_STATE_CONNECTED, true, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    if (m_commandOnly) return Fail("This mode does not support data operation", QV_RESULT_STATE_ERROR, __LINE__);
    try {
      DataLink* link = m_dataLinks->GetLink(id, false);
      // High memory needs the driver's link class. Other link types give null here, and the
      // refusal reaches the event through SignalRefusal because nothing has been signalled yet.
      auto* driverLink = dynamic_cast<DataLinkDrv*>(link);
      if (!driverLink) {
        return Fail("You need to connect using the driver", QV_RESULT_NOT_SUPPORTED, __LINE__);
      }
      driverLink->ReceiveToHighMemory(size, index, indexBound, event, result);
      if (!IsMulticastSlave() && controlWord) SendControlWord(*link, *controlWord);
      link->AfterReceiveRequest();
    } catch (const QvErrorInfo& e) {
      event->Signal(e.ResultCode);
      signalled = true;
      throw;
    }
    return QV_RESULT_OK;
  });
  return signalled ? code : SignalRefusal(event, code);
}

// Sending is accepted as soon as the port is set, whereas the receive methods require a connected
// link.
uint32_t QvDevice::SendData(const QvChannel& channel, const void* data, unsigned int size) {
  const unsigned short id = channel.GetID();
  if (id >= GetChannelCount()) return Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return RunOperation(kPortSetOrConnected, true, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    if (m_commandOnly) return Fail("This mode does not support data operation", QV_RESULT_STATE_ERROR, __LINE__);
    m_dataLinks->GetLink(id, false)->SendData(data, size);
    return QV_RESULT_OK;
  });
}

// Acts on the whole channel: no event or buffer is named, so a single reception cannot be picked
// out.
uint32_t QvDevice::AbortReceiveData(const QvChannel& channel) {
  const unsigned short id = channel.GetID();
  if (id >= GetChannelCount()) return Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return RunOperation(kPortSetOrConnected, true, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    if (m_commandOnly) return Fail("This mode does not support data operation", QV_RESULT_STATE_ERROR, __LINE__);
    m_dataLinks->GetLink(id, false)->AbortReceive();
    return QV_RESULT_OK;
  });
}
