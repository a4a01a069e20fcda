// The grab thread, the double buffer and the calls kgrab_grab,
// kgrab_getbufptr and kgrab_close.

#include <chrono>
#include <new>
#include <system_error>
#include <thread>

#include "HpxGBit.h"
#include "KgrabError.h"
#include "KgrabLibrary.h"
#include "QvGateHold.h"
#include "QvChannel.h"
#include "QvCurrentThread.h"
#include "QvResultCode.h"
#include "QvSynchro.h"

namespace {

constexpr auto kDisconnectPause = std::chrono::milliseconds(500);
constexpr uint32_t kForever = 0xFFFFFFFF;

// A fresh object each time: a static one may be gone when the records are
// closed at exit.
QvChannel ChannelZero() { return QvChannel(0, ""); }


void KgrabGrabThread(KgrabDeviceRecord* record) {
  // The caller goes on with its own work right after the go event (live
  // mode shows the last frame meanwhile): at the caller's priority this
  // thread would wait for the caller's time slice before asking for the
  // frame. Best effort: without the right to raise it, it stays as it is.
  QvCurrentThread().SetPriority(QvThread::PRIORITY_TIME_CRITICAL);
  QvSynchro::Vector events;
  events.AddSynchro(*record->frameBuffers.stopEvent);
  events.AddSynchro(*record->frameBuffers.goEvent);
  record->startedEvent->Signal();
  while (record->frameBuffers.stopEvent->WaitUntilSignaled(0) == QV_RESULT_TIMEOUT) {
    if (QvSynchro::WaitUntilSignaled(events, false) != QvSynchro::OBJECT_0) KgrabGrabOneFrame(*record);
  }
}

uint8_t* AllocateHalf(uint32_t size) { return new (std::nothrow) uint8_t[size]; }

std::atomic<KgrabBufferAllocation> g_allocateHalf{AllocateHalf};

void FreeBuffers(KgrabFrameBuffers& buffers) {
  for (auto& half : buffers.buffer) delete[] half.exchange(nullptr);
}

}  // namespace

KgrabDeviceRecord::KgrabDeviceRecord() : profile(KgrabBuiltInProfile()), networkSettings(KgrabDefaultNetworkSettings()) {}

KgrabDeviceRecord::~KgrabDeviceRecord() { FreeBuffers(frameBuffers); }

bool KgrabCreateEvents(KgrabDeviceRecord& record) {
  try {
    record.frameDone = std::make_unique<QvEvent>(true, true);
    record.resultEvent = std::make_unique<QvResultEvent>(true, false);
    record.startedEvent = std::make_unique<QvEvent>(false, false);
    record.frameBuffers.stopEvent = std::make_unique<QvEvent>(true, false);
    record.frameBuffers.goEvent = std::make_unique<QvEvent>(false, false);
    return true;
  } catch (...) {
    return false;
  }
}

bool KgrabStartGrabThread(KgrabDeviceRecord& record) {
  KgrabStopGrabThread(record);
  std::lock_guard<std::mutex> hold(record.threadLock);
  if (!record.startedEvent || !record.frameBuffers.stopEvent || !record.frameBuffers.goEvent) return false;
  try {
    record.grabThread = std::thread(KgrabGrabThread, &record);
  } catch (const std::system_error&) {
    return false;
  }
  record.startedEvent->WaitUntilSignaled(kForever);
  return true;
}

void KgrabStopGrabThread(KgrabDeviceRecord& record) {
  std::lock_guard<std::mutex> hold(record.threadLock);
  if (!record.grabThread.joinable()) return;
  record.frameBuffers.stopEvent->Signal();
  record.grabThread.join();
  record.frameBuffers.stopEvent->Reset();
}

bool KgrabIsGrabDone(KgrabDeviceRecord& record) {
  return record.frameDone && record.frameDone->WaitUntilSignaled(0) == QV_RESULT_OK;
}

