/*
 * Turns the interior columns of one Bayer line into RGB by copying each column's own sample and
 * averaging neighbouring ones for its two missing colours. The entry points without a RowSet pass
 * on the best one this CPU has; those with a RowSet may let an AVX row convert a leading run of
 * columns, and the loops finish the rest. In the loops, the runtime flags for the pattern choose
 * one of four template instances, so the inner loop does not branch on them. Columns on both sides
 * are read, so one column before the first and one after the last must be readable in the line,
 * above and below.
 */
#include "BayerInteriorRows.h"

#include <bit>
#include <cstring>

#include "BayerRowsAvx2.h"
#include "BayerRowsAvx512.h"

namespace bayer {
namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC compiles one copy of the function per listed target and picks one when the program is
// loaded. The helpers called inside are forced inline so that their loops are compiled for each
// copy's instruction set too. Elsewhere the macro is empty and there is a single copy.
#define QV_BAYER_VERSIONS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define QV_BAYER_VERSIONS
#endif

// 0xFF at even positions, 0 at odd ones: selects per column without index
// arithmetic in the loop.
constexpr std::ptrdiff_t kMaxColumns = 256;
// A table built at compile time. It holds kMaxColumns entries, so a loop that indexes it by column
// must not run past that count.
struct EvenMask {
  unsigned char bytes[kMaxColumns];
  constexpr EvenMask() : bytes() {
    for (std::ptrdiff_t i = 0; i < kMaxColumns; ++i) bytes[i] = (i & 1) == 0 ? 0xFF : 0;
  }
};
constexpr EvenMask kEvenMask;

// Bytes per pixel: three in the order red, green, blue, or four in the order blue, green, red,
// zero.
enum class Layout { RGB24, RGB32 };

// Converts one chunk of at most kMaxColumns columns of 8-bit samples. FirstGreen says that column
// 0 is a green site, LineRed that the coloured sites of this line are red, so the lines above and
// below hold the blue ones. The output must not overlap the three input lines, as __restrict
// promises the compiler.
template <Layout L, bool FirstGreen, bool LineRed>
inline __attribute__((always_inline)) void Columns(const unsigned char* __restrict s, const unsigned char* __restrict u,
                                                   const unsigned char* __restrict d, std::ptrdiff_t count,
                                                   unsigned char* __restrict out) {
  const unsigned char* mask = kEvenMask.bytes;
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const unsigned char own = s[i];
    // Sums are kept in 16 bits: two samples reach 510 and four reach 1020, so nothing overflows
    // and the vector lanes stay narrow.
    const uint16_t across = uint16_t(s[i - 1] + s[i + 1]);
    const uint16_t vertical = uint16_t(u[i] + d[i]);
    // Means round down: 10 and 13 give 23 >> 1 = 11.
    const auto side = static_cast<unsigned char>(across >> 1);                             // left and right
    const auto cross = static_cast<unsigned char>(vertical >> 1);                          // above and below
    // Divides the sum of all four once instead of averaging the two means, which would round down
    // twice: across 3 and vertical 1 give 4 >> 2 = 1, while their halves 1 and 0 would give 0.
    const auto orthogonal = static_cast<unsigned char>(uint16_t(across + vertical) >> 2);  // the four orthogonal
    const auto diagonal = static_cast<unsigned char>(uint16_t(u[i - 1] + u[i + 1] + d[i - 1] + d[i + 1]) >> 2);
    // All ones at green sites.
    const unsigned char greenSite = FirstGreen ? mask[i] : static_cast<unsigned char>(~mask[i]);
    // Selects without a branch, so the loop can be vectorised: the mask is all ones or all zeros,
    // and exactly one of the two values passes.
    const auto pick = [greenSite](unsigned char atGreen, unsigned char atColour) {
      return static_cast<unsigned char>((atGreen & greenSite) | (atColour & ~greenSite));
    };
    // At a green site the sample itself is green; at a coloured site the four orthogonal
    // neighbours are the green ones.
    const unsigned char green = pick(own, orthogonal);
    // The colour this line carries lies left and right of a green site, and is the sample itself
    // at a coloured site.
    const unsigned char lineColour = pick(side, own);
    // The colour of the neighbouring lines lies above and below a green site, and on the four
    // diagonals of a coloured site.
    const unsigned char otherColour = pick(cross, diagonal);
    const unsigned char red = LineRed ? lineColour : otherColour;
    const unsigned char blue = LineRed ? otherColour : lineColour;
    if constexpr (L == Layout::RGB24) {
      out[3 * i] = red;
      out[3 * i + 1] = green;
      out[3 * i + 2] = blue;
    } else if constexpr (std::endian::native == std::endian::little) {
      // One 32-bit store per pixel. Red 0x11, green 0x22 and blue 0x33 make 0x00112233, which a
      // little-endian machine stores as 33 22 11 00.
      const uint32_t word = uint32_t{blue} | (uint32_t{green} << 8) | (uint32_t{red} << 16);
      std::memcpy(out + 4 * i, &word, 4);
    } else {
      // Writes the same byte order as the word store, one byte at a time, where the host is not
      // little-endian.
      out[4 * i] = blue;
      out[4 * i + 1] = green;
      out[4 * i + 2] = red;
      out[4 * i + 3] = 0;
    }
  }
}

