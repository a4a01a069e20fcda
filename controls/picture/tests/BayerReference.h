#pragma once

// The Bayer methods of the image store written out pixel by pixel, plainly
// and slowly: what the fast fills are held to, by the tests and by the
// benchmarks before they time anything. A frame is read through `sample(x,
// y)` in picture order; its colours come from `layout`, the layout of the
// cell at (0, 0) (0 G R / B G, 1 R G / G B, 2 G B / R G, 3 B G / G R). Each
// function returns the picture's pixels as red, green, blue, row after row.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bayer_reference {

using Rgb = std::array<int, 3>;
using Sample = std::function<int(int x, int y)>;
enum { kRed = 0, kGreen = 1, kBlue = 2 };

// The colour of pixel (x, y).
inline int ColourAt(int layout, int x, int y) {
  static const int kCells[4][2][2] = {
      {{kGreen, kRed}, {kBlue, kGreen}},
      {{kRed, kGreen}, {kGreen, kBlue}},
      {{kGreen, kBlue}, {kRed, kGreen}},
      {{kBlue, kGreen}, {kGreen, kRed}},
  };
  return kCells[layout & 3][y & 1][x & 1];
}

class Frame {
 public:
  Frame(Sample sample, int width, int height, int layout)
      : s_(std::move(sample)), w_(width), h_(height), layout_(layout) {}

  int s(int x, int y) const { return s_(x, y); }
  int Colour(int x, int y) const { return ColourAt(layout_, x, y); }
  int Width() const { return w_; }
  int Height() const { return h_; }
  bool InFrame(int x, int y) const { return x < 2 || y < 2 || x >= w_ - 2 || y >= h_ - 2; }

  // The outer frame: the colours of the 2 x 2 cell from the pixel (the one
  // ending at it in the last column or row), green the mean of its two; in
  // the last column or row a red or blue pixel takes the other of the two
  // from its upper-left neighbour.
  Rgb FramePixel(int x, int y) const {
    const int cx = x == w_ - 1 ? x - 1 : x, cy = y == h_ - 1 ? y - 1 : y;
    Rgb c{0, 0, 0};
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 2; ++i) c[Colour(cx + i, cy + j)] += s(cx + i, cy + j);
    }
    c[kGreen] >>= 1;
    const int own = Colour(x, y);
    if ((x == w_ - 1 || y == h_ - 1) && own != kGreen && x >= 1 && y >= 1) c[own == kRed ? kBlue : kRed] = s(x - 1, y - 1);
    return c;
  }

  // Red and blue at a green site from the row (`along`) and the column
  // (`across`): the row's other colour is the one beside the site.
  Rgb AtGreen(int x, int y, int green, int along, int across) const {
    Rgb c{0, green, 0};
    const int beside = Colour(x + 1, y);
    c[beside] = along;
    c[beside == kRed ? kBlue : kRed] = across;
    return c;
  }
  Rgb AtColour(int x, int y, int green, int opposite) const {
    Rgb c{0, green, 0};
    const int own = Colour(x, y);
    c[own] = s(x, y);
    c[own == kRed ? kBlue : kRed] = opposite;
    return c;
  }

 private:
  Sample s_;
  int w_, h_, layout_;
};

inline int Clamp(int v) { return std::clamp(v, 0, 255); }

// The display's first row is a copy of its second.
inline std::vector<Rgb> FirstRowFromSecond(std::vector<Rgb> pixels, int width, int height) {
  if (height >= 2) std::copy(pixels.begin() + width, pixels.begin() + 2 * width, pixels.begin());
  return pixels;
}

inline std::vector<Rgb> Bilinear(const Frame& f, bool edgeSensing) {
  const int w = f.Width(), h = f.Height();
  std::vector<Rgb> out(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb& p = out[size_t(y) * size_t(w) + size_t(x)];
      if (f.InFrame(x, y)) {
        p = f.FramePixel(x, y);
        continue;
      }
      const int c = f.s(x, y), l = f.s(x - 1, y), r = f.s(x + 1, y), u = f.s(x, y - 1), d = f.s(x, y + 1);
      if (f.Colour(x, y) == kGreen) {
        p = f.AtGreen(x, y, c, (l + r) >> 1, (u + d) >> 1);
        continue;
      }
      int green = (l + r + u + d) >> 2;
      if (edgeSensing) {
        const int dh = std::abs(c - ((f.s(x - 2, y) + f.s(x + 2, y)) >> 1));
        const int dv = std::abs(c - ((f.s(x, y - 2) + f.s(x, y + 2)) >> 1));
        if (dh < dv) green = (l + r) >> 1;
        if (dh > dv) green = (u + d) >> 1;
      }
      const int diagonal = (f.s(x - 1, y - 1) + f.s(x + 1, y - 1) + f.s(x - 1, y + 1) + f.s(x + 1, y + 1)) >> 2;
      p = f.AtColour(x, y, green, diagonal);
    }
  }
  return FirstRowFromSecond(std::move(out), w, h);
}

