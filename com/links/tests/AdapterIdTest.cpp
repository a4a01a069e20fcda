/*
 * Checks how adapter identities are parsed, printed and ordered, and that a refused lookup leaves
 * its output alone. Smaller tests cover the copying of QvChannel and the names and help path that
 * CComLibApp derives.
 */
#include <gtest/gtest.h>

#include "QvAdapterID.h"
#include "QvChannel.h"

namespace {

TEST(AdapterID, TextsAreReadWithEitherSeparatorAndWrittenWithColons) {
  QvAdapterID a(std::string("00-1b-21-0a-bc-de"));
  EXPECT_EQ(a.GetIdentifier(), "00:1B:21:0A:BC:DE");
  const unsigned char bytes[6] = {0x00, 0x1B, 0x21, 0x0A, 0xBC, 0xDE};
  for (unsigned long i = 0; i < 6; ++i) EXPECT_EQ(a.GetIdentifier(i), bytes[i]);
  EXPECT_EQ(a.GetIdentifier(6), 0xFF);
  // One digit per field is enough, and scanning ends after the sixth field, so " rest" is ignored.
  EXPECT_EQ(QvAdapterID(std::string("1:2:3:4:5:6 rest")), QvAdapterID(1, 2, 3, 4, 5, 6));

  // Each text fails with both separators: some run out of fields, and "0011.2233.4455" has a third
  // digit where a separator is due.
  for (const char* bad : {"", "00:11:22", "001B210ABCDE", "00:11:22:33:44", "0011.2233.4455"}) {
    QvAdapterID d{std::string(bad)};
    EXPECT_EQ(d.GetIdentifier(), "FF:FF:FF:FF:FF:FF") << bad;
  }
  QvAdapterID b;
  b = std::string("AA:BB:CC:DD:EE:FF");
  EXPECT_EQ(b.GetIdentifier(), "AA:BB:CC:DD:EE:FF");
  b = std::string("nonsense");
  EXPECT_EQ(b, QvAdapterID());
}

TEST(AdapterID, ComparisonsOrderTheBytesAndReadTexts) {
  const QvAdapterID a(1, 2, 3, 4, 5, 6), b(1, 2, 3, 4, 5, 7);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(a <= a);
  EXPECT_FALSE(a < a);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(b >= a);
  EXPECT_TRUE(a != b);
  // Byte 0 decides, 2 against 1, although the remaining bytes are all smaller on the left.
  EXPECT_TRUE(QvAdapterID(2, 0, 0, 0, 0, 0) > QvAdapterID(1, 9, 9, 9, 9, 9));  // byte 0 first
  EXPECT_TRUE(a == std::string("01-02-03-04-05-06"));
  EXPECT_TRUE(a < std::string("01:02:03:04:05:07"));
  // An unreadable text compares as the default identity.
  EXPECT_TRUE(QvAdapterID() == std::string("garbage"));
  // The unreadable text becomes FF:FF:FF:FF:FF:FF, so the first byte, 1 against 0xFF, already puts
  // a before it.
  EXPECT_TRUE(a < std::string("garbage"));
}

TEST(AdapterID, RefusedModeLeavesTheAdapterAlone) {
  // Starts from a value other than the default, so that even a write of the default identity would
  // show in the last check.
  QvAdapterID a(1, 2, 3, 4, 5, 6);
  EXPECT_FALSE(QvAdapterID::GetIdentifier(2, 0, a));  // MODE_TCP
  EXPECT_FALSE(QvAdapterID::GetIdentifier(7, 0, a));
  EXPECT_FALSE(QvAdapterID::GetIdentifier(0, 0, a));  // no driver on this platform
  EXPECT_EQ(a, QvAdapterID(1, 2, 3, 4, 5, 6));
}

TEST(Channel, CopiesAndNames) {
  QvChannel c;
  EXPECT_EQ(c.GetID(), 0);
  EXPECT_EQ(c.GetName(), "");
  QvChannel d(3, "Channel 3");
  c = d;
  // Self-assignment has to keep both the number and the name.
  c = c;
  EXPECT_EQ(c.GetID(), 3);
  EXPECT_EQ(c.GetName(), "Channel 3");
  QvChannel e(d);
  EXPECT_EQ(e.GetName(), "Channel 3");
}

}  // namespace

#include "CComLibApp.h"

namespace {

TEST(ComLibApp, HelpPathLosesDebugAndProfileEndingsOnce) {
  // The expected path has lost the last "_Dbg" and then "_Prf", while the first "_Dbg" stays: each
  // ending is taken off once, not repeatedly.
  CComLibApp app("/opt/x/QvComLib_Dbg_Prf_Dbg.hlp");
  EXPECT_TRUE(app.InitInstance());
  EXPECT_EQ(app.GetHelpFilePath(), "/opt/x/QvComLib_Dbg.hlp");
  EXPECT_EQ(app.GetRegistryKey(), "Dravenor GmbH");
  EXPECT_EQ(app.GetAppName(), "Tavrel Communication Library");
  EXPECT_EQ(CComLibApp::Instance().GetRegistryKey(), "Dravenor GmbH");
  EXPECT_EQ(app.Settings().File().filename(), "Tavrel Communication Library.ini");
}

}  // namespace
