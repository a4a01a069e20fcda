/*
 * Checks how a command line text becomes a CommandLineSwitches value, and how the program's
 * arguments are joined into that text. Short lines go through ParseCommandLine, and the fields are
 * compared together with the menu visibility worked out from them. Letter case is part of what is
 * tested, since some switches match one spelling while others take several.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "log/LogFlags.h"
#include "startup/CommandLine.h"

namespace {

TEST(CommandLineTest, AnEmptyLineGivesTheDefaults) {
  CommandLineSwitches s = ParseCommandLine("");
  EXPECT_EQ(s.glngLogMaxSize, 10485760);
  EXPECT_EQ(s.glngOscillatorHz, 25000000);
  EXPECT_EQ(s.glngOscillatorHzDiv10, 2500000);
  EXPECT_EQ(s.gDeviceNumber, 0);
  EXPECT_FALSE(s.deviceGiven);
  EXPECT_EQ(s.gLogFlags, 0);
  EXPECT_EQ(s.glngIIFAddress, 0);
  EXPECT_FALSE(s.logFileGiven);
  EXPECT_TRUE(s.gstrIdentOverride.empty());
  EXPECT_TRUE(s.bolMultiSequenceAllowed);
  EXPECT_TRUE(s.bolGlintraAllowed);
  EXPECT_TRUE(s.gbolCompressionAllowed);
  EXPECT_TRUE(s.gbolSDCardLoadingAllowed);
  EXPECT_TRUE(s.mnuLoadSDCardVisible());
  EXPECT_FALSE(s.mnuTestVisible());
  EXPECT_FALSE(s.mnuSettingsVisible());
  EXPECT_TRUE(s.deleteTestMenuIni());
  EXPECT_FALSE(s.mnuBayerBinningVisible());
  EXPECT_FALSE(s.mnuFilterVisible());
  EXPECT_FALSE(s.mnuRecordingLoopVisible());
  EXPECT_FALSE(s.mnuDownloadFirmwareVisible());
  EXPECT_FALSE(s.gbolTorvik || s.gbolDiagnose || s.gTestRaw || s.bolMultiAutoSave || s.bolStartRecordAfterPowerUp ||
               s.gbolFormNonVisible || s.gbolFormMinimized || s.gbolDoubleSpeed);
  EXPECT_TRUE(s.errors.empty());
}

struct NumberCase {
  const char* line;
  // log_len counts in units of 1048576, so 5 gives 5242880. From 2048 on the product would pass
  // the int32_t range and is held at 2147483647.
  int32_t logMax;
  // The first four characters of the value are skipped: 0x00&H1000 leaves &H1000, which is 4096. A
  // remainder of 2047 counts as 0, while 2048 is kept.
  int32_t iif;
  int32_t oszi;
  // A tenth of oszi, with halves going to the even number: 24999995 rises to 2500000, 24999985
  // falls to 2499998.
  int32_t oszi10;
  // Lower-case device=2 leaves this at 0. Halves go to even here too, so 2.5 gives 2 and 3.5 gives
  // 4.
  int32_t device;
};

TEST(CommandLineTest, NumberSwitches) {
  const NumberCase cases[] = {
      {"log_len=5", 5242880, 0, 25000000, 2500000, 0},
      {"log_len=2047", 2146435072, 0, 25000000, 2500000, 0},
      {"log_len=2048", 2147483647, 0, 25000000, 2500000, 0},  // no wrap to the most negative value
      {"log_len=4096", 2147483647, 0, 25000000, 2500000, 0},  // nor to 0
      {"log_len=0.5", 524288, 0, 25000000, 2500000, 0},
      {"log_len= 1 2", 12582912, 0, 25000000, 2500000, 0},  // blanks are skipped: digits join
      {"IIFAdr=0x0012345", 10485760, 12345, 25000000, 2500000, 0},
      {"iifadr=0x00&H1000", 10485760, 4096, 25000000, 2500000, 0},
      {"IIFAdr=12342047", 10485760, 0, 25000000, 2500000, 0},
      {"IIFAdr=12342048", 10485760, 2048, 25000000, 2500000, 0},
      {"IIFAdr=12", 10485760, 0, 25000000, 2500000, 0},
      {"oszi=", 10485760, 0, 0, 0, 0},
      {"OSZI=24999995", 10485760, 0, 24999995, 2500000, 0},  // 2499999.5 to even
      {"oszi=24999985", 10485760, 0, 24999985, 2499998, 0},  // 2499998.5 to even
      {"oszi=2.5", 10485760, 0, 2, 0, 0},
      {"device=2", 10485760, 0, 25000000, 2500000, 0},
      {"Device=2", 10485760, 0, 25000000, 2500000, 2},
      {"Device=2.5", 10485760, 0, 25000000, 2500000, 2},
      {"Device=3.5", 10485760, 0, 25000000, 2500000, 4},
      {"Device=&H10", 10485760, 0, 25000000, 2500000, 16},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.line);
    CommandLineSwitches s = ParseCommandLine(c.line);
    EXPECT_EQ(s.glngLogMaxSize, c.logMax);
    EXPECT_EQ(s.glngIIFAddress, c.iif);
    EXPECT_EQ(s.glngOscillatorHz, c.oszi);
    EXPECT_EQ(s.glngOscillatorHzDiv10, c.oszi10);
    EXPECT_EQ(s.gDeviceNumber, c.device);
    // A log_len held at the limit is no error, unlike the overflows in the next test.
    EXPECT_TRUE(s.errors.empty());
  }
}

TEST(CommandLineTest, ANumberBeyondALongIsAnErrorAndKeepsTheDefault) {
  // Neither value fits 32 bits: the first is above 2147483647, the second has nine hex digits.
  // Each field keeps its default, and one failure does not stop the other switch from being read.
  CommandLineSwitches s = ParseCommandLine("Device=99999999999 oszi=&H123456789");
  EXPECT_EQ(s.gDeviceNumber, 0);
  EXPECT_FALSE(s.deviceGiven);
  EXPECT_EQ(s.glngOscillatorHz, 25000000);
  ASSERT_EQ(s.errors.size(), 2u);
  EXPECT_EQ(s.errors[0].number, 6);
  // Errors come in the order the switches are evaluated, not their order in the line, where
  // Device= stands first.
  EXPECT_EQ(s.errors[0].keyword, "oszi=");
  EXPECT_EQ(s.errors[1].keyword, "Device=");
}

TEST(CommandLineTest, LogFileNeedsABlankAfterIt) {
  // A blank has to end the path, so one that runs to the end of the line is not taken at all.
  EXPECT_FALSE(ParseCommandLine("x log_file=logs/a.log").logFileGiven);
  CommandLineSwitches s = ParseCommandLine("log_file=logs/a.log x");
  EXPECT_TRUE(s.logFileGiven);
  EXPECT_EQ(s.gstrLogFile, "logs/a.log");
  EXPECT_FALSE(ParseCommandLine("LOG_FILE=logs/a.log x").logFileGiven);
  // The first occurrence counts.
  EXPECT_EQ(ParseCommandLine("log_file=a log_file=b ").gstrLogFile, "a");
  // The blank right after the equals sign ends the path at once, so x is not taken for it.
  EXPECT_EQ(ParseCommandLine("log_file= x").gstrLogFile, "");
}

struct FlagCase {
  const char* line;
  int32_t flags;
  bool grabItem;
  bool cameraItem;
};

// Words are found anywhere in the line and their flags combined: 0x800, 0x200 and 0x100 give
// 0xB00. The pixelclock cast is needed because 0xFFFF8000 does not fit int32_t and braces refuse a
// narrowing constant.
TEST(CommandLineTest, LogSwitchesAndTheirCase) {
  const FlagCase cases[] = {
      {"service", 0x100, false, false},
      {"SERVICE", 0, false, false},
      {"error_break", 0x4000, false, false},
      {"Error_Break", 0, false, false},
      {"DEBUG_print_serial", 0x20, false, false},
      {"display_record", 0x40, false, false},
      {"pixelclock", static_cast<int32_t>(0xFFFF8000u), false, false},
      {"PixelClock", 0, false, false},
      {"log_camera", 0x7, false, true},
      {"log_grab", 0x400, true, false},
      {"LOG_GRAB", 0, false, false},
      {"log_debug", 0x200, false, false},
      {"log_error", 0x800, false, false},
      {"log_error log_debug service", 0xB00, false, false},
      {"swdev", 0, false, false},
      {"log_file=logs/service/a.log x", 0x100, false, false},  // inside a path too
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.line);
    CommandLineSwitches s = ParseCommandLine(c.line);
    EXPECT_EQ(s.gLogFlags, c.flags);
    EXPECT_EQ(s.logGrabItem, c.grabItem);
    EXPECT_EQ(s.logCameraItem, c.cameraItem);
    // pixelclock sets every bit from 15 up, so this also keeps FLAG_NOT_FAST_LIVE out of that
    // range.
    EXPECT_EQ(s.gLogFlags & FLAG_NOT_FAST_LIVE, 0);
  }
}

TEST(CommandLineTest, ServiceMenuAndServiceAreTwoSwitches) {
  // servicemenu contains service, so the lower-case word acts as both switches. Servicemenu below
  // still shows the test menu but does not match service, so the flag stays 0 and the filter item
  // hidden.
  CommandLineSwitches lower = ParseCommandLine("servicemenu");
  EXPECT_TRUE(lower.mnuTestVisible());
  EXPECT_TRUE(lower.mnuSettingsVisible());
  EXPECT_FALSE(lower.deleteTestMenuIni());
  EXPECT_EQ(lower.gLogFlags, FLAG_SERVICE);
  EXPECT_TRUE(lower.mnuBayerBinningVisible());
  EXPECT_TRUE(lower.mnuFilterVisible());

  CommandLineSwitches upper = ParseCommandLine("Servicemenu");
  EXPECT_TRUE(upper.mnuTestVisible());
  EXPECT_FALSE(upper.deleteTestMenuIni());
  EXPECT_EQ(upper.gLogFlags, 0);
  EXPECT_FALSE(upper.mnuFilterVisible());

  // The test menu shows here while deleteTestMenuIni stays true, so the one is not simply the
  // reverse of the other.
  CommandLineSwitches diagnose = ParseCommandLine("CAMDEF");
  EXPECT_TRUE(diagnose.mnuTestVisible());
  EXPECT_TRUE(diagnose.gbolDiagnose);
  EXPECT_FALSE(diagnose.mnuSettingsVisible());
  EXPECT_TRUE(diagnose.deleteTestMenuIni());
  EXPECT_TRUE(ParseCommandLine("Diagnose").gbolDiagnose);
}

TEST(CommandLineTest, IdentTakesTheRestOfTheLine) {
  // The separator, = or :, is dropped and the rest kept with its blanks, so any switch written
  // after ident becomes part of the text.
  CommandLineSwitches s = ParseCommandLine("ident=V12345-B1.00 log_grab");
  EXPECT_EQ(s.gstrIdentOverride, "V12345-B1.00 log_grab");
  EXPECT_EQ(s.gLogFlags, LOG_GRAB);  // the switch inside it acts all the same
  EXPECT_TRUE(s.logGrabItem);
  EXPECT_EQ(ParseCommandLine("x IDENT:abc").gstrIdentOverride, "abc");
  EXPECT_EQ(ParseCommandLine("ident").gstrIdentOverride, "");
  EXPECT_EQ(ParseCommandLine("ident=").gstrIdentOverride, "");
}

TEST(CommandLineTest, TheBooleanSwitchesAnyCase) {
  // The checks follow the order of these words. Those beginning with "no" clear a permission that
  // is on by default.
  CommandLineSwitches s = ParseCommandLine(
      "torvik nomultisequence NOGLINTRA doublespeed messe nocompressionmode nosdcardloading Download Repair "
      "TESTRAW multiautosave startrecordafterpowerup formnonvisible formminimized");
  EXPECT_TRUE(s.gbolTorvik);
  EXPECT_FALSE(s.bolMultiSequenceAllowed);
  EXPECT_FALSE(s.bolGlintraAllowed);
  EXPECT_TRUE(s.gbolDoubleSpeed);
  EXPECT_TRUE(s.mnuRecordingLoopVisible());
  EXPECT_FALSE(s.gbolCompressionAllowed);
  EXPECT_FALSE(s.gbolSDCardLoadingAllowed);
  EXPECT_FALSE(s.mnuLoadSDCardVisible());
  EXPECT_TRUE(s.mnuDownloadFirmwareVisible());
  EXPECT_TRUE(s.repair);
  EXPECT_TRUE(s.gTestRaw);
  EXPECT_TRUE(s.bolMultiAutoSave);
  EXPECT_TRUE(s.bolStartRecordAfterPowerUp);
  EXPECT_TRUE(s.gbolFormNonVisible);
  EXPECT_TRUE(s.gbolFormMinimized);
}

TEST(CommandLineTest, TheProgramsTextIsItsArgumentsJoinedByOneBlank) {
  // The program's path is left out, and the empty last argument still adds its blank. Quoting is
  // lost: parsed again, the blank in "a b.log" would end the path at a.
  const char* argv[] = {"/opt/tachyra", "log_file=a b.log", "Servicemenu", ""};
  EXPECT_EQ(CommandLineText(4, argv), "log_file=a b.log Servicemenu ");
  EXPECT_EQ(CommandLineText(1, argv), "");
}

}  // namespace
