// A diagnostic run's classification fed with reception records directly,
// and its report compared with a file written by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "DiagnosticStatistics.h"
#include "QvDiagnosticPage.h"

namespace {

using namespace tavrel;

// Feeds the statistics one record at a time and checks the counters, error map, missed ids and
// report text they build up. Add takes a result code with each record: code 0 counts as a good
// image, and the other codes used here go to the bad block and the error map. Ids are compared
// with those that came before, so the order of the Add calls is part of each case. The buffer
// count at the end is a separate calculation without state.
std::vector<uint32_t> Missed(const std::vector<uint32_t>& ids) {
  DiagnosticStatistics s;
  for (uint32_t id : ids) {
    ReceptionRecord r;
    r.imageId = id;
    s.Add(0, r);
  }
  return std::vector<uint32_t>(s.MissedIds().begin(), s.MissedIds().end());
}

TEST(DiagnosticStatistics, MissedIdsBetweenTwoImages) {
  struct Case {
    std::vector<uint32_t> ids;
    std::vector<uint32_t> missed;
  };
  // Only ids strictly between two rising ids are missed: 39 then 43 gives 40 to 42. The first id
  // has no predecessor, so 40 alone gives nothing, and a repeated or falling id, such as 65533
  // then 2, adds nothing either.
  const Case cases[] = {
      {{5, 6, 9}, {7, 8}},   {{40}, {}},        {{65535, 1}, {}},    {{10, 0}, {}},
      {{10, 10}, {}},        {{10, 5}, {}},     {{0, 3}, {1, 2}},    {{39, 43, 44}, {40, 41, 42}},
      {{65534, 65535}, {}},  {{65533, 2}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Missed(c.ids), c.missed) << c.ids.front() << " " << c.ids.back();
}

TEST(DiagnosticStatistics, ABadImageGoesToTheBadBlockWithItsStatusAndPacketCounters) {
  DiagnosticStatistics s;
  ReceptionRecord r;
  r.status = 0x11;
  r.expectedResend = 1;
  r.ignoredPackets = 2;
  r.lostPackets = 3;
  r.resendRequests = 4;
  r.startPackets = 5;
  r.unexpectedResends = 6;
  s.Add(37, r);
  // The first element counts the images, bits 0 and 4 of status 0x11 land in elements 1 and 5, and
  // the six packet counters fill elements 6 to 11.
  const DiagnosticStatistics::Block bad{1, 1, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(s.Bad(), bad);
  EXPECT_EQ(s.Good(), DiagnosticStatistics::Block{});
  // The map holds each code once, in ascending order.
  for (uint32_t code : {39u, 30u, 39u}) s.Add(code, {});
  std::vector<std::pair<uint32_t, uint32_t>> errors(s.Errors().begin(), s.Errors().end());
  EXPECT_EQ(errors, (std::vector<std::pair<uint32_t, uint32_t>>{{30, 1}, {37, 1}, {39, 2}}));
  // Counters wrap modulo 2^32.
  ReceptionRecord big;
  big.lostPackets = 0xFFFFFFFFu;
  s.Add(0, big);
  s.Add(0, big);
  // Element 8 holds the lost packets: twice 0xFFFFFFFF is 0x1FFFFFFFE, of which the low 32 bits
  // remain.
  EXPECT_EQ(s.Good()[8], 0xFFFFFFFEu);
}

TEST(DiagnosticStatistics, TheReportIsTheFileWrittenByHand) {
  DiagnosticStatistics s;
  ReceptionRecord r;
  r.imageId = 5;
  r.status = 0x4;
  r.expectedResend = 2;
  r.lostPackets = 0xFFFFFFFFu;
  r.startPackets = 1;
  s.Add(0, r);
  // Clears the counters of the previous record, which would otherwise be added a second time.
  r = {};
  r.imageId = 6;
  r.lostPackets = 0xFFFFFFFFu;
  r.startPackets = 1;
  s.Add(0, r);
  r = {};
  r.imageId = 9;
  r.status = 0x11;
  r.ignoredPackets = 5;
  r.resendRequests = 7;
  r.unexpectedResends = 1;
  s.Add(39, r);
  r = {};
  r.imageId = 10;
  s.Add(30, r);
  r.imageId = 11;
  s.Add(39, r);
  r.imageId = 12;
  r.startPackets = 1;
  s.Add(0, r);
  const char* folder = std::getenv("TAVREL_TEST_DATA");
  ASSERT_NE(folder, nullptr);
  // Opened in binary mode so that line ends are compared byte for byte.
  std::ifstream golden(std::string(folder) + "/diagnostic_report.txt", std::ios::binary);
  ASSERT_TRUE(golden.good());
  const std::string expected((std::istreambuf_iterator<char>(golden)), {});
  EXPECT_EQ(s.Report(), expected);
}

TEST(DiagnosticStatistics, AReportWithoutErrorsOrMissedIdsEndsWithThreeEmptyLines) {
  DiagnosticStatistics s;
  s.Add(0, {});
  const std::string report = s.Report();
  EXPECT_EQ(report.find("Encountered errors:"), std::string::npos);
  EXPECT_EQ(report.find("Missed Image IDs:"), std::string::npos);
  const std::string tail = "\t UnexpectedResendCount: 0\n\n\n\n";
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
  EXPECT_EQ(report.find("Bad images: 0\n"), report.find("\n\nBad") + 2);
}

TEST(DiagnosticBufferCount, TheLargerOfTheQueueAndOneHundredMegabytesIn192Parts) {
  // The second argument is the image size in bytes: 100000000 / 10000 = 10000 images, and 10000 /
  // 192 is cut to 52. The queue length in the first argument wins when it is larger, as 64 does.
  EXPECT_EQ(DiagnosticBufferCount(1, 1000000), 1u);  // m = 100 / 192 = 0
  EXPECT_EQ(DiagnosticBufferCount(3, 1000000), 3u);
  EXPECT_EQ(DiagnosticBufferCount(1, 10000), 52u);  // 10000 / 192
  EXPECT_EQ(DiagnosticBufferCount(64, 10000), 64u);
  EXPECT_EQ(DiagnosticBufferCount(1, 3), 173611u);  // ceil(33333333.3) / 192
}

}  // namespace
