// Dialog templates: dialog units, anchored controls, the resizable frame,
// stored window geometry and context help.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "AnchorLayout.h"
#include "ContextHelp.h"
#include "ControlRef.h"
#include "DialogUnits.h"
#include "ResizableFrame.h"
#include "UiTest.h"
#include "UserSettings.h"
#include "WindowGeometry.h"

namespace {

using qv::ui::AnchorLayout;
using Anchor = qv::ui::AnchorLayout::Anchor;

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height, so each size here follows from the font's measure. The system may substitute the named
// font; with a substitute other than DejaVu Sans only the font size is checked and the rest is
// skipped.
TEST(DialogUnitsTest, TemplateFontMeasuredByItsFiftyTwoLetters) {
  const QFont font = qv::ui::DialogUnits::TemplateFont("MS Sans Serif", 8);
  EXPECT_EQ(font.pixelSize(), 11);  // 8 points at 96 dots per inch
  const qv::ui::DialogUnits units(font);
  if (QFontInfo(font).family() != "DejaVu Sans")
    GTEST_SKIP() << "substituted by " << QFontInfo(font).family().toStdString();
  // DejaVu Sans at 11 pixels: the 52 letters are 353 pixels wide, 13 high.
  EXPECT_EQ(units.BaseWidth(), 7);  // (353 / 26 + 1) / 2
  EXPECT_EQ(units.BaseHeight(), 13);
  // 300 * 7 / 4 = 525 wide, and 215 * 13 / 8 = 349.375 gives 349 high.
  EXPECT_EQ(units.Size(300, 215), QSize(525, 349));
  // Each edge on its own: 7 * 7 / 4 = 12.25, (7 + 286) * 7 / 4 = 512.75.
  EXPECT_EQ(units.Rect(7, 7, 286, 150), QRect(12, 11, 501, 244));
  EXPECT_EQ(units.X(6), 11);  // 10.5 rounds up
}

// Place() is a pure calculation on rectangles, so the anchor rules are checked here without a
// window.
TEST(AnchorLayoutTest, EdgesKeepTheirDistanceToTheirAnchors) {
  const QSize start(525, 349);
  const QSize grown(625, 409);  // 100 x 60 larger
  struct Case {
    AnchorLayout::Anchors anchors;
    QRect expected;
  };
  const QRect control(100, 280, 88, 24);
  // The anchors stand for the left, top, right and bottom edge in that order. An edge moves by the
  // full growth at Right or Bottom, by half of it at a centre, and not at all at Left or Top;
  // OwnSize keeps the width or height instead. So the centred control goes from x 100 to 100 + 100
  // / 2 = 150, and from y 280 to 280 + 60 = 340.
  const std::vector<Case> cases = {
      {{Anchor::Left, Anchor::Top, Anchor::Left, Anchor::Top}, control},
      {{Anchor::Left, Anchor::Top, Anchor::Right, Anchor::Bottom}, {100, 280, 188, 84}},
      {{Anchor::Left, Anchor::Bottom, Anchor::OwnSize, Anchor::OwnSize}, {100, 340, 88, 24}},
      {{Anchor::Left, Anchor::Bottom, Anchor::Right, Anchor::OwnSize}, {100, 340, 188, 24}},
      {{Anchor::HorizontalCentre, Anchor::Bottom, Anchor::OwnSize, Anchor::OwnSize}, {150, 340, 88, 24}},
      {{Anchor::Right, Anchor::VerticalCentre, Anchor::Right, Anchor::OwnSize}, {200, 310, 88, 24}},
  };
  for (const Case& c : cases) EXPECT_EQ(AnchorLayout::Place(control, start, grown, c.anchors), c.expected);
  // Shrinking past the control leaves it empty, never negative.
  EXPECT_EQ(AnchorLayout::Place(control, start, {300, 200}, {Anchor::Left, Anchor::Top, Anchor::Right, Anchor::Bottom})
                .size(),
            QSize(0, 0));
}

TEST(AnchorLayoutTest, ControlsFollowTheDialogsSize) {
  QDialog dialog;
  dialog.resize(525, 349);
  auto* tree = new QTreeWidget(&dialog);
  tree->setGeometry(12, 11, 501, 244);
  auto* find = new QPushButton("Find", &dialog);
  find->setGeometry(306, 284, 88, 23);
  // Dialog and controls already have their template geometry when they are added: that is the
  // state the later growth is measured from.
  auto* layout = new AnchorLayout(&dialog);
  layout->Add(tree, {Anchor::Left, Anchor::Top, Anchor::Right, Anchor::Bottom});
  layout->Add(find, {Anchor::HorizontalCentre, Anchor::Bottom, Anchor::OwnSize, Anchor::OwnSize});
  dialog.show();
  // Growing by 100 x 60 stretches the tree to 601 x 304, while the button keeps its size and moves
  // by 50 and 60.
  dialog.resize(625, 409);
  EXPECT_EQ(tree->geometry(), QRect(12, 11, 601, 304));
  EXPECT_EQ(find->geometry(), QRect(356, 344, 88, 23));
}

class WindowGeometryTest : public qv::ui::testing::UiTest {
 protected:
  static constexpr const char* SECTION = "";
  // The order x, y, width, height is relied on by Store() and Stored(), which index the keys by
  // position.
  const qv::ui::WindowGeometry::Keys keys{"Detect Pos X", "Detect Pos Y", "Detect Size X", "Detect Size Y"};
  const QSize minimum{320, 240};
  // Each call makes a new object with the same two names, so the test and the dialog under test
  // meet in the same stored values.
  qv::platform::UserSettings Settings() const { return {"Dravenor GmbH", "Geometry Test"}; }

