// The AVI export run and its metadata file, over a recording host dialog and
// fake frame sources; the AVIs are written by libAVI2LIB.so (bound by name
// beside the test program) and read by ffprobe and ffmpeg, the metadata by
// Python's configparser.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppState.h"
#include "AviWriterOptions.h"
#include "CamState.h"
#include "FilesState.h"
#include "avi/AviExport.h"
#include "avi/AviMetadata.h"
#include "flat/FlatApis.h"
#include "rec/RecStreamClass.h"
#include "save/DiskSpace.h"
#include "testing/AviFakes.h"
#include "testing/FilesFixture.h"

namespace {

namespace fs = std::filesystem;

QJsonObject Stream(const fs::path& file) {
  const std::string out =
      avitest::Run("ffprobe -v error -count_frames -show_streams -of json '" + file.string() + "' 2>/dev/null");
  return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object()["streams"].toArray().at(0).toObject();
}
int FrameCount(const fs::path& file) { return Stream(file)["nb_read_frames"].toString().toInt(); }

std::vector<uint8_t> Decode(const fs::path& file, const std::string& format) {
  const std::string out = file.string() + ".raw";
  avitest::Run("ffmpeg -v error -y -i '" + file.string() + "' -f rawvideo -pix_fmt " + format + " '" + out + "'");
  std::ifstream in(out, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(out);
  return bytes;
}

// configparser's reading of the metadata file: section.key=value lines.
std::map<std::string, std::string> ReadIni(const fs::path& file) {
  const std::string script =
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp1252')\n"
      "[print(s+'.'+k+'='+v) for s in c.sections() for k,v in c[s].items()]\n";
  const std::string out = avitest::Run("python3 -c \"" + script + "\" '" + file.string() + "'");
  std::map<std::string, std::string> keys;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return keys;
}

// The dialog as the run sees it: its controls as fields, the calls that
// change something logged, a virtual clock the pumps move.
class RecordingHost : public AviExportHost {
 public:
  std::string FileNameText() const override { return fileName; }
  void SetFileNameText(const std::string& text) override { fileName = text; }
  std::string StartText() const override { return start; }
  std::string StopText() const override { return stop; }
  int32_t Percent() const override { return percent; }
  bool ListSelected() const override { return list; }
  bool ShowFramesChecked() const override { return showFrames; }
  bool ChangeDirectionChecked() const override { return changeDirection; }
  std::string FrameRateText() const override { return frameRate; }
  std::string CodecFourCCCaption() const override { return fourCC; }
  std::string DescriptionCaption() const override { return description; }
  void SetProgressCaption(const std::string& caption) override { progressCaption = caption; }
  void SetTimeLeftCaption(const std::string& caption) override { timeLeft.push_back(caption); }
  void SetProgressMin(int32_t value) override { progressMin = value; }
  void SetProgressMax(int32_t value) override { progressMax = value; }
  void SetProgressValue(int32_t value) override { progress.push_back(value); }
  int32_t ProgressMin() const override { return progressMin; }
  int32_t ProgressMax() const override { return progressMax; }
  void SetFromToProcessing(int16_t state, const std::string& text) override {
    states.push_back(std::to_string(state) + ":" + text);
  }
  void ShowInfo() override { ++infos; }
  int32_t InitRoiImage() override { return 0; }
  void SaveAviDialogSettings() override { ++settingsSaved; }
  void PumpEvents() override {
    clock += secondsPerPump;
    if (onPump) onPump();
  }
  double Now() const override { return clock; }
  void EndProgram() override { ended = true; }

  std::string fileName, start = "1", stop = "1", frameRate = "25", fourCC = "DIB ",
                        description = "Full Frames (Uncompressed)";
  int32_t percent = 100;
  bool list = false, showFrames = true, changeDirection = true, ended = false;
  std::string progressCaption;
  std::vector<std::string> timeLeft, states;
  std::vector<int32_t> progress;
  int32_t progressMin = 0, progressMax = 0, infos = 0, settingsSaved = 0;
  double clock = 1000, secondsPerPump = 0;
  std::function<void()> onPump;
};

// The main window: its save actions, loaded flag and the raw play-back of
// the open .rec file through the record file class.
class FakeMain : public MainWindow {
 public:
  explicit FakeMain(FakePicture& picture) : m_picture(picture) {}
  void Dis_EnableButtonsForSave(bool action, bool) override { saveActions.push_back(action); }
  bool MainLoaded() const override { return loaded; }
  intptr_t GetRawDatafromOpenedFile(int32_t& rc, const std::string& file) override {
    const uint8_t* address = nullptr;
    rc = reader.ReadRSFile(FilesMod().AutoSaveParam.lngRawRecordNumber + 1, file, address);
    return reinterpret_cast<intptr_t>(address);
  }
  void ShowFrameFromRawData(intptr_t address, bool) override {
    // The frame's rows as the picture shows them, bottom row first.
    const auto* frame = reinterpret_cast<const uint8_t*>(address);
    const int32_t w = m_picture.width, h = m_picture.height;
    m_picture.pixels.assign(static_cast<size_t>(w) * (h + 2), 0x55);
    for (int32_t y = 0; y < h; ++y) std::memcpy(m_picture.pixels.data() + (h - 1 - y + 2) * w, frame + y * w, w);
    AviFrameInfoRecord().sequenceNumber = 0;
  }
  void GetFromRawData_Free() override { ++frees; }
  AviFrameInfo& AviFrameInfoRecord() { return Frames().AviFrameInfoRecord(); }
  RecStreamClass reader;
  std::vector<bool> saveActions;
  bool loaded = true;
  int frees = 0;

 private:
  FakePicture& m_picture;
};

class FakeFiles : public FakeRecordingFiles {
 public:
  explicit FakeFiles(CallLog& log) : FakeRecordingFiles(log) {}
  void SetNoFrameDisplay(bool noDisplay) override {
    noFrameDisplay = noDisplay;
    changes.push_back(noDisplay);
  }
  void UnloadFileDialogs() override { ++unloads; }
  std::vector<bool> changes;
  int unloads = 0;
};

class AviExportRun : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    for (int n : {163, 177, 178, 179, 180, 210, 311, 351, 354, 355, 399})
      App().gaLangText[0][n] = "T" + std::to_string(n);
    App().gstrMsgTitle = "Tachyra";
    App().gstrAppVersion = "1.2.3";
    AviGlobals() = AviExportGlobals{};
    InstallNeighbours({&neighbours->camera, &main, &neighbours->trigger, &files, &frames, &neighbours->setup,
                       &picture, &neighbours->service, &neighbours->profile});
    host.fileName = (root / "out").string();
    Cam().CamVers.gFrameSource = FRAME_SOURCE_CAMERA;
    FlatApis::Bind("AVI2LIB", "AVIOpenFile");
    exporter.SetAVIBitmapInfo();  // as the dialog's loading does
  }
  void TearDown() override {
    AviExport::SetFileSizeForTest(nullptr);
    DeclaretionsMod::SetFreeSpaceSourceForTest(nullptr);
    for (const char* name : {"AVIOpenFile", "AVIWriteDIB2", "AVICloseFile"})
      FlatApis::OverrideForTest("AVI2LIB", name, nullptr);
    InstallNeighbours({});
    FilesFixture::TearDown();
  }
  // One run; `ask` as from the start button (an existing file is asked
  // about), else as the test entry runs it.
  void Export(const std::string& start, const std::string& stop, int percent = 100, bool ask = false) {
    host.start = start;
    host.stop = stop;
    host.percent = percent;
    exporter.DoMakeAviNow(!ask);
  }
  fs::path Avi() const { return root / "out.avi"; }
  fs::path Ini() const { return root / "out.ini"; }

