// The lookup-table fill: every set the processor has against a byte-by-byte
// lookup, on runs of every length up to a few vectors, in place and not,
// with the run's end right before an inaccessible page on both sides.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <random>
#include <vector>

#include "PictorTableMap.h"

namespace table_map_test {

// A buffer whose last byte lies right before an inaccessible page.
class GuardedRun {
 public:
  explicit GuardedRun(size_t size) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    m_length = (size + page - 1) / page * page + page;
    m_map = static_cast<uint8_t*>(::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ::mprotect(m_map + m_length - page, page, PROT_NONE);
    m_data = m_map + m_length - page - size;
  }
  ~GuardedRun() { ::munmap(m_map, m_length); }
  GuardedRun(const GuardedRun&) = delete;
  GuardedRun& operator=(const GuardedRun&) = delete;
  uint8_t* data() { return m_data; }

 private:
  uint8_t* m_map;
  uint8_t* m_data;
  size_t m_length;
};

TEST(TableMapTest, EverySetLooksUpEveryByteOfTheRunAndNothingBeyond) {
  std::mt19937 random(21);
  std::array<uint8_t, 256> table;
  for (auto& t : table) t = uint8_t(random());
  for (PictorTableMapSet set : {PictorTableMapSet::Plain, PictorTableMapSet::Vbmi}) {
    if (!PictorTableMapAvailable(set)) continue;
    SCOPED_TRACE(set == PictorTableMapSet::Plain ? "plain" : "VBMI");
    for (size_t n = 0; n <= 200; ++n) {
      GuardedRun from(n), to(n);
      for (size_t i = 0; i < n; ++i) from.data()[i] = uint8_t(random());
      PictorMapBytes(set, from.data(), to.data(), n, table);
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(to.data()[i], table[from.data()[i]]) << n << ": byte " << i;
      // In place.
      std::vector<uint8_t> before(from.data(), from.data() + n);
      PictorMapBytes(set, from.data(), from.data(), n, table);
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(from.data()[i], table[before[i]]) << n << ": byte " << i << " in place";
    }
  }
}

TEST(TableMapTest, EveryEntryIsReached) {
  std::array<uint8_t, 256> reversed;
  std::vector<uint8_t> all(256), out(256);
  for (int i = 0; i < 256; ++i) reversed[size_t(i)] = uint8_t(255 - i), all[size_t(i)] = uint8_t(i);
  PictorMapBytes(all.data(), out.data(), 256, reversed);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(out[size_t(i)], 255 - i);
}

}  // namespace table_map_test
