/*
 * Builds the texts that carry pixel-correction data to the camera, and sends the amplifier
 * registers. BuildCorrectionCommand is the centre: by the operation letter it picks a register-8
 * upload, a table upload or the bare mode command, while the table-read and column builders only
 * fill in the parts and pass on the application's correction table. Builders return text and leave
 * sending to the caller; SendAmplifierRegister sends its own. Register 8's shadowed setting is
 * written before and after the correction words.
 */
#include "registers/CorrectionCommands.h"

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "defaults/RegisterTables.h"
#include "log/LogEntry.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "texts/Formatting.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

const char* const kLineEnd = "\r\n";

// The mask drops bit 9, which BuildCorrectionPrefix sets, so setting words differ from the
// correction words they surround.
std::string Register8Setting() {
  const int16_t setting = static_cast<int16_t>(AccessRegisterShadow(1, 8, 0) & 511);
  return ":r8" + KGRAB::FormatHexPadded(setting, 3);
}

// Reads outside the array give 0. The 64-bit index lets callers double a 32-bit entry number
// without overflow.
int16_t At(const auto& array, int64_t index) {
  if (index < 0 || static_cast<size_t>(index) >= array.size()) return 0;
  return array[static_cast<size_t>(index)];
}

std::string Register8Upload(const CorrectionCommandParts& command, const CorrectionTable& table, bool pairwise) {
  // Entries past the table's 1281 pairs do not exist: the upload stops there.
  const int32_t count = command.lngCount < CorrectionTable::ENTRIES ? command.lngCount : CorrectionTable::ENTRIES;
  std::string s = Register8Setting() + kLineEnd;
  if (pairwise) {
    // The first values of all pairs go out before the second values, not pair by pair.
    for (int j = 0; j <= 1; ++j) {
      for (int32_t i = 0; i < count; ++i) {
        s += BuildCorrectionPrefix(At(table.pairs, 2 * static_cast<int64_t>(i) + j));
        if ((i + 1) % 16 == 0) s += "  " + vb::Str(j) + vb::Str(i + 1) + kLineEnd;
      }
    }
  } else {
    for (int32_t i = 0; i < count; ++i) {
      const int32_t sum = static_cast<int32_t>(At(table.pairs, 2 * static_cast<int64_t>(i))) +
                          At(table.pairs, 2 * static_cast<int64_t>(i) + 1);
      s += BuildCorrectionPrefix(static_cast<int16_t>(vb::Round(sum / 2.0)));
      if ((i + 1) % 16 == 0) s += "  " + vb::Str(i + 1) + kLineEnd;
    }
  }
  return s + Register8Setting() + kLineEnd;
}

std::string TableUpload(const CorrectionCommandParts& command, const CorrectionTable& table, const std::string& mode,
                        std::string s) {
  const bool type5 = Cam().CamVers.CameraType == CAMTYPE_KESTRA5;
  const int64_t count = type5 ? 2 * static_cast<int64_t>(command.lngCount) : command.lngCount;
  // The camera's own table of a type 5 camera ("O") carries twice the
  // entries read from it: those past the bytes read are 0.
  const int64_t taken = type5 && mode == "O" ? command.lngCount : count;
  // Only bytes taken from the table count against the limit. On type 5, 1000 entries pass in mode
  // "O" (1000 taken, 2000 sent) but are refused in another mode, where 2000 would be taken.
  if (taken > MAX_UPLOAD_BYTES) {
    KGRAB::WriteLogEntry("BuildCorrectionCommand: upload of" + vb::Str(static_cast<double>(taken)) +
                             " bytes refused, at most" + vb::Str(MAX_UPLOAD_BYTES),
                         -1, 0, App().gstrLogFile, 0);
    return "";
  }
  std::string data;
  uint8_t c0 = 0, c1 = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t d = i < taken ? At(table.bytes, i) & 0xFF : 0;
    // Mode "o" sends the byte less a quarter of the pair value: byte 60 with pair value 40 gives
    // 60 - 10 = 50.
    if (mode == "o") {
      const int16_t o = type5 ? At(table.pairs, i) : At(table.pairs, 2 * static_cast<int64_t>(i));
      d = static_cast<int32_t>(d - vb::Round(o / 4.0)) & 0xFF;
    }
    // Limited before the check bytes are formed, so they cover the data as sent. Bytes 1, 2, 4
    // give c0 = 1 xor 4 = 5 and c1 = 2, written as 0x0502.
    if (d > 127) d = 127;
    (i % 2 == 0 ? c0 : c1) ^= static_cast<uint8_t>(d);
    data.push_back(static_cast<char>(d));
  }
  s += KGRAB::FormatHexPadded3(static_cast<int32_t>(count), 8) + KGRAB::FormatHexPadded3(c0 * 256 + c1, 4) +
       command.strDataFlag + "00000000";
  return s + data;
}

}  // namespace

