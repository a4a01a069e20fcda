/*
 * Builds the table that lets tests run over the Bayer converters without naming each class. An
 * entry pairs the facts an independent check needs (sample kind, output format, mosaic family and
 * shift) with a factory for the matching converter. Nothing is converted or constructed here: a
 * converter comes into being when a test calls the entry's factory, and the test then owns it. The
 * facts and the constructor arguments are written separately, so both must be changed together or
 * the expected result will describe a different converter from the one built.
 */
#include "BayerClasses.h"

#include "QvBayerRGB16NormalizedToRGB16.h"
#include "QvBayerRGB16NormalizedToRGB24.h"
#include "QvBayerRGB16NormalizedToRGB24Planar.h"
#include "QvBayerRGB16NormalizedToRGB32.h"
#include "QvBayerRGB16ToRGB16.h"
#include "QvBayerRGB16ToRGB24.h"
#include "QvBayerRGB16ToRGB24Planar.h"
#include "QvBayerRGB16ToRGB32.h"
#include "QvBayerRGB16ToRGB48.h"
#include "QvBayerRGB8ToRGB16.h"
#include "QvBayerRGB8ToRGB24.h"
#include "QvBayerRGB8ToRGB24Planar.h"
#include "QvBayerRGB8ToRGB32.h"
#include "QvBayerRGGB16NormalizedToRGB16.h"
#include "QvBayerRGGB16NormalizedToRGB24.h"
#include "QvBayerRGGB16NormalizedToRGB24Planar.h"
#include "QvBayerRGGB16NormalizedToRGB32.h"
#include "QvBayerRGGB16ToRGB16.h"
#include "QvBayerRGGB16ToRGB24.h"
#include "QvBayerRGGB16ToRGB24Planar.h"
#include "QvBayerRGGB16ToRGB32.h"
#include "QvBayerRGGB16ToRGB48.h"
#include "QvBayerRGGB8ToRGB16.h"
#include "QvBayerRGGB8ToRGB24.h"
#include "QvBayerRGGB8ToRGB24Planar.h"
#include "QvBayerRGGB8ToRGB32.h"