// Splits a row into chunks the mask table can cover and turns the two runtime flags into template
// arguments. A count of zero or less writes nothing.
template <Layout L>
inline __attribute__((always_inline)) void Line(const unsigned char* s, const unsigned char* u, const unsigned char* d,
                                                std::ptrdiff_t count, bool firstGreen, bool lineRed,
                                                unsigned char* out) {
  constexpr std::ptrdiff_t bytes = L == Layout::RGB24 ? 3 : 4;
  // The mask starts at an even position: chunks of an even length.
  for (std::ptrdiff_t done = 0; done < count; done += kMaxColumns) {
    // 600 columns run as 256, 256 and 88. Each chunk starts at an even column, so firstGreen holds
    // for its column 0 as it does for the row's.
    const std::ptrdiff_t n = count - done < kMaxColumns ? count - done : kMaxColumns;
    // The first column of a later chunk reads its left neighbour from the chunk before, since the
    // pointers still lie inside the same line.
    const unsigned char* ls = s + done;
    const unsigned char* lu = u + done;
    const unsigned char* ld = d + done;
    unsigned char* o = out + bytes * done;
    if (firstGreen) {
      lineRed ? Columns<L, true, true>(ls, lu, ld, n, o) : Columns<L, true, false>(ls, lu, ld, n, o);
    } else {
      lineRed ? Columns<L, false, true>(ls, lu, ld, n, o) : Columns<L, false, false>(ls, lu, ld, n, o);
    }
  }
}

// A plain function around the template, so that the whole loop is compiled once per target.
QV_BAYER_VERSIONS void Line24(const unsigned char* s, const unsigned char* u, const unsigned char* d,
                              std::ptrdiff_t count, bool firstGreen, bool lineRed, unsigned char* out) {
  Line<Layout::RGB24>(s, u, d, count, firstGreen, lineRed, out);
}

QV_BAYER_VERSIONS void Line32(const unsigned char* s, const unsigned char* u, const unsigned char* d,
                              std::ptrdiff_t count, bool firstGreen, bool lineRed, unsigned char* out) {
  Line<Layout::RGB32>(s, u, d, count, firstGreen, lineRed, out);
}

// The same for 16-bit words with the library's identity filter: RGB48 words
// of the means, or RGB24 / RGB32 bytes of the means shifted right (low 8 bits).
inline __attribute__((always_inline)) uint32_t Word(const unsigned char* p, std::ptrdiff_t i) {
  // Samples are stored low byte first. The index counts columns, hence two bytes per step, and
  // memcpy keeps the read valid at an odd address.
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t w;
    std::memcpy(&w, p + 2 * i, 2);
    return w;
  } else {
    return uint32_t{p[2 * i]} | (uint32_t{p[2 * i + 1]} << 8);
  }
}

enum class WordLayout { RGB24, RGB32, RGB48 };

