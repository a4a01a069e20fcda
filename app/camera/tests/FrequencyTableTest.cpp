// The frequency table file: built in a program folder of the test's own
// with a narrow clock range, its records byte by byte, the checks when it is
// read, the lookups by direction, and where it goes when the program folder
// cannot be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "testing/CamFixture.h"
#include "testing/VirtualWaitService.h"
#include "timing/FrequencyTable.h"
#include "timing/PixelClock.h"

using namespace modSensorClock;

namespace {

class FrequencyTable : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    programFolder = root / "program";
    std::filesystem::create_directories(programFolder);
    App().gstrAppPath = programFolder.string();
    // Two 1 MHz bands: from 93.995 and from 94.995.
    Cam().gdblMinSensorClock = 94.005;
    Cam().gdblMaxSensorClock = 95.8;
  }
  std::filesystem::path TableFile() const { return programFolder / FREQUENCY_TABLE_FILE; }
  struct Lookup {
    int32_t status;
    double clock, clockOut;
    int32_t reg;
  };
  Lookup Find(int32_t direction, double clock) {
    Lookup l{0, clock, 0, 0};
    l.status = LookupFrequencyTable(direction, l.clock, l.clockOut, l.reg);
    return l;
  }
  // A record as the file holds it, padded by hand.
  static std::string Record(const std::string& number, const std::string& hex) {
    return number + std::string(17 - number.size(), ' ') + "  " + hex + std::string(6 - hex.size(), ' ') + "\r\n";
  }

  std::filesystem::path programFolder;
  VirtualWaitService waits;
};

// 93.996 MHz: the best loop setting is divider 1, M 4, N 51 (7.3728 x 51 /
// 4 = 94.0032; word 0x400000 + 2 + 48 x 1024); the next frequency the loop
// can make above it is 7.3728 x 115 / 9 = 94.208 (0x400000 + 7 + 112 x
// 1024), from just above the half-way point. Two settings whose
// frequencies differ in the last bit (65 / 5 and 39 / 3) are two records
// of one text.
TEST_F(FrequencyTable, TheMissingFileIsBuiltWithOneRecordPerDistinctFrequency) {
  const Lookup l = Find(0, 94.1);
  EXPECT_EQ(l.status, 0);
  const std::string bytes = ReadFile(TableFile());
  ASSERT_GE(bytes.size(), 27u * 10);
  ASSERT_EQ(bytes.size() % 27, 0u);
  EXPECT_EQ(bytes.substr(0, 27), " 94.0032           40C002\r\n");
  EXPECT_EQ(bytes.substr(27, 27), " 94.208            41C007\r\n");
  EXPECT_EQ(bytes.substr(0, 27), Record(" 94.0032", "40C002"));
  double previous = 0;
  for (size_t at = 0; at < bytes.size(); at += 27) {
    const std::string record = bytes.substr(at, 27);
    EXPECT_EQ(record.substr(17, 2), "  ") << at;
    EXPECT_EQ(record.substr(25, 2), "\r\n") << at;
    const double f = std::stod(record.substr(0, 17));
    EXPECT_GE(f, previous) << "in the order found, rising: " << record;
    previous = f;
  }
  EXPECT_GE(previous, 95.8);
  EXPECT_EQ(Cam().lngFreqCount, static_cast<int32_t>(bytes.size() / 27));
  EXPECT_NE(Cam().bolFreqTableValid, 0);
  EXPECT_EQ(waits.DoEventsCount(), 2) << "the user interface is serviced after each band";
}

TEST_F(FrequencyTable, LookupsTakeTheNeighbourOfTheirDirection) {
  struct Case {
    int32_t direction;
    double clock, found;
    int32_t reg;
  } cases[] = {
      {0, 94.208, 94.208, 0x41C007},                               // exactly a table frequency
      {1, 94.208, 94.208, 0x41C007}, {1, 94.1, 94.208, 0x41C007},  // between two: the upper one
      {0, 94.1, 94.0032, 0x40C002},                                // the lower one
      {0, 90, 94.0032, 0x40C002},                                  // below the range: the minimum clock
  };
  for (const auto& c : cases) {
    const Lookup l = Find(c.direction, c.clock);
    EXPECT_EQ(l.status, 0) << c.clock;
    EXPECT_NEAR(l.clockOut, c.found, 1e-9) << c.direction << " " << c.clock;
    EXPECT_EQ(l.reg, c.reg) << c.direction << " " << c.clock;
    EXPECT_EQ(l.clock, c.clock) << "the argument is kept";
  }
}

