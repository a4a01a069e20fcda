/*
 * Searches by trial for the loop setting closest to a wanted pixel clock, packs it into a setting
 * word and unpacks such a word again. The request for the active parameter set uses the same
 * search, but keeps the last word and its frequency in Cam().block and searches again only when
 * the set's frequency differs from it.
 */
#include "timing/PixelClock.h"

#include <cmath>

#include "AppState.h"
#include "CamState.h"
#include "conversions/ParameterText.h"
#include "frames/FrameRanges.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "neighbours/SetupDialogs.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr double kReference = 7.3728;     // MHz
constexpr double kLoopFactor = 6.781685;  // M x this < N: the loop above 50 MHz
constexpr double kMaxWanted = 120;
constexpr int32_t kMinN = 21, kMaxN = 130, kMinM = 3, kMaxM = 129;

}  // namespace

int32_t FindPllRegister(double& wanted, double& achieved) {
  if (wanted > kMaxWanted) wanted = kMaxWanted;
  achieved = 1000;
  double bestError = 1000;
  int32_t bestD = 0, bestM = 0, bestN = 0;
  for (int32_t d = 1; d <= 128; d *= 2) {
    const double fmax = kReference / d * kMaxN / kMinM;
    // Larger dividers only lower the highest reachable frequency, so once that is below the best
    // hit and further off than it, no later divider can win. The test against 1000 waits for a
    // first hit.
    if (fmax < achieved && achieved < 1000 && std::fabs(fmax - wanted) > bestError) break;
    for (int32_t n = kMinN; n <= kMaxN; ++n) {
      for (int32_t m = kMinM; m * kLoopFactor < n && m <= kMaxM; ++m) {
        const double f = kReference / d * n / m;
        const double error = std::fabs(f - wanted);
        // f falls as m grows, so from here on the row only moves further below the wish.
        if (f < achieved && error > bestError) break;
        if (error < bestError) {
          achieved = f;
          bestError = error;
          bestD = d, bestM = m, bestN = n;
        }
      }
    }
  }
  // No candidate at all (a wanted frequency far below zero) gives no word.
  if (bestD == 0 || bestD > 128) return 0;
  // M - 2 and N - 3 reach at most 127, so no field carries into the next. Divider 1, M 3 and N 21
  // give 0x400000 + 0 + 1 + 18 x 1024 = 0x404801, which PllBitsToFrequency turns back into 51.6096
  // MHz.
  return PLL_WORD_BASE + DividerToPllBits(bestD) + (bestM - 2) + (bestN - 3) * 1024;
}

int32_t DividerToPllBits(int32_t divider) {
  int32_t bits = 0;
  for (int32_t d = 1; d <= 128; d *= 2, bits += 128) {
    if (d == divider) return bits;
  }
  return 0;
}

double PllBitsToFrequency(int32_t word, int16_t round) {
  const int32_t m = word & 0x7F;
  const int32_t p = (word >> 7) & 0x7;
  const int32_t n = (word >> 10) & 0x7F;
  const double f = 2.0 / std::pow(2.0, p) * (n + 3) / (m + 2) * (kReference / 2);
  return round != 0 ? vb::Round(f * 100) / 100 : f;
}

int32_t GetPixelClockText(int32_t& cameraType) {
  auto& cam = Cam();
  auto& block = cam.block;
  const int16_t base = KGRAB::GetCamParSetBase();
  double f = App().gaCamPar(base, CP_ActPixelFreq);
  if (f < 1 || f > 100) f = cam.gdblPixelClock;
  if (cameraType == 4 || cameraType == 5) return vb::CLng(f * 1000);

  if (block.dblPixelClockMHz != f) {
    double achieved = 0;
    block.lngPixelClockRegister = FindPllRegister(f, achieved);
    block.dblPixelClockMHz = achieved;
  }
  // The set receives the achieved frequency, not the wish, so that the exact comparison above can
  // match on the next call.
  App().gaCamPar(base, CP_ActPixelFreq) = block.dblPixelClockMHz;
  if ((App().gLogFlags & LOG_CAMERA_REQUEST) != 0) {
    Setup().SetPixelClockLabel("pixelclock = " + LocaleNumberText(vb::Round(block.dblPixelClockMHz, 2)) + " Mhz");
  }
  return block.lngPixelClockRegister != 0 ? block.lngPixelClockRegister + PLL_SEND_BIT : 0;
}

}  // namespace CamControl