// The 16-bit counterpart of Columns. It derives the site from the column index instead of the mask
// table, so count has no chunk limit. The shift is used for the two byte layouts and ignored for
// RGB48.
template <WordLayout L, bool FirstGreen, bool LineRed>
inline __attribute__((always_inline)) void WordColumns(const unsigned char* __restrict s,
                                                       const unsigned char* __restrict u,
                                                       const unsigned char* __restrict d, std::ptrdiff_t count,
                                                       uint32_t shift, unsigned char* __restrict out) {
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const uint32_t own = Word(s, i);
    // Sums need more than 16 bits here: four samples of 65535 make 262140.
    const uint32_t across = Word(s, i - 1) + Word(s, i + 1);
    const uint32_t vertical = Word(u, i) + Word(d, i);
    const uint32_t side = across >> 1;
    const uint32_t cross = vertical >> 1;
    const uint32_t orthogonal = (across + vertical) >> 2;
    const uint32_t diagonal = (Word(u, i - 1) + Word(u, i + 1) + Word(d, i - 1) + Word(d, i + 1)) >> 2;
    // Column 0 with FirstGreen set, and column 1 with it clear, both compare equal and get the
    // all-ones mask.
    const uint32_t greenSite = ((i & 1) == 0) == FirstGreen ? 0xFFFFFFFFu : 0u;
    const auto pick = [greenSite](uint32_t atGreen, uint32_t atColour) {
      return (atGreen & greenSite) | (atColour & ~greenSite);
    };
    uint32_t green = pick(own, orthogonal);
    const uint32_t lineColour = pick(side, own);
    const uint32_t otherColour = pick(cross, diagonal);
    uint32_t red = LineRed ? lineColour : otherColour;
    uint32_t blue = LineRed ? otherColour : lineColour;
    if constexpr (L == WordLayout::RGB48) {
      // Spelled out byte by byte, so the words are written low byte first whatever the host's byte
      // order.
      const unsigned char bytes[6] = {static_cast<unsigned char>(red),   static_cast<unsigned char>(red >> 8),
                                      static_cast<unsigned char>(green), static_cast<unsigned char>(green >> 8),
                                      static_cast<unsigned char>(blue),  static_cast<unsigned char>(blue >> 8)};
      std::memcpy(out + 6 * i, bytes, 6);
    } else {
      // Bits above the low eight are dropped, not clamped: with a shift of 4, 0x0ABC gives 0xAB,
      // but 0x1234 gives 0x23.
      red = (red >> shift) & 0xFF;
      green = (green >> shift) & 0xFF;
      blue = (blue >> shift) & 0xFF;
      if constexpr (L == WordLayout::RGB24) {
        out[3 * i] = static_cast<unsigned char>(red);
        out[3 * i + 1] = static_cast<unsigned char>(green);
        out[3 * i + 2] = static_cast<unsigned char>(blue);
      } else {
        out[4 * i] = static_cast<unsigned char>(blue);
        out[4 * i + 1] = static_cast<unsigned char>(green);
        out[4 * i + 2] = static_cast<unsigned char>(red);
        out[4 * i + 3] = 0;
      }
    }
  }
}

// Chooses the template instance for the two flags and runs the whole row in one call, as no table
// limits its length.
template <WordLayout L>
inline __attribute__((always_inline)) void WordLine(const unsigned char* s, const unsigned char* u,
                                                    const unsigned char* d, std::ptrdiff_t count, bool firstGreen,
                                                    bool lineRed, uint32_t shift, unsigned char* out) {
  if (firstGreen) {
    lineRed ? WordColumns<L, true, true>(s, u, d, count, shift, out)
            : WordColumns<L, true, false>(s, u, d, count, shift, out);
  } else {
    lineRed ? WordColumns<L, false, true>(s, u, d, count, shift, out)
            : WordColumns<L, false, false>(s, u, d, count, shift, out);
  }
}