TEST_F(FrequencyTable, ATableShortOfTheMaximumClockIsNotUsed) {
  Find(0, 95);  // builds the table, which ends at 95.8464
  Cam().gdblMaxSensorClock = 96;
  const Lookup l = Find(0, 95);
  EXPECT_EQ(l.status, -10);
  EXPECT_EQ(Cam().bolFreqTableValid, 0);
  EXPECT_TRUE(Logged("----- frequency-table \\qk75xxFrequencies.txt is corrupt -----"));
  // Computed directly: 95 MHz by the loop search, which the table agrees with.
  double wanted = 95, achieved = 0;
  EXPECT_EQ(l.reg, CamControl::FindPllRegister(wanted, achieved));
  EXPECT_EQ(l.clockOut, achieved);
  // A clock below the minimum is raised in the caller's variable.
  EXPECT_DOUBLE_EQ(Find(0, 50).clock, 94.005);
}

TEST_F(FrequencyTable, ATableReadShortOfTheRangeIsInvalidFromTheStart) {
  Find(0, 95);
  ResetCamState();
  Cam().gdblMinSensorClock = 94.005;
  Cam().gdblMaxSensorClock = 96;  // above the last record
  EXPECT_EQ(Find(0, 95).status, -10);
  EXPECT_FALSE(Logged("is corrupt")) << "found at reading, not logged";
}

TEST_F(FrequencyTable, AFileOfFewerThanTenRecordsShowsTheErrorBoxOnce) {
  std::string bytes;
  for (int i = 0; i < 9; ++i) bytes += Record(" 94.0032", "40C002");
  WriteFile(TableFile(), bytes);
  ExpectBox(QString::fromStdString("error reading file " + TableFile().string() +
                                   ", please check if it is present in your system!"),
            1);
  EXPECT_EQ(Find(0, 95).status, -10);
  EXPECT_EQ(Find(0, 95).status, -10);
  EXPECT_EQ(ReadFile(TableFile()), bytes) << "not rebuilt";
}

TEST_F(FrequencyTable, AMissingFileOfAProgramFolderThatCannotBeWrittenIsBuiltInTheDataFolder) {
  App().gstrAppPath = (root / "installed").string();  // no such folder
  EXPECT_EQ(Find(0, 94.1).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dataFolder / FREQUENCY_TABLE_FILE));
  EXPECT_EQ(Cam().strFreqTableFile, (dataFolder / FREQUENCY_TABLE_FILE).string());
}

TEST_F(FrequencyTable, ATableInTheProgramFolderIsReadAndNotBuiltAgain) {
  Find(0, 94.1);
  const std::string bytes = ReadFile(TableFile());
  ResetCamState();
  Cam().gdblMinSensorClock = 94.005;
  Cam().gdblMaxSensorClock = 95.8;
  const int events = waits.DoEventsCount();
  EXPECT_EQ(Find(1, 94.1).reg, 0x41C007);
  EXPECT_EQ(waits.DoEventsCount(), events);
  EXPECT_EQ(ReadFile(TableFile()), bytes);
}

TEST_F(FrequencyTable, ALookupDuringTheBuildComputesDirectlyAndStartsNoSecondBuild) {
  Lookup during{};
  waits.AtDoEvents(1, [&] { during = Find(1, 94.1); });
  EXPECT_EQ(Find(1, 94.1).status, 0);
  EXPECT_EQ(during.status, -10);
  double wanted = 94.1, achieved = 0;
  EXPECT_EQ(during.reg, CamControl::FindPllRegister(wanted, achieved));
  EXPECT_EQ(waits.DoEventsCount(), 2) << "one build of two bands";
}

}  // namespace
