/*
 * Turns a parameter set, the trigger mirrors and the camera type into register values and command
 * texts. The gain has the most links: MapGainToRegisters spreads it over registers 7 and f and two
 * amplifier values, which AdjustGainRange derives from the register table, and BuildModeRegister7
 * uses only the register 7 bits. Low light mode acts on the exposure, register 6 and register f.
 * ClearLowLight and BuildAmplifierCommand also change shared state, the parameter set and the
 * register table.
 */
#include "registers/RegisterValues.h"

#include "AppState.h"
#include "CamState.h"
#include "defaults/RegisterTables.h"
#include "requests/CameraRequest.h"
#include "state/ImageGeometry.h"
#include "texts/Formatting.h"
#include "timing/SensorClock.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

double Par(int16_t set, int row) { return App().gaCamPar(set, row); }

bool ParIs(int16_t set, int row, double value) { return Par(set, row) == value; }

std::string Hex(int32_t value, int16_t width) { return KGRAB::FormatHexPadded3(value, width); }

bool IsNewerSet() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
}

bool TypeGroup1() { return Cam().CamVers.lngTypeGroup == 1; }

}  // namespace

int16_t IsLowLightMode(int16_t set) { return vb::ToVbBool(ParIs(set, CP_UseLowLight, 1)); }

void ClearLowLight(int16_t set) { App().gaCamPar(set, CP_UseLowLight) = 0; }

std::string BuildTimingCommand(int16_t set) {
  int32_t exposure = 0;
  // Low light takes precedence, and its exposure is not held to the line count.
  if (IsLowLightMode(set) != 0) {
    exposure = vb::CLng(Par(set, CP_PhotoLow));
  } else if (ParIs(set, CP_PhotoEnabled, 2)) {
    exposure = vb::CLng(Par(set, CP_Photo));
    // With 480 lines an exposure of 500 becomes 479, sent as ":r21DF" outside types 6 and 7.
    if (!TypeGroup1()) {
      const int32_t lastLine = vb::CheckedLong(static_cast<int64_t>(vb::CLng(Par(set, CP_NumLin))) - 1);
      if (exposure > lastLine) exposure = lastLine;
    }
  }
  if (IsNewerSet()) return ":t" + Hex(exposure, 6);
  if (TypeGroup1()) {
    // Multiplied in 64 bits so that CheckedLong can report an overflow instead of the product
    // wrapping.
    const int64_t scaled = static_cast<int64_t>(modSensorClock::GetModeFactor(vb::VB_TRUE)) * exposure;
    return ":R34" + Hex(vb::CheckedLong(scaled), 7);
  }
  return ":r2" + Hex(exposure, 3);
}

std::string BuildAmplifierCommand(int16_t set) {
  const int16_t black = vb::CInt(Par(set, CP_BlackLevel));
  if (IsNewerSet()) return ":B" + Hex(black, 2);
  const int16_t reg = GetBlackLevelRegister();
  // The table keeps the new level, so a later SendAmplifierDefaults sends it as well.
  SetRegisterTable(0, reg, black);
  return ":a" + Hex(reg, 1) + Hex(black, 2);
}

int16_t GetBlackLevelRegister() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA3 || type == CAMTYPE_KESTRA5 ? 6 : 5;
}

