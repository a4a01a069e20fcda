/*
 * Turns typed text into a number, so a typed 0 and text that fails to parse give callers the same
 * result.
 */
#include "BlockChoices.h"

#include "DataExchange.h"

uint32_t BlockChoices::TypedNumber(const QString& text) {
  uint32_t value = 0;
  return qv::ui::DataExchange::ParseUnsigned(text, value) ? value : 0;
}
