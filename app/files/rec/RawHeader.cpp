/*
 * Brings a RawHeader's sequence table and fixed-length texts to their required sizes.
 */
#include "rec/RawHeader.h"

#include <algorithm>

#include "rec/HeaderText.h"

namespace DeclaretionsMod {

void EnsureSequenceTable(RawHeader& header) {
  const size_t wanted =
      static_cast<size_t>(std::max<int32_t>({header.NumberOfSequences, RawHeader::MIN_SEQUENCE_TABLE, 0}));
  if (header.Sequences.size() >= wanted) return;
  header.Sequences.resize(wanted);
  // The field has 16 bits and stops at 32767; the vector may be larger.
  header.SequenceTableSize = static_cast<int16_t>(std::min<size_t>(wanted, INT16_MAX));
}

std::string FixedText(const std::string& text, size_t length) {
  std::string cut = CutCharacters(text, length);
  // The cut text has at most `length` characters, so the subtraction cannot wrap.
  return cut + std::string(length - CharacterCount(cut), ' ');
}

}  // namespace DeclaretionsMod
