// Registration of the 10-bit Bayer formats, one unit per mosaic family
// (GRBG 10 and RGGB 10): the plain, normalized, interlaced and packed
// identifiers and their conversions to the RGB formats.

#include <array>

#include "BayerUnitParts.h"
#include "QvBayerRGB10.h"
#include "QvBayerRGB10Packed.h"
#include "QvBayerRGGB10.h"
#include "QvBayerRGGB10Packed.h"
#include "QvGrayscale16PackedToGrayscale16.h"
#include "QvIdentityConverter.h"
#include "QvRegistrationUnit.h"

namespace {

constexpr uint32_t kTapOrders[] = {0, PIXEL_TYPE_DUAL_LEFT_RIGHT, PIXEL_TYPE_DUAL_LEFT_RIGHT_INVERTED,
                                   PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT, PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT_INVERTED};
constexpr uint32_t kShift = 2;  // 10-bit samples to 8 bits

template <class Set, class Plain, class Packed>
class QvBayer10Unit : public QvRegistrationUnit {
 public:
  explicit QvBayer10Unit(const QvPixelTypeID& plain) {
    const QvPixelTypeID normalized = plain | PIXEL_TYPE_NORMALIZED;
    const QvPixelTypeID interlaced = plain | PIXEL_TYPE_INTERLACED;
    const QvPixelTypeID interlacedNormalized = normalized | PIXEL_TYPE_INTERLACED;

    for (const QvPixelTypeID& id : {plain, normalized, interlaced, interlacedNormalized}) {
      AddPixelType(id, new Plain(id));
    }
    for (uint32_t tap : kTapOrders) {
      AddPixelType(plain | PIXEL_TYPE_PACKED | tap, new Packed(QvPixelTypeID(tap)));
    }

    // Plain samples: RGB16, RGB24, planar, RGB32, RGB48.
    const std::array<QvPixelConverter*, 5> plainRow = {
        &Add<typename Set::Word16ToRGB16>(plain, kShift), &Add<typename Set::Word16ToRGB24>(plain, kShift),
        &Add<typename Set::Word16ToRGB24Planar>(plain, kShift), &Add<typename Set::Word16ToRGB32>(plain, kShift),
        &Add<typename Set::Word16ToRGB48>(plain, false)};
    // Normalized samples: RGB16, RGB24, planar, RGB32, normalized RGB48.
    const std::array<QvPixelConverter*, 5> normalizedRow = {
        &Add<typename Set::NormalizedToRGB16>(normalized), &Add<typename Set::NormalizedToRGB24>(normalized),
        &Add<typename Set::NormalizedToRGB24Planar>(normalized), &Add<typename Set::NormalizedToRGB32>(normalized),
        &Add<typename Set::Word16ToRGB48>(normalized, true)};

    // Packed samples, each tap order: unpacked into the plain identifier by a
    // chain of its own.
    for (uint32_t tap : kTapOrders) {
      const QvPixelTypeID packed = plain | PIXEL_TYPE_PACKED | tap;
      for (int column = 0; column < 5; ++column) {
        AddOwningChain(std::make_unique<QvGrayscale16PackedToGrayscale16>(packed, plain, 4, 0x3ff, 0),
                       bayer::MakeWord16<Set>(column, plain, kShift));
      }
    }

    // Interlaced frames: taken apart into the plain (or normalized) identifier,
    // then demosaiced by the registered converters of that identifier.
    QvPixelConverter& split = Add<QvIdentityConverter>(interlaced, plain, 2, 2);
    for (QvPixelConverter* converter : plainRow) {
      AddSharedChain(split, *converter);
    }
    QvPixelConverter& splitNormalized = Add<QvIdentityConverter>(interlacedNormalized, normalized, 2, 2);
    for (QvPixelConverter* converter : normalizedRow) {
      AddSharedChain(splitNormalized, *converter);
    }
  }
};

QvBayer10Unit<bayer::GRBGClasses, QvBayerRGB10, QvBayerRGB10Packed> gBayerGRBG10Unit(PIXEL_TYPE_BAYER_GRBG10);
QvBayer10Unit<bayer::RGGBClasses, QvBayerRGGB10, QvBayerRGGB10Packed> gBayerRGGB10Unit(PIXEL_TYPE_BAYER_RGGB10);

}  // namespace
