/*
 * Exports the Bayer conversion as C functions around tables kept for the whole process. SetLUT
 * stores pointers under the lock, and BayerToRGB copies them once before converting, so a later
 * call to SetLUT does not affect a conversion already running. The table bytes themselves are read
 * without the lock.
 */
#include "DnrBayerFilter.h"

#include <mutex>

#include "BayerMosaic.h"

namespace {

// Process-wide state. The caller converts from one thread, but a lock keeps a
// conversion from ever seeing half of a table change.
std::mutex gLock;
// A null red pointer means no table was set yet; SetLUT refuses null, so this state does not
// return.
bayerfilter::ChannelTables gTables{nullptr, nullptr, nullptr};
int32_t gColorCorrection[6] = {};

bayerfilter::ChannelTables CurrentTables() {
  std::lock_guard<std::mutex> hold(gLock);
  if (gTables.red == nullptr) {
    const uint8_t* identity = bayerfilter::IdentityTable();
    return {identity, identity, identity};
  }
  return gTables;
}

}  // namespace

extern "C" int32_t BayerToRGB(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
                              int32_t pattern, int32_t mode) {
  // Arguments are checked in this order, so a bad pattern gives -2 even for an empty frame, which
  // otherwise succeeds untouched.
  if (destination == nullptr || source == nullptr) return -1;
  if (pattern < 0 || pattern > 3) return -2;
  if (width <= 0 || height <= 0) return 0;
  const bayerfilter::ChannelTables tables = CurrentTables();
  if (mode == 0) {
    bayerfilter::ConvertFast(destination, source, static_cast<uint32_t>(width), static_cast<uint32_t>(height), pattern,
                             tables);
  } else {
    bayerfilter::ConvertBilinear(destination, source, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                 pattern, tables);
  }
  return 0;
}

extern "C" int32_t SetColorCorrection(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t c4, int32_t c5) {
  std::lock_guard<std::mutex> hold(gLock);
  const int32_t values[6] = {c0, c1, c2, c3, c4, c5};
  for (int i = 0; i < 6; ++i) gColorCorrection[i] = values[i];
  return 0;
}

extern "C" int32_t SetLUT(const uint8_t* tables, int32_t distance) {
  if (tables == nullptr) return -1;
  std::lock_guard<std::mutex> hold(gLock);
  // Distance 300 puts green at 300 and blue at 600; the wider type keeps the doubling from
  // overflowing on 64-bit platforms.
  gTables = {tables, tables + distance, tables + 2 * static_cast<intptr_t>(distance)};
  return 0;
}
