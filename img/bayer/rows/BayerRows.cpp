/*
 * Interpolates the interior columns of an 8-bit mosaic line in two stages. Bilinear8 first offers
 * the line to the widest vector row the processor supports, which reports how many columns it
 * finished. The plain loops then convert the rest, in chunks whose site and colour flags are
 * template arguments, so the inner loop has no branches on them. Both stages must give the same
 * floored means, or a seam would show where they meet.
 */
#include "BayerRows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "BayerRowsAvx2.h"
#include "BayerRowsAvx512.h"

namespace bayer_rows {

namespace {

// 0xFF at even positions, 0 at odd ones.
constexpr std::size_t kChunk = 256;
constexpr std::array<uint8_t, kChunk> MakeEvenMask() {
  std::array<uint8_t, kChunk> mask{};
  for (std::size_t i = 0; i < kChunk; ++i) mask[i] = (i & 1) == 0 ? 0xFF : 0;
  return mask;
}
constexpr std::array<uint8_t, kChunk> kEvenMask = MakeEvenMask();

// Up to kChunk columns in unit-stride loops, the site chosen per column by a
// mask, so that the compiler vectorises them.
template <Pixels P, bool FirstGreen, bool LineRed>
void PlainColumns(uint8_t* __restrict out, const uint8_t* __restrict s, const uint8_t* __restrict up,
                  const uint8_t* __restrict down, std::size_t n) {
  // A signed index: the first column reads the one before it, and an unsigned
  // index would reach it by wrapping round.
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(n); ++i) {
    const uint8_t own = s[i];
    // Two bytes add up to at most 510 and four to at most 1020, so 16 bits hold every sum here.
    const uint16_t across = uint16_t(s[i - 1] + s[i + 1]);
    const uint16_t vertical = uint16_t(up[i] + down[i]);
    const auto line = static_cast<uint8_t>(across >> 1);
    const auto cross = static_cast<uint8_t>(vertical >> 1);
    // Floors once, on the full sum: neighbours 1, 2, 2 and 3 give 8 >> 2 = 2, while averaging the
    // floored halves 1 and 2 would give 1.
    const auto orth = static_cast<uint8_t>(uint16_t(across + vertical) >> 2);
    const auto diag = static_cast<uint8_t>(uint16_t(up[i - 1] + up[i + 1] + down[i - 1] + down[i + 1]) >> 2);
    // The mask depends on the column within the chunk, so n must not exceed kChunk.
    const uint8_t greenSite = FirstGreen ? kEvenMask[i] : static_cast<uint8_t>(~kEvenMask[i]);
    auto pick = [greenSite](uint8_t atGreen, uint8_t atColour) {
      return static_cast<uint8_t>((atGreen & greenSite) | (atColour & ~greenSite));
    };
    const uint8_t green = pick(own, orth);
    // At a green site the line's colour lies left and right and the other colour above and below;
    // at a colour site the sample itself is the line's colour and the other one lies on the
    // diagonals.
    const uint8_t lineColour = pick(line, own);
    const uint8_t otherColour = pick(cross, diag);
    const uint8_t blue = LineRed ? otherColour : lineColour;
    const uint8_t red = LineRed ? lineColour : otherColour;
    if constexpr (P == Pixels::BGR24) {
      out[3 * i] = blue;
      out[3 * i + 1] = green;
      out[3 * i + 2] = red;
    } else if constexpr (std::endian::native == std::endian::little) {
      // One 4-byte store a pixel; on a little-endian machine the word's bytes land as blue, green,
      // red, 0.
      const uint32_t word = uint32_t{blue} | (uint32_t{green} << 8) | (uint32_t{red} << 16);
      std::memcpy(out + 4 * i, &word, 4);
    } else {
      out[4 * i] = blue;
      out[4 * i + 1] = green;
      out[4 * i + 2] = red;
      out[4 * i + 3] = 0;
    }
  }
}

template <Pixels P>
void Plain(const uint8_t* s, const uint8_t* u, const uint8_t* d, std::ptrdiff_t count, bool firstGreen, bool lineRed,
           uint8_t* out) {
  constexpr std::size_t bytes = P == Pixels::BGR24 ? 3 : 4;
  // A count of 600 runs as chunks of 256, 256 and 88 columns; a count of zero or less does
  // nothing.
  for (std::ptrdiff_t c = 0; c < count; c += std::ptrdiff_t(kChunk)) {
    const std::size_t n = std::min(kChunk, std::size_t(count - c));
    uint8_t* o = out + bytes * std::size_t(c);
    // kChunk is even: every chunk starts on column 0's kind of site.
    if (firstGreen) {
      lineRed ? PlainColumns<P, true, true>(o, s + c, u + c, d + c, n)
              : PlainColumns<P, true, false>(o, s + c, u + c, d + c, n);
    } else {
      lineRed ? PlainColumns<P, false, true>(o, s + c, u + c, d + c, n)
              : PlainColumns<P, false, false>(o, s + c, u + c, d + c, n);
    }
  }
}

template <bayer_avx2::Layout L>
std::ptrdiff_t Wide(const uint8_t* s, const uint8_t* u, const uint8_t* d, std::ptrdiff_t count, bool firstGreen,
                    bool lineRed, uint8_t* out) {
  // The wide rows take an even count whole: an odd count's last column is
  // left to the loops.
  const std::ptrdiff_t even = count & ~std::ptrdiff_t{1};
  // Only one wide row runs; 0 means that no column was done and leaves the whole line to the plain
  // loops.
  if (bayer_avx512::CpuHasAvx512()) return bayer_avx512::Row<L>(s, u, d, even, firstGreen, lineRed, out);
  if (bayer_avx2::CpuHasAvx2()) return bayer_avx2::Row<L>(s, u, d, even, firstGreen, lineRed, out);
  return 0;
}

void Plain(Pixels pixels, const uint8_t* s, const uint8_t* u, const uint8_t* d, std::ptrdiff_t count, bool firstGreen,
           bool lineRed, uint8_t* out) {
  if (pixels == Pixels::BGR24) {
    Plain<Pixels::BGR24>(s, u, d, count, firstGreen, lineRed, out);
  } else {
    Plain<Pixels::BGR0>(s, u, d, count, firstGreen, lineRed, out);
  }
}

}  // namespace

void Bilinear8(Pixels pixels, const uint8_t* s, const uint8_t* u, const uint8_t* d, std::ptrdiff_t count,
               bool firstGreen, bool lineRed, uint8_t* out) {
  const std::size_t bytes = pixels == Pixels::BGR24 ? 3 : 4;
  const std::ptrdiff_t done = pixels == Pixels::BGR24
                                  ? Wide<bayer_avx2::Layout::BGR24>(s, u, d, count, firstGreen, lineRed, out)
                                  : Wide<bayer_avx2::Layout::BGR0>(s, u, d, count, firstGreen, lineRed, out);
  if (done < count) {
    // The remainder's first column becomes column 0 of the new call, so firstGreen flips if done
    // is odd. With 33 columns and done = 32 the flag stays as it is, and the last BGR24 pixel goes
    // to out + 96.
    Plain(pixels, s + done, u + done, d + done, count - done, firstGreen == ((done & 1) == 0), lineRed,
          out + bytes * std::size_t(done));
  }
}

}  // namespace bayer_rows
