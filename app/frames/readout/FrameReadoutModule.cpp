/*
 * Answers the FrameReadout interface by forwarding to the CamControl procedures or by reading and
 * writing the shared FramesState record directly. The object holds no data of its own, so whatever
 * is set here is seen at once by the read-out, and the gamma methods check the source number
 * before they index that record.
 */
#include "readout/FrameReadoutModule.h"

#include "filters/GammaCorrection.h"
#include "readout/FrameInformation.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadAndShowFrame.h"
#include "vb/VbNumbers.h"

int32_t FrameReadoutModule::OpenGrabber(const std::string& openText, int32_t deviceNumber, int32_t logCounter) {
  // The namespace qualifier is needed here and in the other forwards of the same name: without it
  // the call would find this method again and recurse without end.
  return CamControl::OpenGrabber(openText, deviceNumber, logCounter);
}

int32_t FrameReadoutModule::CloseGrabber(int32_t deviceNumber, int32_t logCounter) {
  return CamControl::CloseGrabber(deviceNumber, logCounter);
}

intptr_t FrameReadoutModule::SetShownFramePtr(intptr_t address) { return CamControl::SetShownFramePtr(address); }

intptr_t FrameReadoutModule::GetShownFramePtr() const { return CamControl::GetShownFramePtr(); }

void FrameReadoutModule::SetSettingsApplied() { Readout().gbolLiveRestart = vb::VB_TRUE; }

bool FrameReadoutModule::LiveRestartPending() const { return Readout().gbolLiveRestart != 0; }

int32_t FrameReadoutModule::ReadAndShowFrame(int32_t frame, int16_t command) {
  return CamControl::ReadAndShowFrame(frame, command);
}

bool FrameReadoutModule::IsGrabberOpen() const { return CamControl::IsGrabberOpen(); }

bool FrameReadoutModule::GrabberOpenResultOk() const { return CamControl::GrabberOpenResultOk(); }

int32_t FrameReadoutModule::GrabFrame(int16_t command, int32_t deviceNumber) {
  // The 0 is the call site, which GrabFrame uses only as the counter of its log lines.
  return CamControl::GrabFrame(command, deviceNumber, 0);
}

double FrameReadoutModule::CounterToTime(int32_t counter) const { return CamControl::CounterToTime(counter); }

void FrameReadoutModule::SetGrabberReconnected(bool reconnected) {
  // GetGrabBuffer clears this flag before it fetches a frame and returns 0 if the flag is set
  // again by the end.
  Readout().gbolGrabberReconnected = vb::ToVbBool(reconnected);
}

bool FrameReadoutModule::GrabberReconnected() const { return Readout().gbolGrabberReconnected != 0; }

std::string FrameReadoutModule::IIFToHexText(intptr_t address, int32_t labelSwitch) {
  return CamControl::IIFToHexText(address, labelSwitch);
}

namespace {

bool IsSource(int32_t source) { return source >= 0 && source < 4; }

}  // namespace

double FrameReadoutModule::Gamma(int32_t source) const {
  // A source outside 0 to 3 reads as gamma 1.0, and its setter does nothing.
  return IsSource(source) ? Readout().gaGamma[static_cast<size_t>(source)] : 1.0;
}

void FrameReadoutModule::SetGamma(int32_t source, double gamma) {
  // Stores the value alone; the table that CopyGrabbedFrame applies stays as it was until
  // BuildGammaTable runs.
  if (IsSource(source)) Readout().gaGamma[static_cast<size_t>(source)] = gamma;
}

bool FrameReadoutModule::GammaEnabled(int32_t source) const {
  return IsSource(source) && Readout().gaGammaEnabled[static_cast<size_t>(source)] != 0;
}

void FrameReadoutModule::SetGammaEnabled(int32_t source, bool enabled) {
  if (IsSource(source)) Readout().gaGammaEnabled[static_cast<size_t>(source)] = vb::ToVbBool(enabled);
}

void FrameReadoutModule::BuildGammaTable(double gamma, int32_t source) {
  if (!IsSource(source)) return;
  modGammaCorrection::BuildGammaTable(gamma, source);
  Readout().gaGamma[static_cast<size_t>(source)] = gamma;
}

int32_t FrameReadoutModule::ReadFrameRetry(int32_t frame) {
  int32_t sequence = 0;
  // The sequence number is dropped here; callers get only the result code.
  return CamControl::ReadFrameRetry(frame, false, sequence);
}

intptr_t FrameReadoutModule::StoreFrameAddress() const { return Readout().gLastFrameBuffer; }

void FrameReadoutModule::SetStoreFrameAddress(intptr_t address) { Readout().gLastFrameBuffer = address; }

int32_t FrameReadoutModule::LastShownFrame() const { return Readout().gAviFrameInfo.frameNumber; }

// Hands out the record itself, so callers' changes reach the shared state.
AviFrameInfo& FrameReadoutModule::AviFrameInfoRecord() { return Readout().gAviFrameInfo; }
int32_t FrameReadoutModule::ColumnTableByteCount() const { return Readout().processing.correctionByteCount; }
