// A recording's information field comes from the camera's memory: any bytes,
// read under any camera settings, must give a layout of 1 to 16 sequences
// whose frames each lie inside their own ring (a field too short is not
// read, and leaves the layout as it was).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "AppState.h"
#include "CamState.h"
#include "TriggerState.h"
#include "layout/RecordingLayout.h"

namespace {

uint32_t Take(const uint8_t*& data, size_t& size, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width && size > 0; ++i, ++data, --size) value |= static_cast<uint32_t>(*data) << (8 * i);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetAppState();
  ResetCamState();
  ResetTriggerState();
  // The first 12 bytes are the camera's settings, the rest the field.
  auto& cam = Cam();
  const uint32_t flags = Take(data, size, 1);
  cam.CamVers.CameraType = static_cast<int32_t>(flags % 8);
  cam.CamVers.bolLastFrameFlag = (flags & 0x08) ? 0 : -1;
  cam.CamVers.bolCheckTimeCode = (flags & 0x10) ? -1 : 0;
  cam.CamVers.bolDoubleSpeedChosen = (flags & 0x20) ? -1 : 0;
  cam.gMemoryAddressMode = static_cast<int32_t>((flags >> 6) % 3);
  cam.gPixelsPerMemUnit = static_cast<int32_t>(Take(data, size, 1) % 33);
  cam.glngLineLen = static_cast<int32_t>(Take(data, size, 2));
  cam.glngNumLin = static_cast<int32_t>(Take(data, size, 2));
  cam.gMemInfoFieldUnits = static_cast<int32_t>(Take(data, size, 3));
  cam.CamVers.lngMemorySize = static_cast<int32_t>(Take(data, size, 3)) << 4;
  cam.CamVers.lngEndFrameNumber = static_cast<int32_t>(Take(data, size, 1));
  cam.CamVers.lngCapacityFrames = cam.CamVers.lngEndFrameNumber;

  int32_t frame = 0, sequence = 0, value = 0;
  trigger::HandleImageInfo(trigger::IMAGE_INFO_READ, frame, sequence, value, std::span<const uint8_t>(data, size));
  const ImageInfo& info = Trig().gudtImageInfo;
  if (info.lngRecSeqCount < 0 || info.lngRecSeqCount > MAX_SEQUENCES) std::abort();
  // A field of full length (or a camera without one) always leaves a layout.
  if ((size >= 108 || cam.CamVers.bolLastFrameFlag == 0) && info.lngRecSeqCount < 1) std::abort();
  for (int32_t k = 0; k < info.lngRecSeqCount; ++k) {
    const SequenceLayout& seq = info.audtSeq[static_cast<size_t>(k)];
    if (seq.lngFrames <= 0 || seq.lngFrames > 64 || info.lngRecFrameSize < 1) continue;
    const int64_t end = int64_t{seq.lngStart} + int64_t{seq.lngFrames} * info.lngRecFrameSize;
    if (end > INT32_MAX) continue;
    for (int32_t r = 0; r < seq.lngFrames; ++r) {
      frame = seq.lngFirstFrame + r;
      if (frame > info.lngRecFrameCount) break;
      const int32_t address = trigger::HandleImageInfo(trigger::IMAGE_INFO_ADDRESS, frame, sequence, value);
      if (sequence != k) continue;  // a frame the next sequence begins with as well
      if (address < seq.lngStart || address >= end) std::abort();
    }
  }
  return 0;
}
