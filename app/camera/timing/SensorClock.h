#pragma once

#include <cstdint>

// The sensor-clock module's formulas that the rest of the camera control
// shares.
namespace modSensorClock {

// 2 while double speed is set, else 1: as applied (CamVers.
// bolDoubleSpeedActive) when `applied` is True, as chosen in the setup
// dialog (CamVers.bolDoubleSpeedChosen) when False.
int32_t GetModeFactor(int16_t applied);

}  // namespace modSensorClock
