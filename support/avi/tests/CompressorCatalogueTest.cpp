// The compressor catalogue: a code's lookup opens the encoders of that code
// alone, and finds what the whole list has.

#include <gtest/gtest.h>

#include "CompressorList.h"

namespace {

using namespace qv::avi;

TEST(CompressorCatalogue, ALookupOpensTheEncodersOfItsCodeOnlyAndOnce) {
  CompressorCatalogue catalogue;
  EXPECT_EQ(catalogue.Find(kHandlerDIB)->description, "Full Frames (Uncompressed)");
  EXPECT_EQ(catalogue.TrialOpens(), 0);
  const CompressorInfo* mjpeg = catalogue.Find(FourCCFromText("MJPG"));
  ASSERT_NE(mjpeg, nullptr);
  EXPECT_EQ(mjpeg->encoder, "mjpeg");
  EXPECT_EQ(catalogue.TrialOpens(), 1);
  EXPECT_EQ(catalogue.Find(FourCCFromText("MJPG")), mjpeg);
  EXPECT_EQ(catalogue.TrialOpens(), 1);
  EXPECT_EQ(catalogue.Find(MakeFourCC('Z', 'Z', 'Z', 'Z')), nullptr);
  EXPECT_EQ(catalogue.TrialOpens(), 1);
}

TEST(CompressorCatalogue, LookupsBeforeTheListFindTheListsEntriesAndTheListStaysTheSame) {
  CompressorCatalogue whole;
  const std::vector<CompressorInfo>& list = whole.List();
  ASSERT_GT(list.size(), 2u);
  CompressorCatalogue lazy;
  // From the end: the order of the lookups does not make the order of the list.
  for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
    const CompressorInfo* found = lazy.Find(entry->handler);
    ASSERT_NE(found, nullptr) << FourCCText(entry->handler);
    EXPECT_EQ(found->encoder, entry->encoder);
    EXPECT_EQ(found->description, entry->description);
  }
  const int opened = lazy.TrialOpens();
  const std::vector<CompressorInfo>& later = lazy.List();
  ASSERT_EQ(later.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(later[i].handler, list[i].handler) << i;
    EXPECT_EQ(later[i].encoder, list[i].encoder) << i;
  }
  // The list tries the codes not asked for; none is tried twice.
  EXPECT_GE(lazy.TrialOpens(), opened);
  EXPECT_EQ(lazy.TrialOpens(), whole.TrialOpens());
  EXPECT_EQ(lazy.Find(list.back().handler), &later.back());
}

}  // namespace
