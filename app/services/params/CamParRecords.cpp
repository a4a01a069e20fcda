/*
 * Moves camera parameter sets between the shared table gaCamPar and one fixed record per camera
 * type, and derives frame-rate ranges and recording times from the camera's timing. Values go from
 * the table, through a refit to the clock limit, into gaCamParRecords, and come back limited
 * before WriteSettings puts them in the camera file. A type and a mode select a table column
 * through gaCamParSetIndex. The records must be built before shutter options or limits are stored,
 * because both take values from gaCamParRecords.
 */
#include "CamParRecords.h"

#include <cmath>

#include "AppState.h"
#include "grabber/GrabberParams.h"
#include "neighbours/CameraControl.h"
#include "neighbours/Neighbours.h"
#include "neighbours/SetupDialogs.h"
#include "params/CalculateFrameRates.h"
#include "params/SettingsFile.h"
#include "texts/Formatting.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace KGRAB {

namespace {

using CalculateFrameRates::ClampLong;

constexpr int32_t kTimingParam = 64;
constexpr int16_t kTimingNearest = 4;    // the window's frame-rate range
constexpr int16_t kTimingGivenRate = 5;  // the frame rate given
constexpr double kFallbackFrameRate = 500;

// Turns type t and mode m into a table column after checking both against the index. Slot 0 of a
// type holds its number of sets, as WriteSettings reads it, so modes count from 1.
int16_t Column(int16_t t, int16_t m) {
  const auto& index = App().gaCamParSetIndex;
  if (t < 0 || t >= static_cast<int16_t>(index.size()) || m < 0 || m >= AppState::SET_INDEX_ROW) {
    throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE);
  }
  return index[t][m];
}

// The user-defined set of type t, when it may be edited.
bool UserDefinedColumn(int16_t t, int16_t& column) {
  // The column is filled in even when the result is false; a type outside the index throws instead
  // of returning false.
  column = Column(t, 1);
  return App().gaCamPar(column, CP_UserDefined) == 1;
}

int32_t Whole(int16_t column, int row) { return vb::CLng(App().gaCamPar(column, row)); }

CameraControl::SensorTimingResult Timing(int16_t mode, double frameRate, int32_t lineLen, int32_t numLin,
                                         int32_t timingParam, bool centre) {
  CameraControl::SensorTimingRequest request;
  request.frameRate = frameRate;
  request.lineLen = lineLen;
  request.numLin = numLin;
  request.timingParam = timingParam;
  request.centre = centre;
  request.cameraType = Camera().CameraType();
  return Camera().CalcSensorTiming(mode, request);
}

// Each limit belongs to the next profile: 100 gives 0, 101 and 240 give 1, 241 gives 2, 641 gives
// 3.
int32_t QKxxxxProfileOf(int32_t lineLen) {
  if (lineLen < 101) return 0;
  if (lineLen < 241) return 1;
  if (lineLen < 641) return 2;
  return 3;
}

}  // namespace

// Leaves lngWantedX, lngWantedY and lngEnteredFrameRate as they are, so the dialog's editing state
// survives when a record is filled again.
void GetCamParRecord(CamParRecord& record, int16_t t, int16_t m) {
  int16_t c = Column(t, m);
  const CamParTable& par = App().gaCamPar;
  record.lngFrameLeft = Whole(c, CP_FrameLeft);
  record.lngFrameTop = Whole(c, CP_FrameTop);
  record.lngLineLen = Whole(c, CP_LineLen);
  record.lngNumLin = Whole(c, CP_NumLin);
  // The display sizes are scaled from the two fields just read, so these lines must stay below
  // them.
  record.lngDisplayLineLen = MulScaleX(record.lngLineLen);
  record.lngDisplayNumLin = MulScaleY(record.lngNumLin);
  record.dblSensorFreq = par(c, CP_ActSensorFreq);
  record.lngFrameRate = Whole(c, CP_FrameRate);
  // Keeps the fraction that lngFrameRate loses: a table value of 499.6 gives 500 there and 499.6
  // here.
  record.dblExactFrameRate = par(c, CP_FrameRate);
  record.bolCenterRoi = vb::ToVbBool(par(c, CP_Center_region_of_interest) == 1);
  record.bolFixedGeometry = vb::ToVbBool(par(c, CP_Fixed_Frame_Geometry) == 1);
  record.lngExposure = Whole(c, CP_Photo);
  record.lngExposureLow = Whole(c, CP_PhotoLow);
  record.intUseMaxShutter = vb::CInt(par(c, CP_UseMaxShutter));
  record.intUseLowLight = vb::CInt(par(c, CP_UseLowLight));
  record.lngTimingParam = kTimingParam;
  record.lngMaxFixFrameRate = Whole(c, CP_MaxFixFrameRate);
  record.lngFixFrameRateMaxY = Whole(c, CP_FixFrameRateMaxY);
}

