/*
 * Adapts the camera control's state and procedures to the CameraControl interface that the
 * application services call. The object has no state of its own: the getters read Cam() or App()
 * afresh on each call, and the setters write straight into Cam().CamVers, so a change made
 * elsewhere shows at the next call. Geometry, serial channel, gain and timing requests are
 * forwarded to the CamControl procedures and modSensorClock. A vb::VbError is turned into a
 * fallback value in CalcSensorTiming, AlignImageWidth and GetFreeMemoryUnits; from the other
 * methods it would reach the caller.
 */
#include "CamControlServices.h"

#include "AppState.h"
#include "CamState.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "conversions/GainConversion.h"
#include "conversions/GeometryFit.h"
#include "frames/FrameRanges.h"
#include "ident/CameraHelpers.h"
#include "state/ImageGeometry.h"
#include "timing/SensorClock.h"
#include "timing/SensorTimingRecord.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace {

// The mask keeps the index within 0 to 3 whatever gFrameSource holds: 5 picks entry 1, for
// example. FrameSourceSteps masks the same way, so both read the same source.
const FrameSourceParams& SourceParams() {
  const auto& vers = Cam().CamVers;
  return vers.gaFrameSourceParams[static_cast<size_t>(vers.gFrameSource & 3)];
}

}  // namespace

void CamControlServices::SetCameraName(const std::string& name) { Cam().CamVers.strCameraName = name; }

std::string CamControlServices::CameraName() const { return Cam().CamVers.strCameraName; }

int32_t CamControlServices::FrameSourceColorMode() const { return SourceParams().colorMode; }

CameraControl::ScaleSteps CamControlServices::FrameSourceSteps() const {
  const auto& vers = Cam().CamVers;
  const auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
  // Steps below 1 are raised to 1, so a caller may divide by them: a stored pair 0, 2 comes back
  // as 1, 2.
  return {steps[0] < 1 ? 1 : steps[0], steps[1] < 1 ? 1 : steps[1]};
}

int32_t CamControlServices::EndFrameNumber() const { return Cam().CamVers.lngEndFrameNumber; }

int32_t CamControlServices::TrailerCount() const { return Cam().CamVers.lngTrailerCount; }

void CamControlServices::SetTrailerCount(int32_t frames) { Cam().CamVers.lngTrailerCount = frames; }

int32_t CamControlServices::FramesBeforeTrigger() const { return Cam().CamVers.lngFramesBeforeTrigger; }

void CamControlServices::SetFramesBeforeTrigger(int32_t frames) { Cam().CamVers.lngFramesBeforeTrigger = frames; }

int32_t CamControlServices::CameraType() const { return Cam().CamVers.CameraType; }

int32_t CamControlServices::TypeGroup() const { return Cam().CamVers.lngTypeGroup; }

// A camera of type group 1 keeps the sensor frequency of the set in force.
double CamControlServices::FixedSensorFrequency() const {
  return App().gaCamPar(KGRAB::GetCamParSetBase(), CP_ActSensorFreq);
}

int16_t CamControlServices::CommandPort() const { return Cam().gCommandPort; }

// The CamControl:: prefix is needed here and in the forwarders below: without it the name would
// find this member again and the call would recurse without end.
void CamControlServices::CloseCameraLinkSerial(int16_t port) { CamControl::CloseCameraLinkSerial(port); }

void CamControlServices::InitCameraLinkSerial(int16_t port) { CamControl::InitCameraLinkSerial(port); }

// Request number 0 goes with every command sent this way. The result code is not handed on;
// SendString also records a failure in Cam().gLastSerialError.
void CamControlServices::SendString(int16_t port, const std::string& command) {
  CamControl::SendString(port, command, 0);
}

int32_t CamControlServices::NumLin() const { return Cam().glngNumLin; }

int32_t CamControlServices::GetModeFactor(bool applied) const {
  return modSensorClock::GetModeFactor(vb::ToVbBool(applied));
}

