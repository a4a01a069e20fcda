#pragma once

// Outside readers of the AVI files the tests write: ffprobe, an ffmpeg
// decode to raw pixels, and the Python walk of the chunk tree; plus a
// temporary folder per test and test pictures.

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Avi2Lib.h"

namespace avitest {

// A folder of its own, removed with the object.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  std::filesystem::path path;
};

// The standard output of a shell command; `status` gets its exit status.
std::string Run(const std::string& command, int* status = nullptr);
// ffprobe's streams and format of the file, with counted frames.
QJsonObject Probe(const std::filesystem::path& file);
QJsonObject FirstStream(const QJsonObject& probe);
// Every frame ffmpeg decodes, as raw pixels of `pixelFormat`, rows top down.
std::vector<uint8_t> Decode(const std::filesystem::path& file, const std::string& pixelFormat);
// The walk of the chunk tree (avi_walk.py); `dumpFrame` >= 0 writes that
// frame chunk's bytes to `dumpFile`.
QJsonObject Walk(const std::filesystem::path& file, int dumpFrame = -1, const std::filesystem::path& dumpFile = {});
std::vector<uint8_t> ReadAll(const std::filesystem::path& file);

// A picture of `width` x `fullHeight` at 8, 24 or 32 bits, rows padded to
// 4 bytes, bottom row first, in which every pixel differs from its
// neighbours; `smooth` makes a slowly varying one (for lossy codecs).
struct Picture {
  int32_t width = 0;
  int32_t fullHeight = 0;
  int32_t bits = 8;
  int32_t rowBytes = 0;
  std::vector<uint8_t> pixels;
  qv::avi::AviImageDescriptor Descriptor();
};
Picture MakePicture(int32_t width, int32_t fullHeight, int32_t bits, int seed, bool smooth = false);

// The region as a decoder shows it: rows top down (the top row of the
// region first), `width` x `height` from column `left`, `rowsBelow` rows
// above the picture's bottom; `mirrored` turns it upside down.
std::vector<uint8_t> ExpectedTopDown(const Picture& picture, int32_t left, int32_t rowsBelow, int32_t width,
                                     int32_t height, bool mirrored);

// A writer record for `picture`'s depth: kind 2, the grey palette, `fps`.
qv::avi::AviWriterOptions Options(int32_t width, int32_t height, int32_t bits, int32_t fps,
                                  const char* handler = "DIB ", int32_t quality = 10000);

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace avitest
