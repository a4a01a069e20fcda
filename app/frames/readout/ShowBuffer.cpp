/*
 * Puts a frame buffer on the picture control. ShowBuffer has the frame expanded for its source,
 * lets PictureSource pad the rows where needed, hands the result over as a Bayer or plain picture
 * and refreshes the control; the camera window's preview takes a shorter path without scaling.
 * Drawing can be suppressed while frames are being saved, yet the frames still count towards the
 * displayed rate. Arrays handed to the control belong to FramesState and must outlive its use of
 * them.
 */
#include <cstring>

#include "AppState.h"
#include "CamState.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/ProfileWindow.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"
#include "readout/FrameInformation.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadoutSteps.h"
#include "settings/FeatureDefaults.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int16_t kAutoSaveRunning = 7;   // automatic save after a recording
constexpr int16_t kFileDialogSaving = 8;  // saving from the file dialog
constexpr int32_t kFpsFrames = 50;
constexpr int32_t kBits = 8;

const FrameSourceParams& SourceParams() {
  const auto& vers = Cam().CamVers;
  // The mask keeps the index within 0 to 3: a source of 5 would take entry 1.
  return vers.gaFrameSourceParams[static_cast<size_t>(vers.gFrameSource & 3)];
}

// Steps 4: frames saved without being shown.
bool SavingWithoutDisplay() {
  // Two separate cases: the automatic save follows the trigger window's check box, the file
  // dialog's save its own no-display setting.
  const int16_t state = Files().AutoSaveState();
  if (state == kAutoSaveRunning && !Trigger().AutoSaveDisplayChecked()) return true;
  return state == kFileDialogSaving && Files().NoFrameDisplay();
}

// Step 9: the frame rate over 50 frames.
void CountFrame() {
  auto& frames = Readout();
  // The first frame starts the watch, so 50 frames span 49 intervals: 0.98 s gives 50.0 fps.
  // CountBitmapFrame uses the same counter and watch.
  if (frames.gFpsFrameCount == 0) frames.stopWatch->getBegin();
  ++frames.gFpsFrameCount;
  if (frames.gFpsFrameCount < kFpsFrames) return;
  frames.gFpsElapsed = frames.stopWatch->getEnd();
  // A stop watch that did not move gives no rate.
  if (frames.gFpsElapsed > 0) {
    const double rate = vb::Round((frames.gFpsFrameCount - 1) / frames.gFpsElapsed, 1);
    SkipQuietly([&] { Main().SetMeasureResultLabel(vb::Format(rate, "#####0.0") + " fps"); });
  }
  frames.gFpsFrameCount = 0;
}

// Step 10: the image-trigger area shown again when flagged.
void RefreshTriggerArea() {
  auto& frames = Readout();
  // One-shot: the flag is cleared even when no area exists, so the request does not linger until
  // one is created.
  if (frames.gRefreshTriggerRoi == 0) return;
  if (App().glngGlintraRoiId != 0) {
    SkipQuietly([] { Trigger().MoveGlintraRoiOnDisplay(false); });
    SkipQuietly([] { Picture().SetRoiVisible(App().glngGlintraRoiId, true); });
  }
  frames.gRefreshTriggerRoi = vb::VB_FALSE;
}

// The camera window's preview: the frame at the camera geometry, unscaled.
int32_t ShowPreview(intptr_t address) {
  // Without a frame or an open camera window there is nothing to draw, and that is not an error.
  if (address == 0 || !Setup().CameraWindowLoaded()) return 0;
  const int32_t width = Cam().glngLineLen, height = Cam().glngNumLin;
  IPictureView& picture = Picture();
  const intptr_t source = PictureSource(address, width, height);
  const FrameSourceParams& params = SourceParams();
  if (params.colorMode == 1) {
    SkipQuietly([&] { picture.SetBayerPicture(source, width, height, kBits); });
    SkipQuietly([&] { picture.SetBayerFilterStart(params.bayerStart); });
    SkipQuietly([&] { picture.SetBayerFactors(params.redFactor, params.greenFactor, params.blueFactor); });
    // The frame is handed over a second time now that the pattern start and colour factors are
    // set, so that it is shown with them.
    SkipQuietly([&] { picture.SetBayerPicture(source, width, height, kBits); });
  } else {
    SkipQuietly([&] { picture.SetColorPicture(source, width, height, kBits); });
  }
  SkipQuietly([&] { picture.Refresh(); });
  return 0;
}

}  // namespace

