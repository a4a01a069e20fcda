// QvDisplayEx: the image display path (Display from a buffer and from bytes,
// InternalDisplay), the display threads, the colour filter and the figures of
// the last image.

#include <algorithm>
#include <new>

#include "CDisplay.h"
#include "CDisplaySurface.h"
#include "QvDisplayEx.h"
#include "QvDisplayThread.h"
#include "QvGateHold.h"
#include "QvImageBuffer.h"
#include "QvPixelConverter.h"
#include "QvPixelType.h"
#include "QvPixelTypeFactory.h"
#include "QvResultCode.h"
#include "QvThread.h"

namespace {
constexpr const char* kFile = "QvDisplayExDraw.cpp";
constexpr const char* kInUseText = "Sub-display is already in use by a display thread";
constexpr const char* kFocusedText = "Display is focused on another sub-display";
constexpr const char* kStopNotOpened = "Display must be opened for QvDisplayEx::StopDisplaying()";
constexpr const char* kStopBadIndex = "Invalid sub-display index for QvDisplayEx::StopDisplaying()";
// Marks a record as having no usable back buffer. InternalDisplay cuts widths to 32767, so 65535
// differs from every real width and forces a new buffer.
constexpr uint32_t kNoImageWidth = 0xFFFF;
}  // namespace

// ---------------------------------------------------------------------------
// Display from a buffer and from bytes

uint32_t QvDisplayEx::Display(QvImageBuffer& buffer, uint16_t sub, uint32_t flags) {
  // Once the lock below succeeds, every path must reach SignalReadEnd. That is why the drawing
  // sits in a try block and no return stands between the two.
  if (const uint32_t r = CheckSub(sub, "Display")) return r;
  QvDisplayInfo& record = Record(sub);
  void* data = nullptr;
  uint32_t size = 0;
  uint32_t handle = 0;
  const uint32_t lockFlags = (flags & FLAG_WAIT) != 0 ? 0 : QvBuffer::FLAG_NO_WAIT;
  if (const uint32_t r = buffer.LockForRead(&data, &size, &handle, lockFlags)) return r;
  const QvBuffer::ImageStatus status = buffer.GetReadImageStatus(handle);
  // The three figures are stored before the image is tested or drawn, so they also describe an
  // image that was overrun or failed to display.
  record.lastImageStatus = status.value;
  record.lastImageID = buffer.GetReadImageID(handle);
  record.lastTimestamp = buffer.GetReadTimestamp(handle);
  // This is what the caller gets for an image with either of the two low status bits set, since
  // the drawing is then skipped.
  uint32_t result = QV_RESULT_INTERNAL_ERROR;
  // An overrun image is not shown.
  if ((status.value & 3) == 0) {
    try {
      // The buffer's sizes are wider than 16 bits. Limiting them avoids a wrap: 65536 would become
      // 0 and be refused as an empty image, whereas here it becomes 65535 and InternalDisplay cuts
      // it to 32767.
      const auto side = [](unsigned int v) { return static_cast<uint16_t>(std::min(v, 0xFFFFu)); };
      result = Display(static_cast<const unsigned char*>(data), buffer.GetCapacity(), side(buffer.GetSizeX()),
                       side(buffer.GetSizeY()), buffer.GetFormat().GetTypeID(), sub, flags);
    } catch (const QvErrorInfo& error) {
      result = SetErrorInfo(error);
    } catch (...) {
      result = SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kFile, __LINE__, 0);
    }
  }
  // Comes after the drawing because the conversion reads straight from the locked data.
  buffer.SignalReadEnd(handle);
  return result;
}

