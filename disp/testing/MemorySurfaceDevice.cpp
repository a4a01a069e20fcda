/*
 * Draws into a byte vector that plays the screen, so that each fill and copy can be read back as
 * pixels or as log entries. Opening takes the mode from the backend's settings, sizes the primary
 * and refreshes the area; drawing, attaching and making surfaces are refused until then.
 * Off-screen surfaces take the primary's pixel size, which lets Copy move pixel values without
 * converting them. One mutex covers the area, the primary and the log, while the open state and
 * the mode are set outside it.
 */
#include "MemorySurfaceDevice.h"

#include <algorithm>
#include <cstring>

#include "MemoryBackend.h"

namespace {

constexpr unsigned char kUntouched = 0xEE;

// Rounds a line up to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, and (15 + 3) & ~3 gives
// 16.
uint32_t PitchOf(uint32_t width, uint32_t bytesPerPixel) { return (width * bytesPerPixel + 3) & ~3u; }

// Puts the lowest byte first whatever the host's byte order; WriteValue is its inverse.
uint32_t ReadValue(const unsigned char* at, uint32_t bytes) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

void WriteValue(unsigned char* at, uint32_t bytes, uint32_t value) {
  for (uint32_t i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// 0x00RRGGBB in the surface's format (the layouts of the converters).
uint32_t Encode(uint32_t rgb, uint32_t bytesPerPixel) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (bytesPerPixel) {
    case 1:
      // The weights add up to 256, so the shift by 8 keeps greys exact: white gives 255 * 256 >> 8
      // = 255.
      return (r * 77 + g * 150 + b * 29) >> 8;
    case 2:
      // Five bits of red, six of green, five of blue: 0xFF0000 becomes 0xF800.
      return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case 3:
      return r | (g << 8) | (b << 16);  // bytes red, green, blue
    default:
      return rgb;
  }
}

// The primary as a surface (the display's primary surface wrapper).
class MemoryPrimarySurface : public CDisplaySurface {
 public:
  // Refers to the device's own pixel vector, so it must not outlive the device. Once
  // ReleaseObjects has emptied the vector, Lock fails with kNoDevice.
  MemoryPrimarySurface(std::vector<unsigned char>& bits, uint32_t width, uint32_t height, uint32_t bytes)
      : m_bits(bits), m_width(width), m_height(height), m_bytes(bytes) {}
  uint32_t Lock(unsigned char*& bits, uint32_t& pitch, uint32_t& height) override {
    if (m_bits.empty()) return display_failure::kNoDevice;
    bits = m_bits.data();
    // The primary's lines have no padding, unlike those of MemorySurface; Fill, Copy and
    // PrimaryPixel count on that when they compute offsets.
    pitch = m_width * m_bytes;
    height = m_height;
    return 0;
  }
  uint32_t Unlock() override { return 0; }
  uint32_t GetWidth() const override { return m_width; }
  uint32_t GetHeight() const override { return m_height; }

 private:
  std::vector<unsigned char>& m_bits;
  uint32_t m_width, m_height, m_bytes;
};

}  // namespace

// ---------------------------------------------------------------------------
// MemorySurface

MemorySurface::MemorySurface(uint32_t width, uint32_t height, uint32_t bytesPerPixel, const MemoryBackend* backend)
    : m_width(width),
      m_height(height),
      m_bytesPerPixel(bytesPerPixel),
      m_pitch(PitchOf(width, bytesPerPixel)),
      m_bits(static_cast<size_t>(m_pitch) * height, kUntouched),
      m_backend(backend) {}

uint32_t MemorySurface::Lock(unsigned char*& bits, uint32_t& pitch, uint32_t& height) {
  // A failed lock leaves the out parameters and the locked state as they were.
  if (m_backend != nullptr && m_backend->settings.failLock) return display_failure::kGeneral;
  m_locked = true;
  bits = m_bits.data();
  pitch = m_pitch;
  height = m_height;
  return 0;
}

uint32_t MemorySurface::Unlock() {
  if (!m_locked) return display_failure::kNotLocked;
  // Cleared before the failUnlock knob is looked at, so a failed unlock still leaves the surface
  // unlocked, and a second Unlock returns kNotLocked.
  m_locked = false;
  if (m_backend != nullptr && m_backend->settings.failUnlock) return display_failure::kGeneral;
  return 0;
}

uint32_t MemorySurface::Pixel(uint32_t x, uint32_t y) const {
  // Copy relies on this check: a source coordinate outside the surface reads as 0, also a negative
  // one, which has become a huge unsigned number by the time it gets here.
  if (x >= m_width || y >= m_height) return 0;
  return ReadValue(&m_bits[static_cast<size_t>(y) * m_pitch + x * m_bytesPerPixel], m_bytesPerPixel);
}

void MemorySurface::SetPixel(uint32_t x, uint32_t y, uint32_t value) {
  if (x >= m_width || y >= m_height) return;
  WriteValue(&m_bits[static_cast<size_t>(y) * m_pitch + x * m_bytesPerPixel], m_bytesPerPixel, value);
}

// ---------------------------------------------------------------------------
// MemorySurfaceDevice

MemorySurfaceDevice::MemorySurfaceDevice(MemoryBackend& backend) : m_backend(backend) { m_backend.Track(this, true); }

MemorySurfaceDevice::~MemorySurfaceDevice() {
  ReleaseObjects();
  m_backend.Track(this, false);
}

// At least 1, so that depth 0, before the first open, still gives a usable pixel size.
uint32_t MemorySurfaceDevice::BytesPerPixel() const { return std::max<uint32_t>(m_depth / 8, 1); }

// The size asked for is ignored, as the mode comes from the settings. Whatever was open is
// released first, so a failed open leaves the device closed.
uint32_t MemorySurfaceDevice::OpenWindowed(CDisplayWindow& window, uint32_t, uint32_t) {
  ReleaseObjects();
  if (m_backend.settings.failOpen) return display_failure::kGeneral;
  m_window = &window;
  m_windowed = true;
  m_screen = 0;
  m_modeWidth = m_backend.settings.modeWidth;
  m_modeHeight = m_backend.settings.modeHeight;
  // Must be set before the primary is sized, because BytesPerPixel derives from it.
  m_depth = m_backend.settings.depth;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_primary.assign(static_cast<size_t>(m_modeWidth) * m_modeHeight * BytesPerPixel(), 0);
  }
  // Set before RefreshArea, which takes the window's client area only when the device is open.
  m_open = true;
  RefreshArea();
  return 0;
}

