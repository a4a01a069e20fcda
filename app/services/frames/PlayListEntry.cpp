/*
 * Turns a list text into a from and to pair; a side that cannot be converted counts as 0, so "-5"
 * splits at its leading dash into (0, 5).
 */
#include "frames/PlayListEntry.h"

#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace KGRAB {

namespace {

int32_t NumberOf(const std::string& text) {
  try {
    return vb::CLng(vb::Val(text));
  } catch (const vb::VbError&) {
    return 0;
  }
}

}  // namespace

PlayListRow ReadPlayListEntry(std::string& text) {
  const size_t dash = text.find('-');
  if (dash != std::string::npos) return {NumberOf(text.substr(0, dash)), NumberOf(text.substr(dash + 1))};
  if (NumberOf(text) == 0) text = "1";
  return {NumberOf(text), 0};
}

}  // namespace KGRAB