int32_t KgrabWaitGrabResult(KgrabDeviceRecord& record) {
  const uint32_t code = record.resultEvent->WaitUntilSignaled();
  if (code == QV_RESULT_OK) return KGRAB_OK;
  return code == QV_RESULT_TIMEOUT ? KGRAB_ERR_TIMEOUT : KGRAB_ERR_STREAM_READ;
}

void KgrabSwapFrameBuffers(KgrabDeviceRecord& record) { record.frameBuffers.writeIndex ^= 1; }

int32_t KgrabGrabOneFrame(KgrabDeviceRecord& record) {
  int32_t result = KGRAB_ERR_NOT_READY;
  KgrabFrameBuffers& buffers = record.frameBuffers;
  uint8_t* target = buffers.buffer[buffers.writeIndex].load();
  if (record.grabber.IsConnected() && target != nullptr) {
    record.resultEvent->Reset();
    // 0 means exactly one signal of the event follows; anything else means
    // no reception is pending.
    if (record.grabber.Grab(ChannelZero(), target, buffers.frameSize, record.resultEvent.get(),
                            record.sharedMemory.GetSharedMemory(), QvGrabber::FLAG_NO_WAIT) == QV_RESULT_OK) {
      result = KgrabWaitGrabResult(record);
      if (result == KGRAB_OK) KgrabSwapFrameBuffers(record);
    }
  }
  record.lastGrabResult = result;
  record.frameDone->Signal();
  return result;
}

int32_t KgrabSetCameraGeometry(QvCameraInterface& camera, const KgrabProfile& profile) {
  // Every setter runs; a value the camera refuses (a width beyond its
  // limits or not a multiple of 4) leaves its old one in place.
  bool refused = camera.SetSizeX(static_cast<uint16_t>(profile.Linelen)) != QV_RESULT_OK;
  refused |= camera.SetSizeY(static_cast<uint16_t>(profile.Numlin)) != QV_RESULT_OK;
  refused |= camera.SetDecimationX(1) != QV_RESULT_OK;
  refused |= camera.SetDecimationY(1) != QV_RESULT_OK;
  refused |= camera.SetBinningX(1) != QV_RESULT_OK;
  refused |= camera.SetBinningY(1) != QV_RESULT_OK;
  return refused ? KGRAB_ERR_CONFIGURATION : KGRAB_OK;
}

int32_t KgrabPrepareFrameBuffers(KgrabDeviceRecord& record) {
  KgrabFrameBuffers& buffers = record.frameBuffers;
  const uint32_t size = KgrabFrameSize(record.profile);
  if (size != buffers.frameSize) {
    const KgrabBufferAllocation allocate = g_allocateHalf.load();
    uint8_t* fresh[2] = {allocate(size), allocate(size)};
    if (fresh[0] == nullptr || fresh[1] == nullptr) {
      delete[] fresh[0];
      delete[] fresh[1];
      return KGRAB_ERR_OUT_OF_RESOURCES;
    }
    buffers.frameSize = size;
    for (int half = 0; half < 2; ++half) delete[] buffers.buffer[half].exchange(fresh[half]);
  }
  if (QvCameraInterface* camera = record.camera.get()) {
    // A size the camera refuses is reported as the open reports it; the
    // buffers follow the profile all the same, as their callers read them.
    const int32_t geometry = KgrabSetCameraGeometry(*camera, record.profile);
    if (camera->UpdateToCamera(false) != QV_RESULT_OK) return KGRAB_ERR_CONFIGURATION;
    return geometry;
  }
  return KGRAB_OK;
}

void KgrabSetBufferAllocation(KgrabBufferAllocation allocation) {
  g_allocateHalf = allocation != nullptr ? allocation : AllocateHalf;
}

void KgrabFreeDeviceObjects(KgrabDeviceRecord& record) {
  record.frameDone.reset();
  record.resultEvent.reset();
  record.startedEvent.reset();
  FreeBuffers(record.frameBuffers);
  record.frameBuffers.stopEvent.reset();
  record.frameBuffers.goEvent.reset();
}

