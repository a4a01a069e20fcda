/*
 * Hands out driver memory as block numbers, which become addresses only between Lock and Unlock.
 * Acquire picks a number and has the driver reserve it, Lock maps it and notes the address in
 * m_mapped, Unlock finds the number again by that address, and Release gives it back for reuse.
 * The gate covers the number queue, the map and the rescue pointer but is not held during driver
 * calls. Rescue runs a buffer's write lock to catch the record the driver returns.
 */
#include "QvHighMemoryManager.h"

#include "ByteOrder.h"

#include <cstring>
#include <vector>

#include "DriverBackend.h"
#include "DriverSharedMemory.h"
#include "HighMemoryDriver.h"
#include "LinkDrv.h"
#include "QvBuffer.h"
#include "QvGateHold.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"

namespace {

// Valid only for an unlocked block, where the pointer holds the number itself: number 5 travels as
// address 5. A mapped address would lose its upper half here on a 64-bit host.
uint32_t BlockNumber(const uint8_t* block) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)); }
uint8_t* AsBlock(uint32_t number) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(number)); }

}  // namespace

QvHighMemoryManager::QvHighMemoryManager(uint32_t firstBlock, uint32_t lastBlock)
    : m_device(OpenHighMemoryDevice()), m_firstBlock(firstBlock), m_lastBlock(lastBlock), m_nextBlock(firstBlock) {}

// Gives up this object's share of the device; no release request is sent for blocks still held.
QvHighMemoryManager::~QvHighMemoryManager() {
  QvGateHold hold(m_gate);
  m_device.reset();
  m_released.clear();
  m_mapped.clear();
}

// Sends three little-endian words at offsets 0, 4 and 8, with any remaining input bytes zero. The
// caller must have checked m_device. The returned count is stored even when the request failed.
uint32_t QvHighMemoryManager::Request(uint32_t code, uint32_t block, uint32_t second, uint32_t third, void* output,
                                      uint32_t outputLength, uint32_t* returned) {
  uint8_t input[HIGHMEM_REQUEST_SIZE] = {};
  PutLE32(input, block);
  PutLE32(input + 4, second);
  PutLE32(input + 8, third);
  uint32_t got = 0, status = 0;
  DriverDevice::Result r = m_device->Control(code, input, sizeof(input), output, outputLength, got, status, nullptr);
  if (returned) *returned = got;
  return r == DriverDevice::Result::Done ? QV_RESULT_OK : QV_RESULT_DRIVER_ERROR;
}

// Leaves block null on failure. Released numbers go first, oldest first: a range of 10 to 12 gives
// 10, 11 and 12, then QV_RESULT_NO_MORE_ITEM until one of them is released.
uint32_t QvHighMemoryManager::Acquire(uint8_t*& block, uint32_t size) {
  block = nullptr;
  if (!m_device) return QV_RESULT_NOT_CONNECTED;
  uint32_t number;
  {
    QvGateHold hold(m_gate);
    if (!m_released.empty()) {
      number = m_released.front();
      m_released.pop_front();
    } else {
      // The second test catches the counter's wrap: after block 4294967295 m_nextBlock is 0, which
      // is not above m_lastBlock but is below any m_firstBlock greater than 0.
      if (m_nextBlock > m_lastBlock || m_nextBlock < m_firstBlock) return QV_RESULT_NO_MORE_ITEM;
      number = m_nextBlock++;
    }
  }
  uint8_t answer[HIGHMEM_REQUEST_SIZE];
  if (Request(IOCTL_HIGHMEM_ACQUIRE, number, 0, size, answer, sizeof(answer), nullptr) != QV_RESULT_OK) {
    QvGateHold hold(m_gate);
    m_released.push_front(number);  // the number stays usable
    return QV_RESULT_DRIVER_ERROR;
  }
  block = AsBlock(number);
  return QV_RESULT_OK;
}

// Takes the number form, so a locked block must be unlocked first. The number is queued for reuse
// only after the driver has confirmed the release.
uint32_t QvHighMemoryManager::Release(uint8_t* block, uint32_t) {
  if (!m_device) return QV_RESULT_NOT_CONNECTED;
  uint32_t number = BlockNumber(block);
  if (Request(IOCTL_HIGHMEM_RELEASE, number, 0, 0, nullptr, 0, nullptr) != QV_RESULT_OK) {
    return QV_RESULT_DRIVER_ERROR;
  }
  QvGateHold hold(m_gate);
  m_released.push_back(number);
  return QV_RESULT_OK;
}

// Nothing is cached here: released blocks have already gone back to the driver, and only their
// numbers are kept.
uint32_t QvHighMemoryManager::Flush() { return QV_RESULT_OK; }

