#pragma once

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "BacklogWatch.h"
#include "DataLink.h"
#include "DataReceiver.h"
#include "ImageEndWatch.h"
#include "LinkUDP.h"
#include "PacketRing.h"
#include "QvGate.h"
#include "QvSemaphore.h"
#include "QvThread.h"
#include "RequestManager.h"
#include "RetryEngine.h"

class CmdLink;

// A data channel over UDP: a socket connected to the device's data port
// 20202 + channel, a reception thread and the DataReceiver that places every
// datagram. As many receptions are outstanding as the receiver has request
// slots (four), so that the images behind one that waits for resent packets
// keep arriving into the others; a fifth waits for one of them to complete.
// Where the process may open one (CAP_NET_RAW), the datagrams are taken from
// a packet ring filtered to this channel instead of the socket, which stays
// bound (so the device gets no port-unreachable answers), carries the
// resend requests and control words and tells the thread of each image's
// end; each datagram then takes the same road through the receiver. The
// path is chosen at Connect.
// A datagram that no reception takes when it comes (none is armed for its
// image yet, while the socket is read past it for packets asked for again)
// is held for the receptions armed next, as the socket would have held it.
class DataLinkUDP : public QvThread, public DataLink, public RequestManager, public RetryEngine {
 public:
  static constexpr uint32_t RECEIVE_BUFFER_SIZE = 16384;
  static constexpr uint32_t SOCKET_BUFFER_SIZE = 0x200000;
  // The socket buffer is sized for the stream: room for the images of every
  // armed reception (at least the 2 MB above), up to 64 MiB.
  static constexpr uint32_t MAX_SOCKET_BUFFER_SIZE = 64u << 20;
  static constexpr uint32_t MAX_RECEIVE_WAIT = 250;
  static constexpr uint32_t MAX_OUTSTANDING = DataReceiver::MAX_REQUESTS;
  // Datagrams taken from the socket with one system call.
  static constexpr uint32_t RECEIVE_BATCH = 32;
  // While images stream, the thread lets datagrams gather between two
  // batches instead of waking for every one: at most 2 ms, and shorter when
  // more than an eighth of the socket buffer the system granted comes in that
  // time, so that a pause never fills the buffer.
  static constexpr uint32_t MAX_GATHER_MICROSECONDS = 2000;
  static constexpr uint32_t MIN_GATHER_MICROSECONDS = 25;
  static constexpr uint32_t GATHER_BYTES = 256 * 1024;  // until the link is connected
  static constexpr uint32_t GATHER_SHARE = 8;

  enum class ReceptionPath { SOCKET, RING };

  DataLinkUDP(uint32_t channelId, CmdLink* commandLink);
  ~DataLinkUDP() override;

  uint32_t SetFirstPacketTimeout(uint32_t ms) override;
  uint32_t SetPacketTimeout(uint32_t ms) override;
  uint32_t SetRequestTimeout(uint32_t ms) override;
  void SetMulticast(const char* address, bool enabled) override;
  void Connect(const QvAdapterID& adapter, const char* address) override;
  uint32_t Flush() override;
  uint32_t ReceiveImage(void* buffer, uint32_t size, QvResultEvent* event, DriverSharedMemory* record,
                        bool passBadImages, bool noResend, const DataReceiverSetting* setting) override;
  void AfterReceiveRequest() override {}
  void AbortReceive() override;
  void WithdrawReceive(QvResultEvent* event) override;
  void SendData(const void* data, uint32_t size) override;

  void RequestDone(QvResultEvent* event, uint32_t result, uint32_t size) override;
  uint8_t* AllocatePacket(uint32_t size, uint32_t context) override;
  void SendPacket(uint8_t* packet, uint32_t size) override;

  // The local port of a multicast data link: the channel id plus the group
  // address's third byte and, as the high byte, its fourth ("[239.1.2.3]" on
  // channel 1 gives 771). 0 for an empty text.
  static uint16_t MulticastLocalPort(const std::string& group, uint32_t channelId);
  uint16_t GetLocalPort() const { return m_link.GetLocalPort(); }
  // What may gather between two batches (bytes).
  uint32_t GetGatherBytes() const { return m_gatherBytes.load(); }
  uint16_t GetResendRequestCounter() const { return m_resendCounter.load(); }
  // The path chosen at the last Connect, and why the ring was not taken
  // (empty when it was, or was not tried).
  ReceptionPath GetReceptionPath() const { return m_useRing.load() ? ReceptionPath::RING : ReceptionPath::SOCKET; }
  std::string GetRingRefusal() const;
  // The path chosen at the last Connect, and why the ring was not taken, as
  // the log line says it.
  std::string GetReceptionPathText() const override;
  // The socket's drops on the socket path, the ring's on the ring path.
  uint64_t GetDroppedPackets() const override;
  // The receive buffer the socket path asked for last (bytes).
  uint32_t GetSocketBufferAsked() const { return m_socketBufferAsked.load(); }
  // Whether links connected from now on may take the ring (default true);
  // false keeps them on the socket.
  static void AllowRing(bool allowed);

