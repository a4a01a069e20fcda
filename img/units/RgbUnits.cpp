// Registration units of the RGB formats: each source to the four display
// formats, through the call's filter.

#include "QvRGB16.h"
#include "QvRGB16ToRGB16.h"
#include "QvRGB16ToRGB24.h"
#include "QvRGB16ToRGB24Planar.h"
#include "QvRGB16ToRGB32.h"
#include "QvRGB24.h"
#include "QvRGB24ToRGB16.h"
#include "QvRGB24ToRGB24.h"
#include "QvRGB24ToRGB24Planar.h"
#include "QvRGB24ToRGB32.h"
#include "QvRGB32.h"
#include "QvRGB32ToRGB16.h"
#include "QvRGB32ToRGB24.h"
#include "QvRGB32ToRGB24Planar.h"
#include "QvRGB32ToRGB32.h"
#include "QvRGB48.h"
#include "QvRGB48NormalizedToRGB16.h"
#include "QvRGB48NormalizedToRGB24.h"
#include "QvRGB48NormalizedToRGB24Planar.h"
#include "QvRGB48NormalizedToRGB32.h"
#include "QvRGB48ToRGB16.h"
#include "QvRGB48ToRGB24.h"
#include "QvRGB48ToRGB24Planar.h"
#include "QvRGB48ToRGB32.h"
#include "QvRGB64.h"
#include "QvRGB64NormalizedToRGB16.h"
#include "QvRGB64NormalizedToRGB24.h"
#include "QvRGB64NormalizedToRGB24Planar.h"
#include "QvRGB64NormalizedToRGB32.h"
#include "QvRGB64ToRGB16.h"
#include "QvRGB64ToRGB24.h"
#include "QvRGB64ToRGB24Planar.h"
#include "QvRGB64ToRGB32.h"
#include "QvRegistrationUnit.h"

namespace {

// Samples of the 48- and 64-bit sources are 10 bits in the low bits of their words.
constexpr unsigned int kWordShift = 2;

// The simplest of the five units and the pattern for the others: register the type, then one
// converter to each display format.
class Rgb16Unit : public QvRegistrationUnit {
 public:
  Rgb16Unit() {
    AddPixelType(PIXEL_TYPE_RGB16, new QvRGB16());
    // RGB16 to RGB16 is a converter class of its own and not an identity copy, since the call's
    // filter may still change the colours.
    AddEach<QvRGB16ToRGB16, QvRGB16ToRGB24, QvRGB16ToRGB24Planar, QvRGB16ToRGB32>(PIXEL_TYPE_RGB16);
  }
};

class Rgb24Unit : public QvRegistrationUnit {
 public:
  Rgb24Unit() {
    // The camera's own "RGB 24" identifier is an alias of plain RGB24.
    const QvPixelTypeID cameraRgb24 = PIXEL_TYPE_RGB24 | PIXEL_TYPE_PACKED;
    // The two identifiers are passed explicitly because both prototypes are built the same way and
    // cannot tell which alias they stand for.
    AddPixelType(PIXEL_TYPE_RGB24, new QvRGB24());
    AddPixelType(cameraRgb24, new QvRGB24());
    // Both identifiers need their own set of converters, because a converter is registered for one
    // source identifier. This makes eight converters for one byte layout.
    for (const QvPixelTypeID& source : {PIXEL_TYPE_RGB24, cameraRgb24}) {
      AddEach<QvRGB24ToRGB16, QvRGB24ToRGB24, QvRGB24ToRGB24Planar, QvRGB24ToRGB32>(source);
    }
  }
};

// Has one identifier and passes no shift, because the source samples are already bytes.
class Rgb32Unit : public QvRegistrationUnit {
 public:
  Rgb32Unit() {
    AddPixelType(PIXEL_TYPE_RGB32, new QvRGB32());
    AddEach<QvRGB32ToRGB16, QvRGB32ToRGB24, QvRGB32ToRGB24Planar, QvRGB32ToRGB32>(PIXEL_TYPE_RGB32);
  }
};

// Holds two layouts of the same three words, told apart by the normalized flag, which selects both
// the prototype and the converter classes.
class Rgb48Unit : public QvRegistrationUnit {
 public:
  Rgb48Unit() {
    AddPixelType(PIXEL_TYPE_RGB48, new QvRGB48(false));
    AddPixelType(PIXEL_TYPE_RGB48 | PIXEL_TYPE_NORMALIZED, new QvRGB48(true));
    // The shift brings 10-bit samples down to 8: 0x3FF >> 2 is 255. Without it the converters
    // could not know how many low bits to drop.
    AddEach<QvRGB48ToRGB16, QvRGB48ToRGB24, QvRGB48ToRGB24Planar, QvRGB48ToRGB32>(PIXEL_TYPE_RGB48, kWordShift);
    // Normalized samples start at the top of their words, so these classes take no shift.
    AddEach<QvRGB48NormalizedToRGB16, QvRGB48NormalizedToRGB24, QvRGB48NormalizedToRGB24Planar,
            QvRGB48NormalizedToRGB32>(PIXEL_TYPE_RGB48 | PIXEL_TYPE_NORMALIZED);
  }
};

// Follows the same split as the 48-bit unit, with the same shift for the plain words.
class Rgb64Unit : public QvRegistrationUnit {
 public:
  Rgb64Unit() {
    AddPixelType(PIXEL_TYPE_RGB64, new QvRGB64(false));
    AddPixelType(PIXEL_TYPE_RGB64 | PIXEL_TYPE_NORMALIZED, new QvRGB64(true));
    AddEach<QvRGB64ToRGB16, QvRGB64ToRGB24, QvRGB64ToRGB24Planar, QvRGB64ToRGB32>(PIXEL_TYPE_RGB64, kWordShift);
    // The flag in the source identifier must match the converter class: the classes that take a
    // shift belong to the low-bit words, these to the top-aligned ones.
    AddEach<QvRGB64NormalizedToRGB16, QvRGB64NormalizedToRGB24, QvRGB64NormalizedToRGB24Planar,
            QvRGB64NormalizedToRGB32>(PIXEL_TYPE_RGB64 | PIXEL_TYPE_NORMALIZED);
  }
};

// Defining these objects runs their constructors, in this order. No unit uses another's
// converters, so the order carries no meaning.
const Rgb16Unit rgb16Unit;
const Rgb24Unit rgb24Unit;
const Rgb32Unit rgb32Unit;
const Rgb48Unit rgb48Unit;
const Rgb64Unit rgb64Unit;

}  // namespace
