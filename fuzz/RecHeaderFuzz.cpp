// The headers of raw sequence files (.rec), which come from disks, cameras'
// cards and older versions: a head area of any bytes must read without harm
// through the text header (copied to the data folder and read as an ini
// file), the binary header of older files and the choice between them, and
// whatever it gives must stay within the bounds that size buffers, tables and
// frame counts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "channel/WaitService.h"
#include "rec/HeaderReader.h"
#include "rec/RecStreamClass.h"

namespace {

// The message loop's yields cost nothing here.
class NoWaits : public WaitService {
 public:
  void SetTimer(Timer, int32_t, bool) override {}
  void DoEvents() override {}
  void Sleep(uint32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tachyra-rec-fuzz-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } folder;
  static NoWaits waits;
  CamControl::InstallWaitService(&waits);
  static const bool once = [] {
    App().gstrDataPath = folder.path.string();
    return true;
  }();
  (void)once;
  ResetFilesState();
  const std::string file = (folder.path / "input.rec").string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  (void)DeclaretionsMod::ReadRecHeader(file);
  int32_t result = 0;
  (void)DeclaretionsMod::ReadBinaryRecHeader(file, result);
  RecStreamClass reader;
  (void)reader.SetrecstreamFileName(file);
  (void)reader.lFramesRecorded();
  // The text header's sequences, summed when the file is opened for reading
  // (ChooseRecHeader), count no more frames than a 32-bit count holds.
  const RawHeader& text = FilesMod().gudtRawHeaderRead;
  int64_t total = 0;
  for (int32_t i = 0; i < text.NumberOfSequences && i < static_cast<int32_t>(text.Sequences.size()); ++i)
    total += text.Sequences[static_cast<size_t>(i)].NumberofFrames;
  if (total > INT32_MAX) std::abort();
  for (const RawHeader* h : {&FilesMod().RawHeader, &FilesMod().gudtRawHeaderRead}) {
    const int64_t frame = static_cast<int64_t>(h->FrameWidthInPixel) * h->FrameHeightInPixel;
    if (h->NumberOfSequences < 0 || h->NumberOfSequences > 16 || frame < 0 || frame > INT32_MAX ||
        h->Sequences.size() < static_cast<size_t>(h->NumberOfSequences))
      std::abort();
  }
  return 0;
}
