#pragma once

// The image queue that applications hand to the grabber: a QvBuffer whose
// slot size follows from an image width, an image height and a pixel type.
// It adds raw image files: Load fills the next write slot from a file, Save
// writes the next readable image to a raw file or an 8-bit bitmap,
// de-interlacing interlaced images first. The slots and queues are guarded by
// the QvBuffer base; the geometry is changed only while no grab or read uses
// the buffer.

#include <cstdint>

#include "QvBuffer.h"
#include "QvExport.h"

class QvPixelType;

class QV_EXPORT QvImageBuffer : public QvBuffer {
 public:
  // 1 x 1 grey 8.
  QvImageBuffer();
  // A pixel type id the factory does not know gives 1 x 1 grey 8.
  QvImageBuffer(unsigned int width, unsigned int height, const uint32_t& pixelType);
  ~QvImageBuffer() override;

  // The capacity of an image buffer follows its geometry only: 26, nothing
  // changes.
  uint32_t SetCapacity(unsigned int bytes) override;
  // 0 at once when nothing changes; 18 "Invalid pixel type" for an id the
  // factory does not know (type and slots stay); else the new geometry.
  uint32_t SetCapacity(unsigned int width, unsigned int height, const uint32_t& pixelType);

  unsigned int GetSizeX() const;
  unsigned int GetSizeY() const;
  const QvPixelType& GetFormat() const;

  // Fills the next write slot with the first capacity bytes of a raw file.
  uint32_t Load(const char* path, const uint32_t& format, uint32_t flags);
  // Writes the next readable image to a raw file, or for the bitmap format to
  // an 8-bit grey bitmap file.
  uint32_t Save(const char* path, const uint32_t& format, uint32_t flags);

 private:
  uint32_t Fail(const char* message, uint32_t code, uint32_t line) const;

  unsigned int m_sizeX = 1;
  unsigned int m_sizeY = 1;
  QvPixelType* m_pixelType = nullptr;
};
