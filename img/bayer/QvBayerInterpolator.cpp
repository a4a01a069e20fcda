/*
 * Demosaics one line bilinearly. The entry point classes the line as top, interior or bottom,
 * looks up its phase and neighbour offsets and chooses a sample map; the dispatch templates turn
 * these run-time choices into template arguments, so the per-pixel code needs no tests for edges,
 * colour or format. Along the line the first and last columns are done singly, as each lacks a
 * neighbour, and the columns between in pairs or by column kernels.
 */
#include "QvBayerInterpolator.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "BayerInteriorRows.h"
#include "QvResultCode.h"

namespace {

using bayer::Output;
using bayer::Source;
using std::ptrdiff_t;

// Mean of N samples, rounded down.
template <unsigned N>
inline unsigned Mean(unsigned sum) {
  // A count of 0 would mean a missing colour with no neighbour to take it from; it fails to
  // compile. Three samples summing to 10 give 3.
  static_assert(N >= 1 && N <= 4);
  if constexpr (N == 4) {
    return sum >> 2;
  } else if constexpr (N == 3) {
    return sum / 3;
  } else if constexpr (N == 2) {
    return sum >> 1;
  } else {
    return sum;
  }
}

// One line of one line class (Up: a line above takes part, Down: one below).
template <Source S, class Map, Output O, bool Up, bool Down>
struct LineWalk {
  using R = bayer::Reader<S>;
  using P = bayer::Packer<O>;

  const unsigned char* line;
  // Set for all line classes, but read only where Up is set, as below is only where Down is set.
  const unsigned char* above;
  const unsigned char* below;
  unsigned char* out;
  const Map& map;

  // Green site; LineRed: the colour beside it on the line is red.
  template <bool Left, bool Right, bool LineRed>
  void Green(ptrdiff_t x) const {
    // One missing colour lies left and right, the other above and below, so the sums stay apart.
    // An absent neighbour drops out of both sum and divisor: 10 and 13 give 23 >> 1 = 11, while
    // column 0 takes its right sample unchanged.
    const unsigned own = R::Read(line, x);
    unsigned across = 0;
    if constexpr (Left) across += R::Read(line, x - 1);
    if constexpr (Right) across += R::Read(line, x + 1);
    unsigned vertical = 0;
    if constexpr (Up) vertical += R::Read(above, x);
    if constexpr (Down) vertical += R::Read(below, x);
    const unsigned side = Mean<unsigned{Left} + unsigned{Right}>(across);
    const unsigned cross = Mean<unsigned{Up} + unsigned{Down}>(vertical);
    if constexpr (LineRed) {
      P::Store(out, x, map.Red(side), map.Green(own), map.Blue(cross));
    } else {
      P::Store(out, x, map.Red(cross), map.Green(own), map.Blue(side));
    }
  }

  // Red or blue site.
  template <bool Left, bool Right, bool SiteRed>
  void Colour(ptrdiff_t x) const {
    // Green lies on the four orthogonal sides of a red or blue site, the opposite colour on its
    // four diagonals.
    const unsigned own = R::Read(line, x);
    unsigned orthogonal = 0;
    unsigned diagonal = 0;
    if constexpr (Up) {
      orthogonal += R::Read(above, x);
      if constexpr (Left) diagonal += R::Read(above, x - 1);
      if constexpr (Right) diagonal += R::Read(above, x + 1);
    }
    if constexpr (Down) {
      orthogonal += R::Read(below, x);
      if constexpr (Left) diagonal += R::Read(below, x - 1);
      if constexpr (Right) diagonal += R::Read(below, x + 1);
    }
    if constexpr (Left) orthogonal += R::Read(line, x - 1);
    if constexpr (Right) orthogonal += R::Read(line, x + 1);
    constexpr unsigned vertical = unsigned{Up} + unsigned{Down};
    constexpr unsigned horizontal = unsigned{Left} + unsigned{Right};
    const unsigned green = Mean<vertical + horizontal>(orthogonal);
    const unsigned other = Mean<vertical * horizontal>(diagonal);
    if constexpr (SiteRed) {
      P::Store(out, x, map.Red(own), map.Green(green), map.Blue(other));
    } else {
      P::Store(out, x, map.Red(other), map.Green(green), map.Blue(own));
    }
  }

  // Passing LineRed on as SiteRed works because a line holds green and one other colour: a site
  // that is not green on a red line is red.
  template <bool Left, bool Right, bool IsGreen, bool LineRed>
  void Pixel(ptrdiff_t x) const {
    if constexpr (IsGreen) {
      Green<Left, Right, LineRed>(x);
    } else {
      Colour<Left, Right, LineRed>(x);
    }
  }

