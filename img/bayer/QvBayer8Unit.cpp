// Registration of the 8-bit Bayer formats of both mosaic families: the plain
// identifiers, their four dual-tap forms, and their conversions to the RGB
// formats.

#include <array>

#include "BayerUnitParts.h"
#include "QvBayerRGB8.h"
#include "QvBayerRGGB8.h"
#include "QvDualGrayscale8ToGrayscale8.h"
#include "QvRegistrationUnit.h"

namespace {

constexpr uint32_t kTapOrders[] = {PIXEL_TYPE_DUAL_LEFT_RIGHT, PIXEL_TYPE_DUAL_LEFT_RIGHT_INVERTED,
                                   PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT, PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT_INVERTED};

class QvBayer8Unit : public QvRegistrationUnit {
 public:
  QvBayer8Unit() {
    AddPixelType(PIXEL_TYPE_BAYER_GRBG8, new QvBayerRGB8());
    for (uint32_t tap : kTapOrders) {
      AddPixelType(PIXEL_TYPE_BAYER_GRBG8 | tap, new QvBayerRGB8(PIXEL_TYPE_BAYER_GRBG8 | tap));
    }
    AddPixelType(PIXEL_TYPE_BAYER_RGGB8, new QvBayerRGGB8(PIXEL_TYPE_BAYER_RGGB8));
    for (uint32_t tap : kTapOrders) {
      AddPixelType(PIXEL_TYPE_BAYER_RGGB8 | tap, new QvBayerRGGB8(PIXEL_TYPE_BAYER_RGGB8 | tap));
    }

    AddFamily<bayer::GRBGClasses>(PIXEL_TYPE_BAYER_GRBG8);
    AddFamily<bayer::RGGBClasses>(PIXEL_TYPE_BAYER_RGGB8);
  }

 private:
  template <class Set>
  void AddFamily(const QvPixelTypeID& plain) {
    const std::array<QvPixelConverter*, 4> row = {
        &Add<typename Set::Byte8ToRGB16>(plain), &Add<typename Set::Byte8ToRGB24>(plain),
        &Add<typename Set::Byte8ToRGB24Planar>(plain), &Add<typename Set::Byte8ToRGB32>(plain)};
    // Dual-tap lines: put into picture order, then demosaiced by the same
    // converters as the plain identifier.
    for (uint32_t tap : kTapOrders) {
      QvPixelConverter& order = Add<QvDualGrayscale8ToGrayscale8>(plain | tap, plain);
      for (QvPixelConverter* converter : row) {
        AddSharedChain(order, *converter);
      }
    }
  }
};

QvBayer8Unit gBayer8Unit;

}  // namespace