  FakePicture picture;
  FakeFrames frames{picture};
  FakeMain main{picture};
  CallLog filesLog;
  FakeFiles files{filesLog};
  RecordingHost host;
  AviExport exporter{host};
};

TEST_F(AviExportRun, TheRangeAndThePercentageChooseTheFrames) {
  struct Case {
    const char* start;
    const char* stop;
    int percent;
    std::vector<int32_t> frames;
  };
  const Case cases[] = {
      {"5", "5", 100, {5}},
      {"9", "3", 100, {9, 8, 7, 6, 5, 4, 3}},
      {"1", "11", 50, {1, 3, 5, 7, 9, 11}},
      {"1", "20", 30, {1, 4, 8, 11, 14, 18}},
      {"200", "190", 50, {200, 198, 196, 194, 192, 190}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " to " + c.stop + " at " + std::to_string(c.percent));
    frames.fetched.clear();
    int32_t last = 0;
    EXPECT_EQ(exporter.WriteAviFrames(0, std::stoi(c.start), std::stoi(c.stop), c.percent, false, last),
              std::abs(std::stoi(c.start) - std::stoi(c.stop)) + 1);
    Export(c.start, c.stop, c.percent);
    EXPECT_EQ(frames.fetched, c.frames);
    EXPECT_EQ(host.states.back(), "2:T351");
    EXPECT_EQ(FrameCount(Avi()), static_cast<int>(c.frames.size()));
    EXPECT_EQ(ReadIni(Ini())["Sequences.NumberOfFrames_00"], std::to_string(c.frames.size()));
  }
  // The frames written are the pictures shown, byte for byte.
  std::vector<uint8_t> expected;
  for (int32_t frame : cases[4].frames) {
    const std::vector<uint8_t> one = picture.Expected(frame, 40);
    expected.insert(expected.end(), one.begin(), one.end());
  }
  const std::vector<uint8_t> decoded = Decode(Avi(), "pal8");
  ASSERT_EQ(decoded.size(), 6u * (64 * 40 + 1024));
  for (size_t n = 0; n < 6; ++n)
    EXPECT_TRUE(std::equal(expected.begin() + n * 2560, expected.begin() + (n + 1) * 2560,
                           decoded.begin() + n * (2560 + 1024)))
        << n;
}

