/*
 * Checks the address text functions: which texts are numeric, how oversized numbers wrap, and
 * which message and code a failure carries. Host names are answered by a resolver installed for
 * the length of one test, and the last test goes through the system's resolver with a numeric
 * text. The Thrown helper turns an exception into its message so that it can be compared.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "Utilities.h"

namespace {

// Runs f and returns the message of the QvErrorInfo it throws ("" if none).
template <typename F>
std::string Thrown(F f, uint32_t* code = nullptr) {
  try {
    f();
  } catch (const QvErrorInfo& e) {
    // Written only when something was thrown, so callers set their variable to 0 beforehand to
    // tell the cases apart.
    if (code) *code = e.ResultCode;
    EXPECT_STREQ(e.SourceFile, "Utilities");
    return e.Message;
  }
  return "";
}

TEST(AddressText, IpTextsWrapTheirNumbersAndRefuseShortForms) {
  struct Case {
    const char* text;
    uint8_t ip[4];
  } cases[] = {
      {"[192.168.2.2]", {192, 168, 2, 2}},
      {"[10.0.0.300]", {10, 0, 0, 44}},  // each number keeps its low 8 bits
      {"x1.2.3.4", {1, 2, 3, 4}},        // the first character is skipped whatever it is
  };
  for (const Case& c : cases) {
    uint8_t ip[4] = {};
    ParseIPText(c.text, ip);
    EXPECT_EQ(0, std::memcmp(ip, c.ip, 4)) << c.text;
  }
  // "[10.0.0]" meets "]" where the third dot is due, "[1.2.3." has the dot but no digit after it,
  // and "[a.b.c.d]" fails at its first field because the numbers are decimal.
  for (const char* bad : {"[10.0.0]", "", "[a.b.c.d]", "[1.2.3."}) {
    uint8_t ip[4] = {};
    uint32_t code = 0;
    EXPECT_EQ(Thrown([&] { ParseIPText(bad, ip); }, &code), "Invalid numerical IP address") << bad;
    EXPECT_EQ(code, QV_RESULT_BAD_ADDRESS);
  }
}

TEST(AddressText, MacTexts) {
  uint8_t mac[6] = {};
  ParseMACText("{00-11-22-33-44-55", mac);
  const uint8_t expected[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  EXPECT_EQ(0, std::memcmp(mac, expected, 6));
  // 0x1AB keeps its low byte, 0xAB. The closing brace comes after the sixth field and is not read.
  ParseMACText("{1ab-2-3-4-5-ff}", mac);
  const uint8_t wrapped[6] = {0xAB, 0x02, 0x03, 0x04, 0x05, 0xFF};
  EXPECT_EQ(0, std::memcmp(mac, wrapped, 6));
  EXPECT_EQ(Thrown([&] { ParseMACText("{00-11-22", mac); }), "Invalid numerical IP address");
}

// Names are answered by a resolver of the test's own: no name server is
// asked, so nothing leaves the machine.
struct TestResolver {
  TestResolver() {
    // The lambda holds this, so the object has to stay in place while the resolver is installed;
    // the destructor removes it before asked goes away.
    SetHostNameResolver([this](const char* name, in_addr& address) {
      asked.push_back(name);
      if (std::string(name) != "camera-7") return false;
      address.s_addr = inet_addr("127.0.16.7");
      return true;
    });
  }
  ~TestResolver() { SetHostNameResolver(nullptr); }
  std::vector<std::string> asked;
};

TEST(AddressText, BracketsAreNumericAnythingElseIsResolved) {
  TestResolver resolver;
  in_addr a{};
  TextToIPv4("[127.0.10.9]", a);
  EXPECT_EQ(a.s_addr, inet_addr("127.0.10.9"));
  // Nothing was asked, which shows that the bracketed text was parsed without any name lookup.
  EXPECT_TRUE(resolver.asked.empty());
  TextToIPv4("camera-7", a);
  EXPECT_EQ(a.s_addr, inet_addr("127.0.16.7"));
  uint32_t code = 0;
  EXPECT_EQ(Thrown([&] { TextToIPv4("no-such-host", a); }, &code), "Cannot resolve name to address");
  EXPECT_EQ(code, QV_RESULT_BAD_ADDRESS);
  // A failed lookup is asked once and not repeated, and the bracketed text does not appear.
  EXPECT_EQ(resolver.asked, (std::vector<std::string>{"camera-7", "no-such-host"}));

  sockaddr_in s{};
  MakeSocketAddress("[127.0.10.7]", 20200, s);
  EXPECT_EQ(s.sin_family, AF_INET);
  // The port is given in host order and stored in network order: 20200 is 0x4EE8, stored as the
  // bytes 4E E8.
  EXPECT_EQ(s.sin_port, htons(20200));
  EXPECT_EQ(s.sin_addr.s_addr, inet_addr("127.0.10.7"));
}

TEST(AddressText, TheSystemResolverTakesADottedAddressWithoutBrackets) {
  // A numeric text needs no name server.
  in_addr a{};
  // No TestResolver exists here, so the text reaches getaddrinfo, which converts a dotted address
  // itself. This relies on earlier tests having removed their resolver.
  TextToIPv4("127.0.10.8", a);
  EXPECT_EQ(a.s_addr, inet_addr("127.0.10.8"));
}

}  // namespace
