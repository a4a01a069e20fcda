/*
 * Runs the virtual Run on a system thread and makes the end of that thread something others can
 * wait for. StartThread creates a control block, publishes its end object as m_handle and starts
 * ThreadEntry, which leads to ExecuteRun. ExecuteRun records the thread's state, calls Run and
 * sets the end object last. The atomic flags and the thread id are shared between the owner and
 * the running thread, while starting and joining belong to the owner.
 */
#include "QvThread.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "QvResultCode.h"
#include "SyncObject.h"
#include "ThreadControl.h"
#include "ThreadId.h"
#include "ThreadPriority.h"

QvThread::QvThread(const Priority& priority) : QvThread(priority, false, 0) {}

QvThread::QvThread(const Priority& priority, bool running, uint32_t threadId)
    : m_priority(priority), m_running(running), m_stopping(false), m_threadId(threadId) {}

QvThread::~QvThread() {
  // The control block knows the id of the thread it was made for, which tells whether the
  // destructor runs on that very thread.
  bool self = m_control && m_control->threadId.load() == qv::utils::CurrentThreadId();
  if (m_handle && !self) {
    WaitOnHandle(qv::sync::kInfinite);
  }
  if (m_joinable) {
    // A thread that deletes its own object cannot wait for its own end.
    if (self) {
      pthread_detach(m_thread);
    } else {
      // The handle is set shortly before the system thread really returns; the join covers that
      // rest and frees the thread's system resources.
      pthread_join(m_thread, nullptr);
    }
  }
  m_handle.reset();
}

uint32_t QvThread::StartThread() {
  // A wait of 0 ms is a probe: a time-out means that the end object is not set, so the previous
  // thread still lives.
  if (m_handle && qv::sync::SyncObject::Wait({m_handle}, false, 0).kind == qv::sync::WaitResult::kTimeout) {
    return SetErrorInfo("Cannot start system thread", QV_RESULT_THREAD_ERROR, __FILE__, __LINE__, EBUSY);
  }
  // The ended thread has to be joined before m_thread is overwritten, or its resources could no
  // longer be freed.
  if (m_joinable) {
    pthread_join(m_thread, nullptr);
    m_joinable = false;
  }
  m_handle.reset();
  m_control = std::make_shared<qv::sync::ThreadControl>();
  // Cleared before the thread exists, so that an old stop request does not end the new run and a
  // new one is not lost.
  m_stopping = false;
  // The handle is in place before the body runs: a body that suspends itself
  // at once must find it.
  m_handle = m_control->end;
  int error = pthread_create(&m_thread, nullptr, &QvThread::ThreadEntry, this);
  if (error != 0) {
    // Without a thread nobody would set the end object, and a wait on it would never finish.
    m_handle.reset();
    m_control.reset();
    return SetErrorInfo("Cannot start system thread", QV_RESULT_THREAD_ERROR, __FILE__, __LINE__,
                        static_cast<uint32_t>(error));
  }
  m_joinable = true;
  m_control->WaitStarted();
  // The probe: the thread is alive when this times out. A body that has
  // already returned has started all the same.
  qv::sync::SyncObject::Wait({m_handle}, false, 10);
  return QV_RESULT_OK;
}

void* QvThread::ThreadEntry(void* object) {
  static_cast<QvThread*>(object)->ExecuteRun();
  return nullptr;
}

void QvThread::ExecuteRun() {
  // This local reference keeps the control block alive after the object itself has been destroyed.
  std::shared_ptr<qv::sync::ThreadControl> control = m_control;
  qv::sync::AdoptThreadControl(control);
  m_threadId = control->threadId.load();
  // A new thread inherits its creator's nice value; it starts at normal.
  qv::utils::ApplyThreadPriority(control->threadId.load(), PRIORITY_NORMAL);
  m_running = true;
  // The id and the running flag are stored before the start is announced, so StartThread returns
  // with both already visible.
  control->MarkStarted();
  uint32_t exitCode;
  try {
    exitCode = Run();
    m_running = false;
    m_stopping = false;
    m_threadId = 0;
  } catch (...) {
    m_running = false;
    m_threadId = 0;
    // An exception from Run ends here and becomes the exit code; leaving the thread function with
    // it would terminate the process.
    exitCode = QV_RESULT_THREAD_ERROR;
  }
  control->exitCode = exitCode;
  // Done before the end is announced, so whoever waits for the thread finds its ownership already
  // given up.
  qv::sync::CurrentThreadRecord().AbandonOwned();
  // From here on the object may be gone.
  control->end->Set();
}

