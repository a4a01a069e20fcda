/*
 * Rebuilds a parameter set from the running camera by sending one text query per setting and
 * decoding the hexadecimal replies. ReadBack::Run sends the whole list first and then parses it in
 * two passes: the plain settings, then the registers and the GR values, some of which are offsets
 * from the frame position found in the first pass. Register fields, exposure and the centring flag
 * are derived last, since they build on both. The results go into gaCamPar, the register shadow of
 * CamState and several global flags. Missing answers are reported and the remaining entries are
 * still worked through.
 */
#include "settings/SettingsReadBack.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "commands/ReplyParsing.h"
#include "conversions/ExposureConversion.h"
#include "defaults/MemoryAddress.h"
#include "defaults/RegisterTables.h"
#include "forms/MessageBox.h"
#include "ident/FeatureGates.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/RecordingLayout.h"
#include "params/CamParRecords.h"
#include "registers/RegisterFields.h"
#include "requests/CameraRequest.h"
#include "requests/SkipOnFault.h"
#include "settings/CameraProfile.h"
#include "state/ImageGeometry.h"
#include "texts/Formatting.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int kDrainCharacters = 528;
constexpr int kSendTries = 3;
constexpr int kFirstRegisterQuery = 14;
constexpr int kFirstGrQuery = 30;
constexpr int32_t kRegister11Bit30 = 0x40000000;
// A rate reply of exactly this value marks low-light exposure and is not stored as a frame rate.
constexpr int32_t kLowLightRate = 10;

// Positions in the query list. 11 and 12 are the second and third amplifier query; 14 to 29 are
// the sixteen registers and 30 to 37 the GR values, which the second pass handles.
enum Query : int {
  Q_GEOMETRY = 0,
  Q_MODE = 1,
  Q_SENSOR = 2,
  Q_RATE = 3,
  Q_GAIN = 4,
  Q_EXPOSURE = 5,
  Q_BURST = 6,
  Q_SLOPE_COUNT = 7,
  Q_SLOPE_VALUE = 8,
  Q_BLACK = 9,
  Q_AMP1 = 10,
  Q_X = 13,
};

struct QueryEntry {
  std::string text;  // empty: not asked of this camera
  int32_t length = 0;
  std::string reply;  // kept when long enough
  int32_t received = 0;
  bool answered = false;
};

void Report(const std::string& text) {
  KGRAB::ShowMsgBox(text, KGRAB::vbOKOnly, "");
  KGRAB::WriteLogEntry(text, LOG_ALWAYS);
}

// If low is greater than high, the result is low.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::max(low, std::min(value, high)); }

// The queries in list order for the connected camera.
std::vector<QueryEntry> QueryList() {
  const auto& vers = Cam().CamVers;
  const bool type7 = vers.CameraType == 7;
  // 14 settings, 16 registers and, for type 7, 8 GR values make 38 entries; other types stop at
  // 30, so code that reaches for GR entries has to check the size.
  std::vector<QueryEntry> list(type7 ? 38 : 30);
  auto set = [&](int index, std::string text, int32_t length) {
    list[static_cast<size_t>(index)].text = std::move(text);
    list[static_cast<size_t>(index)].length = length;
  };
  set(Q_GEOMETRY, ":d?", 16);
  // A query left out here keeps an empty text and is neither sent nor reported; the steps then
  // stay at the 1 that StartValues gave them.
  if (type7 || vers.dblVersion2 > 4.05) set(Q_MODE, ":h?", 16);
  if (type7) set(Q_SENSOR, ":?f?", 6);
  set(Q_RATE, ":q?", 16);
  set(Q_GAIN, ":Q?", 4);
  set(Q_EXPOSURE, ":t?", 16);
  set(Q_BURST, ":j?", 4);
  set(Q_SLOPE_COUNT, ":on?", 1);
  set(Q_SLOPE_VALUE, ":od?", 8);
  set(Q_BLACK, ":B?", 2);
  for (int n = 1; n <= 3; ++n) set(Q_AMP1 + n - 1, ":a" + std::to_string(n) + "?", 2);
  if (HasFirmwareFeature6() != 0) set(Q_X, ":x?", 2);
  for (int16_t r = 0; r < 16; ++r) set(kFirstRegisterQuery + r, BuildSettingsQuery(r), 8);
  if (type7) {
    const int32_t lengths[8] = {2, 4, 4, 4, 4, 2, 2, 2};
    // The addresses start at 2560 (hex A00) and lie 8 apart: n = 3 asks for 2584, hex A18.
    for (int n = 0; n < 8; ++n) set(kFirstGrQuery + n, ":GR" + KGRAB::FormatHexPadded3(2560 + 8 * n, 4), lengths[n]);
  }
  return list;
}

