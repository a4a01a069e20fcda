#include "PictorTableMap.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define PICTOR_X86 1
#include <immintrin.h>
#else
#define PICTOR_X86 0
#endif

namespace {

// Eight bytes a step, each looked up by a load of its own (the processor
// runs two or three loads a cycle), four results put together for one store:
// the stores, one a cycle, no longer bound the step. Taking the eight bytes
// from one word by shifts instead costs more than the loads it saves.
void MapPlain(const uint8_t* from, uint8_t* to, size_t count, const uint8_t* table) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint32_t low = uint32_t(table[from[i]]) | uint32_t(table[from[i + 1]]) << 8 |
                         uint32_t(table[from[i + 2]]) << 16 | uint32_t(table[from[i + 3]]) << 24;
    const uint32_t high = uint32_t(table[from[i + 4]]) | uint32_t(table[from[i + 5]]) << 8 |
                          uint32_t(table[from[i + 6]]) << 16 | uint32_t(table[from[i + 7]]) << 24;
    std::memcpy(to + i, &low, 4);
    std::memcpy(to + i + 4, &high, 4);
  }
  for (; i < count; ++i) to[i] = table[from[i]];
}

#if PICTOR_X86

#define PICTOR_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Entries 0 ... 127 and 128 ... 255 looked up by the low 7 bits of each byte
// in two register pairs; the top bit picks between them.
PICTOR_VBMI inline __m512i Look(__m512i v, __m512i t0, __m512i t1, __m512i t2, __m512i t3) {
  const __m512i low = _mm512_permutex2var_epi8(t0, v, t1), high = _mm512_permutex2var_epi8(t2, v, t3);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

PICTOR_VBMI void MapVbmi(const uint8_t* from, uint8_t* to, size_t count, const uint8_t* table) {
  const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
  const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
  size_t i = 0;
  for (; i + 64 <= count; i += 64) _mm512_storeu_si512(to + i, Look(_mm512_loadu_si512(from + i), t0, t1, t2, t3));
  if (i < count) {
    const __mmask64 m = (uint64_t(1) << (count - i)) - 1;
    _mm512_mask_storeu_epi8(to + i, m, Look(_mm512_maskz_loadu_epi8(m, from + i), t0, t1, t2, t3));
  }
}

#endif

}  // namespace

bool PictorTableMapAvailable(PictorTableMapSet set) {
#if PICTOR_X86
  static const bool vbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vbmi");
  return set == PictorTableMapSet::Plain || vbmi;
#else
  return set == PictorTableMapSet::Plain;
#endif
}

void PictorMapBytes(PictorTableMapSet set, const uint8_t* from, uint8_t* to, size_t count,
                    const std::array<uint8_t, 256>& table) {
#if PICTOR_X86
  if (set == PictorTableMapSet::Vbmi && PictorTableMapAvailable(set)) {
    MapVbmi(from, to, count, table.data());
    return;
  }
#else
  (void)set;
#endif
  MapPlain(from, to, count, table.data());
}

void PictorMapBytes(const uint8_t* from, uint8_t* to, size_t count, const std::array<uint8_t, 256>& table) {
  static const PictorTableMapSet best =
      PictorTableMapAvailable(PictorTableMapSet::Vbmi) ? PictorTableMapSet::Vbmi : PictorTableMapSet::Plain;
  PictorMapBytes(best, from, to, count, table);
}