// Refuses the image if another thread owns the sub-display or the focus is elsewhere, then settles
// the converter and leaves the drawing to InternalDisplay. The gate is held only for the thread
// check here; InternalDisplay takes it again for the drawing.
uint32_t QvDisplayEx::Display(const unsigned char* data, uint32_t size, uint16_t width, uint16_t height,
                              uint32_t pixelType, uint16_t sub, uint32_t flags) {
  if (const uint32_t r = CheckSub(sub, "Display")) return r;
  if (data == nullptr || width == 0 || height == 0) {
    return SetErrorInfo("Invalid argument to QvDisplayEx::Display", QV_RESULT_INVALID_ARGUMENT, kFile, __LINE__, 0);
  }
  QvDisplayInfo& record = Record(sub);
  {
    // The thread object is only read under the gate, where StopDisplaying
    // clears it before the object goes.
    QvGateHold hold(m_gate);
    const QvDisplayThread* thread = record.displayThread;
    // The display thread itself passes this test by its thread ID, so it can draw through this
    // same method while other callers are turned away. A thread object that is no longer running
    // blocks nobody.
    if (thread != nullptr && thread->IsRunning() && thread->GetThreadID() != QvThread::GetCurrentThreadID()) {
      return SetErrorInfo(kInUseText, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
    }
  }
  if (m_focused && m_focusedIndex != sub) {
    return SetErrorInfo(kFocusedText, QV_RESULT_NOT_FOUND, kFile, __LINE__, 0);
  }
  // With FLAG_KEEP_CONVERTER a converter found earlier is used again without comparing pixelType,
  // so the caller must keep to the same pixel type. Without the flag the search is repeated for
  // each image.
  if ((flags & FLAG_KEEP_CONVERTER) == 0) record.converter = nullptr;
  if (record.converter == nullptr) {
    const QvPixelTypeID source(pixelType);
    const QvPixelTypeID destination(m_displayPixelType);
    // Asking first lets an unsupported pair leave the pointer null, which is reported below as not
    // found.
    if (QvPixelTypeFactory::HasConverter(source, destination)) {
      record.converter = &QvPixelTypeFactory::GetConverter(source, destination);
    }
  }
  if (record.converter == nullptr) {
    return SetErrorInfo("Could not find a converter for the source pixel type", QV_RESULT_NOT_FOUND, kFile, __LINE__,
                        0);
  }
  return InternalDisplay(data, size, width, height, sub, flags);
}

// ---------------------------------------------------------------------------
// Conversion and copy

uint32_t QvDisplayEx::InternalDisplay(const unsigned char* data, uint32_t, uint16_t width, uint16_t height,
                                      uint16_t sub, uint32_t flags) {
  // Held to the end, so no tear-down, filter change or other drawing can come between the choice
  // of the back buffer and its copy to the screen.
  QvGateHold hold(m_gate);
  // Step 1.
  if (const uint32_t r = CheckSub(sub, "InternalDisplay")) return r;
  // Step 2.
  width = std::min(width, MAX_IMAGE_SIDE);
  height = std::min(height, MAX_IMAGE_SIDE);
  // The rebuild and restore requests are kept in the first record and stand for the whole display,
  // whichever sub-display is being drawn.
  QvDisplayInfo& first = Record(0);
  QvDisplayInfo& record = Record(sub);

  // Step 3: the rebuild of the set-up (also after a rebuild that failed).
  if (first.displayRebuildRequest) {
    first.displayRebuildRequest = false;
    // A rebuild makes the surfaces anew, so a pending restore has nothing left to do.
    first.surfaceRestoreRequest = false;
    DisplayRect area;
    if (m_device != nullptr) {
      // Read before CloseDisplay deletes the device. After a failed rebuild there is no device,
      // and the window's client area gives the size instead.
      area = m_device->GetArea();
    } else if (CDisplayWindow* window = m_window) {
      area = window->ClientAreaOnScreen();
    }
    CloseDisplay();
    const auto side = [](int32_t v) { return static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 0xFFFF)); };
    const uint32_t r = InitDisplay(side(area.Width()), side(area.Height()), m_fullScreen);
    // CloseDisplay freed the back buffers of all sub-displays, not just this one. Without the
    // reset, one whose image size stays the same would skip step 5 and use a null surface. It
    // comes before the result is tested so that a failed rebuild resets them too.
    for (std::unique_ptr<QvDisplayInfo>& each : m_subDisplays) each->imageWidth = kNoImageWidth;
    if (r != QV_RESULT_OK) {
      // No device now: the next image tries again.
      first.displayRebuildRequest = true;
      return r;
    }
  }
  if (m_device == nullptr) return FailNoDevice();
  // Step 4.
  if (first.surfaceRestoreRequest.exchange(false)) m_device->RestoreAllSurfaces();

  // Step 5: a back buffer of the image's size.
  if (width != record.imageWidth || height != record.imageHeight) {
    // The new size must be in the record before CreateBackBuffer, which reads it there. The clear
    // is needed because a smaller image, say 320 by 240 after 640 by 480, may leave parts of the
    // old one uncovered.
    record.imageWidth = width;
    record.imageHeight = height;
    record.needsClear = true;
    CloseBackBuffer(sub);
    if (const uint32_t r = CreateBackBuffer(sub)) {
      // The next image tries again; no released surface is used.
      record.imageWidth = kNoImageWidth;
      return r;
    }
  }
  // Step 6.
  if (!m_device->TestCooperativeLevel()) {
    return SetErrorInfo("Device is lost (probably because fullscreen device window has lsot focus", QV_RESULT_DD_ERROR, kFile, __LINE__, 0);
  }
  // Step 7.
  Placement placement;
  // When nothing is to be drawn, the image ends here: it is neither converted nor counted by the
  // performance monitor.
  if (const uint32_t r = Place(sub, placement)) return r;

  // Step 8.
  CDisplaySurface* back = record.backBuffer;
  // After a successful lock there must be no return before Unlock; later failures are therefore
  // carried in result.
  unsigned char* bits = nullptr;
  uint32_t pitch = 0;
  uint32_t lines = 0;
  if (const uint32_t error = back->Lock(bits, pitch, lines)) {
    return SetErrorInfo("Could not lock back buffer", QV_RESULT_DD_ERROR, kFile, __LINE__, error);
  }
  // Step 9.
  uint32_t convertFlags = (flags & FLAG_INVERT_DEINTERLACING) != 0 ? QvPixelConverter::FLAG_INVERT_DEINTERLACER : 0;
  // The Bayer flags have the same values as the converter's own and pass through unchanged. The
  // deinterlacing flag is translated above because it is defined separately.
  convertFlags |= flags & (FLAG_BAYER_GRBG | FLAG_BAYER_GBRG | FLAG_BAYER_RGGB | FLAG_BAYER_BGGR |
                           FLAG_BAYER_INTERPOLATE);
  // Step 10: straight into the locked surface. The destination height is
  // the image's (never more), so that the converter's bottom line is the
  // image's last one.
  const QvPixelConverter& converter = *record.converter;
  // The pitch is in bytes, the converter wants pixels plus left-over bytes. A pitch of 1924 with 3
  // bytes per pixel gives 641 pixels and a padding of 1. The lower limit of 1 prevents a division
  // by zero.
  const uint32_t bytes = std::max<uint32_t>(converter.GetDestinationByteSize(), 1);
  const uint32_t destinationWidth = pitch / bytes;
  const uint32_t padding = pitch % bytes;
  const uint32_t destinationHeight = std::min<uint32_t>(lines, height);
  uint32_t result = QV_RESULT_OK;
  try {
    if (record.rgbFilter != nullptr) {
      result = converter.Convert(*record.rgbFilter, data, width, height, bits, destinationWidth, destinationHeight,
                                 width, height, convertFlags, padding);
    } else {
      result = converter.Convert(data, width, height, bits, destinationWidth, destinationHeight, width, height,
                                 convertFlags, padding);
    }
  } catch (...) {
    // The exception stops here so that the back buffer is still unlocked.
    result = SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kFile, __LINE__, 0);
  }
  // Step 11.
  record.performanceMonitor.AddImage(result == QV_RESULT_OK);
  // Step 12.
  if (const uint32_t error = back->Unlock()) {
    // Replaces the conversion's result and thereby prevents the copy, but the image has already
    // been counted with its conversion result.
    result = SetErrorInfo("Cannot unlock surface", QV_RESULT_DD_ERROR, kFile, __LINE__, error);
  }
  // Step 13.
  if (result == QV_RESULT_OK && !(m_focused && m_focusedIndex != sub)) {
    // The focus is looked at again because it can change during the conversion without the gate.
    // If it has moved to another sub-display, the image stays in the back buffer and the call
    // still succeeds.
    if (const uint32_t error = m_device->Copy(*back, placement.source, placement.destination)) {
      result = SetErrorInfo("Cannot Blit to display", QV_RESULT_DD_ERROR, kFile, __LINE__, error);
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Display threads

uint32_t QvDisplayEx::StartDisplaying(QvImageBuffer& buffer, uint16_t sub, uint32_t flags) {
  // Allows one running thread per sub-display. The old thread object is taken out of the record
  // under the gate, where other methods read it, and deleted after the gate is released.
  if (const uint32_t r = CheckSub(sub, "StartDisplaying")) return r;
  QvDisplayInfo& record = Record(sub);
  QvDisplayThread* ended = nullptr;
  {
    QvGateHold hold(m_gate);
    QvDisplayThread* existing = record.displayThread;
    if (existing != nullptr && existing->IsRunning()) {
      return SetErrorInfo(kInUseText, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
    }
    // A thread that could not start, or has ended: it makes room.
    ended = record.displayThread.exchange(nullptr);
  }
  delete ended;
  // Only the address is stored, so the buffer must outlive the display thread. Buffer and flags
  // are set before the thread is created and started, so it finds them ready.
  record.threadBuffer = &buffer;
  record.flags = flags;
  QvDisplayThread* thread = nullptr;
  try {
    thread = new QvDisplayThread(*this, sub, record);
  } catch (...) {
    record.threadBuffer = nullptr;
    return SetErrorInfo("Could not start displaying", QV_RESULT_UNEXPECTED_ERROR, kFile, __LINE__, 0);
  }
  // Entered in the record before the start, so that a running thread can always be found by the
  // in-use checks and by StopDisplaying.
  record.displayThread = thread;
  thread->StartThread();
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::StopDisplaying(uint16_t sub) {
  if (const uint32_t r = CheckSub(sub, kStopNotOpened, kStopBadIndex, QV_RESULT_INVALID_ARGUMENT)) return r;
  // Tests for a thread object, not for a running thread: one that has already ended can still be
  // stopped, which frees it.
  if (Record(sub).displayThread == nullptr) {
    return SetErrorInfo("Sub-display is already in not it use by a display thread", QV_RESULT_STATE_ERROR, kFile,
                        __LINE__, 0);
  }
  StopThreadOf(sub);
  return QV_RESULT_OK;
}

// The caller must not hold the gate. The thread may be waiting for it in InternalDisplay, and
// Finish would then never see it end.
void QvDisplayEx::StopThreadOf(uint16_t sub) {
  QvDisplayInfo& record = Record(sub);
  QvDisplayThread* thread = record.displayThread;
  if (thread == nullptr) return;
  // Ended first (it may need the gate to finish its image), then forgotten
  // under the gate, then freed.
  thread->Finish();
  {
    QvGateHold hold(m_gate);
    record.displayThread = nullptr;
  }
  delete thread;
  record.threadBuffer = nullptr;
  // Makes the next image look up its converter again, even with FLAG_KEEP_CONVERTER, since it may
  // have another pixel type.
  record.converter = nullptr;
}

// Sub-displays without a thread are passed over, because StopDisplaying(sub) would report them as
// an error. The first real failure ends the loop and leaves the later threads as they are.
uint32_t QvDisplayEx::StopDisplaying() {
  const uint16_t count = static_cast<uint16_t>(std::min<size_t>(m_subDisplays.size(), GetSubDisplayCount()));
  for (uint16_t i = 0; i < count; ++i) {
    if (Record(i).displayThread == nullptr) continue;
    if (StopDisplaying(i) != QV_RESULT_OK) return GetErrorInfo(nullptr);
  }
  return QV_RESULT_OK;
}

// A thread that has ended but was not yet stopped gives false. A bad index or a closed display
// also gives false, with the failure stored by CheckSub.
bool QvDisplayEx::IsDisplaying(uint16_t sub) const {
  if (CheckSub(sub, "IsDisplaying") != QV_RESULT_OK) return false;
  QvGateHold hold(m_gate);
  const QvDisplayThread* thread = Record(sub).displayThread;
  return thread != nullptr && thread->IsRunning();
}

// ---------------------------------------------------------------------------
// Colour filter

uint32_t QvDisplayEx::SetRGBFilter(uint16_t sub, const QvRGBFilter& filter) {
  if (const uint32_t r = CheckSub(sub, kStopNotOpened, kStopBadIndex, QV_RESULT_INVALID_ARGUMENT)) return r;
  // Under the gate: a draw in progress ends with the old filter first.
  QvGateHold hold(m_gate);
  // Only the address is kept, so the filter must stay alive until it is removed or replaced.
  Record(sub).rgbFilter = &filter;
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::RemoveRGBFilter(uint16_t sub) {
  if (const uint32_t r = CheckSub(sub, kStopNotOpened, kStopBadIndex, QV_RESULT_INVALID_ARGUMENT)) return r;
  // InternalDisplay converts under the gate, so once this method returns no drawing in this
  // sub-display still reads the old filter.
  QvGateHold hold(m_gate);
  Record(sub).rgbFilter = nullptr;
  return QV_RESULT_OK;
}

bool QvDisplayEx::HasRGBFilter(uint16_t sub) const {
  if (CheckSub(sub, kStopNotOpened, kStopBadIndex, QV_RESULT_INVALID_ARGUMENT) != QV_RESULT_OK) return false;
  QvGateHold hold(m_gate);
  return Record(sub).rgbFilter != nullptr;
}

// ---------------------------------------------------------------------------
// Statistics and the last image

QvPerfMonitor& QvDisplayEx::GetPerformanceMonitor(uint16_t sub) const {
  // One object shared by all displays, returned on failure so that the caller still gets a valid
  // reference. Its figures belong to no sub-display.
  static QvPerfMonitor defaultMonitor;
  if (CheckSub(sub, "Display must be opened for QvDisplayEx::GetPerformanceMonitor",
               "Invalid sub-display for QvDisplayEx::GetPerformanceMonitor", QV_RESULT_STATE_ERROR) != QV_RESULT_OK) {
    return defaultMonitor;
  }
  return Record(sub).performanceMonitor;
}

QvBuffer::ImageStatus QvDisplayEx::GetLastImageStatus(uint16_t sub) const {
  QvBuffer::ImageStatus status;
  // The failure value has all bits set, including the two that Display tests, so it never looks
  // like a good image.
  status.value = 0xFFFFFFFF;
  if (CheckSub(sub, "Display must be opened for QvDisplayEx::GetLastImageStatus",
               "Invalid sub-display for QvDisplayEx::GetLastImageStatus", QV_RESULT_STATE_ERROR) != QV_RESULT_OK) {
    return status;
  }
  status.value = Record(sub).lastImageStatus;
  return status;
}

// The ID comes from the last image locked by Display from a buffer; images given as bytes leave it
// unchanged. A real ID of 0xFFFFFFFF looks the same as a failure.
uint32_t QvDisplayEx::GetLastImageID(uint16_t sub) const {
  if (CheckSub(sub, "Display must be opened for QvDisplayEx::GetLastImageID",
               "Invalid sub-display for QvDisplayEx::GetLastImageID", QV_RESULT_STATE_ERROR) != QV_RESULT_OK) {
    return 0xFFFFFFFF;
  }
  return Record(sub).lastImageID;
}

// Follows the same rules as GetLastImageID: set for buffer images only, with 0xFFFFFFFF on
// failure.
uint32_t QvDisplayEx::GetLastTimestamp(uint16_t sub) const {
  if (CheckSub(sub, "Display must be opened for QvDisplayEx::GetLastTimestamp",
               "Invalid sub-display for QvDisplayEx::GetLastTimestamp", QV_RESULT_STATE_ERROR) != QV_RESULT_OK) {
    return 0xFFFFFFFF;
  }
  return Record(sub).lastTimestamp;
}
