// The scroll bar control as its hosts see it: the dispatch interface as a
// meta-object (members, ids, types, the event), the named pieces placed in
// pixels as the model has them in twips, and the user's keys, clicks and
// drags on the pieces offscreen.

#include <gtest/gtest.h>

#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <map>

#include "DispatchInterface.h"
#include "ScrollBarDravenor.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::DispatchMember;
using qv::ui::testing::ExpectDispatchMembers;
using qv::ui::testing::FindMethod;
using qv::ui::testing::Parameters;
using qv::ui::testing::UiTest;

// The interface as the type library has it.
const std::vector<DispatchMember> kMembers = {
    {"value", 0x68030000, "int", true, ""},
    {"Enabled", 0x68030001, "bool", true, ""},
    {"ToolTipText", 0x68030002, "QString", true, ""},
    {"Orientation", 0x68030003, "int", true, ""},
    {"Increasing", 0x68030004, "int", true, ""},
    {"LargeChange", 0x68030005, "int", true, ""},
    {"SmallChange", 0x68030006, "int", true, ""},
    {"Min", 0x68030007, "int", true, ""},
    {"Max", 0x68030008, "int", true, ""},
    {"getPropertyValue", 0x60030009, "int", false, ""},
    {"setPropertyValue", 0x6003000A, "void", false, "int* lngValue"},
    {"ConvertBarPos2Value", 0x6003000B, "int", false, ""},
    {"ConvertValue2BarPos", 0x6003000C, "int", false, "int* BarValue"},
    {"fire_event_valuechanged", 0x6003000D, "void", false, ""},
    {"handleToolTipText", 0x60030014, "void", false, ""},
};

TEST(ScrollBarInterfaceTest, TheMembersCarryTheirIdsNamesAndTypes) {
  const QMetaObject& meta = ScrollBarDravenor::staticMetaObject;
  ExpectDispatchMembers(meta, kMembers);
  QString eventId;
  // Starting at the offset leaves out class infos inherited from base classes. If the entry is
  // absent, eventId stays empty and the check below fails.
  for (int i = meta.classInfoOffset(); i < meta.classInfoCount(); ++i) {
    const QMetaClassInfo info = meta.classInfo(i);
    if (std::strcmp(info.name(), "EventId.1") == 0) eventId = info.value();
  }
  EXPECT_EQ(eventId, "valueChanged");
  const QMetaMethod event = FindMethod(meta, "valueChanged", QMetaMethod::Signal);
  // Stops the test here, before the parameters of a method that was not found are read.
  ASSERT_TRUE(event.isValid());
  EXPECT_EQ(Parameters(event), "int newValue");
  // The enumerations.
  const QMetaEnum increasing = meta.enumerator(meta.indexOfEnumerator("enuIncreasing"));
  // These are the numbers the model compares its stored integers with. An unknown key gives -1, so
  // a missing name fails as well.
  EXPECT_EQ(increasing.keyToValue("Normal"), 0);
  EXPECT_EQ(increasing.keyToValue("inverse"), 1);
  const QMetaEnum orientation = meta.enumerator(meta.indexOfEnumerator("enuOrientation"));
  EXPECT_EQ(orientation.keyToValue("ccOrientationHorizontal"), 0);
  EXPECT_EQ(orientation.keyToValue("ccOrientationVertical"), 1);
}

// A vertical control 17 x 200 pixels: its track is 3000 twips long.
class ScrollBarControlTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // At 15 twips to the pixel this is 255 x 3000 twips, the size behind the numbers in the tests
    // below.
    control.resize(17, 200);
    control.show();
    // The tests ask isVisible() of the pieces, which is true only once the window holding them is
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  }
  QWidget* Piece(int index) { return control.Piece(index); }

  ScrollBarDravenor control;
};

TEST_F(ScrollBarControlTest, ThePiecesAreNamedAndPlacedInPixelsFromTheTwips) {
  QWidget* track = control.findChild<QWidget*>("picAdjustBar");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->geometry(), control.rect());
  // The policy is a set of bits; only the one for reaching the track by Tab is asked for.
  EXPECT_EQ(track->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  const auto pieces = track->findChildren<QWidget*>("imgAdjustBar");
  ASSERT_EQ(pieces.size(), 6);
  // The list comes in child order, so this also requires the pieces to be the track's children in
  // index order.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pieces[i]->property("Index").toInt(), i);
  EXPECT_EQ(control.Model().Track().height, 3000);
  // Half of the 2910 usable twips, plus the start margin of 30, less half the thumb: 1455 + 30 -
  // 150 = 1335.
  control.SetValue(5);
  // Top 1335 twips = 89 pixels; 300 twips = 20 pixels; the widths of the
  // pieces across: u = round((255 - 65) / 6) = 32 twips.
  EXPECT_EQ(Piece(0)->geometry(), QRect(0, 89, 2, 20));
  EXPECT_EQ(Piece(1)->geometry(), QRect(2, 89, 9, 20));
  // The numbers fit rounding the edges rather than the width: 160 to 592 twips is 10.67 to 39.47
  // pixels, so 11 to 39 and 28 wide, though 432 twips alone would be 28.8.
  EXPECT_EQ(Piece(2)->geometry(), QRect(11, 89, 28, 20));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Piece(i)->isVisible(), i < 3) << i;
  control.SetOrientation(ScrollBarDravenor::ccOrientationHorizontal);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Piece(i)->isVisible(), i >= 3) << i;
  control.SetToolTipText("Position");
  EXPECT_EQ(track->toolTip(), "Position");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Piece(i)->toolTip(), "Position");
}

