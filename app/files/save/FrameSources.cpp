/*
 * Switches the display to another frame source and brings the colour settings into line with it.
 * SelectFrameSource fills the source's entry in gaFrameSourceParams from the record header, the
 * camera's entry or the card reader, then settles the Bayer method and the colour menu before a
 * frame is read and shown. Last, it reloads a loaded plot window where needed and remembers the
 * source for the next call's comparison.
 */
#include "save/FrameSources.h"

#include <QVariant>

#include "CamState.h"
#include "ComponentFactory.h"
#include "FilesState.h"
#include "forms/FormRegistry.h"
#include "forms/PlaceForm.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"

namespace DeclaretionsMod {

namespace {

bool IsColourCameraType(int32_t type) { return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7; }

// The SD-card reader's colour mode (0 when no card is open or it does not say).
int32_t SdCardColorMode() {
  QVariant value;
  QObject* reader = FilesMod().gobjSdCardReader.data();
  if (reader == nullptr || !qv::platform::LateBound::Get(reader, "ColorMode", value)) return 0;
  return value.toInt();
}

}  // namespace

void SelectFrameSource(int32_t source) {
  auto& vers = Cam().CamVers;
  // An unknown source is ignored before it can index the parameter table.
  if (source < FRAME_SOURCE_CAMERA || source > FRAME_SOURCE_SD_CARD) return;
  vers.gFrameSource = source;
  FrameSourceParams& p = vers.gaFrameSourceParams[static_cast<size_t>(source)];
  const RawHeader& h = FilesMod().RawHeader;
  bool colourCamera = true;
  switch (source) {
    case FRAME_SOURCE_RAW_FILE:
      p.colorMode = p.colorMode2 = h.ColorMode;
      p.bayerStart = static_cast<int16_t>(h.BayerFilterStart & 0xFFFF);
      p.redFactor = h.BayerFilterRed;
      p.greenFactor = h.BayerFilterGreen;
      p.blueFactor = h.BayerFilterBlue;
      colourCamera = IsColourCameraType(h.CameraType);
      break;
    case FRAME_SOURCE_BITMAP_FILES: {
      const FrameSourceParams& camera = vers.gaFrameSourceParams[FRAME_SOURCE_CAMERA];
      p.colorMode = p.colorMode2 = 1;
      p.bayerStart = static_cast<int16_t>(h.BayerFilterStart & 0xFFFF);
      p.redFactor = camera.redFactor;
      p.greenFactor = camera.greenFactor;
      p.blueFactor = camera.blueFactor;
      colourCamera = false;
      break;
    }
    case FRAME_SOURCE_SD_CARD:
      p.colorMode = p.colorMode2 = SdCardColorMode();
      p.bayerStart = 2;
      p.redFactor = p.greenFactor = p.blueFactor = 1.0;
      break;
    default:
      // The camera's own colour settings stay as they are; only the camera type is looked at.
      colourCamera = IsColourCameraType(vers.CameraType);
      break;
  }
  if (p.colorMode == 1) {
    if (!colourCamera) Picture().SetBayerFilterMethod(0);
    // The raw view clears colorMode alone and leaves colorMode2; with colorMode 0 the menu below
    // is hidden.
    if (Main().RawMenuChecked()) p.colorMode = 0;
  }
  ShowColourMenus(p.colorMode == 1 && colourCamera);
  Frames().ReadAndShowFrame(0, FC_REDRAW_NEXT);
  FilesState& st = FilesMod();
  // Selecting the camera again is the one case that leaves the plot window alone.
  if (source != st.lastSelectedFrameSource || source != FRAME_SOURCE_CAMERA) {
    if (Form* plot = Forms().Find("frmPlot"); plot != nullptr && plot->IsLoaded()) {
      KGRAB::ReloadFormKeepPosition(*plot, false, true);
    }
  }
  st.lastSelectedFrameSource = source;
}

void ShowColourMenus(bool show) { Main().SetHQcolorMenu(show, Picture().BayerFilterMethod() != 0); }

}  // namespace DeclaretionsMod
