/*
 * Translates single settings to and from bit ranges of the sixteen register words.
 * AccessRegisterField hands the work to Encode or Decode, and both try OneBit before their own
 * cases. Register words change only through Registers::Put, which also sets the register's flag;
 * BuildVymarRegisterCommands turns flagged registers into writes. Flags add up over several
 * encodes until mode 0 clears them, which leaves the words as they are.
 */
#include "registers/RegisterFields.h"

#include "CamState.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

// One bit of a register, set on 1 or on any non-zero value.
struct BitField {
  int reg;
  int bit;
  // True lets any non-zero value set the bit, VB's True (-1) included; false accepts only 1, and
  // other values clear it.
  bool onNonZero;
};

// The one-bit fields by number; fields 0 to 3, 12, 14 and 16 have their own
// rules.
bool OneBit(int32_t field, BitField& out) {
  switch (field) {
    case 4:
      out = {10, 30, true};
      return true;
    case 5:
      out = {10, 18, true};
      return true;
    case 6:
      out = {10, 31, true};
      return true;
    case 7:
      out = {11, 28, false};
      return true;
    case 8:
      out = {12, 20, false};
      return true;
    case 9:
      out = {11, 30, false};
      return true;
    case 10:
      out = {1, 14, false};
      return true;
    case 11:
      out = {1, 30, false};
      return true;
    case 13:
      out = {1, 3, false};
      return true;
    case 15:
      out = {12, 23, false};
      return true;
    default:
      return false;
  }
}

// Refers to the caller's arrays without copying them. Register numbers are not checked and must be
// 0 to 15.
class Registers {
 public:
  Registers(std::array<int32_t, 16>& regs, std::array<int16_t, 16>& flags) : regs_(regs), flags_(flags) {}

  // Unsigned, so that a right shift brings in zeros when bit 31 is set.
  uint32_t Get(int reg) const { return static_cast<uint32_t>(regs_[static_cast<size_t>(reg)]); }
  uint32_t Bits(int reg, int low, int width) const { return (Get(reg) >> low) & Mask(width); }
  // Clears the bits, puts the value's low bits there and flags the register.
  void Put(int reg, int low, int width, uint32_t value) {
    const uint32_t mask = Mask(width) << low;
    const uint32_t word = (Get(reg) & ~mask) | ((value << low) & mask);
    regs_[static_cast<size_t>(reg)] = static_cast<int32_t>(word);
    flags_[static_cast<size_t>(reg)] = vb::VB_TRUE;
  }

 private:
  // A 32-bit shift by 32 is undefined in C++, hence the separate case.
  static uint32_t Mask(int width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u; }
  std::array<int32_t, 16>& regs_;
  std::array<int16_t, 16>& flags_;
};

int32_t Halved(int32_t value) { return vb::CLng(value / 2.0); }

