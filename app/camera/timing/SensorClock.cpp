#include "timing/SensorClock.h"

#include "CamState.h"

namespace modSensorClock {

int32_t GetModeFactor(int16_t applied) {
  const auto& vers = Cam().CamVers;
  const int16_t doubleSpeed = applied != 0 ? vers.bolDoubleSpeedActive : vers.bolDoubleSpeedChosen;
  return doubleSpeed != 0 ? 2 : 1;
}

}  // namespace modSensorClock
