/*
 * A plain value that pairs an id with a name: both are set at construction and change afterwards
 * only by assignment. A default one has id 0 and no name.
 */
#include "QvChannel.h"

QvChannel::QvChannel() : m_id(0) {}
QvChannel::QvChannel(unsigned short id, const std::string& name) : m_id(id), m_name(name) {}
QvChannel::QvChannel(const QvChannel& other) : m_id(other.m_id), m_name(other.m_name) {}

QvChannel& QvChannel::operator=(const QvChannel& other) {
  if (this != &other) {
    m_id = other.m_id;
    m_name = other.m_name;
  }
  return *this;
}

QvChannel::~QvChannel() = default;

unsigned short QvChannel::GetID() const { return m_id; }
const std::string& QvChannel::GetName() const { return m_name; }
