#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "QvExport.h"
#include "QvGate.h"

// Counts good and bad images and measures frame rates over a window of the
// latest good images' times. Times are seconds on a process-wide clock.
class QV_EXPORT QvPerfMonitor {
 public:
  QvPerfMonitor();
  ~QvPerfMonitor();
  QvPerfMonitor(const QvPerfMonitor&) = delete;
  QvPerfMonitor& operator=(const QvPerfMonitor&) = delete;

  void StartContinuous();
  void StopContinuous();
  bool IsRunning() const { return m_running.load(); }
  void Reset();
  void AddImage(bool good);

  uint32_t GetImageCount() const;
  uint32_t GetBadImageCount() const;
  void ResetImageCount() { m_imageCount.store(0); }
  void ResetBadImageCount() { m_badImageCount.store(0); }

  double GetRunningTime() const;
  double GetAverageFrameRate() const;
  double GetFrameRate();

  uint32_t GetWindow() const;

  // Which way the images come in (the data link's text), set by the grabber
  // when it starts receiving.
  void SetReceptionPath(const std::string& text);
  std::string GetReceptionPath() const;
  // The data link's count of datagrams the host dropped (its socket buffer
  // or packet ring ran over), set by the grabber as images are received;
  // Get gives those dropped since the monitor was started or reset.
  void SetDroppedPackets(uint64_t linkCount);
  uint64_t GetDroppedPackets() const;

  // The process-wide clock in seconds; tests may put a clock of their own in
  // its place (null restores the real one).
  static double Now();
  static void SetClock(double (*clock)());

  static void* operator new(std::size_t size);
  static void operator delete(void* pointer) noexcept;

 private:
  std::atomic<bool> m_running{false};
  std::atomic<uint32_t> m_badImageCount{0};
  std::atomic<uint32_t> m_imageCount{0};
  std::deque<double> m_stamps;
  uint32_t m_window = 100;
  double m_startTime = 0;
  double m_stopTime = 0;
  std::string m_receptionPath;
  uint64_t m_droppedPackets = 0;  // since the start
  uint64_t m_linkDrops = 0;       // the link's count set last
  bool m_dropsSeen = false;       // a count was set since the start
  mutable QvGate m_gate;
};
