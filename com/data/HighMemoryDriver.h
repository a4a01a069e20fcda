#pragma once

#include <functional>
#include <memory>

#include "DriverBackend.h"

// The high-memory driver, a device of its own ("\\.\TorvikHighMem"), that
// reserves numbered blocks of memory and maps them on request. No such driver
// exists on Linux: without an opener installed by a test, opening fails.
using HighMemoryOpener = std::function<std::shared_ptr<DriverDevice>()>;

// Null puts the production opener (which finds no driver) back.
void SetHighMemoryOpener(HighMemoryOpener opener);
std::shared_ptr<DriverDevice> OpenHighMemoryDevice();

constexpr const char* HIGH_MEMORY_DEVICE_NAME = "\\\\.\\TorvikHighMem";

// Sizes of the driver's records. The lock answer carries the mapped address
// as a 64-bit little-endian value at +0 (the address of this 64-bit build),
// the block's record at +16.
constexpr uint32_t HIGHMEM_REQUEST_SIZE = 16;
constexpr uint32_t HIGHMEM_LOCK_ANSWER_SIZE = 2064;
constexpr uint32_t HIGHMEM_UNLOCK_EX_SIZE = 8208;
constexpr uint32_t HIGHMEM_ACCESS_READ = 0x70;
constexpr uint32_t HIGHMEM_ACCESS_WRITE = 0x50;
constexpr uint32_t HIGHMEM_LOCK_WAIT = 1000;
