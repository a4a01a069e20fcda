#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <fstream>
#include <functional>
#include <thread>

#include "AppState.h"
#include "FilesState.h"
#include "flat/FlatApis.h"
#include "rec/RecStreamClass.h"
#include "rec/RecordFile.h"
#include "testing/FilesFixture.h"

namespace {

// The bytes a user may still write on the file system of `folder`.
int64_t FreeBytes(const std::filesystem::path& folder) {
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) != 0) return -1;
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

// Waits until `condition` holds (false if it has not after 30 s).
bool Until(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

using DeclaretionsMod::RetcodeText;

// Test equipment: RecStream's free-space poll answered from a script (the
// last answer repeats), recording the waits asked for.
struct ScriptedFreeSpace {
  static inline std::deque<uint32_t> answers;
  static inline std::vector<uint32_t> waits;
  static uint32_t GetWriteN(uint32_t milliseconds) {
    waits.push_back(milliseconds);
    const uint32_t free = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return free;
  }
  static int32_t RefuseWrite(const void*, uint32_t, uint32_t) { return -11; }
};

// RecStream's writer is closed: a block is refused at once with -6 (the
// counting write does not retry).
bool WriterClosed() {
  auto write = reinterpret_cast<int32_t (*)(int32_t, void*, uint32_t)>(
      FlatApis::Bind("RecStream", "WriteN_GenareteFrameCounter"));
  uint8_t block[16] = {};
  return write(0, block, sizeof block) == -6;
}

class RecFile : public FilesFixture {
 protected:
  void TearDown() override {
    FlatApis::OverrideForTest("RecStream", "GetWriteN", nullptr);
    FlatApis::OverrideForTest("RecStream", "WriteN", nullptr);
    FilesFixture::TearDown();
  }
  std::string Path(const std::string& name) const { return (recFolder / name).string(); }
};

TEST_F(RecFile, ANameOfOneCharacterIsNoName) {
  SaverHeader(64, 32);
  RecStreamClass file;
  file.SetrecstreamFileName(" a", true);
  EXPECT_EQ(file.OpenRecStream(), -1099);
  file.SetrecstreamFileName(Path("ab"), true);
  EXPECT_EQ(file.OpenRecStream(), 0);
  EXPECT_EQ(file.RecStreamClose(), 0);
  EXPECT_EQ(std::filesystem::file_size(Path("ab")), 0x140000u);
}

TEST_F(RecFile, AFileThatCannotBeMadeIsTriedWithFewerBuffers) {
  SaverHeader(64, 32);
  RecStreamClass file;
  const std::string name = (root / "missing" / "x.rec").string();
  file.SetrecstreamFileName(name, true);
  EXPECT_EQ(file.OpenRecStream(), -1);
  for (int count : {400, 200, 100}) {
    EXPECT_TRUE(Logged("OpenRSFile: opening >" + name +
                       "< with BufferSize = 40000hex and BufferCount = " + std::to_string(count) + ", lngRc = -4"))
        << count;
  }
  EXPECT_FALSE(Logged("BufferCount = 50"));
  EXPECT_TRUE(WriterClosed());

  FilesMod().gbolTestRaw = true;
  EXPECT_EQ(file.OpenRecStream(), -1);
  EXPECT_TRUE(Logged("BufferCount = 200, lngRc = -4"));
  EXPECT_EQ(FilesMod().gRecBufferCount, 50);
}

TEST_F(RecFile, ARefusedHeadAreaFailsTheOpen) {
  SaverHeader(64, 32);
  FlatApis::OverrideForTest("RecStream", "WriteN", reinterpret_cast<void*>(&ScriptedFreeSpace::RefuseWrite));
  RecStreamClass file;
  file.SetrecstreamFileName(Path("nohead.rec"), true);
  EXPECT_EQ(file.OpenRecStream(), -1);
  EXPECT_TRUE(Logged("OpenRSFile: empty header with size 1310720 written, lngRc = -11"));
  FlatApis::OverrideForTest("RecStream", "WriteN", nullptr);
  EXPECT_TRUE(WriterClosed());
}

TEST_F(RecFile, TheRingHoldsItsFramesAndWritesWaitOnlyWhenNearlyFull) {
  SaverHeader(1000, 1000);
  RecStreamClass file;
  file.SetrecstreamFileName(Path("ring.rec"), true);
  ASSERT_EQ(file.OpenRecStream(), 0);
  EXPECT_EQ(FilesMod().gRecRingFrames, 400 * 0x40000);
  const std::vector<uint8_t> frame(1000000, 7);
  const int32_t free = file.RecStreamWrite(frame.data(), 1000000);
  EXPECT_EQ(FilesMod().gRecRingFrames, 105);  // 104.86 rounded
  EXPECT_GT(free, 21);
  EXPECT_EQ(file.RecStreamClose(), 0);

  // The ring as RecStream reports it: 21 frames free is not more than a
  // fifth, 22 is.
  ASSERT_EQ(file.OpenRecStream(), 0);
  FlatApis::OverrideForTest("RecStream", "GetWriteN", reinterpret_cast<void*>(&ScriptedFreeSpace::GetWriteN));
  FilesMod().gbolTestRaw = true;
  ScriptedFreeSpace::waits.clear();
  ScriptedFreeSpace::answers = {5000000, 21000000, 21000000, 22000000};
  EXPECT_EQ(file.RecStreamWrite(frame.data(), 1000000), 22);
  EXPECT_EQ(ScriptedFreeSpace::waits, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(Logged("3=Retry, WriteRS:21 22 83"));

  ScriptedFreeSpace::waits.clear();
  ScriptedFreeSpace::answers = {0};
  EXPECT_EQ(file.RecStreamWrite(frame.data(), 1000000), -11111);
  EXPECT_EQ(ScriptedFreeSpace::waits.size(), 4001u);
  EXPECT_EQ(ScriptedFreeSpace::waits.back(), 4000u);
  FlatApis::OverrideForTest("RecStream", "GetWriteN", nullptr);
  file.RecStreamClose();
}

TEST_F(RecFile, FramesAreReadBackOrTheFailureIsSaid) {
  SaverHeader(64, 32);
  const std::string name = Path("read.rec");
  ASSERT_EQ(WriteRecFile(name, 4, {4}), 0);
  RecStreamClass reader;
  ASSERT_EQ(reader.SetrecstreamFileName(name), 0);
  EXPECT_EQ(reader.lFramesRecorded(), 4);
  const uint8_t* frame = nullptr;
  ASSERT_EQ(reader.ReadRSFile(5, name, frame), 0);
  const auto expected = Frame(4);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame));
  reader.RSRecStream_FreeRecord();

  reader.lFramesRecorded(0);
  EXPECT_EQ(reader.lFramesRecorded(), 4);  // read again from the state record

  EXPECT_EQ(reader.ReadRSFile(6, name, frame), -31);  // past the last frame
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(reader.ReadRSFile(2, Path("gone.rec"), frame), -20);
  EXPECT_FALSE(std::filesystem::exists(Path("gone.rec")));
  EXPECT_EQ(reader.ReadRSFile(2, "", frame), -21);
  FilesMod().RawHeader.FrameWidthInPixel = 0;
  EXPECT_EQ(reader.ReadRSFile(2, name, frame), -22);
  EXPECT_EQ(frame, nullptr);

  // A missing file is read as an empty one and not made.
  RecStreamClass missing;
  missing.SetrecstreamFileName(Path("none.rec"));
  EXPECT_EQ(missing.lFramesRecorded(), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("none.rec")));
}

