#pragma once

// The identity of a host network adapter (or of a driver instance): its six-
// byte hardware address, with its text "XX:XX:XX:XX:XX:XX" kept in step. The
// default identity, all bytes 0xFF, means "no adapter chosen" in
// configurations and "every local address" to the UDP link; it is also what an
// unreadable text yields.

#include <cstdint>
#include <string>

#include "QvExport.h"

class QV_EXPORT QvAdapterID {
 public:
  QvAdapterID();
  QvAdapterID(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4,
              unsigned char b5);
  // Six hexadecimal fields of at most two digits separated by ":", else by
  // "-"; anything else gives the default identity.
  QvAdapterID(const std::string& text);  // NOLINT: converting, as the comparisons with texts need
  QvAdapterID(const QvAdapterID& other);
  QvAdapterID& operator=(const QvAdapterID& other);
  QvAdapterID& operator=(const std::string& text);

  bool operator==(const QvAdapterID& other) const;
  bool operator!=(const QvAdapterID& other) const;
  bool operator<(const QvAdapterID& other) const;
  bool operator<=(const QvAdapterID& other) const;
  bool operator>(const QvAdapterID& other) const;
  bool operator>=(const QvAdapterID& other) const;
  bool operator==(const std::string& text) const;
  bool operator!=(const std::string& text) const;
  bool operator<(const std::string& text) const;
  bool operator<=(const std::string& text) const;
  bool operator>(const std::string& text) const;
  bool operator>=(const std::string& text) const;

  const std::string& GetIdentifier() const;
  // Byte `index`; 0xFF for an index of 6 or more.
  unsigned char GetIdentifier(unsigned long index) const;

  // The identity of host adapter number `index` for an access mode: the
  // driver instance by device interface (MODE_DRV), the network adapter
  // (MODE_UDP), the driver instance by name (MODE_FILTER). False when there is
  // no such adapter, or for any other mode; `adapter` is then unchanged.
  static bool GetIdentifier(unsigned long accessMode, unsigned long index, QvAdapterID& adapter);

 private:
  void Read(const std::string& text);
  void BuildText();
  int Compare(const QvAdapterID& other) const;

  unsigned char m_id[6];
  std::string m_text;
};
