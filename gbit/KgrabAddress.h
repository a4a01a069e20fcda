#pragma once

// The address texts of kgrab_open and the camera list: MAC texts ("00-50-C2-
// 10-00-01"), dotted IPv4 texts, and the subnet arithmetic of the address
// choice. Pure functions.

#include <cstdint>
#include <string>

// A MAC text the open accepts: six hexadecimal fields separated by "-"
// whose bytes are those a QvAdapterID reads from the same text (so ":"
// separators are refused).
bool KgrabIsValidMac(const std::string& text);
// 0 when both texts, each read as six hexadecimal numbers ended by any one
// other character, name the same six bytes.
int KgrabMacEqual(const std::string& a, const std::string& b);
// A dotted IPv4 text in host order; false when it is none.
bool KgrabParseAddress(const std::string& text, uint32_t& address);
std::string KgrabAddressText(uint32_t hostOrder);
// (address AND mask) = (other AND mask), all three in host order.
bool KgrabSameSubnet(uint32_t address, uint32_t other, uint32_t mask);
// The text without its first and last character ("[a.b.c.d]" -> "a.b.c.d");
// empty for a text too short to have both.
std::string KgrabWithoutBrackets(const std::string& text);