TEST_F(AviExportRun, AnEmptyPlayListWritesNoFrameButTheMetadata) {
  host.list = true;
  App().gudtPlayList.count = 0;
  Export("1", "10");
  EXPECT_TRUE(frames.fetched.empty());
  EXPECT_EQ(host.states.back(), "2:T351");
  const auto ini = ReadIni(Ini());
  EXPECT_EQ(ini.at("AviGeneral.NumberOfSequences"), "0");
  EXPECT_EQ(ini.count("Sequences.NumberOfFrames_00"), 0u);
  EXPECT_FALSE(fs::exists(Avi()) && fs::file_size(Avi()) > 0);  // never opened
}

TEST_F(AviExportRun, APlayListIsWalkedForward) {
  host.list = true;
  App().gudtPlayList.count = 2;
  App().gudtPlayList.fromFrame[1] = 10;
  App().gudtPlayList.toFrame[1] = 12;
  App().gudtPlayList.fromFrame[2] = 40;
  App().gudtPlayList.toFrame[2] = 0;
  Export("1", "1", 50);
  EXPECT_EQ(frames.fetched, (std::vector<int32_t>{10, 11, 12, 40}));
  EXPECT_EQ(host.progress, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(FrameCount(Avi()), 4);
}

TEST_F(AviExportRun, TheMetadataCountsSequencesAndFramesWritten) {
  frames.sequenceOf = [](int32_t frame) { return frame <= 5 ? 0 : 2; };
  frames.triggerOf = [](int32_t frame) { return frame <= 5 ? 3 : 9; };
  Export("8", "2");  // descending: the highest frame of each sequence first
  auto ini = ReadIni(Ini());
  EXPECT_EQ(ini["AviGeneral.NumberOfSequences"], "3");
  EXPECT_EQ(ini["AviGeneral.Version"], "1.1");
  EXPECT_EQ(ini["AviGeneral.FrameWidthInPixel"], "64");
  EXPECT_EQ(ini["AviGeneral.FrameHeightInPixel"], "40");
  EXPECT_EQ(ini["AviGeneral.VendorId"], "T163");
  EXPECT_EQ(ini["AviGeneral.VarnoxVersion"], "1.2.3");
  EXPECT_EQ(ini["Sequences.NumberOfFrames_00"], "4");
  EXPECT_EQ(ini["Sequences.FirstFrameNumber_00"], "5");
  EXPECT_EQ(ini["Sequences.TriggerFrameNumber_00"], "3");
  EXPECT_EQ(ini["Sequences.TriggerFrameLocalDate_00"], "15.12.2024");
  EXPECT_EQ(ini["Sequences.TriggerFrameLocalTime_00"], "07:54:00");
  EXPECT_EQ(ini["Sequences.NumberOfFrames_01"], "0");
  EXPECT_EQ(ini["Sequences.FirstFrameNumber_01"], "0");
  EXPECT_EQ(ini["Sequences.TriggerFrameNumber_01"], "0");
  EXPECT_EQ(ini["Sequences.TriggerFrameLocalDate_01"], "");
  EXPECT_EQ(ini["Sequences.NumberOfFrames_02"], "3");
  EXPECT_EQ(ini["Sequences.FirstFrameNumber_02"], "8");
  // A second export starts clean; at 50 % the frames written are counted.
  frames.sequenceOf = [](int32_t) { return 0; };
  Export("1", "10", 50);
  ini = ReadIni(Ini());
  EXPECT_EQ(ini["AviGeneral.NumberOfSequences"], "1");
  EXPECT_EQ(ini["Sequences.NumberOfFrames_00"], "5");
  EXPECT_EQ(ini.count("Sequences.NumberOfFrames_02"), 0u);
  // Sequences of 16 and above, and none, are in the AVI only.
  frames.sequenceOf = [](int32_t frame) { return frame == 1 ? 16 : -1; };
  Export("1", "3");
  EXPECT_EQ(ReadIni(Ini())["AviGeneral.NumberOfSequences"], "0");
  EXPECT_EQ(FrameCount(Avi()), 3);
}

TEST_F(AviExportRun, TheRecFilesFixedInfoGivesShutterTimeTypeAndSerial) {
  struct Case {
    std::string fixed;
    int32_t shutter;
    std::string type, serial;
  };
  const Case cases[] = {
      {"Kestra *123QX755 #12345 1000 Hz, 250 \xC2\xB5s rest", 250, "QX755 ", "12345"},
      {"no rate here, 250 \xC2\xB5s *123TypeTwelveChars-and-more", -1, "TypeTwelveCh", ""},
      {"#98765 before *123TypeAfterHash and on", -1, "TypeAfterHas", "98765"},
      {"plain text without marks", -1, "", ""},
      {"500 Hz, 1234 \xC2\xB5s *123AB", 1234, "AB", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixed);
    FilesMod().RawHeader.CompleteFixedInfoPart = c.fixed;
    FilesMod().RawHeader.FrameRate = 2.5;  // halves to even
    FilesMod().RawHeader.InfoText = "info\r\n\tline";
    AviIniData data;
    data.FirmwareVersion = "old";
    AviMetadata::buildIniData(data, 0, 0, 0, FRAME_SOURCE_RAW_FILE);
    EXPECT_EQ(data.ShutterTime, c.shutter);
    EXPECT_EQ(data.CameraType, c.type);
    EXPECT_EQ(data.CameraSerialNumber, c.serial);
    EXPECT_EQ(data.FirmwareVersion, "");
    EXPECT_EQ(data.FrameRate, 2);
  }
  // Control characters of a value become blanks: the file keeps its lines.
  AviIniData data;
  AviMetadata::buildIniData(data, 0, 0, 0, FRAME_SOURCE_RAW_FILE);
  AviMetadata::WriteAviIniFile(data, (root / "x.AVI").string(), 10, 8);
  EXPECT_TRUE(fs::exists(root / "x.ini"));
  EXPECT_EQ(ReadIni(root / "x.ini")["AviGeneral.InfoText"], "info   line");
}

TEST_F(AviExportRun, NamesAndExistingFiles) {
  EXPECT_EQ(AviExport::AviFileName("/data/run"), "/data/run.avi");
  EXPECT_EQ(AviExport::AviFileName("  /data/clips.new/run  "), "/data/clips.new/run.avi");
  EXPECT_EQ(AviExport::AviFileName("/data/run.mov"), "/data/run.avi");

  host.fileName = (root / "").string();
  ExpectBox("T399", 1);
  Export("1", "3");
  EXPECT_TRUE(frames.fetched.empty());
  EXPECT_TRUE(host.states.empty());

  // "No" at the question leaves the existing file as it was.
  WriteFile(Avi(), "keep");
  host.fileName = (root / "out").string();
  ExpectBox("T177\r\nT178", 7);
  Export("1", "3", 100, true);
  EXPECT_EQ(ReadFile(Avi()), "keep");
  EXPECT_EQ(host.fileName, Avi().string());
  // "Yes", then "No" at the size warning: untouched as well.
  DeclaretionsMod::SetFreeSpaceSourceForTest([](const std::string&) { return int64_t{200} << 20; });
  host.fileName = (root / "out").string();
  ExpectBox("T177\r\nT178", 6);
  ExpectBox("T311 200", 7);
  Export("1", "100000", 100, true);
  EXPECT_EQ(ReadFile(Avi()), "keep");
  EXPECT_TRUE(frames.fetched.empty());
  // Refused at the warning, a file made for the test goes again.
  fs::remove(Avi());
  ExpectBox("T311 200", 7);
  Export("1", "100000", 100, true);
  EXPECT_FALSE(fs::exists(Avi()));
  DeclaretionsMod::SetFreeSpaceSourceForTest(nullptr);
  // Without the question the file is replaced unasked.
  WriteFile(Avi(), "keep");
  host.start = "1";
  host.stop = "2";
  exporter.DoMakeAviNow(true);
  EXPECT_EQ(FrameCount(Avi()), 2);
}

// A camera lost in the middle of the export: the AVI holds the 4 frames
// before, and the box and the status say how many of how many.
TEST_F(AviExportRun, AFrameThatCannotBeFetchedEndsTheRunWithTheFramesBefore) {
  frames.failAt = 5;
  ExpectBox("T210\r\n4 of 10 frames saved: the camera did not answer", 1);
  Export("1", "10");
  EXPECT_EQ(FrameCount(Avi()), 4);
  EXPECT_EQ(ReadIni(Ini())["Sequences.NumberOfFrames_00"], "4");
  EXPECT_EQ(host.states.back(), "2:4 of 10 frames saved: the camera did not answer");
  // Every second frame of 1..10 asked for: 5 frames; frame 5 is the third.
  ExpectBox("T210\r\n2 of 5 frames saved: the camera did not answer", 1);
  Export("1", "10", 50);
  EXPECT_EQ(host.states.back(), "2:2 of 5 frames saved: the camera did not answer");
  EXPECT_EQ(main.saveActions, (std::vector<bool>{false, true, false, true}));
}

TEST_F(AviExportRun, AFileThatCannotBeMadeGivesTheErrorBoxOnly) {
  host.fileName = (root / "missing" / "out").string();
  ExpectBox(QString::fromStdString("Path not found   " + (root / "missing" / "out.avi").string() + ",  Error = 76"), 1);
  Export("1", "3");
  fs::create_directories(root / "out.avi");  // a folder where the file would be
  host.fileName = (root / "out").string();
  ExpectBox(QString::fromStdString("Path/File access error   " + Avi().string() + ",  Error = 75"), 1);
  Export("1", "3");
  EXPECT_TRUE(frames.fetched.empty());
  EXPECT_TRUE(host.states.empty());
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(AviExportRun, FramesOfARecFileDecodeAsTheyWereShown) {
  SaverHeader(64, 38);
  const std::string rec = (recFolder / "take.rec").string();
  ASSERT_EQ(WriteRecFile(rec, 200), 0);
  FilesMod().gstrLastRecFile = rec;
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  picture.height = 38;
  for (const char* handler : {"DIB ", "FFV1", "MJPG"}) {
    SCOPED_TRACE(handler);
    exporter.opt.compressor.fccHandler = qv::avi::MakeFourCC(handler[0], handler[1], handler[2], handler[3]);
    host.fileName = (root / "take.AVI").string();
    Export("101", "200");
    EXPECT_EQ(host.fileName, (root / "take.avi").string());
    EXPECT_EQ(host.states.back(), "2:T351");
    const QJsonObject stream = Stream(root / "take.avi");
    EXPECT_EQ(stream["nb_frames"].toString(), "100");
    EXPECT_EQ(stream["nb_read_frames"].toString(), "100");
    EXPECT_DOUBLE_EQ(stream["duration"].toString().toDouble(), 4.0);  // 100 frames at 25/s
    if (std::string(handler) != "MJPG") {
      const std::vector<uint8_t> decoded =
          Decode(root / "take.avi", std::string(handler) == "DIB " ? "pal8" : "gray");
      const size_t stored = 64 * 40 + (std::string(handler) == "DIB " ? 1024 : 0);
      ASSERT_EQ(decoded.size(), 100 * stored);
      for (int32_t n = 0; n < 100; n += 33) {
        std::vector<uint8_t> expected = Frame(101 + n);
        expected.resize(64 * 40, 0x55);  // the info band's two rows below the frame
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), decoded.begin() + n * stored)) << n;
      }
    } else {
      EXPECT_EQ(stream["codec_name"].toString(), "mjpeg");
    }
    const auto ini = ReadIni(root / "take.ini");
    EXPECT_EQ(ini.at("AviGeneral.NumberOfSequences"), "1");
    EXPECT_EQ(ini.at("AviGeneral.Version"), "1.1");
    EXPECT_EQ(ini.at("AviGeneral.FrameRate"), "1000");
    EXPECT_EQ(ini.at("Sequences.NumberOfFrames_00"), "100");
    EXPECT_EQ(ini.at("Sequences.FirstFrameNumber_00"), "101");
  }
  EXPECT_EQ(main.frees, 300);
}

