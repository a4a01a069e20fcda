/*
 * Counts images and keeps the times of the latest good ones, from which it works out an average
 * over the whole run and a current rate over a window. GetFrameRate also fits the window to the
 * rate it measured, and AddImage trims the times to it. Times come from one clock that can be
 * replaced.
 */
#include "QvPerfMonitor.h"

#include <atomic>
#include <chrono>

#include "DataHeap.h"
#include "QvGateHold.h"

namespace {

std::atomic<double (*)()> g_clock{nullptr};

double SystemSeconds() {
  // Milliseconds since the first time taken in the process.
  using namespace std::chrono;
  static const steady_clock::time_point first = steady_clock::now();
  return static_cast<double>(duration_cast<milliseconds>(steady_clock::now() - first).count()) * 0.001;
}

}  // namespace

double QvPerfMonitor::Now() {
  // Read once into a local, so a SetClock(null) between the test and the call cannot make it call
  // null.
  double (*clock)() = g_clock.load();
  return clock ? clock() : SystemSeconds();
}

void QvPerfMonitor::SetClock(double (*clock)()) { g_clock.store(clock); }

QvPerfMonitor::QvPerfMonitor() = default;
QvPerfMonitor::~QvPerfMonitor() = default;

void QvPerfMonitor::StartContinuous() {
  m_running.store(true);
  Reset();
}

void QvPerfMonitor::StopContinuous() {
  QvGateHold hold(m_gate);
  m_running.store(false);
  m_stopTime = Now();
}

void QvPerfMonitor::Reset() {
  QvGateHold hold(m_gate);
  m_badImageCount.store(0);
  m_imageCount.store(0);
  // Equal times make the running time 0 as long as the monitor is not running.
  m_startTime = m_stopTime = Now();
  m_stamps.clear();
  m_dropsSeen = false;
  m_droppedPackets = m_linkDrops = 0;
}

// A bad image is counted but leaves no time stamp, so it does not raise the rate from
// GetFrameRate.
void QvPerfMonitor::AddImage(bool good) {
  QvGateHold hold(m_gate);
  if (!good) {
    m_badImageCount.fetch_add(1);
  } else {
    m_imageCount.fetch_add(1);
    m_stamps.push_back(Now());
  }
  while (m_stamps.size() > m_window) m_stamps.pop_front();
}

uint32_t QvPerfMonitor::GetImageCount() const {
  QvGateHold hold(m_gate);
  return m_imageCount.load();
}

uint32_t QvPerfMonitor::GetBadImageCount() const {
  QvGateHold hold(m_gate);
  return m_badImageCount.load();
}

void QvPerfMonitor::SetReceptionPath(const std::string& text) {
  QvGateHold hold(m_gate);
  m_receptionPath = text;
}

std::string QvPerfMonitor::GetReceptionPath() const {
  QvGateHold hold(m_gate);
  return m_receptionPath;
}

// Successive link counts of 100, 130 and 5 give totals of 0, 30 and 35.
void QvPerfMonitor::SetDroppedPackets(uint64_t linkCount) {
  QvGateHold hold(m_gate);
  // The first count after a start is where this run's drops begin; a count
  // below the last one is a link connected anew, counting from 0.
  if (m_dropsSeen) m_droppedPackets += linkCount >= m_linkDrops ? linkCount - m_linkDrops : linkCount;
  m_linkDrops = linkCount;
  m_dropsSeen = true;
}

uint64_t QvPerfMonitor::GetDroppedPackets() const {
  QvGateHold hold(m_gate);
  return m_droppedPackets;
}

uint32_t QvPerfMonitor::GetWindow() const {
  QvGateHold hold(m_gate);
  return m_window;
}

double QvPerfMonitor::GetRunningTime() const {
  QvGateHold hold(m_gate);
  return (m_running.load() ? Now() : m_stopTime) - m_startTime;
}

double QvPerfMonitor::GetAverageFrameRate() const {
  double running = GetRunningTime();
  // Avoids a division by zero right after a reset, when no time has passed on the millisecond
  // clock.
  if (running == 0) return 0;
  return GetImageCount() / running;
}

double QvPerfMonitor::GetFrameRate() {
  if (!m_running.load()) return 0;
  QvGateHold hold(m_gate);
  if (m_stamps.empty()) return 0;
  double rate = 0;
  size_t n = m_stamps.size();
  // Images are counted by the gaps between them: 5 stamps over 0.1 s are 4 gaps, so 40 per second.
  // Stamps that share one time give 0 instead of a division by zero.
  if (n > 1 && m_stamps.back() > m_stamps.front()) rate = (n - 1) / (m_stamps.back() - m_stamps.front());
  double x = rate * 1.3;
  // The window aims at 1.3 seconds of images, within 50 to 1000, and moves only when it is off by
  // more than 10. From 100, a rate of 100 gives 130, a rate of 80 gives 104 and changes nothing,
  // and a rate of 30 gives 39, raised to 50.
  if (x < static_cast<double>(m_window) - 10 || x > static_cast<double>(m_window) + 10) {
    double clamped = x < 50 ? 50 : (x > 1000 ? 1000 : x);
    m_window = static_cast<uint32_t>(clamped);
  }
  return rate;
}

void* QvPerfMonitor::operator new(std::size_t size) { return qv::data::HeapAllocate(size); }
void QvPerfMonitor::operator delete(void* pointer) noexcept { qv::data::HeapFree(pointer); }
