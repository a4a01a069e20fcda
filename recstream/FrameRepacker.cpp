/*
 * Converts 8-bit frames in memory: doubles width and height by copying or interpolating pixels,
 * splits each byte into two, or joins two bytes into one. The scale factors, folded into a key,
 * and the mode are kept as atomics; Interpolate reads both, refuses combinations and sizes the
 * passes cannot handle, wraps the buffers in a Frame and runs one pass. The passes check no bounds
 * themselves, so they depend on the tests in Served. An optional guard region at the start of the
 * source is replaced during the pass and put back afterwards.
 */
#include "FrameRepacker.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Sums are formed in unsigned, so they cannot wrap at 255, and the division rounds down: Avg2(100,
// 201) is 150. Nested averages round at each level, so regrouping them changes pixels.
inline uint8_t Avg2(unsigned p, unsigned q) { return static_cast<uint8_t>((p + q) / 2); }
inline uint8_t Avg3(unsigned p, unsigned q, unsigned r) { return static_cast<uint8_t>((p + q + r) / 3); }
inline uint8_t Avg4(unsigned p, unsigned q, unsigned r, unsigned s) {
  return static_cast<uint8_t>((p + q + r + s) / 4);
}

struct Frame {
  const uint8_t* src;
  uint8_t* dst;
  int w;      // source bytes per line
  int l;      // source lines
  size_t dw;  // destination bytes per line
  // The offset is computed in size_t so that a large frame does not overflow int.
  uint8_t S(int y, int x) const { return src[static_cast<size_t>(y) * w + x]; }
  uint8_t& D(int y, int x) const { return dst[static_cast<size_t>(y) * dw + x]; }
};

// The low nibble comes first, and each nibble lands in the upper half of its byte: 0xAB becomes
// 0xB0, 0xA0.
void Unpack(const Frame& f) {
  const size_t n = static_cast<size_t>(f.w) * f.l;
  for (size_t i = 0; i < n; ++i) {
    f.dst[2 * i] = static_cast<uint8_t>(f.src[i] << 4);
    f.dst[2 * i + 1] = static_cast<uint8_t>(f.src[i] & 0xF0);
  }
}

// Keeps only the upper nibbles, the first byte's on top: 0xA7, 0xB3 become 0xAB. It reads bytes in
// pairs, so the count must be even; Served refuses odd widths for this mode.
void Pack(const Frame& f) {
  const size_t n = static_cast<size_t>(f.w) * f.l;
  for (size_t i = 0; i < n; i += 2) {
    f.dst[i / 2] = static_cast<uint8_t>((f.src[i] & 0xF0) + (f.src[i + 1] >> 4));
  }
}

void ReplicateMono(const Frame& f) {
  for (int y = 0; y < f.l; ++y) {
    for (int x = 0; x < f.w; ++x) {
      uint8_t p = f.S(y, x);
      f.D(2 * y, 2 * x) = p;
      f.D(2 * y, 2 * x + 1) = p;
      f.D(2 * y + 1, 2 * x) = p;
      f.D(2 * y + 1, 2 * x + 1) = p;
    }
  }
}

void ReplicateBayer(const Frame& f) {
  for (int y = 0; y < f.l; y += 2) {
    for (int x = 0; x < f.w; x += 2) {
      const uint8_t cell[2][2] = {{f.S(y, x), f.S(y, x + 1)}, {f.S(y + 1, x), f.S(y + 1, x + 1)}};
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
          f.D(2 * y + r, 2 * x + c) = cell[r % 2][c % 2];
        }
      }
    }
  }
}

