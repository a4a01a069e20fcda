/*
 * Picks the closing message of a save from its counts and the first cause recorded, filling the
 * marks of a text supplied by the caller.
 */
#include "SaveOutcome.h"

#include <algorithm>

namespace qv::ui {

namespace {

void Replace(std::string& text, const std::string& mark, const std::string& value) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), value);
}

}  // namespace

void SaveOutcome::EndedBy(Shortfall why, const std::string& detail) {
  if (m_why != SHORT_NONE || why == SHORT_NONE) return;
  m_why = why;
  m_detail = detail;
}

SaveOutcome::Shortfall SaveOutcome::Why() const {
  if (m_why == SHORT_NONE && m_written < m_asked) return SHORT_NOT_WRITTEN;
  return m_why;
}

std::string SaveOutcome::Text(const Words& words) const {
  if (Complete()) return words.complete;
  const Shortfall why = Why();
  std::string text = words.counted;
  Replace(text, "%1", std::to_string(std::max<int64_t>(m_written, 0)));
  // %3 is filled last, so a detail that itself contains %1 or %2 is left as it is.
  Replace(text, "%2", std::to_string(std::max<int64_t>(m_asked, 0)));
  // With 8 of 40 written and no cause or detail, this takes the words for SHORT_NOT_WRITTEN; Why
  // cannot give SHORT_NONE once Complete is false.
  Replace(text, "%3", !m_detail.empty() ? m_detail : words.why[static_cast<size_t>(why)]);
  return text;
}

}  // namespace qv::ui
