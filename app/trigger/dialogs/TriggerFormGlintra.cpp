// The image-trigger part of the trigger dialog (TriggerForm's members for
// the area control IGlintraControl1): its set-up, the area taken over from
// the live picture, the hand-over of the current frame's area, switching
// the trigger off, and the control's events.

#include <algorithm>
#include <cstring>

#include "AppState.h"
#include "CamState.h"
#include "TriggerState.h"
#include "channel/WaitService.h"
#include "dialogs/TriggerForm.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "glintra/GlintraHost.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "state/ImageGeometry.h"
#include "texts/Formatting.h"
#include "tools/TriggerTools.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace {

using CamControl::SkipQuietly;

constexpr int16_t ACTION_RECORDING = 2;
constexpr int32_t BOX_CRITICAL = 16;
constexpr int32_t STORE_POLLS = 15;
// The texts are read from this number upward, one for each caption, so the eight numbers must stay
// consecutive.
constexpr int32_t GLINTRA_TEXT_FIRST = 296;  // 296 .. 303: the control's captions
constexpr int16_t MINIMUM_THRESHOLD = 2;
constexpr int32_t OBJECT_NOT_SET = 91;

int16_t SetBase() { return KGRAB::GetCamParSetBase(); }
// The result is a reference into the parameter table, so an assignment to Par(row) writes the
// camera parameter itself. The set is looked up at each call and not cached.
double& Par(int row) { return App().gaCamPar(SetBase(), row); }
int32_t ParLong(int row) { return vb::CLng(Par(row)); }
bool NewerType() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
}
int16_t Flag(bool value) { return value ? vb::VB_TRUE : vb::VB_FALSE; }
// The request goes to the camera of the current parameter set. StoreReferenceImageNow takes a
// result of 0 as success.
int32_t Send(int32_t request, int32_t number = 0) {
  return CamControl::RemoteCamera(SetBase(), Cam().gCommandPort, request, vb::VB_FALSE, number);
}

}  // namespace

// ---- set-up ----