// The order of the steps is part of the result: several cells are computed
// from destination cells written earlier in the pass. D(0, 2W - 1),
// D(2, 1), D(2L - 1, 0) and D(2L - 1, 1) are not written.
void InterpolateMono(const Frame& f) {
  const int W = f.w;
  const int L = f.l;
  for (int x = 0; x < W; ++x) {
    f.D(0, 2 * x) = f.S(0, x);
    if (x < W - 1) {
      f.D(0, 2 * x + 1) = Avg2(f.S(0, x), f.S(0, x + 1));
    }
  }
  // Source pixels land on even lines and columns. Each step fills the gaps above and to the left,
  // some of them one column or one line late, once all their neighbours exist.
  for (int y = 1; y < L; ++y) {
    for (int x = 0; x < W; ++x) {
      const uint8_t o = f.S(y, x);
      f.D(2 * y, 2 * x) = o;
      if (x == 0) {
        // Takes the horizontal neighbour for the vertical gap, as the
        // display always has.
        f.D(2 * y - 1, 0) = Avg2(f.S(y, 1), o);
        continue;
      }
      // The centre between four source pixels; the gap averages below build on it.
      const uint8_t v = Avg4(f.D(2 * y, 2 * x - 2), f.D(2 * y - 2, 2 * x - 2), o, f.D(2 * y - 2, 2 * x));
      f.D(2 * y - 1, 2 * x - 1) = v;
      // The vertical gap under the previous column needs the centres on both sides, so it waits
      // for v. At x == 1 it would be column 0, which is already set.
      if (x >= 2) {
        f.D(2 * y - 1, 2 * x - 2) =
            Avg4(f.D(2 * y - 1, 2 * x - 3), f.D(2 * y - 2, 2 * x - 2), f.D(2 * y, 2 * x - 2), v);
      }
      if (y >= 2) {
        if (x <= 2) {
          f.D(2 * y, 2 * x - 1) = Avg2(f.D(2 * y, 2 * x - 2), o);
        } else {
          // The horizontal gap on the previous source line needs the centre below it, which exists
          // only now. For x == 3 this replaces the two-pixel average that the branch above stored
          // one line earlier.
          f.D(2 * y - 2, 2 * x - 3) = Avg4(f.D(2 * y - 3, 2 * x - 3), f.D(2 * y - 2, 2 * x - 4),
                                           f.D(2 * y - 1, 2 * x - 3), f.D(2 * y - 2, 2 * x - 2));
        }
      }
      uint8_t edge = 0;
      // Nothing lies to the right, so the last column is derived from the vertical gap: with 100
      // above and o = 200 the gap is 150 and edge is 175.
      if (x == W - 1) {
        f.D(2 * y - 1, 2 * x) = Avg2(f.D(2 * y - 2, 2 * x), o);
        f.D(2 * y, 2 * x - 1) = Avg3(f.D(2 * y - 1, 2 * x - 1), o, f.D(2 * y, 2 * x - 2));
        edge = Avg2(f.D(2 * y - 1, 2 * x), o);
        f.D(2 * y, 2 * x + 1) = edge;
        f.D(2 * y - 1, 2 * x + 1) = edge;
      }
      // No later line will fill the bottom row, so it is made here. With o = 100 and a right
      // neighbour of 200, w is 150, u is 125 and the corner is 125.
      if (y == L - 1) {
        // The last pixel has no right neighbour in the source: it takes
        // the right-edge value instead of reading past the frame.
        const uint8_t w = x == W - 1 ? edge : Avg2(f.S(y, x + 1), o);
        f.D(2 * y, 2 * x + 1) = w;
        const uint8_t u = Avg2(w, o);
        f.D(2 * y + 1, 2 * x) = u;
        f.D(2 * y + 1, 2 * x + 1) = Avg3(w, o, u);
      }
    }
  }
}

