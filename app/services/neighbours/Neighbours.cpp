/*
 * Looks up one shared table of slots on each accessor call, so a reference kept across an install
 * or unseat still names the earlier object.
 */
#include "Neighbours.h"

#include "neighbours/CameraControl.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/PictureView.h"
#include "neighbours/ProfileWindow.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"

namespace {

Neighbours& Installed() {
  static Neighbours neighbours;
  return neighbours;
}

template <typename T>
T& OrDefault(T* installed) {
  // One fallback per interface type outlives the call and keeps its state: with no picture
  // installed, SetViewZoom(2.0) makes a later ViewZoom() return 2.0.
  static T fallback;
  return installed != nullptr ? *installed : fallback;
}

}  // namespace

CameraControl& Camera() { return OrDefault(Installed().camera); }
MainWindow& Main() { return OrDefault(Installed().main); }
TriggerDialog& Trigger() { return OrDefault(Installed().trigger); }
RecordingFiles& Files() { return OrDefault(Installed().files); }
FrameReadout& Frames() { return OrDefault(Installed().frames); }
SetupDialogs& Setup() { return OrDefault(Installed().setup); }
IPictureView& Picture() { return OrDefault(Installed().picture); }
ServiceTools& Service() { return OrDefault(Installed().service); }
ProfileWindow& Profile() { return OrDefault(Installed().profile); }

// Overwrites the whole table, so a null picture here also drops one seated earlier.
void InstallNeighbours(const Neighbours& neighbours) { Installed() = neighbours; }

void SeatPicture(IPictureView& picture) {
  if (Installed().picture == nullptr) Installed().picture = &picture;
}

void UnseatPicture(const IPictureView& picture) {
  // The address check keeps a control that was never seated from emptying another's slot.
  if (Installed().picture == &picture) Installed().picture = nullptr;
}
