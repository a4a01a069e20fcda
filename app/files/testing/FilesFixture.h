#pragma once

#include <QJsonObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/CamFixture.h"
#include "testing/VirtualWaitService.h"

class RecStreamClass;

// Test equipment: every case of the recording files starts from fresh
// application, camera and files states (CamFixture), with the wait service
// on a virtual clock, a folder for the files it writes, the camera set up
// for a 640 x 480 frame, and RecStream bound beside the test program. It
// reads the files written with the outside reader rec_check.py.
class FilesFixture : public CamFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // RawHeader as the saver fills it before it opens a file.
  void SaverHeader(int32_t width, int32_t height, int32_t sequences = 1);
  // A frame of RawHeader's geometry whose bytes show row, column and the
  // frame number.
  std::vector<uint8_t> Frame(int32_t number) const;
  // Writes frames 1..count as one file through the record file class, the
  // sequence table as given; returns RecStreamClose's result.
  int32_t WriteRecFile(const std::string& name, int32_t count, const std::vector<int32_t>& sequenceFrames = {});
  // The frames 1..count back to back, as a file rec_check.py compares with.
  std::string ExpectedFramesFile(int32_t count);
  // Texts first..last of the English language file in force (every case
  // has the texts of a save's end and of a file shorter than its header).
  static void UseLanguageTexts(int first, int last);
  // rec_check.py's reading of a file.
  QJsonObject RecCheck(const std::string& file, const std::string& expect = {});

  // Runs `body` in a child process that sees a tmpfs of `sizeMiB` MiB
  // mounted on `folder` (in a mount namespace of its own) and copies the file
  // `keep` of that folder beside it before it ends. The body's result, or -1
  // when this machine allows no such mount.
  static int RunOnSmallDisk(const std::filesystem::path& folder, int sizeMiB, const std::string& keep,
                            const std::function<int()>& body);
  // The same with a tmpfs of `bytes` (a whole number of 4 KiB pages holds
  // exactly that many bytes of one file).
  static int RunOnDiskOfBytes(const std::filesystem::path& folder, uint64_t bytes, const std::string& keep,
                              const std::function<int()>& body);

  // The file's bytes.
  static std::vector<uint8_t> Bytes(const std::filesystem::path& file);

  std::unique_ptr<VirtualWaitService> waits;
  std::filesystem::path recFolder;
};
