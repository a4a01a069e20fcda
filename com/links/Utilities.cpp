/*
 * Turns address texts into bytes and reports failures by throwing. MakeSocketAddress fills in
 * family and port and leaves the address to TextToIPv4, which reads a bracketed text itself and
 * passes others to ResolveHostName. That one asks the installed resolver if there is one, else
 * getaddrinfo. The resolver is shared between threads behind a lock.
 */
#include "Utilities.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <mutex>

#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "TextScan.h"

namespace {

constexpr const char* kSource = "Utilities";

[[noreturn]] void ThrowBadAddress(const char* message, uint32_t line) {
  throw QvErrorInfo(message, QV_RESULT_BAD_ADDRESS, kSource, line, 0);
}

}  // namespace

void ParseMACText(const char* text, uint8_t mac[6]) {
  uint32_t fields[6] = {};
  // The check for an empty text has to come before text + 1, which would otherwise point past the
  // terminator. Width 0 lets a field have more than two digits.
  if (text == nullptr || text[0] == '\0' || qvcom::ScanFields(text + 1, '-', 6, true, 0, fields) < 6)
    ThrowBadAddress("Invalid numerical IP address", __LINE__);
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(fields[i]);
}

void ParseIPText(const char* text, uint8_t ip[4]) {
  uint32_t fields[4] = {};
  if (text == nullptr || text[0] == '\0' || qvcom::ScanFields(text + 1, '.', 4, false, 0, fields) < 4)
    ThrowBadAddress("Invalid numerical IP address", __LINE__);
  for (int i = 0; i < 4; ++i) ip[i] = static_cast<uint8_t>(fields[i]);
}

namespace {

std::mutex& ResolverLock() {
  static std::mutex lock;
  return lock;
}

HostNameResolver& Resolver() {
  static HostNameResolver resolver;
  return resolver;
}

}  // namespace

void SetHostNameResolver(HostNameResolver resolver) {
  std::lock_guard<std::mutex> hold(ResolverLock());
  Resolver() = std::move(resolver);
}

void ResolveHostName(const char* name, in_addr& address) {
  // The resolver is copied under the lock and called outside it, so a slow one does not block
  // other threads and one that calls SetHostNameResolver does not deadlock.
  HostNameResolver resolver;
  {
    std::lock_guard<std::mutex> hold(ResolverLock());
    resolver = Resolver();
  }
  if (resolver) {
    if (name == nullptr || !resolver(name, address)) ThrowBadAddress("Cannot resolve name to address", __LINE__);
    return;
  }
  addrinfo hints{};
  // Asking for AF_INET only is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (name == nullptr || ::getaddrinfo(name, nullptr, &hints, &result) != 0 || result == nullptr) {
    if (result) ::freeaddrinfo(result);
    ThrowBadAddress("Cannot resolve name to address", __LINE__);
  }
  // The address is copied out before the list that holds it is freed.
  address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
  ::freeaddrinfo(result);
}

void TextToIPv4(const char* text, in_addr& address) {
  if (text != nullptr && text[0] == '[') {
    uint8_t ip[4];
    ParseIPText(text, ip);
    std::memcpy(&address.s_addr, ip, 4);
    return;
  }
  ResolveHostName(text, address);
}

void MakeSocketAddress(const char* text, uint16_t port, sockaddr_in& address) {
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  TextToIPv4(text, address.sin_addr);
}
