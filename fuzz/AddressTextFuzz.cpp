// The address texts (numeric IPv4 in brackets, MAC texts, the driver's
// connect-record forms) on arbitrary input. Host names are not resolved here:
// a text that is not bracketed only goes through the MAC and record readers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CmdLinkDrv.h"
#include "QvErrorInfo.h"
#include "TextScan.h"
#include "Utilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* c = text.c_str();
  uint8_t bytes[6];
  try {
    ParseIPText(c, bytes);
  } catch (const QvErrorInfo&) {
  }
  try {
    ParseMACText(c, bytes);
  } catch (const QvErrorInfo&) {
  }
  uint32_t fields[6];
  qvcom::ScanFields(c, ':', 6, true, 2, fields);
  qvcom::ScanFields(c, '.', 4, false, 0, fields);
  // Connect records of texts that need no name resolution (nothing here may
  // ask a resolver).
  const bool numeric =
      !text.empty() &&
      (text[0] == '[' || text[0] == ' ' ||
       (text[0] == '{' && (text.size() <= 18 || text[18] != ';' || (text.size() > 19 && text[19] == '['))));
  if (numeric) {
    uint8_t record[CmdLinkDrv::CONNECT_RECORD_SIZE];
    try {
      CmdLinkDrv::BuildConnectRecord(c, "", true, record);
    } catch (const QvErrorInfo&) {
    }
  }
  return 0;
}
