/*
 * Builds the table of camera models and derives each row's properties from its type and two
 * version texts. Row fills in name and type and hands over to WithVersions, which cuts numbers and
 * a capability word out of fixed text positions, works out sizes and encodings from them, and
 * calls PowerUp last. Rows keeps the finished table, and Find searches it. A caller that copies a
 * row and changes its type or texts has to go through WithVersions again to keep the derived
 * fields consistent.
 */
#include "EmuCameraModel.h"

#include <cstdlib>

namespace nvi {

namespace {

// Hundredths of a version number, so that 1.17 compares as written.
int Hundredths(double v) { return static_cast<int>(v * 100 + 0.5); }

// `pos` is 1-based. A text too short to hold the whole field gives 0, so an empty extended text
// reads as no capability bits.
uint32_t HexField(const std::string& text, size_t pos, size_t length) {
  if (text.size() < pos - 1 + length) return 0;
  return static_cast<uint32_t>(std::strtoul(text.substr(pos - 1, length).c_str(), nullptr, 16));
}

// The amplifier values a camera of the type comes up with (1 to 8).
std::array<uint8_t, 9> PowerUpAmplifiers(int type) {
  switch (type) {
    case 3:
      return {0, 97, 92, 236, 54, 228, 19, 199, 125};
    case 4:
      return {0, 112, 158, 102, 34, 58, 90, 112, 112};
    case 5:
      return {0, 92, 100, 228, 234, 215, 32, 123, 110};
    case 6:
      return {0, 200, 70, 255, 0, 0, 0, 0, 0};
    case 7:
      return {0, 0, 40, 96, 0, 0, 0, 0, 0};
    default:
      return {0, 109, 118, 72, 198, 109, 0, 101, 97};
  }
}

// Reads the row's sensor size, column table size and name, so these must be final before the call.
EmuCameraSettings PowerUp(const EmuCameraRow& row) {
  EmuCameraSettings s;
  s.amp = PowerUpAmplifiers(row.type);
  // Pixels per step of the column register: 1280 wide gives 1280 / 10 - 1 = 127 for type 2 and
  // 1280 / 16 - 1 = 79 for type 4.
  const uint32_t column = row.type <= 2 ? 10 : row.type == 3 ? 8 : 16;
  s.reg[1] = 0;                                                // top row
  s.reg[3] = static_cast<uint16_t>(row.sensorHeight - 1);      // lines - 1
  s.reg[2] = s.reg[3];                                         // exposure in lines
  s.reg[4] = 0;                                                // left column
  s.reg[5] = static_cast<uint16_t>(row.sensorWidth / column - 1);  // width + left in columns
  s.reg[6] = 0x021;
  s.reg[7] = 0x002;
  if (row.TypeGroup1()) {
    s.clock1 = 100000;  // kHz
    s.clock2 = 90000;
    s.r34 = 0x40000000u | 1000;
    // The divider is stored less one: 25000000 / 1000 - 1 = 24999. The top bits select the
    // sub-register.
    s.r38 = 0x80000000u | (row.oscillatorHz / 1000 - 1);  // 1000 frames per second
  } else {
    s.clock1 = 0x60E403;  // PLL word N 60, M 5 as sent, with bit 21
    s.clock2 = 0x40E403;
  }
  s.columnTable.resize(row.columnTableBytes);
  for (size_t i = 0; i < s.columnTable.size(); ++i) s.columnTable[i] = static_cast<uint8_t>(i % 100);
  for (size_t i = 0; i < s.exchange.size(); ++i) s.exchange[i] = static_cast<uint8_t>(i + 1);
  s.width = row.sensorWidth;
  s.height = row.sensorHeight;
  s.frameRate = 1000;
  s.exposure = 500;
  s.gain = 1024;
  s.black = 100;
  s.sensorParams = row.type == 7 ? std::array<uint32_t, 3>{208, 41, 7} : std::array<uint32_t, 3>{40, 0, 0};
  const std::string name = "emulated camera " + row.name;
  // The name takes exactly 40 bytes, cut or padded with blanks; bytes 40 and 41 stay zero.
  for (size_t i = 0; i < 40; ++i) s.nameBlock[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
  for (int f = 0; f < 3; ++f) {  // white-balance factors 1.0 (x 10000)
    // High byte first: 39 and 16, as 39 * 256 + 16 = 10000.
    s.nameBlock[42 + 2 * f] = 10000 >> 8;
    s.nameBlock[43 + 2 * f] = 10000 & 0xFF;
  }
  return s;
}

EmuCameraRow Row(const char* name, int type, const char* version, const char* extended) {
  EmuCameraRow row;
  row.name = name;
  row.type = type;
  return EmuCameraModel::WithVersions(row, version, extended);
}

}  // namespace

// Reads digits by hand up to the first character that doesn't fit, so "1.  " gives 1 and a second
// point ends the number. `scale` is 0 while in the integer part and then holds the weight of the
// next decimal: "1.17" adds 1, 0.1 and 0.07.
double EmuCameraModel::NumberAt(const std::string& text, size_t pos, size_t length) {
  if (pos == 0 || text.size() < pos) return 0;
  const std::string part = text.substr(pos - 1, length);
  double value = 0, scale = 0;
  for (char ch : part) {
    if (ch >= '0' && ch <= '9') {
      if (scale == 0) {
        value = value * 10 + (ch - '0');
      } else {
        value += (ch - '0') * scale;
        scale /= 10;
      }
    } else if (ch == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return value;
}

EmuCameraRow EmuCameraModel::WithVersions(EmuCameraRow row, const std::string& version, const std::string& extended) {
  row.version = version;
  row.extended = extended;
  // A dash as seventh character marks the short form, "V60001-B1.00-V4.70-F3.10", whose V and F
  // numbers start at 15 and 21. In the long form, "V400040800-B1.40-V1.17-F2.40--1.00", they start
  // at 19 and 25.
  const bool newer = version.size() >= 7 && version[6] == '-';
  row.version2 = newer ? NumberAt(version, 15) : NumberAt(version, 19);
  row.version3 = newer ? NumberAt(version, 21) : NumberAt(version, 25);
  const int v2 = Hundredths(row.version2), v3 = Hundredths(row.version3);
  const std::string model = extended.substr(0, 4);
  // Capability word: the old form's characters 7-10, else the extended text's 13-16.
  const uint32_t capability = newer ? HexField(extended, 13, 4) : HexField(version, 7, 4);
  row.subKind = -1;
  row.lt = false;
  if (row.type == 6) {
    // The first test is a prefix match, so 7500 and 7501 both give 0; a model matching neither
    // test gives 1. Type 7 instead keeps -1 for a model it doesn't list.
    row.subKind = model.rfind("750", 0) == 0 ? 0 : (model == "7539" || model == "7535") ? 2 : 1;
    row.lt = extended.size() >= 10 && ((extended[9] - '0') & 1) != 0;
  } else if (row.type == 7) {
    if (model == "5424" || model == "5427" || model == "5429" || model == "5425") row.subKind = 0;
    if (model == "5434" || model == "5437" || model == "5432" || model == "5438" || model == "5430" ||
        model == "5433")
      row.subKind = 1;
    if (model == "5439" || model == "5435") row.subKind = 2;
  } else if (row.type == 4) {
    // For the 7526 row the capability field is 0840, which has this bit set, so its sensor becomes
    // 1024 x 768.
    row.lt = (capability & 0x40) != 0;
  }
  switch (row.type) {
    case 1:
      row.sensorWidth = 640, row.sensorHeight = 512;
      break;
    case 3:
    case 5:
      row.sensorWidth = 512, row.sensorHeight = 512;
      break;
    case 4:
      row.sensorWidth = row.lt ? 1024 : 1280, row.sensorHeight = row.lt ? 768 : 1024;
      break;
    case 6:
      row.sensorWidth = row.lt ? 1008 : 1280, row.sensorHeight = row.lt ? 624 : 1024;
      break;
    case 7:
      row.sensorWidth = 1696, row.sensorHeight = 1710;
      break;
    default:
      row.sensorWidth = 1280, row.sensorHeight = 1024;
  }
  row.pixelsPerUnit = row.type <= 3 ? 8 : 16;
  // Bits 1 and 2 hold the memory size code, so it is 0, 2, 4 or 6. Up to type 3 it multiplies by
  // 1, 2, 3 or 4; from type 4 on by 1, 2, 4 or 8, at most 2^30 units, which still fits 32 bits.
  const uint32_t code = capability & 6;
  if (row.type <= 3) {
    // 64 or 128 MiB times the multiplier, one byte per pixel, in units of
    // 8 pixels.
    row.memoryUnits = ((capability & 0x20) ? 134217728u : 67108864u) * (code / 2 + 1) / row.pixelsPerUnit;
  } else {
    row.memoryUnits = 134217728u * (code == 0 ? 1 : code == 2 ? 2 : code == 4 ? 4 : 8);
  }
  row.infoFieldUnits = 0;
  // 81920 units are one full 1280 x 1024 frame at 16 pixels per unit. Type 6 uses this value for
  // its smaller LT sensor too.
  if ((row.type == 4 && v3 >= 231) || (row.type == 5 && v3 >= 136) || row.type == 6) row.infoFieldUnits = 81920;
  if (row.type == 7) row.infoFieldUnits = row.sensorWidth * row.sensorHeight / 16;
  row.trailerCoding = row.type >= 5 ? 1 : row.type == 4 ? (v3 >= 202 ? 1 : v3 >= 175 ? 2 : 0) : 0;
  row.newStatusLayout =
      row.type == 7 || (row.type == 6 && ((row.subKind == 0 && v3 >= 294) || (row.subKind != 0 && v3 >= 222)));
  row.timerBasisUs = row.type <= 3 ? 49.91319444 : 51.52;
  if (row.type <= 3) {
    row.workingSetLength = 76, row.rawLength = 128;
  } else if (row.type <= 5) {
    // The highest threshold is tested first. The rows show all three cases: "4" with 1.17 gets 128
    // and 265, "7526" with 1.16 gets 82 and 170, "5" with 1.10 gets 76 and 161.
    row.workingSetLength = v2 >= 117 ? 128 : v2 >= 115 ? 82 : 76;
    row.rawLength = v2 >= 117 ? 265 : v2 >= 115 ? 170 : 161;
  } else {
    row.workingSetLength = 0, row.rawLength = 528;
  }
  row.columnTableBytes = row.type == 4 ? 1280 : 1024;
  // Must stay last, since the settings are computed from the sensor size and column table size set
  // above.
  row.powerUp = PowerUp(row);
  return row;
}

// Built once, on the first call, and constant afterwards, so references and the pointers from Find
// stay valid until the program's static objects are destroyed.
const std::vector<EmuCameraRow>& EmuCameraModel::Rows() {
  static const std::vector<EmuCameraRow> kRows = {
      Row("1", 1, "V100010040-B1.10-V1.50-F2.40--1.60", ""),
      Row("2", 2, "V123453000-B1.21-V1.89-F2.70--1.78", ""),
      Row("3", 3, "V300030400-B1.30-V0.80-F1.30--1.00", ""),
      Row("4", 4, "V400040800-B1.40-V1.17-F2.40--1.00", ""),
      // Old form with an extended text: the version text ends in two blanks.
      Row("7526", 4, "V752610840-B1.40-V1.16-F2.40--1.  ", "7526000000000840"),
      Row("5", 5, "V500060C00-B1.20-V1.10-F1.40--1.00", ""),
      Row("7500", 6, "V60001-B1.00-V4.70-F3.10", "7500000000003000"),
      Row("7501", 6, "V60002-B1.00-V4.70-F3.10", "7501000001003000"),
      Row("7530", 6, "V60003-B1.00-V4.70-F2.30", "7530000000003000"),
      Row("7539", 6, "V60004-B1.00-V4.70-F2.30", "7539000000003000"),
      Row("7536", 6, "V60005-B1.00-V4.70-F2.30", "7536000000003000"),
      Row("5424", 7, "V70001-B1.00-V4.70-F0.70", "5424000000733000"),
      Row("5434", 7, "V70002-B1.00-V4.70-F0.70", "5434000000733000"),
      Row("5439", 7, "V70003-B1.00-V4.70-F0.70", "5439000000733000"),
  };
  return kRows;
}

// The name must match exactly, including case.
const EmuCameraRow* EmuCameraModel::Find(const std::string& name) {
  for (const EmuCameraRow& row : Rows())
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace nvi
