#pragma once

#include <cstdint>
#include <string>

// What the services use of the camera control (the camera version record
// CamVers, the command channel, sensor timing): the camera control module
// implements it; until it is installed, this default keeps the values it is
// given and does nothing else. Tests install a recording fake.
// User-interface thread only.
class CameraControl {
 public:
  virtual ~CameraControl() = default;

  // CamVers.strCameraName: the operator's name of the camera.
  virtual void SetCameraName(const std::string& name) { m_cameraName = name; }
  virtual std::string CameraName() const { return m_cameraName; }

  // The colour mode of the frame source in use (gaFrameSourceParams of
  // gFrameSource); 1 is colour.
  virtual int32_t FrameSourceColorMode() const { return 0; }

  // The scale factors of the frame source in use (gaFrameSourceSteps of
  // gFrameSource): 1/1 normal, 2/1 compression X2, 2/2 the 2x2 mode.
  struct ScaleSteps {
    int32_t x = 1;
    int32_t y = 1;
  };
  virtual ScaleSteps FrameSourceSteps() const { return {}; }

  // CamVers.lngEndFrameNumber: the last frame number of the recording.
  virtual int32_t EndFrameNumber() const { return 0; }

  // CamVers.lngTrailerCount and CamVers.lngFramesBeforeTrigger: frames to
  // record after and before the trigger.
  virtual int32_t TrailerCount() const { return m_trailerCount; }
  virtual void SetTrailerCount(int32_t frames) { m_trailerCount = frames; }
  virtual int32_t FramesBeforeTrigger() const { return m_framesBefore; }
  virtual void SetFramesBeforeTrigger(int32_t frames) { m_framesBefore = frames; }

 private:
  std::string m_cameraName;
  int32_t m_trailerCount = 0;
  int32_t m_framesBefore = 0;
};
