// The pixel type factory as the library's units leave it: the registered
// types and the conversion matrix (except the Bayer demosaicing rows, which
// the Bayer units register), aliases, chains and refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "QvComplexConverter.h"
#include "QvDualGrayscale8ToGrayscale8.h"
#include "QvGrayscale16PackedToGrayscale16.h"
#include "QvGrayscale16ToGrayscale16RightShift.h"
#include "QvIdentityConverter.h"
#include "QvPixelType.h"
#include "QvPixelTypeFactory.h"
#include "QvRGB24.h"
#include "QvRegistryContents.h"
#include "QvResultCode.h"

namespace {

using Pair = std::pair<uint32_t, uint32_t>;

// The four display destinations. kPlanar is kRgb24 with bit 0x800000 added, and it occurs only as
// a conversion target: UnknownIdentifiersAndPairs checks that no pixel type is registered for it.
constexpr uint32_t kRgb16 = 0x20001, kRgb24 = 0x20002, kPlanar = 0x820002, kRgb32 = 0x20003;

// Tests only bit 0x20000 and the low byte, so identifiers that carry further modifier bits count
// too: 0x120011 passes with format 0x11, while 0x20002 fails because its format is 2.
bool IsBayer(uint32_t id) {
  const uint32_t format = id & 0xFF;
  return (id & 0x20000) != 0 && format >= 0x10 && format <= 0x15;
}

// Identifiers made up by the tests below (format number 0xEE).
bool IsMadeUp(uint32_t id) { return (id & 0xFF) == 0xEE; }

// One group of matrix rows: each source pairs with each destination listed here, and also with the
// four display types that ExpectedPairs adds.
struct Row {
  std::vector<uint32_t> sources;
  std::vector<uint32_t> destinations;
};

// The conversion matrix without the Bayer rows, row by row.
std::set<Pair> ExpectedPairs() {
  // Added to every row, which is why an empty destination list still yields pairs: 0x110001 gets
  // exactly these four.
  const std::vector<uint32_t> display = {kRgb16, kRgb24, kPlanar, kRgb32};
  const std::vector<Row> rows = {
      // grey 10
      {{0x10002}, {0x10001, 0x10003, 0x10004, 0x10005}},
      {{0x110002}, {0x10001, 0x10002, 0x10003, 0x10004}},
      {{0x210002}, {0x10001, 0x10002}},
      {{0x310002}, {0x10001, 0x110002}},
      {{0x410002, 0x1410002, 0x2410002, 0x4410002, 0x8410002}, {0x10001, 0x10002, 0x10003, 0x10005, 0x110002}},
      // grey 12
      {{0x10003}, {0x10001, 0x10002, 0x10004, 0x10005}},
      {{0x110003}, {0x10001, 0x10002, 0x10003, 0x10004}},
      {{0x210003}, {0x10001, 0x10003}},
      {{0x310003}, {0x10001, 0x110003}},
      {{0x410003, 0x1410003, 0x2410003, 0x4410003, 0x8410003}, {0x10001, 0x10002, 0x10003, 0x10005, 0x110003}},
      // grey 14
      {{0x10004}, {0x10001, 0x10002, 0x10003, 0x10005}},
      {{0x110004}, {0x10001, 0x10002, 0x10003, 0x10004}},
      {{0x210004}, {0x10001, 0x10004}},
      {{0x310004}, {0x10001, 0x110004}},
      // grey 16
      {{0x10005, 0x110005}, {0x10001, 0x10002, 0x10003, 0x10004}},
      {{0x210005}, {0x10001, 0x10005}},
      {{0x310005}, {0x10001, 0x110005}},
      // grey 8
      {{0x10001, 0x210001}, {0x10001}},
      {{0x110001}, {}},
      {{0x310001}, {0x110001}},
      {{0x1010001, 0x2010001, 0x4010001, 0x8010001}, {0x10001}},
      // RGB
      {{0x20001, 0x20002, 0x420002, 0x20003, 0x20004, 0x120004, 0x20005, 0x120005}, {}},
      // YUV
      {{0x40002, 0x140002, 0x40001, 0x140001}, {}},
      {{0x240002}, {0x40002}},
      {{0x340002}, {0x140002}},
      {{0x240001}, {0x40001}},
      {{0x340001}, {0x140001}},
      {{0x440003, 0x540003, 0x640003, 0x740003, 0x440005, 0x540005, 0x640005, 0x740005}, {}},
  };
  // A set, so a pair reached twice counts once. The five sources 0x410002 to 0x8410002 with five
  // listed destinations give 5 x (4 + 5) = 45 pairs.
  std::set<Pair> pairs;
  for (const Row& row : rows) {
    for (uint32_t source : row.sources) {
      for (uint32_t destination : display) {
        pairs.insert({source, destination});
      }
      for (uint32_t destination : row.destinations) {
        pairs.insert({source, destination});
      }
    }
  }
  return pairs;
}

// Compares both ways: a type missing from the factory fails, and so does one registered without
// being listed here.
TEST(Factory, RegistersEveryPixelType) {
  // The Bayer units register the Bayer identifiers (36 of the 125).
  std::set<uint32_t> expected = {
      0x10001,  0x210001, 0x1010001, 0x2010001, 0x4010001, 0x8010001, 0x110001, 0x310001, 0x10004,  0x110004, 0x210004,
      0x310004, 0x10005,  0x210005,  0x110005,  0x310005,  0x20001,   0x20002,  0x420002, 0x20003,  0x20004,  0x120004,
      0x20005,  0x120005, 0x40001,   0x240001,  0x140001,  0x340001,  0x40002,  0x140002, 0x240002, 0x340002, 0x440003,
      0x640003, 0x540003, 0x740003,  0x440005,  0x640005,  0x540005,  0x740005, 0x80001};
  // Adds 24 identifiers for each of the two formats: eight from the variant bits 0 to 0x700000,
  // and sixteen from four tap bits times four variants. With the 41 listed above that makes 41 +
  // 48 = 89, which is 125 - 36.
  for (uint32_t g : {0x10002u, 0x10003u}) {
    for (uint32_t variant = 0; variant <= 0x700000; variant += 0x100000) {
      expected.insert(g | variant);
    }
    // The tap bits are combined only with 0x400000 set, so 0x4410003 is expected but 0x4010003 is
    // not. The tap forms of format 1 carry no 0x400000 and are listed by hand above.
    for (uint32_t tap : {0x1000000u, 0x2000000u, 0x4000000u, 0x8000000u}) {
      for (uint32_t variant : {0u, 0x100000u, 0x200000u, 0x300000u}) {
        expected.insert(g | 0x400000 | tap | variant);
      }
    }
  }
  ASSERT_EQ(expected.size(), 125u - 36u);
  std::set<uint32_t> registered;
  for (uint32_t id : QvRegisteredPixelTypes()) {
    // The factory is shared by the whole test process, so types that other tests register under
    // format 0xEE have to be left out of the comparison, as do the Bayer types.
    if (!IsMadeUp(id) && !IsBayer(id)) {
      registered.insert(id);
    }
  }
  EXPECT_EQ(registered, expected);
}

TEST(Factory, HoldsTheConversionMatrix) {
  const std::set<Pair> expected = ExpectedPairs();
  // Checks the table itself before the factory. An entry dropped or repeated by mistake in
  // ExpectedPairs changes the size, so a failure here points at the table rather than at a
  // registration.
  EXPECT_EQ(expected.size(), 341u);
  std::set<Pair> registered;
  for (const Pair& pair : QvRegisteredConverterPairs()) {
    // Looking at the source alone is enough, since the made-up pairs registered below have made-up
    // sources as well.
    if (!IsBayer(pair.first) && !IsMadeUp(pair.first)) {
      registered.insert(pair);
    }
  }
  EXPECT_EQ(registered, expected);
}

// The factory looks converters up by pair, while each converter also reports its own two types.
// This catches a converter filed under a pair other than its own.
TEST(Factory, EveryConverterConvertsBetweenItsPair) {
  for (const auto& [source, destination] : QvRegisteredConverterPairs()) {
    const QvPixelConverter& converter =
        QvPixelTypeFactory::GetConverter(QvPixelTypeID(source), QvPixelTypeID(destination));
    EXPECT_EQ(converter.GetSourceType(), QvPixelTypeID(source)) << std::hex << source << " " << destination;
    EXPECT_EQ(converter.GetDestinationType(), QvPixelTypeID(destination)) << std::hex << source << " " << destination;
  }
}

// Clearing bit 0x200000 names the same format with its lines in order, and a converter to it must
// exist: 0x340001 needs one to 0x140001.
TEST(Factory, InterlacedFramesCanBeTakenApart) {
  // These four have only the display destinations in the matrix, so no converter merely clears
  // their bit.
  const std::set<uint32_t> exceptions = {0x640003, 0x740003, 0x640005, 0x740005};
  for (uint32_t id : QvRegisteredPixelTypes()) {
    // Nothing converts from the packed grey identifiers that carry further modifier bits.
    const bool packedGrey = (id & 0x10000) != 0 && (id & 0x400000) != 0;
    if ((id & 0x200000) == 0 || exceptions.count(id) != 0 || IsBayer(id) || packedGrey) {
      continue;
    }
    EXPECT_TRUE(QvPixelTypeFactory::HasConverter(QvPixelTypeID(id), QvPixelTypeID(id & ~0x200000u))) << std::hex << id;
  }
}

// An alias is an identifier served by another type's prototype. The created object reports the
// prototype's identifier, so GetTypeID may differ from what was asked for. The last case is the
// contrast: 0x10002 | 0x500000 is 0x510002, which reports itself.
TEST(Factory, AliasesReportTheirPrototypesIdentifier) {
  struct Case {
    uint32_t asked, reported;
  } cases[] = {{0x110005, 0x10005},  {0x310005, 0x210005}, {0x110001, 0x10001},
               {0x310001, 0x210001}, {0x420002, 0x20002},  {0x140001, 0x40001},
               {0x540003, 0x440003}, {0x740005, 0x640005}, {0x10002 | 0x500000, 0x510002}};
  for (const Case& c : cases) {
    std::unique_ptr<QvPixelType> type(QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(c.asked)));
    ASSERT_NE(type, nullptr) << std::hex << c.asked;
    EXPECT_EQ(type->GetTypeID(), QvPixelTypeID(c.reported)) << std::hex << c.asked;
  }
  std::unique_ptr<QvPixelType> rgb(QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(0x420002)));
  EXPECT_NE(dynamic_cast<QvRGB24*>(rgb.get()), nullptr);
  EXPECT_EQ(rgb->GetPixelByteSize(), 3);
}