std::string GetCorrectionCaption() {
  switch (Cam().CamVers.CameraType) {
    case CAMTYPE_KESTRA3:
    case CAMTYPE_KESTRA5:
      return "Detect + Correct Bad Pixels";
    case CAMTYPE_KESTRA4:
      return "Detect + Correct Pixel Columns";
    default:
      return "";
  }
}

std::string BuildCorrectionPrefix(int16_t value) {
  return ":r8" + KGRAB::FormatHexPadded(static_cast<int16_t>(value | 512), 3);
}

std::string BuildCorrectionPrefix2(int16_t value) {
  return ":r8" + KGRAB::FormatHexPadded(static_cast<int16_t>(value | 256), 3);
}

std::string BuildCorrectionModeCommand(const CorrectionCommandParts& command) {
  return ":D" + command.strTable + command.strOp + command.strParam;
}

// The letter is saved before it is replaced: TableUpload needs the "O" or "o", while the text must
// carry "l". The replacement stays in the caller's command, so passing the same object again gives
// a plain "l" upload.
std::string BuildCorrectionCommand(CorrectionCommandParts& command, const CorrectionTable& table, bool pairwise) {
  const std::string mode = command.strOp;
  if (mode == "O" || mode == "o") command.strOp = "l";
  std::string s = BuildCorrectionModeCommand(command);
  if (command.strOp == "8") return Register8Upload(command, table, pairwise);
  if (command.strOp == "l" && command.strDataFlag == "1") return TableUpload(command, table, mode, s);
  return s;
}

// Operation "r" reaches neither upload branch, so the data flag, count and table have no effect
// here.
std::string BuildTableReadCommand(const std::string& letter) {
  CorrectionCommandParts command{letter, "r", "01", "1", 0};
  return BuildCorrectionCommand(command, App().gudtCorrectionTable, true);
}

std::string BuildColumnCorrectionCommand(const std::string& mode) {
  const int32_t count = mode == "O" ? Frames().ColumnTableByteCount() : App().glngCorrectionColumnCount;
  CorrectionCommandParts command{"c", mode, "00", "1", count};
  return BuildCorrectionCommand(command, App().gudtCorrectionTable, App().gbolTwoRows);
}

std::string BuildCorrectionSwitchCommand(int16_t first, int16_t second) {
  const int digit = (first != 0 ? 1 : 0) + (second != 0 ? 2 : 0);
  return ":Dci0" + std::to_string(digit);
}

std::string BuildDcs00Command() { return ":Dcs00"; }

// Unlike in Register8Upload, the words follow one another without line ends.
std::string GetCorrectionTableCommand() {
  std::string s = Register8Setting();
  for (int16_t value : App().gaintExchangeParams) s += BuildCorrectionPrefix(value);
  return s + Register8Setting();
}

int32_t SendAmplifierRegister(int16_t index, int16_t value) {
  const std::string text = ":a" + std::to_string(index) + KGRAB::FormatHexPadded(value, 2);
  return SendLocked(Cam().gCommandPort, text, 0);
}

// Send results are dropped, so an error result for one register does not hold back the next.
void SendAmplifierDefaults() {
  for (int16_t index = 1; index <= 8; ++index) SendAmplifierRegister(index, SetRegisterTable(1, index, 0));
}

}  // namespace CamControl
