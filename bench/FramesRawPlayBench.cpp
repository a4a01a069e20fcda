// Stepping through a .rec file with the raw-file playback, against the bare
// reads the file's layout allows.
//
// A .rec file of N frames of 1280 x 1024 is written by the record file
// class into a tmpfs folder (/dev/shm) and into the working folder. For
// each of the two files, interleaved rounds whose order rotates step
// through records 1..N four ways:
// - read path: GetRawDatafromOpenedFile (the frame taken into the program);
// - read and show: GetFromRawData_Show_Free, the picture control filled;
// - open-read-close: what the record file class must do per record, as a
//   bare loop (open, pread of the frame at its place, close);
// - pread: a pread loop on a file opened once.
// Every frame each path returns is compared with the frame written (every
// 97th byte and the last) and the bare loops' bytes with the read path's.
// The program prints MB/s per path and round, then min, median and max of
// each path's MB/s, of the headline ratios (each path over the faster of the
// two bare loops in each round) and of the ratios to each bare loop. Exit 1
// on a wrong frame.
//
// Usage: bench_frames_rawplay [frames, default 400] [rounds, default 5]

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "BenchHarness.h"
#include "CamState.h"
#include "ComponentFactory.h"
#include "FilesState.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "play/RawPlayback.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/PictorPicture.h"
#include "testing/FilesFixture.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 1024;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight;
constexpr off_t kFirstFrame = 0x140000;

int gFrames = 400;
int gRounds = 5;
bool gFailed = false;

// The byte the fixture writes at `offset` of frame `number`.
uint8_t Expected(int32_t number, size_t offset) {
  if (offset < 4) return static_cast<uint8_t>(number >> (8 * offset));
  const auto y = static_cast<int32_t>(offset / kWidth), x = static_cast<int32_t>(offset % kWidth);
  return static_cast<uint8_t>(y * 7 + x * 3 + number * 31);
}

bool Check(const uint8_t* frame, int32_t number) {
  if (frame == nullptr) return false;
  for (size_t o = 0; o < kFrameBytes; o += 97) {
    if (frame[o] != Expected(number, o)) return false;
  }
  return frame[kFrameBytes - 1] == Expected(number, kFrameBytes - 1);
}

// A side of the rounds: frames 1..N through `one`, in MB/s; false when one
// of them fails or comes out wrong.
bench::Rounds::Run Rate(int frames, std::function<bool(int32_t)> one) {
  return [frames, one = std::move(one)](bench::Sample& sample) {
    const bench::Stopwatch watch;
    for (int32_t n = 1; n <= frames; ++n) {
      if (!one(n)) {
        std::fprintf(stderr, "frame %d failed or was wrong\n", n);
        return false;
      }
    }
    sample.Set("MB/s", frames * static_cast<double>(kFrameBytes) / watch.Elapsed().wall / 1e6);
    return true;
  };
}

