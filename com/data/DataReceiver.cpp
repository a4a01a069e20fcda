#include "DataReceiver.h"

#include "ByteOrder.h"

#include <algorithm>
#include <cstring>

#include "QvResultCode.h"
#include "RequestManager.h"

DataReceiver::DataReceiver(uint32_t channelId, RequestManager* manager)
    : m_manager(manager),
      m_slots{&m_storage0, &m_storage1, &m_storage2, &m_storage3},
      m_storage0(channelId),
      m_storage1(channelId),
      m_storage2(channelId),
      m_storage3(channelId) {}

void DataReceiver::SetRetryEngine(RetryEngine* engine) {
  for (Request* r : m_slots) r->retryList.SetRetryEngine(engine);
}

void DataReceiver::SetClock(Timeout::Clock clock) {
  for (Request* r : m_slots) {
    r->firstPacketTimer.SetClock(clock);
    r->packetTimer.SetClock(clock);
    r->resendTimer.SetClock(clock);
    r->requestTimer.SetClock(clock);
  }
}

int DataReceiver::CompareImageIDs(uint32_t a, uint32_t b) {
  uint32_t d = a - b;
  if (d == 0) return 0;
  if (d < 0x80000000u) return 1;
  if (d > 0x80000000u) return -1;
  return a < b ? 1 : -1;
}

void DataReceiver::AddRequest(DriverSharedMemory* record, uint8_t* buffer, uint32_t size, QvResultEvent* event,
                              bool passBadImages) {
  DataReceiverSetting setting = DataReceiverSetting::Default(passBadImages);
  AddRequest(record, buffer, size, event, &setting);
}

void DataReceiver::AddRequest(DriverSharedMemory* record, uint8_t* buffer, uint32_t size, QvResultEvent* event,
                              const DataReceiverSetting* setting) {
  if (m_activeCount >= MAX_REQUESTS) {
    m_manager->RequestDone(event, QV_RESULT_OVERFLOW, 0);
    return;
  }
  Request& r = *m_slots[(m_oldest + m_activeCount) % MAX_REQUESTS];

  // Timer durations; the computed ones use the packet size learned so far.
  uint32_t payload = m_payloadBytesPerPacket ? m_payloadBytesPerPacket : UNKNOWN_PACKET_PAYLOAD;
  uint32_t packetCount = size / payload;
  uint32_t firstPacket = m_firstPacketTimeout;
  if (firstPacket == 0) {
    uint64_t estimate = static_cast<uint64_t>(packetCount) * ((payload + 60) / 100) / 1000;
    firstPacket = estimate < m_requestTimeout ? m_requestTimeout - static_cast<uint32_t>(estimate) : 0;
  }
  uint32_t packetTimeout = m_packetTimeout;
  if (packetTimeout == 0) {
    packetTimeout = packetCount ? std::max<uint32_t>(m_requestTimeout / packetCount, 20) : m_requestTimeout;
  }
  r.firstPacketTimer.SetDuration(firstPacket);
  r.packetTimer.SetDuration(packetTimeout);
  r.resendTimer.SetDuration(std::min(m_resendWait, packetTimeout));
  r.requestTimer.SetDuration(m_requestTimeout);

  if (setting) {
    r.setting = *setting;
    if (r.setting.copyStepCount == 0) {
      r.copier = &r.directCopier;
    } else if (r.byteCopier.Accepts(r.setting)) {
      r.copier = &r.byteCopier;
    } else {
      r.setting.copyStepCount = 0;
      r.copier = &r.directCopier;
    }
  } else {
    r.setting = DataReceiverSetting::Default(false);
    r.copier = &r.directCopier;
  }

  SetState(r, STATE_WAIT_FIRST_PACKET);
  r.copier->Setup(buffer, size, size, &r.setting);
  r.event = event;
  r.record = record ? record : &r.ownRecord;
  ClearDriverSharedMemory(*r.record);
  r.record->status = QV_RESULT_OPERATION_PENDING;
  ++m_activeCount;
}