// Every average takes pixels of one colour position only (two lines or two
// columns apart). The four bottom-right pixels D(2L - 2 .. 2L - 1,
// 2W - 2 .. 2W - 1) are not written.
void InterpolateBayer(const Frame& f) {
  const int W = f.w;
  const int L = f.l;
  auto D = [&f](int y, int x) -> uint8_t& { return f.D(y, x); };
  // The first two lines have no cell above and are filled horizontally only; the later lines start
  // from them. Source values 10 and 20 in columns 0 and 2 give 10, 15, 20 in destination columns
  // 0, 2, 4.
  for (int r = 0; r < 2; ++r) {
    for (int x = 0; x < W; x += 2) {
      D(r, 2 * x) = f.S(r, x);
      D(r, 2 * x + 1) = f.S(r, x + 1);
      if (x + 2 < W) {
        D(r, 2 * x + 2) = Avg2(f.S(r, x), f.S(r, x + 2));
        D(r, 2 * x + 3) = Avg2(f.S(r, x + 1), f.S(r, x + 3));
      } else {
        // No right neighbour of the same colour: repeat the edge pixels.
        D(r, 2 * x + 2) = f.S(r, x);
        D(r, 2 * x + 3) = f.S(r, x + 1);
      }
    }
  }
  // Source cells land at multiples of 4 in both directions, leaving gap cells 2 apart. As in the
  // mono pass, a gap cell is written once the neighbours it averages are there.
  for (int y = 2; y < L; y += 2) {
    for (int x = 0; x < W; x += 2) {
      const uint8_t a = f.S(y, x);
      const uint8_t b = f.S(y, x + 1);
      const uint8_t c = f.S(y + 1, x);
      const uint8_t d = f.S(y + 1, x + 1);
      const int Y = 2 * y;
      const int X = 2 * x;
      D(Y, X) = a;
      D(Y, X + 1) = b;
      D(Y + 1, X) = c;
      D(Y + 1, X + 1) = d;
      if (x == 0) {
        D(Y - 2, 0) = Avg2(D(Y - 4, 0), a);
        D(Y - 2, 1) = Avg2(D(Y - 4, 1), b);
        D(Y - 1, 0) = Avg2(D(Y - 3, 0), c);
        D(Y - 1, 1) = Avg2(D(Y - 3, 1), d);
        // The last cell row also fills the two bottom lines, with the same averages as the gap
        // above it.
        if (y >= L - 2) {
          D(Y + 2, 0) = Avg2(D(Y - 4, 0), a);
          D(Y + 2, 1) = Avg2(D(Y - 4, 1), b);
          D(Y + 3, 0) = Avg2(D(Y - 3, 0), c);
          D(Y + 3, 1) = Avg2(D(Y - 3, 1), d);
        }
        continue;
      }
      // The centre cell, averaged per colour from the four source cells around it; the steps below
      // read it.
      D(Y - 2, X - 2) = Avg4(D(Y, X - 4), D(Y - 4, X), a, D(Y - 4, X - 4));
      D(Y - 2, X - 1) = Avg4(D(Y, X - 3), D(Y - 4, X + 1), b, D(Y - 4, X - 3));
      D(Y - 1, X - 2) = Avg4(D(Y - 3, X), D(Y + 1, X - 4), c, D(Y - 3, X - 4));
      D(Y - 1, X - 1) = Avg4(D(Y - 3, X + 1), D(Y - 3, X - 3), d, D(Y + 1, X - 3));
      if (x >= 4) {
        D(Y - 2, X - 4) = Avg4(D(Y - 4, X - 4), D(Y - 2, X - 2), D(Y - 2, X - 6), D(Y, X - 4));
        D(Y - 2, X - 3) = Avg4(D(Y - 4, X - 3), D(Y - 2, X - 1), D(Y - 2, X - 5), D(Y, X - 3));
        D(Y - 1, X - 4) = Avg4(D(Y - 3, X - 4), D(Y - 1, X - 6), D(Y + 1, X - 4), D(Y - 1, X - 2));
        D(Y - 1, X - 3) = Avg4(D(Y - 3, X - 3), D(Y - 1, X - 5), D(Y + 1, X - 3), D(Y - 1, X - 1));
        // The right edge lacks neighbours, so it averages three values, or two for the outermost
        // columns. Those build on the lines above, so the assignments must stay in top-down order.
        if (x == W - 2) {
          D(Y - 2, X) = Avg3(D(Y - 4, X), a, D(Y - 2, X - 2));
          D(Y - 2, X + 1) = Avg3(D(Y - 2, X - 1), b, D(Y - 4, X + 1));
          D(Y - 1, X) = Avg3(D(Y - 3, X), c, D(Y - 1, X - 2));
          D(Y - 1, X + 1) = Avg3(D(Y - 3, X + 1), d, D(Y - 1, X - 1));
          D(Y - 2, X + 2) = Avg2(D(Y - 4, X + 2), D(Y - 4, X));
          D(Y - 2, X + 3) = Avg2(D(Y - 4, X + 3), D(Y - 4, X + 1));
          D(Y - 1, X + 2) = Avg2(D(Y - 3, X + 2), D(Y - 1, X));
          D(Y - 1, X + 3) = Avg2(D(Y - 3, X + 3), D(Y - 1, X + 1));
          D(Y, X + 2) = Avg2(D(Y - 2, X + 2), D(Y, X));
          D(Y, X + 3) = Avg2(D(Y, X + 1), D(Y - 2, X + 3));
          D(Y + 1, X + 2) = Avg2(D(Y + 1, X), D(Y - 1, X + 2));
          D(Y + 1, X + 3) = Avg2(D(Y + 1, X + 1), D(Y - 1, X + 3));
        }
      }
      // Fills the horizontal gap of the previous cell row, which had to wait for the centre cell
      // below it. At y == 2 that row is the first one, already done.
      if (y >= 4) {
        D(Y - 4, X - 2) = Avg4(D(Y - 6, X - 2), D(Y - 4, X), D(Y - 4, X - 4), D(Y - 2, X - 2));
        D(Y - 4, X - 1) = Avg4(D(Y - 6, X - 1), D(Y - 2, X - 1), D(Y - 4, X - 3), D(Y - 4, X + 1));
        D(Y - 3, X - 2) = Avg4(D(Y - 5, X - 2), D(Y - 3, X), D(Y - 3, X - 4), D(Y - 1, X - 2));
        D(Y - 3, X - 1) = Avg4(D(Y - 5, X - 1), D(Y - 1, X - 1), D(Y - 3, X + 1), D(Y - 3, X - 3));
        if (y >= L - 2) {
          D(Y + 2, X) = Avg2(D(Y - 4, X), a);
          D(Y + 2, X + 1) = Avg2(D(Y - 4, X + 1), b);
          D(Y + 3, X) = Avg2(D(Y - 3, X), c);
          D(Y + 3, X + 1) = Avg2(D(Y - 3, X + 1), d);
          // Reads D(Y - 4, X - 2) and D(Y + 2, X), both set just above, so it must follow them.
          D(Y + 2, X - 2) = Avg2(D(Y - 4, X - 2), D(Y + 2, X));
          D(Y + 2, X - 1) = Avg2(D(Y - 4, X - 1), D(Y + 2, X + 1));
          D(Y + 3, X - 2) = Avg2(D(Y - 3, X - 2), D(Y + 3, X));
          D(Y + 3, X - 1) = Avg2(D(Y - 3, X - 1), D(Y + 3, X + 1));
          D(Y, X - 2) = Avg3(D(Y - 2, X - 2), a, D(Y, X - 4));
          D(Y, X - 1) = Avg3(D(Y - 2, X - 1), b, D(Y, X - 3));
          D(Y + 1, X - 2) = Avg3(D(Y - 1, X - 2), c, D(Y + 1, X - 4));
          D(Y + 1, X - 1) = Avg3(D(Y - 1, X - 1), d, D(Y + 1, X - 3));
        }
      }
    }
  }
}

