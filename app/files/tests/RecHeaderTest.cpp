/*
 * Checks the head area of .rec files from both sides: files made by WriteRecFile are compared byte
 * by byte and through RecCheck's JSON, and files built by hand are given to the reader.
 * ReadRecHeader leaves its result in gudtRawHeaderRead, while RecStreamClass::SetrecstreamFileName
 * also puts a header in force as RawHeader, with the older binary header as its fallback. That
 * state is global and shared: HandMadeFile takes its frame size from RawHeader, so a test that
 * wants frames sets the geometry before it builds the file and again after a read that may have
 * changed it.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLocale>
#include <clocale>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "TextCodec.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "rec/HeaderReader.h"
#include "rec/HeaderText.h"
#include "rec/HeaderWriter.h"
#include "rec/RecStreamClass.h"
#include "testing/FilesFixture.h"
#include "vb/VbText.h"

namespace {

// Record numbers count from 1, so record 106 covers bytes 3360 to 3391. The file must hold at
// least number * 32 bytes, as nothing here checks the end.
std::string Record(const std::vector<uint8_t>& bytes, int number) {
  return std::string(bytes.begin() + (number - 1) * 32, bytes.begin() + number * 32);
}

// A line as whole records: blank padded, CR LF as its last two characters.
std::string Padded(const std::string& text) {
  // Rounds up with the CR LF counted in: 30 characters fill one record, 31 need a second, and an
  // empty text still takes one.
  const size_t records = (text.size() + 2 + 31) / 32;
  return text + std::string(records * 32 - 2 - text.size(), ' ') + "\r\n";
}

// Builds head areas by hand, so that the reader is tested on lines the writer would not produce.
class RecHeader : public FilesFixture {
 protected:
  // A head area of the given text lines (one 32-byte record each, blank
  // padded, CR LF at its end), then `frames` frames of RawHeader's size.
  std::string HandMadeFile(const std::vector<std::string>& lines, int frames = 0,
                           const std::string& name = "hand.rec") {
    const std::string path = (recFolder / name).string();
    std::string head;
    // Converted before padding because records are measured in bytes: a micro sign is two bytes in
    // UTF-8 but one in Windows-1252, and padding first would leave the record a byte short.
    for (const auto& line : lines) head += Padded(qv::platform::Utf8ToCp1252(line));
    // Zeros up to 0x140000 put the first frame where the reader looks for it, and leave the binary
    // areas of the head zero.
    head.resize(0x140000, '\0');
    // An existing file of the same name is replaced, so cases that share the default name do not
    // see each other's content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    for (int k = 1; k <= frames; ++k) {
      const auto frame = Frame(k);
      out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
    return path;
  }
  // The lines of a complete header, with `extra` lines before the sequences.
  static std::vector<std::string> HeaderLines(const std::vector<std::string>& extra) {
    std::vector<std::string> lines = {"[RAWHEADER]", "HeaderVersion=1.0001", "FrameWidthInPixel=64",
                                      "FrameHeightInPixel=32"};
    // The extra lines stand in the RAWHEADER section until one of them opens another, as
    // "[SEQUENCES]" does in some tests.
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("End of header");
    return lines;
  }
};

TEST_F(RecHeader, AWrittenHeadAreaMatchesTheHandWorkedRecords) {
  SaverHeader(640, 480);
  const std::string file = (recFolder / "take.rec").string();
  ASSERT_EQ(WriteRecFile(file, 3, {3}), 0);
  const std::vector<uint8_t> bytes = Bytes(file);
  ASSERT_EQ(bytes.size(), 0x140000u + 3u * 640u * 480u);
  EXPECT_EQ(Record(bytes, 1), "[RAWHEADER]" + std::string(19, ' ') + "\r\n");
  EXPECT_EQ(Record(bytes, 2), "FormatIdentifier=QSEQ" + std::string(9, ' ') + "\r\n");
  EXPECT_EQ(Record(bytes, 3), "HeaderVersion=1.0001" + std::string(10, ' ') + "\r\n");
  // 1310720 is 0x140000, the size of the head area in decimal.
  EXPECT_EQ(Record(bytes, 4), "OffsetToFirstFrame=1310720" + std::string(4, ' ') + "\r\n");
  EXPECT_EQ(Record(bytes, 5), "VendorId=Dravenor GmbH" + std::string(8, ' ') + "\r\n");
  EXPECT_EQ(Record(bytes, 106), "End of header" + std::string(17, ' ') + "\r\n");
  // 106 records of 32 bytes end at byte 3392; from there to the state record at 4158 the head must
  // be zero.
  for (size_t i = 3392; i <= 4157; ++i) ASSERT_EQ(bytes[i], 0) << i;
  const size_t s = 4158;
  // Numbers in the state record are stored low byte first: 0x90, 0x01 is 0x0190 = 400, seen again
  // below as frames_before_trigger.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + s + 8, bytes.begin() + s + 12),
            (std::vector<uint8_t>{0x90, 0x01, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + s + 16, bytes.begin() + s + 20), (std::vector<uint8_t>{3, 0, 0, 0}));
  // Two bytes of 0xFF are -1 as a signed 16-bit value, which RecCheck reports for
  // CamVersbolWrapAround.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + s + 36, bytes.begin() + s + 38), (std::vector<uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + s + 38, bytes.begin() + s + 42),
            (std::vector<uint8_t>{0xE8, 0x03, 0, 0}));  // 1000 frames/s
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + s + 42, bytes.begin() + s + 50),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x6A, 0xF8, 0x40}));  // 100000.0
  // The time text is 19 characters, blank padded to a field of 25.
  EXPECT_EQ(std::string(bytes.begin() + s + 58, bytes.begin() + s + 83), "15.12.2024 07:54:00      ");
  for (size_t i = s + 198; i < 0x140000; ++i) ASSERT_EQ(bytes[i], 0) << i;

  const QJsonObject check = RecCheck(file, ExpectedFramesFile(3));
  EXPECT_EQ(check["records"].toInt(), 106);
  EXPECT_TRUE(check["head_gaps_zero"].toBool());
  EXPECT_EQ(check["whole_frames"].toInt(), 3);
  EXPECT_EQ(check["partial_bytes"].toInt(), 0);
  EXPECT_TRUE(check["frames_equal"].toBool());
  const QJsonObject state = check["state"].toObject();
  EXPECT_EQ(state["frames_before_trigger"].toInt(), 400);
  EXPECT_EQ(state["CamVersbolWrapAround"].toInt(), -1);
  EXPECT_EQ(state["dblS_FRATE"].toDouble(), 100000.0);
  EXPECT_EQ(state["lFramesRecorded"].toInt(), 3);
  const QJsonObject raw = check["keys"].toObject()["RAWHEADER"].toObject();
  EXPECT_EQ(raw["FormatIdentifier"].toString(), "QSEQ");
  EXPECT_EQ(raw["Corvanta"].toString(), "1.2.3");
  EXPECT_EQ(raw["FrameTopInPixel"].toString(), "8");
  EXPECT_EQ(raw["FrameLeftInPixel"].toString(), "16");
  // One sequence was written, yet the last of the 16 slots has its key too, with the count 0.
  EXPECT_EQ(check["keys"].toObject()["SEQUENCES"].toObject()["NumberofFrames_15"].toString(), "0");
}

// Long values are cut so that each key keeps its fixed number of records and the keys after it
// stay in place. Sequences number their frames on from the ones before.
TEST_F(RecHeader, ValuesAreCutToTheirRecordsAndSequencesCountOn) {
  SaverHeader(64, 32, 3);
  App().gstrInfoText = std::string(130, 'i');
  Cam().CamVers.strSerialNumber = "SN-12345678901";  // 14 characters
  const std::string file = (recFolder / "cut.rec").string();
  ASSERT_EQ(WriteRecFile(file, 15, {10, 0, 5}), 0);
  const QJsonObject keys = RecCheck(file)["keys"].toObject();
  const QJsonObject raw = keys["RAWHEADER"].toObject();
  // "InfoText=" takes 9 characters, so 117 more and the CR LF fill 128 bytes, exactly four
  // records.
  EXPECT_EQ(raw["InfoText"].toString().toStdString(), std::string(117, 'i'));
  // "CameraSerialNumber=" is 19 characters; 11 of the value's 14 fit before the CR LF of a single
  // record.
  EXPECT_EQ(raw["CameraSerialNumber"].toString().toStdString(), "SN-12345678");
  const QJsonObject seq = keys["SEQUENCES"].toObject();
  EXPECT_EQ(seq["FirstFrameNumber_00"].toString(), "1");
  // An empty sequence has the first frame 0 and does not move the count: the third starts at 1 +
  // 10 + 0 = 11.
  EXPECT_EQ(seq["FirstFrameNumber_01"].toString(), "0");
  EXPECT_EQ(seq["FirstFrameNumber_02"].toString(), "11");
  EXPECT_EQ(seq["FirstFrameNumber_03"].toString(), "0");
  EXPECT_EQ(RecCheck(file)["records"].toInt(), 106);
}

TEST_F(RecHeader, FloatsAreWrittenWithAPointInAnyLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // setlocale returns null where the machine lacks this locale. The C number format then stays as
  // it was, and the test covers the Qt default locale alone.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  SaverHeader(64, 32);
  FilesMod().RawHeader.FrameRate = 2000.5;
  const std::string file = (recFolder / "de.rec").string();
  ASSERT_EQ(WriteRecFile(file, 1, {1}), 0);
  if (old != nullptr) std::setlocale(LC_NUMERIC, "C");
  const QJsonObject raw = RecCheck(file)["keys"].toObject()["RAWHEADER"].toObject();
  EXPECT_EQ(raw["FrameRate"].toString(), "2000.5");
  EXPECT_EQ(raw["HeaderVersion"].toString(), "1.0001");
  RecStreamClass reader;
  EXPECT_EQ(reader.SetrecstreamFileName(file), 0);
  EXPECT_EQ(FilesMod().RawHeader.FrameRate, 2000.5);
}

TEST_F(RecHeader, TheBaseTimeIsTheCamerasStoredTextOrAStandIn) {
  SaverHeader(64, 32);
  const std::string file = (recFolder / "base.rec").string();
  ASSERT_EQ(WriteRecFile(file, 1, {1}), 0);
  // With no text from the camera the writer puts in a fixed date and time, 16 characters after the
  // 9 of "BaseTime=", hence 5 blanks up to the CR LF.
  EXPECT_EQ(Record(Bytes(file), 39), "BaseTime=20090101  120000" + std::string(5, ' ') + "\r\n");
  Cam().block.astrSetText.at(0) = "15.12.2024 07:54:00";
  ASSERT_EQ(WriteRecFile(file, 1, {1}), 0);
  EXPECT_EQ(Record(Bytes(file), 39), "BaseTime=15.12.2024 07:54:00  \r\n");
  // No read comes between, so writing itself leaves the camera's text in RawHeader.
  EXPECT_EQ(vb::Trim(FilesMod().RawHeader.BaseTime), "15.12.2024 07:54:00");
}

TEST_F(RecHeader, TextsWithControlOrForeignCharactersStayOneKey) {
  SaverHeader(64, 32);
  App().gstrInfoText = "first\r\nGammaRed=9\r\nlast";
  const std::string file = (recFolder / "crlf.rec").string();
  ASSERT_EQ(WriteRecFile(file, 1, {1}), 0);
  RecStreamClass reader;
  ASSERT_EQ(reader.SetrecstreamFileName(file), 0);
  // CR and LF each become one blank, which gives two blanks per line break and keeps the text on
  // one header line.
  EXPECT_EQ(vb::Trim(FilesMod().RawHeader.InfoText), "first  GammaRed=9  last");
  // Still 1, not 9: the GammaRed inside the info text was not taken for a key.
  EXPECT_EQ(FilesMod().RawHeader.GammaRed, 1.0);

  App().gstrInfoText = "T\xC3\xBCr \xE2\x82\xAC \xE5\x8C\x97 ok";  // "Tür € 北 ok": 北 has no Windows-1252 form
  ASSERT_EQ(WriteRecFile(file, 1, {1}), 0);
  const QJsonObject raw = RecCheck(file)["keys"].toObject()["RAWHEADER"].toObject();
  // One character without a Windows-1252 form turns the whole value to plain ASCII: the u umlaut
  // and the euro sign become "?" as well, although the code page has both.
  EXPECT_EQ(raw["InfoText"].toString().toStdString(), "T?r ? ? ok");
  EXPECT_TRUE(Logged("Error in function WriteNextAsciiHeaderParameter: the value has no Windows-1252 form"));
  EXPECT_EQ(RecCheck(file)["records"].toInt(), 106);
}

TEST_F(RecHeader, KeysReadBackWithTheirDefaultsAndConversions) {
  // Each row gives header lines and a check of what they read as. Decimal commas depend on the
  // key: HeaderVersion and TimerBasis_mics take them, while FrameRate stops at the comma, so
  // "2000,5" is 2000. A missing key and a zero differ too: without OffsetToFirstFrame the value is
  // 1000000, with "=0" it is 0. Texts are cut to their field, 16 characters for VendorId, and a
  // sequence count of 99 is held to 16.
  struct Case {
    std::vector<std::string> lines;
    std::function<void(const RawHeader&)> check;
  } cases[] = {
      {{"HeaderVersion=1,0001"}, [](const RawHeader& h) { EXPECT_DOUBLE_EQ(h.HeaderVersion, 1.0001); }},
      {{"FrameRate=2000,5"}, [](const RawHeader& h) { EXPECT_EQ(h.FrameRate, 2000); }},
      {{"FrameRate=2000.5"}, [](const RawHeader& h) { EXPECT_EQ(h.FrameRate, 2000.5); }},
      {{"CameraType=Kestra7", "CameraMode=1"},
       [](const RawHeader& h) {
         // The number comes from the end of "Kestra7". CameraMode=1 then sets both params, and
         // Param_2 depends on the type: 1 for type 7 here, 2 for type 3 in the next row.
         EXPECT_EQ(h.CameraType, 7);
         EXPECT_EQ(h.Param_1, 2);
         EXPECT_EQ(h.Param_2, 1);
       }},
      {{"CameraType=Kestra3", "CameraMode=1"},
       [](const RawHeader& h) {
         EXPECT_EQ(h.Param_1, 2);
         EXPECT_EQ(h.Param_2, 2);
       }},
      {{"Param_2=6"}, [](const RawHeader& h) { EXPECT_EQ(h.Param_2, 2); }},
      {{}, [](const RawHeader& h) { EXPECT_EQ(h.OffsetToFirstFrame, 1000000); }},
      {{"OffsetToFirstFrame=0"}, [](const RawHeader& h) { EXPECT_EQ(h.OffsetToFirstFrame, 0); }},
      {{"InfoText=No comment entered yet"}, [](const RawHeader& h) { EXPECT_EQ(h.InfoText, std::string(96, ' ')); }},
      {{"VendorId=An extremely long vendor name"},
       [](const RawHeader& h) { EXPECT_EQ(h.VendorId, "An extremely lon"); }},
      {{"TimerBasis_mics=49,91"}, [](const RawHeader& h) { EXPECT_DOUBLE_EQ(h.TimerBasis_mics, 49.91); }},
      {{"TimerBasis_\xC2\xB5s=2.5", "TimerBasis_mics=49,91"},
       [](const RawHeader& h) { EXPECT_DOUBLE_EQ(h.TimerBasis_mics, 2.5); }},
      {{"IrigBEnabled=1"}, [](const RawHeader& h) { EXPECT_TRUE(h.IrigBEnabled); }},
      {{"FrameWidthInPixel=40000"},
       [](const RawHeader& h) {
         // 40000 is past 32767, the largest width accepted below. The height is dropped with it,
         // although the file gives a valid 32.
         EXPECT_EQ(h.FrameWidthInPixel, 0);
         EXPECT_EQ(h.FrameHeightInPixel, 0);
       }},
      {{"FrameWidthInPixel=-5"}, [](const RawHeader& h) { EXPECT_EQ(h.FrameWidthInPixel, 0); }},
      {{"FrameWidthInPixel=32767", "FrameHeightInPixel=32767"},
       [](const RawHeader& h) { EXPECT_EQ(h.FrameWidthInPixel, 32767); }},
      {{"NumberOfSequences=99"}, [](const RawHeader& h) { EXPECT_EQ(h.NumberOfSequences, 16); }},
      {{"CompleteFixedInfoPart=?", "CameraType=Kestra7", "CameraSerialNumber=77", "Firmware=4.7",
        "ShutterTime_mics=250", "FrameRate=1000", "Param_1=2", "Param_2=2"},
       [](const RawHeader& h) {
         // The "?" asks for a text composed from the other keys. With both params at 2, the file's
         // 64 by 32 shows as 128x64 and X4.
         EXPECT_EQ(vb::Trim(h.CompleteFixedInfoPart), "128x64 (X4), 1000 Hz, 250 \xC2\xB5s, Kestra7 #77 4.7");
       }},
  };
  for (const Case& c : cases) {
    // The first of two equal keys counts: the case's lines come first.
    std::vector<std::string> lines = {"[RAWHEADER]"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    for (const char* base : {"HeaderVersion=1.0001", "FrameWidthInPixel=64", "FrameHeightInPixel=32", "End of header"})
      lines.push_back(base);
    const std::string file = HandMadeFile(lines);
    // Values out of range do not fail the read: every row returns 0, and the correction shows in
    // the fields.
    EXPECT_EQ(DeclaretionsMod::ReadRecHeader(file), 0);
    // front() on an empty vector is undefined, and one row has no lines.
    SCOPED_TRACE(c.lines.empty() ? std::string("(none)") : c.lines.front());
    c.check(FilesMod().gudtRawHeaderRead);
  }
}

TEST_F(RecHeader, TheSequencesReadAreThoseTheHeaderCounts) {
  const std::string file = HandMadeFile(
      HeaderLines({"NumberOfSequences=2", "Basetime=15.12.2024 07:54:00", "NumberofFrames_01=3", "[SEQUENCES]",
                   "NumberofFrames_00=10", "TriggerFrameNumber_00=4", "Reftime_00=1,5", "NumberofFrames_02=7"}));
  RecStreamClass reader;
  EXPECT_EQ(reader.SetrecstreamFileName(file), 0);
  const RawHeader& h = FilesMod().RawHeader;
  EXPECT_EQ(h.Sequences[0].NumberofFrames, 10);
  EXPECT_EQ(h.Sequences[0].TriggerFrameNumber, 4);
  EXPECT_EQ(h.Sequences[0].Reftime, 1);  // "." only
  // The SEQUENCES section gives no date, so the base time supplies both parts, split at its blank.
  EXPECT_EQ(h.Sequences[0].strDate, "15.12.2024");
  EXPECT_EQ(h.Sequences[0].strTime, "07:54:00");
  EXPECT_EQ(h.Sequences[1].NumberofFrames, 3);  // from RAWHEADER when SEQUENCES lacks it
  EXPECT_EQ(h.Sequences[2].NumberofFrames, 0);  // beyond the count
  // 10 + 3; the 7 frames of sequence 2 lie beyond the count of two and are left out.
  EXPECT_EQ(reader.lFramesRecorded(), 13);
}

// The frames of the sequences are summed past 32 bits: a sum that the
// file's 32-bit frame count cannot hold makes the header a damaged one, read
// as a header without frame geometry or sequences.
TEST_F(RecHeader, ASumOfSequencesPastTheFrameCountIsADamagedHeader) {
  // 2147483647 is the largest 32-bit count: 2147483646 + 1 just reaches it and passes, while
  // 2147483647 + 1 is refused. Negative counts are summed as they stand, so 10 and -3 give 7, and
  // a sum far below zero leaves a usable header with the count 0.
  struct Case {
    std::vector<std::string> counts;
    int32_t result;
    int32_t frames;  // lFramesRecorded: the sum, or the state record's 0
  } cases[] = {
      {{"2147483647", "2147483647"}, -1, 0},
      {{"2147483647", "1"}, -1, 0},
      {{"2147483646", "1"}, 0, 2147483647},
      {{"-2147483648", "-2147483648"}, 0, 0},
      {{"10", "-3"}, 0, 7},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts[0] + " + " + c.counts[1]);
    // Set again on every pass: a damaged header leaves a width of 0 in RawHeader, and HandMadeFile
    // would then have no size for the next file's frames.
    FilesMod().RawHeader.FrameWidthInPixel = 64;  // the frames' size
    FilesMod().RawHeader.FrameHeightInPixel = 32;
    const std::string file = HandMadeFile(
        HeaderLines({"NumberOfSequences=2", "[SEQUENCES]", "NumberofFrames_00=" + c.counts[0],
                     "NumberofFrames_01=" + c.counts[1]}),
        2, "sum" + std::to_string(++n) + ".rec");
    RecStreamClass reader;
    EXPECT_EQ(reader.SetrecstreamFileName(file), c.result);
    EXPECT_EQ(reader.lFramesRecorded(), c.frames);
    const RawHeader& h = FilesMod().RawHeader;
    EXPECT_EQ(h.FrameWidthInPixel, c.result == 0 ? 64 : 0);
    EXPECT_EQ(h.NumberOfSequences, c.result == 0 ? 2 : 0);
    // The reader's answer to a header without geometry: no frame.
    const uint8_t* frame = nullptr;
    // Geometry decides here, not the frame count: the row whose count is 0 still reads its frame.
    EXPECT_EQ(reader.ReadRSFile(2, file, frame), c.result == 0 ? 0 : -22);
    reader.RSRecStream_FreeRecord();
  }
}

TEST_F(RecHeader, GammaOfTheRecSourceFollowsGammaRed) {
  // A value of 0.2 falls back to 1.0, and a gamma of exactly 1 switches the correction off, so 1.8
  // is the one row that leaves it enabled.
  struct Case {
    const char* line;
    double gamma;
    bool enabled;
  } cases[] = {{"GammaRed=0.2", 1.0, false}, {"GammaRed=1,8", 1.8, true}, {"GammaRed=1", 1.0, false}};
  for (const Case& c : cases) {
    // Enabled beforehand, so that a false afterwards can come from the read alone.
    Frames().SetGammaEnabled(2, true);
    DeclaretionsMod::ReadRecHeader(HandMadeFile(HeaderLines({c.line})));
    EXPECT_EQ(FilesMod().gudtRawHeaderRead.GammaRed, c.gamma) << c.line;
    EXPECT_EQ(Frames().Gamma(2), c.gamma) << c.line;
    EXPECT_EQ(Frames().GammaEnabled(2), c.enabled) << c.line;
  }
}

TEST_F(RecHeader, FramesStayAtTheHeadAreaWhateverTheOffsetSays) {
  for (const char* line : {"OffsetToFirstFrame=0", "OffsetToFirstFrame=77"}) {
    FilesMod().RawHeader.FrameWidthInPixel = 64;
    FilesMod().RawHeader.FrameHeightInPixel = 32;
    const std::string file = HandMadeFile(HeaderLines({line}), 2);
    RecStreamClass reader;
    ASSERT_EQ(reader.SetrecstreamFileName(file), 0);
    const uint8_t* frame = nullptr;
    // Number 3 returns the file's second frame, so the reader's number here is one ahead of the
    // one given to Frame.
    ASSERT_EQ(reader.ReadRSFile(3, file, frame), 0);
    const auto expected = Frame(2);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame)) << line;
    reader.RSRecStream_FreeRecord();
  }
}

TEST_F(RecHeader, OldFilesFallBackToTheirBinaryHeader) {
  // A legacy header at byte 4722, built from its table.
  auto legacy = [](int32_t height, int32_t bits = 8) {
    std::vector<uint8_t> b(1574, 0);
    auto i32 = [&b](size_t at, int32_t v) {
      // Low byte first. The shift works on the unsigned value, so -1 gives four bytes of 0xFF.
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    auto f64 = [&b](size_t at, double v) {
      uint64_t bits;
      // Copies the bit pattern of the double; a cast would convert the number instead.
      std::memcpy(&bits, &v, 8);
      for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
    };
    std::memcpy(&b[0], "QSEQ", 4);
    f64(4, 1.0);
    std::memcpy(&b[12], "Dravenor GmbH   ", 16);
    i32(28, 0x140000);
    i32(36, 320);
    i32(40, height);
    i32(44, bits);
    f64(124, 500.0);
    i32(448, 2);
    i32(452, 11);      // sequence 0: frames
    i32(456, 5);       // trigger frame
    f64(460, 2.5e6);   // reference time
    // Sequence records lie 66 bytes apart from byte 452, so this one starts at 518 and its date at
    // 542.
    i32(452 + 66, 9);  // sequence 1: frames
    std::memcpy(&b[452 + 66 + 24], "01.02.2009", 10);
    return b;
  };
  auto file = [&](const std::vector<uint8_t>& header, const std::string& name) {
    // A first line other than "[RAWHEADER]" makes the text header fail, which is what sends the
    // reader to the binary one.
    const std::string path = HandMadeFile({"[NOHEADER]"}, 0, name);
    // Opened for reading and writing so that the head area is kept and the bytes at 4722 alone are
    // overwritten.
    std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(4722);
    io.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    return path;
  };
  RecStreamClass reader;
  // ReadRecHeader knows the text header alone and reports -10; SetrecstreamFileName turns the same
  // file into a success through the binary header.
  EXPECT_EQ(DeclaretionsMod::ReadRecHeader(file(legacy(240), "old.rec")), -10);
  EXPECT_EQ(reader.SetrecstreamFileName(file(legacy(240), "old.rec")), 0);
  const RawHeader& h = FilesMod().RawHeader;
  EXPECT_EQ(h.FrameWidthInPixel, 320);
  EXPECT_EQ(h.FrameHeightInPixel, 240);
  EXPECT_EQ(h.FrameRate, 500.0);
  EXPECT_EQ(h.NumberOfSequences, 2);
  EXPECT_EQ(h.Sequences[0].NumberofFrames, 11);
  EXPECT_EQ(h.Sequences[0].TriggerFrameNumber, 5);
  EXPECT_EQ(h.Sequences[0].Reftime, 2.5e6);
  EXPECT_EQ(h.Sequences[1].strDate, "01.02.2009");
  // The legacy counts 11 and 9 are not added up; the head is zero where the state record lies.
  EXPECT_EQ(reader.lFramesRecorded(), 0);  // the state record's count

  // Each limit of the legacy header and the value past it; a refused header
  // leaves the header in force unchanged.
  struct Limit {
    int32_t height;
    int32_t bits;
    int32_t result;
  } limits[] = {{1711, 8, -1}, {1710, 8, 0}, {240, 33, -1}, {240, 32, 0}, {240, 0, 0}, {240, -1, -1}};
  for (const Limit& l : limits) {
    // 7 occurs in none of the headers, so finding it afterwards proves that a refused header
    // changed nothing.
    FilesMod().RawHeader.FrameHeightInPixel = 7;
    EXPECT_EQ(reader.SetrecstreamFileName(file(legacy(l.height, l.bits), "limit" + std::to_string(&l - limits) + ".rec")), l.result)
        << l.height << " / " << l.bits;
    EXPECT_EQ(FilesMod().RawHeader.FrameHeightInPixel, l.result == 0 ? l.height : 7) << l.height << " / " << l.bits;
  }
}

TEST_F(RecHeader, AnUnterminatedHeaderOfTheCurrentVersionIsStillUsed) {
  const std::string file = HandMadeFile({"[RAWHEADER]", "HeaderVersion=1.0001", "FrameWidthInPixel=64"});
  std::error_code ec;
  // Three records of 32 bytes remain, so the file ends right after the width.
  std::filesystem::resize_file(file, 32 * 3, ec);  // no end marker, no head area
  RecStreamClass reader;
  // The error is reported, yet the keys read before the end of the file are in force.
  EXPECT_EQ(reader.SetrecstreamFileName(file), -20);
  EXPECT_EQ(FilesMod().RawHeader.FrameWidthInPixel, 64);
  const std::string copy = ReadFile(dataFolder / "RecDataHeader.tmp");
  // The reader leaves a copy of the head in the data folder; from this short file it holds all 96
  // bytes.
  EXPECT_EQ(copy.size(), 96u);

  const std::string old =
      HandMadeFile({"[RAWHEADER]", "HeaderVersion=1.0", "FrameWidthInPixel=64", "End of header"}, 0, "v1.rec");
  EXPECT_EQ(DeclaretionsMod::ReadRecHeader(old), 0);
  // Neither the text header's 64 nor the binary header's 0, so the result shows which was used:
  // for version 1.0 ReadRecHeader accepts the text, but SetrecstreamFileName takes the binary
  // zeros.
  FilesMod().RawHeader.FrameWidthInPixel = 5;
  EXPECT_EQ(reader.SetrecstreamFileName(old), 0);  // the binary header: zeros, within its limits
  EXPECT_EQ(FilesMod().RawHeader.FrameWidthInPixel, 0);
}

TEST_F(RecHeader, TheTextHelpersOfTheHeader) {
  // One "?" per character, not per byte: the micro sign has two bytes, the euro sign three. The
  // literal is split because a following "b" would count as another hex digit of the escape.
  EXPECT_EQ(DeclaretionsMod::ReplaceNonAscii("a\xC2\xB5"
                                             "b\xE2\x82\xAC"),
            "a?b?");
  // The "s" is matched in either case, and a micro sign without one is spelled out as well, which
  // leaves the "x" attached.
  EXPECT_EQ(DeclaretionsMod::SpellOutMicroseconds("250 \xC2\xB5s, 3 \xC2\xB5S, \xC2\xB5x"),
            "250 microseconds, 3 microseconds, microsecondsx");
  EXPECT_EQ(DeclaretionsMod::FixedText("ab", 4), "ab  ");
  // Length is counted in characters: three of them are kept here, which take four bytes.
  EXPECT_EQ(DeclaretionsMod::FixedText("\xC3\xA4"
                                       "bcdef",
                                       3),
            "\xC3\xA4"
            "bc");
}

}  // namespace