void DataReceiver::SetState(Request& r, State state) {
  r.state = state;
  switch (state) {
    case STATE_WAIT_FIRST_PACKET:
      r.event = nullptr;
      r.firstPacketTimer.Restart();
      r.requestTimer.Restart();
      [[fallthrough]];
    case STATE_WAIT_IMAGE_START:
      r.imageId = 0;
      [[fallthrough]];
    case STATE_RECEIVING:
      r.nextExpected = 0;
      r.packetTimer.Restart();
      r.resendTimer.Restart();
      r.retryList.Reset(r.setting.retryListSize);
      r.restFirst = r.restEnd = 0;
      break;
    default:
      break;
  }
}

uint32_t DataReceiver::LastValidPacket(const Request& r, uint32_t payloadLength) const {
  uint64_t wire = static_cast<uint64_t>(r.copier->GetWireSize()) + TRAILER_SIZE;
  uint64_t packets = (wire + payloadLength - 1) / payloadLength;
  return static_cast<uint32_t>(std::min<uint64_t>(packets - 1, UINT32_MAX));
}

bool DataReceiver::HandlePacket(const uint8_t* datagram, uint32_t length) {
  if (length <= HEADER_SIZE) return true;
  return HandlePacket(datagram, datagram + HEADER_SIZE, length - HEADER_SIZE);
}

bool DataReceiver::HandlePacket(const uint8_t* header, const uint8_t* payload, uint32_t payloadLength) {
  // A datagram without payload would leave the packet size at zero, and a
  // length field that claims more than the datagram holds would read beyond
  // it: both are dropped, as is a trailer packet too short for its trailer.
  if (payloadLength == 0) return true;
  if (m_activeCount == 0) return false;
  Packet p;
  p.type = header[0];
  p.flags = header[1];
  p.number = GetLE16(header + 2);
  p.length = GetLE16(header + 4);
  p.imageId = GetLE32(header + 6);
  p.payload = payload;
  p.payloadLength = payloadLength;
  bool usesLength = p.type == 1 || (p.flags & PACKET_FLAG_LAST);
  if (usesLength && p.length > p.payloadLength) return true;
  if (p.type == 1 && (p.flags & PACKET_FLAG_LAST) && p.length < TRAILER_SIZE) return true;
  return Dispatch(p);
}

bool DataReceiver::Dispatch(const Packet& packet) {
  uint32_t index = 0;
  while (index < m_activeCount) {
    switch (OfferPacket(index, packet)) {
      case KEPT:
        return true;
      case PASS_ON:
        ++index;
        break;
      case DISPATCH_AGAIN:
        index = 0;
        break;
    }
  }
  return false;
}

