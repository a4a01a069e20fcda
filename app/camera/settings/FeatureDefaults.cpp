/*
 * Keeps the colour settings of the current frame source and the picture control in step, with the
 * direction of the copy depending on whether valid factors are at hand.
 */
#include "settings/FeatureDefaults.h"

#include "AppState.h"
#include "CamState.h"
#include "ident/FeatureGates.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "settings/WhiteBalanceFile.h"
#include "vb/VbNumbers.h"

namespace CamControl {

void ApplyFeatureDefaults(int16_t& setBase) {
  auto& vers = Cam().CamVers;
  const int32_t source = vers.gFrameSource & 3;
  FrameSourceParams& record = vers.gaFrameSourceParams[static_cast<size_t>(source)];
  if (record.colorMode != 1) return;

  // Other sources count as loaded from the start: their record already holds the pattern and
  // factors to show.
  bool loaded = source != FRAME_SOURCE_CAMERA;
  if (source == FRAME_SOURCE_CAMERA) {
    int16_t start = 0;
    double red = 1, green = 1, blue = 1;
    if (LoadBayerWhite(start, red, green, blue) == 0) {
      loaded = true;
      const bool shifted = HasFirmwareFeature3() != 0 && vb::Mod(App().gaCamPar(setBase, CP_FrameTop), 2) != 0;
      const bool vymar = vers.CameraType == 6 || vers.CameraType == 7;
      // With feature 3 and "FrameTop" 5, type 6 gets pattern 1 and type 2 gets 3; with "FrameTop"
      // 4 they get 2 and 0.
      record.bayerStart = static_cast<int16_t>(vymar ? (shifted ? 1 : 2) : (shifted ? 3 : 0));
      record.redFactor = red;
      record.greenFactor = green;
      record.blueFactor = blue;
    }
  }
  // The record was updated above, so its new values are kept even with no frame on display.
  if (Frames().GetShownFramePtr() == 0) return;
  if (loaded) {
    Picture().SetBayerFilterStart(record.bayerStart);
    Picture().SetBayerFactors(record.redFactor, record.greenFactor, record.blueFactor);
  } else {
    Picture().GetBayerFactors(record.redFactor, record.greenFactor, record.blueFactor);
    record.bayerStart = static_cast<int16_t>(Picture().BayerFilterStart());
  }
}

}  // namespace CamControl
