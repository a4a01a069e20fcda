/*
 * Guards each access to the parameter table with a range check that throws before an array is
 * touched. Numbers and texts are checked apart, because the text row has no place in the number
 * array.
 */
#include "CamParTable.h"

#include "vb/VbError.h"

namespace {

void CheckNumber(int set, int row) {
  if (set < 0 || set >= CamParTable::SET_COUNT || row < 0 || row >= CP_Text) {
    throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE);
  }
}

void CheckSet(int set) {
  if (set < 0 || set >= CamParTable::SET_COUNT) throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE);
}

}  // namespace

// Every set starts with the same text, which forms part of its section name.
CamParTable::CamParTable() { m_texts.fill(DEFAULT_TEXT); }

double& CamParTable::operator()(int set, int row) {
  CheckNumber(set, row);
  return m_numbers[set][row];
}

double CamParTable::operator()(int set, int row) const {
  CheckNumber(set, row);
  return m_numbers[set][row];
}

const std::string& CamParTable::Text(int set) const {
  CheckSet(set);
  return m_texts[set];
}

void CamParTable::SetText(int set, const std::string& text) {
  CheckSet(set);
  m_texts[set] = text;
}
