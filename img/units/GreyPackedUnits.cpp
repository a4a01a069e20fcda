// Registration units of grey 10 and grey 12: words with the samples in their
// low bits (G), normalized (GN), interlaced (GI, GIN) and packed two samples in
// three bytes (P, plain and in the four tap orders).

#include "QvGrayscale10.h"
#include "QvGrayscale12.h"
#include "QvGrayscale16NormalizedToGrayscale8.h"
#include "QvGrayscale16PackedToGrayscale16.h"
#include "QvGrayscale16PackedToGrayscale8.h"
#include "QvGrayscale16ToGrayscale16LeftShift.h"
#include "QvGrayscale16ToGrayscale16RightShift.h"
#include "QvGrayscale16ToGrayscale8.h"
#include "QvGreyRgbConverters.h"
#include "QvIdentityConverter.h"
#include "QvRegistrationUnit.h"

namespace {

// The tap orders are combined with the packed flag below, both for the types and for the packed
// converters.
constexpr uint32_t kTapBits[] = {PIXEL_TYPE_DUAL_LEFT_RIGHT, PIXEL_TYPE_DUAL_LEFT_RIGHT_INVERTED,
                                 PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT, PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT_INVERTED};

// The unpacking values (second shift, mask, first shift) of a packed source to
// one grey destination.
struct Unpacking {
  // The fields are in the order the unpacking converter takes them, with the second shift first;
  // the constructor below takes its own pair of shifts the other way round.
  QvPixelTypeID destination;
  // Counts to the right, so a negative value moves left. In the tables below secondShift +
  // firstShift is always 4, because the second sample lies four bits higher than the first: 4 and
  // 0, 2 and 2, -2 and 6.
  short secondShift;
  // Cuts the result to the width of the destination: 0x3FF for 10 bits, 0xFFF for 12, 0xFFFF for a
  // whole word.
  unsigned short mask;
  // Counts to the left, so a negative value moves right: grey 12 to grey 10 uses -2 to drop two
  // bits.
  short firstShift;
};

// One body serves both depths: Type supplies the prototypes, and the arguments supply the numbers
// that differ. The lists are read during construction and not kept.
template <class Type>
class GreyPackedUnit : public QvRegistrationUnit {
 public:
  // g: the base identifier; shift: the right shift to 8 bits of a G word;
  // (firstShift, secondShift): the right shifts to 8 bits of packed samples.
  GreyPackedUnit(QvPixelTypeID g, uint32_t shift, unsigned short firstShift, unsigned short secondShift,
                 std::initializer_list<std::pair<QvPixelTypeID, uint32_t>> leftShifts,
                 std::initializer_list<std::pair<QvPixelTypeID, uint32_t>> rightShifts,
                 std::initializer_list<Unpacking> unpackings) {
    const QvPixelTypeID gn = g | PIXEL_TYPE_NORMALIZED;
    const QvPixelTypeID gi = g | PIXEL_TYPE_INTERLACED;
    const QvPixelTypeID gin = gn | PIXEL_TYPE_INTERLACED;
    // Five packed sources: the plain one and one for each tap order.
    std::vector<QvPixelTypeID> packed{g | PIXEL_TYPE_PACKED};
    for (uint32_t tap : kTapBits) {
      packed.push_back(g | PIXEL_TYPE_PACKED | tap);
    }

    // Counts through the eight combinations of three neighbouring flag bits, so it depends on
    // those flags keeping their bit positions.
    for (uint32_t variant = 0; variant <= 0x700000; variant += 0x100000) {
      AddType(QvPixelTypeID(variant));
    }
    for (uint32_t tap : kTapBits) {
      // Two flag bits are enough here because the packed flag is set explicitly: four variants for
      // each tap order, 16 in all. The converters below cover fewer identifiers than the types
      // registered here.
      for (uint32_t variant = 0; variant <= 0x300000; variant += 0x100000) {
        AddType(QvPixelTypeID(PIXEL_TYPE_PACKED | tap | variant));
      }
    }

    for (const QvPixelTypeID& source : {g, gi}) {
      // shift leaves the top 8 bits of the sample: 0x3FF >> 2 and 0xFFF >> 4 are both 0xFF.
      AddEach<QvGrayscale16ToRGB16, QvGrayscale16ToRGB24, QvGrayscale16ToRGB24Planar, QvGrayscale16ToRGB32,
              QvGrayscale16ToGrayscale8>(source, shift);
    }
    for (const auto& [destination, count] : leftShifts) {
      Add<QvGrayscale16ToGrayscale16LeftShift>(g, destination, count);
    }
    // The list may be empty, as it is for grey 10; the loop then adds nothing.
    for (const auto& [destination, count] : rightShifts) {
      Add<QvGrayscale16ToGrayscale16RightShift>(g, destination, count);
    }
    Add<QvIdentityConverter>(gi, g, 2, 2);

    for (const QvPixelTypeID& source : {gn, gin}) {
      AddEach<QvGrayscale16NormalizedToRGB16, QvGrayscale16NormalizedToRGB24, QvGrayscale16NormalizedToRGB24Planar,
              QvGrayscale16NormalizedToRGB32, QvGrayscale16NormalizedToGrayscale8>(source);
    }
    // These counts do not depend on the source depth, because a normalized sample starts at the
    // top of its word. A full 10-bit sample is 0xFFC0; >> 6 gives 0x3FF, and >> 4 gives 0xFFC on
    // the 12-bit scale.
    Add<QvGrayscale16ToGrayscale16RightShift>(gn, PIXEL_TYPE_GRAYSCALE10, 6);
    Add<QvGrayscale16ToGrayscale16RightShift>(gn, PIXEL_TYPE_GRAYSCALE12, 4);
    Add<QvGrayscale16ToGrayscale16RightShift>(gn, PIXEL_TYPE_GRAYSCALE14, 2);
    Add<QvIdentityConverter>(gin, gn, 2, 2);

    for (const QvPixelTypeID& source : packed) {
      AddEach<QvGrayscale16PackedToRGB16, QvGrayscale16PackedToRGB24, QvGrayscale16PackedToRGB24Planar,
              QvGrayscale16PackedToRGB32>(source, firstShift, secondShift);
      Add<QvGrayscale16PackedToGrayscale8>(source, firstShift, secondShift);
      for (const Unpacking& u : unpackings) {
        Add<QvGrayscale16PackedToGrayscale16>(source, u.destination, u.secondShift, u.mask, u.firstShift);
      }
    }
  }

