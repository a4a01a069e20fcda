// Test equipment: a program that starts as the suite's programs that save
// files start (the file-size limit's signal ignored), then saves a .rec of
// `count` frames of 64 x 32 pixels through the record file class into the
// file its first argument names, and prints what the first refused write and
// the close gave:
//   write <frame> <code> <text>     (only when a write is refused)
//   close <code> <text>
// Byte i of frame k is (k + i) mod 251. It ends with 0 whatever the save
// gave; 2 for wrong arguments.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppState.h"
#include "FileSizeLimit.h"
#include "FilesState.h"
#include "rec/HeaderText.h"
#include "rec/RecStreamClass.h"

int main(int argc, char** argv) {
  qv::platform::IgnoreFileSizeSignal();
  if (argc != 3) return 2;
  const std::string file = argv[1];
  const int count = std::atoi(argv[2]);
  constexpr int32_t kWidth = 64, kHeight = 32;

  RawHeader& h = FilesMod().RawHeader;
  h.FormatIdentifier = "QSEQ";
  h.HeaderVersion = 1.0001;
  h.FrameWidthInPixel = kWidth;
  h.FrameHeightInPixel = kHeight;
  h.BitsPerPixel = 8;
  h.FrameRate = 1000;
  h.NumberOfSequences = 1;
  DeclaretionsMod::EnsureSequenceTable(h);

  RecStreamClass rec;
  rec.SetrecstreamFileName(file, true);
  int32_t rc = rec.OpenRecStream();
  if (rc != 0) {
    std::printf("open %d%s\n", rc, rec.RSretcode2String(rc, 0).c_str());
    return 0;
  }
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight);
  int written = 0;
  for (int k = 1; k <= count; ++k) {
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>((k + i) % 251);
    rc = rec.RecStreamWrite(frame.data(), static_cast<int32_t>(frame.size()));
    if (rc < 0) {
      std::printf("write %d %d%s\n", k, rc, rec.RSretcode2String(rc, 0).c_str());
      break;
    }
    ++written;
  }
  h.Sequences[0].NumberofFrames = written;
  rec.lFramesRecorded(written);
  rc = rec.RecStreamClose();
  std::printf("close %d%s\n", rc, rec.RSretcode2String(rc, 0).c_str());
  return 0;
}
