#include "QvGrabbingThread.h"

#include "QvErrorInfo.h"
#include "QvImageBuffer.h"
#include "QvResultCode.h"

namespace {

constexpr const char* kSource = "QvGrabbingThread";
constexpr uint32_t kPauseAfterFailure = 10;  // ms
constexpr uint32_t kStopWait = 500;          // ms between two rounds of aborts

}  // namespace

QvGrabbingThread::QvGrabbingThread(const QvThread::Priority& priority, const QvChannel& channel, QvImageBuffer& buffer,
                                   QvGrabber& grabber, QvGrabber::ChannelState& state)
    : QvThread(priority), m_channel(channel), m_buffer(buffer), m_grabber(grabber), m_state(state) {}

QvGrabbingThread::~QvGrabbingThread() {
  StopThread();
  // The aborts release a grab waiting inside the buffer or the device, so
  // that the body reaches its stopping test.
  for (;;) {
    m_buffer.AbortWrite();
    m_grabber.GetDevice().AbortReceiveData(m_channel);
    if (QvThread::WaitUntilSignaled(kStopWait) != QV_RESULT_TIMEOUT) break;
  }
}

uint32_t QvGrabbingThread::Run() {
  // Best effort: a refused priority leaves the thread at its own.
  SetPriority(QvThread::PRIORITY_TIME_CRITICAL);
  m_grabber.StartContinuous(m_channel);
  const uint32_t recording = m_state.grabbingFlags & QvGrabber::FLAG_GRAB_RECORDING;
  uint32_t flags = m_state.grabbingFlags | QvGrabber::FLAG_NO_WAIT;
  while (!IsStopping()) {
    try {
      if (m_grabber.Grab(m_channel, m_buffer, flags) == QV_RESULT_OK) {
        flags = QvGrabber::FLAG_NO_WAIT | QvGrabber::FLAG_NO_FLUSH | recording;
        continue;
      }
      m_state.requestSent = false;
      flags = QvGrabber::FLAG_NO_WAIT | recording;
    } catch (const QvErrorInfo& e) {
      m_grabber.SetErrorInfo(e);
      m_state.requestSent = false;
      flags = QvGrabber::FLAG_NO_WAIT;
    } catch (...) {
      m_grabber.SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kSource, __LINE__, 0);
      m_state.requestSent = false;
      flags = QvGrabber::FLAG_NO_WAIT;
    }
    QvThread::Sleep(kPauseAfterFailure);
  }
  m_grabber.StopContinuous(m_channel);
  m_buffer.Wait();
  return QV_RESULT_OK;
}