void TriggerForm::setImageTriggerParams() {
  // Scan field, limits and stored settings go to the control, then its settings are read back and
  // become the camera parameters. Nearly every statement is guarded on its own, so one failing
  // member does not stop the rest of the set-up.
  const auto& vers = Cam().CamVers;
  // Without a host this throws like a failing member of the control would, so the guarded
  // statement around it is skipped and the steps that need no control still run.
  auto control = [this]() -> GlintraHost& {
    if (m_glintra == nullptr) throw vb::VbError(OBJECT_NOT_SET, "Object variable or With block variable not set");
    return *m_glintra;
  };
  // Step 1.
  CameraScanField scan;
  // One guard for each field: a value that cannot be read leaves that field at its default, and
  // the others are still filled.
  SkipQuietly([&] { scan.int_Top = ParLong(CP_FrameTop); });
  SkipQuietly([&] { scan.int_Left = ParLong(CP_FrameLeft); });
  SkipQuietly([&] { scan.int_Width = KGRAB::MulScaleX(ParLong(CP_LineLen)); });
  SkipQuietly([&] { scan.int_Height = KGRAB::MulScaleY(ParLong(CP_NumLin)); });
  SkipQuietly([&] { scan.lng_Sensor_Height = CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0); });
  SkipQuietly([&] { scan.lng_Sensor_Width = CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0); });
  SkipQuietly([&] { scan.int_Roi_Height_Increment = CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 1, 0); });
  SkipQuietly([&] { scan.int_Roi_Width_Increment = KGRAB::MulScaleX(Cam().glngColumnUnit); });
  // The smallest area is one step in each direction. Both lines must follow the reading of the
  // increments, from which they copy.
  scan.lng_Roi_With_Min = scan.int_Roi_Width_Increment;
  scan.lng_Roi_Height_Min = scan.int_Roi_Height_Increment;
  // Step 2: an older control lacks the release method; the warning names
  // the failure once, and only where a control is there to be too old.
  const bool relative = vers.CameraType == CAMTYPE_KESTRA7;
  CamControl::SkipOnFault([&] { control().SetReleaseConditionMethode(relative ? RELEASE_CONDITION_RELATIVE
                                                                               : RELEASE_CONDITION_ABSOLUTE); },
                          [&](int32_t number, const char* description) {
                            // The warning is limited to type 7 with a control present.
                            // m_glintraVersionError also serves as the latch that keeps a second
                            // set-up from showing the box again.
                            if (!relative || m_glintra == nullptr || m_glintraVersionError != 0) return;
                            // A failure that reports number 0 is stored as 1, because 0 means that
                            // no warning has been given yet.
                            m_glintraVersionError = number != 0 ? number : 1;
                            KGRAB::ShowMsgBox(std::string(description) +
                                                  " - wrong version of GlintraControl.ocx, please use >= 3.0.4",
                                              BOX_CRITICAL, "");
                          });
  // Step 3.
  SkipQuietly([] { CamControl::Waits().DoEvents(); });
  // Step 4.
  GlintraSettings settings;
  SkipQuietly([&] { settings.int_Left = ParLong(CP_Glintra_left); });
  SkipQuietly([&] { settings.int_Top = ParLong(CP_Glintra_top); });
  SkipQuietly([&] { settings.int_Width = ParLong(CP_Glintra_width); });
  SkipQuietly([&] { settings.int_Height = ParLong(CP_Glintra_height); });
  SkipQuietly([&] { settings.int_ThresholdValue = ParLong(CP_Glintra_treshold); });
  SkipQuietly([&] { settings.int_ReleaseCondition = ParLong(CP_Glintra_release_condition_number); });
  // A width of 0 or less, as in a parameter that was never set, becomes 10 before the control sees
  // it.
  if (settings.int_Width < 1) settings.int_Width = 10;
  // Step 5.
  SkipQuietly([&] { control().SetCameraScanField(scan); });
  // The limit is an area, so it is scaled along both axes, unlike the lengths above.
  SkipQuietly([&] { control().SetGTMaximumArea(KGRAB::MulScaleX(KGRAB::MulScaleY(Cam().glngGlintraMaxArea))); });
  SkipQuietly([&] {
    control().SetGTMaximumHeight(vb::CInt(CamControl::AccessImageHeight(CamControl::GEOMETRY_PIXELS, 0)));
  });
  SkipQuietly([&] { control().SetGlintraSettings(settings); });
  // The control may have changed what it was given, so its answer replaces the local copy. If the
  // call fails, the copy still holds the values read in step 4 and the write-back below stores
  // those.
  SkipQuietly([&] { settings = control().GetGlintraSettings(); });
  SkipQuietly([&] { control().SetMinimumThreshold(MINIMUM_THRESHOLD); });
  SkipQuietly([&] {
    std::vector<std::string> texts;
    for (int i = 0; i < 8; ++i) texts.push_back(LangText(GLINTRA_TEXT_FIRST + i));
    control().SetIGlintraControlText(texts, 0);
  });
  // Step 6.
  Par(CP_Glintra_height) = settings.int_Height;
  Par(CP_Glintra_left) = settings.int_Left;
  Par(CP_Glintra_release_condition_number) = settings.int_ReleaseCondition;
  Par(CP_Glintra_treshold) = settings.int_ThresholdValue;
  Par(CP_Glintra_top) = settings.int_Top;
  Par(CP_Glintra_width) = settings.int_Width;
  // Step 7.
  SkipQuietly([&] { m_c("chkTriggerSource(0)").caption = LangText(294); });
  SkipQuietly([&] { m_c("chkTriggerSource(1)").caption = LangText(295); });
  SkipQuietly([&] { m_c("chkShowTriggerLine").caption = LangText(306); });
  SkipQuietly([&] { m_c("cmdAutoAdjust").caption = LangText(307); });
  SkipQuietly([&] { SetCheck("chkShowTriggerLine", vb::CInt(Par(CP_Glintra_triggerline_visible))); });
  // Step 8.
  SkipQuietly([] { trigger::RefreshGlintraRoiOnDisplay(); });
  Refresh();
}

// ---- the area from the live picture ----