 private:
  void AddType(const QvPixelTypeID& variant) {
    // The variant holds flags without the base identifier; the prototype completes it, and
    // GetTypeID returns the full value to register under.
    const Type* prototype = new Type(variant);
    AddPixelType(prototype->GetTypeID(), prototype);
  }
};

// Widening shifts left by the difference in depth: 0x3FF << 6 is 0xFFC0 for grey 16. The grey 16
// and normalized grey 10 unpackings share their numbers because both put the sample at the top of
// the word.
const GreyPackedUnit<QvGrayscale10> grey10Unit(
    PIXEL_TYPE_GRAYSCALE10, 2, 2, 6,
    {{PIXEL_TYPE_GRAYSCALE12, 2}, {PIXEL_TYPE_GRAYSCALE14, 4}, {PIXEL_TYPE_GRAYSCALE16, 6}}, {},
    {{PIXEL_TYPE_GRAYSCALE10, 4, 0x3FF, 0},
     {PIXEL_TYPE_GRAYSCALE12, 2, 0xFFF, 2},
     {PIXEL_TYPE_GRAYSCALE16, -2, 0xFFFF, 6},
     {PIXEL_TYPE_GRAYSCALE10 | PIXEL_TYPE_NORMALIZED, -2, 0xFFFF, 6}});

// The packed shifts to 8 bits are 4 and 8, again four apart like the 2 and 6 of grey 10. Grey 12
// can also be narrowed, so it fills the right-shift list: 0xFFF >> 2 is 0x3FF.
const GreyPackedUnit<QvGrayscale12> grey12Unit(PIXEL_TYPE_GRAYSCALE12, 4, 4, 8,
                                               {{PIXEL_TYPE_GRAYSCALE14, 2}, {PIXEL_TYPE_GRAYSCALE16, 4}},
                                               {{PIXEL_TYPE_GRAYSCALE10, 2}},
                                               {{PIXEL_TYPE_GRAYSCALE12, 4, 0xFFF, 0},
                                                {PIXEL_TYPE_GRAYSCALE10, 6, 0x3FF, -2},
                                                {PIXEL_TYPE_GRAYSCALE16, 0, 0xFFFF, 4},
                                                {PIXEL_TYPE_GRAYSCALE12 | PIXEL_TYPE_NORMALIZED, 0, 0xFFFF, 4}});

}  // namespace
