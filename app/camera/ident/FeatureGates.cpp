/*
 * Answers yes-or-no questions about firmware features by comparing the camera's type and version
 * numbers with fixed limits. Each gate reads the record afresh and stores nothing, so an answer
 * holds only for what the record contains at that moment. Features 5, 6 and 8 go by dblVersion2,
 * the other version limits by dblVersion3.
 */
#include "ident/FeatureGates.h"

#include "AppState.h"
#include "CamState.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

const CamVersRecord& Vers() { return Cam().CamVers; }

int16_t Gate(bool value) { return vb::ToVbBool(value); }

}  // namespace

// Only type 3 has a version limit here, and the limit itself does not qualify.
int16_t HasFirmwareFeature1() { return Gate(Vers().CameraType != CAMTYPE_KESTRA3 || Vers().dblVersion3 > 1.21); }

int16_t HasFirmwareFeature2() {
  switch (Vers().CameraType) {
    case CAMTYPE_KESTRA4:
      return Gate(Vers().dblVersion3 >= 2.41);
    case CAMTYPE_KESTRA5:
      return Gate(Vers().dblVersion3 >= 1.41);
    case CAMTYPE_KESTRA6:
    case CAMTYPE_KESTRA7:
      return Gate(true);
    default:
      return Gate(false);
  }
}

// This gate closes with newer firmware: type 4 has the feature up to and including 2.43, type 5
// only below 1.38, the other types whatever their version.
int16_t HasFirmwareFeature3() {
  switch (Vers().CameraType) {
    case CAMTYPE_KESTRA4:
      return Gate(Vers().dblVersion3 <= 2.43);
    case CAMTYPE_KESTRA5:
      return Gate(Vers().dblVersion3 < 1.38);
    default:
      return Gate(true);
  }
}

int16_t HasFirmwareFeature4() {
  // A missing option decides before type and version are looked at.
  if (Vers().bolOptionSB == 0) return Gate(false);
  switch (Vers().CameraType) {
    case CAMTYPE_KESTRA4:
      return Gate(Vers().dblVersion3 >= 1.9);
    case CAMTYPE_KESTRA5:
    case CAMTYPE_KESTRA6:
      return Gate(Vers().dblVersion3 >= 1.38);
    case CAMTYPE_KESTRA7:
      return Gate(true);
    default:
      return Gate(false);
  }
}

int16_t HasFirmwareFeature5() {
  if (Vers().bolOptionSD == 0) return Gate(false);
  const int32_t type = Vers().CameraType;
  return Gate((type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7) && Vers().dblVersion2 >= 4.47);
}

int16_t HasFirmwareFeature6() {
  if (Vers().bolOptionPR == 0) return Gate(false);
  const int32_t type = Vers().CameraType;
  return Gate((type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7) && Vers().dblVersion2 >= 4.66);
}

int16_t HasFirmwareFeature7() {
  // With the application switch off, no firmware version opens the gate.
  if (App().gbolDoubleSpeed == 0) return Gate(false);
  switch (Vers().CameraType) {
    case CAMTYPE_KESTRA4:
      return Gate(Vers().dblVersion3 >= 2.65);
    case CAMTYPE_KESTRA5:
      return Gate(Vers().dblVersion3 >= 1.38);
    default:
      return Gate(false);
  }
}

int16_t HasFirmwareFeature8() { return Gate(Vers().CameraType == CAMTYPE_KESTRA6 && Vers().dblVersion2 > 4.05); }

}  // namespace CamControl