QV_BAYER_VERSIONS void Word24(const unsigned char* s, const unsigned char* u, const unsigned char* d,
                              std::ptrdiff_t count, bool firstGreen, bool lineRed, uint32_t shift, unsigned char* out) {
  WordLine<WordLayout::RGB24>(s, u, d, count, firstGreen, lineRed, shift, out);
}
QV_BAYER_VERSIONS void Word32(const unsigned char* s, const unsigned char* u, const unsigned char* d,
                              std::ptrdiff_t count, bool firstGreen, bool lineRed, uint32_t shift, unsigned char* out) {
  WordLine<WordLayout::RGB32>(s, u, d, count, firstGreen, lineRed, shift, out);
}
QV_BAYER_VERSIONS void Word48(const unsigned char* s, const unsigned char* u, const unsigned char* d,
                              std::ptrdiff_t count, bool firstGreen, bool lineRed, uint32_t shift, unsigned char* out) {
  WordLine<WordLayout::RGB48>(s, u, d, count, firstGreen, lineRed, shift, out);
}
// The Portable variants run the same templates without the per-target copies, so they are compiled
// just for the target the build itself sets.
void Word24Portable(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t count,
                    bool firstGreen, bool lineRed, uint32_t shift, unsigned char* out) {
  WordLine<WordLayout::RGB24>(s, u, d, count, firstGreen, lineRed, shift, out);
}
void Word32Portable(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t count,
                    bool firstGreen, bool lineRed, uint32_t shift, unsigned char* out) {
  WordLine<WordLayout::RGB32>(s, u, d, count, firstGreen, lineRed, shift, out);
}
void Word48Portable(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t count,
                    bool firstGreen, bool lineRed, uint32_t shift, unsigned char* out) {
  WordLine<WordLayout::RGB48>(s, u, d, count, firstGreen, lineRed, shift, out);
}

void Line24Portable(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t count,
                    bool firstGreen, bool lineRed, unsigned char* out) {
  Line<Layout::RGB24>(s, u, d, count, firstGreen, lineRed, out);
}

void Line32Portable(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t count,
                    bool firstGreen, bool lineRed, unsigned char* out) {
  Line<Layout::RGB32>(s, u, d, count, firstGreen, lineRed, out);
}

}  // namespace

// Goes straight to the loops, with neither an AVX row nor a per-target copy. Any output other than
// RGB24 is written as four bytes per pixel.
void InteriorColumns8Portable(const unsigned char* line, const unsigned char* above, const unsigned char* below,
                              std::ptrdiff_t count, bool firstGreen, bool lineRed, bayer::Output output,
                              unsigned char* out) {
  if (output == Output::RGB24) {
    Line24Portable(line, above, below, count, firstGreen, lineRed, out);
  } else {
    Line32Portable(line, above, below, count, firstGreen, lineRed, out);
  }
}

// Tells whether this CPU can run the set's explicit rows. The loops need no special instructions,
// so they count as available.
bool RowSetAvailable(RowSet set) {
  switch (set) {
    case RowSet::Avx512:
      return bayer_avx512::CpuHasAvx512();
    case RowSet::Avx2:
      return bayer_avx2::CpuHasAvx2();
    default:
      return true;
  }
}

namespace {

// Tries the widest set first. The static local is initialised once, even with several threads
// calling, so later rows skip the CPU checks made here.
RowSet BestRowSet() {
  static const RowSet best = RowSetAvailable(RowSet::Avx512) ? RowSet::Avx512
                             : RowSetAvailable(RowSet::Avx2) ? RowSet::Avx2
                                                             : RowSet::Loops;
  return best;
}

// The columns the set's explicit row converts (a multiple of its step).
template <bayer_avx2::Layout L>
std::ptrdiff_t WideColumns(RowSet set, const unsigned char* line, const unsigned char* above,
                           const unsigned char* below, std::ptrdiff_t count, bool firstGreen, bool lineRed,
                           unsigned char* out) {
  // The CPU is checked again because a caller may name a set it lacks. An Avx512 request then
  // falls through to the AVX2 row, and failing that to zero columns.
  if (set == RowSet::Avx512 && bayer_avx512::CpuHasAvx512()) {
    return bayer_avx512::Row<L>(line, above, below, count, firstGreen, lineRed, out);
  }
  if (set != RowSet::Loops && bayer_avx2::CpuHasAvx2()) {
    return bayer_avx2::Row<L>(line, above, below, count, firstGreen, lineRed, out);
  }
  // Zero columns done leaves the entire row to the loops.
  return 0;
}

}  // namespace

