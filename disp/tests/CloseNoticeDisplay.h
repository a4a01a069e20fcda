#pragma once

// A display that, at its window's destruction notice, lets a display thread
// of its own take one more image before it closes: the image is either drawn
// (the monitor counts it) or refused, which stores an error on the display.

#include <atomic>
#include <chrono>
#include <thread>

#include "QvDisplayEx.h"
#include "QvPerfMonitor.h"

class CloseNoticeDisplay : public QvDisplayEx {
 public:
  // The next notice waits for an image of the sub-display whose monitor
  // this is.
  void WatchAtTheNextNotice(QvPerfMonitor& monitor) { m_watched = &monitor; }

 protected:
  void OnClose() override {
    if (QvPerfMonitor* monitor = m_watched.exchange(nullptr)) {
      const uint32_t drawn = monitor->GetImageCount();
      while (monitor->GetImageCount() == drawn && GetErrorInfo(nullptr) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QvDisplayEx::OnClose();
  }

 private:
  std::atomic<QvPerfMonitor*> m_watched{nullptr};
};
