/*
 * Takes images from the channel's buffer on a thread of its own and stores each in the job's
 * format. Run locks an image, passes it to Save and releases it again; Save converts it first for
 * bitmaps and movies. Failures meet in Fail, which keeps a count and the first error for other
 * threads to read. An ordinary failure lets the loop go on, whereas an exception ends the save.
 */
#include "SavingThread.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "BitmapFile.h"
#include "QvErrorInfo.h"
#include "QvImageBuffer.h"
#include "QvPixelConverter.h"
#include "QvPixelType.h"
#include "QvResultCode.h"

namespace tavrel {

namespace {

// A destination type ID with this bit set is written as a grey bitmap. Run sizes the stream buffer
// by the same test, so the two must agree.
constexpr uint32_t kGreyFamily = 0x10000;

// Id 42 with "bmp" gives folder/00000042.bmp, so names sort in id order up to 99999999. Larger ids
// simply get longer, and the longest, ten digits, still fits the array.
std::string FileName(const std::string& folder, uint32_t id, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%08lu.%s", static_cast<unsigned long>(id), extension);
  return folder + "/" + name;
}

// Closes a C stream; a failing close (data not reaching the disk) is an
// error like a short write.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The file of one image being written: removed again unless it was written
// and closed whole, so that a full disk leaves no broken image behind.
class ImageFile {
 public:
  explicit ImageFile(std::string name) : m_name(std::move(name)), m_file(std::fopen(m_name.c_str(), "wb")) {}
  ~ImageFile() {
    if (m_file) Discard();
  }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
  std::FILE* get() const { return m_file.get(); }
  explicit operator bool() const { return m_file != nullptr; }
  // 0 when the file is whole on disk, else the error (the file is gone).
  int Close() {
    // Releasing the pointer first keeps the destructor from closing the stream a second time.
    // Buffered data may reach the disk only now, so a full disk can show up here first.
    if (std::fclose(m_file.release()) == 0) return 0;
    const int error = errno;
    std::remove(m_name.c_str());
    return error;
  }
  // Forgets a failed file; the error of the failure is kept.
  void Discard() {
    // Closing and removing may overwrite errno, which Save reads after this call.
    const int error = errno;
    m_file.reset();
    std::remove(m_name.c_str());
    errno = error;
  }