void Encode(Registers& r, int32_t field, int32_t v1, int32_t v2, int32_t cameraType) {
  const int32_t unit = Cam().glngColumnUnit;
  BitField bit{};
  if (OneBit(field, bit)) {
    // Must come before the Put below, as it clears bit 14 along with bit 13.
    if (field == 10) r.Put(1, 13, 2, 0);
    r.Put(bit.reg, bit.bit, 1, (bit.onNonZero ? v1 != 0 : v1 == 1) ? 1u : 0u);
    return;
  }
  switch (field) {
    case 0: {
      if (cameraType == CAMTYPE_KESTRA7) {
        v1 = Halved(v1);
        v2 = Halved(v2);
      }
      const int64_t start = v1 & 1023;
      const int64_t end = start + (v2 & 1023) - 1;
      // Bits 0 to 9 hold the first row, 10 to 19 the last: start 100 and count 50 give 100 + 149 *
      // 1024. Put cuts a carry past bit 19, which would otherwise reach the start block of field
      // 1.
      r.Put(11, 0, 20, static_cast<uint32_t>(start + end * 1024));
      break;
    }
    case 1: {
      if (unit == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no column unit");
      // With a unit of 32, start 64 and count 128 give blocks 2 and 192 / 32 - 1 = 5. Remainders
      // are dropped, so start 70 is block 2 too.
      int32_t startBlock = v1 / unit;
      int32_t endBlock = vb::CheckedLong(static_cast<int64_t>(v1) + v2) / unit - 1;
      // 127 is the most that seven bits hold; without the limit, Put would turn 130 into 2.
      if (startBlock > 127) startBlock = 127;
      if (endBlock > 127) endBlock = 127;
      r.Put(11, 20, 7, static_cast<uint32_t>(startBlock));
      r.Put(12, 0, 7, static_cast<uint32_t>(endBlock));
      break;
    }
    // Fields 12, 2, 5, 3, 4 and 6 together fill register 10, so none of them has room to grow.
    case 2:
      r.Put(10, 10, 8, static_cast<uint32_t>(v1));
      break;
    case 3:
      r.Put(10, 19, 11, static_cast<uint32_t>(v1));
      break;
    case 12:
      r.Put(10, 0, 10, static_cast<uint32_t>(v1));
      break;
    case 14:
      r.Put(12, 21, 1, v1 == 0 ? 1u : 0u);
      break;
    case 16:
      // -3 is 253 in 8 bits: 125 goes to bits 24 to 30 and the sign to bit 31.
      r.Put(12, 24, 7, static_cast<uint32_t>(v1 & 127));
      r.Put(12, 31, 1, (v1 & 255) >= 128 ? 1u : 0u);
      break;
    default:
      break;
  }
}

void Decode(const Registers& r, int32_t field, int32_t& v1, int32_t& v2, int32_t cameraType) {
  const int32_t unit = Cam().glngColumnUnit;
  BitField bit{};
  // Has to precede OneBit, which knows field 9; value 1 stays as given.
  if (field == 9 || field == 12) return;
  if (OneBit(field, bit)) {
    v1 = static_cast<int32_t>(r.Bits(bit.reg, bit.bit, 1));
    return;
  }
  switch (field) {
    case 0: {
      const int32_t start = static_cast<int32_t>(r.Bits(11, 0, 10));
      int32_t count = static_cast<int32_t>(r.Bits(11, 10, 10)) - start + 1;
      // A last row before the first would give zero or less; the result is at least 1.
      if (count < 1) count = 1;
      v1 = cameraType == CAMTYPE_KESTRA7 ? start * 2 : start;
      v2 = cameraType == CAMTYPE_KESTRA7 ? count * 2 : count;
      break;
    }
    case 1: {
      const int32_t startBlock = static_cast<int32_t>(r.Bits(11, 20, 7));
      const int32_t endBlock = static_cast<int32_t>(r.Bits(12, 0, 7));
      v1 = startBlock * unit;
      v2 = (endBlock - startBlock + 1) * unit;
      break;
    }
    case 2:
      v1 = static_cast<int32_t>(r.Bits(10, 10, 8));
      break;
    case 3:
      v1 = static_cast<int32_t>(r.Bits(10, 19, 11));
      break;
    case 14:
      v1 = r.Bits(12, 21, 1) == 0 ? 1 : 0;
      break;
    case 16:
      // The step through 8 bits restores the sign: 253 becomes -3.
      v1 = static_cast<int8_t>(static_cast<uint8_t>(r.Bits(12, 24, 8)));
      break;
    default:
      break;
  }
}

}  // namespace

int32_t AccessRegisterField(int32_t lngMode, int32_t lngField, int32_t& lngValue1, int32_t& lngValue2,
                            std::array<int32_t, 16>& alngRegister, std::array<int16_t, 16>& abolRegisterFlag,
                            int32_t lngCameraType) {
  Registers registers(alngRegister, abolRegisterFlag);
  switch (lngMode) {
    case FIELD_CLEAR_FLAGS:
      abolRegisterFlag.fill(vb::VB_FALSE);
      break;
    case FIELD_ENCODE:
      Encode(registers, lngField, lngValue1, lngValue2, lngCameraType);
      break;
    case FIELD_DECODE:
      Decode(registers, lngField, lngValue1, lngValue2, lngCameraType);
      break;
    default:
      break;
  }
  return 0;
}

int32_t AccessRegisterField(int32_t lngMode, int32_t lngField, int32_t& lngValue1, int32_t& lngValue2) {
  auto& cam = Cam();
  return AccessRegisterField(lngMode, lngField, lngValue1, lngValue2, cam.gaVymarRegisters, cam.gaVymarRegisterChanged,
                             cam.CamVers.CameraType);
}

}  // namespace CamControl