uint32_t QvThread::StopThread() {
  // Only a time-out proves a living thread; any other outcome means that it has ended or that the
  // probe failed.
  if (!m_handle || qv::sync::SyncObject::Wait({m_handle}, false, 0).kind != qv::sync::WaitResult::kTimeout) {
    return QV_RESULT_THREAD_ERROR;
  }
  m_stopping = true;
  return QV_RESULT_OK;
}

uint32_t QvThread::SuspendThread() {
  // The copy holds the control block for as long as the thread is suspended in it.
  std::shared_ptr<qv::sync::ThreadControl> control = m_control;
  if (!control || !m_handle || m_threadId.load() == 0) {
    return QV_RESULT_OK;
  }
  if (control->threadId.load() != qv::utils::CurrentThreadId()) {
    return SetErrorInfo("Cannot suspend system thread", QV_RESULT_THREAD_ERROR, __FILE__, __LINE__, EPERM);
  }
  control->Suspend();
  return QV_RESULT_OK;
}

uint32_t QvThread::ResumeThread() {
  std::shared_ptr<qv::sync::ThreadControl> control = m_control;
  if (!control || !m_handle || m_threadId.load() == 0) {
    return QV_RESULT_OK;
  }
  if (!control->Resume()) {
    return SetErrorInfo("Cannot resume system thread", QV_RESULT_THREAD_ERROR, __FILE__, __LINE__, 0);
  }
  return QV_RESULT_OK;
}

bool QvThread::IsRunning() const { return m_running.load(); }

bool QvThread::IsStopping() const { return m_stopping.load(); }

uint32_t QvThread::SetPriority(const Priority& priority) {
  const int value = static_cast<int>(priority);
  // The enum can carry any cast integer, so the range 0 to 6 is checked; 7 is refused with EINVAL.
  if (value < PRIORITY_LOWEST || value > PRIORITY_TIME_CRITICAL) {
    return SetErrorInfo("Cannot set the thread priority", QV_RESULT_THREAD_ERROR, __FILE__, __LINE__, EINVAL);
  }
  uint32_t threadId = m_threadId.load();
  // Without a running thread the value is only remembered. With one, a refusal by the system
  // leaves m_priority unchanged.
  if (threadId != 0) {
    int error = qv::utils::ApplyThreadPriority(threadId, priority);
    if (error != 0) {
      return SetErrorInfo("Cannot set the thread priority", QV_RESULT_THREAD_ERROR, __FILE__, __LINE__,
                          static_cast<uint32_t>(error));
    }
  }
  m_priority = priority;
  return QV_RESULT_OK;
}

QvThread::Priority QvThread::GetPriority() const { return m_priority.load(); }

uint32_t QvThread::GetThreadID() const { return m_threadId.load(); }

uint32_t QvThread::GetExitCode() const {
  if (m_threadId.load() == 0) {
    return SetErrorInfo("Thread does not exist!", QV_RESULT_STATE_ERROR, __FILE__, __LINE__, 0);
  }
  std::shared_ptr<qv::sync::ThreadControl> control = m_control;
  if (!control) {
    return SetErrorInfo("Could not obtain thread exit code!", QV_RESULT_STATE_ERROR, __FILE__, __LINE__, 0);
  }
  if (m_running.load() ||
      qv::sync::SyncObject::Wait({control->end}, false, 0).kind != qv::sync::WaitResult::kSignaled) {
    return SetErrorInfo("Thread is still running!", QV_RESULT_STATE_ERROR, __FILE__, __LINE__, 0);
  }
  return control->exitCode.load();
}

void* QvThread::GetCurrentThreadHandle() { return reinterpret_cast<void*>(pthread_self()); }

uint32_t QvThread::GetCurrentThreadID() { return qv::utils::CurrentThreadId(); }

void QvThread::Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
