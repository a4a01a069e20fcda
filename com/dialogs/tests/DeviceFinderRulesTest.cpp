// The device finder's rules without widgets: the texts of the items and of
// the information line, the OK and double-click rules, the selection after a
// search, the Set IP proposal and field check, and the device table that the
// search's worker fills while the window's thread reads it.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DeviceFinderRules.h"
#include "DeviceFinderTexts.h"
#include "DeviceTable.h"
#include "SetIPRules.h"

namespace {

using Entry = QvDeviceFinder::DeviceEntry;
using Action = DeviceFinderRules::Action;

// Builds one entry with a fixed identity, so that a test varies only the access mode, the address
// and the name. The fixed numbers return in the expected texts: version 1.4, device 1, and module
// 4 with submodule 2 as "Module 4.2". The address is passed with its brackets, as the entry holds
// it.
Entry Way(QvConfig::AccessMode mode, const std::string& ip, const std::string& name = "") {
  Entry e;
  e.accessMode = mode;
  e.adapterID = QvAdapterID(0x02, 0x00, 0x00, 0x00, 0x51, 0x01);
  e.macAddress = "00-50-C2-10-00-21";
  e.ipAddress = ip;
  e.name = name;
  e.deviceID = 1;
  e.moduleID = 4;
  e.subModuleID = 2;
  e.vendorID = 23;
  e.versionMajor = 1;
  e.versionMinor = 4;
  return e;
}

TEST(DeviceFinderTextsTest, DeviceAndWayTexts) {
  // A name replaces the MAC address in the text, and the address part is added only when the entry
  // has one. The brackets come from the entry itself.
  EXPECT_EQ(DeviceFinderTexts::DeviceText(Way(QvConfig::MODE_UDP, "[10.0.0.9]", "Camera A")),
            "Device Camera A with IP address [10.0.0.9]");
  EXPECT_EQ(DeviceFinderTexts::DeviceText(Way(QvConfig::MODE_UDP, "", "Camera A")), "Device Camera A");
  // Without a name the MAC address in parentheses identifies the device, so the text is never just
  // "Device".
  EXPECT_EQ(DeviceFinderTexts::DeviceText(Way(QvConfig::MODE_UDP, "[10.0.0.9]")),
            "Device (00-50-C2-10-00-21) with IP address [10.0.0.9]");
  EXPECT_EQ(DeviceFinderTexts::DeviceText(Way(QvConfig::MODE_UDP, "")), "Device (00-50-C2-10-00-21)");

  // Each row gives the mode, the text of its way and the index of its image. The adapter's six
  // bytes appear as two-digit hexadecimal fields with colons, so 0x02 becomes "02".
  const std::vector<std::tuple<QvConfig::AccessMode, std::string, int>> ways = {
      {QvConfig::MODE_DRV, "High-Performance Driver [02:00:00:00:51:01]", 0},
      {QvConfig::MODE_UDP, "Network Adapter [02:00:00:00:51:01]", 1},
      {QvConfig::MODE_FILTER, "Filter Driver [02:00:00:00:51:01]", 2},
  };
  for (const auto& [mode, text, image] : ways) {
    EXPECT_EQ(DeviceFinderTexts::WayText(Way(mode, "")), text);
    EXPECT_EQ(DeviceFinderTexts::WayImage(Way(mode, "")), image);
  }
}

TEST(DeviceFinderTextsTest, InformationShowsTheVendorFrom16AndTheGroupWhenThereIsOne) {
  Entry e = Way(QvConfig::MODE_UDP, "");
  // 15 is the highest vendor number that is left out and 16, set further down, the lowest that is
  // shown; the pair pins the limit from both sides.
  e.vendorID = 15;
  EXPECT_EQ(DeviceFinderTexts::InformationText(e), "Version 1.4, Device 1, Module 4.2");
  e.multicastAddress = "[224.64.1.2]";
  EXPECT_EQ(DeviceFinderTexts::InformationText(e), "Version 1.4, Device 1, Module 4.2, Multicasting [224.64.1.2]");
  // With both optional parts present, the vendor comes before the multicast group.
  e.vendorID = 16;
  EXPECT_EQ(DeviceFinderTexts::InformationText(e),
            "Version 1.4, Device 1, Module 4.2, Vendor 16, Multicasting [224.64.1.2]");
  // Clearing the group removes its part along with the comma before it, and version 3.0 shows that
  // a zero minor number is still printed.
  e.multicastAddress.clear();
  e.versionMajor = 3;
  e.versionMinor = 0;
  EXPECT_EQ(DeviceFinderTexts::InformationText(e), "Version 3.0, Device 1, Module 4.2, Vendor 16");
}

TEST(DeviceFinderRulesTest, OkAndDoubleClick) {
  const Entry driverNoIP = Way(QvConfig::MODE_DRV, "");
  const Entry driverIP = Way(QvConfig::MODE_DRV, "[10.0.0.9]");
  const Entry udpNoIP = Way(QvConfig::MODE_UDP, "");
  const Entry filterNoIP = Way(QvConfig::MODE_FILTER, "");
  const Entry udpIP = Way(QvConfig::MODE_UDP, "[10.0.0.9]");
  // One row holds the inputs and the three expected answers: OK pressed alone, OK following a
  // double-click (the last argument of Ok is true), and the double-click itself.
  struct Case {
    const Entry* selected;
    bool searching;
    bool way;
    Action ok;
    Action okAfterDoubleClick;
    Action doubleClick;
  };
  // The first row has a usable address and still gives None, so a running search outranks
  // everything else. In the second, no way is selected: OK ends the dialog although the entry has
  // no address, while a double-click does nothing. The driver way without an address is the only
  // row where an earlier double-click changes what OK does: it ends at once instead of asking the
  // question.
  const std::vector<Case> cases = {
      {&udpIP, true, true, Action::None, Action::None, Action::None},
      {&udpNoIP, false, false, Action::EndWithOk, Action::EndWithOk, Action::None},
      {&udpIP, false, true, Action::EndWithOk, Action::EndWithOk, Action::EndWithOk},
      {&driverIP, false, true, Action::EndWithOk, Action::EndWithOk, Action::EndWithOk},
      {&driverNoIP, false, true, Action::AskDriverQuestion, Action::EndWithOk, Action::AskDriverQuestion},
      {&udpNoIP, false, true, Action::SetIP, Action::SetIP, Action::SetIP},
      {&filterNoIP, false, true, Action::SetIP, Action::SetIP, Action::SetIP},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Adds the row's index to a failure message, since the rows share the same three checks.
    SCOPED_TRACE(i);
    EXPECT_EQ(DeviceFinderRules::Ok(c.searching, c.way, *c.selected, false), c.ok);
    EXPECT_EQ(DeviceFinderRules::Ok(c.searching, c.way, *c.selected, true), c.okAfterDoubleClick);
    EXPECT_EQ(DeviceFinderRules::DoubleClick(c.searching, c.way, *c.selected), c.doubleClick);
  }
  // The answer to the driver question leads either to setting an address (true) or to ending with
  // the way as it is (false).
  EXPECT_EQ(DeviceFinderRules::AfterDriverQuestion(true), Action::SetIP);
  EXPECT_EQ(DeviceFinderRules::AfterDriverQuestion(false), Action::EndWithOk);
}

TEST(DeviceFinderRulesTest, SelectionAfterASearch) {
  const std::vector<Entry> table = {Way(QvConfig::MODE_DRV, ""), Way(QvConfig::MODE_UDP, ""),
                                    Way(QvConfig::MODE_UDP, "[10.0.0.9]", "Camera A")};
  // The result is an index into the table, and -1 stands for no selection, as with an empty table.
  EXPECT_EQ(DeviceFinderRules::SelectionAfterSearch({}, false, Entry()), -1);
  // With false the previous entry does not count: table[2] is passed, yet the first entry is
  // selected.
  EXPECT_EQ(DeviceFinderRules::SelectionAfterSearch(table, false, table[2]), 0);
  EXPECT_EQ(DeviceFinderRules::SelectionAfterSearch(table, true, table[2]), 2);
  EXPECT_EQ(DeviceFinderRules::SelectionAfterSearch(table, true, table[1]), 1);
  // Every field counts: the same way under another name is not found.
  EXPECT_EQ(DeviceFinderRules::SelectionAfterSearch(table, true, Way(QvConfig::MODE_UDP, "[10.0.0.9]", "Camera B")),
            -1);
}

TEST(SetIPRulesTest, ProposalBracketsAndFields) {
  EXPECT_EQ(SetIPRules::Proposal(true, inet_addr("127.0.51.1")), "[127.0.51.254]");
  EXPECT_EQ(SetIPRules::Proposal(true, inet_addr("10.20.30.40")), "[10.20.30.254]");
  EXPECT_EQ(SetIPRules::Proposal(false, inet_addr("10.20.30.40")), "[192.168.1.254]");

  // Repeated brackets are all removed, a text without them passes unchanged, and a bare pair
  // leaves an empty text.
  EXPECT_EQ(SetIPRules::StripBrackets("[127.0.51.254]"), "127.0.51.254");
  EXPECT_EQ(SetIPRules::StripBrackets("[[10.0.0.1]]"), "10.0.0.1");
  EXPECT_EQ(SetIPRules::StripBrackets("10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(SetIPRules::StripBrackets("[]"), "");
  EXPECT_EQ(SetIPRules::Bracketed("10.0.0.1"), "[10.0.0.1]");
  EXPECT_EQ(SetIPRules::MacForSetIP("00.50.C2.10.00.21"), "00-50-C2-10-00-21");

  const std::vector<std::pair<std::array<int, 4>, bool>> fields = {
      {{192, 168, 0, 10}, true},  {{1, 0, 0, 1}, true},         {{254, 254, 254, 254}, true},
      {{0, 168, 0, 10}, false},   {{192, 168, 0, 0}, false},    {{255, 168, 0, 10}, false},
      {{192, 255, 0, 10}, false}, {{192, 168, 255, 10}, false}, {{192, 168, 0, 255}, false},
  };
  for (const auto& [f, allowed] : fields)
    EXPECT_EQ(SetIPRules::FieldsAllowed(f), allowed) << f[0] << "." << f[1] << "." << f[2] << "." << f[3];
}

// The worker appends while the window's thread reads (the information text
// on every mouse move): each read sees whole entries in the order added, and
// the address checker sees no read of storage the appends gave back.
TEST(DeviceTableTest, ReadsWhileTheWorkerAppends) {
  DeviceTable table;
  constexpr size_t kEntries = 20000;
  // Set by the worker after its last append and read by the loop below, so it must be atomic.
  std::atomic<bool> done{false};
  // The lambda holds the table and the flag by reference, so the thread must be joined before they
  // go out of scope.
  std::thread worker([&] {
    for (size_t i = 0; i < kEntries; ++i) {
      Entry e = Way(QvConfig::MODE_UDP, "[10.0.0.9]", "device number " + std::to_string(i));
      // Add returns the index of the new entry, which equals i because this thread is the only one
      // that appends.
      EXPECT_EQ(table.Add(e), i);
    }
    done = true;
  });
  size_t reads = 0;
  bool consistent = true;
  // The test on reads forces at least one pass even if the worker finishes before the loop starts.
  // The first inconsistency ends the loop.
  while ((!done || reads == 0) && consistent) {
    // A vector of the reader's own, so later appends do not change what is checked below.
    const std::vector<Entry> entries = table.Entries();
    // Steps of 997 keep a pass cheap: even with all 20000 entries only 21 are compared, from index
    // 0 to 19940.
    for (size_t i = 0; i < entries.size() && consistent; i += 997)
      consistent = entries[i].name == "device number " + std::to_string(i);
    Entry last;
    // The table only grows while the worker runs, so the last index of this snapshot is still
    // valid in Get and must give the same entry, even if more have been added since.
    if (!entries.empty())
      consistent = consistent && table.Get(entries.size() - 1, last) && last.name == entries.back().name;
    ++reads;
  }
  // Joined before the result is checked, because destroying a thread that is still joinable ends
  // the program. For the same reason the loop records a failure in a flag rather than leaving the
  // test.
  worker.join();
  EXPECT_TRUE(consistent);
  EXPECT_EQ(table.Entries().size(), kEntries);
  Entry none;
  // The valid indexes end at kEntries - 1, so the count itself is refused.
  EXPECT_FALSE(table.Get(kEntries, none));
  table.Clear();
  EXPECT_TRUE(table.Entries().empty());
}

}  // namespace
