// Every Bayer converter against the per-pixel oracle: all classes, the four
// patterns and no pattern, both methods, even sizes 2..34 x 2..6 lines,
// random and extreme samples, with the default and with random filters.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BayerClasses.h"
#include "BayerOracle.h"
#include "QvRGBFilter.h"

namespace {

using oracle::Kind;
using oracle::Out;

constexpr uint32_t kPatterns[] = {0, 0x10, 0x20, 0x40, 0x80};
constexpr uint32_t kInterpolate = 0x100;

uint32_t SourceBytes(Kind kind) { return kind == Kind::Byte8 ? 1 : 2; }

// Samples: 16-bit words mostly 12-bit with the extremes 0, 4095, 4096 and
// 65535 mixed in; normalized words and bytes over their whole range.
std::vector<unsigned char> MakeSource(Kind kind, size_t pixels, std::mt19937& random, bool extremes) {
  std::vector<unsigned char> source(pixels * SourceBytes(kind));
  std::uniform_int_distribution<unsigned> any(0, 0xFFFF);
  const unsigned edges[] = {0, 4095, 4096, 65535, 0xFF00, 0x00FF};
  for (size_t i = 0; i < pixels; ++i) {
    unsigned v = any(random);
    if (kind == Kind::Word16 && !extremes) v &= 0xFFF;
    if (extremes && (v & 3) != 0) v = edges[v % 6];
    if (kind == Kind::Byte8) {
      source[i] = static_cast<unsigned char>(v);
    } else {
      source[2 * i] = static_cast<unsigned char>(v);
      source[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
  }
  return source;
}

// A filter whose every entry is random (below its entry count).
QvRGBFilter RandomFilter(uint32_t bits, std::mt19937& random) {
  QvRGBFilter filter(bits);
  std::uniform_int_distribution<unsigned> value(0, filter.GetEntryCount() - 1);
  for (uint32_t i = 0; i < filter.GetEntryCount(); ++i) {
    filter.SetRedValue(i, static_cast<unsigned short>(value(random)));
    filter.SetGreenValue(i, static_cast<unsigned short>(value(random)));
    filter.SetBlueValue(i, static_cast<unsigned short>(value(random)));
  }
  return filter;
}

struct Outcome {
  int checked = 0;
  int failed = 0;
};

// Runs one conversion through the converter and the oracle and compares
// the whole destination frame (padding and unconverted bytes included).
void Compare(const BayerClass& bc, QvPixelConverter& converter, const QvRGBFilter* filter, const oracle::Conversion& c,
             const std::vector<unsigned char>& source, Outcome& outcome) {
  std::vector<unsigned char> expected(oracle::DestinationSize(c));
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<unsigned char>(0xA5 ^ i);
  std::vector<unsigned char> actual = expected;
  static const QvRGBFilter identity8(8), identity16(16);
  const QvRGBFilter& used = filter != nullptr ? *filter : c.kind == Kind::Byte8 ? identity8 : identity16;
  oracle::Convert(c, used, source.data(), expected);
  uint32_t result;
  if (filter != nullptr) {
    result = converter.Convert(*filter, source.data(), c.sourceWidth, c.sourceHeight, actual.data(), c.destinationWidth,
                               c.destinationHeight, c.width, c.lines, c.flags, c.padding);
  } else {
    result = converter.Convert(source.data(), c.sourceWidth, c.sourceHeight, actual.data(), c.destinationWidth,
                               c.destinationHeight, c.width, c.lines, c.flags, c.padding);
  }
  ++outcome.checked;
  EXPECT_EQ(result, 0u);
  if (actual != expected && outcome.failed++ < 3) {
    size_t at = 0;
    while (actual[at] == expected[at]) ++at;
    ADD_FAILURE() << bc.name << " flags 0x" << std::hex << c.flags << std::dec << " source " << c.sourceWidth << "x"
                  << c.sourceHeight << " destination " << c.destinationWidth << "x" << c.destinationHeight << " region "
                  << c.width << "x" << c.lines << " padding " << c.padding << " filter "
                  << (filter ? "random" : "default") << ": first difference at byte " << at << " (" << int(actual[at])
                  << " instead of " << int(expected[at]) << ")";
  }
}

class BayerOracle : public ::testing::TestWithParam<int> {};

TEST_P(BayerOracle, MatchesThePerPixelRules) {
  const BayerClass bc = AllBayerClasses()[GetParam()];
  std::mt19937 random(1234 + GetParam());
  auto converter = bc.make();
  const QvRGBFilter filter = RandomFilter(bc.kind == Kind::Word16 ? 12 : 8, random);
  Outcome outcome;
  for (uint32_t width = 2; width <= 34; width += 2) {
    for (uint32_t lines = 2; lines <= 6; ++lines) {
      // Vary the frame around the region: a wider source and destination,
      // destination padding, a destination taller than the source.
      const uint32_t sourceWidth = width + (width % 6 == 0 ? 2 : 0);
      const uint32_t destinationWidth = width + (width % 10 == 0 ? 4 : 0);
      const uint32_t padding = width % 4 == 0 ? 3 : 0;
      const uint32_t destinationHeight = lines + (width % 8 == 2 ? 2 : 0);
      const bool extremes = (width + lines) % 3 == 0;
      const auto source = MakeSource(bc.kind, size_t{sourceWidth} * lines, random, extremes);
      for (uint32_t pattern : kPatterns) {
        for (uint32_t method : {0u, kInterpolate}) {
          const oracle::Conversion c{bc.kind,     bc.out, bc.rggbFamily,    bc.shift,
                                     sourceWidth, lines,  destinationWidth, destinationHeight,
                                     width,       lines,  pattern | method, padding};
          Compare(bc, *converter, nullptr, c, source, outcome);
          Compare(bc, *converter, &filter, c, source, outcome);
        }
      }
    }
  }
  EXPECT_EQ(outcome.failed, 0) << "of " << outcome.checked;
}

// Frames the contract leaves to us: odd widths and line counts, regions
// narrower than the frame, one line, one pixel.
TEST_P(BayerOracle, MatchesOnOddAndSmallFrames) {
  const BayerClass bc = AllBayerClasses(2)[GetParam()];
  std::mt19937 random(99 + GetParam());
  auto converter = bc.make();
  Outcome outcome;
  for (uint32_t width = 0; width <= 9; ++width) {
    for (uint32_t lines = 0; lines <= 5; ++lines) {
      const uint32_t sourceWidth = 9, sourceHeight = 5;
      const auto source = MakeSource(bc.kind, size_t{sourceWidth} * sourceHeight, random, false);
      for (uint32_t method : {0u, kInterpolate}) {
        const oracle::Conversion c{bc.kind, bc.out, bc.rggbFamily, bc.shift, sourceWidth,   sourceHeight,
                                   9,       7,      width,         lines,    0x20 | method, 1};
        Compare(bc, *converter, nullptr, c, source, outcome);
      }
    }
  }
  EXPECT_EQ(outcome.failed, 0) << "of " << outcome.checked;
}

// Lines long enough for the chunked interior loops (and the columns after
// the last whole chunk), with the default and a random filter.
TEST_P(BayerOracle, MatchesOnWideLines) {
  const BayerClass bc = AllBayerClasses()[GetParam()];
  std::mt19937 random(555 + GetParam());
  auto converter = bc.make();
  const QvRGBFilter filter = RandomFilter(bc.kind == Kind::Word16 ? 12 : 8, random);
  Outcome outcome;
  for (uint32_t width : {64u, 65u, 66u, 67u, 68u, 130u, 131u, 200u, 259u, 260u, 517u, 1030u}) {
    for (uint32_t lines : {3u, 4u}) {
      const auto source = MakeSource(bc.kind, size_t{width} * lines, random, width == 131);
      for (uint32_t pattern : kPatterns) {
        for (uint32_t method : {0u, kInterpolate}) {
          const oracle::Conversion c{bc.kind, bc.out, bc.rggbFamily, bc.shift,         width, lines, width,
                                     lines,   width,  lines,         pattern | method, 1};
          Compare(bc, *converter, nullptr, c, source, outcome);
          Compare(bc, *converter, &filter, c, source, outcome);
        }
      }
    }
  }
  EXPECT_EQ(outcome.failed, 0) << "of " << outcome.checked;
}

INSTANTIATE_TEST_SUITE_P(AllClasses, BayerOracle, ::testing::Range(0, 26),
                         [](const ::testing::TestParamInfo<int>& info) { return AllBayerClasses()[info.param].name; });

}  // namespace
