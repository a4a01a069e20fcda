/*
 * Turns a parameter set into the text commands of one settings request. BuildSettingsList makes a
 * SettingsBuilder for the call; its Build switches on the request and appends to call.list,
 * drawing on the parameters, the App() and Cam() state and the values RemoteCamera put into
 * call.values beforehand. Sending comes later, in the order of appending. Building has lasting
 * effects of its own: register 7's shadow, amplifier entries of the register table, the stored
 * profile clock and one parameter change while the list is made.
 */
#include <algorithm>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "defaults/RegisterTables.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "registers/CorrectionCommands.h"
#include "registers/RegisterFields.h"
#include "registers/RegisterValues.h"
#include "requests/CameraRequest.h"
#include "requests/RequestCall.h"
#include "texts/Formatting.h"
#include "timing/SensorFrequencies.h"
#include "timing/PixelClock.h"
#include "timing/SensorClock.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

// The command lists of the settings requests: the settings write 301 and
// the requests 305 to 353 that change one group of settings, for the
// register set of types 1 to 5 and for the newer set of types 6 (register
// words ":m") and 7 (":GW" register writes).
namespace CamControl {

namespace {

// Register addresses of type 7's image trigger (":GW" + 4 hex digits).
constexpr int32_t kGwTriggerActive = 0x0A00;
constexpr int32_t kGwTriggerLeft = 0x0A08;
constexpr int32_t kGwTriggerWidth = 0x0A10;
constexpr int32_t kGwTriggerTop = 0x0A18;
constexpr int32_t kGwTriggerHeight = 0x0A20;
constexpr int32_t kGwTriggerThreshold = 0x0A28;
constexpr int32_t kGwTriggerRelease = 0x0A30;
constexpr int32_t kGwTriggerLine = 0x0A38;

constexpr int32_t kBurstBits = 0x03FF0000;  // bits 16 to 25 of register 4
constexpr int32_t kGeometryPauseMs = 1000;
constexpr int32_t kClockPauseMs = 50;

std::string Hex(int32_t value, int16_t width) { return KGRAB::FormatHexPadded3(value, width); }
std::string Dec(int32_t value, int16_t width) { return KGRAB::FormatDecPadded(value, width); }

// The request's view of the camera and of its parameter set.
class SettingsBuilder {
 public:
  // The type is taken once. A settings write builds its list before the new identification, so it
  // follows the type known until then.
  explicit SettingsBuilder(RequestCall& call) : call_(call), type_(Cam().CamVers.CameraType) {}

  bool Build();

 private:
  double Par(int row) const { return App().gaCamPar(call_.set, row); }
  int32_t ParLong(int row) const { return vb::CLng(Par(row)); }
  int16_t ParInt(int row) const { return vb::CInt(Par(row)); }
  bool Vymar() const { return type_ == 6 || type_ == 7; }
  bool TypeGroup1() const { return Cam().CamVers.lngTypeGroup == 1; }
  void Add(const std::string& entry) { call_.list.Add(entry); }
  void AddRegister(int16_t reg, int32_t value) { Add(BuildRegisterCommand(reg, value)); }
  void AddGw(int32_t address, int32_t value, int16_t width) { Add(":GW" + Hex(address, 4) + Hex(value, width)); }

  // Register 7 of the set, also kept as its shadow.
  void AddRegister7() {
    const int16_t r7 = BuildModeRegister7(call_.set);
    AccessRegisterShadow(0, 7, r7);
    AddRegister(7, r7);
  }
  // Index 8 with value 0x15 becomes ":a815".
  void AddAmplifier(int16_t index, int16_t value) {
    SetRegisterTable(0, index, value);
    Add(":a" + Hex(index, 1) + Hex(value, 2));
  }
  // The frame divider of the oscillator; a frame rate of 0 gives none and
  // the command is left out.
  void AddFrameDivider(bool lowLight) {
    if (lowLight) {
      Add(":R38" + Hex(App().glngOscillatorHzDiv10, 7));
      return;
    }
    const int32_t rate = ParLong(CP_FrameRate);
    if (rate == 0) {
      KGRAB::WriteLogEntry("RemoteCamera, request =" + vb::Str(call_.request) +
                               ": frame rate 0, no frame divider (:R38) sent",
                           LOG_ALWAYS);
      return;
    }
    // Multiplied in 64 bits, since oscillator times factor can exceed 32; only the quotient is
    // narrowed. A product of 50,000,000 at rate 1000 gives 50000 - 1 = 49999, sent as seven hex
    // digits.
    const int64_t scaled = static_cast<int64_t>(App().glngOscillatorHz) * modSensorClock::GetModeFactor(vb::VB_TRUE);
    Add(":R38" + Hex(vb::CheckedLong(scaled / rate - 1), 7));
  }

