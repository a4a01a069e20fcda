#pragma once

// Address texts of the device communication library: a numeric IPv4 address
// in square brackets ("[192.168.2.2]"), a host name, or a MAC address text.
// Every link reads its address texts through these functions, so one text is
// read the same way everywhere. Failures are thrown as QvErrorInfo with code
// QV_RESULT_BAD_ADDRESS and the source file "Utilities".

#include <netinet/in.h>

#include <cstdint>
#include <functional>

// Skips the first character and reads six hexadecimal numbers separated by
// "-" into mac (low 8 bits each). Fewer than six: throws "Invalid numerical
// IP address" (the text the system has always given here).
void ParseMACText(const char* text, uint8_t mac[6]);

// Skips the first character and reads "%u.%u.%u.%u]" into ip, text order,
// low 8 bits each ("[10.0.0.300]" gives 10, 0, 0, 44). Fewer than four:
// throws "Invalid numerical IP address".
void ParseIPText(const char* text, uint8_t ip[4]);

// A text starting with "[" is read by ParseIPText, any other text is a host
// name. The result is in network byte order.
void TextToIPv4(const char* text, in_addr& address);

// The system's IPv4 host-name resolution; the first address. None: throws
// "Cannot resolve name to address".
void ResolveHostName(const char* name, in_addr& address);

// Test seam: answers every host-name resolution in place of the system's
// resolver (which may ask a name server off the machine); false means the
// name is unknown. An empty function puts the system's resolver back.
using HostNameResolver = std::function<bool(const char* name, in_addr& address)>;
void SetHostNameResolver(HostNameResolver resolver);

// An IPv4 socket address of the text and the port (host order given).
void MakeSocketAddress(const char* text, uint16_t port, sockaddr_in& address);
