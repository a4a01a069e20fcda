// The emulated camera's command set: version texts, the working set, the
// name block, the queries of the newer set, registers and the trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraHarness.h"

namespace {

using nvi::EmuCameraModel;

TEST(EmuCamera, EveryModelAnswersItsVersionTexts) {
  struct Want {
    const char* model;
    const char* version;
    const char* extended;
  };
  // Old form: 34 characters; with an extended text it ends in two blanks.
  const Want kWant[] = {
      {"1", "V100010040-B1.10-V1.50-F2.40--1.60", ""},
      {"2", "V123453000-B1.21-V1.89-F2.70--1.78", ""},
      {"3", "V300030400-B1.30-V0.80-F1.30--1.00", ""},
      {"4", "V400040800-B1.40-V1.17-F2.40--1.00", ""},
      {"7526", "V752610840-B1.40-V1.16-F2.40--1.  ", "7526000000000840"},
      {"5", "V500060C00-B1.20-V1.10-F1.40--1.00", ""},
      {"7500", "V60001-B1.00-V4.70-F3.10", "7500000000003000"},
      {"7501", "V60002-B1.00-V4.70-F3.10", "7501000001003000"},
      {"7530", "V60003-B1.00-V4.70-F2.30", "7530000000003000"},
      {"7539", "V60004-B1.00-V4.70-F2.30", "7539000000003000"},
      {"7536", "V60005-B1.00-V4.70-F2.30", "7536000000003000"},
      {"5424", "V70001-B1.00-V4.70-F0.70", "5424000000733000"},
      {"5434", "V70002-B1.00-V4.70-F0.70", "5434000000733000"},
      {"5439", "V70003-B1.00-V4.70-F0.70", "5439000000733000"},
  };
  EXPECT_EQ(EmuCameraModel::Rows().size(), std::size(kWant));
  for (const Want& w : kWant) {
    SCOPED_TRACE(w.model);
    ASSERT_NE(EmuCameraModel::Find(w.model), nullptr);
    CameraHarness cam(w.model);
    EXPECT_EQ(cam.Ask(":v"), w.version);
    EXPECT_EQ(cam.Ask(":V"), w.extended);
  }
}

TEST(EmuCamera, RowsFollowTheirVersionTexts) {
  struct Want {
    const char* model;
    int type;
    uint32_t width, height, infoField, memory;
    int trailerCoding;
    bool newLayout;
    uint32_t workingSet, raw;
  };
  const Want kWant[] = {
      {"1", 1, 640, 512, 0, 8388608, 0, false, 76, 128},  // 64 MiB in units of 8 pixels
      {"2", 2, 1280, 1024, 0, 8388608, 0, false, 76, 128},  // 64 MiB in units of 8 pixels
      {"3", 3, 512, 512, 0, 8388608, 0, false, 76, 128},  // 64 MiB in units of 8 pixels
      {"4", 4, 1280, 1024, 81920, 134217728, 1, false, 128, 265},
      {"7526", 4, 1024, 768, 81920, 134217728, 1, false, 82, 170},
      {"5", 5, 512, 512, 81920, 134217728, 1, false, 76, 161},
      {"7500", 6, 1280, 1024, 81920, 134217728, 1, true, 0, 528},
      {"7501", 6, 1008, 624, 81920, 134217728, 1, true, 0, 528},
      {"7530", 6, 1280, 1024, 81920, 134217728, 1, true, 0, 528},
      {"5424", 7, 1696, 1710, 181260, 134217728, 1, true, 0, 528},
  };
  for (const Want& w : kWant) {
    SCOPED_TRACE(w.model);
    const nvi::EmuCameraRow& r = *EmuCameraModel::Find(w.model);
    EXPECT_EQ(r.type, w.type);
    EXPECT_EQ(r.sensorWidth, w.width);
    EXPECT_EQ(r.sensorHeight, w.height);
    EXPECT_EQ(r.infoFieldUnits, w.infoField);
    EXPECT_EQ(r.memoryUnits, w.memory);
    EXPECT_EQ(r.trailerCoding, w.trailerCoding);
    EXPECT_EQ(r.newStatusLayout, w.newLayout);
    EXPECT_EQ(r.workingSetLength, w.workingSet);
    EXPECT_EQ(r.rawLength, w.raw);
  }
  // Type 4 by its second version: 1.17 and more 128 bytes, 1.15 to 1.16 82,
  // below 76; the raw set 265, 170, 161. The third version decides the frame
  // 0 field (2.31) and the trailer coding (2.02, 1.75).
  const nvi::EmuCameraRow& four = *EmuCameraModel::Find("4");
  struct Version {
    const char* text;
    uint32_t workingSet, raw, infoField;
    int coding;
  };
  for (const Version& v : {Version{"V400040800-B1.40-V1.15-F2.31--1.00", 82, 170, 81920, 1},
                           Version{"V400040800-B1.40-V1.14-F2.30--1.00", 76, 161, 0, 1},
                           Version{"V400040800-B1.40-V1.17-F2.01--1.00", 128, 265, 0, 2},
                           Version{"V400040800-B1.40-V1.17-F1.74--1.00", 128, 265, 0, 0}}) {
    SCOPED_TRACE(v.text);
    const nvi::EmuCameraRow r = EmuCameraModel::WithVersions(four, v.text, "");
    EXPECT_EQ(r.workingSetLength, v.workingSet);
    EXPECT_EQ(r.rawLength, v.raw);
    EXPECT_EQ(r.infoFieldUnits, v.infoField);
    EXPECT_EQ(r.trailerCoding, v.coding);
    CameraHarness cam(r);
    EXPECT_EQ(cam.Ask(":v"), v.text);
    EXPECT_EQ(cam.Ask(":w").size(), v.workingSet);
    EXPECT_EQ(cam.Ask(":W").size(), v.raw);
  }
  // Type 6 edition 0 takes the new status layout from 2.94 on.
  const nvi::EmuCameraRow six = *EmuCameraModel::Find("7500");
  EXPECT_FALSE(EmuCameraModel::WithVersions(six, "V60001-B1.00-V4.70-F2.93", six.extended).newStatusLayout);
  EXPECT_TRUE(EmuCameraModel::WithVersions(six, "V60001-B1.00-V4.70-F2.94", six.extended).newStatusLayout);
}

TEST(EmuCamera, WorkingSetOfType2AfterThreeCommands) {
  CameraHarness cam("2");
  EXPECT_EQ(cam.Ask(":r6031:r3063:a50C"), "");
  // Worked out from the profile layout: amplifiers 1-8, pixel and sensor
  // clock words (big-endian, 3 bytes), mode registers 1-15 (2 bytes each),
  // ":R1", then ":R20" ":R24" ":R28" ":R2C" ":R30" ":R34" ":R38" as written
  // (power-up: the selector bits only). Power-up amplifiers 6D 76 48 C6 6D 00
  // 65 61, clocks 60E403 / 40E403, r2 3FF, r3 3FF, r5 07F, r6 021, r7 002.
  const std::string want = Bytes({
      0x6D, 0x76, 0x48, 0xC6, 0x0C, 0x00, 0x65, 0x61,  // ":a5" now 0C
      0x60, 0xE4, 0x03, 0x40, 0xE4, 0x03,              // clocks
      0x00, 0x00, 0x03, 0xFF, 0x00, 0x63, 0x00, 0x00,  // r1 r2 r3 (":r3063") r4
      0x00, 0x7F, 0x00, 0x31, 0x00, 0x02, 0x00, 0x00,  // r5 r6 (":r6031") r7 r8
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // r9 r10 r11 r12
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // r13 r14 r15
      0x00, 0x00, 0x00, 0x00,                          // :R1
      0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,  // :R20 :R24
      0x80, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00,  // :R28 :R2C
      0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,  // :R30 :R34
      0x80, 0x00, 0x00, 0x00,                          // :R38
  });
  ASSERT_EQ(want.size(), 76u);
  EXPECT_EQ(cam.Ask(":w"), want);
}

TEST(EmuCamera, WorkingSetOfType4CarriesSubRegistersAndPackedClocks) {
  CameraHarness cam("7526");  // 82 bytes
  cam.Ask(":R3400007D0:R38000270F:R3C0000001:R300000803:F085000:P096500:R240028000");
  const std::string w = cam.Ask(":w");
  ASSERT_EQ(w.size(), 82u);
  EXPECT_EQ(w.substr(8, 6), Bytes({0x09, 0x65, 0x00, 0x08, 0x50, 0x00}));   // kHz as packed BCD
  EXPECT_EQ(w.substr(52, 4), Bytes({0x40, 0x02, 0x80, 0x00}));              // :R24
  EXPECT_EQ(w.substr(64, 4), Bytes({0x00, 0x00, 0x08, 0x03}));              // :R30, the control word
  EXPECT_EQ(w.substr(68, 4), Bytes({0x40, 0x00, 0x07, 0xD0}));              // :R34
  EXPECT_EQ(w.substr(72, 4), Bytes({0x80, 0x00, 0x27, 0x0F}));              // :R38
  EXPECT_EQ(w.substr(76, 6), Bytes({0xC0, 0x00, 0x00, 0x01, 0x00, 0x00}));  // :R3C, then zeros
  EXPECT_EQ(cam.camera->ControlWord(), 0x803u);
}

TEST(EmuCamera, NameBlockReadBackAsWritten) {
  CameraHarness cam("7500");
  std::string block;
  for (int i = 0; i < 48; ++i) block.push_back(static_cast<char>(i * 5 + 1));
  block[7] = ':';
  EXPECT_EQ(cam.Ask(":n" + block), "");
  EXPECT_EQ(cam.Ask(":N"), block);
  // Power-up: the name blank-padded, Bayer start 0, factors 10000 (0x2710).
  CameraHarness fresh("2");
  const std::string n = fresh.Ask(":N");
  ASSERT_EQ(n.size(), 48u);
  EXPECT_EQ(n.substr(0, 40), "emulated camera 2" + std::string(23, ' '));
  EXPECT_EQ(n.substr(40), Bytes({0, 0, 0x27, 0x10, 0x27, 0x10, 0x27, 0x10}));
}

TEST(EmuCamera, ReadBackQueriesOfType7HaveTheirLengths) {
  CameraHarness cam("5424");
  const std::pair<const char*, size_t> kQueries[] = {
      {":d?", 16},    {":h?", 16},    {":?f?", 6},    {":q?", 16},    {":Q?", 4},     {":t?", 16},    {":j?", 4},
      {":on?", 1},    {":od?", 8},    {":B?", 2},     {":a1?", 2},    {":a2?", 2},    {":a3?", 2},    {":x?", 2},
      {":m0?", 8},    {":m1?", 8},    {":m2?", 8},    {":m3?", 8},    {":m4?", 8},    {":m5?", 8},    {":m6?", 8},
      {":m7?", 8},    {":m8?", 8},    {":m9?", 8},    {":mA?", 8},    {":mB?", 8},    {":mC?", 8},    {":mD?", 8},
      {":mE?", 8},    {":mF?", 8},    {":GR0A00", 2}, {":GR0A08", 4}, {":GR0A10", 4}, {":GR0A18", 4}, {":GR0A20", 4},
      {":GR0A28", 2}, {":GR0A30", 2}, {":GR0A38", 2}, {":me?", 8},    {":GR07B8", 2},
  };
  for (const auto& [query, length] : kQueries) EXPECT_EQ(cam.Ask(query).size(), length) << query;
  // Power-up values, then values as written.
  EXPECT_EQ(cam.Ask(":d?"), "000 000 6A0 6AE ");
  EXPECT_EQ(cam.Ask(":?f?"), "D02907");
  EXPECT_EQ(cam.Ask(":a1?:a2?:a3?"), "002860");
  cam.Ask(":h2010002500400:q0003E8:t0001F4:Q0800:B64:j0003:on2:od63:x01:mB40000000:GW0A080010:GW0A0001");
  EXPECT_EQ(cam.Ask(":h?"), "2" + std::string(15, ' '));
  EXPECT_EQ(cam.Ask(":d?"), "010 002 500 400 ");
  EXPECT_EQ(cam.Ask(":q?"), "0003E8" + std::string(10, ' '));
  EXPECT_EQ(cam.Ask(":t?"), "0001F4" + std::string(10, ' '));
  EXPECT_EQ(cam.Ask(":Q?:B?:j?:on?:od?:x?"),
            "08006400032"
            "63      "
            "01");
  EXPECT_EQ(cam.Ask(":mB?:GR0A08:GR0A00"),
            "40000000"
            "0010"
            "01");
  EXPECT_EQ(cam.Ask(":?s:GR07B8:GW0D28:GR07B8"), "0100");
}

TEST(EmuCamera, RegisterSetCommandsOfTypes1To5) {
  CameraHarness cam("3");
  cam.Ask(
      ":r92"
      "1A:rA364:rd3FF:S60F00B:S40F00B:a8FF:?paw81");
  const nvi::EmuCameraSettings s = cam.camera->Settings();
  EXPECT_EQ(s.reg[9], 0x21A);
  EXPECT_EQ(s.reg[10], 0x364);
  EXPECT_EQ(s.reg[13], 0x3FF);
  EXPECT_EQ(s.clock1, 0x60F00Bu);  // bit 21: the pixel clock
  EXPECT_EQ(s.clock2, 0x40F00Bu);
  EXPECT_EQ(s.amp[8], 0xFF);
  EXPECT_EQ(cam.Ask(":L"), "1A");
  EXPECT_EQ(cam.Ask(":T"), "38.50 C");
  EXPECT_EQ(cam.Ask(":?par"), "81");
  // Correction tables: the switch, the column table as hex text, an upload.
  EXPECT_EQ(cam.Ask(":Dcs00"), Bytes({0, 0}));
  EXPECT_EQ(cam.Ask(":Dci03:Dcs00"), Bytes({0, 1}));
  EXPECT_EQ(cam.Ask(":Dfr01"), "0102030405060708090A0B0C0D0E0F10");
  std::string table = cam.Ask(":Dcr01");
  ASSERT_EQ(table.size(), 2048u);
  EXPECT_EQ(table.substr(0, 8), "00010203");
  cam.Ask(
      ":Dcl00"
      "00000004"
      "0206"
      "1"
      "00000000"
      "\x01\x02\x03\x04");
  EXPECT_EQ(cam.Ask(":Dcr01").substr(0, 10), "0102030404");
  EXPECT_EQ(CameraHarness("4").Ask(":Dcr01").size(), 2560u);
  // Correction words of register 8 are kept in order.
  cam.Ask(":r8005:r8201:r8105:r8005");
  EXPECT_EQ(cam.camera->Settings().correctionWords, (std::vector<uint16_t>{0x201, 0x105}));
}

TEST(EmuCamera, TraceShowsTimeFieldsReplyAndFlags) {
  CameraHarness cam("2");
  cam.At(3 * kMs);
  cam.Ask(
      ":R100000004:z1:q?:r6G:Dcl00"
      "00000002"
      "0000"
      "1"
      "00000000"
      "\x01\x02"
      ":Zz");
  const std::vector<nvi::EmuCameraTraceEntry> t = cam.camera->Trace();
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].time, 3 * kMs);
  EXPECT_EQ(t[0].command, "R1");
  EXPECT_EQ(t[0].fields, std::vector<uint32_t>{4});
  EXPECT_EQ(t[0].reply, "");
  EXPECT_EQ(t[0].flags, 0u);
  EXPECT_EQ(t[1].reply, "00000000");              // geometry 0 echoed, idle
  EXPECT_EQ(t[2].flags, nvi::kTraceWrongFamily);  // a query of the newer set
  EXPECT_EQ(t[2].reply, "");
  EXPECT_EQ(t[3].flags, nvi::kTraceMalformed);
  EXPECT_EQ(t[3].text, ":r6G");
  EXPECT_EQ(t[4].flags, nvi::kTraceBadCheck);
  EXPECT_EQ(t[5].flags, nvi::kTraceUnknown);
  EXPECT_EQ(CameraHarness("7500").Ask(":w:S60E403:L"), "");
}