// Compares the rounded rate, as FitGeometryToClock does, so both agree at the border: with a limit
// of 1000, a rate of 1000.4 still counts as within.
bool IsGeometryWithinClock(const SetKey& key) {
  return Whole(Column(key.t, key.m), CP_FrameRate) <= GetClockBaseScaled();
}

// Does not test CP_UserDefined itself; BuildCamParRecords does so before calling it.
void FitGeometryToClock(const SetKey& key) {
  CamParRecord record;
  GetCamParRecord(record, key.t, key.m);
  int32_t limit = GetClockBaseScaled();
  if (record.lngFrameRate <= limit) return;
  CalcParamRecord(record, record, limit);
  // Only the fitted whole rate returns to the table; the fitted line length and sensor frequency
  // end with the local record.
  App().gaCamPar(Column(key.t, key.m), CP_FrameRate) = record.lngFrameRate;
}

void CalcParamRecord(CamParRecord& out, const CamParRecord& in, int32_t frameRate) {
  // Working on a copy lets out and in be the same record, as FitGeometryToClock passes them, and
  // leaves out untouched if the timing throws.
  CamParRecord result = in;
  CameraControl::SensorTimingResult fit =
      Timing(kTimingGivenRate, frameRate, in.lngLineLen, in.lngNumLin, in.lngTimingParam, in.bolCenterRoi != 0);
  result.lngLineLen = fit.lineLen;
  result.lngDisplayLineLen = MulScaleX(fit.lineLen);
  // Camera type 7 keeps the sensor frequency of the input; type group 1 takes the camera's fixed
  // one, and the others take the fitted one.
  if (Camera().CameraType() != 7) {
    result.dblSensorFreq = Camera().TypeGroup() == 1 ? Camera().FixedSensorFrequency() : fit.sensorFreq;
  }
  result.lngFrameRate = vb::CLng(fit.frameRate);
  result.dblExactFrameRate = fit.frameRate;
  out = result;
}

// Types whose set is not user-defined keep whatever their record held before. The loop ends at the
// shorter of the type count and the record array.
void BuildCamParRecords() {
  AppState& app = App();
  for (int16_t t = 0; t < app.gintCamTypeCount && t < static_cast<int16_t>(app.gaCamParRecords.size()); ++t) {
    int16_t column = 0;
    if (!UserDefinedColumn(t, column)) continue;
    SetKey key{t, 1};
    // The refit changes the table, so it must come before the record is read, or the record would
    // keep the rate above the limit.
    if (!IsGeometryWithinClock(key)) FitGeometryToClock(key);
    GetCamParRecord(app.gaCamParRecords[t], t, 1);
  }
}

void CalcRoiTiming(int32_t width, int32_t height, int32_t& minRate, int32_t& maxRate, int16_t bolUseGiven,
                   int32_t timingParameter) {
  // A zero flag replaces the caller's width and height by the camera's image size.
  if (bolUseGiven == 0) {
    width = Camera().ImageWidth();
    height = Camera().ImageHeight();
  }
  minRate = vb::CLng(Timing(kTimingNearest, 0, width, height, timingParameter, false).frameRate);
  int32_t limit = GetClockBaseScaled();
  // The upper rate is what the camera reaches when asked for the clock limit; rounding or the fit
  // may still exceed that limit, hence the cut after it.
  maxRate = vb::CLng(Timing(kTimingGivenRate, limit, width, height, timingParameter, false).frameRate);
  if (maxRate > limit) maxRate = limit;
  // Keeps the range from being empty: a lower rate of 1200 with an upper rate of 1000 becomes 999
  // to 1000.
  if (maxRate <= minRate) minRate = maxRate - 1;
}

// Returns the upper rate as far as it was computed: 0 if the timing fails before it is set, the
// full value if only a later dialog call throws a VbError.
int32_t UpdateRoiTiming(const CamParRecord& record, int16_t index) {
  (void)index;
  int32_t minRate = 0, maxRate = 0;
  try {
    // The fixed-geometry flag chooses the window: the record's own when it is set, otherwise the
    // camera's image size.
    CalcRoiTiming(record.lngLineLen, record.lngNumLin, minRate, maxRate, record.bolFixedGeometry,
                  record.lngTimingParam);
    if (Camera().CameraType() == 3 && minRate < 50) minRate = 50;
    if (Camera().CameraType() == 4 && minRate < 25) minRate = 25;
    Setup().SetFrameRateSliderMin(0);
    Setup().SetFrameRateSliderMin(minRate);
    Setup().SetFrameRateSliderMax(maxRate);
    Setup().setlblMaxCaption();
  } catch (const vb::VbError&) {
    // the range stays as far as it was set
  }
  return maxRate;
}