// Being a type and having a converter are separate facts. 0x80001 is a registered type with no
// matrix row, and 0x110001 has converters to the display types but none to 0x10001.
TEST(Factory, UnknownIdentifiersAndPairs) {
  EXPECT_EQ(QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(0x820002)), nullptr);
  EXPECT_FALSE(QvPixelTypeFactory::HasPixelType(QvPixelTypeID(0x820002)));
  EXPECT_FALSE(QvPixelTypeFactory::HasConverter(QvPixelTypeID(0x20002), QvPixelTypeID(0x20004)));
  EXPECT_TRUE(QvPixelTypeFactory::HasConverter(QvPixelTypeID(0x10001), QvPixelTypeID(0x10001)));
  EXPECT_FALSE(QvPixelTypeFactory::HasConverter(QvPixelTypeID(0x80001), QvPixelTypeID(0x10001)));
  EXPECT_FALSE(QvPixelTypeFactory::HasConverter(QvPixelTypeID(0x110001), QvPixelTypeID(0x10001)));
  // A pair that is not registered gives a converter that converts nothing.
  const QvPixelConverter& none = QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x20002), QvPixelTypeID(0x20004));
  // The destination starts at zero, so a first byte that is still 0 after the call shows that the
  // refused conversion did not write there.
  unsigned char source[3] = {1, 2, 3}, destination[6] = {};
  EXPECT_EQ(none.Convert(source, 1, 1, destination, 1, 1, 1, 1, 0, 0), QV_RESULT_NOT_SUPPORTED);
  EXPECT_EQ(destination[0], 0);
}