// Whether the library serves this frame size with this key and mode.
bool Served(uint32_t key, uint32_t mode, int32_t w, int32_t l) {
  if (w <= 0 || l <= 0) {
    return false;
  }
  if (mode == 7 && w % 2 != 0) {
    return false;
  }
  if (key == FrameRepacker::kBayer && (mode == 1 || mode == 2) && (w % 2 != 0 || l % 2 != 0)) {
    return false;
  }
  // InterpolateBayer finishes the right edge only when x >= 4 and the bottom only when y >= 4. A
  // side of 4 ends at index 2 and would leave them unwritten.
  if (key == FrameRepacker::kBayer && mode == 2 && (w < 6 || l < 6)) {
    return false;
  }
  // InterpolateMono reads S(y, 1), which is outside the line when the width is 1.
  if (key == FrameRepacker::kMono && mode == 2 && w < 2) {
    return false;
  }
  return true;
}

// Must accept only modes that the switch in Interpolate handles: that switch has no default, so
// another mode would return 0 with no pass run.
bool Supported(uint32_t key, uint32_t mode) {
  switch (mode) {
    case 1:
    case 2:
      return key == FrameRepacker::kMono || key == FrameRepacker::kBayer;
    case 6:
    case 7:
      return key == FrameRepacker::kPacked || key == FrameRepacker::kBayer;
    default:
      return false;
  }
}

}  // namespace