TEST_F(RecFile, ResultCodeTexts) {
  struct Case {
    int32_t code;
    int16_t language;
    std::string text;
  } cases[] = {
      {-11, 0, " HardDisk voll, Retcode = -11"},
      {-11, 1, " Festplatte voll, Retcode = -11"},
      {5, 0, ", Retcode = 5"},
      {0, 0, " No Error, Retcode = 0"},
      {-1113, 0, " Write on disk error !, Retcode = -1113"},
      {-1099, 1, " Keine Dateiname bekannt!, Retcode = -1099"},
      {-1200, 0, " Timeout during frame read!, Retcode = -1200"},
      {-11111, 0, " Data can not be written on file!, Retcode = -11111"},
      {-11111, 1, " Auf das Datei nicht geschreiben werden!\r\n Retcode:-11111, Retcode = -11111"},
      {-3, 1, " Ung\xC3\xBCltige Laufwerksbezeichnung, Retcode = -3"},
      {-1010, 0, ", Retcode = -1010"},
  };
  for (const Case& c : cases) EXPECT_EQ(RetcodeText(c.code, c.language), c.text) << c.code;
  RecStreamClass file;
  EXPECT_EQ(file.RSretcode2String(-6, 0), " The file is not opened, Retcode = -6");
}

// A file-size limit stands for a full disk: RecStream stops at it as at a
// full disk, and the file keeps what was written before it.
TEST_F(RecFile, AFullDiskIsReportedAndTheFramesBeforeItStay) {
  SaverHeader(640, 480);
  const int32_t frameBytes = 640 * 480;
  const std::string name = Path("full.rec");
  RecStreamClass file;
  file.SetrecstreamFileName(name, true);
  ASSERT_EQ(file.OpenRecStream(), 0);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  limit.rlim_cur = 0x140000 + 12 * 0x40000;  // 10.24 frames
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  int32_t written = 0, rc = 0;
  // Frame 13 lies past the limit. Once the writer has reached it, it fails
  // there, and the writes after that end as soon as it has: with the frame
  // that finds it failed, or, were it not to fail, with a ring that stays full.
  for (int32_t k = 1; rc >= 0; ++k) {
    const auto frame = Frame(k);
    rc = file.RecStreamWrite(frame.data(), frameBytes);
    if (rc >= 0) ++written;
    if (k == 13) {
      EXPECT_TRUE(Until([&] {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(name, ec);
        return !ec && size >= static_cast<uintmax_t>(limit.rlim_cur);
      }));
    }
  }
  EXPECT_EQ(rc, -11);
  FilesMod().RawHeader.Sequences[0].NumberofFrames = written;
  file.lFramesRecorded(written);
  EXPECT_EQ(file.RecStreamClose(), -11);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(std::filesystem::file_size(name), static_cast<uintmax_t>(limit.rlim_cur));
  const QJsonObject check = RecCheck(name, ExpectedFramesFile(11));
  EXPECT_EQ(check["records"].toInt(), 106);
  EXPECT_EQ(check["whole_frames"].toInt(), 10);
  EXPECT_TRUE(check["frames_equal"].toBool());
  RecStreamClass reader;
  EXPECT_EQ(reader.SetrecstreamFileName(name), 0);
  EXPECT_EQ(FilesMod().RawHeader.FrameWidthInPixel, 640);
}