uint32_t QvHighMemoryManager::Lock(uint8_t*& block, bool write, DriverSharedMemory* record) {
  if (!m_device) return QV_RESULT_NOT_CONNECTED;
  // Cleared before the checks that follow, so a failure there leaves an empty record, not that of
  // an earlier image.
  if (record) ClearDriverSharedMemory(*record);
  uint32_t number = BlockNumber(block);
  if (number < m_firstBlock || number > m_lastBlock) return QV_RESULT_INVALID_ARGUMENT;
  std::vector<uint8_t> answer(HIGHMEM_LOCK_ANSWER_SIZE, 0);
  uint32_t returned = 0;
  uint32_t rc = Request(write ? IOCTL_HIGHMEM_LOCK_EX : IOCTL_HIGHMEM_LOCK, number,
                        write ? HIGHMEM_ACCESS_WRITE : HIGHMEM_ACCESS_READ, HIGHMEM_LOCK_WAIT, answer.data(),
                        HIGHMEM_LOCK_ANSWER_SIZE, &returned);
  // A short answer counts as a failure, since the zeros left in the vector would otherwise be
  // decoded as address and record.
  if (rc != QV_RESULT_OK || returned < HIGHMEM_LOCK_ANSWER_SIZE) return QV_RESULT_DRIVER_ERROR;
  uint8_t* mapped = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(GetLE64(answer.data())));
  DriverSharedMemory returnedRecord;
  DecodeDriverSharedMemory(answer.data() + 16, returnedRecord);
  QvGateHold hold(m_gate);
  // Set only while Rescue runs; it gets the driver's record here, whatever the buffer does with
  // its own copy.
  if (m_rescue) *m_rescue = returnedRecord;
  if (record) *record = returnedRecord;
  m_mapped[mapped] = number;
  block = mapped;
  return QV_RESULT_OK;
}

// Needs the address that Lock returned; another one gives QV_RESULT_INVALID_ARGUMENT. If the
// driver refuses, the map entry and block stay as they are, so the call can be repeated.
uint32_t QvHighMemoryManager::Unlock(uint8_t*& block, bool write, const DriverSharedMemory* record) {
  if (!m_device) return QV_RESULT_NOT_CONNECTED;
  uint32_t number;
  {
    QvGateHold hold(m_gate);
    auto it = m_mapped.find(block);
    if (it == m_mapped.end()) return QV_RESULT_INVALID_ARGUMENT;
    number = it->second;
  }
  DriverDevice::Result r;
  uint32_t got = 0, status = 0;
  if (!write) {
    uint8_t input[HIGHMEM_REQUEST_SIZE] = {};
    PutLE32(input, number);
    r = m_device->Control(IOCTL_HIGHMEM_UNLOCK, input, sizeof(input), nullptr, 0, got, status, nullptr);
  } else {
    std::vector<uint8_t> input(HIGHMEM_UNLOCK_EX_SIZE, 0);
    PutLE32(input.data(), number);
    if (record) {
      // Tells the driver whether the block holds an image: a record of size 4096 and status 0
      // gives the words 1, 0, 4096, and the whole record follows from byte 16. Without a record
      // these stay zero.
      PutLE32(input.data() + 4, record->size > 0 ? 1 : 0);
      PutLE32(input.data() + 8, record->status);
      PutLE32(input.data() + 12, record->size);
      EncodeDriverSharedMemory(*record, input.data() + 16);
    }
    r = m_device->Control(IOCTL_HIGHMEM_UNLOCK_EX, input.data(), HIGHMEM_UNLOCK_EX_SIZE, nullptr, 0, got, status,
                          nullptr);
  }
  if (r != DriverDevice::Result::Done) return QV_RESULT_DRIVER_ERROR;
  QvGateHold hold(m_gate);
  m_mapped.erase(block);
  block = AsBlock(number);
  return QV_RESULT_OK;
}

uint32_t QvHighMemoryManager::Rescue(QvBuffer* buffer) {
  DriverSharedMemory rescued{};
  {
    QvGateHold hold(m_gate);
    m_rescue = &rescued;
  }
  void* data = nullptr;
  QvResultEvent* event = nullptr;
  uint32_t handle = 0;
  uint32_t rc = buffer->LockForWrite(&data, &event, &handle, QvBuffer::FLAG_NO_DOUBLE_BUFFER, nullptr);
  {
    QvGateHold hold(m_gate);
    // Must happen before either return below, because m_rescue points to a local variable of this
    // call.
    m_rescue = nullptr;
  }
  if (rc != QV_RESULT_OK) return rc;
  // Written before SignalWriteEnd, so the record is in place when the buffer ends the write.
  if (DriverSharedMemory* record = buffer->GetSharedMemory(handle)) *record = rescued;
  buffer->SignalWriteEnd(handle);
  return rescued.status;
}
