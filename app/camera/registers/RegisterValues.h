#pragma once

#include <cstdint>
#include <string>

#include "requests/CommandList.h"

// The register values and single commands that the settings requests are
// made of, computed from a parameter set of gaCamPar (`set` is its base),
// the trigger mirrors and CamVers: the mode registers 6, 7 and f, the gain's
// amplifier values, the exposure and black-level commands, the window of the
// settings write, and the register words of type 6 and 7 cameras. A value
// that does not fit its type fails with VbError 6 (the dispatcher skips that
// step). User-interface thread only.
namespace CamControl {

// True (-1) when UseLowLight of the set is exactly 1.
int16_t IsLowLightMode(int16_t set);
// UseLowLight of the set becomes 0.
void ClearLowLight(int16_t set);

// The exposure command: ":t" + 6 hex digits (types 6, 7), ":R34" + 7 (type
// group 1, times the double-speed factor), else ":r2" + 3.
std::string BuildTimingCommand(int16_t set);
// The black-level command: ":B" + 2 hex digits (types 6, 7), else ":a" +
// the black-level register + 2 hex digits (the register table's entry of
// that register takes the value).
std::string BuildAmplifierCommand(int16_t set);
// 6 for camera types 3 and 5, else 5.
int16_t GetBlackLevelRegister();

// Op 1: the gain's bits into rf (type 3) or r7 and the amplifier values a2
// and a8 (other types); 1 when a2 and a8 were set, else 0. Op 0: the gain
// (1 to 8, 16 on type 3) from rf, r7 and the a2 given, into `gain`; 0.
int32_t MapGainToRegisters(int32_t op, int16_t& gain, int16_t& a2, int16_t& a8, int16_t& r7, int16_t& rf);
// The register-table entry of `reg` brought to the gain factor's range (a
// value of 75 or less belongs to range 2, above to range 1).
int16_t AdjustGainRange(int16_t factor, int16_t reg);
// Register 7: gain bits, data width, test image, column exchange, image
// trigger, trigger edge.
int16_t BuildModeRegister7(int16_t set);

// The ":m" writes of every flagged register of gaVymarRegisters, in index
// order, into list entries from `index` on; count receives the new index.
void BuildVymarRegisterCommands(int16_t& count, CommandList& list, int16_t& index);
// ":m" + the index as one hex digit + the register copy as 8.
std::string BuildVymarRegisterWrite(int16_t index);

// ":r" + the register as one hex digit (as the command set writes it: upper
// case but for "d" and "f") + the value as 3 hex digits.
std::string BuildRegisterCommand(int16_t reg, int32_t value);

// The values every request computes first: register 6 (all requests) and,
// for the settings write, gain, frame rate, trigger mode, external trigger,
// IRIG-B and mode f (301, 305, 316, 318, 328, 329, 335), register f with
// the gain's bits and the amplifier values.
struct RequestValues {
  int16_t r6 = 0;
  int16_t rf = 0;
  int16_t a2 = 0;
  int16_t a8 = 0;
  int16_t r7Gain = 0;      // the gain's bits of register 7
  int32_t gainResult = 0;  // 1: a2 and a8 hold amplifier values; 0: the gain is in rf
  bool haveRf = false;     // rf and the gain values were computed
};
// Register 6 of the set: 48, +1 for ARMActiveEdge 0, +10 (colour) or +14
// in double speed, +128 in low light outside type group 1.
int16_t BuildModeRegister6(int16_t set);
// Register f of the set without the gain's bits.
int16_t BuildModeRegisterF(int16_t set);
bool RequestNeedsGainValues(int32_t request);

// The window of the settings write, in the units of the window registers:
// left column, top row, width in columns less one, lines less one.
struct WindowValues {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t lines = 0;
};
WindowValues CalcWindowValues(int16_t set);

}  // namespace CamControl