  void Store(int x, int y, int w, int h) const {
    const auto s = Settings();
    s.WriteInt(SECTION, keys[0], x);
    s.WriteInt(SECTION, keys[1], y);
    s.WriteInt(SECTION, keys[2], w);
    s.WriteInt(SECTION, keys[3], h);
  }
  // A value that is missing reads as -1, so nothing stored cannot be mistaken for a frame with a
  // usable size.
  QRect Stored() const {
    const auto s = Settings();
    return {s.ReadInt(SECTION, keys[0], -1), s.ReadInt(SECTION, keys[1], -1), s.ReadInt(SECTION, keys[2], -1),
            s.ReadInt(SECTION, keys[3], -1)};
  }

  // A resizable dialog of template size 525 x 349 that restores its frame
  // when it is first shown and stores it when it goes away.
  QRect OpenAndClose(const std::function<void(QDialog&)>& whileOpen = {}) {
    // The frame is read before whileOpen runs, so the result is the frame as restored, whatever
    // the callback does to the dialog afterwards.
    QRect frame;
    {
      QDialog dialog;
      dialog.resize(525, 349);
      new qv::ui::ResizableFrame(&dialog, minimum);
      // Declared after the dialog and so destroyed before it: the frame is stored on destruction
      // and the dialog must still exist then. Swapping the two declarations would break this.
      qv::ui::WindowGeometry geometry(dialog, Settings(), SECTION, keys, minimum);
      dialog.show();
      // The margins around the client area are known only once the window is shown, so restoring
      // and reading the frame come after show().
      geometry.Restore();
      frame = dialog.frameGeometry();
      if (whileOpen) whileOpen(dialog);
    }
    return frame;
  }
};

TEST_F(WindowGeometryTest, TheFrameRoundTripsExactly) {
  Store(100, 120, 500, 400);
  EXPECT_EQ(OpenAndClose(), QRect(100, 120, 500, 400));
  EXPECT_EQ(Stored(), QRect(100, 120, 500, 400));
  // The second run restores what the first one wrote. If the frame were stored but the client size
  // restored, or the other way round, the window would grow or shrink by its margins here.
  EXPECT_EQ(OpenAndClose(), QRect(100, 120, 500, 400));
}

TEST_F(WindowGeometryTest, NothingStoredOrOneMinusOneKeepsTheTemplateSize) {
  const QRect first = OpenAndClose();
  // What the window frame adds around the client area; it depends on the platform, so it is taken
  // from the first run and used for the second.
  const QSize margins = first.size() - QSize(525, 349);
  EXPECT_EQ(first.size(), QSize(525, 349) + margins);
  EXPECT_EQ(Stored().size(), first.size());  // stored on destruction

  // One missing dimension is enough to drop the stored size: the height of 400 is not used either.
  Store(100, 120, -1, 400);
  EXPECT_EQ(OpenAndClose().size(), QSize(525, 349) + margins);
}

TEST_F(WindowGeometryTest, SmallFramesGrowAndLostFramesComeBackOnScreen) {
  Store(10, 10, 100, 100);
  EXPECT_EQ(OpenAndClose(), QRect(10, 10, 320, 240));

  // Only the position is at fault here, so the frame moves but keeps its 500 x 400.
  Store(-5000, -5000, 500, 400);
  const QRect back = OpenAndClose();
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(back)) << back.x() << "," << back.y();
  EXPECT_EQ(back.size(), QSize(500, 400));

  // The user cannot drag the frame below the smallest size either.
  OpenAndClose([](QDialog& dialog) {
    dialog.resize(10, 10);
    // Checked inside the callback because the dialog is gone once OpenAndClose() returns. The
    // limit holds for the outer frame, margins included, not for the client area.
    EXPECT_EQ(dialog.frameGeometry().size(), QSize(320, 240));
  });
}

