// The pixel types of the Bayer mosaic formats (8, 10 and 12 bits, GRBG and
// RGGB, with their normalized, interlaced, packed and dual-tap forms). The
// demosaicing converters that read them are registered by the Bayer units.

#include "QvBayerRGB10.h"
#include "QvBayerRGB10Packed.h"
#include "QvBayerRGB12.h"
#include "QvBayerRGB12Packed.h"
#include "QvBayerRGB8.h"
#include "QvBayerRGGB10.h"
#include "QvBayerRGGB10Packed.h"
#include "QvBayerRGGB12.h"
#include "QvBayerRGGB12Packed.h"
#include "QvBayerRGGB8.h"
#include "QvRegistrationUnit.h"

namespace {

constexpr uint32_t kTapBits[] = {PIXEL_TYPE_DUAL_LEFT_RIGHT, PIXEL_TYPE_DUAL_LEFT_RIGHT_INVERTED,
                                 PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT, PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT_INVERTED};
constexpr uint32_t kWordVariants[] = {0, PIXEL_TYPE_NORMALIZED, PIXEL_TYPE_INTERLACED,
                                      PIXEL_TYPE_NORMALIZED | PIXEL_TYPE_INTERLACED};

class BayerPixelTypesUnit : public QvRegistrationUnit {
 public:
  BayerPixelTypesUnit() {
    // 10 bits: words (plain, normalized, interlaced, both) and packed in every tap order.
    for (uint32_t variant : kWordVariants) {
      Add(new QvBayerRGB10(PIXEL_TYPE_BAYER_GRBG10 | variant));
      Add(new QvBayerRGGB10(PIXEL_TYPE_BAYER_RGGB10 | variant));
    }
    Add(new QvBayerRGB10Packed(false));
    Add(new QvBayerRGGB10Packed(false));
    for (uint32_t tap : kTapBits) {
      Add(new QvBayerRGB10Packed(QvPixelTypeID(tap)));
      Add(new QvBayerRGGB10Packed(QvPixelTypeID(tap)));
    }
    // 12 bits: plain and normalized words, packed plain and dual output.
    for (bool flag : {false, true}) {
      Add(new QvBayerRGB12(flag));
      Add(new QvBayerRGGB12(PIXEL_TYPE_BAYER_RGGB12 | (flag ? PIXEL_TYPE_NORMALIZED : 0u)));
      Add(new QvBayerRGB12Packed(flag));
      Add(new QvBayerRGGB12Packed(flag));
    }
    // 8 bits: plain and in every tap order.
    Add(new QvBayerRGB8());
    Add(new QvBayerRGGB8(PIXEL_TYPE_BAYER_RGGB8));
    for (uint32_t tap : kTapBits) {
      Add(new QvBayerRGB8(PIXEL_TYPE_BAYER_GRBG8 | tap));
      Add(new QvBayerRGGB8(PIXEL_TYPE_BAYER_RGGB8 | tap));
    }
  }

 private:
  static void Add(const QvPixelType* prototype) { AddPixelType(prototype->GetTypeID(), prototype); }
};

const BayerPixelTypesUnit unit;

}  // namespace