TEST(Factory, RefusesSecondRegistrations) {
  // Ownership passes to the factory only when registration succeeds. 0x10001 is already taken, so
  // the prototype stays with the caller, who must delete it.
  auto* prototype = new QvRGB24();
  EXPECT_EQ(QvPixelTypeFactory::RegisterPixelType(QvPixelTypeID(0x10001), prototype), QV_RESULT_INVALID_ARGUMENT);
  delete prototype;  // refused: still ours
  // The earlier prototype must still answer: one byte per pixel, where the refused RGB24 would
  // give three.
  std::unique_ptr<QvPixelType> grey(QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(0x10001)));
  EXPECT_EQ(grey->GetPixelByteSize(), 1);

  static const QvIdentityConverter copy(QvPixelTypeID(0x10001), QvPixelTypeID(0x10001), 1, 1);
  // The address is taken before the attempt, because an equal converter put in its place would
  // pass any comparison of types.
  const QvPixelConverter& before = QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x10001), QvPixelTypeID(0x10001));
  EXPECT_EQ(QvPixelTypeFactory::RegisterPixelConverter(copy), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(&QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x10001), QvPixelTypeID(0x10001)), &before);
}

TEST(Factory, RegistersAndReplacesConvertersOfOthers) {
  // Static because the factory hands back these very objects, as the address checks show, and they
  // stay registered after the test returns. A local object would leave a dangling reference
  // behind.
  static const QvIdentityConverter first(QvPixelTypeID(0x100EE), QvPixelTypeID(0x200EE), 1, 1);
  static const QvIdentityConverter second(QvPixelTypeID(0x100EE), QvPixelTypeID(0x200EE), 1, 1);
  static const QvRGB24 type(QvPixelTypeID(0x300EE), 24, 3);
  // Starts non-null so that the nullptr expected after the first replacement proves the call wrote
  // it: the pair had no converter before.
  const QvPixelConverter* previous = &second;
  EXPECT_EQ(QvPixelTypeFactory::ReplacePixelConverter(first, &previous), QV_RESULT_OK);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(&QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x100EE), QvPixelTypeID(0x200EE)), &first);
  EXPECT_EQ(QvPixelTypeFactory::ReplacePixelConverter(second, &previous), QV_RESULT_OK);
  EXPECT_EQ(previous, &first);
  // A null second argument is accepted when the caller does not want the replaced converter.
  EXPECT_EQ(QvPixelTypeFactory::ReplacePixelConverter(first, nullptr), QV_RESULT_OK);
  EXPECT_EQ(&QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x100EE), QvPixelTypeID(0x200EE)), &first);
  // Under any pair with the three-argument form.
  EXPECT_EQ(QvPixelTypeFactory::RegisterPixelConverter(QvPixelTypeID(0x400EE), QvPixelTypeID(0x500EE), &first),
            QV_RESULT_OK);
  EXPECT_TRUE(QvPixelTypeFactory::HasConverter(QvPixelTypeID(0x400EE), QvPixelTypeID(0x500EE)));
  // Types: the factory takes the prototype over.
  EXPECT_EQ(QvPixelTypeFactory::RegisterPixelType(QvPixelTypeID(0x300EE), type.Clone()), QV_RESULT_OK);
  std::unique_ptr<QvPixelType> made(QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(0x300EE)));
  EXPECT_EQ(made->GetTypeID(), QvPixelTypeID(0x300EE));
}

