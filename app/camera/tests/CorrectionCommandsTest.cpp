// The pixel-correction commands, the amplifier sends and the name and
// white-balance block, against texts and bytes worked out by hand.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamState.h"
#include "defaults/RegisterTables.h"
#include "ident/NameBlock.h"
#include "log/LogFlags.h"
#include "registers/CorrectionCommands.h"
#include "testing/CamFixture.h"
#include "testing/FakeSerialBridge.h"
#include "testing/VirtualWaitService.h"
#include "vb/VbText.h"

using namespace CamControl;

namespace {

// Checks the command texts that upload pixel corrections and amplifier values, and the block of
// bytes that carries the camera's name and white balance. An upload is described by a small record
// of command parts and a table of entries; the builder turns both into one text, going by the
// operation letter and the camera type, and may change the parts it was given. The setup picks
// type 4, and tests for type 5 switch over themselves. Amplifier sends go to a fake bridge that
// records what was written. The name block is tested in both directions, parsed and built.
class CorrectionCommands : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    Cam().CamVers.CameraType = 4;
  }
  CorrectionTable table;
};

TEST_F(CorrectionCommands, PrefixesSwitchesAndReads) {
  // 0x200 is set in the number and the last three hexadecimal digits are sent: 5 becomes 0x205.
  // The second prefix sets 0x100 instead.
  EXPECT_EQ(BuildCorrectionPrefix(5), ":r8205");
  EXPECT_EQ(BuildCorrectionPrefix(4660), ":r8234");  // 0x1234: the last three digits
  EXPECT_EQ(BuildCorrectionPrefix2(5), ":r8105");
  // The first flag sets bit 0 and the second bit 1, so both together send 03.
  EXPECT_EQ(BuildCorrectionSwitchCommand(-1, 0), ":Dci01");
  EXPECT_EQ(BuildCorrectionSwitchCommand(0, 0), ":Dci00");
  EXPECT_EQ(BuildCorrectionSwitchCommand(0, -1), ":Dci02");
  EXPECT_EQ(BuildCorrectionSwitchCommand(-1, -1), ":Dci03");
  EXPECT_EQ(BuildTableReadCommand("f"), ":Dfr01");
  EXPECT_EQ(BuildTableReadCommand("c"), ":Dcr01");
  EXPECT_EQ(BuildDcs00Command(), ":Dcs00");
  CorrectionCommandParts command{"c", "s", "00", "0", 0};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false), ":Dcs00");
  command = {"c", "l", "00", "0", 4};  // no data flag: the mode command alone
  EXPECT_EQ(BuildCorrectionCommand(command, table, false), ":Dcl00");
}

TEST_F(CorrectionCommands, CaptionsByType) {
  const char* captions[] = {
      "", "", "", "Detect + Correct Bad Pixels", "Detect + Correct Pixel Columns", "Detect + Correct Bad Pixels",
      "", ""};
  for (int type = 0; type <= 7; ++type) {
    Cam().CamVers.CameraType = type;
    EXPECT_EQ(GetCorrectionCaption(), captions[type]) << type;
  }
}

TEST_F(CorrectionCommands, ATableUploadCarriesCountCheckDigitsAndBytes) {
  table.bytes[0] = 0x141;  // low bytes 'A' 'B' 'C' 'D'
  table.bytes[1] = 0x42;
  table.bytes[2] = 0x43;
  table.bytes[3] = 0x7F44;
  CorrectionCommandParts command{"c", "O", "00", "1", 4};
  // c0 = 0x41 ^ 0x43 = 0x02, c1 = 0x42 ^ 0x44 = 0x06.
  EXPECT_EQ(BuildCorrectionCommand(command, table, false),
            ":Dcl00"
            "00000004"
            "0206"
            "1"
            "00000000"
            "ABCD");
  // The builder rewrites the caller's parts, turning "O" into "l", so the test fills them anew
  // before the next call.
  EXPECT_EQ(command.strOp, "l");
  command = {"c", "l", "00", "1", 4};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false),
            ":Dcl00"
            "00000004"
            "0206"
            "1"
            "00000000"
            "ABCD");

  table.bytes[0] = 0xC8;  // above 127: 127
  command = {"c", "l", "00", "1", 1};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false),
            ":Dcl00"
            "00000001"
            "7F00"
            "1"
            "00000000"
            "\x7F");
}

