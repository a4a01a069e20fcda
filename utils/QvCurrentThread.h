#pragma once

// Wraps the thread that creates it, so that code written against QvThread can
// use the calling thread: other threads can wait for its end, resume it after
// it suspended itself, and set its priority. It cannot be started, stopped or
// run.

#include <cstdint>

#include "QvExport.h"
#include "QvThread.h"

class QV_EXPORT QvCurrentThread : public QvThread {
 public:
  QvCurrentThread();
  ~QvCurrentThread() override;

  uint32_t StartThread() override;
  uint32_t StopThread() override;
  uint32_t Run() override;
};