DataReceiver::Offer DataReceiver::OfferPacket(uint32_t index, const Packet& p) {
  Request& r = Slot(index);
  const bool error = p.flags & PACKET_FLAG_ERROR;
  switch (r.state) {
    case STATE_WAIT_FIRST_PACKET:
      if (p.number > LastValidPacket(r, p.payloadLength)) return KEPT;
      if (IsRecentImage(p.imageId)) {
        // A late or repeated packet of an image this receiver has already
        // taken: it starts no new image.
        r.record->ignoredPacketCount++;
        UpdateRecord(r);
        return KEPT;
      }
      if (p.number > 0) {
        if (m_haveNewestImage && p.imageId == m_newestImage + 1 && m_payloadBytesPerPacket != 0) {
          // The image right after the last one began without its first
          // packets: they are asked for again rather than the image lost.
          SetState(r, STATE_RECEIVING);
          r.imageId = p.imageId;
          NoteImage(p.imageId);
          if (!ProcessInOrder(index, p)) UpdateRecord(r);
          return KEPT;
        }
        // The start of this image was missed: wait for the next one.
        SetState(r, STATE_WAIT_IMAGE_START);
        r.imageId = p.imageId;
        NoteImage(p.imageId);
        r.record->startPacketCount++;
        UpdateRecord(r);
        return KEPT;
      }
      m_payloadBytesPerPacket = p.payloadLength;
      SetState(r, STATE_RECEIVING);
      r.imageId = p.imageId;
      NoteImage(p.imageId);
      r.nextExpected = 1;
      {
        uint32_t code = 0;
        bool finished = PlacePacket(r, p, code);
        if (!FinishPlacement(index, finished, code)) UpdateRecord(r);
      }
      return KEPT;

    case STATE_WAIT_IMAGE_START: {
      int c = CompareImageIDs(p.imageId, r.imageId);
      if (c <= 0) {
        r.record->startPacketCount++;
        UpdateRecord(r);
        return KEPT;
      }
      if (p.number > LastValidPacket(r, p.payloadLength)) return KEPT;
      if (error) {
        Complete(index, QV_RESULT_IMAGE_ERROR);
        return KEPT;
      }
      if (p.number > 0 && (p.flags & PACKET_FLAG_LAST)) {
        // The last packet is short: it tells nothing of the packet size, and
        // without one known it cannot be placed.
        if (m_payloadBytesPerPacket == 0) return KEPT;
      } else {
        m_payloadBytesPerPacket = p.payloadLength;
      }
      SetState(r, STATE_RECEIVING);
      r.imageId = p.imageId;
      NoteImage(p.imageId);
      if (!ProcessInOrder(index, p)) UpdateRecord(r);
      return KEPT;
    }

    case STATE_RECEIVING:
    case STATE_WAIT_RESEND: {
      int c = CompareImageIDs(p.imageId, r.imageId);
      if (c < 0) {
        r.record->ignoredPacketCount++;
        UpdateRecord(r);
        return KEPT;
      }
      if (c > 0) {
        r.record->ignoredPacketCount++;
        if (r.state == STATE_WAIT_RESEND) {
          UpdateRecord(r);
          return PASS_ON;
        }
        // A newer image while this one is still coming: its tail is lost.
        r.state = STATE_WAIT_RESEND;
        if (!(r.setting.flags & DataReceiverSetting::FLAG_RESEND_ON_NEW_IMAGE)) {
          Complete(index, QV_RESULT_TIMEOUT);
          return DISPATCH_AGAIN;
        }
        if (!RequestMissingTail(index)) return DISPATCH_AGAIN;
        return PASS_ON;
      }
      if (p.number > LastValidPacket(r, m_payloadBytesPerPacket)) return KEPT;
      if (error) {
        Complete(index, QV_RESULT_IMAGE_ERROR);
        return KEPT;
      }
      r.packetTimer.Restart();
      r.resendTimer.Restart();
      bool completed = r.state == STATE_RECEIVING ? ProcessInOrder(index, p) : ProcessResent(index, p);
      if (!completed) UpdateRecord(r);
      return KEPT;
    }

    case STATE_DONE:
    default:
      return PASS_ON;
  }
}

bool DataReceiver::ProcessInOrder(uint32_t index, const Packet& p) {
  Request& r = Slot(index);
  uint16_t n = r.nextExpected;
  if (p.number < n) return ProcessResent(index, p);
  if (p.number > n) {
    r.record->lostPacketCount += p.number - n;
    if (r.setting.flags & DataReceiverSetting::FLAG_RESEND) {
      if (!AddToRetryList(index, n, static_cast<uint16_t>(p.number - 1))) return true;
    } else if (!(r.setting.flags & DataReceiverSetting::FLAG_ACCEPT_GAPS)) {
      Complete(index, QV_RESULT_MISSING_PACKETS);
      return true;
    }
  }
  r.nextExpected = static_cast<uint16_t>(p.number + 1);
  uint32_t code = 0;
  bool finished = PlacePacket(r, p, code);
  return FinishPlacement(index, finished, code);
}

bool DataReceiver::FinishPlacement(uint32_t index, bool finished, uint32_t code) {
  if (!finished) return false;
  Request& r = Slot(index);
  if (code != 0) {
    Complete(index, code);
    return true;
  }
  if (!r.retryList.IsEmpty()) {
    r.state = STATE_WAIT_RESEND;
    return false;
  }
  Complete(index, QV_RESULT_OK);
  return true;
}