void TriggerForm::moveGT(int32_t X1, int32_t y1, int32_t x2, int32_t y2) {
  // DoEvents below can deliver another move while this one is at work. Such a nested call is
  // dropped and not queued.
  if (m_moveBusy) return;
  m_moveBusy = true;
  GlintraSettings& g = Trig().gudtGlintraSettings;
  // Step 2.
  SkipQuietly([&] { Par(CP_Glintra_top) = double(y1) + Par(CP_FrameTop); });
  // The picture counts from the frame's corner, the parameters from the origin the frame corner is
  // given in. With X1 = 40 and a frame left of 100 the stored left is 140; RoiDataToGlintra
  // subtracts the 100 again.
  SkipQuietly([&] { Par(CP_Glintra_left) = double(X1) + Par(CP_FrameLeft); });
  // Despite their names, x2 and y2 are taken as width and height here, not as a second corner.
  Par(CP_Glintra_width) = x2;
  Par(CP_Glintra_height) = y2;
  // Step 3: the control may move or shrink the area to its rules.
  SkipQuietly([&] {
    // Reading first keeps the control's own threshold and release condition in g; only the four
    // area fields are overwritten below. Without a host g keeps the settings held in the shared
    // trigger state.
    if (m_glintra != nullptr) g = m_glintra->GetGlintraSettings();
  });
  SkipQuietly([&] { g.int_Height = ParLong(CP_Glintra_height); });
  SkipQuietly([&] { g.int_Left = ParLong(CP_Glintra_left); });
  SkipQuietly([&] { g.int_Top = ParLong(CP_Glintra_top); });
  SkipQuietly([&] { g.int_Width = ParLong(CP_Glintra_width); });
  SkipQuietly([&] {
    if (m_glintra != nullptr) m_glintra->SetGlintraSettings(g);
  });
  SkipQuietly([&] {
    // Read once more after the write, so that the parameters receive the area the control accepted
    // and not the one that was asked for.
    if (m_glintra != nullptr) g = m_glintra->GetGlintraSettings();
  });
  // Step 4.
  Par(CP_Glintra_left) = g.int_Left;
  Par(CP_Glintra_width) = g.int_Width;
  Par(CP_Glintra_top) = g.int_Top;
  Par(CP_Glintra_height) = g.int_Height;
  if (g.int_ReleaseCondition < 1) g.int_ReleaseCondition = 1;
  // Both comparisons must come before the two stores that follow, else no change would be seen and
  // both flags would go out false.
  const bool releaseChanged = g.int_ReleaseCondition != Par(CP_Glintra_release_condition_number);
  const bool thresholdChanged = g.int_ThresholdValue != Par(CP_Glintra_treshold);
  Par(CP_Glintra_release_condition_number) = g.int_ReleaseCondition;
  Par(CP_Glintra_treshold) = g.int_ThresholdValue;
  // Step 5.
  SkipQuietly([&] {
    trigger::SendTriggerValues(SetBase(), Flag(releaseChanged), Flag(thresholdChanged),
                               Flag(App().gActionState != ACTION_RECORDING));
  });
  // Step 6.
  SkipQuietly([] { CamControl::Waits().DoEvents(); });
  // Cleared only after DoEvents, so that events handled there still meet the guard.
  m_moveBusy = false;
}

// ---- the area of the current frame to the control ----

