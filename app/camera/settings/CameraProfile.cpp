/*
 * Decodes the binary settings block of a camera in two stages: ReadBlock copies its fields into
 * the shadow registers of the camera state, and the other readers derive the parameters of one set
 * from those shadows. ParseCameraProfile fixes the order: the shadows first, then the window, then
 * the timing, which needs the window's line length and line count. A field beyond the end of the
 * block leaves its shadow as it was. Steps wrapped in SkipQuietly lose only their own result on a
 * fault, so the decoding goes on with what it has.
 */
#include "settings/CameraProfile.h"

#include <algorithm>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "conversions/ExposureConversion.h"
#include "defaults/RegisterTables.h"
#include "forms/MessageBox.h"
#include "ident/CameraHelpers.h"
#include "ident/FeatureGates.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "params/CamParRecords.h"
#include "registers/RegisterValues.h"
#include "requests/SkipOnFault.h"
#include "state/ImageGeometry.h"
#include "texts/Formatting.h"
#include "timing/PixelClock.h"
#include "timing/SensorClock.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int32_t kClockSendBit = 0x200000;
constexpr int32_t kClockWithSendBit = 0x600000;

void Log(const std::string& text) { KGRAB::WriteLogEntry(text, LOG_ALWAYS); }

bool Bit(int32_t value, int bit) { return ((value >> bit) & 1) != 0; }

std::string Hex(int32_t value, int16_t width) { return KGRAB::FormatHexPadded3(value, width); }

// Bounds-checked access to the block; a refused read leaves the caller's value untouched.
class ProfileReader {
 public:
  // The smaller of the reported and the real length counts, so a reported 82 with 64 bytes present
  // allows reads up to byte 63.
  ProfileReader(const std::vector<uint8_t>& bytes, int32_t length)
      : bytes_(bytes), length_(std::min<int32_t>(length, static_cast<int32_t>(bytes.size()))) {}
  // The big-endian number of `count` bytes at `offset` (first byte masked);
  // false when it lies beyond the block.
  bool Word(int offset, int count, int32_t mask, int32_t& value) const {
    // With a length of 82, two bytes at offset 80 are read, but at 81 they are refused.
    if (offset < 0 || offset + count > length_) return false;
    value = ReadBlockWord(bytes_, static_cast<int16_t>(offset), static_cast<int16_t>(count), mask);
    return true;
  }
  bool Bcd(int offset, int32_t& value) const {
    if (offset < 0 || offset + 3 > length_) return false;
    value = ReadBcd6(bytes_, static_cast<int16_t>(offset));
    return true;
  }

 private:
  // Held by reference: the caller's vector must outlive the reader.
  const std::vector<uint8_t>& bytes_;
  int32_t length_;
};

double& Par(int16_t set, int row) { return App().gaCamPar(set, row); }
// Registers 1 to 15 are filled by ReadBlock, which therefore has to run before any reader that
// uses this.
int32_t Reg(int n) { return Cam().gaRegisterShadow[static_cast<size_t>(n)]; }

// PairedShutterSet throws for a set outside 0 to 3, so the callers wrap this in SkipQuietly.
void ClearPairedMaxShutter(int16_t set) { Par(PairedShutterSet(set), CP_UseMaxShutter) = 0; }

