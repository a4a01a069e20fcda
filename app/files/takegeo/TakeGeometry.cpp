/*
 * Carries the size, frame rate and gain of the last recording from the camera's version record
 * into the current parameter set. Form_Load copies them into the member fields and, formatted,
 * into the control texts; cmdApply_Click takes size, rate and gain from those fields, so loading
 * has to come first. Apply is a chain of guarded steps whose order matters: the values are stored,
 * the rate and position are limited, the set is sent, and then the picture is prepared or read
 * again. Pump shows the button's state at both ends of that chain.
 */
#include "takegeo/TakeGeometry.h"

#include <exception>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "conversions/GainConversion.h"
#include "conversions/GeometryFit.h"
#include "frames/FrameRanges.h"
#include "log/LogEntry.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "params/CalculateFrameRates.h"
#include "params/CamParRecords.h"
#include "params/CamParTable.h"
#include "rec/RecordFile.h"
#include "requests/CameraRequest.h"
#include "state/ImageGeometry.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

// A failing step is logged and the next one runs.
template <typename Step>
void Step_(Step&& step) {
  int32_t number = 0;
  std::string description;
  try {
    step();
    return;
  } catch (const vb::VbError& error) {
    number = error.Number();
    description = error.what();
  } catch (const std::exception& error) {
    // Other standard exceptions carry no VB error number, so 5 is logged for them; a type outside
    // both handlers would leave Step_.
    number = 5;
    description = error.what();
  }
  KGRAB::WriteLogEntry("frmSetTakeGeo.cmdApply_Click: runtime-error" + vb::Str(number) + ", " + description, -1);
}

}  // namespace

// The view is updated before the yield, because the message loop is what gets the new state
// painted while the caller is still busy. The callback is empty when no form is attached.
void TakeGeometry::Pump() {
  if (changed) changed();
  DeclaretionsMod::YieldToMessageLoop();
}

void TakeGeometry::Form_Load() {
  const CamVersRecord& v = Cam().CamVers;
  // 1.
  c.caption = LangText(451);
  c.lblTakeWidthText = LangText(452);
  c.lblTakeHeightText = LangText(453);
  c.lblTakeFpsText = LangText(124);
  c.lblTakeCompressionText = LangText(454);
  c.lblTakeGainText = LangText(228);
  c.cmdApply = LangText(455);
  c.cmdClose = LangText(0);
  // 2.
  if (v.lngTakeWidth >= 1 && v.lngTakeHeight >= 1) {
    // The stored value is one less than the factor: 0 gives 1 x 1, 1 gives 2 x 2. Camera type 7
    // keeps the factor in x only, so 1 gives 2 x 1 there.
    mlngTakeFactorX = mlngTakeFactorY = v.intTakeDoubleSize + 1;
    if (v.CameraType == 7) mlngTakeFactorY = 1;
    // The record counts gain in halves, so 3 means 1.5. Zero or less leaves the label blank and
    // the register value 0, which Apply takes as "leave the gain alone".
    double gain = v.intTakeInfo16 / 2.0;
    c.lblTakeCompressionValue = CamControl::GetBinningSuffix(mlngTakeFactorX, mlngTakeFactorY);
    if (!(gain > 0)) {
      c.lblTakeGainValue.clear();
      mintTakeGainValue = 0;
    } else {
      c.lblTakeGainValue = vb::Trim(vb::Str(vb::Round(gain, 1)));
      int16_t reg = 0;
      CamControl::ConvertGain(CamControl::GAIN_TO_REGISTER, reg, gain);
      mintTakeGainValue = reg;
    }
    // The labels show the size multiplied by the factors, while the fields below keep the recorded
    // one: a width of 640 with factor 2 reads 1280, but Apply writes 640. The 64-bit product
    // cannot overflow.
    c.lblTakeWidthValue = std::to_string(static_cast<int64_t>(mlngTakeFactorX) * v.lngTakeWidth);
    c.lblTakeHeightValue = std::to_string(static_cast<int64_t>(mlngTakeFactorY) * v.lngTakeHeight);
    c.lblTakeFpsValue = v.lngTakeFrameRate < 1 ? std::string() : std::to_string(v.lngTakeFrameRate);
    mlngTakeWidth = v.lngTakeWidth;
    mlngTakeHeight = v.lngTakeHeight;
    mlngTakeFrameRate = v.lngTakeFrameRate;
    c.cmdApplyEnabled = true;
  } else {
    // 3.
    for (std::string* label : {&c.lblTakeWidthValue, &c.lblTakeHeightValue, &c.lblTakeFpsValue,
                               &c.lblTakeCompressionValue, &c.lblTakeGainValue}) {
      *label = "?";
    }
    // Without a valid size the member fields are not filled from the record, so Apply has to stay
    // disabled.
    c.cmdApplyEnabled = false;
  }
  // 4.
  FilesMod().gSetTakeGeoFormOpen = true;
}