int32_t TriggerForm::RoiDataToGlintra(int32_t& state) {
  // Steps 1 and 2: the area's corner in the current frame.
  int32_t w0 = 0, rows = -1, cols = -1;
  SkipQuietly([&] { w0 = ParLong(CP_LineLen); });
  SkipQuietly([&] { rows = KGRAB::DivScaleY(vb::CLng(Par(CP_Glintra_top) - Par(CP_FrameTop))); });
  SkipQuietly([&] { cols = KGRAB::DivScaleX(vb::CLng(Par(CP_Glintra_left) - Par(CP_FrameLeft))); });
  // Both start at -1, so a conversion that failed ends here just as an area starting above or left
  // of the frame does. The control is not told of a filled buffer in that case.
  if (rows < 0 || cols < 0) return -1;
  // Step 3.
  int32_t lines = 0;
  SkipQuietly([&] { lines = ParLong(CP_NumLin); });
  SkipQuietly([&] { CamControl::EnsureFrameBufferSize(w0, lines); });
  // Taken after EnsureFrameBufferSize, since the size read from it below has to be that of the
  // adjusted buffer.
  const std::vector<uint8_t>& frame = Readout().gaFrameBytes;
  // The frame's bytes that are there: w0 per line, at most `lines` lines.
  const int64_t frameBytes = std::min<int64_t>(int64_t(std::max(w0, 0)) * std::max(lines, 0), int64_t(frame.size()));
  // Step 4.
  int32_t w = 0, h = 0;
  SkipQuietly([&] { w = KGRAB::DivScaleX(ParLong(CP_Glintra_width)); });
  // h is the index of the last row, not the number of rows: at scale 1 a height of 48 gives h =
  // 47, and the copy loop runs from 0 to 47.
  SkipQuietly([&] { h = KGRAB::DivScaleY(ParLong(CP_Glintra_height) - 1); });
  // Step 5.
  intptr_t address = 0;
  int32_t size = 0;
  SkipQuietly([&] {
    if (m_glintra != nullptr) m_glintra->RequestBuffer(address, size);
  });
  // Step 6: each row as often as the scale shrank the area (1 at scale 1).
  int32_t copies = 1;
  SkipQuietly([&] {
    const bool scaleOne = KGRAB::MulScaleX(1) == 1 && KGRAB::MulScaleY(1) == 1;
    // Besides the unscaled case this keeps an empty area from becoming the divisor below.
    if (scaleOne || int64_t(h) * w <= 0) return;
    // A buffer of 9600 bytes for h = 30 and w = 80 gives 9600 / 2400 = 4 copies of each row. The
    // result is held between 1 and 4.
    copies = std::clamp<int32_t>(vb::CInt(double(size) / (double(h) * w)), 1, 4);
  });
  // Step 7: h + 1 rows, each cut at the frame's right edge and none below
  // its bottom; a row keeps its w bytes in the buffer (what lies outside
  // the frame stays 0).
  if (address != 0 && size > 0 && w > 0 && w0 > 0) {
    auto* buffer = reinterpret_cast<uint8_t*>(address);
    // With a line of 640 bytes, cols = 600 and w = 80, only 40 bytes of each row lie inside the
    // frame. An area wholly to the right of it gives 0.
    const int32_t inside = std::max(0, std::min(w, w0 - cols));
    int64_t at = 0;
    for (int64_t row = 0; row <= h && at < size; ++row) {
      // Computed in 64 bits: rows = 10, row = 2, a line of 640 and cols = 600 give 12 * 640 + 600
      // = 8280.
      const int64_t source = (int64_t(rows) + row) * w0 + cols;
      const bool inFrame = rows + row < lines && source + inside <= frameBytes;
      for (int32_t copy = 0; copy < copies && at < size; ++copy) {
        const int64_t room = size - at;
        if (inFrame && inside > 0) std::memcpy(buffer + at, frame.data() + source, size_t(std::min<int64_t>(inside, room)));
        // The position advances by the full w even where fewer bytes or none were copied, so later
        // rows keep their place. The last step is cut to the room left, which ends both loops at
        // size.
        at += std::min<int64_t>(w, room);
      }
    }
  }
  // Step 8.
  int32_t result = 0;
  SkipQuietly([&] {
    // The result stays 0 when there is no host or the call fails; -1 is returned above for an area
    // outside the frame.
    if (m_glintra != nullptr) result = m_glintra->PixelBufferFilled(state);
  });
  return result;
}

// ---- off ----

void TriggerForm::DeactivateGT() {
  // A second call does nothing, so neither the requests nor the store are repeated once the
  // trigger is off.
  if (Par(CP_Glintra_active) != 1) return;
  Par(CP_Glintra_active) = 0;
  Request(REQ_SET_TRIGGER_SOURCE);
  const auto& vers = Cam().CamVers;
  // The command variant decides how the change is kept: other variants than 1 store the settings,
  // variant 1 uses a profile request that depends on the camera type.
  if (vers.lngCommandVariant != 1)
    Request(REQ_STORE_SETTINGS, STORE_POLLS);
  else if (NewerType())
    Request(REQ_PROFILE_PF);
  else
    Request(REQ_SELECT_PROFILE, 7);
  Par(CP_Glintra_triggerline_visible) = 0;
  ShowTriggerLines();
  // The earlier value is put back instead of false, so a caller that had already suppressed events
  // keeps them suppressed. Clearing the check box is thus not taken for a click.
  const bool suppressed = suppressEvents;
  suppressEvents = true;
  SetCheck("chkTriggerSource(1)", 0);
  suppressEvents = suppressed;
  Refresh();
}

// ---- the control's events ----