// Values are not checked here; an unsupported combination makes Interpolate return -1. The four
// stores are separate, so a concurrent reader may see old and new factors mixed.
int32_t FrameRepacker::SetScaleFactors(int32_t factor1, int32_t factor2, int32_t factor3, int32_t factor4) {
  factors_[0].store(factor1, std::memory_order_relaxed);
  factors_[1].store(factor2, std::memory_order_relaxed);
  factors_[2].store(factor3, std::memory_order_relaxed);
  factors_[3].store(factor4, std::memory_order_relaxed);
  return 0;
}

// Null pointers are skipped, so a caller can ask for some of the factors only.
int32_t FrameRepacker::GetScaleFactors(int32_t* factor1, int32_t* factor2, int32_t* factor3, int32_t* factor4) const {
  int32_t* out[4] = {factor1, factor2, factor3, factor4};
  for (int i = 0; i < 4; ++i) {
    if (out[i] != nullptr) {
      *out[i] = factors_[i].load(std::memory_order_relaxed);
    }
  }
  return 0;
}

int32_t FrameRepacker::SetScaleMode(uint32_t mode) {
  mode_.store(mode, std::memory_order_relaxed);
  return 0;
}

// Each factor is one hex digit, the first on top: 1, 2, 3, 4 give 0x1234. Larger values carry
// over: 0, 16, 0, 0 gives the same key as 1, 0, 0, 0.
uint32_t FrameRepacker::Key() const {
  uint32_t key = 0;
  for (const auto& factor : factors_) {
    key = key * 16 + static_cast<uint32_t>(factor.load(std::memory_order_relaxed));
  }
  return key;
}

int32_t FrameRepacker::Interpolate(uint8_t* source, uint8_t* destination, int32_t width, int32_t lines,
                                   int32_t guard) const {
  // Key and mode are read once, so the checks and the pass use the same values even if a setter
  // runs meanwhile.
  const uint32_t key = Key();
  const uint32_t mode = GetScaleMode();
  if (!Supported(key, mode) || !Served(key, mode, width, lines) || guard < 0 || source == nullptr ||
      destination == nullptr) {
    return -1;
  }
  const uint64_t sourceBytes = static_cast<uint64_t>(width) * lines;
  // The destination's size is not passed in: the caller must provide at least this many bytes.
  const uint64_t destinationBytes = mode == 7 ? sourceBytes / 2 : mode == 6 ? 2 * sourceBytes : 4 * sourceBytes;
  // Bayer frames skip two lines, not one, so that the replacement bytes have the same colour
  // positions.
  const uint64_t guardFrom = static_cast<uint64_t>(width) * (key == kBayer ? 2 : 1);
  const size_t g = static_cast<size_t>(guard);
  // Both ends matter: in mode 7 with 8 x 4 pixels, a guard of 20 fits the source (8 + 20 <= 32)
  // but not the 16 destination bytes.
  if (g != 0 && (guardFrom + g > sourceBytes || g > destinationBytes)) {
    return -1;
  }
  std::vector<uint8_t> scratch;
  if (g != 0) {
    try {
      // Saved before the source is touched, so a failed allocation returns with the frame
      // unchanged.
      scratch.assign(source, source + g);
    } catch (const std::bad_alloc&) {
      return -7;
    }
    // The ranges overlap when the guard is longer than guardFrom, hence memmove. The source must
    // be writable and unused by others until it is restored.
    std::memmove(source, source + guardFrom, g);
  }
  Frame f{source, destination, width, lines, static_cast<size_t>(width) * 2};
  switch (mode) {
    case 6:
      Unpack(f);
      break;
    case 7:
      f.dw = static_cast<size_t>(width) / 2;
      Pack(f);
      break;
    case 1:
      key == kBayer ? ReplicateBayer(f) : ReplicateMono(f);
      break;
    case 2:
      key == kBayer ? InterpolateBayer(f) : InterpolateMono(f);
      break;
  }
  if (g != 0) {
    // The destination starts with the original guard bytes, unconverted in every mode.
    std::memcpy(destination, scratch.data(), g);
    std::memcpy(source, scratch.data(), g);
  }
  return 0;
}