// Serves one read-back. The constructor fixes the query list from the camera type, version and
// firmware features, so the camera must have been identified before. Par writes straight into
// gaCamPar, so values decoded before a fault stay stored.
class ReadBack {
 public:
  ReadBack(int16_t set, int16_t port) : set_(set), port_(port), list_(QueryList()) {}
  void Run();

 private:
  double& Par(int row) { return App().gaCamPar(set_, row); }
  int32_t ParLong(int row) { return vb::CLng(Par(row)); }
  // start counts from 1: Hex(q, 5, 3) reads reply[4] to reply[6].
  int32_t Hex(const QueryEntry& q, int16_t start, int16_t count) const { return HexToLong(q.reply, start, count); }
  const QueryEntry& At(int index) const { return list_[static_cast<size_t>(index)]; }

  void StartValues();
  void SendQueries();
  void ParsePhase1();
  void ParseGeometry(const QueryEntry& q);
  void ParseOne(int index, const QueryEntry& q);
  void LogTraffic();
  void ParsePhase2();
  void ForceRegister11Bit30();
  void Type6TriggerArea();
  void FieldsToParameters();
  void ExposureAndFrameRate();
  void CentredCheck();
  // The two-value form serves fields that hold a start and a size, as the trigger area of type 6
  // does.
  int32_t Decode(int32_t field, int32_t& second) {
    int32_t first = 0;
    second = 0;
    AccessRegisterField(FIELD_DECODE, field, first, second);
    return first;
  }
  int32_t Decode(int32_t field) {
    int32_t second = 0;
    return Decode(field, second);
  }

  int16_t set_, port_;
  std::vector<QueryEntry> list_;
  // Rate and exposure wait here because the rate decides which parameters they go to, and their
  // limits need the final geometry. They stay 0 when no reply came.
  int32_t frameRate_ = 0;
  int32_t exposure_ = 0;
};

void ReadBack::StartValues() {
  auto& cam = Cam();
  auto& app = App();
  auto& vers = cam.CamVers;
  vers.bolBurstTrigger = vers.bolXOption = vers.bolRecordingOnConnect = vb::VB_FALSE;
  vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)] = {1, 1, 1, 1};
  Par(CP_enable_exchange_columns) = 0;
  Par(CP_enable_ADC_offset_table) = 0;
  Par(CP_Glintra_active) = 0;
  app.gSyncInEdge = app.gSyncInEnabled = app.gArmOutSelected = 0;
  if (vers.CameraType == 7) {
    Par(CP_ActSensorFreq) = 208;
    // The defaults replace only a zero, so values already in the set survive; the sensor query
    // overwrites them when it is answered.
    if (Par(CP_ROT_3000) == 0) Par(CP_ROT_3000) = 7;
    if (Par(CP_FOT_3000) == 0) Par(CP_FOT_3000) = 41;
  } else {
    Par(CP_ActSensorFreq) = 40;
  }
  const int32_t flags = app.gLogFlags;
  // The read below takes up characters still waiting in the port, so that an old reply is not
  // taken for the first answer. It may well come up short, so error logging is masked for it and
  // restored afterwards.
  app.gLogFlags &= ~LOG_ERROR;
  int32_t count = kDrainCharacters, code = 0;
  ReadSerial(port_, READ_COUNT, count, code, REQ_READ_WORKING_SET);
  app.gLogFlags = flags;
}

void ReadBack::SendQueries() {
  for (auto& q : list_) {
    if (q.text.empty()) continue;
    bool sent = false;
    for (int attempt = 0; attempt < kSendTries && !sent; ++attempt) {
      sent = SendString(port_, q.text, REQ_READ_WORKING_SET) != -1;
    }
    // After three failed sends the remaining queries are not tried. Their entries stay unanswered,
    // and the two parse passes report each of them.
    if (!sent) return;
    int32_t count = q.length, code = 0;
    const std::string reply = ReadSerial(port_, READ_COUNT, count, code, REQ_READ_WORKING_SET);
    // The count is kept even for a reply that is too short and whose text is dropped, so
    // LogTraffic still shows how much arrived.
    q.received = static_cast<int32_t>(reply.size());
    // Fifteen of the sixteen geometry characters are enough, as the last number ends at position
    // 15.
    const bool oneShortGeometry = &q == &list_[Q_GEOMETRY] && q.received == q.length - 1;
    if (q.received >= q.length || oneShortGeometry) {
      q.reply = reply;
      q.answered = true;
    }
  }
}

