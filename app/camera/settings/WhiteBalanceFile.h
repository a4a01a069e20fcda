#pragma once

#include <cstdint>

// The white balance of the live camera kept across runs in "BayerWhite.DAT"
// of the data folder: four CR LF lines, a quoted label and a number each
// ("Bayer_start: ",0 / "Bayer_red_factor: ",1.25 / green / blue), the number
// always with a period. The file, the camera source's colour record and the
// camera's own name and white-balance block are kept in step; cameras of
// types 1 and 2 before version 1.89 have no block. User-interface thread
// only.
namespace CamControl {

inline constexpr const char* BAYER_WHITE_FILE = "BayerWhite.DAT";

// For the camera source (0) only: writes the four values to the file and,
// with sendToCamera True on a camera that has the block, sends the block
// (request 303). A step that fails is skipped.
void SaveBayerWhite(int16_t& start, double& red, double& green, double& blue, int32_t source, int16_t sendToCamera);

// Reads the file (start 0 and factors 1.0 for what it does not give),
// limits the factors, stores them in the current frame source's colour
// record and, on a camera with the block while the main window is idle,
// reads the camera's block (request 304) and writes its values back to the
// file. Returns 0.
int16_t LoadBayerWhite(int16_t& start, double& red, double& green, double& blue);

// Each factor below 0.1 becomes 0.1, above 5.0 becomes 5.0.
void LimitWhiteFactors(double& red, double& green, double& blue);

// True when the connected camera keeps a white-balance block.
bool HasWhiteBalanceBlock();

}  // namespace CamControl