TEST(EmuCamera, TheCommandsBetweenTwoMarksCarryThePauseBeforeEach) {
  CameraHarness cam("2");
  cam.Ask(":v");
  cam.At(10 * kMs);
  const nvi::EmuCameraMark from = cam.camera->Mark();
  cam.At(40 * kMs);
  cam.Ask(":r6031");
  cam.At(240 * kMs);
  cam.Ask(":pc");
  const nvi::EmuCameraMark to = cam.camera->Mark();
  cam.At(300 * kMs);
  cam.Ask(":v");
  const auto steps = cam.camera->Between(from, to);
  EXPECT_EQ(nvi::EmuCamera::Texts(steps), (std::vector<std::string>{":r6031", ":pc"}));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].pauseNs, 30 * kMs);
  EXPECT_EQ(steps[1].pauseNs, 200 * kMs);
  EXPECT_EQ(steps[1].command, "pc");
  const auto rest = cam.camera->Since(to);
  ASSERT_EQ(rest.size(), 1u);  // deaf after ":pc"
  EXPECT_EQ(rest[0].flags, nvi::kTraceDeaf);
  EXPECT_EQ(rest[0].pauseNs, 60 * kMs);
}

// A command that comes while a clock word or a geometry of types 6 and 7
// settles is taken and flagged.
TEST(EmuCamera, CommandsTooSoonAfterAClockOrAGeometryAreFlagged) {
  CameraHarness cam("2");
  cam.Ask(":S40E403");
  const int64_t clockAt = cam.camera->Trace().back().time;
  cam.At(clockAt + 49 * kMs);
  cam.Ask(":r6031");
  cam.At(clockAt + 100 * kMs);
  cam.Ask(":r6021");
  auto trace = cam.camera->Trace();
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[trace.size() - 2].flags, nvi::kTraceSettling);
  EXPECT_EQ(cam.camera->Settings().reg[6], 0x021) << "taken all the same";
  EXPECT_EQ(trace.back().flags, 0u);
  cam.Ask(":S60E403");  // the pixel clock
  cam.Ask(":r6031");
  EXPECT_EQ(cam.camera->Trace().back().flags, 0u);

  CameraHarness seven("5424");
  seven.Ask(":d000000500400");
  const int64_t geometryAt = seven.camera->Trace().back().time;
  seven.At(geometryAt + 999 * kMs);
  seven.Ask(":q0003E8");
  seven.At(geometryAt + 2000 * kMs);
  seven.Ask(":t0001F4");
  trace = seven.camera->Trace();
  EXPECT_EQ(trace[trace.size() - 2].flags, nvi::kTraceSettling);
  EXPECT_EQ(trace.back().flags, 0u);
}