TEST_F(ScrollBarControlTest, KeysOnTheTrackStepTheValueAndRaiseTheEvent) {
  control.SetValue(5);
  QSignalSpy changed(&control, &ScrollBarDravenor::valueChanged);
  std::vector<int> seen;
  // Records what is stored while the event is being raised, to compare with the number the event
  // carries.
  QObject::connect(&control, &ScrollBarDravenor::valueChanged, [&](int) { seen.push_back(control.getPropertyValue()); });
  QWidget* track = control.Track();
  QTest::keyClick(track, Qt::Key_Up);
  // A letter steps nothing but still raises the event, so 6 is expected twice.
  QTest::keyClick(track, Qt::Key_A);
  // The default large change is 5, so 6 becomes 1.
  QTest::keyClick(track, Qt::Key_PageDown);
  ASSERT_EQ(changed.count(), 3);
  EXPECT_EQ(changed[0][0].toInt(), 6);
  EXPECT_EQ(changed[1][0].toInt(), 6);
  EXPECT_EQ(changed[2][0].toInt(), 1);
  EXPECT_EQ(seen, (std::vector<int>{6, 6, 1})) << "a key writes the value before the event";
  EXPECT_EQ(control.getPropertyValue(), 1);
  control.SetEnabled(false);
  QTest::keyClick(track, Qt::Key_Up);
  EXPECT_EQ(changed.count(), 3) << "no keys while not Enabled";
  EXPECT_TRUE(track->isEnabled()) << "the widgets themselves stay enabled";
}

TEST_F(ScrollBarControlTest, AClickOnTheTrackAndADragOfTheThumb) {
  QSignalSpy changed(&control, &ScrollBarDravenor::valueChanged);
  // Starts at a number the control cannot hold here, so the 0 expected below proves that the
  // handler ran.
  int seen = -1;
  QObject::connect(&control, &ScrollBarDravenor::valueChanged, [&](int) { seen = control.getPropertyValue(); });
  // Pixel 66 is 990 twips: valueChanged(7), the thumb's Top at 753 twips.
  QTest::mouseClick(control.Track(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 66));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toInt(), 7);
  EXPECT_EQ(seen, 0) << "the handler sees the value before";
  EXPECT_EQ(control.getPropertyValue(), 7);
  EXPECT_EQ(control.Model().Image(0).top, 753);
  // 753 twips are 50.2 pixels.
  EXPECT_EQ(Piece(0)->y(), 50);
  EXPECT_TRUE(control.Track()->hasFocus());
  // A press on the thumb's middle (within 5 twips) moves nothing; one at
  // its lower edge moves it down a step.
  QTest::mousePress(Piece(1), Qt::LeftButton, Qt::NoModifier, QPoint(4, 10));
  QTest::mouseRelease(Piece(1), Qt::LeftButton, Qt::NoModifier, QPoint(4, 10));
  EXPECT_EQ(changed.count(), 1);
  control.SetEnabled(false);
  // Pixel 19 is 285 twips, well off the centre. With the top at 753 that is 1038 on the track,
  // which snaps to 4 * 291 = 1164, and 10 - 4 = 6.
  QTest::mousePress(Piece(1), Qt::LeftButton, Qt::NoModifier, QPoint(4, 19));
  QTest::mouseRelease(Piece(1), Qt::LeftButton, Qt::NoModifier, QPoint(4, 19));
  ASSERT_EQ(changed.count(), 2) << "a thumb drag works while not Enabled";
  EXPECT_EQ(changed[1][0].toInt(), 6);
  QTest::mouseClick(control.Track(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 150));
  EXPECT_EQ(changed.count(), 2) << "a track click does not";
}

TEST_F(ScrollBarControlTest, TheDesignModeMarksThePersistedStateAndTheBagRoundTrips) {
  // The model starts in user mode, where a changed property is not reported, so the control must
  // stay unmodified.
  control.SetMax(20);
  EXPECT_FALSE(control.Modified());
  control.SetUserMode(false);
  control.SetMin(2);
  EXPECT_TRUE(control.Modified());
  QVariantMap bag;
  control.ExchangeProperties(bag, false);
  // Max is 20 instead of 10 and Min 2 instead of 0; the other properties equal their defaults and
  // are left out.
  EXPECT_EQ(bag.size(), 2);
  ScrollBarDravenor other;
  other.ExchangeProperties(bag, true);
  EXPECT_EQ(other.GetMax(), 20);
  EXPECT_EQ(other.GetMin(), 2);
  // The model's ReadProperties sets its fields without reporting a change, so a freshly loaded
  // control has nothing to save.
  EXPECT_FALSE(other.Modified());
}

}  // namespace
