#pragma once

// Test equipment: a drawing device without any window. Its primary surface is
// a screen of the mode size kept in memory, in the depth of the backend's
// settings (8, 16, 24 or 32 bits per pixel); off-screen surfaces are memory
// too, with lines padded to 4 bytes (padding bytes start as 0xEE, so a test
// sees whether a conversion wrote them). Every fill and copy is logged with
// its rectangles. The knobs of the backend's settings make each operation
// fail. The display calls it under its gate; the log and the primary have a
// lock of their own, so that a test may read them while display threads draw.

#include <cstdint>
#include <mutex>
#include <vector>

#include "CDisplay.h"
#include "CDisplaySurface.h"

class MemoryBackend;

// One off-screen (or primary) surface in memory.
class MemorySurface : public CDisplaySurface {
 public:
  MemorySurface(uint32_t width, uint32_t height, uint32_t bytesPerPixel, const MemoryBackend* backend);
  uint32_t Lock(unsigned char*& bits, uint32_t& pitch, uint32_t& height) override;
  uint32_t Unlock() override;
  uint32_t GetWidth() const override { return m_width; }
  uint32_t GetHeight() const override { return m_height; }

  uint32_t GetPitch() const { return m_pitch; }
  uint32_t GetBytesPerPixel() const { return m_bytesPerPixel; }
  const unsigned char* Bits() const { return m_bits.data(); }
  unsigned char* Bits() { return m_bits.data(); }
  // The pixel's bytes as a little-endian value (1 to 4 bytes).
  uint32_t Pixel(uint32_t x, uint32_t y) const;
  void SetPixel(uint32_t x, uint32_t y, uint32_t value);
  bool IsLocked() const { return m_locked; }

 private:
  uint32_t m_width;
  uint32_t m_height;
  uint32_t m_bytesPerPixel;
  uint32_t m_pitch;
  std::vector<unsigned char> m_bits;
  const MemoryBackend* m_backend;
  bool m_locked = false;
};

class MemorySurfaceDevice : public CDisplay {
 public:
  struct Operation {
    enum Kind { FILL, COPY } kind;
    DisplayRect from;  // COPY: the source rectangle
    DisplayRect to;    // the primary's rectangle
    uint32_t colour;   // FILL: 0x00RRGGBB
  };

  explicit MemorySurfaceDevice(MemoryBackend& backend);
  ~MemorySurfaceDevice() override;

  uint32_t OpenFullScreen(CDisplayWindow& window, uint32_t width, uint32_t height, uint16_t screen) override;
  uint32_t OpenWindowed(CDisplayWindow& window, uint32_t width, uint32_t height) override;
  uint32_t ReleaseObjects() override;
  void RefreshArea() override;
  DisplayRect GetArea() const override;
  bool IsWindowed() const override { return m_windowed; }
  uint32_t GetModeWidth() const override { return m_modeWidth; }
  uint32_t GetModeHeight() const override { return m_modeHeight; }
  uint32_t GetBitsPerPixel(uint32_t& bits) const override;
  uint32_t AttachPrimary(CDisplaySurface*& surface) override;
  uint32_t MakeOffscreenSurface(CDisplaySurface*& surface, uint32_t width, uint32_t height) override;
  bool TestCooperativeLevel() const override;
  uint32_t RestoreAllSurfaces() override;
  uint32_t Fill(const DisplayRect& rect, uint32_t rgb) override;
  uint32_t Copy(CDisplaySurface& source, const DisplayRect& from, const DisplayRect& to) override;

  // What tests read.
  std::vector<Operation> Log() const;
  void ClearLog();
  // The primary's pixel at (x, y) of the screen as a little-endian value.
  uint32_t PrimaryPixel(int32_t x, int32_t y) const;
  uint16_t OpenedScreen() const { return m_screen; }
  uint32_t RestoreCount() const { return m_restores; }
  uint32_t OffscreenCount() const { return m_offscreenMade; }

 private:
  uint32_t BytesPerPixel() const;

  MemoryBackend& m_backend;
  CDisplayWindow* m_window = nullptr;
  bool m_open = false;
  bool m_windowed = true;
  uint16_t m_screen = 0;
  uint32_t m_modeWidth = 0;
  uint32_t m_modeHeight = 0;
  uint32_t m_depth = 0;
  uint32_t m_restores = 0;
  uint32_t m_offscreenMade = 0;
  mutable std::mutex m_mutex;  // the area, the primary and the log
  DisplayRect m_area;
  std::vector<unsigned char> m_primary;
  std::vector<Operation> m_log;
};