// The log lines are built from the shadows, not from the block, so a field that could not be read
// appears with its earlier value.
void ReadBlock(const ProfileReader& reader, bool typeGroup1) {
  auto& cam = Cam();
  std::string line;
  for (int n = 1; n <= 8; ++n) {
    // One guard for each register, so a fault costs this register only and the loop goes on.
    SkipQuietly([&] {
      int32_t value = 0;
      if (reader.Word(PROFILE_AMP_OFFSET + n - 1, 1, 0xFF, value)) {
        cam.gaProfileAmp[static_cast<size_t>(n)] = static_cast<int16_t>(value);
        SetRegisterTable(0, static_cast<int16_t>(n), static_cast<int16_t>(value));
      }
    });
    line += " :a" + Hex(n, 1) + Hex(cam.gaProfileAmp[static_cast<size_t>(n)], 2);
  }
  Log(line);

  for (int c = 1; c <= 2; ++c) {
    const int offset = c == 1 ? PROFILE_CLOCK1_OFFSET : PROFILE_CLOCK2_OFFSET;
    int32_t value = 0;
    // Type group 1 sends its clocks as decimal digits, the other cameras as three-byte binary
    // words; the two log formats below follow the same split.
    if (typeGroup1 ? reader.Bcd(offset, value) : reader.Word(offset, 3, 0xFF, value)) {
      cam.gaProfileClock[static_cast<size_t>(c)] = value;
    }
  }
  if (typeGroup1) {
    Log(" :P" + KGRAB::FormatDecPadded(cam.gaProfileClock[1], 6) + " :F" +
        KGRAB::FormatDecPadded(cam.gaProfileClock[2], 6));
  } else {
    Log(" :S" + Hex(cam.gaProfileClock[1], 6) + " :S" + Hex(cam.gaProfileClock[2], 6));
  }

  line.clear();
  for (int n = 1; n <= 15; ++n) {
    SkipQuietly([&] {
      int32_t value = 0;
      if (reader.Word(PROFILE_REGISTER_BASE + 2 * n, 2, 0xFF, value)) {
        // A word that does not fit a VB Integer raises a fault here, and the shadow keeps its
        // earlier value.
        cam.gaRegisterShadow[static_cast<size_t>(n)] = vb::CheckedInteger(value);
      }
    });
    line += " :r" + Hex(n, 1) + Hex(Reg(n), 3);
  }
  Log(line);

  for (int n = 1; n <= 9; ++n) {
    int32_t value = 0;
    // The mask removes the top bit of the first byte for entry 1 and the top two bits for the
    // others. Each entry takes four bytes, so entry 9 begins 32 bytes after entry 1.
    if (reader.Word(PROFILE_MEMORY_OFFSET + 4 * (n - 1), 4, n == 1 ? 127 : 63, value)) {
      cam.gaProfileMemRegister[static_cast<size_t>(n)] = value;
    }
  }
  line = " :R1" + Hex(cam.gaProfileMemRegister[1], 8);
  for (int n = 2; n <= 9; ++n) {
    // Entries 2 to 5 are logged as 20, 24, 28 and 2C, entries 6 to 9 as 30, 34, 38 and 3C.
    const int32_t code = n <= 5 ? 0x20 + 4 * (n - 2) : 0x30 + 4 * (n - 6);
    line += " :R" + Hex(code, 2) + Hex(cam.gaProfileMemRegister[static_cast<size_t>(n)], 7);
  }
  Log(line);
}

void ReadWindow(int16_t set) {
  auto& cam = Cam();
  auto& block = cam.block;
  const int32_t unit = cam.glngColumnUnit;
  SkipQuietly([&] {
    // Registers 4 and 5 hold the first and last column in column units: 10 and 49 with a unit of
    // 16 give 40 * 16 = 640. The 64-bit arithmetic lets CheckedLong see the true product before it
    // is narrowed.
    const int32_t len = vb::CheckedLong((static_cast<int64_t>(Reg(5)) - Reg(4) + 1) * unit);
    Par(set, CP_LineLen) = std::clamp(len, AccessMinImageSize(GEOMETRY_PIXELS, 0, 0), block.lngImageWidth);
  });
  SkipQuietly([&] {
    // Register 3 holds the last line counted from 0, so 511 means 512 lines.
    Par(set, CP_NumLin) = std::clamp(Reg(3) + 1, AccessMinImageSize(GEOMETRY_PIXELS, 1, 0), block.lngImageHeight);
  });
  SkipQuietly([&] {
    const int32_t left = vb::CheckedLong(static_cast<int64_t>(Reg(4)) * unit);
    Par(set, CP_FrameLeft) = left >= block.lngImageWidth || left < 0 ? 0 : left;
  });
  Par(set, CP_FrameTop) = Reg(1) >= block.lngImageHeight || Reg(1) < 0 ? 0 : Reg(1);
  SkipQuietly([&] {
    const double lineLen = Par(set, CP_LineLen), lines = Par(set, CP_NumLin);
    // Rounded down to a whole column unit because the left edge is a multiple of it. With a
    // maximum of 1280, a length of 656 and a unit of 16, the centre 312 becomes 304; without the
    // rounding, a centred window would count as moved.
    const int32_t centredLeft =
        vb::IntDiv(vb::CLng((AccessImageWidth(GEOMETRY_MAXIMUM, 0) - lineLen) / 2), unit) * unit;
    const int32_t centredTop = vb::CLng((AccessImageHeight(GEOMETRY_MAXIMUM, 0) - lines) / 2);
    if (Par(set, CP_FrameLeft) != centredLeft || Par(set, CP_FrameTop) != centredTop) {
      // The flag is only ever cleared here; a centred window keeps the setting it had.
      Par(set, CP_Center_region_of_interest) = 0;
    }
  });
  // A size off the permitted step is reported but stays in the set. At most one message appears,
  // the line length coming first.
  SkipQuietly([&] {
    const int32_t lineLen = vb::CLng(Par(set, CP_LineLen)), lines = vb::CLng(Par(set, CP_NumLin));
    if (vb::Mod(lineLen, AccessImagePar4(GEOMETRY_PIXELS, 0, 0)) != 0) {
      KGRAB::ShowMsgBox(vb::CStr(lineLen) + LangText(457), KGRAB::vbOKOnly, "");
    } else if (vb::Mod(lines, AccessImagePar4(GEOMETRY_PIXELS, 1, 0)) != 0) {
      KGRAB::ShowMsgBox(vb::CStr(lines) + LangText(458), KGRAB::vbOKOnly, "");
    }
  });
}

