#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The size of a file, the cut-range marks of the frame slider, the frame
// timing entry of the setup dialog and the reading of one registry value.
namespace modGetFileSize {

// Bytes of the file; 0 when it is missing or cannot be opened for reading.
double GetFileSize(const std::string& strPath);

}  // namespace modGetFileSize

namespace modPlay {

// The cut range (either order) as the selection of the frame slider, twice,
// pending events processed after each.
void ShowCutRangeOnSlider();
// Sets the start (0) or end (1) mark: the open file dialog's box always,
// with bolStore also the stored range, the slider, the AVI dialog's box, the
// play dialog's box and the auto-save settings. Returns the frame used
// (raised to the sequence's first frame with bolLimit).
int32_t SetCutRangeMark(int16_t intMark, int32_t lngFrame, bool bolLimit, bool bolStore);

}  // namespace modPlay

namespace CalculateFrameRates {

// The lines the sensor clock allows at that frame rate and line length.
int32_t CalcFrameTiming(int32_t lngFrameRate, int32_t lngLineLen, int32_t lngDataWidth);
// The value limited to dblMin .. dblMax (reversed bounds swapped in the
// caller's variables); not a number gives dblMin.
double ClampDouble(double& dblMin, double dblValue, double& dblMax);

}  // namespace CalculateFrameRates

// One value of the system's settings store, typed as the registry types it.
struct RegistryValue {
  enum Type : uint32_t { REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };
  uint32_t type = REG_SZ;
  std::vector<uint8_t> data;
};

// Read-only access to the system's settings store by root, key and value
// name. Linux has no such store: the system's one holds no key. Tests
// install a store of their own.
class RegistryStore {
 public:
  virtual ~RegistryStore() = default;
  // Empty when the key or the value is missing.
  virtual std::optional<RegistryValue> Read(uint32_t root, const std::string& key, const std::string& name) const;
};

namespace modRegistry {

constexpr size_t BUFFER_SIZE = 1024;

// True when the value was read: REG_SZ gives its text (less its final NUL),
// REG_DWORD "&h" + its bytes from last to first in hexadecimal, other types
// leave strResult; a value of size 0 gives True and an empty text. False and
// an empty text when the key or value is missing or longer than 1024 bytes.
bool ReadRegistryValue(uint32_t hRoot, const std::string& strKey, const std::string& strValueName,
                       std::string& strResult);

// Installs the store to read (nullptr: the system's).
void SetRegistryStore(const RegistryStore* store);

}  // namespace modRegistry
