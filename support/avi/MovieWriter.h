#pragma once

// Writes one AVI file with one video stream through libavformat's AVI muxer
// (its own index, and the OpenDML index past 1 GiB), the frames stored
// uncompressed ("DIB ") or encoded by the compressor's libavcodec encoder.
// Frames come in as device-independent bitmaps: bottom row first, at any row
// stride. A frame that would leave no room for itself, the index and the
// trailer (free space of the file system, the process's file-size limit) is
// refused before the muxer sees it, so that Close always finishes a file
// every decoder reads. Not locked: one owner calls it at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "AviResult.h"
#include "AviTypes.h"
#include "QvExport.h"

namespace qv::avi {

struct MovieFormat {
  int32_t width = 0;
  int32_t height = 0;
  int bitsPerPixel = 24;  // 8 (grey, or the palette below), 24 or 32
  // Palette of 8-bit uncompressed frames: entry i = blue | green << 8 |
  // red << 16. Without one, the grey ramp.
  bool hasPalette = false;
  std::array<uint32_t, 256> palette{};
  // Frames per second = rate / scale.
  uint32_t rate = 25;
  uint32_t scale = 1;
  FOURCC handler = kHandlerDIB;
  int32_t quality = -1;  // 0..10000, below 0 the encoder's default
  int32_t keyFrameEvery = 15;
  std::string streamName;  // written as the stream's name when not empty
};

class QV_EXPORT MovieWriter {
 public:
  MovieWriter();
  ~MovieWriter();
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  // Whether the format can be written: a listed compressor whose encoder
  // opens for it. kAviOk, kAviNoCompressor, kAviFormatRefused or
  // kAviBadArgument.
  static int Check(const MovieFormat& format);

  // Creates (or overwrites) the file and writes its header.
  int Open(const std::filesystem::path& file, const MovieFormat& format);
  // Appends one frame: `height` rows of `width` pixels, bottom row first,
  // row r at bottomRow + r * stride.
  int Write(const uint8_t* bottomRow, ptrdiff_t stride);
  // Finishes the file (the encoder's last frames, the index, the header's
  // counts) and closes it; kAviOk also when nothing was open.
  int Close();

  bool IsOpen() const;
  int64_t FramesWritten() const;
  const MovieFormat& Format() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace qv::avi