TEST_F(CorrectionCommands, ModeSmallOSubtractsAQuarterOfThePairAndLimits) {
  table.bytes[0] = 5;
  table.pairs[0] = 40;  // 5 - 10 = -5, taken as 251, limited to 127
  table.bytes[1] = 50;
  table.pairs[2] = 42;  // round(10.5) = 10: 50 - 10 = 40 = '('
  CorrectionCommandParts command{"c", "o", "00", "1", 2};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false),
            ":Dcl00"
            "00000002"
            "7F28"
            "1"
            "00000000"
            "\x7F(");
  EXPECT_EQ(command.strOp, "l");

  // Type 5: twice the entries, and the pair array taken flat.
  Cam().CamVers.CameraType = 5;
  // The count of 1 is doubled to two entries on type 5; the first still gives 5 - 10, limited to
  // 127.
  table.pairs[1] = 4;  // 50 - 1 = 49 = '1'
  command = {"c", "o", "00", "1", 1};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false),
            ":Dcl00"
            "00000002"
            "7F31"
            "1"
            "00000000"
            "\x7F"
            "1");
}

TEST_F(CorrectionCommands, UploadsBeyondTheBufferAreRefused) {
  App().gLogFlags = LOG_ERROR;
  CorrectionCommandParts command{"c", "O", "00", "1", 1282};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false), "");
  EXPECT_TRUE(Logged("BuildCorrectionCommand: upload of 1282 bytes refused, at most 1281"));
  command = {"c", "O", "00", "1", 1281};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false).size(), 6u + 21u + 1281u);
  Cam().CamVers.CameraType = 5;
  // Type 5 doubles the count here: 2 x 641 = 1282 is beyond 1281, 2 x 640 = 1280 is not.
  command = {"c", "l", "00", "1", 641};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false), "");
  command = {"c", "l", "00", "1", 640};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false).size(), 6u + 21u + 1280u);
}

// The camera's own table of a type 5 camera ("O"): twice the entries of the
// bytes read, those past them 0 whatever the table still holds; the
// check bytes are those of the written entries (c0 = 0x41 ^ 0, c1 = 0x05 ^ 0).
TEST_F(CorrectionCommands, Type5OwnTableCarriesTwiceTheBytesReadPaddedWithZeros) {
  Cam().CamVers.CameraType = 5;
  table.bytes[0] = 0x41;
  table.bytes[1] = 0x05;
  table.bytes[2] = 0x17;  // past the two bytes read
  CorrectionCommandParts command{"c", "O", "00", "1", 2};
  // The length is given because the text holds zero bytes, at which a plain literal would end: 27
  // characters of head and 4 of data.
  EXPECT_EQ(BuildCorrectionCommand(command, table, false), std::string(":Dcl00"
                                                                       "00000004"
                                                                       "4105"
                                                                       "1"
                                                                       "00000000"
                                                                       "A\x05\0\0",
                                                                       27 + 4));
  // The whole table read: 2 x 1281 entries; one byte more does not exist.
  command = {"c", "O", "00", "1", 1281};
  // For "O" the limit applies to the bytes read, before doubling, so 2562 data bytes are allowed
  // here where "l" stops at 1281.
  EXPECT_EQ(BuildCorrectionCommand(command, table, false).size(), 6u + 21u + 2562u);
  command = {"c", "O", "00", "1", 1282};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false), "");
}

