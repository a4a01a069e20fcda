// Registration of the 12-bit Bayer formats of both mosaic families: the
// plain, normalized, packed and dual-tap packed identifiers and their
// conversions to the RGB formats.

#include <array>

#include "BayerUnitParts.h"
#include "QvBayerRGB12.h"
#include "QvBayerRGB12Packed.h"
#include "QvBayerRGGB12.h"
#include "QvBayerRGGB12Packed.h"
#include "QvGrayscale16PackedToGrayscale16.h"
#include "QvRegistrationUnit.h"

namespace {

constexpr uint32_t kShift = 4;  // 12-bit samples to 8 bits

class QvBayer12Unit : public QvRegistrationUnit {
 public:
  QvBayer12Unit() {
    AddPixelType(PIXEL_TYPE_BAYER_GRBG12, new QvBayerRGB12(false));
    AddPixelType(PIXEL_TYPE_BAYER_GRBG12 | PIXEL_TYPE_NORMALIZED, new QvBayerRGB12(true));
    AddPixelType(PIXEL_TYPE_BAYER_GRBG12 | PIXEL_TYPE_PACKED, new QvBayerRGB12Packed(false));
    AddPixelType(PIXEL_TYPE_BAYER_GRBG12 | PIXEL_TYPE_PACKED | PIXEL_TYPE_DUAL_LEFT_RIGHT,
                 new QvBayerRGB12Packed(true));
    for (uint32_t bits : {0u, PIXEL_TYPE_NORMALIZED}) {
      const QvPixelTypeID id = PIXEL_TYPE_BAYER_RGGB12 | bits;
      AddPixelType(id, new QvBayerRGGB12(id));
    }
    AddPixelType(PIXEL_TYPE_BAYER_RGGB12 | PIXEL_TYPE_PACKED, new QvBayerRGGB12Packed(false));
    AddPixelType(PIXEL_TYPE_BAYER_RGGB12 | PIXEL_TYPE_PACKED | PIXEL_TYPE_DUAL_LEFT_RIGHT,
                 new QvBayerRGGB12Packed(true));

    AddFamily<bayer::GRBGClasses>(PIXEL_TYPE_BAYER_GRBG12);
    AddFamily<bayer::RGGBClasses>(PIXEL_TYPE_BAYER_RGGB12);
  }

 private:
  template <class Set>
  void AddFamily(const QvPixelTypeID& plain) {
    const QvPixelTypeID normalized = plain | PIXEL_TYPE_NORMALIZED;

    Add<typename Set::Word16ToRGB16>(plain, kShift);
    Add<typename Set::Word16ToRGB24>(plain, kShift);
    Add<typename Set::Word16ToRGB24Planar>(plain, kShift);
    Add<typename Set::Word16ToRGB32>(plain, kShift);
    Add<typename Set::Word16ToRGB48>(plain, false);

    Add<typename Set::NormalizedToRGB16>(normalized);
    Add<typename Set::NormalizedToRGB24>(normalized);
    Add<typename Set::NormalizedToRGB24Planar>(normalized);
    Add<typename Set::NormalizedToRGB32>(normalized);
    Add<typename Set::Word16ToRGB48>(normalized, true);

    // Packed and dual-tap packed samples, unpacked by chains of their own.
    for (uint32_t tap : {0u, PIXEL_TYPE_DUAL_LEFT_RIGHT}) {
      const QvPixelTypeID packed = plain | PIXEL_TYPE_PACKED | tap;
      for (int column = 0; column < 5; ++column) {
        AddOwningChain(std::make_unique<QvGrayscale16PackedToGrayscale16>(packed, plain, 4, 0xfff, 0),
                       bayer::MakeWord16<Set>(column, plain, kShift));
      }
      // Normalized RGB48 holds its samples from the top bit: unpack them
      // aligned there (each 12-bit sample shifted left by 4), as the
      // normalized identifier.
      AddOwningChain(std::make_unique<QvGrayscale16PackedToGrayscale16>(packed, normalized, 0, 0xfff0, 4),
                     std::make_unique<typename Set::Word16ToRGB48>(normalized, true));
    }
  }
};

QvBayer12Unit gBayer12Unit;

}  // namespace
