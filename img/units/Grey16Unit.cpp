// Registration unit of grey 16: full 16-bit words, read as most-significant-
// bit aligned; the normalized identifiers are aliases of the plain ones.

#include "QvGrayscale16.h"
#include "QvGrayscale16NormalizedToGrayscale8.h"
#include "QvGrayscale16ToGrayscale16RightShift.h"
#include "QvGreyRgbConverters.h"
#include "QvIdentityConverter.h"
#include "QvRegistrationUnit.h"

namespace {

// Unlike the 14-bit unit, this one gives no source a shift count for display, because the samples
// already fill their words.
class Grey16Unit : public QvRegistrationUnit {
 public:
  Grey16Unit() {
    const QvPixelTypeID g = PIXEL_TYPE_GRAYSCALE16;
    const QvPixelTypeID gn = g | PIXEL_TYPE_NORMALIZED;
    const QvPixelTypeID gi = g | PIXEL_TYPE_INTERLACED;
    const QvPixelTypeID gin = gn | PIXEL_TYPE_INTERLACED;
    // Identifiers are passed explicitly because the prototypes of an alias and its plain form are
    // built alike and could not tell the two apart.
    AddPixelType(g, new QvGrayscale16(false));
    AddPixelType(gi, new QvGrayscale16(true));
    AddPixelType(gn, new QvGrayscale16(false));
    AddPixelType(gin, new QvGrayscale16(true));

    for (const QvPixelTypeID& source : {g, gn, gi, gin}) {
      AddEach<QvGrayscale16NormalizedToRGB16, QvGrayscale16NormalizedToRGB24, QvGrayscale16NormalizedToRGB24Planar,
              QvGrayscale16NormalizedToRGB32, QvGrayscale16NormalizedToGrayscale8>(source);
    }
    for (const QvPixelTypeID& source : {g, gn}) {
      // 16 minus the target depth gives the count: 0xFFFF >> 6 is 0x3FF, and >> 4 is 0xFFF. The
      // interlaced sources get no such converters here.
      Add<QvGrayscale16ToGrayscale16RightShift>(source, PIXEL_TYPE_GRAYSCALE10, 6);
      Add<QvGrayscale16ToGrayscale16RightShift>(source, PIXEL_TYPE_GRAYSCALE12, 4);
      Add<QvGrayscale16ToGrayscale16RightShift>(source, PIXEL_TYPE_GRAYSCALE14, 2);
    }
    // Each interlaced form goes to the plain form of its own family, so a normalized source keeps
    // its normalized identifier.
    Add<QvIdentityConverter>(gi, g, 2, 2);
    Add<QvIdentityConverter>(gin, gn, 2, 2);
  }
};

const Grey16Unit unit;

}  // namespace
