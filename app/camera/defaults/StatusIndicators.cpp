#include "defaults/StatusIndicators.h"

#include "CamState.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"

namespace CamControl {

int32_t SetStatusPending(int32_t status) {
  auto& cam = Cam();
  auto& block = cam.block;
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

}  // namespace CamControl