  // Interior columns of an interior line without table look-ups (8-bit
  // samples to RGB24 or RGB32, 16-bit words to RGB24, RGB32 or RGB48),
  // through the vectorised column kernels; the same values as Pixel.
  // Starts at an odd column and returns the next odd column not converted.
  template <bool EvenGreen, bool LineRed>
  ptrdiff_t InteriorRun(ptrdiff_t x, ptrdiff_t last) const {
    // Columns x .. x + count - 1, all before the last column, an even count.
    const ptrdiff_t count = (last - x) & ~ptrdiff_t{1};
    // From x = 1, last = 7 gives 6 columns and returns 7; last = 6 gives 4 and returns 5, leaving
    // column 5 to the caller. Columns x - 1 and x + count both exist, so the edge samples of the
    // run have their neighbours.
    if (count > 0) {
      if constexpr (S == Source::Byte8) {
        // The run starts at an odd column, so its first site is green exactly when the even ones
        // are not.
        bayer::InteriorColumns8(line + x, above + x, below + x, count, !EvenGreen, LineRed, O, out + P::kBytes * x);
      } else {
        bayer::InteriorColumns16(line + 2 * x, above + 2 * x, below + 2 * x, count, !EvenGreen, LineRed, O, map.shift,
                                 out + P::kBytes * x);
      }
    }
    return x + count;
  }

  // Phase 0: G R ..., 1: G B ..., 2: R G ..., 3: B G ...
  template <int Phase>
  void Run(ptrdiff_t n) const {
    constexpr bool evenGreen = Phase < 2;
    constexpr bool lineRed = Phase == 0 || Phase == 2;
    // Column 0 has no left neighbour; its right one exists because lines under 2 pixels are
    // refused earlier.
    Pixel<false, true, evenGreen, lineRed>(0);
    const ptrdiff_t last = n - 1;
    ptrdiff_t x = 1;
    // The kernels do no table look-ups, so the map type must be an identity map; other
    // combinations take the pairwise loop.
    constexpr bool bytes =
        S == Source::Byte8 && std::is_same_v<Map, bayer::MapIdentity8> && (O == Output::RGB24 || O == Output::RGB32);
    constexpr bool words =
        S == Source::Word16 &&
        ((std::is_same_v<Map, bayer::MapIdentity16<true>> && (O == Output::RGB24 || O == Output::RGB32)) ||
         (std::is_same_v<Map, bayer::MapIdentity16<false>> && O == Output::RGB48));
    // The kernels take both neighbour lines, so top and bottom lines stay out.
    if constexpr (Up && Down && (bytes || words)) {
      x = InteriorRun<evenGreen, lineRed>(x, last);
    }
    // x is odd on entry and after each step, whether or not a kernel ran, which keeps the green
    // and colour sites in turn.
    for (; x + 2 <= last; x += 2) {
      Pixel<true, true, !evenGreen, lineRed>(x);
      Pixel<true, true, evenGreen, lineRed>(x + 1);
    }
    // One odd column is left over when n is odd: with n = 5 the loop does columns 1 and 2, this
    // does 3, and 4 is the last.
    if (x < last) {
      Pixel<true, true, !evenGreen, lineRed>(x);
    }
    // The parity of the last column decides its site type; it has no right neighbour.
    if ((last & 1) == 0) {
      Pixel<true, false, evenGreen, lineRed>(last);
    } else {
      Pixel<true, false, !evenGreen, lineRed>(last);
    }
  }

  void RunPhase(int phase, ptrdiff_t n) const {
    switch (phase & 3) {
      case 0:
        Run<0>(n);
        break;
      case 1:
        Run<1>(n);
        break;
      case 2:
        Run<2>(n);
        break;
      default:
        Run<3>(n);
        break;
    }
  }
};

// Tells which neighbour lines exist. No class lacks both, hence the minimum of two lines.
enum class LineClass { Top, Interior, Bottom };

// Takes the neighbour offsets in bytes from the current line and fixes Up and Down for the whole
// line.
template <Source S, class Map, Output O>
void Walk(LineClass lineClass, int phase, const unsigned char* line, ptrdiff_t aboveOffset, ptrdiff_t belowOffset,
          unsigned char* out, ptrdiff_t n, const Map& map) {
  const unsigned char* above = line + aboveOffset;
  const unsigned char* below = line + belowOffset;
  switch (lineClass) {
    case LineClass::Top:
      LineWalk<S, Map, O, false, true>{line, above, below, out, map}.RunPhase(phase, n);
      break;
    case LineClass::Interior:
      LineWalk<S, Map, O, true, true>{line, above, below, out, map}.RunPhase(phase, n);
      break;
    case LineClass::Bottom:
      LineWalk<S, Map, O, true, false>{line, above, below, out, map}.RunPhase(phase, n);
      break;
  }
}

// RGB48 and the planar output have no case here and are refused with nothing written; RGB48 from
// 16-bit words is dispatched before this is called.
template <Source S, class Map>
uint32_t ForOutput(Output output, LineClass lineClass, int phase, const unsigned char* line, ptrdiff_t above,
                   ptrdiff_t below, unsigned char* out, ptrdiff_t n, const Map& map) {
  switch (output) {
    case Output::RGB16:
      Walk<S, Map, Output::RGB16>(lineClass, phase, line, above, below, out, n, map);
      break;
    case Output::RGB24:
      Walk<S, Map, Output::RGB24>(lineClass, phase, line, above, below, out, n, map);
      break;
    case Output::RGB32:
      Walk<S, Map, Output::RGB32>(lineClass, phase, line, above, below, out, n, map);
      break;
    default:
      return QV_RESULT_INVALID_ARGUMENT;
  }
  return QV_RESULT_OK;
}

}  // namespace