void ReadBack::ParseGeometry(const QueryEntry& q) {
  const auto& block = Cam().block;
  // Four groups of three hex digits with blanks between: "010 020 500 400" means left 16, top 32,
  // width 1280, height 1024.
  const int32_t left = Hex(q, 1, 3), top = Hex(q, 5, 3), width = Hex(q, 9, 3), height = Hex(q, 13, 3);
  const int32_t minW = AccessMinImageSize(GEOMETRY_PIXELS, 0, 0), minH = AccessMinImageSize(GEOMETRY_PIXELS, 1, 0);
  // The furthest start that still leaves room for the smallest image.
  const int32_t maxLeft = AccessImageWidth(GEOMETRY_MAXIMUM, 0) - minW;
  const int32_t maxTop = AccessImageHeight(GEOMETRY_MAXIMUM, 0) - minH;
  const bool blanks = q.reply.size() >= 12 && q.reply[3] == ' ' && q.reply[7] == ' ' && q.reply[11] == ' ';
  const bool valid = blanks && left >= 0 && left <= maxLeft && width >= minW && width <= block.lngImageWidth &&
                     top >= 0 && top <= maxTop && height >= minH && height <= block.lngImageHeight;
  // The values are stored clamped even when the reply is not valid; the report at the end does not
  // stop the read-back.
  Par(CP_FrameLeft) = Clamp(left, 0, maxLeft);
  Par(CP_FrameTop) = Clamp(top, 0, maxTop);
  Par(CP_LineLen) = Clamp(width, minW, block.lngImageWidth);
  Par(CP_NumLin) = Clamp(height, minH, block.lngImageHeight);
  if (!valid) Report("wrong vymar frame geometry: >" + q.reply + "<");
}

void ReadBack::ParseOne(int index, const QueryEntry& q) {
  auto& vers = Cam().CamVers;
  switch (index) {
    case Q_GEOMETRY:
      ParseGeometry(q);
      break;
    case Q_MODE: {
      // Mode '1' doubles both steps, '2' the first alone and only when allowed. Another character
      // changes neither, so the 1 from StartValues remains. The second pair always copies the
      // first.
      auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
      const char mode = q.reply.empty() ? ' ' : q.reply[0];
      if (mode == '1') {
        steps[0] = steps[1] = 2;
      } else if (mode == '2' && App().gbolCompressionAllowed != 0) {
        steps[0] = 2;
        steps[1] = 1;
      } else if (mode == '0') {
        steps[0] = steps[1] = 1;
      }
      steps[2] = steps[0];
      steps[3] = steps[1];
      break;
    }
    case Q_SENSOR:
      Par(CP_ActSensorFreq) = Hex(q, 1, 2);
      Par(CP_FOT_3000) = Hex(q, 3, 2);
      Par(CP_ROT_3000) = Hex(q, 5, 2);
      break;
    case Q_RATE:
      // A wrong separator is only reported; the six digits before it are decoded all the same.
      if (q.reply.size() < 7 || q.reply[6] != ' ') Report("wrong vymar fps: >" + q.reply + "<");
      frameRate_ = Hex(q, 1, 6);
      break;
    case Q_EXPOSURE:
      if (q.reply.size() < 7 || q.reply[6] != ' ') Report("wrong vymar shutter time: >" + q.reply + "<");
      exposure_ = Hex(q, 1, 6);
      break;
    case Q_GAIN:
      Par(CP_TotalGain) = Clamp(Hex(q, 1, 4), 1024, 4096);
      break;
    case Q_BURST:
      Par(CP_Burst_Trigger_Value) = 0;
      if (HasFirmwareFeature2() != 0) {
        vers.bolBurstTrigger = vb::VB_TRUE;
        const int32_t value = Clamp(Hex(q, 1, 4), 0, 1023);
        Par(CP_Burst_Trigger_Value) = value;
        // 0 and 1023 are stored as burst values but not taken as a frame count: 5 sets both
        // parameters, 1023 leaves the frames per trigger as they were.
        if (value >= 1 && value < 1023) Par(CP_Frames_per_Trigger) = value;
      }
      break;
    case Q_SLOPE_COUNT:
      Par(CP_slope_count) = Clamp(Hex(q, 1, 1), 1, 3);
      break;
    case Q_SLOPE_VALUE:
      Par(CP_slope_value) = Clamp(Hex(q, 1, 2), 1, 99);
      break;
    case Q_BLACK:
      Par(CP_BlackLevel) = Clamp(Hex(q, 1, 2), 50, 200);
      break;
    case Q_AMP1:
    case Q_AMP1 + 1:
    case Q_AMP1 + 2:
      SetRegisterTable(0, static_cast<int16_t>(index - Q_AMP1 + 1), static_cast<int16_t>(Clamp(Hex(q, 1, 2), 0, 255)));
      break;
    case Q_X:
      if (Clamp(Hex(q, 1, 2), 0, 1) == 1) {
        vers.bolXOption = vb::VB_TRUE;
        // The geometry entry comes earlier in the list, so lines and line length are already those
        // of the camera. The read address is set before the status word is read.
        SetReadAddress(ParLong(CP_NumLin), ParLong(CP_LineLen));
        if (ReadCameraStatusWord() > 0) vers.bolRecordingOnConnect = vb::VB_TRUE;
      }
      break;
    default:
      break;
  }
}