TEST_F(CorrectionCommands, Register8UploadsAveragedOrPairwiseWithMarkers) {
  // Bit 0x200 is dropped from the setting, which leaves 0x0C5; it frames the upload as its first
  // and last command.
  AccessRegisterShadow(0, 8, 0x2C5);  // setting: 0x0C5
  for (int i = 0; i < 32; ++i) {
    table.pairs[static_cast<size_t>(2 * i)] = static_cast<int16_t>(i);
    table.pairs[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(i + 1);
  }
  CorrectionCommandParts command{"c", "8", "00", "1", 32};
  std::string expected = ":r80C5\r\n";
  for (int i = 0; i < 32; ++i) {
    // (i + i + 1) / 2 rounds halves to even.
    const int v = (2 * i + 1) / 2 + (i % 2 == 1 ? 1 : 0);
    char text[8];
    std::snprintf(text, sizeof text, ":r8%03X", v | 512);
    expected += text;
    if (i == 15) expected += "   16\r\n";
    if (i == 31) expected += "   32\r\n";
  }
  expected += ":r80C5\r\n";
  EXPECT_EQ(BuildCorrectionCommand(command, table, false), expected);

  command = {"c", "8", "00", "1", 16};
  // With the last argument true nothing is averaged: the first values of the 16 pairs go out, then
  // the second ones, and each run ends in a marker with its number and the count.
  const std::string pairwise = BuildCorrectionCommand(command, table, true);
  EXPECT_EQ(pairwise.substr(0, 20), ":r80C5\r\n:r8200:r8201");  // j = 0: first values
  EXPECT_NE(pairwise.find(":r820F   0 16\r\n:r8201"), std::string::npos);
  EXPECT_NE(pairwise.find(":r8210   1 16\r\n:r80C5\r\n"), std::string::npos);

  // Two large values: their average fits, though their 16-bit sum does not.
  table.pairs[0] = table.pairs[1] = 30000;
  command = {"c", "8", "00", "1", 1};
  EXPECT_EQ(BuildCorrectionCommand(command, table, false), ":r80C5\r\n:r8730:r80C5\r\n");  // 0x7530 | 0x200
}

TEST_F(CorrectionCommands, TheCorrectionRegistersCarryTheExchangeParameters) {
  AccessRegisterShadow(0, 8, 0x3FF);
  App().gaintExchangeParams = {1, 2, 3, 0x10, 0x1FF, -1};
  // The setting 0x3FF goes out first and last as 0x1FF. The six parameters between them get 0x200
  // and keep three digits: 0x1FF becomes 0x3FF and -1 becomes 0xFFF.
  EXPECT_EQ(GetCorrectionTableCommand(), ":r81FF:r8201:r8202:r8203:r8210:r83FF:r8FFF:r81FF");
}

TEST_F(CorrectionCommands, TheColumnUploadTakesItsCountAndOption) {
  // "O" takes its count from the bytes of the table read, 2 here, and "l" from the column count,
  // 1.
  neighbours->frames.columnTableBytes = 2;
  App().glngCorrectionColumnCount = 1;
  auto& data = App().gudtCorrectionTable;
  data.bytes[0] = 'x';
  data.bytes[1] = 'y';
  EXPECT_EQ(BuildColumnCorrectionCommand("O"),
            ":Dcl00"
            "00000002"
            "7879"
            "1"
            "00000000"
            "xy");
  EXPECT_EQ(BuildColumnCorrectionCommand("l"),
            ":Dcl00"
            "00000001"
            "7800"
            "1"
            "00000000"
            "x");
  // Two rows send 7 and 9 one after the other; averaging would send a single 0x208.
  App().gbolTwoRows = true;
  data.pairs[0] = 7;
  data.pairs[1] = 9;
  EXPECT_EQ(BuildColumnCorrectionCommand("8"), ":r8000\r\n:r8207:r8209:r8000\r\n");
}

TEST_F(CorrectionCommands, AmplifierSendsAreLockedOnTheCommandPort) {
  FakeSerialBridge bridge;
  VirtualWaitService waits;
  Cam().gCommandPort = 3;
  Cam().gSerialRef = bridge.reference;
  EXPECT_EQ(SendAmplifierRegister(5, 12), 0);
  for (int16_t i = 1; i <= 8; ++i) SetRegisterTable(0, i, static_cast<int16_t>(i * 17));
  SendAmplifierDefaults();
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":a50C", ":a111", ":a222", ":a333", ":a444", ":a555", ":a666",
                                                     ":a777", ":a888"}));
  bridge.writeResult = -5;
  // The bridge's failure code goes back to the caller unchanged. The value 0x1FF is cut to its low
  // byte, FF.
  EXPECT_EQ(SendAmplifierRegister(1, 0x1FF), -5);
  EXPECT_EQ(bridge.writes.back(), ":a1FF");
}

