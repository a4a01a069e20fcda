/*
 * Turns a one-byte-per-pixel Bayer mosaic into four-byte pixels, either by copying one colour over
 * each 2 x 2 cell or by averaging neighbours. Both ways take the colour layout from kCell and pass
 * the samples or means through the caller's channel tables. The bilinear way picks a row routine
 * by the row's parity, and hands rows to the shared routine when all tables are the built-in
 * identity. Pixels without a full cell or full neighbourhood are not written.
 */
#include "BayerMosaic.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "BayerRows.h"

namespace bayerfilter {
namespace {

enum Colour : uint8_t { kRed, kGreen, kBlue };

// Colours of the top-left cell per pattern: [pattern][row][column].
constexpr Colour kCell[4][2][2] = {
    {{kGreen, kBlue}, {kRed, kGreen}},
    {{kBlue, kGreen}, {kGreen, kRed}},
    {{kRed, kGreen}, {kGreen, kBlue}},
    {{kGreen, kRed}, {kBlue, kGreen}},
};

constexpr std::array<uint8_t, 256> MakeIdentity() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  return table;
}
// One shared object, because ConvertBilinear recognises the identity case by this address.
constexpr std::array<uint8_t, 256> kIdentity = MakeIdentity();

// The indexes are samples or means of samples, so they stay within 0..255 and inside a 256-byte
// table.
inline void Store(uint8_t* pixel, const ChannelTables& t, unsigned r, unsigned g, unsigned b) {
  pixel[0] = t.blue[b];
  pixel[1] = t.green[g];
  pixel[2] = t.red[r];
  pixel[3] = 0;
}

// One row of the bilinear walk, columns 1 .. width - 2. OddIsGreen: the odd
// columns of this row hold green (the even ones the row's other colour);
// RedRow: the row's other colour is red (else blue).
template <bool OddIsGreen, bool RedRow>
void BilinearRow(uint8_t* out, const uint8_t* s, uint32_t width, const ChannelTables& t) {
  // Both neighbouring rows are read, so s must not be the first or last row of the frame.
  const uint8_t* up = s - width;
  const uint8_t* down = s + width;
  // At a green site the row's other colour lies left and right, the third colour above and below.
  // With 8, 12 beside and 1, 33 across on a red row, red is 10 and blue 17.
  auto green = [&](uint32_t c) {
    const unsigned line = (s[c - 1] + s[c + 1]) >> 1;
    const unsigned cross = (up[c] + down[c]) >> 1;
    if constexpr (RedRow) {
      Store(out + 4 * c, t, line, s[c], cross);
    } else {
      Store(out + 4 * c, t, cross, s[c], line);
    }
  };
  // At a red or blue site the four direct neighbours are green and the four diagonal ones the
  // opposite colour. Means round down: 8, 12, 1 and 33 sum to 54 and give 13.
  auto colour = [&](uint32_t c) {
    const unsigned orth = (s[c - 1] + s[c + 1] + up[c] + down[c]) >> 2;
    const unsigned diag = (up[c - 1] + up[c + 1] + down[c - 1] + down[c + 1]) >> 2;
    if constexpr (RedRow) {
      Store(out + 4 * c, t, s[c], orth, diag);
    } else {
      Store(out + 4 * c, t, diag, orth, s[c]);
    }
  };
  const uint32_t last = width - 2;  // last column written
  uint32_t c = 1;
  // c stays odd, so the site kind is fixed at compile time. Width 6 has last = 4 and takes the
  // pairs 1, 2 and 3, 4.
  for (; c + 1 <= last; c += 2) {
    if constexpr (OddIsGreen) {
      green(c);
      colour(c + 1);
    } else {
      colour(c);
      green(c + 1);
    }
  }
  // An odd width leaves one odd column: width 5 does 1, 2 in the loop and 3 here.
  if (c == last) {
    if constexpr (OddIsGreen) {
      green(c);
    } else {
      colour(c);
    }
  }
}

// The same row through the identity tables: the shared bilinear row.
template <bool OddIsGreen, bool RedRow>
void PlainRow(uint8_t* out, const uint8_t* s, uint32_t width) {
  // Starts at column 1 in source and output and covers width - 2 pixels, the same span as
  // BilinearRow.
  bayer_rows::Bilinear8(bayer_rows::Pixels::BGR0, s + 1, s + 1 - width, s + 1 + width, std::ptrdiff_t(width) - 2,
                        OddIsGreen, RedRow, out + 4);
}

}  // namespace

const uint8_t* IdentityTable() { return kIdentity.data(); }

void ConvertFast(uint8_t* destination, const uint8_t* source, uint32_t width, uint32_t height, int pattern,
                 const ChannelTables& t) {
  // Offsets of the red, blue and first-row green samples within a cell.
  std::size_t red = 0, blue = 0, green = 0;
  // Pattern 2 at width 6 gives red 0, green 1 and blue 7; the second row's green is not used.
  for (std::size_t row = 0; row < 2; ++row) {
    for (std::size_t column = 0; column < 2; ++column) {
      const std::size_t offset = row * width + column;
      switch (kCell[pattern][row][column]) {
        case kRed:
          red = offset;
          break;
        case kBlue:
          blue = offset;
          break;
        case kGreen:
          if (row == 0) green = offset;
          break;
      }
    }
  }
  const std::size_t stride = std::size_t{4} * width;
  for (uint32_t i = 0; i + 1 < height; i += 2) {
    const uint8_t* s = source + std::size_t{i} * width;
    uint8_t* d0 = destination + std::size_t{i} * stride;
    uint8_t* d1 = d0 + stride;
    for (uint32_t j = 0; j + 1 < width; j += 2) {
      uint8_t pixel[4];
      Store(pixel, t, s[j + red], s[j + green], s[j + blue]);
      for (int k = 0; k < 4; ++k) {
        d0[4 * j + k] = pixel[k];
        d0[4 * j + 4 + k] = pixel[k];
        d1[4 * j + k] = pixel[k];
        d1[4 * j + 4 + k] = pixel[k];
      }
    }
  }
}

void ConvertBilinear(uint8_t* destination, const uint8_t* source, uint32_t width, uint32_t height, int pattern,
                     const ChannelTables& t) {
  // Smaller frames have no interior pixel, and width - 2 would wrap for a width of 1.
  if (width < 3 || height < 3) return;
  // Compares addresses, not contents: a caller's own identity table takes the slower rows with the
  // same result.
  const bool plain = t.red == IdentityTable() && t.green == IdentityTable() && t.blue == IdentityTable();
  for (uint32_t r = 1; r + 1 < height; ++r) {
    const Colour* cell = kCell[pattern][r & 1];
    const bool oddIsGreen = cell[1] == kGreen;
    // Each pattern row holds green and one other colour, so a row without red is a blue row.
    const bool redRow = (cell[0] == kRed) || (cell[1] == kRed);
    const uint8_t* s = source + std::size_t{r} * width;
    uint8_t* out = destination + std::size_t{r} * width * 4;
    if (plain) {
      if (oddIsGreen) {
        redRow ? PlainRow<true, true>(out, s, width) : PlainRow<true, false>(out, s, width);
      } else {
        redRow ? PlainRow<false, true>(out, s, width) : PlainRow<false, false>(out, s, width);
      }
    } else if (oddIsGreen) {
      redRow ? BilinearRow<true, true>(out, s, width, t) : BilinearRow<true, false>(out, s, width, t);
    } else {
      redRow ? BilinearRow<false, true>(out, s, width, t) : BilinearRow<false, false>(out, s, width, t);
    }
  }
}

}  // namespace bayerfilter
