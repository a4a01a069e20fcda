#pragma once

// The command link of a device: request and answer packets with their
// request ids, the transaction with its retries and the checks on every
// answer. CmdLinkUDP carries the packets as datagrams to the device's command
// port, CmdLinkDrv through the interface driver. Failures are thrown as
// QvErrorInfo (source file "CmdLink", or the socket or driver layer's).
//
// One transaction runs at a time on a link: the library's own threads and the
// application's threads may share a device, and two transactions at once
// would drop each other's answers as stale. Every exchange therefore holds
// the link's transaction lock; nothing changes on the wire.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "CommandHeader.h"
#include "QvAdapterID.h"

class CmdLink {
 public:
  CmdLink();
  virtual ~CmdLink();
  CmdLink(const CmdLink&) = delete;
  CmdLink& operator=(const CmdLink&) = delete;

  // Reads REG_PACKET_SIZE (bits 0-13); the realisations return the stored size.
  virtual uint32_t GetPacketSize();
  // 18 (size kept) below 32, above the realisation's maximum or not a
  // multiple of 32; else 0.
  virtual uint32_t SetPacketSize(uint32_t size) = 0;
  virtual uint16_t GetNextRequestID();
  virtual uint32_t SetAnswerTimeout(uint32_t ms);
  virtual uint32_t GetAnswerTimeout() const;
  virtual void CheckStatus();
  // Drops pending answers, writes configuration word 0 with 1 (accepting a
  // reset answer) and the packet size to REG_PACKET_SIZE.
  virtual void ResetDevice();
  virtual void SetMulticast(const char* address, bool enable) = 0;
  virtual void Connect(const QvAdapterID& adapter, const char* address) = 0;
  virtual void Disconnect() = 0;
  // Makes an exchange in progress on another thread, and every later one,
  // fail at once; the link is disconnected and deleted afterwards.
  virtual void Abort() {}
  virtual void FlushAnswers() = 0;
  virtual void ResetLink();
  // `size`: capacity in, bytes received out (0 when nothing came in time).
  virtual void Receive(void* buffer, uint32_t& size) = 0;
  virtual void Send(const void* packet, uint32_t length, bool broadcast) = 0;
  virtual void SetOption(uint32_t value);
  virtual void Transaction(const void* request, uint32_t requestLength, void* answer, uint32_t answerLength,
                           uint32_t flags);

  void ReadRegisters(uint32_t address, uint32_t* values, uint16_t count, uint32_t flags);
  void WriteRegisters(uint32_t address, const uint32_t* values, uint16_t count, uint32_t flags);
  void WriteRegister(uint32_t address, uint32_t value, uint32_t flags);
  void ReadConfigs(uint16_t address, uint16_t* values, uint16_t count, uint32_t flags);
  void WriteConfigs(uint16_t address, const uint16_t* values, uint16_t count, uint32_t flags);
  void WriteConfig(uint16_t address, uint16_t value, uint32_t flags);
  // Writes bit 30 of REG_CONTROL without waiting for an answer.
  void Reset();
  // The module reset: answered with flags 0.
  void ResetModule();

  bool IsConnected() const { return m_connected; }
  // True from a send until the transaction that made it has its answer: an
  // answer may still be on its way (a request that went unanswered, a write
  // sent without waiting, a raw packet, a broadcast that more than one
  // device answers). The flush waits for late answers only then.
  bool AnswerDue() const { return m_answerDue; }
  // Cleared by the transaction that got its answer, and by the owner of an
  // exchange of its own (Send, then Receive) when the answer came.
  void SetAnswerDue(bool due) { m_answerDue = due; }
  // Held by every exchange of packets on this link (recursive).
  std::recursive_mutex& TransactionMutex() { return m_transactionMutex; }

 protected:
  bool m_connected = false;

 private:
  void Write(uint8_t command, uint32_t address, const uint8_t* payload, uint32_t payloadLength, uint32_t flags);
  void Read(uint8_t command, uint32_t address, uint8_t* payload, uint32_t payloadLength, uint32_t flags);

  uint16_t m_requestCounter = 0;
  uint32_t m_answerTimeout = 200;
  std::atomic<bool> m_answerDue{false};
  std::recursive_mutex m_transactionMutex;
};
