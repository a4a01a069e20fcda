#pragma once

#include <cstdint>
#include <string>

#include "AppState.h"

// The pixel-correction commands of type 1 to 5 cameras: the ":D" family
// (table reads, switches, uploads of the column table) and the register-8
// uploads of correction words, and the amplifier sends. The builders report
// nothing and build on past a failing step; the sends go through the locked
// send on gCommandPort. User-interface thread only.
namespace CamControl {

// One ":D" command: table letter ("c" column table, "f" exchange
// parameters), operation letter, two parameter characters, "1" when a data
// block follows, and the number of table entries.
struct CorrectionCommandParts {
  std::string strTable;
  std::string strOp;
  std::string strParam;
  std::string strDataFlag;
  int32_t lngCount = 0;
};

// The most table bytes an upload takes (type 5: 640 columns of two
// entries; its own table, "O", as many bytes read, doubled with zeros).
constexpr int32_t MAX_UPLOAD_BYTES = CorrectionTable::ENTRIES;

// "Detect + Correct Bad Pixels" (types 3 and 5), "Detect + Correct Pixel
// Columns" (type 4), else "".
std::string GetCorrectionCaption();
// ":r8" + 3 hex digits of value Or 512 (Or 256 for the second kind).
std::string BuildCorrectionPrefix(int16_t value);
std::string BuildCorrectionPrefix2(int16_t value);
// ":D" + table + operation + parameter.
std::string BuildCorrectionModeCommand(const CorrectionCommandParts& command);
// The whole command: operation "8" a register-8 upload (pairwise: both
// values of each pair, else their average), "l" with data "1" (and "O"/"o",
// which become "l" in the command) a table upload with its check bytes, anything
// else the mode command. An upload that would take more than
// MAX_UPLOAD_BYTES bytes of the table is refused: "" and a log line.
std::string BuildCorrectionCommand(CorrectionCommandParts& command, const CorrectionTable& table, bool pairwise);
// ":D" + letter + "r01".
std::string BuildTableReadCommand(const std::string& letter);
// The column table upload of mode "O" (the byte count of the table last
// read) or another mode (the correction tools' column count), pairwise by
// the two-rows option.
std::string BuildColumnCorrectionCommand(const std::string& mode);
// ":Dci0" + 0 to 3 (bit 0 first, bit 1 second).
std::string BuildCorrectionSwitchCommand(int16_t first, int16_t second);
std::string BuildDcs00Command();
// Register 8's setting, the six exchange parameters as correction words,
// register 8's setting again.
std::string GetCorrectionTableCommand();

// ":a" + the index in decimal + the value as 2 hex digits, locked, on
// gCommandPort; the send's result.
int32_t SendAmplifierRegister(int16_t index, int16_t value);
// The first register set's entries 1 to 8, in order.
void SendAmplifierDefaults();

}  // namespace CamControl