 protected:
  uint32_t Run() override;

 private:
  CmdLink* m_commandLink;
  std::atomic<uint16_t> m_resendCounter{1};
  DataReceiver m_receiver;
  LinkUDP m_link;
  std::string m_multicast;
  QvGate m_gate;
  QvSemaphore m_freeRequests;
  QvSemaphore m_pendingRequests;
  std::atomic<bool> m_closing{false};
  // What may gather between two batches: a share of the socket buffer the
  // system really gave (it may cap the 2 MB asked for), read at Connect.
  std::atomic<uint32_t> m_gatherBytes{GATHER_BYTES};
  std::atomic<uint32_t> m_socketBufferAsked{0};
  // Asks for a socket buffer that holds MAX_OUTSTANDING images of
  // `imageSize` (when that is more than asked so far), beyond the system's
  // limit where the process may, and sets the gather bound from what was
  // granted.
  void SizeSocketBuffer(uint32_t imageSize);
  // Whether the time-outs may be judged after a batch (the reception thread's).
  BacklogWatch m_backlog;
  // The packet ring, used by the reception thread under the gate.
  PacketRing m_ring;
  std::atomic<bool> m_useRing{false};
  std::atomic<bool> m_ringBroken{false};
  bool m_ringDrained = false;  // the last ring batch took every datagram there was
  std::string m_ringRefusal;  // under the gate
  // Opens the ring for the connected socket (under the gate).
  void OpenRing();
  // Takes the datagrams that wait in the ring, up to what the receptions
  // want and RING_BATCH, and hands each to the receiver; adds their bytes
  // to `bytes`.
  static constexpr uint32_t RING_BATCH = 256;
  uint32_t ReceiveRingBatch(uint64_t& bytes);
  // Receives what waits on the socket (up to a batch) without waiting; the
  // packets expected next go straight into the image being received.
  // Called under the gate.
  uint32_t ReceiveBatch();
  // Hands the batch's datagrams to the receiver, under the gate.
  void HandleBatch(uint32_t count);
  // Waits at most `wait` ms for a datagram (without the gate). On the ring
  // path it waits for the end of an image on the socket, and for the ring's
  // blocks only when `blocks`.
  void WaitReadable(uint32_t wait, bool blocks);
  // On the ring path the socket queues a copy of each datagram that ends an
  // image (its last packet or an error), so that the thread sleeps through
  // the blocks of an image and wakes at its end; it waits for the ring's
  // blocks only while that end may be in a block not handed over yet
  // (ImageEndWatch) and while an image waits for resent packets. While it
  // waits for an end only, it wakes after at most RING_WAIT all the same,
  // so that the ring never fills behind a long image.
  static constexpr uint32_t RING_WAIT = PacketRing::BLOCK_COUNT * PacketRing::RETIRE_MS / 4;
  bool m_endsQueued = false;  // the socket was readable when the thread woke (its own)
  ImageEndWatch m_ends;       // under the gate
  // Takes the copies the socket queued; true when there were any.
  bool TakeEnds();
  // Whether the thread waits for the ring's blocks (under the gate).
  bool WaitsForBlocks();
  // Keeps a datagram no reception took, while the held ones stay within the
  // socket buffer the system granted (under the gate).
  void Hold(const uint8_t* datagram, uint32_t size);
  // Hands the held datagrams to the receptions, in order; those still not
  // taken stay held (under the gate).
  void OfferHeld();

  uint8_t m_buffer[RECEIVE_BATCH][RECEIVE_BUFFER_SIZE];
  mmsghdr m_batch[RECEIVE_BATCH];
  iovec m_vectors[RECEIVE_BATCH][3];
  DataReceiver::Planned m_plan[RECEIVE_BATCH];  // the packets the batch expected
  uint32_t m_planned = 0;
  uint32_t m_take = RECEIVE_BATCH;  // datagrams the last batch could take
  // The datagrams held for receptions armed later, oldest first (under the
  // gate); offered again once a reception has been added.
  std::deque<std::vector<uint8_t>> m_held;
  size_t m_heldBytes = 0;
  size_t m_heldLimit = SOCKET_BUFFER_SIZE;
  bool m_heldHaveTaker = false;
};