bool DataReceiver::ProcessResent(uint32_t index, const Packet& p) {
  Request& r = Slot(index);
  if (!r.retryList.Remove(p.number)) {
    bool completed = false;
    if (TakeRestPacket(index, p, completed)) return completed;
    r.record->unexpectedResendCount++;
    return false;
  }
  uint32_t code = 0;
  PlacePacket(r, p, code);
  r.record->expectedResendCount++;
  if (code != 0) {
    Complete(index, code);
    return true;
  }
  if (r.retryList.IsEmpty() && HasRest(r)) {
    // Every packet asked for has come: the next part of the rest.
    AskForRest(index);
    return false;
  }
  if (r.state == STATE_WAIT_RESEND && r.retryList.IsEmpty()) {
    Complete(index, QV_RESULT_OK);
    return true;
  }
  return false;
}

bool DataReceiver::TakeRestPacket(uint32_t index, const Packet& p, bool& completed) {
  Request& r = Slot(index);
  if (!HasRest(r) || p.number < r.restFirst || p.number >= r.restEnd) return false;
  const uint32_t skipped = p.number - r.restFirst;
  const uint32_t room = r.retryList.GetCapacity() - 1 - r.retryList.GetCount();
  if (skipped > room) return false;
  if (skipped > 0 &&
      !AddToRetryList(index, static_cast<uint16_t>(r.restFirst), static_cast<uint16_t>(p.number - 1))) {
    completed = true;
    return true;
  }
  r.restFirst = p.number + 1u;
  uint32_t code = 0;
  PlacePacket(r, p, code);
  if (code != 0) {
    Complete(index, code);
    completed = true;
  } else if (r.state == STATE_WAIT_RESEND && r.retryList.IsEmpty() && !HasRest(r)) {
    Complete(index, QV_RESULT_OK);
    completed = true;
  }
  return true;
}

bool DataReceiver::PlacePacket(Request& r, const Packet& p, uint32_t& code) {
  uint64_t offset64 = static_cast<uint64_t>(p.number) * m_payloadBytesPerPacket;
  uint32_t offset = static_cast<uint32_t>(std::min<uint64_t>(offset64, UINT32_MAX));
  const bool last = p.flags & PACKET_FLAG_LAST;
  // Every length is bounded by what the datagram holds.
  uint32_t length = std::min(m_payloadBytesPerPacket, p.payloadLength);
  if (p.type == 0) {
    if (last) {
      r.record->imageId = p.imageId;
      length = p.length;
    }
  } else if (p.type == 1) {
    length = p.length;
    if (last) {
      const uint8_t* t = p.payload + length - TRAILER_SIZE;
      r.record->imageStatus = GetLE32(t);
      r.record->subChannelId = t[4];
      r.record->imageId = GetLE16(t + 6);
      r.record->timestamp = GetLE32(t + 12);
      for (int i = 0; i < 4; ++i) {
        if (GetLE32(t + 16 + 4 * i) != TRAILER_MARKER) code = QV_RESULT_CORRUPTED_IMAGE;
      }
      if (!(r.setting.flags & DataReceiverSetting::FLAG_PASS_BAD_IMAGES) && (r.record->imageStatus & 0x1B)) {
        code = QV_RESULT_IMAGE_ERROR;
      }
      length -= TRAILER_SIZE;
    }
  }
  bool finished = false;
  if (last) {
    r.copier->SetWireEnd(static_cast<uint32_t>(std::min<uint64_t>(offset64 + length, UINT32_MAX)));
    r.state = STATE_WAIT_RESEND;
    finished = true;
  }
  if (length > 0 && offset64 <= UINT32_MAX) {
    bool full = r.copier->Copy(p.payload, length, offset);
    if (p.type == 0 && full) finished = true;
  }
  return finished;
}

bool DataReceiver::AddToRetryList(uint32_t index, uint16_t first, uint16_t last) {
  Request& r = Slot(index);
  r.retryList.SetImage(r.imageId, m_payloadBytesPerPacket);
  if (!r.retryList.AddRange(first, last)) {
    Complete(index, QV_RESULT_MISSING_PACKETS);
    return false;
  }
  return true;
}