uint32_t MemorySurfaceDevice::OpenFullScreen(CDisplayWindow& window, uint32_t width, uint32_t height,
                                             uint16_t screen) {
  // Checked before anything is released: a wrong screen number leaves the current state alone.
  if (screen >= m_backend.GetScreenCount()) return display_failure::kInvalidArgument;
  const uint32_t r = OpenWindowed(window, width, height);
  if (r != 0) return r;
  // OpenWindowed has stored the window's client area; the second RefreshArea, now with m_windowed
  // false, replaces it by the whole mode.
  m_windowed = false;
  m_screen = screen;
  RefreshArea();
  return 0;
}

// Mode size, area, log and counters survive; only the window, the open flag and the pixels go.
uint32_t MemorySurfaceDevice::ReleaseObjects() {
  m_open = false;
  m_window = nullptr;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_primary.clear();
  return 0;
}

void MemorySurfaceDevice::RefreshArea() {
  DisplayRect area;
  if (m_open && m_windowed && m_window != nullptr) {
    // The window is asked before m_mutex is taken, so its lock and the device's are never held
    // together here.
    area = m_window->ClientAreaOnScreen();
  } else if (m_open) {
    area = DisplayRect{0, 0, static_cast<int32_t>(m_modeWidth), static_cast<int32_t>(m_modeHeight)};
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_area = area;
}

DisplayRect MemorySurfaceDevice::GetArea() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_area;
}

uint32_t MemorySurfaceDevice::GetBitsPerPixel(uint32_t& bits) const {
  if (!m_open) return display_failure::kNoDevice;
  if (m_backend.settings.failPixelFormat) return display_failure::kGeneral;
  bits = m_depth;
  return 0;
}

// The device keeps no pointer to the new surface; it belongs to the caller. The same holds for
// MakeOffscreenSurface.
uint32_t MemorySurfaceDevice::AttachPrimary(CDisplaySurface*& surface) {
  surface = nullptr;
  if (!m_open) return display_failure::kNoDevice;
  surface = new MemoryPrimarySurface(m_primary, m_modeWidth, m_modeHeight, BytesPerPixel());
  return 0;
}

