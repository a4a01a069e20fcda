// Registration unit of grey 14: words with the samples in their low bits,
// normalized, and both interlaced.

#include "QvGrayscale14.h"
#include "QvGrayscale16NormalizedToGrayscale8.h"
#include "QvGrayscale16ToGrayscale16LeftShift.h"
#include "QvGrayscale16ToGrayscale16RightShift.h"
#include "QvGrayscale16ToGrayscale8.h"
#include "QvGreyRgbConverters.h"
#include "QvIdentityConverter.h"
#include "QvRegistrationUnit.h"

namespace {

// The constructor does the whole registration: first the four types, then the converters of the
// low-bit words, then those of the normalized words.
class Grey14Unit : public QvRegistrationUnit {
 public:
  Grey14Unit() {
    for (bool normalized : {false, true}) {
      for (bool interlaced : {false, true}) {
        // The prototype works out its identifier from the two flags, so it has to exist before it
        // can be registered under it.
        const QvPixelType* prototype = new QvGrayscale14(normalized, interlaced);
        AddPixelType(prototype->GetTypeID(), prototype);
      }
    }
    const QvPixelTypeID g = PIXEL_TYPE_GRAYSCALE14;
    const QvPixelTypeID gn = g | PIXEL_TYPE_NORMALIZED;
    for (const QvPixelTypeID& source : {g, g | PIXEL_TYPE_INTERLACED}) {
      // Shifting right by 6 brings 14 bits down to 8: 0x3FFF >> 6 is 0xFF.
      AddEach<QvGrayscale16ToRGB16, QvGrayscale16ToRGB24, QvGrayscale16ToRGB24Planar, QvGrayscale16ToRGB32,
              QvGrayscale16ToGrayscale8>(source, 6u);
    }
    // The count is the difference in depth: 14 to 10 bits is 4, and 0x3FFF >> 4 is 0x3FF.
    Add<QvGrayscale16ToGrayscale16RightShift>(g, PIXEL_TYPE_GRAYSCALE10, 4);
    Add<QvGrayscale16ToGrayscale16RightShift>(g, PIXEL_TYPE_GRAYSCALE12, 2);
    Add<QvGrayscale16ToGrayscale16LeftShift>(g, PIXEL_TYPE_GRAYSCALE16, 2);
    Add<QvIdentityConverter>(g | PIXEL_TYPE_INTERLACED, g, 2, 2);

    for (const QvPixelTypeID& source : {gn, gn | PIXEL_TYPE_INTERLACED}) {
      AddEach<QvGrayscale16NormalizedToRGB16, QvGrayscale16NormalizedToRGB24, QvGrayscale16NormalizedToRGB24Planar,
              QvGrayscale16NormalizedToRGB32, QvGrayscale16NormalizedToGrayscale8>(source);
    }
    // Normalized samples start from the top of the 16-bit word, so the counts are 16 minus the
    // target depth: 0xFFFC >> 6 is 0x3FF.
    Add<QvGrayscale16ToGrayscale16RightShift>(gn, PIXEL_TYPE_GRAYSCALE10, 6);
    Add<QvGrayscale16ToGrayscale16RightShift>(gn, PIXEL_TYPE_GRAYSCALE12, 4);
    Add<QvGrayscale16ToGrayscale16RightShift>(gn, PIXEL_TYPE_GRAYSCALE14, 2);
    Add<QvIdentityConverter>(gn | PIXEL_TYPE_INTERLACED, gn, 2, 2);
  }
};

// Nothing else refers to this object; defining it is what runs the constructor and registers the
// formats.
const Grey14Unit unit;

}  // namespace