int32_t RefusingOpen(const char*, void*) { return -4; }

TEST_F(AviExportRun, AWriterThatCannotOpenShowsItAndWritesNoMetadata) {
  FlatApis::OverrideForTest("AVI2LIB", "AVIOpenFile", reinterpret_cast<void*>(&RefusingOpen));
  ExpectBox("T179", 1);
  Export("1", "10");
  EXPECT_FALSE(fs::exists(Ini()));
  EXPECT_EQ(host.states.back(), "2:T355");
  EXPECT_FALSE(AviGlobals().gAviExportRunning);
}

int32_t g_closeResult = 0;
int32_t g_closes = 0;
int32_t g_writes = 0;
int32_t g_failingWrite = 0;
int32_t (*g_libraryClose)(void*) = nullptr;
int32_t (*g_libraryWrite)(void*, const void*) = nullptr;
// The library's close, then the result the test wants of it.
int32_t ClosingWith(void* options) {
  ++g_closes;
  g_libraryClose(options);
  return g_closeResult;
}
// The library's frame writing, refused at the chosen frame.
int32_t WritingUntil(void* options, const void* image) {
  if (++g_writes == g_failingWrite) return -5;  // no room for the frame
  return g_libraryWrite(options, image);
}

// An AVI whose close fails has no index: the export failed, whatever ended
// its frame loop, the user is told once and no metadata file is written.
TEST_F(AviExportRun, AnAviThatCannotBeFinishedIsAFailedExportWithoutMetadata) {
  g_libraryClose = reinterpret_cast<int32_t (*)(void*)>(FlatApis::Bind("AVI2LIB", "AVICloseFile"));
  g_libraryWrite = reinterpret_cast<int32_t (*)(void*, const void*)>(FlatApis::Bind("AVI2LIB", "AVIWriteDIB2"));
  FlatApis::OverrideForTest("AVI2LIB", "AVICloseFile", reinterpret_cast<void*>(&ClosingWith));
  FlatApis::OverrideForTest("AVI2LIB", "AVIWriteDIB2", reinterpret_cast<void*>(&WritingUntil));
  g_closeResult = -6;  // the index could not be written
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<QString> boxes;
  } cases[] = {
      {"a complete run", [] {}, {"T180"}},
      {"a cancelled run",
       [&] {
         host.onPump = [&] {
           if (frames.fetched.size() == 2) AviGlobals().gAviCancel = 1;
         };
       },
       {"T180"}},
      {"a frame that cannot be fetched",
       [&] { frames.failAt = 3; },
       {"T210\r\n2 of 4 frames saved: the camera did not answer", "T180"}},
      {"a frame that cannot be written",
       [] { g_failingWrite = 3; },
       {"T180\r\n2 of 4 frames saved: the file could not be written"}},
      {"a run of 2 GiB", [] { AviExport::SetFileSizeForTest([](const std::string&) { return 2147483648.0; }); },
       {"T180"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frames.fetched.clear();
    g_closes = g_writes = g_failingWrite = 0;
    c.arrange();
    for (const QString& box : c.boxes) ExpectBox(box, 1);
    Export("1", "4");
    EXPECT_EQ(g_closes, 1);
    EXPECT_EQ(host.states.back(), "2:T355");
    EXPECT_FALSE(fs::exists(Ini()));
    EXPECT_FALSE(AviGlobals().gAviExportRunning);
    EXPECT_FALSE(exporter.writing);
    EXPECT_EQ(main.saveActions.back(), true);
    host.onPump = nullptr;
    frames.failAt = -1;
    AviExport::SetFileSizeForTest(nullptr);
  }
  // The run's result is the close's code.
  ExpectBox("T180", 1);
  int32_t last = 0;
  EXPECT_EQ(exporter.WriteAviFrames(1, 1, 2, 100, false, last), -6);
  // A close that succeeds is a complete run with its metadata, as before.
  g_closeResult = 0;
  Export("1", "4");
  EXPECT_EQ(host.states.back(), "2:T351");
  EXPECT_TRUE(fs::exists(Ini()));
  EXPECT_EQ(FrameCount(Avi()), 4);
}

// Fills the file system of `file`'s folder to its last byte.
void FillFileSystem(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> chunk(65536, 'x');
  for (size_t size = chunk.size(); size > 0;) {
    if (::write(fd, chunk.data(), size) < 0) size /= 2;
  }
  ::close(fd);
}

// The disk fills after the last frame, before the close writes the index:
// on a small tmpfs of the child's own (skipped where none can be mounted).
TEST_F(AviExportRun, ADiskFilledBeforeTheCloseIsAWriteErrorAndNoSavedFile) {
  const fs::path disk = root / "disk";
  const fs::path report = root / "report.txt";
  host.fileName = (disk / "full").string();
  const int code = RunOnSmallDisk(disk, 1, "full.avi", [&] {
    host.onPump = [&] {
      if (frames.fetched.size() == 4) FillFileSystem(disk / "filler");
    };
    ExpectBox("T180", 1);
    Export("1", "4");
    std::ofstream out(report);
    out << host.states.back() << "\n";
    for (const QString& box : ui.BoxTexts()) out << box.toStdString() << "\n";
    out << (fs::exists(disk / "full.ini") ? "metadata written" : "no metadata") << "\n";
    return 0;
  });
  if (code == -1) GTEST_SKIP() << "no tmpfs can be mounted here";
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadFile(report), "2:T355\nT180\nno metadata\n");
  // What the outside reader finds: the frames' stream, without the frame
  // count and length the close writes.
  const QJsonObject stream = Stream(root / "full.avi");
  EXPECT_EQ(stream["codec_name"].toString(), "rawvideo");
  EXPECT_FALSE(stream.contains("nb_frames")) << QJsonDocument(stream).toJson().toStdString();
  EXPECT_EQ(stream["duration_ts"].toInt(-1), 0);
}