bool DataReceiver::RequestMissingTail(uint32_t index) {
  Request& r = Slot(index);
  if (m_payloadBytesPerPacket == 0) {
    Complete(index, QV_RESULT_DEVICE_ERROR);
    return false;
  }
  uint64_t wire = r.copier->GetWireSize();
  uint64_t packets = (wire + m_payloadBytesPerPacket - 1) / m_payloadBytesPerPacket;
  uint32_t last = static_cast<uint32_t>(std::min<uint64_t>(packets ? packets - 1 : 0, 0xFFFF));
  uint32_t next = r.nextExpected;
  if (packets > 0 && last >= next) {
    r.record->lostPacketCount += last - next + 1;
    // More than the list holds is asked for a part at a time: the next part
    // once the answers to the first have come, or once the device has been
    // silent for a resend wait. An image of 65536 packets whose stream
    // stopped early keeps its rest this way.
    r.restFirst = next;
    r.restEnd = last + 1;
    r.retryList.SetImage(r.imageId, m_payloadBytesPerPacket);
    AskForRest(index);
    r.nextExpected = static_cast<uint16_t>(last + 1);
  }
  UpdateRecord(r);
  return true;
}

void DataReceiver::AskForRest(uint32_t index) {
  Request& r = Slot(index);
  const uint32_t room = r.retryList.GetCapacity() - 1 - r.retryList.GetCount();
  const uint32_t count = std::min(room, r.restEnd - r.restFirst);
  if (count == 0) return;
  const uint32_t first = r.restFirst;
  r.restFirst += count;
  // The room was counted: the range fits.
  AddToRetryList(index, static_cast<uint16_t>(first), static_cast<uint16_t>(first + count - 1));
}

uint32_t DataReceiver::ReceivedSize(const Request& r) const {
  // The packets of the list all lie in front of the rest not asked for yet.
  uint16_t lowest = r.retryList.GetLowest();
  uint32_t k = !r.retryList.IsEmpty() ? lowest : HasRest(r) ? r.restFirst : r.nextExpected;
  uint64_t w = static_cast<uint64_t>(k) * m_payloadBytesPerPacket;
  uint32_t output =
      w <= r.copier->GetWireSize() ? r.copier->ToOutput(static_cast<uint32_t>(w)) : r.copier->GetExpectedOutputSize();
  return std::min(output, r.copier->GetBufferSize());
}

void DataReceiver::UpdateRecord(Request& r) {
  uint32_t size = 0;
  if (r.state == STATE_RECEIVING || r.state == STATE_WAIT_RESEND) size = ReceivedSize(r);
  StoreRecordSize(*r.record, size);
  r.record->status = QV_RESULT_OPERATION_PENDING;
}

void DataReceiver::Complete(uint32_t index, uint32_t result) {
  Request& r = Slot(index);
  // The size is taken before the retry list is emptied, so that a failed
  // image reports what arrived without a gap.
  uint32_t size = result == QV_RESULT_OK
                      ? std::min(r.copier->GetExpectedOutputSize(), r.copier->GetBufferSize())
                      : (r.state == STATE_RECEIVING || r.state == STATE_WAIT_RESEND ? ReceivedSize(r) : 0);
  r.retryList.Reset(RetryList::MAX_CAPACITY);
  r.restFirst = r.restEnd = 0;
  StoreRecordSize(*r.record, size);
  r.record->status = result;
  if (index != 0) {
    r.state = STATE_DONE;
    return;
  }
  // The oldest leaves, and with it every request behind it that has already
  // finished, in order.
  for (;;) {
    Request& done = Slot(0);
    QvResultEvent* event = done.event;
    uint32_t status = done.record->status;
    uint32_t recordSize = done.record->size;
    done.state = STATE_DONE;
    done.event = nullptr;
    m_oldest = (m_oldest + 1) % MAX_REQUESTS;
    --m_activeCount;
    m_manager->RequestDone(event, status, recordSize);
    if (m_activeCount == 0 || Slot(0).state != STATE_DONE) break;
  }
  // The new oldest's image could not begin before the images ahead of it
  // had come, up to three of them: its first-packet and request time-outs
  // count from now, when its turn comes, not from when it was armed (a
  // request armed behind three images of 16 MiB would otherwise have waited
  // beyond a first-packet time-out of 500 ms before its image was due).
  if (m_activeCount > 0) {
    Request& next = Slot(0);
    next.firstPacketTimer.Restart();
    next.requestTimer.Restart();
  }
}

