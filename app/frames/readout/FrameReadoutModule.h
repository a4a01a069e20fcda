#pragma once

#include <cstdint>
#include <string>

#include "neighbours/FrameReadout.h"

// The frame read-out as the services and the camera control see it: the
// grabber access, the frame on display, the read-out's frame commands, the
// reconnect and live-restart flags, the gamma of each frame source,
// answered from FramesState and the
// read-out's procedures. The program installs it among the neighbours.
// User-interface thread only.
class FrameReadoutModule : public FrameReadout {
 public:
  int32_t OpenGrabber(const std::string& openText, int32_t deviceNumber, int32_t logCounter) override;
  int32_t CloseGrabber(int32_t deviceNumber, int32_t logCounter) override;
  intptr_t SetShownFramePtr(intptr_t address) override;
  intptr_t GetShownFramePtr() const override;
  void SetSettingsApplied() override;
  bool LiveRestartPending() const override;
  int32_t ReadAndShowFrame(int32_t frame, int16_t command) override;
  bool IsGrabberOpen() const override;
  bool GrabberOpenResultOk() const override;
  int32_t GrabFrame(int16_t command, int32_t deviceNumber) override;
  double CounterToTime(int32_t counter) const override;
  int32_t LastShownFrame() const override;
  // gAviFrameInfo is the read-out's record of the frame shown last.
  AviFrameInfo& AviFrameInfoRecord() override;
  void SetGrabberReconnected(bool reconnected) override;
  bool GrabberReconnected() const override;
  std::string IIFToHexText(intptr_t address, int32_t labelSwitch) override;
  int32_t ColumnTableByteCount() const override;
  double Gamma(int32_t source) const override;
  void SetGamma(int32_t source, double gamma) override;
  bool GammaEnabled(int32_t source) const override;
  void SetGammaEnabled(int32_t source, bool enabled) override;
  // Builds the source's table and keeps the gamma it was built for (1.0 for
  // one not above 0).
  void BuildGammaTable(double gamma, int32_t source) override;
  // CamControl::ReadFrameRetry(frame, False, 0); the frame's buffer is
  // glngStoreFrameAddress, the read-out's gLastFrameBuffer.
  int32_t ReadFrameRetry(int32_t frame) override;
  intptr_t StoreFrameAddress() const override;
  void SetStoreFrameAddress(intptr_t address) override;
};