uint32_t MemorySurfaceDevice::MakeOffscreenSurface(CDisplaySurface*& surface, uint32_t width, uint32_t height) {
  surface = nullptr;
  if (!m_open) return display_failure::kNoDevice;
  if (width == 0 || height == 0) return display_failure::kInvalidArgument;
  if (m_backend.settings.failSurface) return display_failure::kOutOfMemory;
  surface = new MemorySurface(width, height, BytesPerPixel(), &m_backend);
  ++m_offscreenMade;
  return 0;
}

bool MemorySurfaceDevice::TestCooperativeLevel() const { return !m_backend.settings.lost; }

uint32_t MemorySurfaceDevice::RestoreAllSurfaces() {
  ++m_restores;
  return 0;
}

uint32_t MemorySurfaceDevice::Fill(const DisplayRect& rect, uint32_t rgb) {
  if (!m_open) return display_failure::kNoDevice;
  const uint32_t bytes = BytesPerPixel();
  const uint32_t value = Encode(rgb & 0xFFFFFF, bytes);
  std::lock_guard<std::mutex> lock(m_mutex);
  // Logged before clipping, so a test sees the rectangle as it was asked for, even when nothing of
  // it lies on the screen.
  m_log.push_back({Operation::FILL, DisplayRect{}, rect, rgb});
  const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  // Compared as 64-bit numbers: against the unsigned mode width, a right edge of -5 would turn
  // into a huge value instead of giving an empty range.
  const int32_t right = std::min<int64_t>(rect.right, m_modeWidth), bottom = std::min<int64_t>(rect.bottom, m_modeHeight);
  if (left >= right || top >= bottom) return 0;
  // One line of the colour, copied into each line of the rectangle.
  std::vector<unsigned char> line(static_cast<size_t>(right - left) * bytes);
  for (int32_t x = 0; x < right - left; ++x) WriteValue(&line[static_cast<size_t>(x) * bytes], bytes, value);
  for (int32_t y = top; y < bottom; ++y) {
    std::memcpy(&m_primary[(static_cast<size_t>(y) * m_modeWidth + left) * bytes], line.data(), line.size());
  }
  return 0;
}

uint32_t MemorySurfaceDevice::Copy(CDisplaySurface& source, const DisplayRect& from, const DisplayRect& to) {
  if (!m_open) return display_failure::kNoDevice;
  auto* surface = dynamic_cast<MemorySurface*>(&source);
  const uint32_t bytes = BytesPerPixel();
  // Only a MemorySurface with the primary's pixel size can be a source; a refusal here is not
  // logged, whereas a copy failed by the knob is.
  if (surface == nullptr || surface->GetBytesPerPixel() != bytes) return display_failure::kWrongFormat;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.push_back({Operation::COPY, from, to, 0});
  if (m_backend.settings.failCopy) return display_failure::kGeneral;
  const int64_t fw = from.Width(), fh = from.Height(), tw = to.Width(), th = to.Height();
  if (fw <= 0 || fh <= 0 || tw <= 0 || th <= 0) return 0;
  const int32_t left = std::max(to.left, 0), top = std::max(to.top, 0);
  const int32_t right = std::min<int64_t>(to.right, m_modeWidth), bottom = std::min<int64_t>(to.bottom, m_modeHeight);
  for (int32_t y = top; y < bottom; ++y) {
    // Nearest-pixel scaling: 2 source lines on 4 target lines give 0, 0, 1, 1. The offset counts
    // from the unclipped target edge, so an image partly off the screen is cut, not shifted.
    const int64_t sy = from.top + (static_cast<int64_t>(y - to.top) * fh) / th;
    for (int32_t x = left; x < right; ++x) {
      const int64_t sx = from.left + (static_cast<int64_t>(x - to.left) * fw) / tw;
      WriteValue(&m_primary[(static_cast<size_t>(y) * m_modeWidth + x) * bytes], bytes,
                 surface->Pixel(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy)));
    }
  }
  return 0;
}

std::vector<MemorySurfaceDevice::Operation> MemorySurfaceDevice::Log() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_log;
}

void MemorySurfaceDevice::ClearLog() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.clear();
}

uint32_t MemorySurfaceDevice::PrimaryPixel(int32_t x, int32_t y) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The mode size outlives ReleaseObjects, hence the extra test for an empty primary.
  if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= m_modeWidth || static_cast<uint32_t>(y) >= m_modeHeight ||
      m_primary.empty()) {
    return 0;
  }
  const uint32_t bytes = BytesPerPixel();
  return ReadValue(&m_primary[(static_cast<size_t>(y) * m_modeWidth + x) * bytes], bytes);
}