void ReadBack::ParsePhase1() {
  for (int index = 0; index < kFirstRegisterQuery; ++index) {
    const QueryEntry& q = At(index);
    if (q.text.empty()) continue;
    if (!q.answered) {
      Report("no response for request >" + q.text + "<");
      continue;
    }
    // Each entry is guarded on its own, so a fault in one reply does not cost the others.
    SkipQuietly([&] { ParseOne(index, q); });
  }
}

void ReadBack::LogTraffic() {
  for (const auto& q : list_) {
    KGRAB::WriteLogEntry("count/tx/rx: " + vb::Str(q.received) + "/" + q.text + "/" + q.reply + "/", LOG_ALWAYS);
  }
}

void ReadBack::ParsePhase2() {
  auto& cam = Cam();
  auto& block = cam.block;
  int32_t v1 = 0, v2 = 0;
  AccessRegisterField(FIELD_CLEAR_FLAGS, 0, v1, v2);
  for (int index = kFirstRegisterQuery; index < static_cast<int>(list_.size()); ++index) {
    const QueryEntry& q = At(index);
    if (q.text.empty()) continue;
    if (!q.answered) {
      Report("no response for request >" + q.text + "<");
      continue;
    }
    if (index >= kFirstGrQuery) {
      cam.gaVymarGRValue[static_cast<size_t>(index - kFirstGrQuery)] = Hex(q, 1, static_cast<int16_t>(q.received));
    } else {
      // A register without an answer keeps its earlier value and is not marked here.
      cam.gaVymarRegisters[static_cast<size_t>(index - kFirstRegisterQuery)] = Hex(q, 1, 8);
      cam.gaVymarRegisterChanged[static_cast<size_t>(index - kFirstRegisterQuery)] = vb::VB_TRUE;
    }
  }
  if (At(kFirstRegisterQuery + 1).answered) {
    App().gaServiceMenuState[3] = vb::ToVbBool((cam.gaVymarRegisters[1] & 2) != 0);
  }
  // Falls back on register 4 when ":j?" has not already supplied the burst value. The value sits
  // in the ten bits from bit 16 up: 0x00640000 gives 100, which also becomes the frames per
  // trigger.
  if (At(kFirstRegisterQuery + 4).answered && cam.CamVers.bolBurstTrigger == 0) {
    Par(CP_Burst_Trigger_Value) = 0;
    if (HasFirmwareFeature2() != 0) {
      const int32_t value = vb::CLng(cam.gaVymarRegisters[4] / 65536.0) & 0x3FF;
      Par(CP_Burst_Trigger_Value) = value;
      if (value >= 1 && value < 1023) Par(CP_Frames_per_Trigger) = value;
    }
  }
  const int32_t heightUnit = AccessImagePar4(GEOMETRY_PIXELS, 1, 0);
  // For types other than 7 the list ends before the GR entries and the loop does nothing.
  for (int n = 0; n < 8 && kFirstGrQuery + n < static_cast<int>(list_.size()); ++n) {
    if (!At(kFirstGrQuery + n).answered) continue;
    const int32_t v = cam.gaVymarGRValue[static_cast<size_t>(n)];
    SkipQuietly([&] {
      switch (n) {
        case 0:
          Par(CP_Glintra_active) = Clamp(v, 0, 1);
          break;
        case 1:
          // Left and top arrive relative to the image window, so the frame position from the first
          // pass is added: 50 with a frame left of 100 is stored as 150.
          Par(CP_Glintra_left) = Clamp(ParLong(CP_FrameLeft) + v, 0, block.lngImageWidth);
          break;
        case 2:
          Par(CP_Glintra_width) = Clamp(v, cam.glngColumnUnit, block.lngImageWidth);
          break;
        case 3:
          Par(CP_Glintra_top) = Clamp(ParLong(CP_FrameTop) + v, 0, block.lngImageHeight - heightUnit);
          break;
        case 4:
          Par(CP_Glintra_height) = Clamp(v, heightUnit, block.lngImageHeight);
          break;
        case 5:
          Par(CP_Glintra_treshold) = Clamp(v, 0, 255);
          break;
        case 6:
          Par(CP_Glintra_release_condition_number) = Clamp(v, 1, 100);
          break;
        default:
          Par(CP_Glintra_triggerline_visible) = Clamp(v, 0, 1);
          break;
      }
    });
  }
}