TEST_F(AviExportRun, ACancelStopsAfterTheCurrentFrame) {
  // The cancel button is pressed while frame 3 is written.
  host.onPump = [&] {
    if (frames.fetched.size() == 3) AviGlobals().gAviCancel = 1;
  };
  Export("1", "10");
  EXPECT_EQ(FrameCount(Avi()), 3);
  EXPECT_EQ(host.states.back(), "2:T354 3");
  EXPECT_TRUE(fs::exists(Ini()));
  // A cancel counts as one also at 2 GiB and more.
  AviExport::SetFileSizeForTest([](const std::string&) { return 2147483648.0; });
  frames.fetched.clear();
  Export("1", "10");
  EXPECT_EQ(host.states.back(), "2:T354 3");
}

TEST_F(AviExportRun, AFileOf2GibGivesTheFramesThatWouldFit) {
  AviExport::SetFileSizeForTest([](const std::string&) { return 2147483648.0; });
  int32_t last = 0;
  host.start = "1";
  host.stop = "4";
  exporter.SetAVIBitmapInfo();
  EXPECT_EQ(exporter.WriteAviFrames(1, 1, 4, 100, false, last), 2147483647 / 536870912);
  Export("1", "4");
  EXPECT_EQ(host.states.back(), "2:T351");
}