void KgrabResetDeviceRecord(KgrabDeviceRecord& record) {
  record.profile = KgrabBuiltInProfile();
  record.camera.reset();
  KgrabFreeDeviceObjects(record);
  record.frameBuffers.frameSize = 0;
  record.frameBuffers.writeIndex = 0;
  record.openFlag = 0;
  record.lastGrabResult = 0;
}

extern "C" {

int32_t kgrab_grab(int32_t mode, int32_t device) {
  const int32_t index = KgrabDeviceIndex(device);
  if (index < 0) return KGRAB_ERR_DRIVER_NOT_FOUND;
  KgrabDeviceRecord* built = TheLibrary().records.Built(index);
  if (built == nullptr || !built->openFlag) return KGRAB_ERR_NOT_OPEN;
  KgrabDeviceRecord& record = *built;
  QvGateHold hold(record.gate);
  // Closed while this call waited for the gate.
  if (!record.openFlag) return KGRAB_ERR_NOT_OPEN;
  switch (mode) {
    case GRAB_WAIT:
      // A grab of the thread still in progress ends first: both would write
      // the same half with the same result event.
      record.frameDone->WaitUntilSignaled(kForever);
      record.frameDone->Reset();
      KgrabGrabOneFrame(record);
      return record.lastGrabResult;
    case GRAB_NOWAIT: {
      bool running;
      {
        std::lock_guard<std::mutex> threadHold(record.threadLock);
        running = record.grabThread.joinable();
      }
      if (!running) {
        record.frameDone->Signal();
        if (!KgrabStartGrabThread(record)) return KGRAB_ERR_READ_THREAD;
      }
      record.frameDone->WaitUntilSignaled(kForever);
      record.lastGrabResult = 1;
      record.frameDone->Reset();
      record.frameBuffers.goEvent->Signal();
      return KGRAB_OK;
    }
    case GET_STATUS:
      return KgrabIsGrabDone(record) ? record.lastGrabResult.load() : 1;
    case GET_STATUS_WAIT:
      record.frameDone->WaitUntilSignaled(kForever);
      return record.lastGrabResult;
    default:
      return KGRAB_OK;
  }
}

void* kgrab_getbufptr(int32_t device) {
  const int32_t index = KgrabDeviceIndex(device);
  if (index < 0) return nullptr;
  KgrabDeviceRecord* record = TheLibrary().records.Built(index);
  if (record == nullptr) return nullptr;
  KgrabFrameBuffers& buffers = record->frameBuffers;
  return buffers.buffer[buffers.writeIndex.load() ^ 1].load();
}

int32_t kgrab_close(int32_t device) {
  const int32_t index = KgrabDeviceIndex(device);
  if (index < 0) return KGRAB_ERR_DRIVER_NOT_FOUND;
  // A record never built was never opened.
  KgrabDeviceRecord* built = TheLibrary().records.Built(index);
  if (built == nullptr) return KGRAB_OK;
  KgrabDeviceRecord& record = *built;
  KgrabStopGrabThread(record);
  QvGateHold hold(record.gate);
  // A GRAB_NOWAIT between the stop above and the gate may have started a
  // thread again: it would use the events freed below.
  KgrabStopGrabThread(record);
  try {
    QvGrabber& grabber = record.grabber;
    if (grabber.GetDevice().IsConnected()) {
      if (QvCameraInterface* camera = record.camera.get()) {
        if (camera->IsStarted(ChannelZero())) camera->StopGrabbing(ChannelZero());
        if (grabber.IsLinkedTo(*camera)) grabber.UnlinkFrom(*camera);
      }
      grabber.Disconnect();
      std::this_thread::sleep_for(kDisconnectPause);
    }
  } catch (...) {
  }
  record.camera.reset();
  KgrabFreeDeviceObjects(record);
  KgrabResetDeviceRecord(record);
  return KGRAB_OK;
}

}  // extern "C"