void TriggerForm::IGlintraControl1_RegionOfInterestChanged(int16_t int_Left, int16_t int_Top, int16_t int_Width,
                                                           int16_t int_Height) {
  // This flag is separate from m_moveBusy, so an event raised while moveGT sets the area is still
  // handled here.
  if (m_regionBusy) return;
  m_regionBusy = true;
  // Step 1.
  const bool areaChanged = int_Left != Par(CP_Glintra_left) || int_Top != Par(CP_Glintra_top) ||
                           int_Width != Par(CP_Glintra_width) || int_Height != Par(CP_Glintra_height);
  // Stored after areaChanged was worked out from the old values; the other way round the area
  // would never count as changed.
  Par(CP_Glintra_left) = int_Left;
  Par(CP_Glintra_top) = int_Top;
  Par(CP_Glintra_width) = int_Width;
  Par(CP_Glintra_height) = int_Height;
  // Step 2.
  GlintraSettings& g = Trig().gudtGlintraSettings;
  SkipQuietly([&] {
    if (m_glintra != nullptr) g = m_glintra->GetGlintraSettings();
  });
  if (g.int_ReleaseCondition < 1) g.int_ReleaseCondition = 1;
  const bool releaseChanged = g.int_ReleaseCondition != Par(CP_Glintra_release_condition_number);
  const bool thresholdChanged = g.int_ThresholdValue != Par(CP_Glintra_treshold);
  Par(CP_Glintra_release_condition_number) = g.int_ReleaseCondition;
  Par(CP_Glintra_treshold) = g.int_ThresholdValue;
  // Steps 3 and 4.
  SkipQuietly([&] {
    trigger::SendTriggerValues(SetBase(), Flag(releaseChanged), Flag(thresholdChanged), Flag(areaChanged));
  });
  // An event that repeats the known area leaves the display alone, though the trigger values above
  // are still sent with their flags.
  if (areaChanged) SkipQuietly([] { trigger::MoveGlintraRoiOnDisplay(false); });
  m_regionBusy = false;
}

// A value equal to the stored one causes no request. The parameter is stored before the request
// goes out.
void TriggerForm::IGlintraControl1_ThresholdValueChanged(int16_t value) {
  const bool changed = value != Par(CP_Glintra_treshold);
  if (changed) {
    Par(CP_Glintra_treshold) = value;
    Request(NewerType() ? REQ_SET_TRIGGER_VYMAR_A : REQ_SET_TRIGGER_A);
  }
  // While gGlintraAdjustState is not 0 the new threshold is still sent, but the profile request is
  // left out.
  if (App().gGlintraAdjustState == 0 && changed && Cam().CamVers.lngCommandVariant == 1) {
    if (NewerType())
      Request(REQ_PROFILE_PF);
    else
      Request(REQ_SELECT_PROFILE, 10);
  }
}

void TriggerForm::IGlintraControl1_ReleaseConditionChanged(int16_t value) {
  // Step 1: percent on type 7, else the segments of the largest area less
  // one.
  int32_t limit = 100;
  if (Cam().CamVers.CameraType != CAMTYPE_KESTRA7) {
    SkipQuietly([&] {
      const double area = KGRAB::MulScaleX(KGRAB::MulScaleY(Cam().glngGlintraMaxArea));
      const double segment = KGRAB::MulScaleX(Cam().glngGlintraAreaUnit);
      if (segment == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "Division by zero");
      // An area of 9600 with segments of 192 gives 9600 / 192 - 1 = 49. If the division fails, the
      // limit stays at 100.
      limit = vb::CInt(area / segment - 1);
    });
  }
  // Step 2.
  int32_t v = std::min<int32_t>(value, limit);
  if (v == 0) v = 1;
  // The limited value is compared, not the one received: with a limit of 49, a 60 followed by a 70
  // gives 49 twice, and the second event sends nothing.
  const bool changed = v != Par(CP_Glintra_release_condition_number);
  // Step 3.
  if (changed) {
    Par(CP_Glintra_release_condition_number) = v;
    if (NewerType()) {
      Request(REQ_SET_TRIGGER_VYMAR_B);
    } else {
      Request(REQ_SET_TRIGGER_B);
      Request(REQ_SET_TRIGGER_A);
    }
  }
  // Step 4.
  if (App().gGlintraAdjustState == 0 && changed && Cam().CamVers.lngCommandVariant == 1) {
    if (NewerType()) {
      Request(REQ_PROFILE_PF);
    } else {
      Request(REQ_SELECT_PROFILE, 10);
      Request(REQ_SELECT_PROFILE, 11);
    }
  }
}

// Two failures in a row switch this handler off until the shared counter is set back elsewhere; a
// success in between starts the count again.
void TriggerForm::IGlintraControl1_StoreReferenceImageNow() {
  int32_t& failures = Trig().gGlintraRearmFailures;
  if (failures >= 2) return;
  // Starting at -1 makes a request that throws count as a failure.
  int32_t result = -1;
  SkipQuietly([&] { result = Send(REQ_RETRIGGER); });
  if (result == 0) {
    int32_t original = ORIGINAL_PICTURE;
    RoiDataToGlintra(original);
    failures = 0;
  } else {
    ++failures;
  }
}
