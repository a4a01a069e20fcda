#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FilesModule.h"
#include "save/RawSaver.h"
#include "testing/CameraMemoryFake.h"
#include "testing/FilesFixture.h"

// Test equipment: the file dialog's boxes as the raw saver reads them, kept
// as given; the progress bar's calls recorded.
class DialogBoxesFake : public RawSaverView {
 public:
  std::string FromText() const override { return from; }
  std::string ToText() const override { return to; }
  std::string SearchSpecText() const override { return stem; }
  std::string FileExtensionText() const override { return extension; }
  bool FromToSelected() const override { return fromTo; }
  void SetCompFileCaption(const std::string& caption) override { compFile = caption; }
  void SetProgressRange(int32_t minimum, int32_t maximum) override {
    (void)minimum;
    progressMax = maximum;
  }
  int32_t ProgressMax() const override { return progressMax; }
  void SetProgressValue(int32_t value) override { progressValues.push_back(value); }
  bool ProgressVisible() const override { return progressVisible; }
  void SetProgressVisible(bool visible) override { progressVisible = visible; }

  std::string from = "1", to = "10", stem = "take", extension = ".rec", compFile;
  bool fromTo = true, progressVisible = false;
  int32_t progressMax = 0;
  std::vector<int32_t> progressValues;
};

// Test equipment: the raw saver's cases: the files fixture with the camera
// memory, the layout and the files module installed among the neighbours,
// the saver on the virtual clock, a recording of 640 x 480 frames and a
// camera that records `sequences` sequences, room on every disk unless a
// case says otherwise.
class SaverFixture : public FilesFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  RawSaver& Saver();
  // The files of frames `numbers` back to back, as rec_check.py compares.
  std::string ExpectedFrames(const std::vector<int32_t>& numbers);
  // One auto-save call per recorded sequence, as the services run them;
  // results and frames stored per call.
  std::vector<int32_t> AutoSave(std::vector<int32_t>* stored = nullptr);
  // The one .rec file in a folder ("" when there is none or several).
  static std::string OnlyRecFile(const std::filesystem::path& folder);

  CameraMemoryFake memory;
  LayoutFake layout;
  FilesModule files;
  DialogBoxesFake boxes;
  int64_t freeBytes = int64_t{1} << 40;
  std::filesystem::path autoFolder;
};
