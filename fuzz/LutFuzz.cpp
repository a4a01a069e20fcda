// Feeds arbitrary texts to the look-up-table parser. Checks: the result is 0
// or 18; a rejected text leaves the signal map as it was; an accepted one sets
// no bit above output 17; parsing the same text again gives the same outcome.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QvPulseGeneratorParser.h"

namespace {

bool SameMap(const QvPulseGeneratorParser& a, const QvPulseGeneratorParser& b) {
  return std::memcmp(a.GetSignalMap(), b.GetSignalMap(), 256 * sizeof(uint32_t)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  QvPulseGeneratorParser parser;
  if (parser.Parse("Q0=I0\nQ17=!I7^I3") != 0) std::abort();
  const QvPulseGeneratorParser before(parser);

  const uint32_t result = parser.Parse(text.c_str());
  if (result == 18) {
    if (!SameMap(parser, before)) std::abort();
  } else if (result == 0) {
    for (int i = 0; i < 256; ++i) {
      if (parser.GetSignalMap()[i] >> QvPulseGeneratorParser::OUTPUT_COUNT) std::abort();
    }
  } else {
    std::abort();
  }

  QvPulseGeneratorParser again(before);
  if (again.Parse(text.c_str()) != result || !SameMap(again, parser)) std::abort();
  return 0;
}
