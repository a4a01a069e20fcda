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
// the ratios to the bare open-read-close loop. Exit 1 on a wrong frame.
//
// Usage: bench_frames_rawplay [frames, default 400] [rounds, default 5]

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PrintRatios(const char* what, const std::vector<double>& r) {
  std::printf("  %-34s min %.3f  median %.3f  max %.3f\n", what, *std::min_element(r.begin(), r.end()), Median(r),
              *std::max_element(r.begin(), r.end()));
}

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

// MB/s of frames 1..N through `one`; 0 when one of them fails.
double Rate(int frames, const std::function<bool(int32_t)>& one) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int32_t n = 1; n <= frames; ++n) {
    if (!one(n)) {
      std::fprintf(stderr, "frame %d failed\n", n);
      return 0;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return frames * static_cast<double>(kFrameBytes) / seconds / 1e6;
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

    const char* names[4] = {"read path", "read and show", "open-read-close", "pread"};
    std::vector<double> readRatio, showRatio, preadRatio;
    std::printf("%s: %s, %d frames of %d x %d per path and round\n", where, file.c_str(), gFrames, kWidth, kHeight);
    for (int round = 0; round < gRounds; ++round) {
      double rate[4] = {};
      for (int k = 0; k < 4; ++k) {
        const int path = (k + round) % 4;
        if (path == 0) rate[path] = Rate(gFrames, readPath);
        if (path == 1) rate[path] = Rate(gFrames, showPath);
        if (path == 2) rate[path] = Rate(gFrames, openReadClose);
        if (path == 3) rate[path] = Rate(gFrames, preadLoop);
        if (rate[path] == 0) {
          std::fprintf(stderr, "%s round %d: %s read a wrong frame\n", where, round, names[path]);
          gFailed = true;
          ::close(opened);
          return;
        }
      }
      std::printf("  round %d: read path %7.0f  read and show %7.0f  open-read-close %7.0f  pread %7.0f MB/s\n",
                  round, rate[0], rate[1], rate[2], rate[3]);
      readRatio.push_back(rate[0] / rate[2]);
      showRatio.push_back(rate[1] / rate[2]);
      preadRatio.push_back(rate[3] / rate[2]);
    }
    ::close(opened);
    PrintRatios("read path / open-read-close", readRatio);
    PrintRatios("read and show / open-read-close", showRatio);
    PrintRatios("pread / open-read-close", preadRatio);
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
