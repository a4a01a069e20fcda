/*
 * Passes the work of a data channel to the filter driver through a driver link that several
 * channels can hold together. The owning link opens and connects that driver in Connect; a sharing
 * link only marks itself connected, so the owner has to connect first. Requests go out under the
 * shared gate, and a reception ends in a completion that signals the caller's event. Time-outs are
 * also kept in the base class.
 */
#include "DataLinkFilter.h"

#include <cstring>
#include <vector>

#include "CmdLinkDrv.h"
#include "DataLinkDriverRecords.h"
#include "DataReceiverSetting.h"
#include "DriverSharedMemory.h"
#include "QvErrorInfo.h"
#include "QvGateHold.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"

// A link made here has one holder, so this object owns it. One passed in by DataLinkList is still
// held by an earlier filter link, so the count is above 1 and this object is no owner. m_driver
// must stay declared before m_owner, because the count is read from it during initialisation.
DataLinkFilter::DataLinkFilter(uint32_t channelId, CmdLink* /*commandLink: the filter driver needs none*/,
                               std::shared_ptr<FilterDriverLink> shared)
    : DataLink(channelId),
      m_driver(shared ? std::move(shared) : std::make_shared<FilterDriverLink>()),
      m_owner(m_driver.use_count() == 1) {}

DataLinkFilter::~DataLinkFilter() = default;

void DataLinkFilter::SendTimeout(int index, uint32_t ms) {
  uint8_t record[qv::data::TIMEOUT_RECORD_SIZE];
  qv::data::BuildTimeoutRecord(record, index, ms);
  QvGateHold hold(m_driver->gate);
  // Before the driver is open the value is only kept in the base class. DataLinkList applies
  // time-outs after Connect, when the driver can take them.
  if (m_driver->driver.IsOpen()) {
    m_driver->driver.IoControl(IOCTL_SET_TIMEOUTS, record, sizeof(record), nullptr, 0, nullptr, nullptr, false);
  }
}

uint32_t DataLinkFilter::SetFirstPacketTimeout(uint32_t ms) {
  DataLink::SetFirstPacketTimeout(ms);
  SendTimeout(1, ms);
  return 0;
}

uint32_t DataLinkFilter::SetPacketTimeout(uint32_t ms) {
  DataLink::SetPacketTimeout(ms);
  SendTimeout(2, ms);
  return 0;
}

uint32_t DataLinkFilter::SetRequestTimeout(uint32_t ms) {
  DataLink::SetRequestTimeout(ms);
  SendTimeout(3, ms);
  return 0;
}

void DataLinkFilter::Connect(const QvAdapterID& adapter, const char* address) {
  // DataLinkList stores a link only after its Connect has returned, so a sharing link finds the
  // driver already opened and connected.
  if (m_owner) {
    QvGateHold hold(m_driver->gate);
    m_driver->driver.OpenByName(adapter);
    uint8_t record[CmdLinkDrv::CONNECT_RECORD_SIZE];
    CmdLinkDrv::BuildConnectRecord(address ? address : "", std::string(), false, record);
    uint8_t answer[4] = {};
    uint32_t returned = 0;
    m_driver->driver.IoControl(IOCTL_CONNECT, record, sizeof(record), answer, sizeof(answer), &returned, nullptr, true);
  }
  m_connected = true;
}

uint32_t DataLinkFilter::ReceiveImage(void* buffer, uint32_t size, QvResultEvent* event, DriverSharedMemory* record,
                                      bool passBadImages, bool noResend, const DataReceiverSetting* setting) {
  std::shared_ptr<DriverSharedMemory> own;
  if (!record) {
    own = std::make_shared<DriverSharedMemory>();
    record = own.get();
  }
  std::vector<uint8_t> input;
  uint32_t code;
  // Two request forms exist. Without resends the 296-byte record carries a full setting with gaps
  // accepted; with resends the 28-byte record carries only the bad-image switch, and the caller's
  // setting is not used.
  if (noResend) {
    DataReceiverSetting s = setting ? *setting : DataReceiverSetting::Default(passBadImages);
    s.flags = passBadImages ? s.flags | DataReceiverSetting::FLAG_PASS_BAD_IMAGES
                            : s.flags & ~DataReceiverSetting::FLAG_PASS_BAD_IMAGES;
    s.flags |= DataReceiverSetting::FLAG_ACCEPT_GAPS;
    s.flags &= ~DataReceiverSetting::FLAG_RESEND;
    input.resize(qv::data::DATA_RECEIVE_RECORD_SIZE);
    qv::data::BuildDataReceiveRecord(input.data(), m_channelId, record, buffer, size, s);
    code = IOCTL_DATA_RECEIVE;
  } else {
    input.resize(qv::data::FILTER_DATA_RECEIVE_RECORD_SIZE);
    qv::data::BuildFilterReceiveRecord(input.data(), m_channelId, record, buffer, size, passBadImages);
    code = IOCTL_FILTER_DATA_RECEIVE;
  }
  uint32_t* resultWord = &record->status;
  // Capturing own keeps a record made here alive until the driver is done with it. The status word
  // is read only if the request itself succeeded; otherwise the driver's status is mapped to a
  // result code.
  DriverCompletion completion = [event, own, resultWord](uint32_t status, uint32_t) {
    uint32_t result;
    if (status == 0) {
      result = *resultWord;
    } else {
      std::string text;
      result = LinkDrv::MapStatus(status, text);
    }
    if (event) event->Signal(result);
  };
  try {
    QvGateHold hold(m_driver->gate);
    m_driver->driver.IoControl(code, input.data(), static_cast<uint32_t>(input.size()), nullptr, 0, nullptr, completion,
                               true);
  } catch (const QvErrorInfo& info) {
    // The gate is already released here. Signalling as well as throwing wakes a thread that waits
    // on the event only.
    if (event) event->Signal(info.ResultCode);
    throw;
  }
  return 0;
}

void DataLinkFilter::AbortReceive() {
  uint8_t input[qv::data::ABORT_RECORD_SIZE] = {};
  PutLE32(input, m_channelId);
  QvGateHold hold(m_driver->gate);
  m_driver->driver.IoControl(IOCTL_DATA_ABORT, input, sizeof(input), nullptr, 0, nullptr, nullptr, false);
}

void DataLinkFilter::SendData(const void* data, uint32_t size) {
  std::vector<uint8_t> input(4 + size);
  PutLE32(input.data(), m_channelId);
  // With size 0 the request is the channel number alone, and data may be null.
  if (size) std::memcpy(input.data() + 4, data, size);
  QvGateHold hold(m_driver->gate);
  m_driver->driver.IoControl(IOCTL_DATA_SEND, input.data(), static_cast<uint32_t>(input.size()), nullptr, 0, nullptr,
                             nullptr, true);
}
