#pragma once

#include <cstdint>

#include "DataCopierByte.h"
#include "DataCopierDirect.h"
#include "DataReceiverSetting.h"
#include "DriverSharedMemory.h"
#include "RetryList.h"
#include "Timeout.h"

class QvResultEvent;
class RequestManager;
class RetryEngine;

// Receives the images of one UDP data channel: up to four outstanding
// requests, each placing the payload of the device's data packets straight
// into its image memory, asking for missing packets again and keeping the
// request's record up to date. It has no lock of its own: the owning link runs
// every operation under its gate.
class DataReceiver {
 public:
  enum State {
    STATE_WAIT_FIRST_PACKET = 0,
    STATE_WAIT_IMAGE_START = 1,
    STATE_RECEIVING = 2,
    STATE_WAIT_RESEND = 3,
    STATE_DONE = 4,
  };

  static constexpr uint32_t MAX_REQUESTS = 4;
  static constexpr uint32_t HEADER_SIZE = 10;
  static constexpr uint32_t TRAILER_SIZE = 32;
  static constexpr uint32_t TRAILER_MARKER = 0xFFFF0000;
  static constexpr uint32_t UNKNOWN_PACKET_PAYLOAD = 16324;
  static constexpr uint8_t PACKET_FLAG_ERROR = 0x01;
  static constexpr uint8_t PACKET_FLAG_LAST = 0x02;
  // Packets of the newest image taken and of this many before it start no
  // new image.
  static constexpr uint32_t RECENT_IMAGE_WINDOW = 64;
  // With FLAG_REPEAT_RESEND: a request whose asked-for packets have not come
  // for this long (at most the packet time-out) is asked again. A device
  // answers a resend request at once: a silence this long means the resent
  // packet was lost.
  static constexpr uint32_t RESEND_WAIT = 5;

  DataReceiver(uint32_t channelId, RequestManager* manager);
  DataReceiver(const DataReceiver&) = delete;
  DataReceiver& operator=(const DataReceiver&) = delete;

  void SetFirstPacketTimeout(uint32_t ms) { m_firstPacketTimeout = ms; }
  void SetPacketTimeout(uint32_t ms) { m_packetTimeout = ms; }
  // How long a resend request waits for its packets before it is repeated
  // (RESEND_WAIT by default): a link that sees datagrams later than they
  // arrive waits that much longer. For receptions added from now on.
  void SetResendWait(uint32_t ms) { m_resendWait = ms; }
  void SetRequestTimeout(uint32_t ms) { m_requestTimeout = ms; }
  void SetRetryEngine(RetryEngine* engine);
  // The clock of every timer (tests run a clock of their own).
  void SetClock(Timeout::Clock clock);

  void AddRequest(DriverSharedMemory* record, uint8_t* buffer, uint32_t size, QvResultEvent* event, bool passBadImages);
  void AddRequest(DriverSharedMemory* record, uint8_t* buffer, uint32_t size, QvResultEvent* event,
                  const DataReceiverSetting* setting);
  // False when no request had a place for the datagram (none waits for the
  // start of its image): it may belong to a request added later.
  bool HandlePacket(const uint8_t* datagram, uint32_t length);
  // The same for a datagram whose 10 header bytes and payload lie apart (the
  // payload may already be at its place in a request's memory).
  bool HandlePacket(const uint8_t* header, const uint8_t* payload, uint32_t payloadLength);

  // The packets that should come next, in order: the rest of the image being
  // received and then the image after it, for the request waiting for it.
  // An entry with a place is a whole packet that belongs at `place`, memory
  // of its request that nothing has written yet; a link may receive its
  // payload straight there. Returns how many entries it planned (at most
  // count; 0 when nothing is received in order into plain memory).
  //
  // A link hands the datagrams received so to HandlePacket in order, those
  // with a place there, as long as each is the packet planned (image id,
  // number, not in error, and of a whole payload where it has a place).
  // From the first that is not, it puts every later datagram together
  // behind its header before it hands any of them on: a copy into an image
  // could overwrite where they landed, and a request that ends hands its
  // memory back. What stays behind in planned places is unwritten memory.
  struct Planned {
    uint32_t imageId;
    uint32_t number;
    uint8_t* place;
  };
  uint32_t PlanNextPackets(Planned* plan, uint32_t count) const;
  // How many more datagrams the active requests can take, each the rest of
  // its image: the datagrams behind them have no taker yet. UINT32_MAX when
  // that is not known (the packet size not learnt yet) or when a request
  // waits for packets asked for again or for a missed image start, which may
  // come behind anything.
  uint32_t GetWantedPackets() const;
  void CheckTimeouts();
  // Milliseconds until the next deadline of request `index` (0 = oldest);
  // 1000 when there is no such request.
  uint32_t GetNextDeadline(uint32_t index) const;
  void SendPendingRequests();
  void AbortAll();
  // Takes back the request of `event` that was added last, without
  // completing it: its event is not signalled. False when there is none.
  bool Withdraw(QvResultEvent* event);
  uint32_t GetActiveCount() const { return m_activeCount; }