// Types 1 to 3: exposure and clocks from the registers and the PLL words.
void ReadRegisterSetTiming(int16_t set, double& sensorFrequency, double& frameRate) {
  auto& cam = Cam();
  // Bit 4 of register 15 decides which exposure row receives register 2; the other row keeps its
  // value.
  if (Bit(Reg(15), 4)) {
    Par(set, CP_PhotoLow) = Reg(2);
    Par(set, CP_UseLowLight) = 1;
  } else {
    Par(set, CP_Photo) = Reg(2);
    Par(set, CP_UseLowLight) = 0;
  }
  // The maximum-shutter flag survives only while the exposure register equals the last line
  // number.
  if (Reg(2) != Reg(3)) SkipQuietly([&] { ClearPairedMaxShutter(set); });
  for (int c = 1; c <= 2; ++c) {
    int32_t& clock = cam.gaProfileClock[static_cast<size_t>(c)];
    // Changed in the shadow itself, so the conversions below see the reduced word: 0x612345
    // becomes 0x412345, while 0x3FFFFF stays.
    if (clock >= kClockWithSendBit) clock -= kClockSendBit;
  }
  sensorFrequency = PllBitsToFrequency(cam.gaProfileClock[2], vb::VB_FALSE);
  App().gdblProfilePixelClock = PllBitsToFrequency(cam.gaProfileClock[1], vb::VB_FALSE);
  // Uses the line count stored by ReadWindow. On a fault the caller's rate stays 0.
  SkipQuietly([&] { frameRate = modSensorClock::FrameRateFromClock(sensorFrequency, vb::CLng(Par(set, CP_NumLin))); });
}

// Types 4 and 5: clocks in kHz, the frame divider, double speed and the
// low-light divider.
void ReadTypeGroup1Timing(int16_t set, const std::vector<uint8_t>& modeReply, int32_t modeLength,
                          double& sensorFrequency, double& frameRate) {
  auto& cam = Cam();
  auto& app = App();
  // Without a full two-byte mode reply the row keeps the 0 that ParseCameraProfile stored.
  if (modeLength == 2 && modeReply.size() >= 2) Par(set, CP_enable_ADC_offset_table) = modeReply[1] & 1;
  // The bit works in reverse: set means that column exchange is off.
  Par(set, CP_enable_exchange_columns) = Bit(Reg(7), 9) ? 0 : 1;
  // From kHz to MHz: 69768 becomes 69.768.
  sensorFrequency = cam.gaProfileClock[2] / 1000.0;
  app.gdblProfilePixelClock = cam.gaProfileClock[1] / 1000.0;
  const int32_t divider = cam.gaProfileMemRegister[8];
  // An oscillator of 10000000 and a divider of 9999 give a rate of 1000. The addition is done in
  // double, so it cannot overflow a 32-bit divider.
  SkipQuietly([&] { frameRate = vb::IntDiv(app.glngOscillatorHz, static_cast<double>(divider) + 1); });
  cam.CamVers.bolDoubleSpeedActive = vb::ToVbBool(cam.CamVers.bolFeature7 != 0 && (Reg(6) & 0xE) != 0);
  // Has to follow the division above; in the low-light case below, the rate of the set replaces
  // the doubled value.
  if (cam.CamVers.bolDoubleSpeedActive != 0) frameRate *= 2;
  cam.CamVers.bolDoubleSpeedChosen = cam.CamVers.bolDoubleSpeedActive;

  const int32_t lineLen = vb::CLng(Par(set, CP_LineLen)), lines = vb::CLng(Par(set, CP_NumLin));
  const double exposure = cam.gaProfileMemRegister[7] / static_cast<double>(modSensorClock::GetModeFactor(-1));
  int32_t minimum = 0, maximum = 0;
  // This divider value marks low-light operation. The frame rate then comes from the set rather
  // than from the divider, and the exposure goes to the low-light row.
  if (divider == app.glngOscillatorHzDiv10) {
    SkipQuietly([&] {
      int32_t minRate = 0, maxRate = 0;
      KGRAB::CalcRoiTiming(lineLen, lines, minRate, maxRate, 1, vb::CLng(Par(set, CP_Videodatenbreite)));
      // A rate outside the range on either side becomes the maximum: with 50 to 1000 allowed, 20
      // also turns into 1000.
      if (Par(set, CP_FrameRate) < minRate || Par(set, CP_FrameRate) > maxRate) Par(set, CP_FrameRate) = maxRate;
      frameRate = Par(set, CP_FrameRate);
    });
    Par(set, CP_PhotoLow) = exposure;
    Par(set, CP_UseLowLight) = 1;
    SkipQuietly([&] {
      ConvertExposureLimits(frameRate, lineLen, lines, minimum, maximum, vb::VB_FALSE);
      // The camera's exposure went to the low-light row, so the normal exposure kept in the set is
      // checked here against the limits of the new rate and size, and replaced by the maximum if
      // it lies outside.
      const int32_t photo = ConvertExposure(vb::VB_FALSE, vb::CLng(Par(set, CP_Photo)), frameRate, lines);
      // Guarded on its own so that a fault in finding the paired set does not skip the range check
      // below.
      if (photo != maximum) SkipQuietly([&] { ClearPairedMaxShutter(set); });
      if (photo < minimum || photo > maximum) {
        Par(set, CP_Photo) = ConvertExposure(vb::VB_TRUE, maximum, frameRate, lines);
      }
    });
  } else {
    Par(set, CP_Photo) = exposure;
    Par(set, CP_UseLowLight) = 0;
    SkipQuietly([&] {
      ConvertExposureLimits(frameRate, lineLen, lines, minimum, maximum, vb::VB_FALSE);
      if (ConvertExposure(vb::VB_FALSE, cam.gaProfileMemRegister[7], frameRate, lines) != maximum) {
        SkipQuietly([&] { ClearPairedMaxShutter(set); });
      }
    });
  }
}