TEST_F(AviExportRun, TimeLeftShowFramesAndAClosedMainWindow) {
  EXPECT_EQ(AviExport::TimeLeftText(307), "0:05:07");
  EXPECT_EQ(AviExport::TimeLeftText(9.5 * 3600), "> 9 h");
  EXPECT_EQ(AviExport::TimeLeftText(8 * 3600 + 61.7), "8:01:01");
  // One second per frame: after 2 s the time left is shown.
  host.secondsPerPump = 1;
  host.showFrames = false;
  Export("1", "10");
  EXPECT_EQ(files.changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(files.noFrameDisplay);
  // "???" at the count and at the start of the run; at frame 4, 3 s after
  // the start: 3 s x (10 - 4) / (4 - 1).
  ASSERT_GE(host.timeLeft.size(), 3u);
  EXPECT_EQ(host.timeLeft[0], "???");
  EXPECT_EQ(host.timeLeft[1], "???");
  EXPECT_EQ(host.timeLeft[2], "0:00:06");
  // The main window closed during the run: the program ends after the AVI
  // and its metadata are written.
  host.onPump = [&] {
    main.loaded = false;
    AviGlobals().gAviCancel = 0;
  };
  Export("1", "10");
  EXPECT_TRUE(host.ended);
  EXPECT_EQ(FrameCount(Avi()), 1);
  EXPECT_TRUE(fs::exists(Ini()));
}

}  // namespace