 private:
  // Must stay declared before m_file: members are initialised in declaration order, and fopen
  // already reads the name.
  std::string m_name;
  std::unique_ptr<std::FILE, FileCloser> m_file;
};

}  // namespace

SavingThread::SavingThread(SaveJob job, QvImageBuffer& buffer, const QvPixelConverter* converter,
                           const QvPixelType& destination, const QvRGBFilter& filter, std::FILE* idFile,
                           uint32_t conversionFlags)
    : QvThread(PRIORITY_NORMAL),
      m_job(std::move(job)),
      m_buffer(buffer),
      m_converter(converter),
      m_destination(destination),
      m_filter(filter),
      m_idFile(idFile),
      m_flags(conversionFlags) {}

// The thread uses this object's members, so it must have ended before they are destroyed. The
// abort is repeated after each timed-out wait, to reach a read that began after the previous one.
SavingThread::~SavingThread() {
  QvThread::StopThread();
  m_buffer.AbortRead();
  m_buffer.AbortRead();
  while (WaitUntilSignaled(10) == QV_RESULT_TIMEOUT) m_buffer.AbortRead();
}

// The stop request goes first, so that Run sees it when its read is aborted instead of starting
// another.
uint32_t SavingThread::StopThread() {
  const uint32_t result = QvThread::StopThread();
  m_buffer.AbortRead();
  return result;
}

int SavingThread::FirstError() const {
  std::lock_guard<std::mutex> lock(m_errorLock);
  return m_firstError;
}

void SavingThread::Fail(int error) {
  ++m_failed;
  std::lock_guard<std::mutex> lock(m_errorLock);
  // 0 means that no error is stored yet, so a failure without an error number is recorded as EIO.
  if (m_firstError == 0) m_firstError = error != 0 ? error : EIO;
}

uint32_t SavingThread::Run() {
  SetPriority(PRIORITY_HIGHEST);
  const uint32_t width = m_buffer.GetSizeX();
  const uint32_t height = m_buffer.GetSizeY();
  // One conversion buffer serves all images of the save.
  std::unique_ptr<uint8_t[]> frame(new (std::nothrow) uint8_t[m_destination.GetBufferSizeFor(width, height) + 1u]);
  if (!frame) return QV_RESULT_NOT_ENOUGH_MEMORY;
  if (m_job.format == SaveJob::BITMAP) {
    // Without it (no memory) the stream's own buffer serves.
    m_fileBufferSize = BitmapFileSize(width, height, (m_destination.GetTypeID() & kGreyFamily) != 0);
    m_fileBuffer.reset(new (std::nothrow) char[m_fileBufferSize]);
  }
  // With "Infinite" the counter stays at 0 and below this limit of 1, so only a stop or an
  // exception ends the loop. A count of 0 takes no image.
  const uint32_t limit = m_job.infinite ? 1 : m_job.count;
  uint32_t counter = 0;
  try {
    while (!IsStopping() && counter < limit) {
      void* data = nullptr;
      uint32_t size = 0;
      if (m_buffer.LockForRead(&data, &size, QvBuffer::FLAG_NO_WAIT) == 0) {
        ++m_taken;
        const uint32_t id = m_buffer.GetReadImageID();
        try {
          Save(static_cast<const uint8_t*>(data), size, id, frame.get());
        } catch (...) {
          // The image must be given back on this path too, or it would stay locked in the buffer
          // after the save has ended.
          m_buffer.SignalReadEnd();
          throw;
        }
        m_buffer.SignalReadEnd();
      }
      if (!m_job.infinite) {
        ++counter;
        if (m_job.progress) m_job.progress(counter);
      }
    }
  } catch (const QvErrorInfo& error) {
    Fail(static_cast<int>(error.SystemError));
  } catch (...) {
    Fail(EIO);
  }
  return 0;
}

void SavingThread::Save(const uint8_t* data, uint32_t size, uint32_t id, uint8_t* frame) {
  const uint32_t width = m_buffer.GetSizeX();
  const uint32_t height = m_buffer.GetSizeY();
  switch (m_job.format) {
    case SaveJob::IDS: {
      char line[32];
      const int n = std::snprintf(line, sizeof line, "%08lu\r\n", static_cast<unsigned long>(id));
      if (std::fwrite(line, 1, static_cast<size_t>(n), m_idFile) != static_cast<size_t>(n)) Fail(errno);
      return;
    }
    case SaveJob::RAW: {
      ImageFile file(FileName(m_job.folder, id, "raw"));
      if (!file) return Fail(errno);
      // Raw files get the image's bytes as they came, without conversion.
      if (std::fwrite(data, 1, size, file.get()) != size) {
        file.Discard();
        return Fail(errno);
      }
      if (const int error = file.Close(); error != 0) Fail(error);
      return;
    }
    case SaveJob::BITMAP: {
      // Converting before the file is created means that a failed conversion leaves no file
      // behind.
      if (m_converter == nullptr ||
          m_converter->Convert(m_filter, data, width, height, frame, width, height, width, height, m_flags, 0) != 0) {
        return Fail(EINVAL);
      }
      ImageFile file(FileName(m_job.folder, id, "bmp"));
      if (!file) return Fail(errno);
      // setvbuf has to come before the first write. The buffer is a member and outlives the file,
      // which is closed before Save returns.
      if (m_fileBuffer) std::setvbuf(file.get(), m_fileBuffer.get(), _IOFBF, m_fileBufferSize);
      const bool grey = (m_destination.GetTypeID() & kGreyFamily) != 0;
      WriteBitmapFile(file.get(), frame, width, height, grey);  // a short write throws: the file goes
      if (const int error = file.Close(); error != 0) {
        // Throwing leaves Run's loop, so a bitmap that cannot be closed ends the save, while a raw
        // file's failure is only counted.
        throw QvErrorInfo("Cannot write output file", QV_RESULT_FILE_ERROR, __FILE__, __LINE__,
                          static_cast<uint32_t>(error));
      }
      return;
    }
    case SaveJob::MOVIE: {
      if (m_converter == nullptr ||
          m_converter->Convert(m_filter, data, width, height, frame, width, height, width, height, m_flags, 0) != 0) {
        return Fail(EINVAL);
      }
      // The writer returns a result code and not an errno value, so EIO stands for its failures.
      if (m_job.writeFrame && m_job.writeFrame(frame) != 0) Fail(EIO);
      return;
    }
    default:
      return;
  }
}

}  // namespace tavrel
