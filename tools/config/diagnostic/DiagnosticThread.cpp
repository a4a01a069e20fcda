#include "DiagnosticThread.h"

#include <algorithm>

#include "QvChannel.h"
#include "QvDevice.h"
#include "QvGateHold.h"
#include "QvGrabber.h"
#include "QvSimpleBuffer.h"
#include "QvSynchro.h"

namespace tavrel {

namespace {

const QvChannel& ChannelZero() {
  static const QvChannel zero(0, "");
  return zero;
}

}  // namespace

DiagnosticThread::ProcessingThread::ProcessingThread(DiagnosticThread& owner)
    : QvThread(PRIORITY_NORMAL), m_owner(&owner) {
  StartThread();
}

DiagnosticThread::ProcessingThread::~ProcessingThread() {
  StopThread();
  WaitUntilSignaled();
}

uint32_t DiagnosticThread::ProcessingThread::Run() {
  while (!IsStopping()) {
    if (m_owner->m_processingCount->WaitUntilSignaled(1000) != 0) continue;
    QvSimpleBuffer* buffer = nullptr;
    {
      QvGateHold hold(m_owner->m_processingGate);
      if (m_owner->m_processing.empty()) continue;
      buffer = m_owner->m_processing.front();
      m_owner->m_processing.pop_front();
    }
    m_owner->Process(*buffer);
  }
  return 0;
}

DiagnosticThread::DiagnosticThread(QvGrabber& grabber, uint32_t bufferCount, uint32_t imageSize)
    : QvThread(PRIORITY_NORMAL), m_grabber(&grabber) {
  // One release per buffer can be outstanding: the count's maximum is the
  // number of buffers.
  const uint32_t total = bufferCount + kGrabSlots;
  m_processingCount = std::make_unique<QvSemaphore>(0, total);
  // The memory first, so that a run that cannot have it starts no thread.
  m_memory.reserve(total);
  m_buffers.reserve(total);
  for (uint32_t i = 0; i < total; ++i) {
    m_memory.push_back(std::unique_ptr<uint8_t[]>(new uint8_t[imageSize]));
    m_buffers.push_back(std::make_unique<QvSimpleBuffer>(m_memory.back().get(), imageSize, i));
  }
  m_processingThread = std::make_unique<ProcessingThread>(*this);
  for (const auto& buffer : m_buffers) m_free.push_back(buffer.get());
  StartThread();
}

DiagnosticThread::~DiagnosticThread() {
  StopThread();
  m_stop.Signal();
  WaitUntilSignaled();
  // The diagnostic thread aborted every reception still pending before it
  // ended: no buffer is written any more.
  m_processingThread.reset();
}

uint32_t DiagnosticThread::Run() {
  SetPriority(PRIORITY_TIME_CRITICAL);
  m_grabber->StartContinuous(ChannelZero(), true, 0);
  for (;;) {
    QvSynchro::Vector objects;
    objects.AddSynchro(m_stop);
    objects.AddSynchro(m_grabSlots);
    if (!m_pending.empty()) objects.AddSynchro(m_pending.front()->GetCompletionEvent());
    const uint32_t index = QvSynchro::WaitUntilSignaled(objects, false) - QvSynchro::OBJECT_0;
    if (index == 1) {
      StartGrab();
    } else if (index == 2) {
      QvSimpleBuffer* completed = m_pending.front();
      m_pending.pop_front();
      // The completed grab's slot serves the next grab at once.
      StartGrab();
      {
        QvGateHold hold(m_processingGate);
        m_processing.push_back(completed);
      }
      m_processingCount->Release(1);
    } else {
      break;
    }
  }
  m_grabber->GetDevice().AbortReceiveData(ChannelZero());
  QvThread::Sleep(1000);
  m_grabber->StopContinuous(ChannelZero());
  return 0;
}

size_t DiagnosticThread::WaitingForProcessing() {
  QvGateHold hold(m_processingGate);
  return m_processing.size();
}

void DiagnosticThread::StartGrab() {
  QvSimpleBuffer* buffer = nullptr;
  m_freeGate.Enter();
  if (m_free.empty()) {
    // Every buffer is pending or being processed: the slot is tried again at
    // the next pass, after a pause taken outside the gate, so that the
    // processing thread can give buffers back meanwhile.
    m_freeGate.Leave();
    QvThread::Sleep(1);
    m_grabSlots.Release(1);
    return;
  }
  buffer = m_free.front();
  m_freeGate.Leave();
  if (m_grabber->Grab(ChannelZero(), *buffer, QvGrabber::FLAG_NO_WAIT) != 0) {
    m_grabSlots.Release(1);
    return;
  }
  {
    QvGateHold hold(m_freeGate);
    m_free.erase(std::find(m_free.begin(), m_free.end(), buffer));
  }
  m_pending.push_back(buffer);
}

void DiagnosticThread::Process(QvSimpleBuffer& buffer) {
  QvGateHold statistics(m_statisticsGate);
  const uint32_t result = buffer.GetCompletionEvent().GetResult();
  const QvSharedMemory& record = buffer.GetSharedMemory();
  ReceptionRecord r;
  r.status = record.GetImageStatus().value;
  r.imageId = record.GetImageID();
  r.expectedResend = record.GetExpectedResendCount();
  r.ignoredPackets = record.GetIgnoredPacketCount();
  r.lostPackets = record.GetLostPacketCount();
  r.resendRequests = record.GetResendRequestCount();
  r.startPackets = record.GetStartPacketCount();
  r.unexpectedResends = record.GetUnexpectedResendCount();
  m_statistics.Add(result, r);
  QvGateHold free(m_freeGate);
  m_free.push_back(&buffer);
}

}  // namespace tavrel
