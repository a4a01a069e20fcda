/*
 * Collects the muxer's small writes in memory and sends them to the file together with the next
 * large piece. libavformat calls WritePacket and Seek through the context made in Open, and both
 * rely on WriteOut, the one place that writes to the descriptor. A failed write is kept in
 * m_error, which refuses further writes and seeks until the next Open.
 */
#include "FileOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace qv::avi {

namespace {

// The context's own buffer, for what the muxer writes in small pieces.
constexpr int kContextBuffer = 64 * 1024;
// Pieces below this size are gathered; larger ones go out at once.
constexpr size_t kGatherBelow = 64 * 1024;

}  // namespace

FileOutput::~FileOutput() { Close(); }

bool FileOutput::Open(const std::string& name) {
  Close();
  m_error = 0;
  m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (m_fd < 0) return false;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kContextBuffer));
  if (buffer != nullptr)
    m_context = avio_alloc_context(buffer, kContextBuffer, 1, this, nullptr, &FileOutput::WritePacket, &FileOutput::Seek);
  if (m_context == nullptr) {
    // Without a context the buffer still belongs to this function; av_free accepts null.
    av_free(buffer);
    ::close(m_fd);
    m_fd = -1;
    return false;
  }
  m_context->direct = 1;
  m_gathered.reserve(kGatherBelow);
  return true;
}

int FileOutput::WriteOut(const uint8_t* data, size_t size) {
  if (m_gathered.empty() && size == 0) return 0;
  iovec pieces[2] = {{m_gathered.data(), m_gathered.size()}, {const_cast<uint8_t*>(data), size}};
  iovec* next = m_gathered.empty() ? pieces + 1 : pieces;
  int count = m_gathered.empty() ? 1 : 2;
  while (count > 0) {
    const ssize_t done = ::writev(m_fd, next, count);
    if (done < 0) {
      if (errno == EINTR) continue;
      return AVERROR(errno);
    }
    if (done == 0) return AVERROR(ENOSPC);
    size_t left = static_cast<size_t>(done);
    // A write may stop short: with pieces of 100 and 1000 bytes and 300 written, the first is
    // dropped and the second resumes at byte 200 with 800 left. The >= also steps over an empty
    // piece.
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<uint8_t*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  m_gathered.clear();
  return 0;
}

int FileOutput::WritePacket(void* opaque, uint8_t* data, int size) {
  auto* self = static_cast<FileOutput*>(opaque);
  if (size <= 0) return 0;
  if (self->m_error < 0) return self->m_error;
  // With 60000 bytes gathered, a piece of 5000 still fits under 65536; a further 1000 would not,
  // so it goes out at once behind the gathered 65000.
  if (static_cast<size_t>(size) < kGatherBelow && self->m_gathered.size() + size <= kGatherBelow) {
    self->m_gathered.insert(self->m_gathered.end(), data, data + size);
    return size;
  }
  const int result = self->WriteOut(data, static_cast<size_t>(size));
  if (result < 0) self->m_error = result;
  return result < 0 ? result : size;
}

int64_t FileOutput::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<FileOutput*>(opaque);
  if (self->m_error < 0) return self->m_error;
  // Gathered bytes belong at the current position, so they go out before it moves, and before the
  // size is read.
  if (!self->m_gathered.empty()) {
    const int result = self->WriteOut(nullptr, 0);
    if (result < 0) return self->m_error = result;
  }
  if (whence == AVSEEK_SIZE) {
    struct stat st {};
    return ::fstat(self->m_fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
  }
  const off_t position = ::lseek(self->m_fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return position < 0 ? AVERROR(errno) : static_cast<int64_t>(position);
}

int FileOutput::Close() {
  int result = 0;
  if (m_context != nullptr) {
    avio_flush(m_context);
    if (m_context->error < 0) result = m_context->error;
    // Freed through the context, since avio_context_free leaves the buffer alone.
    av_freep(&m_context->buffer);
    avio_context_free(&m_context);
  }
  if (m_fd >= 0) {
    // The flush above may itself have added to the gathered bytes, so they are written after it.
    if (result == 0 && !m_gathered.empty()) result = WriteOut(nullptr, 0);
    if (result == 0 && m_error < 0) result = m_error;
    if (::close(m_fd) != 0 && result == 0) result = AVERROR(errno);
    m_fd = -1;
  }
  m_gathered.clear();
  return result;
}

}  // namespace qv::avi
