#pragma once

// One device record per device number: the state of one open camera (its
// profile, the grab thread with its events, the double buffer, the serial
// channel's state, the identity texts, the configuration, grabber and
// shared memory, the camera object). The library holds 100 of them, each
// built on its first use (KgrabRecordTable).
//
// Locking: the record's gate serialises kgrab_grab, kgrab_close from its
// gate step on, the parameter calls and the serial calls of the record; the
// grab thread takes no gate, writes only the half at the write index and
// flips the index before it sets frame-done. kgrab_getbufptr reads the
// index and the buffer addresses without a lock (they are atomic). The
// thread handle has a small lock of its own, because kgrab_close stops the
// thread before it takes the gate.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "KgrabProfile.h"
#include "QvCameraInterface.h"
#include "QvConfig.h"
#include "QvEvent.h"
#include "QvGate.h"
#include "QvGrabber.h"
#include "QvHostNetwork.h"
#include "QvResultEvent.h"
#include "QvSharedMemory.h"

// The double buffer of a record.
struct KgrabFrameBuffers {
  std::atomic<uint8_t*> buffer[2] = {nullptr, nullptr};
  uint32_t frameSize = 0;
  std::atomic<int> writeIndex{0};  // the half the next grab writes into
  std::unique_ptr<QvEvent> stopEvent;
  std::unique_ptr<QvEvent> goEvent;
};

struct KgrabDeviceRecord {
  KgrabDeviceRecord();
  ~KgrabDeviceRecord();
  KgrabDeviceRecord(const KgrabDeviceRecord&) = delete;
  KgrabDeviceRecord& operator=(const KgrabDeviceRecord&) = delete;

  // Constructed first so that it goes last (with the configuration, the
  // grabber and the shared memory in reverse order before it).
  QvGate gate;
  QvConfig configuration;
  QvGrabber grabber;
  QvSharedMemory sharedMemory;

  KgrabProfile profile;
  std::unique_ptr<QvResultEvent> resultEvent;
  std::unique_ptr<QvEvent> startedEvent;
  std::unique_ptr<QvEvent> frameDone;
  std::mutex threadLock;
  std::thread grabThread;
  KgrabFrameBuffers frameBuffers;
  KgrabUartState serialState;
  int32_t deviceNumber = -1;
  char cameraMac[18] = {};
  char cameraIp[16] = {};
  char adapterMac[18] = {};
  std::atomic<int32_t> openFlag{0};
  std::atomic<int32_t> lastGrabResult{0};
  KgrabNetworkSettings networkSettings;
  std::unique_ptr<QvCameraInterface> camera;
  HostAdapterInfo adapter;
};

// Accepts 0 to 99; -1 for every other number.
int32_t KgrabDeviceIndex(int32_t device);

// The record's own operations (KgrabGrabbing.cpp).
bool KgrabStartGrabThread(KgrabDeviceRecord& record);
void KgrabStopGrabThread(KgrabDeviceRecord& record);
bool KgrabIsGrabDone(KgrabDeviceRecord& record);
int32_t KgrabGrabOneFrame(KgrabDeviceRecord& record);
int32_t KgrabWaitGrabResult(KgrabDeviceRecord& record);
void KgrabSwapFrameBuffers(KgrabDeviceRecord& record);
// The profile's image size on the camera, without decimation or binning:
// 0, or -404 when the camera refused a value (it keeps its old one).
int32_t KgrabSetCameraGeometry(QvCameraInterface& camera, const KgrabProfile& profile);
// 0; -121 when buffers of the new size cannot be had (the old ones stay);
// -404 when the camera refused the size or the settings (the buffers hold
// the new size all the same).
int32_t KgrabPrepareFrameBuffers(KgrabDeviceRecord& record);
void KgrabFreeDeviceObjects(KgrabDeviceRecord& record);
void KgrabResetDeviceRecord(KgrabDeviceRecord& record);
// Sets the events kgrab_open creates; false when one is missing.
bool KgrabCreateEvents(KgrabDeviceRecord& record);
