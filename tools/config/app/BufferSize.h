#pragma once

// The size of the image buffer that a camera's window, binning and
// decimation give: the rule that the main window's Configure and the
// Acquisition page both apply. Widget-free.

#include <cstdint>
#include <optional>

class QvCameraInterface;
class QvImageBuffer;

namespace tavrel {

struct CameraGeometry {
  uint16_t sizeX = 0, sizeY = 0;
  uint16_t binningX = 0, binningY = 0;
  uint16_t blockX = 0, blockY = 0;
  uint16_t decimationX = 0, decimationY = 0;
};

struct BufferSize {
  uint16_t width = 0;
  uint16_t height = 0;
};

// Per side: size / binning rounded up, then whole decimation blocks, of which
// every decimation-th is kept (rounded up), times the block; taken as 16-bit
// numbers. None while a decimation is 0, or a binning or block of 0 (the
// buffer then keeps its capacity).
std::optional<BufferSize> ComputeBufferSize(const CameraGeometry& geometry);

// The camera object's values.
CameraGeometry ReadGeometry(const QvCameraInterface& camera);

// Sets the buffer's capacity to the computed size and the camera's effective
// pixel type; false (the buffer unchanged) when no size results. The
// capacity's own result is not looked at.
bool ApplyBufferSize(const QvCameraInterface& camera, QvImageBuffer& buffer);

}  // namespace tavrel
