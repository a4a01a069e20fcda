#pragma once

// The file a movie is written to, as libavformat's output context: a frame's
// bytes go to the file in one system call from where they lie (the context
// is direct), and the muxer's small writes in between (chunk headers,
// padding) are gathered and go out with the next large piece, so that each
// frame costs one write and no copy. A seek or the close writes what is
// gathered first. Not locked: the movie writer that owns it calls it.

#include <cstdint>
#include <string>
#include <vector>

#include "QvExport.h"

extern "C" {
struct AVIOContext;
}

namespace qv::avi {

class QV_EXPORT FileOutput {
 public:
  FileOutput() = default;
  ~FileOutput();
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // Creates or empties the file (as the "file:" protocol does); false when
  // it cannot be created or no context can be made.
  bool Open(const std::string& name);
  // The context for the muxer (null before Open).
  AVIOContext* Context() const { return m_context; }
  // Writes what is left and closes the file: 0, or a negative AVERROR code
  // of the first failure (of a write, the flush or the close).
  int Close();

 private:
  static int WritePacket(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  // Writes the gathered bytes and then `size` bytes of data in one call.
  int WriteOut(const uint8_t* data, size_t size);

  int m_fd = -1;
  AVIOContext* m_context = nullptr;
  std::vector<uint8_t> m_gathered;
  int m_error = 0;
};

}  // namespace qv::avi