class RawPlay : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    ResetFramesState();
    QString message;
    pictor.reset(qv::platform::ComponentFactory::CreateControl("PICTORLib.Pictor", nullptr, &message));
    ASSERT_NE(pictor, nullptr) << message.toStdString();
    picture = std::make_unique<PictorPicture>(pictor.get());
    auto& n = *neighbours;
    InstallNeighbours(
        {&n.camera, &n.main, &n.trigger, &n.files, &module, &n.setup, picture.get(), &n.service, &n.profile});
    n.files.onSelectFrameSource = [](int32_t source) { Cam().CamVers.gFrameSource = source; };
    App().gLogFlags = LOG_ERROR;
  }
  void TearDown() override {
    Readout().objRecStream.reset();
    InstallNeighbours({});
    picture.reset();
    pictor.reset();
    ResetFramesState();
    FilesFixture::TearDown();
  }

  std::string Write(const std::filesystem::path& folder) {
    SaverHeader(kWidth, kHeight);
    const std::string file = (folder / "bench.rec").string();
    if (WriteRecFile(file, gFrames) != 0) return {};
    FilesMod().RawHeader = RawHeader();
    return file;
  }

  // The four paths on `file`, `rounds` times.
  void Measure(const char* where, const std::string& file) {
    auto& files = FilesMod();
    files.AutoSaveParam.strDrive = "C:";
    files.AutoSaveParam.strRawFilename = "bench";
    files.gstrLastRecFile = file;
    neighbours->main.sliderMax = gFrames;
    Readout().objRecStream.reset();
    std::vector<uint8_t> bare(kFrameBytes), again(kFrameBytes);

    auto readPath = [&](int32_t n) {
      files.AutoSaveParam.lngRawRecordNumber = n;
      int32_t status = 1;
      const auto* frame = reinterpret_cast<const uint8_t*>(RawPlayback::GetRawDatafromOpenedFile(status, file));
      return status == 0 && Check(frame, n);
    };
    auto showPath = [&](int32_t n) {
      files.AutoSaveParam.lngRawRecordNumber = n;
      neighbours->main.frameNumberCaption.clear();
      RawPlayback::GetFromRawData_Show_Free(false);
      return neighbours->main.frameNumberCaption == std::to_string(n) &&
             Check(reinterpret_cast<const uint8_t*>(CamControl::GetShownFramePtr()), n);
    };
    auto openReadClose = [&](int32_t n) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return false;
      const ssize_t got = ::pread(fd, bare.data(), kFrameBytes, kFirstFrame + static_cast<off_t>(n - 1) * kFrameBytes);
      ::close(fd);
      return got == static_cast<ssize_t>(kFrameBytes) && Check(bare.data(), n);
    };
    const int opened = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    auto preadLoop = [&](int32_t n) {
      const ssize_t got =
          ::pread(opened, again.data(), kFrameBytes, kFirstFrame + static_cast<off_t>(n - 1) * kFrameBytes);
      return got == static_cast<ssize_t>(kFrameBytes) && Check(again.data(), n);
    };

    // The read path's bytes against the bare loop's, whole frames.
    for (int32_t n : {1, gFrames / 2, gFrames}) {
      files.AutoSaveParam.lngRawRecordNumber = n;
      int32_t status = 1;
      const auto* frame = reinterpret_cast<const uint8_t*>(RawPlayback::GetRawDatafromOpenedFile(status, file));
      ASSERT_EQ(status, 0) << n;
      ASSERT_TRUE(openReadClose(n)) << n;
      ASSERT_EQ(std::memcmp(frame, bare.data(), kFrameBytes), 0) << "frame " << n << " differs from the file's bytes";
    }

    std::printf("%s: %s, %d frames of %d x %d per path and round\n", where, file.c_str(), gFrames, kWidth, kHeight);
    bench::Rounds rounds(gRounds);
    rounds.ShowRounds(true);
    const size_t read = rounds.Side("read path", Rate(gFrames, readPath));
    const size_t show = rounds.Side("read and show", Rate(gFrames, showPath));
    const size_t bareLoop = rounds.Side("open-read-close", Rate(gFrames, openReadClose));
    const size_t pread = rounds.Side("pread", Rate(gFrames, preadLoop));
    if (!rounds.Go()) {
      std::fprintf(stderr, "%s: a path read a wrong frame\n", where);
      gFailed = true;
    }
    ::close(opened);
    rounds.PrintSides();
    for (size_t path : {read, show}) rounds.PrintRatioToBest(path, {bareLoop, pread}, "MB/s");
    for (size_t path : {read, show}) {
      rounds.PrintRatio(path, bareLoop, "MB/s");
      rounds.PrintRatio(path, pread, "MB/s");
    }
    rounds.PrintRatio(pread, bareLoop, "MB/s");
  }

  FrameReadoutModule module;
  std::unique_ptr<QWidget> pictor;
  std::unique_ptr<PictorPicture> picture;
};

TEST_F(RawPlay, TmpfsAndWorkingFolder) {
  char pattern[] = "/dev/shm/bench-rawplay-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path memoryFolder = pattern;
  const std::filesystem::path diskFolder = std::filesystem::current_path() / "bench-rawplay";
  std::filesystem::create_directories(diskFolder);
  for (const auto& [where, folder] : {std::pair{"tmpfs", memoryFolder}, std::pair{"working folder", diskFolder}}) {
    const std::string file = Write(folder);
    EXPECT_FALSE(file.empty()) << where;
    if (!file.empty()) Measure(where, file);
    Readout().objRecStream.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (HasFatalFailure() || gFailed) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gFrames = std::max(3, std::atoi(argv[1]));
  if (argc > 2) gRounds = std::max(1, std::atoi(argv[2]));
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int fakeArgc = 1;
  QApplication application(fakeArgc, argv);
  ::testing::InitGoogleTest(&fakeArgc, argv);
  const int result = RUN_ALL_TESTS();
  return result != 0 || gFailed ? 1 : 0;
}
