// Registration unit of grey 8: plain, interlaced, the normalized aliases, and
// the four dual-tap read-outs, whose display converters are chains of the
// tap re-ordering and the plain grey 8 converters.

#include "QvDualGrayscale8ToGrayscale8.h"
#include "QvGrayscale8.h"
#include "QvGreyRgbConverters.h"
#include "QvIdentityConverter.h"
#include "QvRegistrationUnit.h"

namespace {

// Types come first, then the direct converters, then the chains, which reuse converter objects
// made in the step before.
class Grey8Unit : public QvRegistrationUnit {
 public:
  Grey8Unit() {
    const QvPixelTypeID g = PIXEL_TYPE_GRAYSCALE8;
    const QvPixelTypeID gn = g | PIXEL_TYPE_NORMALIZED;
    const QvPixelTypeID gi = g | PIXEL_TYPE_INTERLACED;
    const QvPixelTypeID gin = gn | PIXEL_TYPE_INTERLACED;
    const uint32_t taps[] = {PIXEL_TYPE_DUAL_LEFT_RIGHT, PIXEL_TYPE_DUAL_LEFT_RIGHT_INVERTED,
                             PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT, PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT_INVERTED};
    AddPixelType(g, new QvGrayscale8(false));
    AddPixelType(gi, new QvGrayscale8(true));
    for (uint32_t tap : taps) {
      // The tap identifier also goes to the prototype, since the interlace flag alone would not
      // set it apart from plain grey 8.
      AddPixelType(g | tap, new QvGrayscale8(false, g | tap));
    }
    AddPixelType(gn, new QvGrayscale8(false));
    AddPixelType(gin, new QvGrayscale8(true));

    // These four references are kept because the tap loop below needs the same converter objects
    // as the second link of its chains. They must be added before that loop runs.
    QvPixelConverter& toRgb16 = Add<QvGrayscale8ToRGB16>(g);
    QvPixelConverter& toRgb24 = Add<QvGrayscale8ToRGB24>(g);
    QvPixelConverter& toPlanar = Add<QvGrayscale8ToRGB24Planar>(g);
    QvPixelConverter& toRgb32 = Add<QvGrayscale8ToRGB32>(g);
    for (const QvPixelTypeID& source : {gn, gi, gin}) {
      AddEach<QvGrayscale8ToRGB16, QvGrayscale8ToRGB24, QvGrayscale8ToRGB24Planar, QvGrayscale8ToRGB32>(source);
    }
    // Plain grey 8 also gets an identity conversion to itself, so a copy without change is a
    // registered conversion.
    Add<QvIdentityConverter>(g, g, 1, 1);
    Add<QvIdentityConverter>(gi, g, 1, 1);
    Add<QvIdentityConverter>(gin, gn, 1, 1);

    for (uint32_t tap : taps) {
      QvPixelConverter& reorder = Add<QvDualGrayscale8ToGrayscale8>(g | tap, g);
      for (QvPixelConverter* display : {&toRgb16, &toRgb24, &toPlanar, &toRgb32}) {
        // One re-ordering converter serves four chains, and each display converter serves the four
        // taps, which makes 16 chains out of 8 objects. For example, a left-right source is first
        // re-ordered to grey 8 and then turned into RGB24.
        AddSharedChain(reorder, *display);
      }
    }
  }
};

const Grey8Unit unit;

}  // namespace
