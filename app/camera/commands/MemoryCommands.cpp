/*
 * Builds the text of one camera memory command from its kind, a value, a selector and an optional
 * text. Nothing is sent here; the caller gets the string. Two kinds depend on the shared camera
 * state: the address kind stores its value there, and the control kind merges in bits held there.
 */
#include "commands/MemoryCommands.h"

#include "AppState.h"
#include "CamState.h"
#include "log/LogEntry.h"
#include "texts/Formatting.h"
#include "vb/VbText.h"

namespace CamControl {

std::string BuildMemoryCommand(int16_t kind, int32_t value, int16_t selector, const std::string& text) {
  auto& vers = Cam().CamVers;
  switch (kind) {
    case MEMCMD_SET_ADDRESS:
      // Recorded when the text is built, whether or not it is sent afterwards.
      vers.lngLastAddress = value;
      return ":R1" + KGRAB::FormatHexPadded3(value, 8);
    case MEMCMD_SET_BASE:
      if (value < 0) {
        KGRAB::WriteLogEntry(
            "Error, wrong value for :R2" + std::string("00") + ": >" + vb::Hex32(value) + "<hex, set to 0", -1, 0,
            App().gstrLogFile, 0);
        value = 0;
      }
      // 16777216 is 2^24, so the quotient is the value's top byte: selector 64 with value 16777216
      // gives 65, hex 41. The value must stay below 2^30, or the quotient reaches 64 and alters
      // the selector bits.
      return ":R2" + KGRAB::FormatHexPadded3(selector + value / 16777216, 2) + KGRAB::FormatHexPadded3(value, 6);
    case MEMCMD_SET_CONTROL:
      return ":R3" + KGRAB::FormatHexPadded3(value | vers.lngTrailerControl | vers.lngControlMode, 8);
    case MEMCMD_WRITE_INFO:
      return ":i" + KGRAB::FormatHexPadded(selector, 1) + text;
    case MEMCMD_READ_INFO:
      return ":I" + KGRAB::FormatHexPadded(selector, 1) + text;
    case MEMCMD_STATUS_Z1:
      return ":z1";
    case MEMCMD_STATUS_Z6:
      return ":z6";
    case MEMCMD_STATUS_Z2:
      return ":z2";
    case MEMCMD_STATUS_Z4:
      return ":z4";
    case MEMCMD_STATUS_Z3:
      return ":z3";
    default:
      return "";
  }
}

}  // namespace CamControl
