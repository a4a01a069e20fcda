/*
 * Works out the image size that follows from a camera's window, binning and decimation, and sets a
 * buffer's capacity to it if the geometry is usable.
 */
#include "BufferSize.h"

#include "QvCameraInterface.h"
#include "QvImageBuffer.h"

namespace tavrel {

namespace {

uint32_t CeilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// Size 1000 with binning 3, block 4 and decimation 2 gives 334, then 83 whole blocks, 42 kept and
// a side of 168. No step raises the value above size, so the cast loses nothing; fewer pixels than
// one block give 0.
uint16_t Side(uint16_t size, uint16_t binning, uint16_t block, uint16_t decimation) {
  const uint32_t binned = CeilDiv(size, binning);
  const uint32_t blocks = binned / block;
  const uint32_t kept = CeilDiv(blocks, decimation);
  return static_cast<uint16_t>(kept * block);
}

}  // namespace

std::optional<BufferSize> ComputeBufferSize(const CameraGeometry& g) {
  // Zeros must be caught before Side, which divides by all three of these values.
  if (g.decimationX == 0 || g.decimationY == 0) return std::nullopt;
  if (g.binningX == 0 || g.binningY == 0 || g.blockX == 0 || g.blockY == 0) return std::nullopt;
  return BufferSize{Side(g.sizeX, g.binningX, g.blockX, g.decimationX),
                    Side(g.sizeY, g.binningY, g.blockY, g.decimationY)};
}

CameraGeometry ReadGeometry(const QvCameraInterface& camera) {
  CameraGeometry g;
  camera.GetSizeX(g.sizeX);
  camera.GetSizeY(g.sizeY);
  camera.GetDecimationX(g.decimationX);
  camera.GetDecimationY(g.decimationY);
  camera.GetDecimationBlockX(g.blockX);
  camera.GetDecimationBlockY(g.blockY);
  camera.GetBinningX(g.binningX);
  camera.GetBinningY(g.binningY);
  return g;
}

bool ApplyBufferSize(const QvCameraInterface& camera, QvImageBuffer& buffer) {
  const CameraGeometry geometry = ReadGeometry(camera);
  uint32_t pixelType = 0;
  camera.GetEffectivePixelType(pixelType);
  const std::optional<BufferSize> size = ComputeBufferSize(geometry);
  if (!size) return false;
  buffer.SetCapacity(size->width, size->height, pixelType);
  return true;
}

}  // namespace tavrel
