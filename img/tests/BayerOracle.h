#pragma once

// A slow reference for the Bayer converters, written pixel by pixel from the
// rules of the two demosaicing methods, for differential tests.

#include <cstddef>
#include <cstdint>
#include <vector>

class QvRGBFilter;

namespace oracle {

enum class Kind { Word16, Normalized16, Byte8 };
enum class Out { RGB16, RGB24, RGB24Planar, RGB32, RGB48 };

struct Conversion {
  Kind kind;
  Out out;
  bool rggbFamily;  // else GRBG
  uint32_t shift;   // 16-bit words to 8-bit outputs
  uint32_t sourceWidth, sourceHeight;
  uint32_t destinationWidth, destinationHeight;
  uint32_t width, lines, flags, padding;
};

uint32_t BytesPerPixel(Out out);

// Size in bytes of the destination frame of the conversion.
std::size_t DestinationSize(const Conversion& c);

// Converts into the destination as the converter should: only the pixels of
// the converted region are written, all other bytes keep their contents.
void Convert(const Conversion& c, const QvRGBFilter& filter, const unsigned char* source,
             std::vector<unsigned char>& destination);

}  // namespace oracle