  // -1, 0 or +1: whether image id a is older than, equal to or newer than b.
  static int CompareImageIDs(uint32_t a, uint32_t b);

  // Inspection for tests and diagnostics.
  State GetState(uint32_t index) const { return Slot(index).state; }
  uint32_t GetPayloadBytesPerPacket() const { return m_payloadBytesPerPacket; }

 private:
  struct Packet {
    uint8_t type;
    uint8_t flags;
    uint16_t number;
    uint16_t length;
    uint32_t imageId;
    const uint8_t* payload;
    uint32_t payloadLength;
  };

  struct Request {
    explicit Request(uint32_t context) : retryList(context) {}
    QvResultEvent* event = nullptr;
    Timeout firstPacketTimer;
    uint32_t imageId = 0;
    uint16_t nextExpected = 0;
    Timeout packetTimer;
    Timeout resendTimer;  // restarted with the packet timer and at every repeat
    State state = STATE_DONE;
    Timeout requestTimer;
    DriverSharedMemory* record = nullptr;
    DriverSharedMemory ownRecord{};
    DataCopier* copier = nullptr;
    DataCopierByte byteCopier;
    DataCopierDirect directCopier;
    RetryList retryList;
    // The missing rest of the image that did not fit the retry list when it
    // was asked for: packets restFirst .. restEnd - 1, asked for as the list
    // makes room (empty when both are equal).
    uint32_t restFirst = 0;
    uint32_t restEnd = 0;
    DataReceiverSetting setting{};
  };

  // What a request did with a datagram.
  enum Offer { KEPT, PASS_ON, DISPATCH_AGAIN };

  Request& Slot(uint32_t index) { return *m_slots[(m_oldest + index) % MAX_REQUESTS]; }
  const Request& Slot(uint32_t index) const { return *m_slots[(m_oldest + index) % MAX_REQUESTS]; }

  bool Dispatch(const Packet& packet);
  Offer OfferPacket(uint32_t index, const Packet& packet);
  void SetState(Request& request, State state);
  uint32_t LastValidPacket(const Request& request, uint32_t payloadLength) const;
  // The in-order, resent-packet and placement steps; each returns whether the
  // request completed.
  bool ProcessInOrder(uint32_t index, const Packet& packet);
  bool ProcessResent(uint32_t index, const Packet& packet);
  bool FinishPlacement(uint32_t index, bool finished, uint32_t code);
  bool PlacePacket(Request& request, const Packet& packet, uint32_t& code);
  // Asks for every packet from the next expected to the image's end; false when
  // that failed and the request was completed.
  bool RequestMissingTail(uint32_t index);
  // Puts as much of the missing rest into the retry list as it has room for
  // and asks for it.
  void AskForRest(uint32_t index);
  // A packet of the missing rest not asked for yet (the device's stream went
  // on after all): kept in order, the packets skipped before it asked for.
  // False when it is none or the list has no room for those skipped.
  bool TakeRestPacket(uint32_t index, const Packet& packet, bool& completed);
  static bool HasRest(const Request& request) { return request.restFirst != request.restEnd; }
  bool AddToRetryList(uint32_t index, uint16_t first, uint16_t last);
  void UpdateRecord(Request& request);
  uint32_t ReceivedSize(const Request& request) const;
  void Complete(uint32_t index, uint32_t result);
  void RestartAllTimers();
  // The newest image any request has taken, and whether an image id belongs
  // to it or to one of the few before it.
  void NoteImage(uint32_t imageId);
  bool IsRecentImage(uint32_t imageId) const;

  RequestManager* m_manager;
  uint32_t m_payloadBytesPerPacket = 0;
  uint32_t m_newestImage = 0;
  bool m_haveNewestImage = false;
  Request* m_slots[MAX_REQUESTS];
  uint32_t m_oldest = 0;
  uint32_t m_activeCount = 0;
  uint32_t m_firstPacketTimeout = 0;
  uint32_t m_packetTimeout = 500;
  uint32_t m_resendWait = RESEND_WAIT;
  uint32_t m_requestTimeout = 60000;
  Request m_storage0, m_storage1, m_storage2, m_storage3;
};
