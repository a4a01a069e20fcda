#pragma once

#include <cstdint>

#include "params/CamParRecord.h"

// The parameter records of the camera setup dialog: filled from the
// user-defined set of each camera type (gaCamPar column gaCamParSetIndex(t,
// 1)), refitted to the camera's clock limit, and written back limited.
namespace KGRAB {

// A parameter set by camera type index t and scan mode m counted from 1.
struct SetKey {
  int16_t t = 0;
  int16_t m = 1;
};

void GetCamParRecord(CamParRecord& record, int16_t t, int16_t m);
bool IsGeometryWithinClock(const SetKey& key);
// Refits a set above the clock limit to the limit.
void FitGeometryToClock(const SetKey& key);
// The sensor timing of `in` at `frameRate` (given rate) into `out`.
void CalcParamRecord(CamParRecord& out, const CamParRecord& in, int32_t frameRate);
// gaCamParRecords for every type whose user-defined set is editable.
void BuildCamParRecords();
// The frame-rate range of a window; minRate always below maxRate.
void CalcRoiTiming(int32_t width, int32_t height, int32_t& minRate, int32_t& maxRate, int16_t bolUseGiven,
                   int32_t timingParameter);
// Sets the setup dialog's frame-rate slider from the record's window and
// returns its upper limit.
int32_t UpdateRoiTiming(const CamParRecord& record, int16_t index);

void StoreEdgeSettings(int16_t t);
void StoreShutterOptions(const CamParRecord& record, int16_t t);
void StoreShutterOptionsAll(bool bolSave);
int32_t StoreExposureLimited(int16_t t, int32_t exposure, int32_t maxLines, bool bolLowLight);
void CheckFrameRateLimits(const CamParRecord& record, int16_t t);
void CheckFrameRateLimitsAndSave();

// Seconds of recording the free camera memory holds; 500 frames per second
// when the rate is 0 or less.
double CalcRecordingSeconds(double frameRate, int32_t lineLen, int32_t numLines);
// Shows the recording time of set {t, m}, or of the record, in the setup
// dialog.
void ShowSensorParamText(int16_t t, int16_t m, bool bolFromRecord, const CamParRecord& record);

}  // namespace KGRAB