// Copies the edge and sync choices from the application state into the table only; writing the
// file is left to the caller.
void StoreEdgeSettings(int16_t t) {
  AppState& app = App();
  int16_t c = 0;
  if (!UserDefinedColumn(t, c)) return;
  app.gaCamPar(c, CP_TriggerEdge) = app.gTriggerEdge;
  app.gaCamPar(c, CP_SyncInEdge) = app.gSyncInEdge;
  app.gaCamPar(c, CP_SyncInEnabled) = app.gSyncInEnabled;
  app.gaCamPar(c, CP_ArmOutSelected) = app.gArmOutSelected;
}

void StoreShutterOptions(const CamParRecord& record, int16_t t) {
  AppState& app = App();
  int16_t c = 0;
  if (!UserDefinedColumn(t, c)) return;
  app.gaCamPar(c, CP_UseMaxShutter) = Setup().MaxShutterCheckBox();
  app.gaCamPar(c, CP_UseLowLight) = Setup().LowLightCheckBox();
  // Read back from the table, so the check box just stored decides which exposure is limited and
  // written. The exposure of the other light mode keeps its table value.
  bool lowLight = app.gaCamPar(c, CP_UseLowLight) == 1;
  int32_t exposure = lowLight ? record.lngExposureLow : record.lngExposure;
  StoreExposureLimited(t, exposure, app.gaCamParRecords.at(t).lngNumLin, lowLight);
}

// Returns the limited value even when the set is not user-defined and nothing is stored.
int32_t StoreExposureLimited(int16_t t, int32_t exposure, int32_t maxLines, bool bolLowLight) {
  int32_t lower = 1;
  // In type group 1 the upper bound is the exposure itself, so it passes unchanged; even 0 does,
  // because ClampLong swaps 1 and 0. Otherwise 700 becomes 500 in low light, or is cut to maxLines
  // without it.
  int32_t upper = Camera().TypeGroup() == 1 ? exposure : (bolLowLight ? 500 : maxLines);
  int32_t value = ClampLong(lower, exposure, upper);
  int16_t c = 0;
  if (UserDefinedColumn(t, c)) App().gaCamPar(c, bolLowLight ? CP_PhotoLow : CP_Photo) = value;
  return value;
}

void StoreShutterOptionsAll(bool bolSave) {
  AppState& app = App();
  for (int16_t t = 0; t < app.gintCamTypeCount && t < static_cast<int16_t>(app.gaCamParRecords.size()); ++t) {
    StoreShutterOptions(app.gaCamParRecords[t], t);
  }
  // One write after the loop covers all types, instead of a rewrite of the file for each.
  if (bolSave) WriteSettings(app.gstrCamFile);
}

