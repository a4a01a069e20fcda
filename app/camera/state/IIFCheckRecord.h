#pragma once

#include <cstdint>
#include <string>

// gudtIIFCheck: what the layout reader found wrong in the information fields
// of the recordings read since camera control last cleared it: the counts of
// errors (all, line length, line count, write pointers), the reads that had
// errors, and the last text of each kind. Booleans are 16-bit, True -1.
// User-interface thread only.
struct IIFCheckRecord {
  int32_t lngErrorCount = 0;
  int16_t bolError = 0;
  int32_t lngLineLenErrors = 0;
  int32_t lngNumLinErrors = 0;
  int32_t lngPointerErrors = 0;
  int32_t lngReadsWithErrors = 0;
  std::string strLineLenError;
  std::string strNumLinError;
  std::string strPointerError;
};
