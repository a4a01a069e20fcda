// Registration units of the YUV formats: 10-bit 4:2:2 (plain and normalized)
// and the 8-bit unit (4:2:2, 4:4:4 and YCrCb), each with its interlaced
// forms; the normalized 8-bit identifiers are aliases of the plain ones.

#include "QvIdentityConverter.h"
#include "QvRegistrationUnit.h"
#include "QvYCrCb.h"
#include "QvYUV10.h"
#include "QvYUV10NormalizedToRGB16.h"
#include "QvYUV10NormalizedToRGB24.h"
#include "QvYUV10NormalizedToRGB24Planar.h"
#include "QvYUV10NormalizedToRGB32.h"
#include "QvYUV10ToRGB16.h"
#include "QvYUV10ToRGB24.h"
#include "QvYUV10ToRGB24Planar.h"
#include "QvYUV10ToRGB32.h"
#include "QvYUV8.h"
#include "QvYUV8444ToRGB16.h"
#include "QvYUV8444ToRGB24.h"
#include "QvYUV8444ToRGB24Planar.h"
#include "QvYUV8444ToRGB32.h"
#include "QvYUV8ToRGB16.h"
#include "QvYUV8ToRGB24.h"
#include "QvYUV8ToRGB24Planar.h"
#include "QvYUV8ToRGB32.h"
#include "QvYUV8_444.h"

namespace {

// The plain and normalized words need different converter classes, while the interlaced form of
// each shares the class of its progressive form.
class Yuv10Unit : public QvRegistrationUnit {
 public:
  Yuv10Unit() {
    const QvPixelTypeID plain = PIXEL_TYPE_YUV10;
    const QvPixelTypeID normalized = plain | PIXEL_TYPE_NORMALIZED;
    for (bool isNormalized : {false, true}) {
      for (bool interlaced : {false, true}) {
        // The constructor takes the interlaced flag first, the reverse of the loop nesting.
        // Swapping the two would still compile, as both are bool.
        const QvPixelType* prototype = new QvYUV10(interlaced, isNormalized);
        AddPixelType(prototype->GetTypeID(), prototype);
      }
    }
    for (const QvPixelTypeID& source : {plain, plain | PIXEL_TYPE_INTERLACED}) {
      // The shift of 2 reduces 10-bit samples to 8 bits: 0x3AC >> 2 is 0xEB, which is white for Y.
      AddEach<QvYUV10ToRGB16, QvYUV10ToRGB24, QvYUV10ToRGB24Planar, QvYUV10ToRGB32>(source, 2u);
    }
    for (const QvPixelTypeID& source : {normalized, normalized | PIXEL_TYPE_INTERLACED}) {
      AddEach<QvYUV10NormalizedToRGB16, QvYUV10NormalizedToRGB24, QvYUV10NormalizedToRGB24Planar,
              QvYUV10NormalizedToRGB32>(source);
    }
    // Interlaced sources are matched with the progressive identifier of the same sample alignment;
    // crossing the two would leave the samples at the wrong end of their words.
    Add<QvIdentityConverter>(plain | PIXEL_TYPE_INTERLACED, plain, 4, 4);
    Add<QvIdentityConverter>(normalized | PIXEL_TYPE_INTERLACED, normalized, 4, 4);
  }
};

// The three families differ in their prototype class and byte order, but each is registered under
// the same four identifiers.
class Yuv8Unit : public QvRegistrationUnit {
 public:
  Yuv8Unit() {
    // The types of the three families are added before any converter that names them as a source.
    AddFamily<QvYUV8>(PIXEL_TYPE_YUV8);
    AddFamily<QvYUV8_444>(PIXEL_TYPE_YUV8_444);
    AddFamily<QvYCrCb>(PIXEL_TYPE_YCRCB);

    // The loop keeps the returned vector alive until it ends, so the references into it stay
    // valid.
    for (const QvPixelTypeID& source : Variants(PIXEL_TYPE_YUV8)) {
      AddEach<QvYUV8ToRGB16, QvYUV8ToRGB24, QvYUV8ToRGB24Planar, QvYUV8ToRGB32>(source);
    }
    // Of the three families only 4:2:2 gets identity conversions here; the second one keeps the
    // normalized flag on both sides.
    Add<QvIdentityConverter>(PIXEL_TYPE_YUV8 | PIXEL_TYPE_INTERLACED, PIXEL_TYPE_YUV8, 2, 2);
    Add<QvIdentityConverter>(PIXEL_TYPE_YUV8 | PIXEL_TYPE_INTERLACED | PIXEL_TYPE_NORMALIZED,
                             PIXEL_TYPE_YUV8 | PIXEL_TYPE_NORMALIZED, 2, 2);
    // Byte positions of Y, U and V: Y, U, V for 4:4:4, Y, Cr, Cb for YCrCb.
    for (const QvPixelTypeID& source : Variants(PIXEL_TYPE_YUV8_444)) {
      AddEach<QvYUV8444ToRGB16, QvYUV8444ToRGB24, QvYUV8444ToRGB24Planar, QvYUV8444ToRGB32>(source, 0u, 1u, 2u);
    }
    for (const QvPixelTypeID& source : Variants(PIXEL_TYPE_YCRCB)) {
      // The same classes serve YCrCb with the last two positions swapped: in the bytes 128, 200,
      // 128 the 200 is Cr and is read as V.
      AddEach<QvYUV8444ToRGB16, QvYUV8444ToRGB24, QvYUV8444ToRGB24Planar, QvYUV8444ToRGB32>(source, 0u, 2u, 1u);
    }
  }

 private:
  // The identifier plain, interlaced, normalized and both.
  static std::vector<QvPixelTypeID> Variants(const QvPixelTypeID& base) {
    // Four identifiers, the same set that AddFamily registers. The two lists have to stay in step,
    // or a converter would name a source without a type.
    return {base, base | PIXEL_TYPE_INTERLACED, base | PIXEL_TYPE_NORMALIZED,
            base | PIXEL_TYPE_NORMALIZED | PIXEL_TYPE_INTERLACED};
  }

  // The normalized identifiers are aliases: their prototypes are the plain ones'.
  template <class Type>
  void AddFamily(const QvPixelTypeID& base) {
    // Type takes just the interlaced flag, so the prototype cannot supply the normalized
    // identifier and each one is given here.
    AddPixelType(base, new Type(false));
    AddPixelType(base | PIXEL_TYPE_INTERLACED, new Type(true));
    AddPixelType(base | PIXEL_TYPE_NORMALIZED, new Type(false));
    AddPixelType(base | PIXEL_TYPE_NORMALIZED | PIXEL_TYPE_INTERLACED, new Type(true));
  }
};

// The two units do not depend on each other; defining them is what registers the formats.
const Yuv10Unit yuv10Unit;
const Yuv8Unit yuv8Unit;

}  // namespace