// Writes the record back to the table with its window, rate and exposures limited. Line length and
// left edge come from the kept record, the other record values from the argument;
// CheckFrameRateLimitsAndSave passes the kept record itself, so there both are the same object.
void CheckFrameRateLimits(const CamParRecord& record, int16_t t) {
  AppState& app = App();
  int16_t c = 0;
  if (!UserDefinedColumn(t, c)) return;
  CamParTable& par = app.gaCamPar;
  const CamParRecord& kept = app.gaCamParRecords.at(t);
  CameraControl& camera = Camera();

  // ClampLong needs variables for its bounds and may swap them, so lo and hi are set afresh before
  // each use.
  int32_t lo = camera.MinImageSize(0), hi = camera.ImageWidth();
  int32_t lineLen = ClampLong(lo, kept.lngLineLen, hi);
  par(c, CP_LineLen) = lineLen;
  lo = camera.MinImageSize(1), hi = camera.ImageHeight();
  par(c, CP_NumLin) = ClampLong(lo, record.lngNumLin, hi);
  par(c, CP_ActSensorFreq) = record.dblSensorFreq;

  // The largest left edge still keeps the displayed window inside the sensor limit: a limit of
  // 1280 and a display length of 640 allow 0 to 640.
  lo = 0, hi = camera.ImageWidthLimit() - record.lngDisplayLineLen;
  par(c, CP_FrameLeft) = camera.AlignImageWidth(ClampLong(lo, kept.lngFrameLeft, hi));
  lo = 0, hi = camera.ImageHeightLimit() - record.lngDisplayNumLin;
  int32_t top = ClampLong(lo, record.lngFrameTop, hi);
  // A step below 1 would break the division, so it is raised to 1. The top edge is rounded down to
  // a multiple of the step: 103 with step 4 gives 100.
  int32_t step = std::max(camera.VerticalStep(), 1);
  par(c, CP_FrameTop) = static_cast<double>(top / step * step);

  lo = Setup().MinFreq(t), hi = Setup().MaxFreq(t);
  par(c, CP_FrameRate) = ClampLong(lo, record.lngFrameRate, hi);

  if (camera.TypeGroup() == 1) {
    par(c, CP_Photo) = record.lngExposure;
    par(c, CP_PhotoLow) = record.lngExposureLow;
  } else {
    // Outside type group 1 an exposure may not exceed the number of lines: 600 with 480 lines is
    // stored as 480.
    lo = 1, hi = record.lngNumLin;
    par(c, CP_Photo) = ClampLong(lo, record.lngExposure, hi);
    lo = 1, hi = record.lngNumLin;
    par(c, CP_PhotoLow) = ClampLong(lo, record.lngExposureLow, hi);
  }
  par(c, CP_UseMaxShutter) = Setup().MaxShutterCheckBox();
  par(c, CP_UseLowLight) = Setup().LowLightCheckBox();
  // Uses the limited line length, so the profile matches the CP_LineLen stored above.
  par(c, CP_QKxxxxProfile) = QKxxxxProfileOf(lineLen);
  par(c, CP_Center_region_of_interest) = record.bolCenterRoi != 0 ? 1 : 0;
  par(c, CP_Fixed_Frame_Geometry) = record.bolFixedGeometry != 0 ? 1 : 0;
  par(c, CP_FixFrameRateMaxY) = record.lngFixFrameRateMaxY;
  par(c, CP_MaxFixFrameRate) = record.lngMaxFixFrameRate;
}

void CheckFrameRateLimitsAndSave() {
  AppState& app = App();
  // Without a change neither the table nor the file is touched. The flag is cleared last, so an
  // exception on the way leaves it set.
  if (app.gbolCamParChanged == 0) return;
  for (int16_t t = 0; t < app.gintCamTypeCount && t < static_cast<int16_t>(app.gaCamParRecords.size()); ++t) {
    CheckFrameRateLimits(app.gaCamParRecords[t], t);
  }
  WriteSettings(app.gstrCamFile);
  app.gbolCamParChanged = 0;
}

// Divides the pixels that fit into free memory by the pixels recorded per second. A capacity of
// 1536000000 pixels at 500 frames of 640 by 480 lasts 10 seconds.
double CalcRecordingSeconds(double frameRate, int32_t lineLen, int32_t numLines) {
  double seconds = 0;
  try {
    int32_t units = vb::CLng(Camera().GetFreeMemoryUnits());
    // Only whole groups of 8 units count: 1003 units are taken as 1000.
    double capacity = static_cast<double>(units / 8 * 8) * Camera().PixelsPerMemUnit();
    double rate = frameRate > 0 ? frameRate : kFallbackFrameRate;
    double pixelsPerSecond = vb::Round(rate * lineLen * numLines);
    // Reached when the line length or line count is 0; the handler below catches it and the result
    // stays 0.
    if (pixelsPerSecond == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO);
    seconds = capacity / pixelsPerSecond;
    // Long times are shown in whole seconds, shorter ones with one decimal: 612.4 gives 612, 12.34
    // gives 12.3.
    if (seconds >= 500) {
      seconds = vb::Round(seconds);
    } else if (seconds > 0) {
      seconds = vb::Round(seconds, 1);
    }
  } catch (const vb::VbError&) {
    // errors leave the seconds as far as they were computed
  }
  return seconds;
}

void ShowSensorParamText(int16_t t, int16_t m, bool bolFromRecord, const CamParRecord& record) {
  double rate;
  int32_t lineLen, numLines;
  if (bolFromRecord) {
    // The frame rate the dialog shows and the operator types; the exact rate
    // is only renewed when the record is refitted.
    rate = record.lngFrameRate;
    lineLen = record.lngLineLen;
    numLines = record.lngNumLin;
  } else {
    // Reads the table directly, so the rate keeps its fraction here, while the record branch uses
    // the whole rate.
    int16_t c = Column(t, m);
    rate = App().gaCamPar(c, CP_FrameRate);
    lineLen = Whole(c, CP_LineLen);
    numLines = Whole(c, CP_NumLin);
  }
  // Str puts a blank in the sign's place before a positive number; LTrim removes it.
  Setup().SetRecordingTimeText(vb::LTrim(vb::Str(CalcRecordingSeconds(rate, lineLen, numLines))));
}

}  // namespace KGRAB
