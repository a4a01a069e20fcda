/*
 * Keeps a link's channel number and three time-outs as plain values; the setters store whatever
 * they are given, without a range check, and return 0.
 */
#include "DataLink.h"

DataLink::DataLink(uint32_t channelId) : m_channelId(channelId) {}

DataLink::~DataLink() = default;

uint32_t DataLink::SetFirstPacketTimeout(uint32_t ms) {
  m_firstPacketTimeout = ms;
  return 0;
}
uint32_t DataLink::GetFirstPacketTimeout() const { return m_firstPacketTimeout; }
uint32_t DataLink::SetPacketTimeout(uint32_t ms) {
  m_packetTimeout = ms;
  return 0;
}
uint32_t DataLink::GetPacketTimeout() const { return m_packetTimeout; }
uint32_t DataLink::SetRequestTimeout(uint32_t ms) {
  m_requestTimeout = ms;
  return 0;
}
uint32_t DataLink::GetRequestTimeout() const { return m_requestTimeout; }
void DataLink::ClearResetFlag() { m_resetFlag = false; }
// The event is ignored here, so the call changes nothing.
void DataLink::WithdrawReceive(QvResultEvent*) {}