void TakeGeometry::cmdApply_Click() {
  AppState& app = App();
  CamVersRecord& v = Cam().CamVers;
  const int16_t base = KGRAB::GetCamParSetBase();
  int32_t bits = 0, minRate = 0, maxRate = 0;
  // If this conversion fails, bits stays 0 and the timing step still runs with it.
  Step_([&] { bits = vb::CLng(app.gaCamPar(base, CP_Videodatenbreite)); });
  // Fills minRate and maxRate for the recorded size; the rate step below depends on them.
  Step_([&] { KGRAB::CalcRoiTiming(mlngTakeWidth, mlngTakeHeight, minRate, maxRate, -1, bits); });
  // Disabled before Pump yields, so that a second click handled by the message loop cannot start
  // Apply again inside itself.
  c.cmdApplyEnabled = false;
  Pump();
  Step_([&] {
    // A value of zero or less counts as not reported and leaves the parameter as it was. If one
    // assignment raises an error, the rest of this step is skipped but the later steps still run.
    if (mlngTakeWidth > 0) app.gaCamPar(base, CP_LineLen) = mlngTakeWidth;
    if (mlngTakeHeight > 0) app.gaCamPar(base, CP_NumLin) = mlngTakeHeight;
    if (mintTakeGainValue > 0) app.gaCamPar(base, CP_TotalGain) = mintTakeGainValue;
    if (mlngTakeFrameRate > 0) app.gaCamPar(base, CP_FrameRate) = mlngTakeFrameRate;
  });
  Step_([&] {
    // Limits whatever rate the set now holds, whether it was just taken from the recording or was
    // there before.
    app.gaCamPar(base, CP_FrameRate) =
        CalculateFrameRates::ClampLong(minRate, vb::CLng(app.gaCamPar(base, CP_FrameRate)), maxRate);
  });
  Step_([&] {
    // A negative left offset skips the whole step: the top offset and the centring parameter stay
    // untouched as well.
    if (v.lngTakeLeft < 0) return;
    int32_t low = 0;
    int32_t high = CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0) -
                   CamControl::AccessImageOffset(CamControl::GEOMETRY_PIXELS, false, 0);
    app.gaCamPar(base, CP_FrameLeft) = CalculateFrameRates::ClampLong(low, v.lngTakeLeft, high);
    low = 0;
    high = CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0) -
           CamControl::AccessImageOffset(CamControl::GEOMETRY_PIXELS, true, 0);
    app.gaCamPar(base, CP_FrameTop) = CalculateFrameRates::ClampLong(low, v.lngTakeTop, high);
    app.gaCamPar(base, CP_Center_region_of_interest) = 0;
  });
  v.gaFrameSourceSteps[0] = {mlngTakeFactorX, mlngTakeFactorY, mlngTakeFactorX, mlngTakeFactorY};
  Step_([&] { SendSettings(base); });
  Step_([&] {
    int32_t value1 = 0, value2 = 0;
    std::string text;
    const int32_t state =
        CamControl::DoMemoryRequest(base, Cam().gCommandPort, REQ_READ_RECORD_STATE, value1, value2, text);
    if (state == 2) {
      // The three variables are passed by reference to both requests, so they are cleared to keep
      // the first answer out of the second request.
      value1 = value2 = 0;
      text.clear();
      CamControl::DoMemoryRequest(base, Cam().gCommandPort, REQ_WRITE_INFO_TEXTS, value1, value2, text);
    }
  });
  Step_([&] {
    // In live mode the record memory is prepared for the new settings; otherwise the trigger frame
    // is made the current one and then read and shown again.
    if (app.gActionState == ACTION_LIVE) {
      CamControl::PrepareRecordMemory(1, base);
    } else {
      Frames().SetActualFrame(v.lngTriggerFrame);
      Frames().ReadAndShowFrame(v.lngTriggerFrame, FC_SHOW_FRAME);
    }
  });
  c.cmdApplyEnabled = true;
  Pump();
}

void TakeGeometry::Form_Unload() { FilesMod().gSetTakeGeoFormOpen = false; }
