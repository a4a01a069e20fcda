#pragma once

#include <cstdint>

// Product rules about what the connected camera's firmware can do, one
// parameterless gate each, answered from CamVers (type, version numbers,
// option flags) and the "DoubleSpeed" switch. True -1, False 0.
// User-interface thread only.
namespace CamControl {

int16_t HasFirmwareFeature1();
int16_t HasFirmwareFeature2();
int16_t HasFirmwareFeature3();
int16_t HasFirmwareFeature4();  // needs option SB
int16_t HasFirmwareFeature5();  // needs option SD
int16_t HasFirmwareFeature6();  // needs option PR
int16_t HasFirmwareFeature7();  // needs the "DoubleSpeed" switch
int16_t HasFirmwareFeature8();

}  // namespace CamControl