// Keeps pointers and references, not copies, so the arrays, state and filter must outlive this
// object.
QvBayerInterpolator::QvBayerInterpolator(const int32_t* phasePair, const int32_t* offsets, uint32_t lineCount,
                                         const QvPixelConverter::ConvertState& state, const QvRGBFilter& filter,
                                         bayer::Source source)
    : m_phasePair(phasePair),
      m_offsets(offsets),
      m_lineCount(lineCount),
      m_state(state),
      m_filter(filter),
      m_source(source) {}

uint32_t QvBayerInterpolator::InterpolateLine(Output output, const unsigned char* sourceLine,
                                              unsigned char* destinationLine, uint32_t n, uint32_t shift) const {
  const uint32_t i = m_state.currentLine;
  if (n < 2 || m_lineCount < 2 || i >= m_lineCount) {
    return QV_RESULT_INVALID_ARGUMENT;
  }
  const LineClass lineClass = i == 0 ? LineClass::Top : i >= m_lineCount - 1 ? LineClass::Bottom : LineClass::Interior;
  const int phase = m_phasePair[i & 1];
  // The above and below groups of the offset table, first entry (k = 0).
  const ptrdiff_t aboveSamples = m_offsets[0];
  const ptrdiff_t belowSamples = m_offsets[24];
  const ptrdiff_t count = n;
  switch (m_source) {
    case Source::Word16: {
      constexpr ptrdiff_t step = bayer::Reader<Source::Word16>::kBytes;
      // The table counts samples but the pointers step in bytes, so the offsets are scaled by the
      // sample size.
      const ptrdiff_t above = aboveSamples * step, below = belowSamples * step;
      const bool identity = bayer::IsDefaultFilter16(m_filter);
      // RGB48 keeps 16-bit components, so its maps get shift 0 and the shift argument is ignored.
      if (output == Output::RGB48) {
        if (identity) {
          Walk<Source::Word16, bayer::MapIdentity16<false>, Output::RGB48>(
              lineClass, phase, sourceLine, above, below, destinationLine, count, bayer::MapIdentity16<false>(0));
        } else {
          Walk<Source::Word16, bayer::Map16<false>, Output::RGB48>(
              lineClass, phase, sourceLine, above, below, destinationLine, count, bayer::Map16<false>(m_filter, 0));
        }
        return QV_RESULT_OK;
      }
      // The identity map skips the filter tables and also lets interior lines reach the column
      // kernels.
      if (identity) {
        return ForOutput<Source::Word16>(output, lineClass, phase, sourceLine, above, below, destinationLine, count,
                                         bayer::MapIdentity16<true>(shift));
      }
      return ForOutput<Source::Word16>(output, lineClass, phase, sourceLine, above, below, destinationLine, count,
                                       bayer::Map16<true>(m_filter, shift));
    }
    case Source::Normalized16:
    case Source::Byte8: {
      // Both sources share the 8-bit maps, yet a normalized sample still occupies 2 bytes, so its
      // offsets are doubled.
      const ptrdiff_t step = m_source == Source::Byte8 ? 1 : 2;
      const ptrdiff_t above = aboveSamples * step;
      const ptrdiff_t below = belowSamples * step;
      const bool identity = m_filter.HasIdentity8BitTables();
      if (m_source == Source::Byte8) {
        return identity ? ForOutput<Source::Byte8>(output, lineClass, phase, sourceLine, above, below, destinationLine,
                                                   count, bayer::MapIdentity8{})
                        : ForOutput<Source::Byte8>(output, lineClass, phase, sourceLine, above, below, destinationLine,
                                                   count, bayer::Map8{m_filter});
      }
      // Normalized samples go pixel by pixel even with an identity filter, as the column kernels
      // are chosen for the other two sources alone.
      return identity ? ForOutput<Source::Normalized16>(output, lineClass, phase, sourceLine, above, below,
                                                        destinationLine, count, bayer::MapIdentity8{})
                      : ForOutput<Source::Normalized16>(output, lineClass, phase, sourceLine, above, below,
                                                        destinationLine, count, bayer::Map8{m_filter});
    }
  }
  // Reached only when the source matches none of the cases.
  return QV_RESULT_INVALID_ARGUMENT;
}