// The name and white-balance block.
class NameBlock : public CamFixture {
 protected:
  // A block: the name blank padded, Bayer start and factors x 10000.
  static std::vector<uint8_t> Block(const std::string& name, int bayer, int red, int green, int blue) {
    // 48 bytes: 40 for the name, then four numbers of two bytes with the high byte first. The name
    // stops at 40 so that a long one cannot run into the numbers.
    std::vector<uint8_t> b(48, ' ');
    for (size_t i = 0; i < name.size() && i < 40; ++i) b[i] = static_cast<uint8_t>(name[i]);
    const int values[] = {bayer, red, green, blue};
    for (int i = 0; i < 4; ++i) {
      b[40 + 2 * static_cast<size_t>(i)] = static_cast<uint8_t>(values[i] >> 8);
      b[41 + 2 * static_cast<size_t>(i)] = static_cast<uint8_t>(values[i] & 0xFF);
    }
    return b;
  }
  CamVersRecord& vers = Cam().CamVers;
};

TEST_F(NameBlock, AShortBlockChangesNothing) {
  vers.strCameraNameRead = "kept";
  // The count decides, not the size of the vector: 48 bytes are there but only 47 are reported.
  EXPECT_EQ(ParseNameAndWhiteBalance(Block("cam", 1, 10000, 10000, 10000), 47, vers), -3);
  EXPECT_EQ(vers.strCameraNameRead, "kept");
  EXPECT_EQ(vers.gaFrameSourceParams[0].redFactor, 0);
}

TEST_F(NameBlock, NameRules) {
  EXPECT_EQ(ParseNameAndWhiteBalance(Block("hall camera", 2, 12000, 10000, 9000), 48, vers), 0);
  EXPECT_EQ(vers.strCameraNameRead, "hall camera" + std::string(29, ' '));  // trailing blanks kept
  EXPECT_EQ(vers.gaFrameSourceParams[0].bayerStart, 2);
  EXPECT_DOUBLE_EQ(vers.gaFrameSourceParams[0].redFactor, 1.2);
  EXPECT_DOUBLE_EQ(vers.gaFrameSourceParams[0].blueFactor, 0.9);
  EXPECT_EQ(ParseNameAndWhiteBalance(Block("", 0, 10000, 10000, 10000), 48, vers), 0);
  EXPECT_EQ(vers.strCameraNameRead, "");  // only blanks
  auto controlChar = Block("abc", 0, 10000, 10000, 10000);
  // A tab, or further down the byte 128, empties the whole name even when it stands in the
  // padding; the call still returns 0 and the old name is not kept.
  controlChar[3] = 9;
  vers.strCameraNameRead = "old";
  EXPECT_EQ(ParseNameAndWhiteBalance(controlChar, 48, vers), 0);
  EXPECT_EQ(vers.strCameraNameRead, "");
  auto code128 = Block("abc", 0, 10000, 10000, 10000);
  code128[5] = 128;
  ParseNameAndWhiteBalance(code128, 48, vers);
  EXPECT_EQ(vers.strCameraNameRead, "");
}