// The timing fit of the parameter records: the timing parameter is the
// record's data width; a fit that cannot be computed leaves the request.
CameraControl::SensorTimingResult CamControlServices::CalcSensorTiming(int16_t mode,
                                                                       const SensorTimingRequest& request) {
  // The record carries both the input and the output: the fit reads the fields filled here and
  // leaves its results in the ones returned below.
  SensorTimingRecord record;
  record.dblFrameRate = request.frameRate;
  record.lngLineLen = request.lineLen;
  record.lngNumLin = request.numLin;
  record.lngDataWidth = request.timingParam;
  record.bolFixedLines = vb::ToVbBool(request.fixedLines);
  record.lngCameraType = request.cameraType;
  try {
    modSensorClock::FitFrameTiming(mode, record);
  } catch (const vb::VbError&) {
    // The qualified name calls the base class's version directly, where a plain call would come
    // back to this override. It works from the untouched request, so nothing a broken-off fit left
    // in the record is used.
    return CameraControl::CalcSensorTiming(mode, request);
  }
  return {record.lngLineLenUsed, record.lngNumLinResult, record.dblSensorClock, record.dblFrameRateResult};
}

int32_t CamControlServices::MinImageSize(int16_t axis) const {
  return CamControl::AccessMinImageSize(CamControl::GEOMETRY_STEPS, axis, 0);
}

int32_t CamControlServices::ImageWidth() const { return CamControl::AccessImageWidth(CamControl::GEOMETRY_STEPS, 0); }

int32_t CamControlServices::ImageHeight() const { return CamControl::AccessImageHeight(CamControl::GEOMETRY_STEPS, 0); }

// Differs from ImageWidth in the selector alone: GEOMETRY_MAXIMUM in place of GEOMETRY_STEPS. The
// two height methods are paired in the same way.
int32_t CamControlServices::ImageWidthLimit() const {
  return CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0);
}

int32_t CamControlServices::ImageHeightLimit() const {
  return CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0);
}

int32_t CamControlServices::AlignImageWidth(int32_t left) const {
  try {
    return CamControl::AlignImageWidth(left, 0);
  } catch (const vb::VbError&) {
    // A width that cannot be aligned goes back unchanged, so the result is not proof of alignment.
    return left;
  }
}

int32_t CamControlServices::VerticalStep() const {
  return CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 1, 0);
}

double CamControlServices::GetFreeMemoryUnits() const {
  try {
    return CamControl::GetFreeMemoryUnits();
  } catch (const vb::VbError&) {
    // A failed query reads as no free memory; the caller cannot tell the two apart.
    return 0;
  }
}

int32_t CamControlServices::PixelsPerMemUnit() const { return Cam().gPixelsPerMemUnit; }

// The stored flags are VB Booleans, with True as -1, so they are tested against 0 and not against
// 1.
bool CamControlServices::IrigB() const { return Cam().CamVers.bolIrigB != 0; }

double CamControlServices::TriggerTime() const { return Cam().CamVers.dblTriggerTime; }

double CamControlServices::RecordStartTime() const { return Cam().CamVers.dblRecordStartTime; }

int32_t CamControlServices::RecordPhase() const { return Cam().CamVers.lngRecordPhase; }

int32_t CamControlServices::FramesPerSequence() const { return Cam().CamVers.lngFramesPerSequence; }

bool CamControlServices::LastFrameFlag() const { return Cam().CamVers.bolLastFrameFlag != 0; }

bool CamControlServices::AutoSaveToSd() const { return Cam().CamVers.bolAutoSaveToSd != 0; }

int32_t CamControlServices::LineLen() const { return Cam().glngLineLen; }

std::string CamControlServices::GetBinningSuffix() const {
  // Taken through FrameSourceSteps so that the suffix is built from steps of at least 1.
  const ScaleSteps steps = FrameSourceSteps();
  return CamControl::GetBinningSuffix(steps.x, steps.y);
}

double CamControlServices::ConvertGain(double totalGain) const {
  // The conversion takes a 16-bit whole number, so a fraction in totalGain does not reach it. The
  // local factor starts at 0 and is dropped afterwards; the answer is the function's return value.
  int16_t reg = vb::CInt(totalGain);
  double factor = 0;
  return CamControl::ConvertGain(CamControl::GAIN_TO_FACTOR, reg, factor);
}
