#pragma once

// The movie writer: an AVI file with one video stream compressed by the
// chosen compressor, one frame per CompressImage, the file complete after
// Close. The owner sets the compressor choice and the movie path, opens the
// writer on the user-interface thread before the saving thread writes its
// first frame and closes it after the last; the writer holds no lock.
// Failures are stored (GetErrorInfo) and their result codes returned. The
// compressor handle of the choice belongs to the writer.

#include <cstdint>
#include <memory>
#include <string>

#include "AviTypes.h"
#include "QvErrorInterface.h"

class QWidget;

namespace qv::avi {
class AviFileObject;
class AviStreamObject;
}  // namespace qv::avi

namespace tavrel {

class QvVideoCompressor : public QvErrorInterface {
 public:
  QvVideoCompressor();
  ~QvVideoCompressor() override;
  QvVideoCompressor(const QvVideoCompressor&) = delete;
  QvVideoCompressor& operator=(const QvVideoCompressor&) = delete;

  // The system's compressor choice window over `owner` with every
  // compressor listed: 0 with the choice replaced by the one made, 1 when
  // cancelled or when no window can be shown (the choice unchanged).
  static uint32_t ChooseCompressor(qv::avi::COMPVARS& choice, QWidget* owner);
  // The name the movie selection dialog shows for a choice: empty for none,
  // "Full Frames (Uncompressed)" for "DIB ", else the compressor's
  // description. 0, or the code of the error put into `error` (when given).
  static uint32_t GetCompressorName(const qv::avi::COMPVARS& choice, std::string& name,
                                    QvErrorInfo* error = nullptr);

  // Opens the movie file for frames of width x height x bytes per pixel at
  // `frameRate` frames per second (below 0.01: 25, with a log line).
  uint32_t Open(uint16_t width, uint16_t height, uint16_t bytesPerPixel, double frameRate);
  // One frame, lines top down, as the next sample.
  uint32_t CompressImage(const uint8_t* image);
  uint32_t Close();

  // Takes `choice` and its compressor handle (the one held before is
  // closed unless it is the same).
  void SetCompressorChoice(const qv::avi::COMPVARS& choice);
  const qv::avi::COMPVARS& CompressorChoice() const { return m_choice; }
  std::string m_moviePath;

  bool IsOpen() const { return m_open; }
  uint32_t FrameIndex() const { return m_frameIndex; }
  uint32_t ImageSize() const { return m_imageSize; }

 private:
  uint32_t Fail(const char* message, uint32_t code, int line, int systemError = 0);
  void ReleaseStreams();

  qv::avi::COMPVARS m_choice{};
  qv::avi::AviFileObject* m_file = nullptr;
  qv::avi::AviStreamObject* m_raw = nullptr;
  qv::avi::AviStreamObject* m_compressed = nullptr;
  std::unique_ptr<uint8_t[]> m_buffer;
  bool m_open = false;
  uint16_t m_width = 0;
  uint16_t m_height = 0;
  uint16_t m_bytesPerPixel = 0;
  uint32_t m_imageSize = 0;
  uint32_t m_frameIndex = 0;
};

// The library's start and end for the whole program: AVIFileInit once,
// AVIFileExit at exit. Runs among the program's static initialisations.
bool InitialiseAviFileLibrary();

}  // namespace tavrel
