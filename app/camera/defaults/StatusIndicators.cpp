/*
 * Keeps the main window's indicators in step with the camera state. SetStatusPending and
 * ResetDisplayState remember the last status and the shown mode in the shared value block, so a
 * repeated outcome does not switch the display again. StepProgress keeps its count there too,
 * between calls.
 */
#include "defaults/StatusIndicators.h"

#include <string>

#include "CamState.h"
#include "channel/WaitService.h"
#include "ident/FeatureGates.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "vb/VbText.h"

namespace CamControl {

int32_t SetStatusPending(int32_t status) {
  auto& cam = Cam();
  auto& block = cam.block;
  // A change from 0 to 5 only updates the stored status when the connected picture is already
  // shown; a change from 0 to -1 also swaps the picture.
  if (status != block.lngLastRequestStatus) {
    if (status >= 0 && block.intConnectPicture != 1) {
      block.intConnectPicture = 1;
      Main().SetConnectPicture(true);
    } else if (status < 0 && block.intConnectPicture != 2) {
      block.intConnectPicture = 2;
      Main().SetConnectPicture(false);
    }
    block.lngLastRequestStatus = status;
    cam.gintConnectionState = block.intConnectPicture;
  }
  return status;
}

void CheckFeatureFlags() {
  Main().SetCameraStandbyMenuVisible(HasFirmwareFeature4() != 0);
  Main().SetSave2SDCardMenuVisible(HasFirmwareFeature5() != 0);
}

void StepProgress(int16_t show, int16_t reset) {
  auto& block = Cam().block;
  if (reset != 0) block.intProgressCount = 0;
  if (show == 0) return;
  // The sum is cut to 16 bits, so 32767 is followed by -32768.
  block.intProgressCount = static_cast<int16_t>(static_cast<uint16_t>(block.intProgressCount) + 1u);
  if (Main().ReconnectProgressVisible()) {
    Main().SetReconnectProgress(block.intProgressCount);
  } else if (Main().InfoVisible()) {
    Main().SetCountDownCaption(vb::Str(block.intProgressCount));
  }
  Waits().DoEvents();
}

void ResetDisplayState(int32_t state) {
  auto& block = Cam().block;
  if (state == block.lngAcquisitionState) return;
  // Read before DispStatus and written back after it, so that a display switch cannot lose the
  // caption.
  const std::string frameNumber = Main().FrameNumberCaption();
  if (state < 0 && block.intStatusDisplayMode != 2) {
    block.intStatusDisplayMode = 2;
    Main().DispStatus(14);
  } else if (state >= 0 && block.intStatusDisplayMode != 1) {
    block.intStatusDisplayMode = 1;
    Main().DispStatus(1);
  }
  Main().SetFrameNumberCaption(frameNumber);
  block.lngAcquisitionState = state;
}

}  // namespace CamControl
