#pragma once

#include <array>
#include <cstdint>
#include <string>

// CamValueBlock: the private state of the camera control module. Each field
// has one owner procedure; everything else reaches it through that owner.
// User-interface thread only; the command-channel guard in it is a counter
// with an owner, not a lock.
struct CamValueBlock {
  // Image geometry (CamControl::AccessImageWidth, AccessImageHeight,
  // AccessMinImageSize, AccessImagePar4): sizes in pixels, minima and units
  // in steps of the current frame source.
  int32_t lngImageWidth = 0;
  int32_t lngMaxImageWidth = 0;
  int32_t lngImageHeight = 0;
  int32_t lngMaxImageHeight = 0;
  int32_t lngMinImageWidth = 0;
  int32_t lngMinImageHeight = 0;
  int32_t lngAlignUnitX = 0;
  int32_t lngAlignUnitY = 0;
  int32_t lngOffsetAlignUnitX = 0;

  // Camera temperature (CamControl::ReadTemperatureLimits).
  int16_t bolTempLimitsRead = 0;
  std::array<int16_t, 16> aintTempLimit{};
  double dblCameraTemp = 0;

  // The command-channel guard (CamControl::CameraAccessLock).
  int32_t lngLockCount = 0;
  int16_t intLockOwner = 0;

  // Two sets of nine amplifier register values (CamControl::SetRegisterTable).
  std::array<std::array<int16_t, 9>, 2> aintRegisterTable{};

  // The command channel: mirror ports opened (CamControl::SendString), the
  // serial library loaded (CamControl::LoadCameraLinkLibrary), the MAC of
  // the camera the last identification prepared (CamControl::PrepareIdentify).
  int16_t bolMirrorPortsOpen = 0;
  int16_t bolSerialLibLoaded = 0;
  std::string strPreparedCameraMac;

  // Status indicators (CamControl::StepProgress, ResetDisplayState,
  // SetStatusPending).
  int16_t intProgressCount = 0;
  int16_t intStatusDisplayMode = 0;
  int32_t lngAcquisitionState = 0;
  int16_t intConnectPicture = 0;
  int32_t lngLastRequestStatus = 0;

  // The pixel clock (CamControl::GetPixelClockText): the last setting word
  // computed and the frequency it gives, which is the cache key.
  int32_t lngPixelClockRegister = 0;
  double dblPixelClockMHz = 0;

  // The request dispatcher: the settings were stored in the camera
  // (request 308).
  int16_t bolSettingsStored = 0;

  // The memory requests: the text slot of each parameter set (request 200
  // stores it, request 234 reads it).
  std::array<std::string, 4> astrSetText;
};
