#pragma once

// libclseremu.so: a Camera Link serial library for tests, with the four C
// functions of the Camera Link serial standard and one more,
// emu_clser_attach. Serial index n (0 to 15) reaches the backend attached
// for n in the same process, else the pty (or serial device) named by the
// environment variable EMU_CLSER_PORT<n>, opened at 19200,8,N,1.
// The library keeps one table of 16 channels under one lock.
//
//   clSerialInit(index, &ref)          0, or -1 (no channel for the index)
//   clSerialWrite(ref, buf, &n, ms)    0, or -1 (unknown reference, no buffer, n 0, write failed)
//   clSerialRead(ref, buf, &n, ms)     0 with n the bytes received (at least one), or -1
//                                      with n unchanged when none came within ms (or the
//                                      backend's own negative code)
//   clSerialClose(ref)                 nothing for an unknown reference
//   emu_clser_attach(index, backend)   0; -1 for an index outside 0-15; backend null detaches

#include <cstdint>

namespace nvi {

// What a channel of the library talks to in process. Both calls come with
// the library's lock held.
class EmuClSerialBackend {
 public:
  virtual ~EmuClSerialBackend() = default;
  // 0 when every byte was taken (count: bytes taken), else negative.
  virtual int32_t Write(const uint8_t* data, uint32_t& count, uint32_t timeoutMs) = 0;
  // Up to `count` bytes within timeoutMs: 0 with count set to at least 1,
  // -1 (count unchanged) when none came, or another negative code.
  virtual int32_t Read(uint8_t* data, uint32_t& count, uint32_t timeoutMs) = 0;
};

}  // namespace nvi

#define EMU_CLSER_EXPORT extern "C" __attribute__((visibility("default")))

EMU_CLSER_EXPORT int32_t clSerialInit(uint32_t serialIndex, void** serialRef);
EMU_CLSER_EXPORT int32_t clSerialRead(void* serialRef, char* buffer, uint32_t* bufferSize, uint32_t serialTimeout);
EMU_CLSER_EXPORT int32_t clSerialWrite(void* serialRef, char* buffer, uint32_t* bufferSize, uint32_t serialTimeout);
EMU_CLSER_EXPORT void clSerialClose(void* serialRef);
EMU_CLSER_EXPORT int32_t emu_clser_attach(uint32_t index, void* backend);
