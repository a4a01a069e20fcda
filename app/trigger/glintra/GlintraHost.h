#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GlintraTypes.h"

// The trigger dialog's way to its image-trigger area control
// (IGlintraControl1): the members it uses, in the control's own terms. A
// member that fails throws vb::VbError with the failure's number and
// description, as a failed call of the control's dispatch interface does;
// the dialog skips that statement. The view gives the dialog one over the
// control it placed (LateBoundGlintraHost); tests give it a recording fake.
// User-interface thread only.
class GlintraHost {
 public:
  virtual ~GlintraHost() = default;

  virtual void SetReleaseConditionMethode(int32_t method) = 0;
  virtual void SetCameraScanField(const CameraScanField& scan) = 0;
  virtual void SetGTMaximumArea(int32_t area) = 0;
  virtual void SetGTMaximumHeight(int16_t height) = 0;
  virtual int32_t SetGlintraSettings(const GlintraSettings& settings) = 0;
  virtual GlintraSettings GetGlintraSettings() = 0;
  virtual void SetMinimumThreshold(int16_t threshold) = 0;
  virtual int32_t SetIGlintraControlText(const std::vector<std::string>& texts, int16_t offset) = 0;
  // The control's request buffer for the area: its first byte and its size.
  virtual void RequestBuffer(intptr_t& address, int32_t& size) = 0;
  virtual int32_t PixelBufferFilled(int32_t state) = 0;
};