  // Register fields of types 6 and 7: the flags cleared first, the changed
  // words appended after the fields.
  void ClearFields() {
    int32_t v1 = 0, v2 = 0;
    AccessRegisterField(FIELD_CLEAR_FLAGS, 0, v1, v2);
  }
  void Field(int32_t field, int32_t value1, int32_t value2 = 0) {
    AccessRegisterField(FIELD_ENCODE, field, value1, value2);
  }
  void AddChangedWords() {
    // Starts at the list's present end, so the words go behind entries already queued.
    int16_t count = 0, index = call_.list.count;
    BuildVymarRegisterCommands(count, call_.list, index);
  }
  template <typename Encode>
  void Fields(Encode&& encode) {
    // Without this, words still marked from an earlier request would be appended again.
    ClearFields();
    encode();
    AddChangedWords();
  }

  void WriteSettings();
  void WriteRegisterSettings();
  void WriteNewerSettings();
  void TriggerArea();

  RequestCall& call_;
  int32_t type_;
};

// Register 6 goes out first with bit 4 cleared and last in full, with all other commands in
// between: r6 = 0x35 is sent as 0x25, 0x25 and finally 0x35. The longest path queues 18 of the
// list's 21 entries. One past 21 would throw, and RunStep would end the building there, with the
// shortened list still sent.
void SettingsBuilder::WriteRegisterSettings() {
  auto& cam = Cam();
  const RequestValues& v = call_.values;
  const int16_t r7 = BuildModeRegister7(call_.set);
  AccessRegisterShadow(0, 7, r7);
  const WindowValues w = CalcWindowValues(call_.set);
  AddRegister(6, v.r6 & ~0x10);
  AddRegister(6, v.r6 & ~0x10);
  AddRegister(1, w.top);
  AddRegister(3, w.lines);
  Add(BuildTimingCommand(call_.set));
  // The order is 4, 5, 4, 5. Register 5 takes the right edge, not the width: left 2 and width 20
  // give 22.
  for (int i = 0; i < 2; ++i) {
    AddRegister(4, w.left);
    AddRegister(5, w.width + w.left);
  }
  AddRegister(7, r7);
  AddRegister(15, v.rf);
  if (type_ == 1 || type_ == 2) {
    AddAmplifier(2, v.a2);
    AddAmplifier(8, v.a8);
  }
  Add(BuildAmplifierCommand(call_.set));

  int32_t sensor = 0, pixel = 0, kHz = 0;
  CalcSensorFrequencies(call_.set, sensor, pixel, kHz);
  // A frequency of 0 queues nothing. Type group 1 takes decimal kHz and the frame divider, the
  // others a hex word and a 50 ms pause before what follows.
  if (sensor != 0) {
    if (TypeGroup1()) {
      Add(":F" + Dec(kHz, 6));
      AddFrameDivider(false);
    } else {
      Add(":S" + Hex(sensor, 6));
      Add("waitMS" + std::to_string(kClockPauseMs));
    }
  }
  if (pixel != 0) {
    if (TypeGroup1()) {
      Add(":P" + Dec(pixel, 6));
    } else if (pixel != cam.gaProfileClock[1] + PLL_SEND_BIT) {
      // The stored clock lacks PLL_SEND_BIT while the sent word carries it, hence the addition in
      // the test and the subtraction below. An unchanged clock is not sent again.
      Add(":S" + Hex(pixel, 6));
      cam.gaProfileClock[1] = pixel - PLL_SEND_BIT;
    }
  }
  AddRegister(6, v.r6);
}

void SettingsBuilder::WriteNewerSettings() {
  const auto& vers = Cam().CamVers;
  const WindowValues w = CalcWindowValues(call_.set);
  const int32_t unit = Cam().glngColumnUnit;
  const auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
  const char* command = steps[0] == 2 && steps[1] == 2 ? ":h1" : steps[0] == 2 && steps[1] == 1 ? ":h2" : ":d";
  Add(command + Hex(w.left * unit, 3) + Hex(w.top, 3) + Hex((w.width + 1) * unit, 3) + Hex(w.lines + 1, 3));
  // Holds back the frame rate and timing commands for a second after the geometry.
  Add("waitMS" + std::to_string(kGeometryPauseMs));
  Add(":q" + Hex(ParLong(CP_FrameRate), 6));
  Add(BuildTimingCommand(call_.set));
}

// Converts the trigger rectangle to what each type takes: type 7 gets it relative to the frame,
// type 6 as scaled register fields, the others as first and last column and row, not relative to
// the frame.
void SettingsBuilder::TriggerArea() {
  const int32_t left = ParLong(CP_Glintra_left), width = ParLong(CP_Glintra_width);
  const int32_t top = ParLong(CP_Glintra_top), height = ParLong(CP_Glintra_height);
  const int32_t frameLeft = ParLong(CP_FrameLeft), frameTop = ParLong(CP_FrameTop);
  if (type_ == 7) {
    // An edge before the frame is sent as 0: with frame left 160, left 100 gives 0 and left 300
    // gives 140. The active flag follows the complete rectangle.
    AddGw(kGwTriggerTop, std::max(0, top - frameTop), 4);
    AddGw(kGwTriggerHeight, height, 4);
    AddGw(kGwTriggerLeft, std::max(0, left - frameLeft), 4);
    AddGw(kGwTriggerWidth, width, 4);
    AddGw(kGwTriggerActive, ParLong(CP_Glintra_active), 2);
    return;
  }
  if (type_ == 6) {
    const auto& vers = Cam().CamVers;
    Fields([&] {
      Field(0, frameTop + KGRAB::DivScaleY(std::max(0, top - frameTop)), KGRAB::DivScaleY(height));
      // In the first case the frame's left edge is divided and the offset is not: frame left 160
      // and left 200 give 40 + 160 / 16 = 50. The second case gives 160 plus the scaled offset of
      // 40.
      const int32_t leftValue = vers.dblVersion3 <= 2.07 && vers.lngSubKind == 0
                                    ? (left - frameLeft) + frameLeft / 16
                                    : frameLeft + KGRAB::DivScaleX(std::max(0, left - frameLeft));
      Field(1, leftValue, KGRAB::DivScaleX(width));
    });
    return;
  }
  const double unit = Cam().glngColumnUnit;
  AddRegister(8, std::min<int32_t>(vb::CInt(Par(CP_Glintra_left) / unit), 127));
  // The last column, not the width: with unit 16, left 160 and width 320 give 480 / 16 - 1 = 29,
  // while register 8 gets 10.
  AddRegister(9, std::min<int32_t>(vb::CInt((Par(CP_Glintra_left) + Par(CP_Glintra_width)) / unit - 1), 128));
  const int16_t topRow = ParInt(CP_Glintra_top);
  AddRegister(12, topRow);
  // The last row: top 100 and height 50 give 149.
  AddRegister(13, vb::CInt(Par(CP_Glintra_height) + topRow - 1));
}

// True means that the request is known here, even if nothing was queued, as for the column
// exchange on types 6 and 7. The list then stays empty and no command goes out.
bool SettingsBuilder::Build() {
  auto& app = App();
  const RequestValues& v = call_.values;
  const bool lowLight = IsLowLightMode(call_.set) != 0;
  switch (call_.request) {
    case REQ_WRITE_SETTINGS:
      if (Vymar()) {
        WriteNewerSettings();
      } else {
        WriteRegisterSettings();
      }
      return true;
    case REQ_SET_GAIN:
      if (Vymar()) {
        Add(":Q" + Hex(ParInt(CP_TotalGain), 4));
        return true;
      }
      AddRegister7();
      // Type 3 gets register 15 where the other types get amplifier entry 2; types 1 and 2 also
      // get entry 8.
      if (type_ == 3) AddRegister(15, v.rf);
      if (type_ != 3) AddAmplifier(2, v.a2);
      if (type_ == 1 || type_ == 2) AddAmplifier(8, v.a8);
      return true;
    case REQ_SET_AMPLIFIER:
      Add(BuildAmplifierCommand(call_.set));
      return true;
    case REQ_SET_TIMING:
      Add(BuildTimingCommand(call_.set));
      return true;
    case REQ_SET_FRAME_RATE:
      if (Vymar()) {
        // In low light the set's own rate is passed over and 10 is sent.
        Add(":q" + Hex(lowLight ? 10 : ParLong(CP_FrameRate), 6));
      } else if (TypeGroup1()) {
        AddFrameDivider(lowLight);
      } else {
        AddRegister(6, v.r6);
        AddRegister(15, v.rf);
      }
      Add(BuildTimingCommand(call_.set));
      return true;
    case REQ_SET_TRIGGER_MODE:
      if (!Vymar()) {
        AddRegister(15, v.rf);
        return true;
      }
      Fields([&] {
        Field(10, app.gSyncInEnabled);
        Field(13, app.gSyncInEdge);
        Field(15, app.gArmOutSelected);
      });
      return true;
    case REQ_SET_SYNC_IN:
      Fields([&] { Field(10, app.gSyncInEnabled); });
      return true;
    case REQ_SET_EDGE:
      Fields([&] { Field(13, app.gSyncInEdge); });
      return true;
    case REQ_SET_SYNC_OR_ARM:
      Fields([&] { Field(15, app.gArmOutSelected); });
      return true;
    case REQ_SET_ARM_EDGE:
      if (Vymar()) {
        Fields([&] { Field(14, ParLong(CP_ARMActiveEdge)); });
      } else {
        AddRegister(6, v.r6);
      }
      return true;
    case REQ_SET_TRIGGER_AREA:
      TriggerArea();
      return true;
    case REQ_SET_TRIGGER_A: {
      // Threshold, release range and line flag share register 10: threshold 40, release 1500 and a
      // visible line give 40 + 256 + 512 = 808. Adding equals setting bits only while the
      // threshold is below 256.
      int32_t value = ParInt(CP_Glintra_treshold);
      if (Par(CP_Glintra_release_condition_number) > 1023) value += 256;
      if (Par(CP_Glintra_triggerline_visible) == 1) value += 512;
      AddRegister(10, value);
      return true;
    }
    case REQ_SET_TRIGGER_B: {
      // Carries the rest of the release number, whose upper range register 10 marks: 1500 gives
      // 476.
      int32_t value = ParInt(CP_Glintra_release_condition_number);
      if (value > 1024) value -= 1024;
      AddRegister(11, value);
      return true;
    }
    case REQ_SET_MODE:
      if (type_ == 7) {
        AddGw(kGwTriggerActive, ParLong(CP_Glintra_active), 2);
      } else if (type_ == 6) {
        Fields([&] {
          Field(4, ParLong(CP_Glintra_active));
          Field(12, ParLong(CP_FrameTop));
        });
      } else {
        AddRegister7();
      }
      return true;
    case REQ_SET_TRIGGER_SOURCE2:
      if (Vymar()) {
        Fields([&] { Field(7, ParLong(CP_External_trigger_disabled)); });
      } else {
        AddRegister(15, v.rf);
      }
      return true;
    case REQ_SET_IRIG_B:
      if (Vymar()) {
        Fields([&] { Field(6, ParLong(CP_IRIG_B_enabled)); });
      } else {
        AddRegister(15, v.rf);
      }
      return true;
    case REQ_SET_FPN:
      Fields([&] { Field(11, ParLong(CP_enable_FPN_correction)); });
      return true;
    case REQ_SET_TRIGGER_EDGE:
      if (Vymar()) {
        Fields([&] { Field(8, app.gTriggerEdge); });
      } else {
        AddRegister7();
      }
      return true;
    case REQ_SET_BURST:
      if (!Vymar()) {
        AddRegister(2, ParInt(CP_Burst_Trigger_Value));
        Add(":pr2");
      } else if (Cam().CamVers.bolBurstTrigger != 0) {
        Add(":j" + Hex(ParLong(CP_Burst_Trigger_Value), 4));
      } else {
        // The factor 65536 moves the burst value up to bit 16. With a stored word of 0x12345678
        // and burst 5, the mask leaves 0x10005678 and the result is 0x10055678. The field has ten
        // bits, so a value above 1023 would reach bit 26 and beyond.
        const int64_t burst = static_cast<int64_t>(Par(CP_Burst_Trigger_Value) * 65536);
        const int32_t word = (Cam().gaVymarRegisters[4] & ~kBurstBits) | static_cast<int32_t>(burst);
        Add(":m4" + Hex(word, 8));
      }
      return true;
    case REQ_SET_COLUMN_EXCHANGE:
      if (!Vymar()) AddRegister7();
      return true;
    case REQ_SET_MODE_F:
      if (!Vymar()) AddRegister(15, v.rf);
      return true;
    case REQ_SET_SHUTTERLINE_CORRECTION:
      // The 2 is the value's top digit: offset 5 gives ":r9205", and SendCommandList puts 0x205
      // into the shadow of register 9.
      Add(":r92" + Hex(ParInt(CP_shutterline_correction_offset), 2));
      return true;
    case REQ_SEND_CORRECTION_REGISTERS:
      Add(GetCorrectionTableCommand());
      return true;
    case REQ_SET_PIXEL_CORRECTION:
      Add(BuildCorrectionSwitchCommand(vb::ToVbBool(Par(CP_enable_ADC_offset_table) == 1), 0));
      return true;
    case REQ_SET_TEST_MODE:
      if (Vymar()) {
        // Changes bit 1 alone and keeps the rest of the stored word: 0x41 becomes 0x43 when the
        // menu state is on.
        const int32_t word = (Cam().gaVymarRegisters[1] & ~2) | (app.gaServiceMenuState[3] != 0 ? 2 : 0);
        Add(":m1" + Hex(word, 8));
      } else {
        AddRegister7();
      }
      return true;
    case REQ_SET_SLOPE:
      Add(":on" + Hex(ParInt(CP_slope_count), 1));
      Add(":od" + Hex(ParInt(CP_slope_value), 2));
      return true;
    case REQ_SET_FPN_VALUE:
      Fields([&] { Field(16, ParLong(CP_FPN_multiplier_for_vymar)); });
      return true;
    case REQ_ADC_CALIBRATION:
      // v.r6 was computed before this, so clearing the parameter does not alter it. The two
      // commands take bits 4 and 5 low, then high: 0x95 is sent as 0x85, then 0xB5.
      app.gaCamPar(call_.set, CP_enable_ADC_offset_table) = 0;
      AddRegister(6, v.r6 & ~48);
      AddRegister(6, (v.r6 & ~48) + 48);
      return true;
    case REQ_SET_R6:
      AddRegister(6, v.r6);
      return true;
    case REQ_SET_CAMPAR_F:
      Add(":?f" + Hex(ParLong(CP_ActSensorFreq), 2) + Hex(ParLong(CP_FOT_3000), 2) + Hex(ParLong(CP_ROT_3000), 2));
      return true;
    case REQ_SET_TRIGGER_VYMAR_A:
      // Types 1 to 5 queue nothing here; their threshold travels in register 10.
      if (type_ == 7) {
        AddGw(kGwTriggerThreshold, ParLong(CP_Glintra_treshold), 2);
      } else if (type_ == 6) {
        Fields([&] { Field(2, ParLong(CP_Glintra_treshold)); });
      }
      return true;
    case REQ_SET_TRIGGER_VYMAR_B:
      if (type_ == 7) {
        AddGw(kGwTriggerRelease, ParLong(CP_Glintra_release_condition_number), 2);
      } else if (type_ == 6) {
        // Held at 1 or more, since scaling a small number may give 0.
        Fields([&] { Field(3, std::max(1, KGRAB::DivScaleX(ParLong(CP_Glintra_release_condition_number)))); });
      }
      return true;
    case REQ_SET_TRIGGER_VYMAR_C:
      if (type_ == 7) {
        AddGw(kGwTriggerLine, ParLong(CP_Glintra_triggerline_visible), 2);
      } else if (type_ == 6) {
        Fields([&] { Field(5, ParLong(CP_Glintra_triggerline_visible)); });
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

bool BuildSettingsList(RequestCall& call) { return SettingsBuilder(call).Build(); }

}  // namespace CamControl
