#pragma once

#include <cstdint>
#include <vector>

// The camera profile (working set) of camera types 1 to 5: the binary block
// ":w" answers with every setting the camera runs with (amplifier values,
// clocks, fifteen mode registers, nine memory registers; big-endian),
// decoded into the profile arrays of CamState (the mode registers into the
// register shadow) and into a parameter set of gaCamPar, with the block and
// its command form logged. User-interface thread only.
namespace CamControl {

// Layout of the block.
inline constexpr int PROFILE_AMP_OFFSET = 0;      // 8 bytes: ":a1" .. ":a8"
inline constexpr int PROFILE_CLOCK1_OFFSET = 8;   // 3 bytes: pixel clock
inline constexpr int PROFILE_CLOCK2_OFFSET = 11;  // 3 bytes: sensor clock
inline constexpr int PROFILE_REGISTER_BASE = 12;  // register n at 12 + 2n, n = 1 .. 15
inline constexpr int PROFILE_MEMORY_OFFSET = 44;  // ":R1", then ":R20" .. ":R3C", 4 bytes each
inline constexpr int PROFILE_MIN_LENGTH = 64;     // types 1 to 3
inline constexpr int PROFILE_MIN_LENGTH_TG1 = 76; // types 4 and 5

// Decodes the first `length` bytes of the profile into parameter set `set`
// (`modeReply` and `modeLength`: the reply of the correction-mode query
// ":Dcs00" of types 4 and 5). A block shorter than the minimum is reported
// in a message box and decoded as far as it goes; values beyond it keep
// their contents. A statement that fails is skipped. Returns 0.
int32_t ParseCameraProfile(const std::vector<uint8_t>& profile, const std::vector<uint8_t>& modeReply,
                           int32_t length, int32_t modeLength, int16_t set);

// The parameter set whose "UseMaxShutter" pairs with set `base`: element
// (base, 1) of gaCamParSetIndex for bases 0 and 1, (base - 2, 2) for 2
// and 3.
int16_t PairedShutterSet(int16_t base);

}  // namespace CamControl
