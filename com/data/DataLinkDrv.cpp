/*
 * Turns receptions, aborts, time-outs and channel data into control requests on the command link's
 * driver handle; this link opens no handle of its own. Each request is sent under the command
 * link's gate, so it takes turns with whatever else holds that gate. A reception ends in a
 * completion that signals the caller's event, while the other requests carry no completion. The
 * command link has to be connected before Connect is called and has to stay alive while requests
 * are made.
 */
#include "DataLinkDrv.h"

#include <cstring>
#include <memory>
#include <vector>

#include "CmdLinkDrv.h"
#include "DataLinkDriverRecords.h"
#include "DataReceiverSetting.h"
#include "DriverSharedMemory.h"
#include "LinkDrv.h"
#include "QvErrorInfo.h"
#include "QvGateHold.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"

using namespace qv::data;

namespace {
constexpr const char* kModule = "DataLinkDrv";

// Issues one asynchronous reception. The driver leaves the image's result in
// the record's status; a request that fails later carries the driver's status.
void IssueReception(LinkDrv& driver, QvGate& gate, uint32_t code, const uint8_t* input, uint32_t inputLength,
                    QvResultEvent* event, std::shared_ptr<DriverSharedMemory> ownRecord, uint32_t* resultWord) {
  // This may run long after ReceiveImage has returned. The captured ownRecord keeps a record made
  // there alive until then; a caller's own record, its result word and the event must be kept
  // valid by the caller.
  DriverCompletion completion = [event, ownRecord, resultWord](uint32_t status, uint32_t) {
    uint32_t result;
    if (status == 0) {
      // The word is read only once the driver reports status 0; without a word the event gets 0.
      result = resultWord ? *resultWord : 0;
    } else {
      std::string text;
      result = LinkDrv::MapStatus(status, text);
    }
    if (event) event->Signal(result);
  };
  try {
    QvGateHold hold(gate);
    driver.IoControl(code, input, inputLength, nullptr, 0, nullptr, completion, true);
  } catch (const QvErrorInfo& info) {
    // The hold ended with the try block, so the gate is free when the event is signalled. The
    // error is also thrown on: a thread waiting on the event wakes up, and the caller of the
    // reception learns of the failure too.
    if (event) event->Signal(info.ResultCode);
    throw;
  }
}

}  // namespace

DataLinkDrv::DataLinkDrv(uint32_t channelId, CmdLinkDrv* commandLink)
    : DataLink(channelId), m_commandLink(commandLink) {}

DataLinkDrv::~DataLinkDrv() = default;

uint32_t DataLinkDrv::SendTimeout(int index, uint32_t ms) {
  uint8_t record[TIMEOUT_RECORD_SIZE];
  BuildTimeoutRecord(record, index, ms);
  QvGateHold hold(m_commandLink->Gate());
  bool ok = m_commandLink->Driver().IoControl(IOCTL_SET_TIMEOUTS, record, sizeof(record), nullptr, 0, nullptr, nullptr,
                                              false);
  return ok ? QV_RESULT_OK : QV_RESULT_DEVICE_ERROR;
}

uint32_t DataLinkDrv::SetFirstPacketTimeout(uint32_t ms) {
  // The base class stores the value first, so the getter returns it even when the driver request
  // then fails.
  DataLink::SetFirstPacketTimeout(ms);
  return SendTimeout(1, ms);
}

uint32_t DataLinkDrv::SetPacketTimeout(uint32_t ms) {
  DataLink::SetPacketTimeout(ms);
  return SendTimeout(2, ms);
}

uint32_t DataLinkDrv::SetRequestTimeout(uint32_t ms) {
  DataLink::SetRequestTimeout(ms);
  return SendTimeout(3, ms);
}

void DataLinkDrv::Connect(const QvAdapterID&, const char*) {
  // The adapter and address are not used: the command link's own connect result decides whether
  // the channel can be used.
  if (m_commandLink->ConnectResult() != 0) {
    throw QvErrorInfo("The device is busy", QV_RESULT_NO_AVAILABLE_DATA, kModule, __LINE__, 0);
  }
  m_connected = true;
}

uint32_t DataLinkDrv::Flush() {
  QvGateHold hold(m_commandLink->Gate());
  // Unlike an abort, this request names no channel.
  m_commandLink->Driver().IoControl(IOCTL_DATA_FLUSH, nullptr, 0, nullptr, 0, nullptr, nullptr, true);
  return 0;
}

uint32_t DataLinkDrv::ReceiveImage(void* buffer, uint32_t size, QvResultEvent* event, DriverSharedMemory* record,
                                   bool passBadImages, bool noResend, const DataReceiverSetting* setting) {
  // Changes are made to a copy, so the caller's setting stays as it was. Both switches override
  // its bits either way: a setting with FLAG_RESEND loses it when noResend is true, and one
  // without it gains it when noResend is false.
  DataReceiverSetting s = setting ? *setting : DataReceiverSetting::Default(passBadImages);
  s.flags = passBadImages ? s.flags | DataReceiverSetting::FLAG_PASS_BAD_IMAGES
                          : s.flags & ~DataReceiverSetting::FLAG_PASS_BAD_IMAGES;
  s.flags |= DataReceiverSetting::FLAG_ACCEPT_GAPS;
  s.flags = noResend ? s.flags & ~DataReceiverSetting::FLAG_RESEND : s.flags | DataReceiverSetting::FLAG_RESEND;
  std::shared_ptr<DriverSharedMemory> own;
  // The request always carries a record address, so one is made here when the caller wants none.
  if (!record) {
    own = std::make_shared<DriverSharedMemory>();
    record = own.get();
  }
  uint8_t input[DATA_RECEIVE_RECORD_SIZE];
  BuildDataReceiveRecord(input, m_channelId, record, buffer, size, s);
  IssueReception(m_commandLink->Driver(), m_commandLink->Gate(), IOCTL_DATA_RECEIVE, input, sizeof(input), event, own,
                 &record->status);
  return 0;
}

void DataLinkDrv::ReceiveToHighMemory(uint32_t size, uint32_t index, uint32_t indexBound, QvResultEvent* event,
                                      uint32_t* result) {
  uint8_t input[HIGHMEM_RECEIVE_RECORD_SIZE];
  PutLE32(input, m_channelId);
  PutLE32(input + 4, size);
  PutLE32(input + 8, index);
  PutLE32(input + 12, indexBound);
  IssueReception(m_commandLink->Driver(), m_commandLink->Gate(), IOCTL_DATA_RECEIVE_HIGHMEM, input, sizeof(input),
                 event, nullptr, result);
}

void DataLinkDrv::AbortReceive() {
  uint8_t input[ABORT_RECORD_SIZE] = {};
  PutLE32(input, m_channelId);
  QvGateHold hold(m_commandLink->Gate());
  m_commandLink->Driver().IoControl(IOCTL_DATA_ABORT, input, sizeof(input), nullptr, 0, nullptr, nullptr, true);
}

void DataLinkDrv::SendData(const void* data, uint32_t size) {
  std::vector<uint8_t> input(4 + size);
  PutLE32(input.data(), m_channelId);
  // An empty block sends just the four channel bytes, and memcpy is not handed a data pointer that
  // may be null.
  if (size) std::memcpy(input.data() + 4, data, size);
  QvGateHold hold(m_commandLink->Gate());
  m_commandLink->Driver().IoControl(IOCTL_DATA_SEND, input.data(), static_cast<uint32_t>(input.size()), nullptr, 0,
                                    nullptr, nullptr, true);
}