TEST_F(NameBlock, InvalidColoursAreRefusedOnAColourCameraOnly) {
  vers.gaFrameSourceParams[0].colorMode = 1;
  // On a colour camera the factors run from 1000 to 50000, and a Bayer start of 4 is out of range;
  // the refused block leaves the stored blue factor at 0.
  EXPECT_EQ(ParseNameAndWhiteBalance(Block("c", 1, 10000, 10000, 50001), 48, vers), -1);
  EXPECT_EQ(vers.gaFrameSourceParams[0].blueFactor, 0);
  EXPECT_EQ(ParseNameAndWhiteBalance(Block("c", 4, 10000, 10000, 10000), 48, vers), -1);
  EXPECT_EQ(ParseNameAndWhiteBalance(Block("c", 3, 1000, 50000, 999 + 1), 48, vers), 0);  // 0.1 and 5.0 belong
  EXPECT_EQ(ParseNameAndWhiteBalance(Block("c", 3, 999, 10000, 10000), 48, vers), -1);
  vers.gaFrameSourceParams[0].colorMode = 0;
  EXPECT_EQ(ParseNameAndWhiteBalance(Block("c", 1, 10000, 10000, 50001), 48, vers), 0);
  EXPECT_DOUBLE_EQ(vers.gaFrameSourceParams[0].blueFactor, 5.0001);
}

TEST_F(NameBlock, TheWriteBlock) {
  vers.strCameraName = "Lab 2";
  auto& camera = vers.gaFrameSourceParams[0];
  camera.bayerStart = 3;
  camera.redFactor = 1.2345;
  camera.greenFactor = 1;
  camera.blueFactor = 4.5;
  std::vector<uint8_t> bytes;
  // 50 counts the ':', the 'n', 40 name bytes and 8 number bytes; the array itself holds a 51st
  // byte, a blank, which is not part of the count.
  EXPECT_EQ(BuildWorkingSetBlock(bytes, vers), 50);
  std::vector<uint8_t> expected(51, ' ');
  expected[0] = ':';
  expected[1] = 'n';
  for (size_t i = 0; i < 5; ++i) expected[2 + i] = static_cast<uint8_t>("Lab 2"[i]);
  // The start 3, then the factors times 10000: 1.2345 is 12345 = 0x3039, 1 is 0x2710 and 4.5 is
  // 45000 = 0xAFC8.
  const uint8_t numbers[] = {0x00, 0x03, 0x30, 0x39, 0x27, 0x10, 0xAF, 0xC8};
  for (size_t i = 0; i < 8; ++i) expected[42 + i] = numbers[i];
  EXPECT_EQ(bytes, expected);

  vers.strCameraName = std::string(40, 'x') + "yz";  // cut at 40 characters
  BuildWorkingSetBlock(bytes, vers);
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 42), std::string(40, 'x'));
  EXPECT_EQ(bytes[42], 0x00);
  EXPECT_EQ(bytes[43], 0x03);
}

TEST_F(NameBlock, TheWriteBlockReadsBackAsWritten) {
  vers.strCameraName = "round trip";
  vers.gaFrameSourceParams[0] = {1, 1, 2, 0.5, 1.5, 2.5};
  std::vector<uint8_t> bytes;
  BuildWorkingSetBlock(bytes, vers);
  CamVersRecord read;
  read.gaFrameSourceParams[0].colorMode = 1;
  // Leaves out the ":n" in front and the byte past the counted 50, which gives the 48 bytes the
  // parser expects.
  const std::vector<uint8_t> block(bytes.begin() + 2, bytes.begin() + 50);
  EXPECT_EQ(ParseNameAndWhiteBalance(block, 48, read), 0);
  EXPECT_EQ(vb::Trim(read.strCameraNameRead), "round trip");
  EXPECT_EQ(read.gaFrameSourceParams[0].bayerStart, 2);
  EXPECT_DOUBLE_EQ(read.gaFrameSourceParams[0].greenFactor, 1.5);
}

}  // namespace
