/*
 * Checks the main window's layout rules on the window model alone, with no widget created: the
 * tests set the size of the window or its client area and a few control positions, call
 * Form_Resize and read the new geometry back from the model. The result of Form_Resize tells
 * whether it had to widen the window, and its second argument whether the controls may be moved.
 */
#include <gtest/gtest.h>

#include "testing/ServicesFixture.h"
#include "window/MainLayout.h"

namespace {

class MainLayoutTest : public ServicesFixture {
 protected:
  MainWindowModel m;
};

TEST_F(MainLayoutTest, ANarrowWindowIsWidenedToTheRecordImage) {
  const auto& record = m("imgStartRecord");
  // One unit short of the minimum, which is the record image's right edge plus 150.
  m.width = record.left + record.width + 149;
  EXPECT_TRUE(MainLayout::Form_Resize(m, true));
  EXPECT_EQ(m.width, record.left + record.width + 150);
  m.windowState = 1;  // minimized: no minimum width
  m.width = 300;
  EXPECT_FALSE(MainLayout::Form_Resize(m, true));
  EXPECT_EQ(m.width, 300);
}

TEST_F(MainLayoutTest, TheRightColumnFollowsTheClientArea) {
  m.scaleWidth = 10000;
  m.scaleHeight = 4000;
  m("vsbBright").top = 500;
  m("picContrastText").height = 300;
  m("StatusBar1").height = 300;
  ASSERT_FALSE(MainLayout::Form_Resize(m, true));
  EXPECT_EQ(m("vsbBright").height, 967);  // (4000 - 500 - 600) / 3 = 966.67
  EXPECT_EQ(m("vsbBright").left, 10000 - 255);
  // The column stacks downwards: 500 + 967 = 1467, + 300 = 1767, + 967 = 2734, + 300 = 3034.
  EXPECT_EQ(m("picContrastText").top, 1467);
  EXPECT_EQ(m("vsbContrast").top, 1767);
  EXPECT_EQ(m("picContrastBaseText").top, 967 + 1767);
  EXPECT_EQ(m("vsbContrastBase").top, 967 + 1767 + 300);
  EXPECT_EQ(m("vsbContrastBase").height, 967 - 300);  // less the status bar
  EXPECT_EQ(m("vsbZoom").height, 4000 - m("vsbZoom").top - 300);
  EXPECT_EQ(m("Pictor1").width, 10000 - 2 * 255);
  EXPECT_EQ(m("Pictor1").height, 4000 - 600 - 300 - 600);

  m.scaleHeight = 600;  // very low: every slider 240 all the same
  ASSERT_FALSE(MainLayout::Form_Resize(m, true));
  // (600 - 500 - 600) / 3 is negative, so the lower limit of 240 takes over.
  EXPECT_EQ(m("vsbBright").height, 240);
  EXPECT_EQ(m("vsbContrast").height, 240);
  EXPECT_EQ(m("vsbContrastBase").height, 240);  // not above the status bar's 300: not shortened
  // 600 - 600 - 300 - 600 = -900, raised to 1.
  EXPECT_EQ(MainLayout::calculatePictorHeight(m), 1);
}

TEST_F(MainLayoutTest, MaximizedHeightIsKeptAndNothingMovesBeforeResizeIsAllowed) {
  m.windowState = 2;
  m.height = 15000;
  const int32_t before = m("vsbBright").height;
  m.scaleHeight = 14000;
  EXPECT_FALSE(MainLayout::Form_Resize(m, false));
  EXPECT_EQ(m.glngMaximizedHeight, 15000);
  EXPECT_EQ(m("vsbBright").height, before);
  m.windowState = 0;
  m.height = 9000;
  MainLayout::Form_Resize(m, true);
  EXPECT_EQ(m.glngMaximizedHeight, 15000);  // restoring keeps it
}

}  // namespace