// Fit() gets its screens as arguments, so two monitors side by side can be tested on a machine
// with any setup.
TEST(WindowGeometryFitTest, OnlyFramesOnNoScreenMove) {
  const std::vector<QRect> screens = {{0, 0, 800, 600}, {800, 0, 1024, 768}};
  const QRect primary(0, 0, 800, 600);
  EXPECT_EQ(qv::ui::WindowGeometry::Fit({900, 100, 400, 300}, {320, 240}, screens, primary), QRect(900, 100, 400, 300));
  // Only a corner of 10 x 10 pixels lies on the first screen and the frame runs off the bottom of
  // the second, yet it stays: touching a screen is enough.
  EXPECT_EQ(qv::ui::WindowGeometry::Fit({790, 590, 400, 300}, {320, 240}, screens, primary), QRect(790, 590, 400, 300));
  // Pushed back to the primary screen's far corner: 800 - 400 = 400 and 600 - 300 = 300.
  EXPECT_EQ(qv::ui::WindowGeometry::Fit({3000, 3000, 400, 300}, {320, 240}, screens, primary),
            QRect(400, 300, 400, 300));
  // The frame ends at x -4000, so it is on no screen. At 1000 it is wider than the primary
  // screen's 800: its left edge goes to 0 and the width stays.
  EXPECT_EQ(qv::ui::WindowGeometry::Fit({-5000, 100, 1000, 300}, {320, 240}, screens, primary),
            QRect(0, 100, 1000, 300));
}

class ContextHelpTest : public qv::ui::testing::UiTest {};

TEST_F(ContextHelpTest, WhatsThisAndF1OpenTheHelpAtTheNearestId) {
  // The first number goes into the upper 16 bits, the second into the lower, and the top bit is
  // set: 2147483648 + 172 * 65536 + 1221 = 2158757061.
  static_assert(qv::ui::TemplateHelpId(172, 1221) == 2158757061u);
  static_assert(qv::ui::TemplateHelpId(174, 1227) == 2158888139u);
  QDialog form;
  form.setObjectName("frmHelp");
  form.resize(300, 200);
  auto* tree = new QTreeWidget(&form);
  tree->setObjectName("1221");
  tree->setGeometry(10, 10, 200, 100);
  auto* box = new QWidget(&form);
  box->setGeometry(10, 120, 200, 60);
  auto* edit = new QLineEdit(box);
  edit->setObjectName("1223");
  edit->setGeometry(5, 5, 100, 20);
  auto* plain = new QPushButton("Find", &form);
  plain->setObjectName("1219");
  plain->setGeometry(220, 10, 70, 25);
  // Ids are set at three levels, the tree, the box and the form, so that each request below has to
  // stop at a different one on its way up the parents.
  qv::ui::ControlRef(tree).SetHelpContextID(qv::ui::TemplateHelpId(172, 1221));
  qv::ui::ControlRef(box).SetHelpContextID(77);
  qv::ui::ControlRef(&form).SetHelpContextID(9000);
  new qv::ui::ContextHelp(&form, "/opt/help/QvComLib.hlp", qv::ui::UiServices::HELP_CONTEXTPOPUP);
  form.show();

  using qv::ui::testing::WhatsThis;
  ASSERT_TRUE(WhatsThis(&form, "1221"));
  ASSERT_TRUE(WhatsThis(&form, "1223"));  // none of its own: its container's
  ASSERT_TRUE(WhatsThis(&form, "1219"));  // none up to the form: the form's
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F1);
  // Must be an ASSERT: the checks below index the first four calls.
  ASSERT_EQ(ui.HelpCalls().size(), 4u);
  EXPECT_EQ(ui.HelpCalls()[0].id, 2158757061u);
  EXPECT_EQ(ui.HelpCalls()[0].file, "/opt/help/QvComLib.hlp");
  EXPECT_EQ(ui.HelpCalls()[0].command, qv::ui::UiServices::HELP_CONTEXTPOPUP);
  EXPECT_EQ(ui.HelpCalls()[1].id, 77u);
  EXPECT_EQ(ui.HelpCalls()[2].id, 9000u);
  EXPECT_EQ(ui.HelpCalls()[3].id, 77u);

  // An id of 0 counts as none, so the search finds nothing even at the form. The request itself
  // still succeeds; only the help call is left out.
  qv::ui::ControlRef(&form).SetHelpContextID(0);
  ASSERT_TRUE(WhatsThis(&form, "1219"));
  EXPECT_EQ(ui.HelpCalls().size(), 4u);  // no id anywhere: no help
}

}  // namespace