TEST(Factory, PixelTypesFindTheirConverters) {
  std::unique_ptr<QvPixelType> grey(QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(0x10005)));
  std::unique_ptr<QvPixelType> rgb(QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(0x20003)));
  EXPECT_TRUE(grey->HasConverterTo(*rgb));
  EXPECT_FALSE(grey->HasConverterFrom(*rgb));
  EXPECT_TRUE(rgb->HasConverterFrom(*grey));
  // Both directions of the lookup must end at the same registered object, not just at an equal
  // one.
  EXPECT_EQ(&grey->GetConverterTo(*rgb), &rgb->GetConverterFrom(*grey));
  EXPECT_EQ(grey->GetConverterTo(*rgb).GetDestinationType(), QvPixelTypeID(0x20003));
}

// Casting to a reference throws std::bad_cast when the cell holds another class, so each cast is
// itself a check.
TEST(Factory, CellsHoldTheNamedConverters) {
  const auto& shift = dynamic_cast<const QvGrayscale16ToGrayscale16RightShift&>(
      QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x10003), QvPixelTypeID(0x10002)));
  // The bytes are little-endian: 0xFC, 0x0F is 0x0FFC, or 4092, and shifting a 12-bit sample right
  // by 2 gives 1023, which is 0x3FF.
  unsigned char word[2] = {0xFC, 0x0F}, out[2] = {};
  shift.Convert(word, out, 1);
  EXPECT_EQ(out[0] | out[1] << 8, 0x3FF);

  const auto& unpack = dynamic_cast<const QvGrayscale16PackedToGrayscale16&>(
      QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x4410003), QvPixelTypeID(0x10002)));
  // The settings of one cell, from packed 12-bit to 10-bit grey. The mask 0x3FF keeps ten bits,
  // matching the destination.
  EXPECT_EQ(unpack.GetSecondShift(), 6);
  EXPECT_EQ(unpack.GetSampleMask(), 0x3FF);
  EXPECT_EQ(unpack.GetFirstShift(), -2);
  EXPECT_EQ(unpack.GetTapOrder(), 3u);

  // The two identifiers differ only in bit 0x200000, so a plain copy converter serves the pair.
  const auto& copy = dynamic_cast<const QvIdentityConverter&>(
      QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x340002), QvPixelTypeID(0x140002)));
  EXPECT_EQ(copy.GetSourceByteSize(), 4u);
}

