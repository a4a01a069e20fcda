/*
 * Enlarges frames whose source delivers fewer pixels than the picture shows, using the
 * interpolation library and a display buffer in FramesState. ScaleFrameForDisplay reads the
 * source's x and y steps, makes the buffer large enough, sends mode and factors where they
 * changed, and returns the address and size to display. The returned address can be the caller's
 * own or that of the shared buffer, which the next enlarged frame overwrites.
 */
#include <new>

#include "AppState.h"
#include "CamState.h"
#include "flat/FlatApis.h"
#include "forms/MessageBox.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "readout/FrameInformation.h"
#include "readout/FramesState.h"
#include "readout/ReadoutSteps.h"
#include "vb/VbError.h"

namespace CamControl {

namespace {

// What the record stream library was given last (slots 66 and 67).
constexpr int32_t kModeCompression = 4;
constexpr int32_t kFactorsCompression = 4;  // (1, 1, 1, 0)
constexpr int32_t kFactorsPlain = 1;        // (1, 1, 1, 1)
constexpr int32_t kFactorsBayer = 2;        // (2, 2, 2, 2)
constexpr uint32_t kUnpackNibbles = 6;

const std::array<int32_t, 4>& Steps() {
  const auto& vers = Cam().CamVers;
  // The mask keeps the index within 0 to 3.
  return vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
}

bool ServiceMode() { return (App().gLogFlags & FLAG_SERVICE) != 0; }

void SendFactors(int32_t code) {
  auto& frames = Readout();
  // The last code sent is remembered to spare repeated calls, so factors set elsewhere without
  // updating it would go unnoticed here.
  if (frames.lastScaleFactors == code) return;
  if (code == kFactorsCompression) FlatApis::SetScaleFactors(1, 1, 1, 0);
  if (code == kFactorsPlain) FlatApis::SetScaleFactors(1, 1, 1, 1);
  if (code == kFactorsBayer) FlatApis::SetScaleFactors(2, 2, 2, 2);
  frames.lastScaleFactors = code;
}

intptr_t Expand(intptr_t address, int32_t width, int32_t height) {
  auto& frames = Readout();
  FlatApis::Interpolate(reinterpret_cast<void*>(address), frames.gaDisplayBytes.data(), width, height, IIF_BYTES);
  return reinterpret_cast<intptr_t>(frames.gaDisplayBytes.data());
}

}  // namespace

bool IsCompressedSource() { return Steps()[0] == 2 && Steps()[1] == 1; }

void EnsureDisplayBufferSize(int32_t width, int32_t height) {
  auto& frames = Readout();
  const int64_t size = static_cast<int64_t>(width) * height;
  // The buffer grows but does not shrink.
  if (size <= frames.displayBytesCapacity) return;
  if (size > INT32_MAX) throw vb::VbError(vb::VB_ERR_OVERFLOW, "Overflow");
  // The array is made anew: nothing may show the old one meanwhile.
  SkipQuietly([] { Picture().ResetImagePointers(); });
  // The old memory is released first, so that both buffers need not fit at once. The capacity
  // stays 0 until the new one exists; if the allocation fails, the next call tries again.
  frames.gaDisplayBytes = std::vector<uint8_t>();
  frames.displayBytesCapacity = 0;
  frames.gaDisplayBytes.assign(static_cast<size_t>(size) + 1, 0);
  frames.displayBytesCapacity = static_cast<int32_t>(size);
}

ScaledFrame ScaleFrameForDisplay(intptr_t address, int32_t width, int32_t height) {
  auto& frames = Readout();
  auto& vers = Cam().CamVers;
  const int32_t x = Steps()[0], y = Steps()[1];
  // Address 0 remains if an exception is caught or the steps fit no case, such as 1 and 2.
  ScaledFrame result{0, width, height};
  try {
    if ((x == 1 && y == 1) || x == 0 || y == 0) return {address, width, height};
    if (x == 2 && y == 1) {
      // In service mode, ScaleMode 0 shows the frame as it was read.
      if (ServiceMode() && vers.ScaleMode == 0) return {address, width, height};
      EnsureDisplayBufferSize(2 * width, height);
      if (frames.lastScaleMode != kModeCompression) {
        frames.lastScaleMode = kModeCompression;
        FlatApis::SetScaleMode(kUnpackNibbles);
      }
      SendFactors(kFactorsCompression);
      result = {Expand(address, width, height), 2 * width, height};
      return result;
    }
    if (x == 2 && y == 2) {
      if (ServiceMode() && vers.ScaleMode == 0) return {address, width, height};
      EnsureDisplayBufferSize(2 * width, 2 * height);
      // Outside service mode the setting is forced to 2. A 4 is replaced as well, because
      // lastScaleMode uses 4 for the compressed case and a change of source would otherwise not be
      // seen.
      if (!ServiceMode() || vers.ScaleMode == 4) vers.ScaleMode = 2;
      if (frames.lastScaleMode != vers.ScaleMode) {
        frames.lastScaleMode = vers.ScaleMode;
        const uint32_t mode = vers.ScaleMode >= 0 && vers.ScaleMode <= 2 ? static_cast<uint32_t>(vers.ScaleMode) : 0;
        FlatApis::SetScaleMode(mode);
      }
      const auto& params = vers.gaFrameSourceParams[static_cast<size_t>(vers.gFrameSource & 3)];
      SendFactors(params.colorMode == 1 ? kFactorsBayer : kFactorsPlain);
      // Both sides double: 640 x 480 becomes 1280 x 960.
      result = {Expand(address, width, height), 2 * width, 2 * height};
      return result;
    }
  } catch (const std::bad_alloc&) {
    KGRAB::ShowMsgBox("ScaleUpIfQuad(): Out of memory", 0, "");
  } catch (const std::exception& e) {
    KGRAB::ShowMsgBox(std::string("ScaleUpIfQuad(): ") + e.what(), 0, "");
  }
  return result;
}

}  // namespace CamControl