// Divisions truncate toward zero (C++'s /).
inline std::vector<Rgb> Laplacian(const Frame& f) {
  const int w = f.Width(), h = f.Height();
  std::vector<int> plane(size_t(w) * size_t(h));
  auto G = [&](int x, int y) -> int& { return plane[size_t(y) * size_t(w) + size_t(x)]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (f.InFrame(x, y)) {
        G(x, y) = f.FramePixel(x, y)[kGreen];
        continue;
      }
      const int c = f.s(x, y), l = f.s(x - 1, y), r = f.s(x + 1, y), u = f.s(x, y - 1), d = f.s(x, y + 1);
      if (f.Colour(x, y) == kGreen) {
        G(x, y) = c;
        continue;
      }
      const int hl = 2 * c - f.s(x - 2, y) - f.s(x + 2, y), vl = 2 * c - f.s(x, y - 2) - f.s(x, y + 2);
      const int gh = std::abs(l - r) + std::abs(hl), gv = std::abs(u - d) + std::abs(vl);
      int g = ((l + r + u + d) >> 2) + (hl + vl) / 8;
      if (gh < gv) g = ((l + r) >> 1) + hl / 4;
      if (gh > gv) g = ((u + d) >> 1) + vl / 4;
      G(x, y) = Clamp(g);
    }
  }
  std::vector<Rgb> out(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb& p = out[size_t(y) * size_t(w) + size_t(x)];
      if (f.InFrame(x, y)) {
        p = f.FramePixel(x, y);
        continue;
      }
      const int g = G(x, y);
      if (f.Colour(x, y) == kGreen) {
        const int along = ((f.s(x - 1, y) + f.s(x + 1, y)) >> 1) + (2 * g - G(x - 1, y) - G(x + 1, y)) / 4;
        const int across = ((f.s(x, y - 1) + f.s(x, y + 1)) >> 1) + (2 * g - G(x, y - 1) - G(x, y + 1)) / 4;
        p = f.AtGreen(x, y, g, Clamp(along), Clamp(across));
        continue;
      }
      const int ul = f.s(x - 1, y - 1), ur = f.s(x + 1, y - 1), dl = f.s(x - 1, y + 1), dr = f.s(x + 1, y + 1);
      const int l1 = 2 * g - G(x - 1, y - 1) - G(x + 1, y + 1), d1 = std::abs(ul - dr) + std::abs(l1);
      const int l2 = 2 * g - G(x + 1, y - 1) - G(x - 1, y + 1), d2 = std::abs(ur - dl) + std::abs(l2);
      int o = ((ul + dr + ur + dl) >> 2) + (l1 + l2) / 4;
      if (d1 < d2) o = ((ul + dr) >> 1) + l1 / 2;
      if (d1 > d2) o = ((ur + dl) >> 1) + l2 / 2;
      p = f.AtColour(x, y, g, Clamp(o));
    }
  }
  return FirstRowFromSecond(std::move(out), w, h);
}

// Linear: pixel (x, y), x and y from 1, from the cell (x - 1, y - 1) ... (x,
// y): its red and blue samples, green the mean of its two; the first column
// a copy of the second, the first row of the second.
inline std::vector<Rgb> Linear(const Frame& f) {
  const int w = f.Width(), h = f.Height();
  std::vector<Rgb> out(size_t(w) * size_t(h));
  for (int y = 1; y < h; ++y) {
    for (int x = 1; x < w; ++x) {
      Rgb c{0, 0, 0};
      for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) c[f.Colour(x - 1 + i, y - 1 + j)] += f.s(x - 1 + i, y - 1 + j);
      }
      c[kGreen] >>= 1;
      out[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    out[size_t(y) * size_t(w)] = out[size_t(y) * size_t(w) + 1];
  }
  return FirstRowFromSecond(std::move(out), w, h);
}

// Method 0 Linear, 1 Bilinear, 2 EdgeSensing, 3 Laplacian.
inline std::vector<Rgb> Method(int method, const Frame& f) {
  switch (method) {
    case 1:
      return Bilinear(f, false);
    case 2:
      return Bilinear(f, true);
    case 3:
      return Laplacian(f);
    default:
      return Linear(f);
  }
}

}  // namespace bayer_reference