void DataReceiver::NoteImage(uint32_t imageId) {
  if (!m_haveNewestImage || CompareImageIDs(imageId, m_newestImage) > 0) {
    m_newestImage = imageId;
    m_haveNewestImage = true;
  }
}

bool DataReceiver::IsRecentImage(uint32_t imageId) const {
  return m_haveNewestImage && m_newestImage - imageId < RECENT_IMAGE_WINDOW;
}

void DataReceiver::RestartAllTimers() {
  for (uint32_t i = 0; i < m_activeCount; ++i) {
    Request& r = Slot(i);
    r.firstPacketTimer.Restart();
    r.packetTimer.Restart();
    r.resendTimer.Restart();
    r.requestTimer.Restart();
  }
}

uint32_t DataReceiver::PlanNextPackets(Planned* plan, uint32_t count) const {
  const uint32_t payload = m_payloadBytesPerPacket;
  if (payload == 0 || count == 0) return 0;
  uint32_t planned = 0;
  // Packets first..last of a request's image; all but the last, which is
  // short and carries the trailer, have a place.
  auto add = [&](const Request& r, uint32_t imageId, uint32_t first) {
    const uint64_t wire = std::min(r.copier->GetWireSize(), r.copier->GetBufferSize());
    const uint64_t packets = (wire + payload - 1) / payload;
    if (packets == 0) return false;
    const uint64_t last = packets - 1;
    for (uint64_t n = first; n <= last && planned < count; ++n) {
      plan[planned++] = {imageId, static_cast<uint32_t>(n),
                         n < last ? r.directCopier.GetOutput() + n * payload : nullptr};
    }
    return true;
  };
  auto plain = [](const Request& r) { return r.copier == &r.directCopier; };
  uint32_t index = m_activeCount;
  for (uint32_t i = m_activeCount; i-- > 0;) {
    if (Slot(i).state == STATE_RECEIVING) {
      index = i;
      break;
    }
  }
  uint32_t nextImage;
  uint32_t waiting;
  if (index < m_activeCount) {
    const Request& r = Slot(index);
    if (!plain(r) || !add(r, r.imageId, r.nextExpected)) return 0;
    nextImage = r.imageId + 1;
    waiting = index + 1;
  } else {
    // Between images: the oldest request that waits for its first packet
    // takes the image after the newest one taken.
    if (!m_haveNewestImage) return 0;
    nextImage = m_newestImage + 1;
    waiting = 0;
    while (waiting < m_activeCount && Slot(waiting).state != STATE_WAIT_FIRST_PACKET) ++waiting;
  }
  if (waiting < m_activeCount && Slot(waiting).state == STATE_WAIT_FIRST_PACKET && plain(Slot(waiting)))
    add(Slot(waiting), nextImage, 0);
  return planned;
}

uint32_t DataReceiver::GetWantedPackets() const {
  const uint32_t payload = m_payloadBytesPerPacket;
  if (payload == 0) return UINT32_MAX;
  uint64_t wanted = 0;
  for (uint32_t i = 0; i < m_activeCount; ++i) {
    const Request& r = Slot(i);
    const uint64_t packets = static_cast<uint64_t>(LastValidPacket(r, payload)) + 1;
    switch (r.state) {
      case STATE_DONE:
        break;
      case STATE_RECEIVING:
        wanted += packets - std::min<uint64_t>(r.nextExpected, packets);
        break;
      case STATE_WAIT_FIRST_PACKET:
        wanted += packets;
        break;
      default:
        return UINT32_MAX;
    }
  }
  return static_cast<uint32_t>(std::min<uint64_t>(wanted, UINT32_MAX));
}

