/*
 * Fills the first amplifier set with constants picked by camera type and colour mode, and gives
 * index-checked access to both sets and to the register shadow. The defaults depend on CameraType
 * and colorMode2 in CamVers, so both must be set before LoadRegisterDefaults runs. IdentifyCamera
 * therefore calls it as its last step.
 */
#include "defaults/RegisterTables.h"

#include <array>

#include "CamState.h"
#include "vb/VbError.h"

namespace CamControl {

namespace {

using Defaults = std::array<int16_t, 8>;  // indexes 1 to 8

// The defaults of the camera type; `count` leading entries are written.
struct TypeDefaults {
  Defaults values;
  int count;
};

TypeDefaults DefaultsFor(int32_t type, int32_t colorFlag) {
  switch (type) {
    case CAMTYPE_KESTRA3:
      return {{97, 92, 236, 54, 228, 19, 199, 125}, 8};
    case CAMTYPE_KESTRA4:
      if (colorFlag == 1) return {{131, 100, 90, 34, 32, 36, 126, 102}, 8};
      return {{112, 158, 102, 34, 58, 90, 112, 112}, 8};
    case CAMTYPE_KESTRA5:
      if (colorFlag == 0) return {{92, 100, 228, 234, 215, 32, 123, 110}, 8};
      return {{97, 100, 236, 236, 32, 32, 117, 100}, 8};
    case CAMTYPE_KESTRA6:
      return {{200, 70, 255}, 3};
    case CAMTYPE_KESTRA7:
      return {{0, 40, 96}, 3};
    default:
      return {{109, 118, 72, 198, 109, 0, 101, 97}, 8};
  }
}

template <typename Table>
auto& Entry(Table& table, int index) {
  // Index 0 passes although callers start at 1; a negative index is refused before the cast to
  // size_t.
  if (index < 0 || static_cast<size_t>(index) >= table.size()) throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE);
  return table[static_cast<size_t>(index)];
}

}  // namespace

void LoadRegisterDefaults() {
  auto& cam = Cam();
  const TypeDefaults defaults = DefaultsFor(cam.CamVers.CameraType, cam.CamVers.gaFrameSourceParams[0].colorMode2);
  // Slot 0 is left alone, and with a count of 3 the slots 4 to 8 keep what they held before.
  for (int i = 0; i < defaults.count; ++i)
    cam.block.aintRegisterTable[0][static_cast<size_t>(i + 1)] = defaults.values[i];
}

int16_t SetRegisterTable(int32_t op, int16_t index, int16_t value) {
  auto& table = Cam().block.aintRegisterTable;
  if (op == 0) Entry(table[0], index) = value;
  if (op == 2) Entry(table[1], index) = value;
  // Reading after the store makes ops 0 and 2 return the new value.
  return op == 2 || op == 3 ? Entry(table[1], index) : Entry(table[0], index);
}

int16_t AccessRegisterShadow(int32_t op, int16_t registerNumber, int16_t value) {
  auto& shadow = Cam().gaRegisterShadow;
  if (op == 0) Entry(shadow, registerNumber) = value;
  return Entry(shadow, registerNumber);
}

}  // namespace CamControl
