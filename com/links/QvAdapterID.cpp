/*
 * Keeps a six-byte adapter address and its printed form in agreement: the constructors and
 * assignments either format the bytes anew through BuildText or copy both parts together. Text
 * goes in through Read, which falls back to the default identity when it cannot be parsed.
 * Comparisons work on the bytes alone, and those against a text first turn it into a temporary
 * identity. The static GetIdentifier asks the driver link or the UDP link for an adapter by its
 * index.
 */
#include "QvAdapterID.h"

#include <cstdio>
#include <cstring>

#include "LinkDrv.h"
#include "LinkUDP.h"
#include "TextScan.h"

QvAdapterID::QvAdapterID() {
  std::memset(m_id, 0xFF, sizeof m_id);
  BuildText();
}

QvAdapterID::QvAdapterID(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4,
                         unsigned char b5)
    : m_id{b0, b1, b2, b3, b4, b5} {
  BuildText();
}

QvAdapterID::QvAdapterID(const std::string& text) { Read(text); }

QvAdapterID::QvAdapterID(const QvAdapterID& other) : m_text(other.m_text) {
  std::memcpy(m_id, other.m_id, sizeof m_id);
}

QvAdapterID& QvAdapterID::operator=(const QvAdapterID& other) {
  if (this != &other) {
    std::memcpy(m_id, other.m_id, sizeof m_id);
    m_text = other.m_text;
  }
  return *this;
}

QvAdapterID& QvAdapterID::operator=(const std::string& text) {
  Read(text);
  return *this;
}

void QvAdapterID::Read(const std::string& text) {
  // The bytes are overwritten only after all six fields were read, so a text that breaks off
  // early, such as "00:11:22", gives the full default and not a mix.
  std::memset(m_id, 0xFF, sizeof m_id);
  if (!text.empty()) {
    uint32_t fields[6];
    // Each scan starts at the beginning of the text, so what a failed ":" scan left in fields does
    // not matter to the "-" scan. "001B210ABCDE" fails both: after the two digits "00" comes "1"
    // where a separator is due.
    if (qvcom::ScanFields(text.c_str(), ':', 6, true, 2, fields) == 6 ||
        qvcom::ScanFields(text.c_str(), '-', 6, true, 2, fields) == 6) {
      for (int i = 0; i < 6; ++i) m_id[i] = static_cast<unsigned char>(fields[i]);
    }
  }
  BuildText();
}

void QvAdapterID::BuildText() {
  char text[32];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m_id[0], m_id[1], m_id[2], m_id[3], m_id[4],
                m_id[5]);
  m_text = text;
}

// memcmp compares the bytes as unsigned values from byte 0 on, so the first differing byte decides
// the order and 0xFF sorts last.
int QvAdapterID::Compare(const QvAdapterID& other) const { return std::memcmp(m_id, other.m_id, sizeof m_id); }

bool QvAdapterID::operator==(const QvAdapterID& other) const { return Compare(other) == 0; }
bool QvAdapterID::operator!=(const QvAdapterID& other) const { return Compare(other) != 0; }
bool QvAdapterID::operator<(const QvAdapterID& other) const { return Compare(other) < 0; }
bool QvAdapterID::operator<=(const QvAdapterID& other) const { return Compare(other) <= 0; }
bool QvAdapterID::operator>(const QvAdapterID& other) const { return Compare(other) > 0; }
bool QvAdapterID::operator>=(const QvAdapterID& other) const { return Compare(other) >= 0; }
bool QvAdapterID::operator==(const std::string& text) const { return *this == QvAdapterID(text); }
bool QvAdapterID::operator!=(const std::string& text) const { return *this != QvAdapterID(text); }
bool QvAdapterID::operator<(const std::string& text) const { return *this < QvAdapterID(text); }
bool QvAdapterID::operator<=(const std::string& text) const { return *this <= QvAdapterID(text); }
bool QvAdapterID::operator>(const std::string& text) const { return *this > QvAdapterID(text); }
bool QvAdapterID::operator>=(const std::string& text) const { return *this >= QvAdapterID(text); }

const std::string& QvAdapterID::GetIdentifier() const { return m_text; }

unsigned char QvAdapterID::GetIdentifier(unsigned long index) const { return index < 6 ? m_id[index] : 0xFF; }

bool QvAdapterID::GetIdentifier(unsigned long accessMode, unsigned long index, QvAdapterID& adapter) {
  // The lookup fills a local, so a link that fails halfway cannot disturb the caller's object.
  QvAdapterID found;
  uint32_t address = 0;
  switch (accessMode) {
    case 0:  // MODE_DRV
      if (!LinkDrv::GetAdapterInfo(static_cast<uint32_t>(index), false, found, address)) return false;
      break;
    case 1:  // MODE_UDP
      if (!LinkUDP::GetAdapter(static_cast<uint32_t>(index), found)) return false;
      break;
    case 3:  // MODE_FILTER
      if (!LinkDrv::GetAdapterInfo(static_cast<uint32_t>(index), true, found, address)) return false;
      break;
    default:
      return false;
  }
  adapter = found;
  return true;
}
