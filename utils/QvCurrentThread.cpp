/*
 * Borrows the calling thread's existing control block for a QvThread, and answers every request to
 * start, stop or run it by storing and returning QV_RESULT_NOT_SUPPORTED.
 */
#include "QvCurrentThread.h"

#include "QvResultCode.h"
#include "SyncObject.h"
#include "ThreadControl.h"
#include "ThreadId.h"
#include "ThreadPriority.h"

QvCurrentThread::QvCurrentThread()
    : QvThread(static_cast<Priority>(qv::utils::PriorityOfThread(qv::utils::CurrentThreadId())), true,
               qv::utils::CurrentThreadId()) {
  m_control = qv::sync::CurrentThreadControl();
  // The wait handle is the control's end object, so m_control has to be set first.
  m_handle = m_control->end;
}

QvCurrentThread::~QvCurrentThread() {
  // Nothing to wait for: the wrapped thread is not this object's.
  m_handle.reset();
}

uint32_t QvCurrentThread::StartThread() {
  return SetErrorInfo("Cannot start thread of QvCurrentThread", QV_RESULT_NOT_SUPPORTED, __FILE__, __LINE__, 0);
}

uint32_t QvCurrentThread::StopThread() {
  return SetErrorInfo("Cannot stop thread of QvCurrentThread", QV_RESULT_NOT_SUPPORTED, __FILE__, __LINE__, 0);
}

uint32_t QvCurrentThread::Run() {
  return SetErrorInfo("Cannot use Run() of QvCurrentThread", QV_RESULT_NOT_SUPPORTED, __FILE__, __LINE__, 0);
}