int32_t MapGainToRegisters(int32_t op, int16_t& gain, int16_t& a2, int16_t& a8, int16_t& r7, int16_t& rf) {
  const bool type3 = Cam().CamVers.CameraType == CAMTYPE_KESTRA3;
  // Op 1 only adds bits, so rf and r7 must come in with their gain bits clear. A gain not listed
  // sets none.
  if (op == 1) {
    if (type3) {
      switch (gain) {
        case 1:
          rf = static_cast<int16_t>(rf | 0x100);
          break;
        case 2:
          rf = static_cast<int16_t>(rf | 0x120);
          break;
        case 4:
          rf = static_cast<int16_t>(rf | 0x20);
          break;
        case 8:
          rf = static_cast<int16_t>(rf | 0x20);
          r7 = static_cast<int16_t>(r7 | 0x4);
          break;
        case 16:
          rf = static_cast<int16_t>(rf | 0x20);
          r7 = static_cast<int16_t>(r7 | 0x8);
          break;
        default:
          break;
      }
      return 0;
    }
    int16_t factor = 1;
    if (gain == 2) r7 = static_cast<int16_t>(r7 | 0x4);
    if (gain == 4) r7 = static_cast<int16_t>(r7 | 0x8);
    // Gain 8 is 4 from register 7 times 2 from the amplifiers; the other gains ask for amplifier
    // factor 1.
    if (gain == 8) {
      r7 = static_cast<int16_t>(r7 | 0x8);
      factor = 2;
    }
    a2 = AdjustGainRange(factor, 2);
    a8 = AdjustGainRange(factor, 8);
    return 1;
  }
  if (op != 0) return 0;
  int32_t factor = 1;
  if (type3) {
    // Reads back the type 3 bits of op 1: gain 16 has rf 0x20 (4) and r7 0x8 (times 4).
    switch (rf & 0x120) {
      case 0x120:
      case 0:
        factor = 2;
        break;
      case 0x100:
        factor = 1;
        break;
      default:  // 0x20
        factor = 4;
        break;
    }
  } else {
    factor = a2 <= 75 ? 2 : 1;
  }
  if ((r7 & 12) == 4) factor *= 2;
  if ((r7 & 12) == 8) factor *= 4;
  const int32_t cap = type3 ? 16 : 8;
  gain = static_cast<int16_t>(factor > cap ? cap : factor);
  return 0;
}

// The stored value's own range decides: 120 is range 1 and is halved to 60 for factor 2, while 60
// is doubled to 120 for factor 1.
int16_t AdjustGainRange(int16_t factor, int16_t reg) {
  const int16_t value = SetRegisterTable(1, reg, 0);
  const int16_t range = value <= 75 ? 2 : 1;
  if (range == factor) return value;
  if (factor == 2 && range == 1) return vb::CInt(value / 2.0);
  if (factor == 1 && range == 2) return vb::CheckedInteger(static_cast<int64_t>(value) * 2);
  return value;
}

int16_t BuildModeRegister7(int16_t set) {
  int16_t gain = vb::CInt(Par(set, CP_TotalGain));
  int16_t a2 = 0, a8 = 0, r7 = 0, rf = 0;
  MapGainToRegisters(1, gain, a2, a8, r7, rf);
  // On type 3 part of the gain lies in rf, which is not used here and has to reach register f
  // separately. The amounts added are distinct bits: gain 4 outside type 3 (8), data width 64
  // (130) and CP_Glintra_active (1) give 139, 0x8B.
  int32_t value = r7 & 0xC;
  value += ParIs(set, CP_Videodatenbreite, 64) ? 130 : 2;
  if (App().gaServiceMenuState[3] != 0) value += 64;
  if (TypeGroup1() && ParIs(set, CP_enable_exchange_columns, 0)) value += 512;
  if (ParIs(set, CP_Glintra_active, 1)) value += 1;
  if (App().gTriggerEdge == 1) value += 256;
  return static_cast<int16_t>(value);
}

void BuildVymarRegisterCommands(int16_t& count, CommandList& list, int16_t& index) {
  const auto& cam = Cam();
  for (int16_t i = 0; i < 16; ++i) {
    // Flags are left set here; mode 0 of AccessRegisterField clears them.
    if (cam.gaVymarRegisterChanged[static_cast<size_t>(i)] == 0) continue;
    if (index < 0 || index >= CommandList::CAPACITY)
      throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE, "command list full");
    list.entries[static_cast<size_t>(index)] = BuildVymarRegisterWrite(i);
    ++index;
    // The count only grows, so a list that was already longer keeps its end.
    if (list.count < index) list.count = index;
  }
  count = index;
}