void InteriorColumns8(RowSet set, const unsigned char* line, const unsigned char* above, const unsigned char* below,
                      std::ptrdiff_t count, bool firstGreen, bool lineRed, bayer::Output output, unsigned char* out) {
  // The wide steps first (an even count of columns), the rest by the loops.
  using bayer_avx2::Layout;
  const bool rgb24 = output == Output::RGB24;
  // The number of leading columns already written; the loops start right after them.
  const std::ptrdiff_t done =
      rgb24 ? WideColumns<Layout::RGB24>(set, line, above, below, count, firstGreen, lineRed, out)
            : WideColumns<Layout::BGR0>(set, line, above, below, count, firstGreen, lineRed, out);
  const std::ptrdiff_t bytes = rgb24 ? 3 : 4;
  if (rgb24) {
    // Because done is even, the first remaining column has the same site type as column 0 and
    // firstGreen passes unchanged. If 64 of 70 columns are done, the loops convert 6 and write
    // from byte 192 in RGB24, or 256 with four bytes per pixel.
    Line24(line + done, above + done, below + done, count - done, firstGreen, lineRed, out + bytes * done);
  } else {
    Line32(line + done, above + done, below + done, count - done, firstGreen, lineRed, out + bytes * done);
  }
}

void InteriorColumns8(const unsigned char* line, const unsigned char* above, const unsigned char* below,
                      std::ptrdiff_t count, bool firstGreen, bool lineRed, bayer::Output output, unsigned char* out) {
  InteriorColumns8(BestRowSet(), line, above, below, count, firstGreen, lineRed, output, out);
}

// Here the set matters for the 48-bit output alone; the two byte layouts, which need the shift, go
// to the loops whatever set is given.
void InteriorColumns16(RowSet set, const unsigned char* line, const unsigned char* above, const unsigned char* below,
                       std::ptrdiff_t count, bool firstGreen, bool lineRed, Output output, uint32_t shift,
                       unsigned char* out) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so the count is reduced first: 33
  // acts as 1.
  shift &= 31;
  switch (output) {
    case Output::RGB24:
      Word24(line, above, below, count, firstGreen, lineRed, shift, out);
      break;
    case Output::RGB32:
      Word32(line, above, below, count, firstGreen, lineRed, shift, out);
      break;
    default: {
      const std::ptrdiff_t done = WideColumns<bayer_avx2::Layout::RGB48>(set, line, above, below, count, firstGreen,
                                                                         lineRed, out);
      // Offsets are in bytes: two per column in the input lines and six in the output, so 32
      // finished columns move them by 64 and 192.
      Word48(line + 2 * done, above + 2 * done, below + 2 * done, count - done, firstGreen, lineRed, shift,
             out + 6 * done);
      break;
    }
  }
}

void InteriorColumns16(const unsigned char* line, const unsigned char* above, const unsigned char* below,
                       std::ptrdiff_t count, bool firstGreen, bool lineRed, Output output, uint32_t shift,
                       unsigned char* out) {
  InteriorColumns16(BestRowSet(), line, above, below, count, firstGreen, lineRed, output, shift, out);
}

// Uses the loops for every output, including the 48-bit one, and reduces the shift in the same way
// as InteriorColumns16, so equal arguments mean the same shift in both.
void InteriorColumns16Portable(const unsigned char* line, const unsigned char* above, const unsigned char* below,
                               std::ptrdiff_t count, bool firstGreen, bool lineRed, Output output, uint32_t shift,
                               unsigned char* out) {
  shift &= 31;
  switch (output) {
    case Output::RGB24:
      Word24Portable(line, above, below, count, firstGreen, lineRed, shift, out);
      break;
    case Output::RGB32:
      Word32Portable(line, above, below, count, firstGreen, lineRed, shift, out);
      break;
    default:
      Word48Portable(line, above, below, count, firstGreen, lineRed, shift, out);
      break;
  }
}

}  // namespace bayer
