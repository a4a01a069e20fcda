/*
 * Replicates a line pair by turning the run-time source, output and family into template
 * arguments, so that the pixel loops make no format choice themselves. Control goes from
 * ReplicateLinePair through ForFamily and ForSource, which also picks the channel map, to WithMap
 * and then to Interleaved or Planar; RGB48 from 16-bit words skips WithMap. Both loops take each
 * cell from ReadCell, which returns values already mapped, and write them to two destination
 * lines. Nothing is kept between calls: line sizes and plane offsets come from the state passed
 * in.
 */
#include "BayerReplication.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "QvResultCode.h"

namespace bayer {
namespace {

// Channel values after the map. green0 is the green of the upper source line and goes to the left
// output column, green1 that of the lower line and goes to the right one, in both families.
struct Cell {
  unsigned red, green0, green1, blue;
};

// k counts cells, so samples 2k and 2k + 1 of both lines are read. With an identity map, the cell
// 10 20 over 30 40 gives red 20, greens 10 and 40, blue 30 for GRBG, and red 10, greens 20 and 30,
// blue 40 for RGGB.
template <Source S, Family F, class Map>
inline Cell ReadCell(const unsigned char* l0, const unsigned char* l1, std::ptrdiff_t k, const Map& map) {
  using R = Reader<S>;
  const unsigned a = R::Read(l0, 2 * k);
  const unsigned b = R::Read(l0, 2 * k + 1);
  const unsigned c = R::Read(l1, 2 * k);
  const unsigned d = R::Read(l1, 2 * k + 1);
  if constexpr (F == Family::GRBG) {
    return {map.Red(b), map.Green(a), map.Green(d), map.Blue(c)};
  } else {
    return {map.Red(a), map.Green(b), map.Green(c), map.Blue(d)};
  }
}

template <Source S, Output O, Family F, class Map>
void Interleaved(const QvPixelConverter::ConvertState& state, const Map& map, const unsigned char* l0,
                 unsigned char* d0, uint32_t width) {
  using P = Packer<O>;
  const unsigned char* l1 = l0 + state.sourceLineSize;
  unsigned char* d1 = d0 + state.destinationLineSize;
  const std::ptrdiff_t cells = width / 2;
  std::ptrdiff_t k = 0;
  if constexpr (O == Output::RGB24 && std::endian::native == std::endian::little) {
    // Each cell's six bytes as one 8-byte store; its last two bytes belong
    // to the next cell, which is stored after it (so not for the last cell).
    for (; k + 1 < cells; ++k) {
      const Cell cell = ReadCell<S, F>(l0, l1, k, map);
      // The shift by 24 below repeats red and blue three bytes on, giving the memory order red,
      // green0, blue, red, green1, blue, 0, 0. Nothing is masked here, so each value must fit in 8
      // bits or it would spill into its neighbour.
      const uint64_t rb = uint64_t{cell.red} | (uint64_t{cell.blue} << 16);
      const uint64_t bytes = rb | (rb << 24) | (uint64_t{cell.green0} << 8) | (uint64_t{cell.green1} << 32);
      std::memcpy(d0 + 6 * k, &bytes, 8);
      std::memcpy(d1 + 6 * k, &bytes, 8);
    }
  }
  // Continues at the k reached above: just the last cell for RGB24 on a little-endian machine,
  // otherwise the whole line. These stores stay inside their own pixel, so nothing past the last
  // cell is touched.
  for (; k < cells; ++k) {
    const Cell cell = ReadCell<S, F>(l0, l1, k, map);
    P::Store(d0, 2 * k, cell.red, cell.green0, cell.blue);
    P::Store(d0, 2 * k + 1, cell.red, cell.green1, cell.blue);
    P::Store(d1, 2 * k, cell.red, cell.green0, cell.blue);
    P::Store(d1, 2 * k + 1, cell.red, cell.green1, cell.blue);
  }
}

template <Source S, Family F, class Map>
void Planar(const QvPixelConverter::ConvertState& state, const Map& map, const unsigned char* l0,
            unsigned char* destinationLine, uint32_t width) {
  const unsigned char* l1 = l0 + state.sourceLineSize;
  const std::ptrdiff_t lineSize = state.destinationLineSize;
  // The offsets are relative to the destination line, so advancing that pointer moves all three
  // planes together; the planes share one line size.
  unsigned char* red = destinationLine + state.planeOffset[0];
  unsigned char* green = destinationLine + state.planeOffset[1];
  unsigned char* blue = destinationLine + state.planeOffset[2];
  const std::ptrdiff_t cells = width / 2;
  for (std::ptrdiff_t k = 0; k < cells; ++k) {
    const Cell cell = ReadCell<S, F>(l0, l1, k, map);
    const std::ptrdiff_t x = 2 * k;
    red[x] = red[x + 1] = red[lineSize + x] = red[lineSize + x + 1] = static_cast<unsigned char>(cell.red);
    blue[x] = blue[x + 1] = blue[lineSize + x] = blue[lineSize + x + 1] = static_cast<unsigned char>(cell.blue);
    green[x] = green[lineSize + x] = static_cast<unsigned char>(cell.green0);
    green[x + 1] = green[lineSize + x + 1] = static_cast<unsigned char>(cell.green1);
  }
}

template <Source S, Family F, class Map>
uint32_t WithMap(Output output, const QvPixelConverter::ConvertState& state, const Map& map,
                 const unsigned char* source, unsigned char* destination, uint32_t width) {
  switch (output) {
    case Output::RGB16:
      Interleaved<S, Output::RGB16, F>(state, map, source, destination, width);
      break;
    case Output::RGB24:
      Interleaved<S, Output::RGB24, F>(state, map, source, destination, width);
      break;
    case Output::RGB32:
      Interleaved<S, Output::RGB32, F>(state, map, source, destination, width);
      break;
    case Output::RGB24Planar:
      Planar<S, F>(state, map, source, destination, width);
      break;
    // Reached for byte and normalized sources, since ForSource handles RGB48 from words itself.
    // Returns before anything is written.
    case Output::RGB48:
      return QV_RESULT_INVALID_ARGUMENT;
  }
  return QV_RESULT_OK;
}

template <Source S, Family F>
uint32_t ForSource(Output output, const QvPixelConverter::ConvertState& state, const QvRGBFilter& filter,
                   uint32_t shift, const unsigned char* source, unsigned char* destination, uint32_t width) {
  if constexpr (S == Source::Word16) {
    // Tested once per line pair, so the loops can run without table look-ups.
    const bool identity = IsDefaultFilter16(filter);
    // RGB48 stores the full 16-bit entry, so the caller's shift is ignored here.
    if (output == Output::RGB48) {
      if (identity) {
        Interleaved<S, Output::RGB48, F>(state, MapIdentity16<false>(0), source, destination, width);
      } else {
        Interleaved<S, Output::RGB48, F>(state, Map16<false>(filter, 0), source, destination, width);
      }
      return QV_RESULT_OK;
    }
    // The 8-bit outputs keep the low 8 bits after the shift: with the identity filter and shift 2,
    // 1023 becomes 255, but 1024 becomes 256 and wraps to 0.
    if (identity) {
      return WithMap<S, F>(output, state, MapIdentity16<true>(shift), source, destination, width);
    }
    return WithMap<S, F>(output, state, Map16<true>(filter, shift), source, destination, width);
  } else {
    // Both remaining sources read a single byte, so the value can index the 8-bit tables without a
    // clamp, and the shift plays no part.
    if (filter.HasIdentity8BitTables()) {
      return WithMap<S, F>(output, state, MapIdentity8{}, source, destination, width);
    }
    return WithMap<S, F>(output, state, Map8{filter}, source, destination, width);
  }
}

template <Family F>
uint32_t ForFamily(Source source, Output output, const QvPixelConverter::ConvertState& state, const QvRGBFilter& filter,
                   uint32_t shift, const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t width) {
  switch (source) {
    case Source::Word16:
      return ForSource<Source::Word16, F>(output, state, filter, shift, sourceLine, destinationLine, width);
    case Source::Normalized16:
      return ForSource<Source::Normalized16, F>(output, state, filter, shift, sourceLine, destinationLine, width);
    case Source::Byte8:
      return ForSource<Source::Byte8, F>(output, state, filter, shift, sourceLine, destinationLine, width);
  }
  // A source value outside the enumeration ends here with the destination untouched.
  return QV_RESULT_INVALID_ARGUMENT;
}

}  // namespace

// A family other than GRBG is read as RGGB. The result code comes up unchanged from the inner
// calls.
uint32_t ReplicateLinePair(Source source, Output output, Family family, const QvPixelConverter::ConvertState& state,
                           const QvRGBFilter& filter, uint32_t shift, const unsigned char* sourceLine,
                           unsigned char* destinationLine, uint32_t width) {
  if (family == Family::GRBG) {
    return ForFamily<Family::GRBG>(source, output, state, filter, shift, sourceLine, destinationLine, width);
  }
  return ForFamily<Family::RGGB>(source, output, state, filter, shift, sourceLine, destinationLine, width);
}

}  // namespace bayer