void DataReceiver::CheckTimeouts() {
  if (m_activeCount == 0) return;
  Request& r = Slot(0);
  const uint32_t flags = r.setting.flags;
  uint32_t active = m_activeCount;
  switch (r.state) {
    case STATE_WAIT_FIRST_PACKET:
    case STATE_WAIT_IMAGE_START:
      if (r.firstPacketTimer.IsExpired()) {
        // Nothing came: the device may start its image ids anew.
        m_haveNewestImage = false;
        Complete(0, QV_RESULT_TIMEOUT);
      }
      break;
    case STATE_RECEIVING:
      if (!r.packetTimer.IsExpired()) break;
      if (m_payloadBytesPerPacket == 0) {
        Complete(0, QV_RESULT_INTERNAL_ERROR);
      } else if (!(flags & DataReceiverSetting::FLAG_RESEND_ON_PACKET_TIMEOUT)) {
        Complete(0, QV_RESULT_TIMEOUT);
      } else {
        r.state = STATE_WAIT_RESEND;
        if (!RequestMissingTail(0)) {
          RestartAllTimers();
          return;
        }
        // The packets asked for get one packet time-out to arrive.
        r.packetTimer.Restart();
        r.resendTimer.Restart();
      }
      break;
    case STATE_WAIT_RESEND:
      // No packet of the image for a packet time-out: it cannot come whole.
      // Before that, with FLAG_REPEAT_RESEND, a silence of the resend wait
      // asks for every outstanding packet again, once per wait (asking on
      // every check would flood the device and keep this thread spinning).
      if (r.packetTimer.IsExpired()) {
        Complete(0, QV_RESULT_TIMEOUT);
      } else if (((flags & DataReceiverSetting::FLAG_REPEAT_RESEND) || HasRest(r)) && r.resendTimer.IsExpired()) {
        if (flags & DataReceiverSetting::FLAG_REPEAT_RESEND) r.retryList.RewindRequests();
        // The answers have stopped coming: what the list has room for of
        // the rest is asked for too.
        AskForRest(0);
        r.resendTimer.Restart();
      }
      break;
    default:
      break;
  }
  if (m_activeCount == active && r.requestTimer.IsExpired()) Complete(0, QV_RESULT_TIMEOUT);
  if (m_activeCount != active) RestartAllTimers();
}

uint32_t DataReceiver::GetNextDeadline(uint32_t index) const {
  if (index >= m_activeCount) return 1000;
  const Request& r = Slot(index);
  uint32_t byState = 1000;
  switch (r.state) {
    case STATE_WAIT_FIRST_PACKET:
    case STATE_WAIT_IMAGE_START:
      byState = r.firstPacketTimer.GetRemaining();
      break;
    case STATE_RECEIVING:
      byState = r.packetTimer.GetRemaining();
      break;
    case STATE_WAIT_RESEND:
      byState = r.packetTimer.GetRemaining();
      if ((r.setting.flags & DataReceiverSetting::FLAG_REPEAT_RESEND) || HasRest(r))
        byState = std::min(byState, r.resendTimer.GetRemaining());
      break;
    default:
      break;
  }
  return std::min(byState, r.requestTimer.GetRemaining());
}

void DataReceiver::SendPendingRequests() {
  if (m_activeCount > 0) Slot(0).retryList.SendPending();
}

void DataReceiver::AbortAll() {
  while (m_activeCount > 0) Complete(0, QV_RESULT_ABORTED);
}

bool DataReceiver::Withdraw(QvResultEvent* event) {
  for (uint32_t index = m_activeCount; index-- > 0;) {
    Request& r = Slot(index);
    if (r.state == STATE_DONE || r.event != event) continue;
    r.event = nullptr;
    if (index + 1 == m_activeCount) {
      // The newest: it leaves the ring as if never added.
      r.retryList.Reset(RetryList::MAX_CAPACITY);
      r.state = STATE_DONE;
      --m_activeCount;
    } else {
      Complete(index, QV_RESULT_ABORTED);
    }
    return true;
  }
  return false;
}
