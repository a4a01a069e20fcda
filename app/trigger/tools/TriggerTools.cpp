/*
 * Sends trigger requests to the camera and keeps the picture and the dialogs in step with the
 * camera state. All of it works on the shared application and camera state, read afresh at each
 * call, so the camera type and the active parameter set must be up to date beforehand. Camera and
 * picture calls are wrapped one by one in SkipQuietly, so that a fault in one step does not keep
 * the later ones from running.
 */
#include "tools/TriggerTools.h"

#include <QString>

#include "AppState.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "display/DisplayHelpers.h"
#include "forms/FormRegistry.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "tools/LoadedForm.h"
#include "vb/VbNumbers.h"

namespace trigger {

namespace {

using CamControl::SkipQuietly;

constexpr int32_t GLINTRA_ROI_COLOUR = 0xFFFF;
constexpr int GLINTRA_ROI_CAPTION = 312;

// Decides both which trigger requests are sent and whether the dead pixel window is reloaded or
// unloaded.
bool IsNewerType() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
}

void Send(int16_t set, int32_t request) {
  SkipQuietly([&] { CamControl::RemoteCamera(set, Cam().gCommandPort, request, vb::VB_FALSE); });
}

// A form that is not loaded is left alone; reloading never opens a window that was not there.
void Reload(const char* name, bool hide) {
  if (Form* form = LoadedForm(name)) KGRAB::ReloadFormKeepPosition(*form, hide, true);
}

void DoEvents() { CamControl::Waits().DoEvents(); }

}  // namespace

void SendTriggerValues(int16_t intSetBase, int16_t bolFirst, int16_t bolSecond, int16_t bolThird) {
  const bool newer = IsNewerType();
  if (bolFirst == vb::VB_TRUE) Send(intSetBase, newer ? REQ_SET_TRIGGER_VYMAR_B : REQ_SET_TRIGGER_B);
  if (bolSecond == vb::VB_TRUE) Send(intSetBase, newer ? REQ_SET_TRIGGER_VYMAR_A : REQ_SET_TRIGGER_A);
  if (bolThird == vb::VB_TRUE) Send(intSetBase, REQ_SET_TRIGGER_AREA);
}

void MoveGlintraRoiOnDisplay(bool bolHide) {
  AppState& app = App();
  IPictureView& picture = Picture();
  // These start values fail the frame check below, so a fault while reading the parameters leads
  // to no region being shown, not to one at a stale place.
  int32_t x = -1, y = -1, w = 0, h = 0;
  SkipQuietly([&] {
    const int16_t set = KGRAB::GetCamParSetBase();
    x = vb::CLng(app.gaCamPar(set, CP_Glintra_left) - app.gaCamPar(set, CP_FrameLeft));
    y = vb::CLng(app.gaCamPar(set, CP_Glintra_top) - app.gaCamPar(set, CP_FrameTop));
    w = vb::CLng(app.gaCamPar(set, CP_Glintra_width));
    h = vb::CLng(app.gaCamPar(set, CP_Glintra_height));
  });
  const bool onFrame = x >= 0 && y >= 0 && w >= 1 && h >= 1;
  // A hide request removes the region wherever the stored area lies now.
  if (!onFrame && !(bolHide && app.glngGlintraRoiId != 0)) return;
  // Kept so that the last step can put painting back as it was; in between it is on, so that the
  // changes reach the screen.
  const bool painting = picture.Paint();
  SkipQuietly([&] { picture.SetPaint(true); });
  if (!bolHide) {
    if (app.glngGlintraRoiId != 0) {
      SkipQuietly([&] { picture.RoiMove(app.glngGlintraRoiId, x, y, w, h); });
    } else {
      // The id stays 0 if adding faults, and the next show then tries to add again instead of
      // moving a region that does not exist.
      SkipQuietly([&] { app.glngGlintraRoiId = picture.AddRoi(x, y, w, h); });
      SkipQuietly([&] { picture.SetRoiCaption(app.glngGlintraRoiId, LangText(GLINTRA_ROI_CAPTION)); });
      SkipQuietly([&] { picture.SetRoiActiveBorder(app.glngGlintraRoiId, true); });
      SkipQuietly([&] { picture.SetRoiVisible(app.glngGlintraRoiId, true); });
    }
    // Applies to a moved region as well as a new one; during live display the colour is left as it
    // is.
    if (app.gActionState != ACTION_LIVE) SkipQuietly([] { KGRAB::SetDisplayRoiColor(GLINTRA_ROI_COLOUR); });
    DoEvents();
    SkipQuietly([&] { picture.Refresh(); });
  } else if (app.glngGlintraRoiId != 0) {
    SkipQuietly([&] { picture.DeleteRoi(app.glngGlintraRoiId); });
    // Outside the skipped call on purpose of order: the id is cleared after the delete has used
    // it, and also when the delete faults.
    app.glngGlintraRoiId = 0;
  }
  SkipQuietly([&] { picture.Refresh(); });
  DoEvents();
  SkipQuietly([&] { picture.SetPaint(painting); });
  DoEvents();
}

void RefreshGlintraRoiOnDisplay() {
  // Stays true when the parameter cannot be read, so a fault leads to the show path and not to a
  // removal.
  bool active = true;
  SkipQuietly([&] { active = App().gaCamPar(KGRAB::GetCamParSetBase(), CP_Glintra_active) != 0; });
  MoveGlintraRoiOnDisplay(!active);
}

void CompactCameraFormLabels() {
  if (Cam().CamVers.bolSeparateTriggerEdge != 0) return;
  // Each control is looked up on its own, and a step whose controls are not found is passed over.
  // When frmCamera is not loaded, nothing happens at all.
  qv::ui::ControlRef edgePicture = LoadedFormControl("frmCamera", "picTriggerEdge");
  qv::ui::ControlRef edge = LoadedFormControl("frmCamera", "lblEdge");
  qv::ui::ControlRef syncIn = LoadedFormControl("frmCamera", "lblSyncIn");
  qv::ui::ControlRef trigger = LoadedFormControl("frmCamera", "lblTrigger");
  if (edgePicture.IsValid()) edgePicture.SetVisible(false);
  if (edge.IsValid() && syncIn.IsValid()) {
    QRect place = edge.GeometryTwips();
    // Moves the left side only; top, width and height stay. With lblSyncIn at 20 and lblEdge at
    // 200/40, the label ends at 20/40.
    place.moveLeft(syncIn.GeometryTwips().left());
    edge.SetGeometryTwips(place);
  }
  if (trigger.IsValid()) trigger.SetVisible(false);
  if (syncIn.IsValid()) syncIn.SetCaption(syncIn.Caption() + " + " + (trigger.IsValid() ? trigger.Caption() : QString()));
}

void ReloadTriggerFormIfOpen() { Reload("frmTrigger", App().gTriggerFormClosed == vb::VB_TRUE); }
void ReloadAdjustCamParFormIfOpen() { Reload("frmAdjustCamPar", false); }

void ReloadCameraFormsIfOpen() {
  // The dead pixel window depends on this check too: without a loaded camera dialog it is neither
  // reloaded nor unloaded.
  if (LoadedForm("frmCamera") == nullptr) return;
  Reload("frmCamera", false);
  if (IsNewerType()) {
    if (Form* deadPixels = LoadedForm("frmDetectDeadPix")) deadPixels->Unload();
  } else {
    Reload("frmDetectDeadPix", false);
  }
}

void ReloadAboutFormIfOpen() { Reload("frmAbout", false); }
void ReloadSetTakeGeoFormIfOpen() { Reload("frmSetTakeGeo", false); }

}  // namespace trigger
