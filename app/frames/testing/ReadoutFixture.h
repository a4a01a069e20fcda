#pragma once

#include <cstdint>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "testing/CamFixture.h"
#include "testing/GrabberStandIn.h"
#include "testing/VirtualWaitService.h"

// Test equipment: the frame read-out without a camera: the grabber stand-in
// with frames the test makes, the read-out installed as the frames
// neighbour, recording fakes for the other modules, the waits on a virtual
// clock and a 16 x 8 frame geometry. Every case starts from a fresh read-out state. One test thread.
class ReadoutFixture : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    ResetFramesState();
    auto& n = *neighbours;
    InstallNeighbours(
        {&n.camera, &n.main, &n.trigger, &n.files, &module, &n.setup, &n.picture, &n.service, &n.profile});
    SetGeometry(16, 8);
  }
  void TearDown() override {
    ResetFramesState();
    CamFixture::TearDown();
  }
  void SetGeometry(int32_t width, int32_t height) {
    Cam().glngLineLen = width;
    Cam().glngNumLin = height;
    grabber.frameSize = static_cast<uint32_t>(width * height);
  }
  // A frame whose byte i is i (mod 256).
  static std::vector<uint8_t> Counting(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
  }

  FrameReadoutModule module;
  GrabberStandIn grabber;
  VirtualWaitService waits;
};