std::string BuildVymarRegisterWrite(int16_t index) {
  const int32_t word = Cam().gaVymarRegisters[static_cast<size_t>(index & 15)];
  return ":m" + Hex(index, 1) + Hex(word, 8);
}

std::string BuildRegisterCommand(int16_t reg, int32_t value) {
  std::string digit = Hex(reg, 1);
  if (digit == "D") digit = "d";
  if (digit == "F") digit = "f";
  return ":r" + digit + Hex(value, 3);
}

int16_t BuildModeRegister6(int16_t set) {
  const auto& vers = Cam().CamVers;
  // ARMActiveEdge 0 and double speed without colour mode 1 give 48 + 1 + 14 = 63 (0x3F).
  int32_t value = 48;
  if (ParIs(set, CP_ARMActiveEdge, 0)) value += 1;
  if (vers.bolDoubleSpeedActive != 0) {
    const auto& source = vers.gaFrameSourceParams[static_cast<size_t>(vers.gFrameSource & 3)];
    value += source.colorMode == 1 ? 10 : 14;
  }
  if (IsLowLightMode(set) != 0 && !TypeGroup1()) value += 128;
  return static_cast<int16_t>(value);
}

int16_t BuildModeRegisterF(int16_t set) {
  const auto& app = App();
  // None of the bits added here is 0x20 or 0x100, which MapGainToRegisters sets in rf on type 3,
  // so the two can be joined.
  int32_t value = 0;
  if (app.gSyncInEnabled == 1) value += 1;
  if (app.gArmOutSelected == 1) value += 2;
  if (app.gSyncInEdge == 1) value += 8;
  if (IsLowLightMode(set) != 0 && !TypeGroup1()) value += 16;
  if (ParIs(set, CP_External_trigger_disabled, 1)) value += 128;
  if (ParIs(set, CP_IRIG_B_enabled, 1)) value += 64;
  if (ParIs(set, CP_enable_bad_pixel_correction, 1)) value += 512;
  return static_cast<int16_t>(value);
}

// A request that starts using rf, a2 or a8 of RequestValues must be listed here.
bool RequestNeedsGainValues(int32_t request) {
  switch (request) {
    case REQ_WRITE_SETTINGS:
    case REQ_SET_GAIN:
    case REQ_SET_FRAME_RATE:
    case REQ_SET_TRIGGER_MODE:
    case REQ_SET_TRIGGER_SOURCE2:
    case REQ_SET_IRIG_B:
    case REQ_SET_MODE_F:
      return true;
    default:
      return false;
  }
}

WindowValues CalcWindowValues(int16_t set) {
  // A double, so the quotients below keep their fractions until CInt or CLng rounds them.
  const double unit = Cam().glngColumnUnit;
  if (unit == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no column unit");
  const double lineLen = Par(set, CP_LineLen);
  const double numLin = Par(set, CP_NumLin);
  WindowValues w;
  if (ParIs(set, CP_UserDefined, 1)) {
    w.left = vb::CInt(Par(set, CP_FrameLeft) / unit);
    w.top = vb::CInt(Par(set, CP_FrameTop));
  } else {
    const double maxWidth = AccessImageWidth(GEOMETRY_MAXIMUM, 0);
    const double maxHeight = AccessImageHeight(GEOMETRY_MAXIMUM, 0);
    // Centres the window: maximum width 640, line length 320 and unit 16 give left 320 / 32 = 10,
    // and below a width of 320 / 16 - 1 = 19.
    w.left = vb::CInt((maxWidth - lineLen) / (2 * unit));
    w.top = vb::CInt((maxHeight - (numLin - 1)) / 2);
  }
  w.width = vb::CLng(lineLen / unit - 1);
  w.lines = vb::CLng(numLin - 1);
  return w;
}

}  // namespace CamControl
