#pragma once

// The thread of one frame save: takes the images of the current channel's
// buffer one by one and writes each as a line of the id file, a raw file, a
// bitmap file or a movie frame, until the count is reached or it is
// stopped. Everything it reads is fixed in its save job when the save
// starts (the folder too). Images it could not save are counted with the
// first failure's system error. Runs at the highest priority below
// time-critical; stopping aborts a waiting read.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "QvThread.h"

class QvImageBuffer;
class QvPixelConverter;
class QvPixelType;
class QvRGBFilter;

namespace tavrel {

struct SaveJob {
  enum Format : int { IDS = 0, RAW = 1, BITMAP = 2, MOVIE = 3 };
  int format = IDS;
  uint32_t count = 1;
  bool infinite = false;
  std::string folder;
  // The movie writer's frame (0: written).
  std::function<uint32_t(const uint8_t* frame)> writeFrame;
  // The counter after each image (not with "Infinite"); called on the
  // thread, so it must post.
  std::function<void(uint32_t)> progress;
};

class SavingThread : public QvThread {
 public:
  SavingThread(SaveJob job, QvImageBuffer& buffer, const QvPixelConverter* converter, const QvPixelType& destination,
               const QvRGBFilter& filter, std::FILE* idFile, uint32_t conversionFlags);
  ~SavingThread() override;
  SavingThread(const SavingThread&) = delete;
  SavingThread& operator=(const SavingThread&) = delete;

  uint32_t StopThread() override;
  uint32_t Run() override;

  // Images that could not be saved, and the first failure's error number.
  uint32_t Failed() const { return m_failed.load(); }
  uint32_t Taken() const { return m_taken.load(); }
  int FirstError() const;

 private:
  void Save(const uint8_t* data, uint32_t size, uint32_t id, uint8_t* frame);
  void Fail(int error);

  SaveJob m_job;
  QvImageBuffer& m_buffer;
  const QvPixelConverter* m_converter;
  const QvPixelType& m_destination;
  const QvRGBFilter& m_filter;
  std::FILE* m_idFile;
  uint32_t m_flags;
  std::atomic<uint32_t> m_failed{0};
  std::atomic<uint32_t> m_taken{0};
  // The bitmap file's stream buffer, one file large (one write per file).
  std::unique_ptr<char[]> m_fileBuffer;
  size_t m_fileBufferSize = 0;
  mutable std::mutex m_errorLock;
  int m_firstError = 0;
};

}  // namespace tavrel
