// The grab path: one image into caller memory, a simple buffer or the next
// slot of an image buffer, and the channels' grabbing threads.

#include <algorithm>

#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvGrabbingThread.h"
#include "QvImageBuffer.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "QvSimpleBuffer.h"
#include "QvThread.h"

namespace {

// Grabs images on a channel, one at a time for a caller or in a loop from the channel's own
// thread. The raw-memory and simple-buffer calls end in the overload with the receiver setting,
// and so does the image-buffer call once it has locked a slot. While the channel's request-sent
// flag is clear, that overload arms the interface with a control word; once it is set, it just
// hands over memory for the running stream. StartGrabbing keeps flags and thread in the channel
// state, and while the thread runs, grabs from other threads are refused.
constexpr uint32_t kRecoveryPause = 200;  // ms before a continuous acquisition starts again

}  // namespace

// Compares thread IDs so that the worker's own Grab calls pass while those of other threads are
// refused. No thread, or one that has ended, refuses nobody.
bool QvGrabber::RefusedByWorker(const ChannelState& state) const {
  const QvGrabbingThread* thread = state.grabbingThread.load();
  return thread && thread->IsRunning() && thread->GetThreadID() != QvThread::GetCurrentThreadID();
}

uint32_t QvGrabber::Grab(const QvChannel& channel, uint8_t* buffer, uint32_t size, QvResultEvent* event,
                         DriverSharedMemory* shared, uint32_t flags) {
  return Grab(channel, buffer, size, event, shared, flags, nullptr);
}

uint32_t QvGrabber::Grab(const QvChannel& channel, QvSimpleBuffer& buffer, uint32_t flags) {
  return Grab(channel, buffer.GetBuffer(), buffer.GetBufferSize(), &buffer.GetCompletionEvent(),
              buffer.GetSharedMemory().GetSharedMemory(), flags, nullptr);
}