// The programs that save files (tachyra, tavrel) start by ignoring the
// file-size limit's signal: a program that starts as they do saves a .rec
// under a file-size limit, is told the disk is full, and ends normally with
// the frames before the limit in its file.
TEST_F(RecFile, UnderAFileSizeLimitASaveIsAFullDiskAndTheProgramGoesOn) {
#ifndef REC_SIZE_LIMIT_PROBE
  GTEST_SKIP() << "no probe program";
#else
  const std::string name = Path("limited.rec");
  constexpr rlim_t kLimit = 0x140000 + 0x40000;  // the head and 128 frames
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::signal(SIGXFSZ, SIG_DFL);  // as a shell starts a program
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kLimit;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::execl(REC_SIZE_LIMIT_PROBE, REC_SIZE_LIMIT_PROBE, name.c_str(), "400", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find(" HardDisk voll, Retcode = -11\n"), std::string::npos) << output;
  EXPECT_LE(std::filesystem::file_size(name), kLimit);
  // The outside reader: the header, and the whole frames as written.
  const std::string expected = (root / "probe-frames.raw").string();
  {
    std::ofstream frames(expected, std::ios::binary);
    for (int k = 1; k <= 128; ++k)
      for (int i = 0; i < 64 * 32; ++i) frames.put(static_cast<char>((k + i) % 251));
  }
  const QJsonObject check = RecCheck(name, expected);
  EXPECT_EQ(check["keys"].toObject()["RAWHEADER"].toObject()["FrameWidthInPixel"].toString(), "64");
  EXPECT_EQ(check["whole_frames"].toInt(), 128);
  EXPECT_TRUE(check["frames_equal"].toBool());
#endif
}

TEST_F(RecFile, AFullSmallDiskIsReportedAndTheFramesBeforeItStay) {
  SaverHeader(640, 480);
  const int32_t frameBytes = 640 * 480;
  const std::filesystem::path disk = recFolder / "disk";
  int32_t written = 0;
  const int result = RunOnSmallDisk(disk, 8, "full.rec", [&] {
    RecStreamClass file;
    file.SetrecstreamFileName((disk / "full.rec").string(), true);
    if (file.OpenRecStream() != 0) return 1;
    int32_t rc = 0;
    // 8 MiB hold 23 frames after the head area: after frame 30 the writer
    // is let fill the disk, and the writes after that end as soon as it has
    // failed.
    for (int32_t k = 1; rc >= 0; ++k) {
      const auto frame = Frame(k);
      rc = file.RecStreamWrite(frame.data(), frameBytes);
      if (rc >= 0) ++written;
      if (k == 30 && !Until([&] { return FreeBytes(disk) < frameBytes; })) return 4;
    }
    if (rc != -11) return 2;
    FilesMod().RawHeader.Sequences[0].NumberofFrames = written;
    file.lFramesRecorded(written);
    return file.RecStreamClose() == -11 ? 0 : 3;
  });
  if (result == -1) GTEST_SKIP() << "no tmpfs can be mounted here";
  ASSERT_EQ(result, 0);
  const std::string name = (recFolder / "full.rec").string();
  const QJsonObject check = RecCheck(name, ExpectedFramesFile(40));
  EXPECT_EQ(check["records"].toInt(), 106);
  EXPECT_GT(check["whole_frames"].toInt(), 10);
  EXPECT_TRUE(check["frames_equal"].toBool());
  RecStreamClass reader;
  EXPECT_EQ(reader.SetrecstreamFileName(name), 0);
  EXPECT_EQ(FilesMod().RawHeader.FrameHeightInPixel, 480);
}

}  // namespace