TEST(EmuCamera, HousekeepingCommandsMakeTheCameraDeafForItsBusyTime) {
  CameraHarness cam("2");
  cam.Ask(":r6031:pc");
  EXPECT_EQ(cam.Ask(":v"), "");  // deaf
  EXPECT_EQ(cam.camera->Trace().back().flags, nvi::kTraceDeaf);
  cam.At(cam.clock->Now() + 599 * kMs);
  EXPECT_EQ(cam.Ask(":v"), "");
  cam.At(cam.clock->Now() + 2 * kMs);
  EXPECT_EQ(cam.Ask(":v").size(), 34u);
  // ":c" restores what ":pc" stored, ":fc" the factory settings.
  cam.Ask(":r6011:c");
  cam.At(cam.clock->Now() + 600 * kMs);
  EXPECT_EQ(cam.camera->Settings().reg[6], 0x031);
  cam.Ask(":fc");
  EXPECT_EQ(cam.camera->Settings().reg[6], 0x021);
  cam.At(cam.clock->Now() + 600 * kMs);
  cam.Ask(":AY:AN:AY");
  EXPECT_EQ(cam.camera->CloseCount(), 2);
}

TEST(EmuCamera, InfoTextsAndMemoryWords) {
  CameraHarness cam("7500");
  EXPECT_EQ(cam.Ask(":I1"), std::string(16, ' '));  // power-up
  cam.Ask(
      ":i1invalid!invalid!:i0"
      "14.03.2007 22:00:00"
      ":i2ABCDEFGH12345678");
  EXPECT_EQ(cam.Ask(":I1:I2"), "invalid!invalid!ABCDEFGH12345678");
  EXPECT_EQ(cam.Ask(":I0"), "14.03.2007 22:00");  // 16 characters of the 19
  EXPECT_EQ(cam.camera->InfoText(0), "14.03.2007 22:00:00");
  // The time-stamp counter in counts of 51.52 us: 10 s are 194099 (0x2F633).
  cam.At(10000 * kMs);
  EXPECT_EQ(cam.Ask(":md00000000:md?:md00000001:md?"),
            "0002F633"
            "00000000");
}

}  // namespace
