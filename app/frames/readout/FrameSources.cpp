/*
 * Switches the display between bitmap files, the camera, a recording file and the SD card.
 * SelectSource first tells the file service which source is chosen, then sets the picture view,
 * the tool tips, the menus and the sequence bar to match. Both file-like sources share one path,
 * while the camera path also rebuilds gamma, restores the frame range and draws a frame. The last
 * source command is kept in FramesState, where the camera path uses it to detect a change of
 * source.
 */
#include "AppState.h"
#include "CamState.h"
#include "filters/GammaCorrection.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/TriggerDialog.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadoutSteps.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr int32_t kTipCamera = 196;
constexpr int32_t kTipBitmap = 197;
constexpr int32_t kTipRecFile = 198;
constexpr int16_t kBarBitmap = 8;
constexpr int16_t kBarFile = 9;
constexpr int16_t kBarCamera = 10;
constexpr int16_t kMarkerFrameCount = 2;

std::string ToolTip(int32_t number) { return App().gaToolTipText[static_cast<size_t>(number)]; }

void HideTriggerArea() {
  // An id of 0 means there is no trigger area to hide.
  const int32_t roi = App().glngGlintraRoiId;
  if (roi != 0) SkipQuietly([&] { Picture().SetRoiVisible(roi, false); });
}

void ShowSourcePicture(const char* image, const std::string& toolTip) {
  // Both calls share one step: an exception from the first leaves the tool tip unset too.
  SkipQuietly([&] {
    Main().SetPixelSourcePicture(image);
    Main().SetPixelSourceToolTip(toolTip);
  });
}

void SaveRawMenu() { SkipQuietly([] { Main().SetSaveRawMenuEnabled(OnlyForCameraSource(true)); }); }

void Bar(int16_t mode) {
  int32_t zero = 0, none = 0;
  SkipQuietly([&] { Trigger().HandleSequenceBar(mode, zero, none); });
}

// Sources 2 and 3: a file's frames from 1 to `frames`.
void ShowFileSource(int16_t command, int32_t frames, const char* image) {
  Readout().gLastSourceCommand = command;
  IPictureView& picture = Picture();
  SkipQuietly([&] { picture.SetInfotextVisible(Main().InfoLineMenuChecked()); });
  SkipQuietly([&] { picture.SetViewFlip(true); });
  ShowSourcePicture(image, ToolTip(kTipRecFile) + " " + Files().RawFileShown());
  SkipQuietly([] { Main().SetTimeStampLabel(""); });
  SaveRawMenu();
  // Entry 0 takes the first frame and entry 1 the last, so a file of 250 frames stores 1 and 250.
  Trigger().StoreFrameRange(0, 1);
  Trigger().StoreFrameRange(1, frames);
  if (command == FC_SOURCE_SDCARD) {
    int32_t count = frames;
    KGRAB::SetFrameMarker(kMarkerFrameCount, count);
  }
  Bar(kBarFile);
  HideTriggerArea();
  SkipQuietly([] { Main().DispStatus(1); });
}

void ShowCameraSource(int16_t setBase) {
  auto& frames = Readout();
  IPictureView& picture = Picture();
  // This test must come before gLastSourceCommand is set below; choosing the camera again then
  // keeps the picture's image pointers.
  if (frames.gLastSourceCommand != FC_SOURCE_CAMERA) {
    SkipQuietly([&] { picture.ResetImagePointers(); });
    SkipQuietly([&] { picture.Refresh(); });
    SkipQuietly([&] { picture.SetViewFlip(true); });
  }
  SkipQuietly([&] { picture.SetInfotextVisible(Main().InfoLineMenuChecked()); });
  frames.gLastSourceCommand = FC_SOURCE_CAMERA;
  ShowSourcePicture("imgSrcCamera", ToolTip(kTipCamera));
  SaveRawMenu();
  SkipQuietly([] { Files().ResetLoadSource(); });
  // CopyGrabbedFrame uses the table of the current source, so it is built before the frame is
  // drawn below.
  modGammaCorrection::BuildGammaTable(frames.gaGamma[FRAME_SOURCE_CAMERA], FRAME_SOURCE_CAMERA);
  App().glngDisplayFirstFrame = 1;
  frames.gSourceFirstFrame = 1;
  // File playback may have changed the count, so the camera's own is put back.
  frames.gSourceFrameCount = frames.gCameraFrameCount;
  int32_t position = Cam().CamVers.lngEndFrameNumber;
  // An end frame below 1 falls back to the marker's frame count: 0 takes the fallback, while 500
  // is used as it is.
  if (position < 1) position = KGRAB::GetMarkerFrameCount();
  KGRAB::SetFrameMarker(kMarkerFrameCount, position);
  SkipQuietly([] { KGRAB::UpdateFrameRangeControls(); });
  Bar(kBarCamera);
  frames.gRefreshTriggerRoi = vb::VB_TRUE;
  (void)setBase;
  // Comes after the range, the marker and the trigger area flag, so that the redraw finds them set
  // for the camera.
  ReadAndShowFrame(0, FC_REDRAW_NEXT);
  SkipQuietly([] { KGRAB::ReloadFrmGammaCorrection(); });
}

}  // namespace

int32_t SelectSource(int16_t setBase, FrameArgs& args) {
  auto& frames = Readout();
  const int16_t command = static_cast<int16_t>(args.command);
  switch (command) {
    case FC_SOURCE_BITMAP:
      Files().SelectFrameSource(FRAME_SOURCE_BITMAP_FILES);
      frames.gLastSourceCommand = FC_SOURCE_BITMAP;
      SkipQuietly([] { Picture().SetInfotextVisible(false); });
      ShowSourcePicture("imgSrcFile", ToolTip(kTipBitmap) + " " + Files().BitmapSeriesText());
      SkipQuietly([] { Main().SetTimeStampLabel(""); });
      SaveRawMenu();
      Bar(kBarBitmap);
      HideTriggerArea();
      break;
    case FC_SOURCE_CAMERA:
      Files().SelectFrameSource(FRAME_SOURCE_CAMERA);
      ShowCameraSource(setBase);
      break;
    case FC_SOURCE_RECFILE:
      Files().SelectFrameSource(FRAME_SOURCE_RAW_FILE);
      // For the two file sources args.frame carries the number of frames, not a frame to show.
      ShowFileSource(command, static_cast<int32_t>(args.frame), "ImageRaw");
      break;
    case FC_SOURCE_SDCARD:
      Files().SelectFrameSource(FRAME_SOURCE_SD_CARD);
      ShowFileSource(command, static_cast<int32_t>(args.frame), "imgSD");
      // Returns ahead of the close below, because the SD card's reader is still needed while it is
      // the source.
      return 0;
    default:
      return 0;
  }
  // Leaving the SD card closes its reader.
  SkipQuietly([] { Files().CloseSdCardReader(); });
  return 0;
}

}  // namespace CamControl
