#pragma once

#include <cstdint>
#include <string>

// One entry of the play dialog's list box as a row of the play list: "17"
// is the single frame (17, 0), "120-250" and "300-280" ranges. The texts
// before and after the first "-" are read as numbers (the leading number,
// rounded; 0 when there is none or it does not fit). A single entry that
// reads as 0 becomes "1": the text is changed and the row is (1, 0).
namespace KGRAB {

struct PlayListRow {
  int32_t from = 0;
  int32_t to = 0;
};

PlayListRow ReadPlayListEntry(std::string& text);

}  // namespace KGRAB
