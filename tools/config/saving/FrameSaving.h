#pragma once

// One frame save of the Acquisition page, from its checks to its summary:
// the pixel type the images are converted to, the location (the folder, or
// the movie writer's file), the movie opened at the image's size and the
// grabbing rate, the id file, the display of the channel stopped and the
// buffer's queue set to the images to save (at most 256) for the time of
// the save, the saving thread run until it ends or the operator presses
// Escape or Cancel, and a message box with the count of images not saved.
// Every refusal is a message box on the owner. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QProgressBar;
class QWidget;
class QvDisplayEx;
class QvImageBuffer;
class QvPerfMonitor;
class QvRGBFilter;

namespace tavrel {

class QvVideoCompressor;
class SavingThread;

// What to save: the format (SaveJob::Format), the count or "Infinite", the
// folder of the files, the movie writer (null: none chosen yet), the flags
// of the conversion into the destination type, and the colour filter (null:
// a neutral 8-bit one).
struct FrameSaveRequest {
  int format = 0;
  uint32_t count = 1;
  bool infinite = false;
  std::string folder;
  QvVideoCompressor* movie = nullptr;
  uint32_t conversionFlags = 0;
  std::shared_ptr<QvRGBFilter> filter;
};

// The page's part of a running save, called in this order: began (the
// display stopped, the queue set), running (the thread started), stopped
// (the thread gone), displayFlags (the flags the display starts again with,
// when it was displaying), ended (the display and the queue back; before
// the summary).
struct FrameSaveSteps {
  std::function<void()> began;
  std::function<void()> running;
  std::function<void()> stopped;
  std::function<uint32_t()> displayFlags;
  std::function<void()> ended;
};

class FrameSaving {
 public:
  // The channel's buffer and display; `monitor` gives a movie its rate;
  // `progress` counts the images saved (not with "Infinite").
  FrameSaving(QWidget* owner, QvImageBuffer& buffer, QvDisplayEx& display, uint16_t channel, QvPerfMonitor& monitor,
              QProgressBar* progress);
  ~FrameSaving();
  FrameSaving(const FrameSaving&) = delete;
  FrameSaving& operator=(const FrameSaving&) = delete;

  // The whole save; returns when it has ended (at once when it is refused).
  void Run(const FrameSaveRequest& request, const FrameSaveSteps& steps);
  // The thread of the save while it runs (null before and after).
  SavingThread* Thread() const { return m_thread.get(); }

 private:
  // Until the thread has ended or Escape was pressed; an exception on the
  // way is a message box.
  void WaitForTheThread();

  QWidget* m_owner;
  QvImageBuffer& m_buffer;
  QvDisplayEx& m_display;
  uint16_t m_channel;
  QvPerfMonitor& m_monitor;
  QProgressBar* m_progress;
  std::unique_ptr<SavingThread> m_thread;
};

}  // namespace tavrel