uint32_t QvGrabber::Grab(const QvChannel& channel, uint8_t* buffer, uint32_t size, QvResultEvent* event,
                         DriverSharedMemory* shared, uint32_t flags, const DataReceiverSetting* setting) {
  // Reset comes before the checks and the reception, so a signal left over from an earlier image
  // cannot end the wait below.
  if (event) event->Reset();
  ChannelState* state = Channel(channel);
  if (!state) return Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (!IsConnected()) return Fail("Grabber is not connected to device", QV_RESULT_NOT_CONNECTED, __LINE__);
  if (!buffer) return Fail("Buffer cannot be NULL!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (size == 0) return Fail("Buffer must be larger that 0 bytes!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (!event) return Fail("Event cannot be NULL!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (RefusedByWorker(*state)) {
    return Fail("Cannot call Grab while worker thread is running", QV_RESULT_THREAD_ERROR, __LINE__);
  }
  QvPerfMonitor& monitor = *state->performanceMonitor;
  // Taken before the reception so that a failure is counted once: with 4 here, a count of 5 at the
  // failure means the reception has added it, while 4 means it is still to be added.
  const uint32_t badImages = monitor.GetBadImageCount();
  auto failed = [&](uint32_t result) {
    // A failure the reception has counted already is not counted again.
    if (monitor.GetBadImageCount() == badImages) monitor.AddImage(false);
    return result;
  };
  try {
    uint32_t receptionFlags = 0;
    if (IsBadImagePassthroughEnabled()) receptionFlags |= QvDevice::FLAG_BAD_IMAGE_PASSTHROUGH;
    if (IgnoringMissingPackets()) receptionFlags |= QvDevice::FLAG_NO_RESEND_PACKETS;
    uint32_t r;
    // A clear flag means the interface is not delivering yet, so this grab has to discard old data
    // and send a control word along with its buffer.
    if (!state->requestSent) {
      monitor.SetReceptionPath(m_device->GetReceptionPath(channel));
      if (!(flags & FLAG_NO_FLUSH)) {
        r = m_device->FlushData(channel);
        if (r != QV_RESULT_OK) {
          SetErrorInfo(*m_device);
          // The reception is not reached on this path, so nothing else would signal the event for
          // a caller that waits on it.
          event->Signal(r);
          return r;
        }
      }
      const bool continuous = state->continuous;
      // Continuous asks for quantity 0 with the pipe count and the continuous bit. A single shot
      // asks for exactly one image and leaves the request-sent flag clear, so the next grab sends
      // its own word.
      uint32_t word =
          continuous ? ControlWord(channel, 0, true, true, flags) : ControlWord(channel, 1, false, false, flags);
      r = m_device->ReceiveData(channel, buffer, size, event, shared, &word, receptionFlags, setting);
      // Only a word that went out keeps the interface delivering.
      if (continuous && r == QV_RESULT_OK) state->requestSent = true;
    } else {
      r = m_device->ReceiveData(channel, buffer, size, event, shared, nullptr, receptionFlags, setting);
    }
    // What the host dropped of the stream so far, as images are asked for.
    monitor.SetDroppedPackets(m_device->GetDroppedPackets(channel));
    if (r == QV_RESULT_OK) {
      // Success here means only that the reception was accepted; the image's own result arrives
      // later through the event.
      if (flags & FLAG_NO_WAIT) return QV_RESULT_OK;
      r = event->WaitUntilSignaled();
      if (r == QV_RESULT_OK) return QV_RESULT_OK;
    }
    // Reached both when the reception was refused and when the wait ended with an error, so either
    // one goes into the image statistics.
    return Fail("Error while grabbing image", failed(r), __LINE__);
  } catch (const QvErrorInfo& e) {
    failed(e.ResultCode);
    return SetErrorInfo(e);
  } catch (...) {
    failed(QV_RESULT_UNEXPECTED_EXCEPTION);
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

uint32_t QvGrabber::Grab(const QvChannel& channel, QvImageBuffer& buffer, uint32_t flags) {
  ChannelState* state = Channel(channel);
  if (!state) return Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (!IsConnected()) return Fail("Grabber is not connected to device", QV_RESULT_NOT_CONNECTED, __LINE__);
  if (RefusedByWorker(*state)) {
    return Fail("Cannot call Grab while worker thread is running", QV_RESULT_THREAD_ERROR, __LINE__);
  }
  // Done before a slot is locked, so the wait does not include the image about to be requested.
  // The grabbing thread passes FLAG_NO_FLUSH after a success and so skips it while the stream
  // runs.
  if (!(flags & FLAG_NO_FLUSH)) buffer.Wait();
  void* data = nullptr;
  QvResultEvent* event = nullptr;
  uint32_t slot = 0;
  // Yields the slot's memory, its event and its number. On failure there is no slot to signal,
  // hence the plain return; from here on, the error paths in this method signal the slot's event.
  if (buffer.LockForWrite(&data, &event, &slot, flags & QvBuffer::FLAG_MASK, state->performanceMonitor.get()) !=
      QV_RESULT_OK) {
    return SetErrorInfo(buffer);
  }
  ClearErrorInfo();
  try {
    if (buffer.GetErrorInfo(nullptr) == QV_RESULT_TIMEOUT) {
      // An earlier image of this buffer timed out: a continuous acquisition
      // starts again, with stale data discarded.
      SetErrorInfo(buffer);
      if (state->continuous) {
        QvThread::Sleep(kRecoveryPause);
        const uint32_t stopped = SendStopRequest(channel);
        if (stopped != QV_RESULT_OK) {
          // The slot is already locked, so its event must carry the failure to whoever waits for
          // this image.
          event->Signal(stopped);
          return stopped;
        }
        // Both changes are needed for the restart: the Grab below flushes only without
        // FLAG_NO_FLUSH, and sends a new control word only while the request-sent flag is clear.
        flags &= ~FLAG_NO_FLUSH;
        state->requestSent = false;
      }
    }
    // The reception never goes past the slot: a capacity below the image
    // size receives that many bytes, and the slot's record says so.
    const uint32_t size = std::min(ComputeImageSize(), buffer.GetCapacity());
    return Grab(channel, static_cast<uint8_t*>(data), size, event, buffer.GetSharedMemory(slot), flags, nullptr);
  } catch (const QvErrorInfo& e) {
    event->Signal(e.ResultCode);
    return SetErrorInfo(e);
  } catch (...) {
    event->Signal(QV_RESULT_UNEXPECTED_EXCEPTION);
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

// ---- grabbing threads ----

uint32_t QvGrabber::StartGrabbing(const QvChannel& channel, QvImageBuffer& buffer) {
  return StartGrabbing(channel, buffer, 0);
}

uint32_t QvGrabber::StartGrabbing(const QvChannel& channel, QvImageBuffer& buffer, uint32_t flags) {
  ChannelState* state = Channel(channel);
  if (!state) return Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  ClearErrorInfo();
  if (!IsConnected()) return Fail("Grabber is not connected to device", QV_RESULT_NOT_CONNECTED, __LINE__);
  if (IsStarted(channel)) return Fail("The acquisition is running", QV_RESULT_STATE_ERROR, __LINE__);
  // A thread that has ended on its own is deleted, not dropped.
  DeleteGrabbingThread(*state);
  // Set before the thread starts, because its body reads the flags from the channel state.
  state->grabbingFlags = flags;
  QvGrabbingThread* thread = nullptr;
  try {
    thread = new QvGrabbingThread(QvThread::PRIORITY_NORMAL, channel, buffer, *this, *state);
    // Stored before the start so that RefusedByWorker and IsStarted can find the thread as soon as
    // it runs.
    state->grabbingThread = thread;
    if (thread->StartThread() != QV_RESULT_OK) {
      state->grabbingThread = nullptr;
      delete thread;
      return Fail("Could not start grabbing thread", QV_RESULT_THREAD_ERROR, __LINE__);
    }
    return QV_RESULT_OK;
  } catch (...) {
    // If the constructor threw, the local pointer is still null and the delete does nothing;
    // otherwise the state is cleared first so that it does not keep a deleted thread.
    state->grabbingThread = nullptr;
    delete thread;
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

// The exchange hands the pointer to one caller only, so the same thread is not deleted twice, and
// a null pointer is harmless. The destructor asks the thread to stop and repeats its aborts until
// the body has ended, so this call can block.
void QvGrabber::DeleteGrabbingThread(ChannelState& state) { delete state.grabbingThread.exchange(nullptr); }

uint32_t QvGrabber::StopGrabbing(const QvChannel& channel) {
  ChannelState* state = Channel(channel);
  if (!state) return Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (!IsStarted(channel)) return Fail("The acquisition is already stopped", QV_RESULT_STATE_ERROR, __LINE__);
  try {
    DeleteGrabbingThread(*state);
    // Comes after the delete, since the grabs aborted by it may have recorded errors that are part
    // of a normal stop.
    ClearErrorInfo();
    return QV_RESULT_OK;
  } catch (...) {
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

bool QvGrabber::IsStarted(const QvChannel& channel) const {
  ChannelState* state = Channel(channel);
  if (!state) {
    Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    return false;
  }
  const QvGrabbingThread* thread = state->grabbingThread.load();
  return thread && thread->IsRunning();
}

// An invalid channel counts as stopped, because IsStarted answers false for it after recording the
// error.
bool QvGrabber::IsStopped(const QvChannel& channel) const { return !IsStarted(channel); }
