// The bitmap-series part of bench_files_save: 200 frames of 1280 x 1024 from
// a .rec file saved as a bitmap series through the file dialog's
// DoFileActions (drawing off: the frame read from the open file, put on a
// Pictor control and written by its BMPsave, free space and existence asked
// per file), against a loop reading the same frames from the file and
// writing each with QImage::save as an 8-bit BMP. Same folder, interleaved,
// the order swapped every round; every file is read back with QImageReader
// and compared with its frame. Prints files/s, min / median / max of each
// and of the ratio round by round (target >= 0.8).

#include "FilesBitmapBench.h"

#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "BenchHarness.h"
#include "CamState.h"
#include "FilesState.h"
#include "Pictor.h"
#include "filedialog/FileDialog.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "params/CamParTable.h"
#include "rec/RecStreamClass.h"
#include "save/RawSaver.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 1280, kHeight = 1024, kFrames = 200;

// Byte i of frame k as the camera memory stand-in serves it: a pattern, the
// frame's number in the first four bytes.
uint8_t Byte(int32_t frame, size_t i) {
  if (i < sizeof frame) return static_cast<uint8_t>(static_cast<uint32_t>(frame) >> (8 * i));
  return static_cast<uint8_t>(i * 7 + 3 + frame);
}

class PatternFrames : public FrameReadout {
 public:
  PatternFrames() : m_frame(size_t(kWidth) * kHeight) {}
  int32_t ReadFrameRetry(int32_t frame) override {
    for (size_t i = 0; i < m_frame.size(); ++i) m_frame[i] = Byte(frame, i);
    SetStoreFrameAddress(reinterpret_cast<intptr_t>(m_frame.data()));
    return 0;
  }

 private:
  std::vector<uint8_t> m_frame;
};

class RecBoxes : public RawSaverView {
 public:
  std::string stem;
  std::string FromText() const override { return "1"; }
  std::string ToText() const override { return std::to_string(kFrames); }
  std::string SearchSpecText() const override { return stem; }
  std::string FileExtensionText() const override { return ".rec"; }
};

// The picture control as the series calls it.
class PictorView : public IPictureView {
 public:
  int32_t ImageWidth() const override { return control.GetImageWidth(); }
  int32_t ImageFullHeight() const override { return control.GetImageFullHeight(); }
  int32_t ImageBits() const override { return control.GetImageBits(); }
  bool BMPsave(const std::string& file) override { return control.BMPsave(QString::fromStdString(file)); }
  bool CopyToClipboard() override { return control.CopyToClipboard(); }
  Pictor control;
};

// The main window's raw play-back of the open .rec file: the frame of
// AutoSaveParam.lngRawRecordNumber read, shown on the picture, released.
class RecPlayback : public MainWindow {
 public:
  RecPlayback(PictorView& picture, const std::string& file) : m_picture(picture), m_file(file) {
    m_rec.SetrecstreamFileName(file);
  }
  int32_t FrameSliderMax() const override { return kFrames; }
  intptr_t GetRawDatafromOpenedFile(int32_t& rc, const std::string&) override {
    const uint8_t* address = nullptr;
    rc = m_rec.ReadRSFile(FilesMod().AutoSaveParam.lngRawRecordNumber + 1, m_file, address);
    return rc == 0 ? reinterpret_cast<intptr_t>(address) : 0;
  }
  void ShowFrameFromRawData(intptr_t address, bool) override {
    m_picture.control.SetColorPicture(address, kWidth, kHeight, 8);
  }
  void GetFromRawData_Free() override { m_rec.RSRecStream_FreeRecord(); }
  bool MainLoaded() const override { return true; }

 private:
  PictorView& m_picture;
  std::string m_file;
  RecStreamClass m_rec;
};

std::string Numbered(const std::string& folder, const std::string& stem, int32_t frame) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05d", frame);
  return folder + "/" + stem + digits + ".bmp";
}

// The .rec file of kFrames frames, written by the raw saver.
bool WriteRec(const std::string& folder, const std::string& stem) {
  PatternFrames frames;
  Neighbours set;
  set.frames = &frames;
  InstallNeighbours(set);
  AppState& app = App();
  app.gaCamPar(0, CP_LineLen) = kWidth;
  app.gaCamPar(0, CP_NumLin) = kHeight;
  app.gaCamParRecords[0].lngFrameRate = 1000;
  Cam().CamVers.lngSequenceCount = 1;
  FilesMod().gstrLastFilePath = folder;
  RecBoxes boxes;
  boxes.stem = stem;
  RawSaver& saver = *FilesMod().fileDialogSaver;
  saver.SetView(&boxes);
  saver.bSaveFlag = true;
  saver.mlngFramesStored = 0;
  int32_t stored = 0;
  app.gLastAction = 8;  // the file dialog's save
  const int32_t result = saver.DoRawDataAutoSaveFileActions(1, 100, "", 0, stored);
  app.gLastAction = 0;
  saver.SetView(nullptr);
  InstallNeighbours({});
  if (result != 0 || stored != kFrames)
    std::fprintf(stderr, "the .rec file: result %d, %d of %d frames stored\n", result, stored, kFrames);
  return result == 0 && stored == kFrames;
}