// A chain goes through 0x10001 and borrows both stages from the factory. Comparing addresses shows
// that it made no copies, and since it does not own them, it must not delete them.
TEST(Factory, DualTapGreyChainsShareTheRegisteredConverters) {
  for (uint32_t destination : {kRgb16, kRgb24, kPlanar, kRgb32}) {
    const auto& chain = dynamic_cast<const QvComplexConverter&>(
        QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x2010001), QvPixelTypeID(destination)));
    EXPECT_FALSE(chain.OwnsConverters());
    EXPECT_EQ(&chain.GetFirst(), &QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x2010001), QvPixelTypeID(0x10001)));
    EXPECT_EQ(&chain.GetSecond(),
              &QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x10001), QvPixelTypeID(destination)));
  }
}

TEST(Factory, DualTapGreyFrameIsReorderedThenConverted) {
  const QvPixelConverter& chain = QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x1010001), QvPixelTypeID(kRgb24));
  // Two lines of four pixels; tap order 1: the left half comes from the even
  // positions, the right half from the odd ones.
  const unsigned char source[8] = {0x10, 0x30, 0x20, 0x40, 0x50, 0x70, 0x60, 0x80};
  unsigned char destination[24] = {};
  EXPECT_EQ(chain.Convert(source, 4, 2, destination, 4, 2, 4, 2, 0, 0), QV_RESULT_OK);
  const unsigned char expected[24] = {0x10, 0x10, 0x10, 0x20, 0x20, 0x20, 0x30, 0x30, 0x30, 0x40, 0x40, 0x40,
                                      0x50, 0x50, 0x50, 0x60, 0x60, 0x60, 0x70, 0x70, 0x70, 0x80, 0x80, 0x80};
  EXPECT_EQ(std::vector<unsigned char>(destination, destination + 24),
            std::vector<unsigned char>(expected, expected + 24));
  // The intermediate grey frame takes 4 x 2 pixels of one byte each, so the buffer holds 8 bytes
  // after the conversion.
  EXPECT_EQ(dynamic_cast<const QvComplexConverter&>(chain).GetBufferCapacity(), 8u);
}

TEST(Factory, InterlacedGreyFrameThroughTheFactory) {
  const QvPixelConverter& converter = QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x210005), QvPixelTypeID(0x10001));
  // Four lines of one 16-bit pixel: fields (lines 0, 2) then (lines 1, 3).
  const unsigned char source[8] = {0x00, 0x10, 0x00, 0x30, 0x00, 0x20, 0x00, 0x40};
  unsigned char destination[4] = {};
  converter.Convert(source, 1, 4, destination, 1, 4, 1, 4, 0, 0);
  EXPECT_EQ(std::vector<unsigned char>(destination, destination + 4),
            (std::vector<unsigned char>{0x10, 0x20, 0x30, 0x40}));
}

}  // namespace