// Sets the bit in the shadow and in the camera together; nothing is sent when it is already set. A
// shadow of 0x00000012 is sent as 40000012.
void ReadBack::ForceRegister11Bit30() {
  auto& reg11 = Cam().gaVymarRegisters[11];
  if ((reg11 & kRegister11Bit30) != 0) return;
  reg11 |= kRegister11Bit30;
  SendString(port_, ":mB" + KGRAB::FormatHexPadded3(reg11, 8), REQ_READ_WORKING_SET);
}

// Takes the trigger area from register fields. Only the distance from the frame start is scaled,
// then the start is added back: if the scale doubles, row 150 with a frame top of 100 becomes 50 *
// 2 + 100 = 200. A start before the frame counts as the frame start.
void ReadBack::Type6TriggerArea() {
  const auto& cam = Cam();
  const auto& block = cam.block;
  int32_t count = 0;
  const int32_t rowStart = Decode(0, count);
  const int32_t frameTop = ParLong(CP_FrameTop), frameLeft = ParLong(CP_FrameLeft);
  Par(CP_Glintra_top) =
      Clamp(KGRAB::MulScaleY(std::max(0, rowStart - frameTop)) + frameTop, 0, block.lngImageHeight);
  Par(CP_Glintra_height) =
      Clamp(KGRAB::MulScaleY(count), AccessMinImageSize(GEOMETRY_PIXELS, 1, 0), block.lngImageHeight);
  int32_t width = 0;
  // Decode also fills width, so the clamp of width has to follow this line.
  const int32_t columnStart = Clamp(Decode(1, width), 0, block.lngImageWidth);
  width = Clamp(width, cam.glngColumnUnit, block.lngImageWidth);
  Par(CP_Glintra_left) = KGRAB::MulScaleX(std::max(0, columnStart - frameLeft)) + frameLeft;
  Par(CP_Glintra_width) = KGRAB::MulScaleX(width);
  Par(CP_Glintra_treshold) = Decode(2);
  Par(CP_Glintra_release_condition_number) = KGRAB::MulScaleX(Decode(3));
  Par(CP_Glintra_triggerline_visible) = Decode(5);
  Par(CP_Glintra_active) = Decode(4);
}

// Values that exist both as a global and as a parameter are decoded once and copied, so the two
// agree. Run guards the method as a whole: a fault in one field leaves the later ones unchanged.
void ReadBack::FieldsToParameters() {
  auto& app = App();
  Par(CP_External_trigger_disabled) = Decode(7);
  app.gTriggerEdge = static_cast<int16_t>(Decode(8));
  Par(CP_TriggerEdge) = app.gTriggerEdge;
  Par(CP_IRIG_B_enabled) = Decode(6);
  app.gSyncInEnabled = static_cast<int16_t>(Decode(10));
  Par(CP_SyncInEnabled) = app.gSyncInEnabled;
  app.gSyncInEdge = static_cast<int16_t>(Decode(13));
  Par(CP_SyncInEdge) = app.gSyncInEdge;
  Par(CP_enable_FPN_correction) = Decode(11);
  Par(CP_ARMActiveEdge) = Decode(14);
  app.gArmOutSelected = static_cast<int16_t>(Decode(15));
  Par(CP_ArmOutSelected) = app.gArmOutSelected;
  Par(CP_FPN_multiplier_for_vymar) = Decode(16);
}

