// The limits of a camera type: defaults, deep copies, the pixel type list.

#include <gtest/gtest.h>

#include "QvCameraLimits.h"

namespace {

// Returns the ids in list order, so one vector comparison checks the count, the order and the
// values of the entries at once.
std::vector<uint32_t> Ids(const QvCameraLimits& limits) {
  std::vector<uint32_t> ids;
  for (const auto& info : limits.mPixelTypes) ids.push_back(info.mPixelType);
  return ids;
}

TEST(CameraLimits, DefaultsAllowOneByOneAreaScanAndEveryPageGroup) {
  QvCameraLimits limits;
  EXPECT_FALSE(limits.mLineScanSupported);
  EXPECT_TRUE(limits.mAreaScanSupported);
  EXPECT_EQ(limits.mMinSizeX, 1);
  EXPECT_EQ(limits.mMaxSizeX, 1);
  EXPECT_EQ(limits.mMaxSizeY, 1);
  EXPECT_EQ(limits.mMaxOffsetX, 0);
  EXPECT_EQ(limits.mMinTapQuantity, 1);
  EXPECT_TRUE(limits.mPixelTypes.empty());
  for (bool mode : limits.mSynchronizationModes) EXPECT_FALSE(mode);
  EXPECT_TRUE(limits.mGrabberPageEnabled);
  EXPECT_TRUE(limits.mImagePageEnabled);
  EXPECT_TRUE(limits.mInputOutputPagesEnabled);
}

TEST(CameraLimits, CopiesAreDeepAndKeepEveryField) {
  QvCameraLimits source;
  source.mAreaScanSupported = false;
  source.mMaxFrameRate = 2.5;
  source.mSynchronizationModes[3] = true;
  source.AddPixelTypeInfo("a", 0x10001, 1);
  source.AddPixelTypeInfo("b", 0x10002, 2);
  source.AddPixelTypeInfo("c", 0x10003, 1);

  QvCameraLimits target;
  // Five old entries against three in the source: an assignment that overwrote from the front
  // without shrinking the list would leave ids 4 and 5 at the end and fail the comparison below.
  for (uint32_t id = 1; id <= 5; ++id) target.AddPixelTypeInfo("old", id, 1);
  target = source;
  EXPECT_FALSE(target.mAreaScanSupported);
  EXPECT_EQ(target.mMaxFrameRate, 2.5);
  EXPECT_TRUE(target.mSynchronizationModes[3]);
  EXPECT_EQ(Ids(target), (std::vector<uint32_t>{0x10001, 0x10002, 0x10003}));
  EXPECT_EQ(target.mPixelTypes[1].mLabel, "b");
  EXPECT_EQ(target.mPixelTypes[1].mTapQuantity, 2);

  const QvCameraLimits copy(source);
  EXPECT_FALSE(copy.mAreaScanSupported);
  EXPECT_EQ(Ids(copy), Ids(source));
  source.ClearPixelTypes();
  EXPECT_EQ(copy.mPixelTypes.size(), 3u) << "the copy owns its list";

  // Assigning through a reference keeps the compiler from warning about a plain self-assignment.
  // An operator that emptied its own list before copying would lose the three entries here.
  QvCameraLimits& self = target;
  target = self;
  EXPECT_EQ(Ids(target), (std::vector<uint32_t>{0x10001, 0x10002, 0x10003}));
}

TEST(CameraLimits, AddKeepsDuplicatesAndClearEmpties) {
  QvCameraLimits limits;
  limits.AddPixelTypeInfo("x", 0x10001, 1);
  // The list does no lookup by id, so an identical entry is stored a second time and the size
  // becomes 2.
  limits.AddPixelTypeInfo("x", 0x10001, 1);
  EXPECT_EQ(limits.mPixelTypes.size(), 2u);
  limits.ClearPixelTypes();
  // Adding after the clear shows that the list can still be filled and that neither old 0x10001
  // entry comes back: the result is exactly one id.
  limits.AddPixelTypeInfo("y", 0x10005, 1);
  EXPECT_EQ(Ids(limits), std::vector<uint32_t>{0x10005});
}

}  // namespace