// The series through the file dialog; its seconds, or a negative value.
double RunOurs(const std::string& folder, const std::string& rec, const std::string& stem) {
  PictorView picture;
  RecPlayback playback(picture, rec);
  Neighbours set;
  set.main = &playback;
  set.picture = &picture;
  InstallNeighbours(set);
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  FilesState& st = FilesMod();
  st.gstrLastFilePath = folder;
  st.gstrLastRecFile = rec;
  st.gbolNoFrameDisplay = true;
  st.gbolFileAbort = false;
  FileDialog dialog;
  dialog.SetSaveFlag(true);
  dialog.c.txtSearchSpec = stem;
  dialog.c.txtFileExtension = ".bmp";
  dialog.c.optFromToValue = true;
  dialog.c.txtFrom = "1";
  dialog.c.txtTo = std::to_string(kFrames);
  std::string name;
  const bench::Stopwatch watch;
  const int16_t result = dialog.DoFileActions(1, 100, 0, name);
  const double seconds = watch.Elapsed().wall;
  InstallNeighbours({});
  return result == 0 ? seconds : -1;
}

// The peer: each frame read from the file and written with QImage::save.
double RunPeer(const std::string& folder, const std::string& rec, const std::string& stem) {
  RecStreamClass reader;
  reader.SetrecstreamFileName(rec);
  QList<QRgb> grey;
  for (int i = 0; i < 256; ++i) grey.push_back(qRgb(i, i, i));
  bool ok = true;
  const bench::Stopwatch watch;
  for (int32_t frame = 1; ok && frame <= kFrames; ++frame) {
    const uint8_t* address = nullptr;
    ok = reader.ReadRSFile(frame + 1, rec, address) == 0 && address != nullptr;
    if (!ok) break;
    // The buffer holds the bottom row first, as a bitmap does.
    QImage image(address, kWidth, kHeight, kWidth, QImage::Format_Indexed8);
    image.setColorTable(grey);
    ok = image.mirrored().save(QString::fromStdString(Numbered(folder, stem, frame)), "BMP");
    reader.RSRecStream_FreeRecord();
  }
  const double seconds = watch.Elapsed().wall;
  return ok ? seconds : -1;
}

// Every file of the series: an 8-bit picture of its frame, top row first.
bool CheckSeries(const std::string& folder, const std::string& stem) {
  std::vector<uint8_t> expected(size_t(kWidth) * kHeight);
  for (int32_t frame = 1; frame <= kFrames; ++frame) {
    const QString file = QString::fromStdString(Numbered(folder, stem, frame));
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull() || image.width() != kWidth || image.height() != kHeight || image.depth() != 8) {
      std::fprintf(stderr, "%s: not an 8-bit %d x %d picture (%s)\n", file.toStdString().c_str(), kWidth, kHeight,
                   reader.errorString().toStdString().c_str());
      return false;
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = Byte(frame, i);
    for (int y = 0; y < kHeight; ++y) {
      if (std::memcmp(grey.constScanLine(y), expected.data() + size_t(kHeight - 1 - y) * kWidth, kWidth) != 0) {
        std::fprintf(stderr, "%s: row %d differs from the frame\n", file.toStdString().c_str(), y);
        return false;
      }
    }
  }
  return true;
}

void RemoveSeries(const std::string& folder, const std::string& stem) {
  for (int32_t frame = 1; frame <= kFrames; ++frame) ::unlink(Numbered(folder, stem, frame).c_str());
}

}  // namespace

bool RunBitmapSeriesBench(const std::string& dir, int rounds) {
  ResetAppState();
  ResetCamState();
  ResetFilesState();
  const std::string folder = fs::absolute(dir).lexically_normal().string();
  App().gstrDataPath = folder;
  const std::string tag = std::to_string(::getpid());
  const std::string stem = "files_bitmaps_bench_" + tag;
  const std::string rec = folder + "/" + stem + ".rec";
  const std::string ours = "ours" + tag + "_", peer = "peer" + tag + "_";
  std::printf("bitmap series: %d frames of %d x %d from a .rec file, %d rounds\n", kFrames, kWidth, kHeight, rounds);
  bool ok = WriteRec(folder, stem);
  if (!ok) std::fprintf(stderr, "the .rec file was not written\n");
  // A side: the series' files/s; false when it failed.
  auto side = [&](double (*run)(const std::string&, const std::string&, const std::string&), const std::string& stem) {
    return [&folder, &rec, run, stem](bench::Sample& sample) {
      const double seconds = run(folder, rec, stem);
      if (seconds <= 0) return false;
      sample.Set("files/s", kFrames / seconds);
      return true;
    };
  };
  bench::Rounds r(rounds);
  r.ShowRounds(true);
  const size_t dialog = r.Side("DoFileActions", side(RunOurs, ours));
  const size_t loop = r.Side("QImage::save loop", side(RunPeer, peer));
  r.Check([&](int) {
    const bool checked = CheckSeries(folder, ours) && CheckSeries(folder, peer);
    RemoveSeries(folder, ours);
    RemoveSeries(folder, peer);
    return checked;
  });
  if (ok && !r.Go()) {
    std::fprintf(stderr, "a series failed or came out wrong\n");
    ok = false;
  }
  RemoveSeries(folder, ours);
  RemoveSeries(folder, peer);
  ::unlink(rec.c_str());
  std::printf("bitmap series (target: DoFileActions / QImage::save loop >= 0.8)\n");
  r.PrintSides();
  r.PrintRatio(dialog, loop, "files/s");
  return ok;
}