// The table has two halves of 13 entries, GRBG first and then RGGB, in the same order of kinds and
// outputs. The shift reaches only the plain 16-bit classes with 8-bit or 5-6-5 output, four in
// each half. With a shift of 2, for example, those eight entries record 2 and pass 2 to their
// constructors, while the other 18 record 0.
std::vector<BayerClass> AllBayerClasses(uint32_t shift) {
  using oracle::Kind;
  using oracle::Out;
  std::vector<BayerClass> all;
  // The lambda captures the shift by value, so the factory stays usable after this function has
  // returned. The shift is given twice, once for the record and once for the constructor.
  all.push_back({"QvBayerRGB16ToRGB16", Kind::Word16, Out::RGB16, false, shift,
                 [=] { return std::make_unique<QvBayerRGB16ToRGB16>(QvPixelTypeID(0x20012), shift); }});
  all.push_back({"QvBayerRGB16ToRGB24", Kind::Word16, Out::RGB24, false, shift,
                 [=] { return std::make_unique<QvBayerRGB16ToRGB24>(QvPixelTypeID(0x20012), shift); }});
  all.push_back({"QvBayerRGB16ToRGB24Planar", Kind::Word16, Out::RGB24Planar, false, shift,
                 [=] { return std::make_unique<QvBayerRGB16ToRGB24Planar>(QvPixelTypeID(0x20012), shift); }});
  all.push_back({"QvBayerRGB16ToRGB32", Kind::Word16, Out::RGB32, false, shift,
                 [=] { return std::make_unique<QvBayerRGB16ToRGB32>(QvPixelTypeID(0x20012), shift); }});
  // The 48-bit output keeps 16-bit words, so this class takes a bool in place of a shift and the
  // entry records 0.
  all.push_back({"QvBayerRGB16ToRGB48", Kind::Word16, Out::RGB48, false, 0,
                 [=] { return std::make_unique<QvBayerRGB16ToRGB48>(QvPixelTypeID(0x20012), false); }});
  // The normalized sources use the same identifier with one more bit: 0x20012 | 0x100000 =
  // 0x120012. Their constructors take no shift.
  all.push_back({"QvBayerRGB16NormalizedToRGB16", Kind::Normalized16, Out::RGB16, false, 0,
                 [=] { return std::make_unique<QvBayerRGB16NormalizedToRGB16>(QvPixelTypeID(0x120012)); }});
  all.push_back({"QvBayerRGB16NormalizedToRGB24", Kind::Normalized16, Out::RGB24, false, 0,
                 [=] { return std::make_unique<QvBayerRGB16NormalizedToRGB24>(QvPixelTypeID(0x120012)); }});
  all.push_back({"QvBayerRGB16NormalizedToRGB24Planar", Kind::Normalized16, Out::RGB24Planar, false, 0,
                 [=] { return std::make_unique<QvBayerRGB16NormalizedToRGB24Planar>(QvPixelTypeID(0x120012)); }});
  all.push_back({"QvBayerRGB16NormalizedToRGB32", Kind::Normalized16, Out::RGB32, false, 0,
                 [=] { return std::make_unique<QvBayerRGB16NormalizedToRGB32>(QvPixelTypeID(0x120012)); }});
  // Byte samples have their own source identifier, 0x20010, and no shift argument.
  all.push_back({"QvBayerRGB8ToRGB16", Kind::Byte8, Out::RGB16, false, 0,
                 [=] { return std::make_unique<QvBayerRGB8ToRGB16>(QvPixelTypeID(0x20010)); }});
  all.push_back({"QvBayerRGB8ToRGB24", Kind::Byte8, Out::RGB24, false, 0,
                 [=] { return std::make_unique<QvBayerRGB8ToRGB24>(QvPixelTypeID(0x20010)); }});
  all.push_back({"QvBayerRGB8ToRGB24Planar", Kind::Byte8, Out::RGB24Planar, false, 0,
                 [=] { return std::make_unique<QvBayerRGB8ToRGB24Planar>(QvPixelTypeID(0x20010)); }});
  all.push_back({"QvBayerRGB8ToRGB32", Kind::Byte8, Out::RGB32, false, 0,
                 [=] { return std::make_unique<QvBayerRGB8ToRGB32>(QvPixelTypeID(0x20010)); }});
  // From here on the family flag is true and the identifiers are the RGGB ones. A new GRBG class
  // normally needs its counterpart in this half as well.
  all.push_back({"QvBayerRGGB16ToRGB16", Kind::Word16, Out::RGB16, true, shift,
                 [=] { return std::make_unique<QvBayerRGGB16ToRGB16>(QvPixelTypeID(0x20015), shift); }});
  all.push_back({"QvBayerRGGB16ToRGB24", Kind::Word16, Out::RGB24, true, shift,
                 [=] { return std::make_unique<QvBayerRGGB16ToRGB24>(QvPixelTypeID(0x20015), shift); }});
  all.push_back({"QvBayerRGGB16ToRGB24Planar", Kind::Word16, Out::RGB24Planar, true, shift,
                 [=] { return std::make_unique<QvBayerRGGB16ToRGB24Planar>(QvPixelTypeID(0x20015), shift); }});
  all.push_back({"QvBayerRGGB16ToRGB32", Kind::Word16, Out::RGB32, true, shift,
                 [=] { return std::make_unique<QvBayerRGGB16ToRGB32>(QvPixelTypeID(0x20015), shift); }});
  // As in the first half, the bool argument stands where the other plain 16-bit classes take the
  // shift.
  all.push_back({"QvBayerRGGB16ToRGB48", Kind::Word16, Out::RGB48, true, 0,
                 [=] { return std::make_unique<QvBayerRGGB16ToRGB48>(QvPixelTypeID(0x20015), false); }});
  // The extra bit is the same as for GRBG: 0x20015 | 0x100000 = 0x120015.
  all.push_back({"QvBayerRGGB16NormalizedToRGB16", Kind::Normalized16, Out::RGB16, true, 0,
                 [=] { return std::make_unique<QvBayerRGGB16NormalizedToRGB16>(QvPixelTypeID(0x120015)); }});
  all.push_back({"QvBayerRGGB16NormalizedToRGB24", Kind::Normalized16, Out::RGB24, true, 0,
                 [=] { return std::make_unique<QvBayerRGGB16NormalizedToRGB24>(QvPixelTypeID(0x120015)); }});
  all.push_back({"QvBayerRGGB16NormalizedToRGB24Planar", Kind::Normalized16, Out::RGB24Planar, true, 0,
                 [=] { return std::make_unique<QvBayerRGGB16NormalizedToRGB24Planar>(QvPixelTypeID(0x120015)); }});
  all.push_back({"QvBayerRGGB16NormalizedToRGB32", Kind::Normalized16, Out::RGB32, true, 0,
                 [=] { return std::make_unique<QvBayerRGGB16NormalizedToRGB32>(QvPixelTypeID(0x120015)); }});
  // The byte sources of this family use 0x20013.
  all.push_back({"QvBayerRGGB8ToRGB16", Kind::Byte8, Out::RGB16, true, 0,
                 [=] { return std::make_unique<QvBayerRGGB8ToRGB16>(QvPixelTypeID(0x20013)); }});
  all.push_back({"QvBayerRGGB8ToRGB24", Kind::Byte8, Out::RGB24, true, 0,
                 [=] { return std::make_unique<QvBayerRGGB8ToRGB24>(QvPixelTypeID(0x20013)); }});
  all.push_back({"QvBayerRGGB8ToRGB24Planar", Kind::Byte8, Out::RGB24Planar, true, 0,
                 [=] { return std::make_unique<QvBayerRGGB8ToRGB24Planar>(QvPixelTypeID(0x20013)); }});
  all.push_back({"QvBayerRGGB8ToRGB32", Kind::Byte8, Out::RGB32, true, 0,
                 [=] { return std::make_unique<QvBayerRGGB8ToRGB32>(QvPixelTypeID(0x20013)); }});
  return all;
}