// The result is either the caller's address or a pointer into paddedBytes. The latter holds until
// the next padded frame, which overwrites the array or, if larger, replaces it.
intptr_t PictureSource(intptr_t address, int32_t width, int32_t height) {
  if (address == 0 || width <= 0 || height <= 0 || width % 4 == 0) return address;
  auto& frames = Readout();
  // Rounds up to the next multiple of 4: a width of 1022 gives (1022 + 3) / 4 = 256, times 4 =
  // 1024.
  const size_t row = (static_cast<size_t>(width) + 3) / 4 * 4;
  const size_t needed = row * static_cast<size_t>(height);
  if (frames.paddedBytes.size() < needed) {
    // The copy is made anew: nothing may show the old one meanwhile.
    SkipQuietly([] { Picture().ResetImagePointers(); });
    // Emptied first, so that the old and the new array are not held in memory together.
    frames.paddedBytes = std::vector<uint8_t>();
    frames.paddedBytes.assign(needed, 0);
  }
  const auto* from = reinterpret_cast<const uint8_t*>(address);
  uint8_t* to = frames.paddedBytes.data();
  for (int32_t y = 0; y < height; ++y) {
    // Source rows lie close together while target rows start at padded offsets: at width 1022, row
    // 1 is copied from offset 1022 to offset 1024.
    std::memcpy(to + row * static_cast<size_t>(y), from + static_cast<size_t>(width) * static_cast<size_t>(y),
                static_cast<size_t>(width));
  }
  return reinterpret_cast<intptr_t>(to);
}

// Gives 0 whatever happens to the drawing steps, since a failing one is skipped. An address of 0
// draws and counts nothing but still serves a pending refresh of the trigger area.
int32_t ShowBuffer(int16_t setBase, FrameArgs& args) {
  if (args.displayMode == 1) return ShowPreview(args.frame);
  auto& frames = Readout();
  const intptr_t address = args.frame;
  if (address != 0) {
    const ScaledFrame shown = ScaleFrameForDisplay(address, Cam().glngLineLen, Cam().glngNumLin);
    // A compressed frame is corrected and tested once it is expanded.
    if (IsCompressedSource() && shown.address != address) CopyGrabbedFrame(shown.address, shown.width, shown.height);
    if (!SavingWithoutDisplay()) {
      IPictureView& picture = Picture();
      // Comes before PictureSource, so that a padded copy is made after the binning.
      if ((App().gLogFlags & FLAG_BAYER_BINNING) != 0) {
        SkipQuietly([&] { picture.BinBayerPicture(shown.address, shown.width, shown.height, kBits); });
      }
      const intptr_t source = PictureSource(shown.address, shown.width, shown.height);
      if (SourceParams().colorMode == 1) {
        // Records the address as passed in, not that of the expanded or padded picture.
        SetShownFramePtr(address);
        SkipQuietly([&] { picture.SetBayerPicture(source, shown.width, shown.height, kBits); });
        // The feature defaults are applied once the control has a picture, and the same frame is
        // then handed over again to be drawn with them.
        if (frames.gRedrawNext != 0) {
          int16_t base = setBase;
          SkipQuietly([&] { ApplyFeatureDefaults(base); });
          frames.gRedrawNext = vb::VB_FALSE;
          SkipQuietly([&] { picture.SetBayerPicture(source, shown.width, shown.height, kBits); });
        }
      } else {
        SkipQuietly([&] { picture.SetColorPicture(source, shown.width, shown.height, kBits); });
      }
      ProfileWindow& profile = Profile();
      if (profile.IsLoaded()) SkipQuietly([&] { profile.DispPixelValueAtMousePos(-1, -1, profile.PixelMeanChecked()); });
      // Frames without texts leave the control's texts alone, except while a memory stop is
      // pending: then single spaces blank them.
      if (!args.info1.empty() || !args.info2.empty()) {
        SkipQuietly([&] { picture.SetInfoText(args.info1, args.info2); });
      } else if (Cam().CamVers.bolMemoryStopPending != 0) {
        SkipQuietly([&] { picture.SetInfoText(" ", " "); });
      }
      // Checked apart from SavingWithoutDisplay, which heeds this setting in the file dialog's
      // saving state alone; here it holds back the refresh in the other states too.
      if (!Files().NoFrameDisplay()) {
        SkipQuietly([&] { picture.Refresh(); });
        const int32_t flags = App().gLogFlags;
        if ((flags & (LOG_GRAB | LOG_DEBUG)) != 0) {
          KGRAB::WriteLogEntry("frame displayed, ptr = " + HexAddress(shown.address), flags, 0,
                               "", 0);
        }
      }
    }
    CountFrame();
  }
  RefreshTriggerArea();
  return 0;
}

}  // namespace CamControl