void ReadTriggerSettings(int16_t set) {
  auto& app = App();
  // These values and the rows below start from 0 because the bit tests further down only ever
  // switch them on.
  app.gSyncInEdge = app.gSyncInEnabled = app.gArmOutSelected = 0;
  Par(set, CP_ARMActiveEdge) = Bit(Reg(6), 0) ? 0 : 1;
  Par(set, CP_External_trigger_disabled) = 0;
  Par(set, CP_enable_bad_pixel_correction) = 0;
  Par(set, CP_IRIG_B_enabled) = 0;
  Par(set, CP_Burst_Trigger_Value) = 0;
  if (HasFirmwareFeature2() != 0) {
    Par(set, CP_Burst_Trigger_Value) = Reg(2);
    // Only 1 to 1022 is taken as a frame count; with 0 or with 1023 and above the row keeps its
    // value.
    if (Reg(2) >= 1 && Reg(2) < 1023) Par(set, CP_Frames_per_Trigger) = Reg(2);
  }
  const int32_t r15 = Reg(15);
  if (Bit(r15, 3)) app.gSyncInEdge = 1;
  if (Bit(r15, 0)) app.gSyncInEnabled = 1;
  if (Bit(r15, 1)) app.gArmOutSelected = 1;
  if (Bit(r15, 7)) Par(set, CP_External_trigger_disabled) = 1;
  if (Bit(r15, 9)) Par(set, CP_enable_bad_pixel_correction) = 1;
  // Bit 6 is evaluated for type group 1 only; for other cameras the row stays 0.
  if (Cam().CamVers.lngTypeGroup == 1 && Bit(r15, 6)) Par(set, CP_IRIG_B_enabled) = 1;
  app.gExtTriggerDisabled = static_cast<int16_t>(Par(set, CP_External_trigger_disabled));
}