void ReadBack::ExposureAndFrameRate() {
  const int32_t lineLen = ParLong(CP_LineLen), lines = ParLong(CP_NumLin);
  int32_t minimum = 0, maximum = 0;
  if (frameRate_ != kLowLightRate) {
    Par(CP_Photo) = exposure_;
    Par(CP_UseLowLight) = 0;
    Par(CP_FrameRate) = frameRate_;
    SkipQuietly([&] {
      ConvertExposureLimits(frameRate_, lineLen, lines, minimum, maximum, vb::VB_FALSE);
      // The flag is only ever cleared: an exposure equal to the maximum leaves it as it was. It
      // belongs to the paired set, not to the one being read.
      if (exposure_ != maximum) App().gaCamPar(PairedShutterSet(set_), CP_UseMaxShutter) = 0;
    });
    return;
  }
  // The camera's rate is just the low-light marker here, so the set keeps its own rate if the new
  // geometry allows it. A stored 500 with limits of 50 to 400 becomes 400.
  SkipQuietly([&] {
    int32_t minRate = 0, maxRate = 0;
    KGRAB::CalcRoiTiming(lineLen, lines, minRate, maxRate, 1, ParLong(CP_Videodatenbreite));
    if (Par(CP_FrameRate) < minRate || Par(CP_FrameRate) > maxRate) Par(CP_FrameRate) = maxRate;
  });
  Par(CP_PhotoLow) = exposure_;
  Par(CP_UseLowLight) = 1;
  SkipQuietly([&] {
    // The normal exposure was not read from the camera, so it is checked against the limits of the
    // rate settled above.
    ConvertExposureLimits(Par(CP_FrameRate), lineLen, lines, minimum, maximum, vb::VB_FALSE);
    // Compared before the next line corrects the exposure, since a value raised or cut to the
    // maximum would look like a chosen maximum.
    if (Par(CP_Photo) != maximum) App().gaCamPar(PairedShutterSet(set_), CP_UseMaxShutter) = 0;
    if (Par(CP_Photo) < minimum || Par(CP_Photo) > maximum) Par(CP_Photo) = maximum;
  });
}

void ReadBack::CentredCheck() {
  const int32_t left = ParLong(CP_FrameLeft), top = ParLong(CP_FrameTop);
  const int32_t leftUnit = AccessImagePar4(GEOMETRY_PIXELS, 2, 0), heightUnit = AccessImagePar4(GEOMETRY_PIXELS, 1, 0);
  const int32_t right = AccessImageWidth(GEOMETRY_MAXIMUM, 0) - left - KGRAB::MulScaleX(ParLong(CP_LineLen));
  // Left and right margins may differ by about one unit: with a unit of 8 and left 144, right 136
  // still counts as centred and 152 does not.
  const bool centredX = left - leftUnit <= right && right < left + leftUnit;
  const int32_t margin = AccessImageHeight(GEOMETRY_MAXIMUM, 0) - KGRAB::MulScaleY(ParLong(CP_NumLin));
  // The top must be exactly half the margin, rounded down to a whole unit: margin 300 and unit 8
  // give 150, then 144.
  const bool centredY = top == vb::IntDiv(vb::CLng(margin / 2.0), heightUnit) * heightUnit;
  // An off-centre window clears the option; a centred one does not switch it on.
  if (!centredX || !centredY) Par(CP_Center_region_of_interest) = 0;
}

void ReadBack::Run() {
  StartValues();
  SendQueries();
  ParsePhase1();
  LogTraffic();
  ParsePhase2();
  SkipQuietly([&] { ForceRegister11Bit30(); });
  // Type 7 has its trigger area from the GR queries already.
  if (Cam().CamVers.CameraType == 6) SkipQuietly([&] { Type6TriggerArea(); });
  SkipQuietly([&] { FieldsToParameters(); });
  ExposureAndFrameRate();
  SkipQuietly([&] { ApplyRecordingLayout(set_); });
  SkipQuietly([&] { CentredCheck(); });
}

}  // namespace

// The result is 0 even when queries went unanswered; failures show up in message boxes and the
// log.
int32_t ReadBackCameraSettings(int16_t set, int16_t port) {
  ReadBack(set, port).Run();
  return 0;
}

}  // namespace CamControl
