#pragma once

// What the pulse generator, rescaler, delayer and counter pages share: one
// record per block of the device, the index of the block shown, and the
// page's values of that block; switching blocks stores the shown values into
// their record and loads the new one. Derived pages say how a record maps to
// their values. Dialog thread only.

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "QvPropertyPage.h"

// A value of a block page and the field of the block's record it is kept
// in.
template <typename Page, typename Value, typename Record, typename Field>
struct BlockField {
  Value Page::*value;
  Field Record::*field;
};
template <typename Page, typename Value, typename Record, typename Field>
BlockField(Value Page::*, Field Record::*) -> BlockField<Page, Value, Record, Field>;

template <typename Record>
class BlockPage : public QvPropertyPage {
 public:
  using QvPropertyPage::QvPropertyPage;

  std::vector<Record>& Records() { return m_records; }
  const std::vector<Record>& Records() const { return m_records; }
  uint32_t ShownIndex() const { return m_shown; }

  // Shows block `index` (the first one at the start).
  void LoadBlock(uint32_t index) {
    m_shown = index;
    if (index < m_records.size()) FromRecord(m_records[index]);
  }
  // The shown values into the shown block's record.
  void StoreBlock() {
    if (m_shown < m_records.size()) ToRecord(m_records[m_shown]);
  }
  // A selection change of the block list, once the controls were read.
  void SwitchBlock(uint32_t index) {
    StoreBlock();
    LoadBlock(index);
  }

  // "Pulse Generator 0", ...: one selector entry per record.
  std::vector<std::string> SelectorItems(const char* prefix) const {
    std::vector<std::string> items;
    for (size_t i = 0; i < m_records.size(); ++i) items.push_back(prefix + std::to_string(i));
    return items;
  }

  bool m_initialized = false;

 protected:
  virtual void FromRecord(const Record& record) = 0;
  virtual void ToRecord(Record& record) const = 0;

  // The values of `page` from a record, and into it (each cut to its
  // field's type), by a tuple of BlockFields.
  template <typename Page, typename Fields>
  static void TakeFields(Page& page, const Record& record, const Fields& fields) {
    std::apply([&](const auto&... f) { ((page.*(f.value) = record.*(f.field)), ...); }, fields);
  }
  template <typename Page, typename Fields>
  static void GiveFields(const Page& page, Record& record, const Fields& fields) {
    std::apply(
        [&](const auto&... f) {
          ((record.*(f.field) = static_cast<std::remove_reference_t<decltype(record.*(f.field))>>(page.*(f.value))),
           ...);
        },
        fields);
  }

 private:
  std::vector<Record> m_records;
  uint32_t m_shown = 0;
};