void ReadImageTrigger(int16_t set) {
  const int32_t unit = Cam().glngColumnUnit;
  Par(set, CP_Glintra_active) = Reg(7) & 1;
  // AlignWithTheCamera looks at this entry after the reading and switches the mode off again.
  App().gaServiceMenuState[3] = vb::ToVbBool(Bit(Reg(7), 6));
  Par(set, CP_Glintra_left) = std::max(0, Reg(8) * unit);
  // Both columns are included: registers 8 and 9 at 10 and 19 with a unit of 16 give 160. Reversed
  // columns give 0 instead of a negative width.
  Par(set, CP_Glintra_width) = std::max(0, (Reg(9) - Reg(8) + 1) * unit);
  Par(set, CP_Glintra_top) = Reg(12);
  const int32_t height = Reg(13) - Reg(12) + 1;
  // Only a negative height becomes 1; a last line directly before the first gives 0, which is
  // stored as it is.
  Par(set, CP_Glintra_height) = height < 0 ? 1 : height;
  Par(set, CP_Glintra_treshold) = Reg(10) & 0xFF;
  // An eleven-bit number in two registers: 5 in register 11 with bit 8 of register 10 set gives
  // 1029.
  Par(set, CP_Glintra_release_condition_number) = (Reg(11) & 0x3FF) + (Bit(Reg(10), 8) ? 1024 : 0);
  Par(set, CP_Glintra_triggerline_visible) = Bit(Reg(10), 9) ? 1 : 0;
}

}  // namespace

int16_t PairedShutterSet(int16_t base) {
  const auto& index = App().gaCamParSetIndex;
  if (base < 0 || base > 3) throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE, "no paired parameter set");
  // Bases 0 and 1 take the first set of their camera type, bases 2 and 3 the second set of types 0
  // and 1. Element 0 of a row is the count, so the sets begin at 1.
  return base < 2 ? index[static_cast<size_t>(base)][1] : index[static_cast<size_t>(base - 2)][2];
}

int32_t ParseCameraProfile(const std::vector<uint8_t>& profile, const std::vector<uint8_t>& modeReply,
                           int32_t length, int32_t modeLength, int16_t set) {
  auto& cam = Cam();
  const bool typeGroup1 = cam.CamVers.lngTypeGroup == 1;
  if ((App().gLogFlags & LOG_CAMERA_PROFILE) != 0) {
    std::string dump;
    for (int32_t i = 0; i < length && i < static_cast<int32_t>(profile.size()); ++i) {
      dump += Hex(profile[static_cast<size_t>(i)], 2) + " ";
    }
    Log("Parsing workingset (hex): " + dump);
  }
  cam.CamVers.gaFrameSourceSteps[FRAME_SOURCE_CAMERA] = {1, 1, 1, 1};
  const int32_t minimum = typeGroup1 ? PROFILE_MIN_LENGTH_TG1 : PROFILE_MIN_LENGTH;
  // A short block is reported but still decoded; the fields beyond its end keep their earlier
  // shadows.
  if (length < minimum) {
    KGRAB::ShowMsgBox("wrong length of camera profile = " + vb::CStr(length) + ", estimated = " + vb::CStr(minimum),
                      KGRAB::vbOKOnly, "");
  }
  const ProfileReader reader(profile, length);
  ReadBlock(reader, typeGroup1);

  const int16_t edge = Bit(Reg(7), 8) ? 1 : 0;
  Par(set, CP_TriggerEdge) = edge;
  App().gTriggerEdge = edge;
  ReadWindow(set);
  // Cleared before the timing is read, because ReadTypeGroup1Timing may set both rows again; for
  // the other cameras they stay 0.
  Par(set, CP_enable_exchange_columns) = 0;
  Par(set, CP_enable_ADC_offset_table) = 0;

  double sensorFrequency = 0, frameRate = 0;
  if (typeGroup1) {
    ReadTypeGroup1Timing(set, modeReply, modeLength, sensorFrequency, frameRate);
  } else {
    ReadRegisterSetTiming(set, sensorFrequency, frameRate);
  }
  // Stored only after the timing is read, since the low-light branch still needs the previous rate
  // of the set. If no rate could be worked out, 0 is stored.
  Par(set, CP_FrameRate) = frameRate;
  Par(set, CP_ActSensorFreq) = sensorFrequency;
  SkipQuietly([&] { Par(set, CP_BlackLevel) = cam.gaProfileAmp[static_cast<size_t>(GetBlackLevelRegister())]; });
  ReadTriggerSettings(set);
  SkipQuietly([&] {
    // The mapping gets local copies, so the shadows stay as the camera sent them.
    int16_t gain = 0, a2 = cam.gaProfileAmp[2], a8 = cam.gaProfileAmp[8];
    int16_t r7 = static_cast<int16_t>(Reg(7)), rf = static_cast<int16_t>(Reg(15));
    MapGainToRegisters(0, gain, a2, a8, r7, rf);
    Par(set, CP_TotalGain) = gain;
  });
  ReadImageTrigger(set);
  // Short blocks and skipped steps do not change the result, so the caller sees 0 after every
  // parse that returns.
  return 0;
}

}  // namespace CamControl
