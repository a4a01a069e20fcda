// The component factory makes the scroll bar from its library by its id;
// a host drives it by member and control names, offscreen, vertical and
// horizontal, and the screenshots of both are saved.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "ComponentFactory.h"
#include "UiTest.h"

namespace {

using qv::platform::ComponentFactory;
using qv::ui::testing::Find;
using qv::ui::testing::Screenshot;
using qv::ui::testing::UiTest;
namespace LateBound = qv::platform::LateBound;

// Tests reach the control through Get and Set by name and its pieces through Find, so a renamed
// property or piece fails here at run time, not at compile time.
class ScrollBarFactoryTest : public UiTest {
 protected:
  // A host form with one control, `width` x `height` pixels.
  QWidget* Make(int width, int height) {
    // Assigning a new form destroys the one from an earlier call.
    form = std::make_unique<QWidget>();
    form->setObjectName("frmHost");
    QString message;
    QWidget* control = ComponentFactory::CreateControl("ScrollBarDnr.ScrollBarDravenor", form.get(), &message);
    EXPECT_NE(control, nullptr) << message.toStdString();
    // EXPECT_NE records the failure but goes on, so the null is returned here and the test's own
    // ASSERT_NE stops it.
    if (control == nullptr) return nullptr;
    control->setObjectName("ScrollBarDravenor1");
    control->setGeometry(10, 10, width, height);
    form->resize(width + 20, height + 20);
    form->show();
    // isVisible is true only under a shown parent, so the horizontal test's thumb check depends on
    // this window being up.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return control;
  }
  QVariant Get(QObject* control, const char* name) {
    QVariant value;
    QString message;
    EXPECT_TRUE(LateBound::Get(control, name, value, &message)) << message.toStdString();
    return value;
  }
  void Set(QObject* control, const char* name, const QVariant& value) {
    QString message;
    EXPECT_TRUE(LateBound::Set(control, name, value, &message)) << message.toStdString();
  }

  std::unique_ptr<QWidget> form;
};

TEST_F(ScrollBarFactoryTest, AVerticalBarIsDrivenByNames) {
  QWidget* control = Make(17, 200);
  ASSERT_NE(control, nullptr);
  EXPECT_STREQ(control->metaObject()->className(), "ScrollBarDravenor");
  EXPECT_EQ(Get(control, "orientation").toInt(), 1);
  // Min is 0, so -5 is clamped. The name is written as "Value" and read as "value": its case makes
  // no difference.
  Set(control, "Value", -5);
  EXPECT_EQ(Get(control, "value").toInt(), 0);
  auto* piece = qobject_cast<QWidget*>(Find(form.get(), "imgAdjustBar", 0));
  ASSERT_NE(piece, nullptr);
  // At 15 twips to the pixel, 2790 / 15 = 186.
  EXPECT_EQ(piece->y(), 186) << "value 0 at the bottom: Top 2790 twips";

  // The spy starts after the write, so it counts the key press alone.
  QSignalSpy changed(control, SIGNAL(valueChanged(int)));
  auto* track = qobject_cast<QWidget*>(Find(form.get(), "picAdjustBar"));
  ASSERT_NE(track, nullptr);
  QTest::keyClick(track, Qt::Key_Up);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toInt(), 1);
  EXPECT_LT(piece->y(), 186) << "Up moves the thumb up";

  QVariantList arguments{7};
  QVariant result;
  QString message;
  ASSERT_TRUE(LateBound::Call(control, "setpropertyvalue", arguments, nullptr, &message)) << message.toStdString();
  arguments = {};
  // The thumb's place is turned back into the value, which shows that the written 7 moved the
  // thumb.
  ASSERT_TRUE(LateBound::Call(control, "ConvertBarPos2Value", arguments, &result, &message));
  EXPECT_EQ(result.toInt(), 7);
  arguments = {};
  ASSERT_TRUE(LateBound::Call(control, "fire_event_valuechanged", arguments, nullptr, &message));
  // The write of 7 raised nothing, so the second signal comes from the call above.
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[1][0].toInt(), 7);
  Set(control, "ToolTipText", "Frames before the trigger");
  EXPECT_EQ(track->toolTip(), "Frames before the trigger");
  EXPECT_FALSE(Screenshot(form.get(), "scrollbar_vertical").isEmpty());
}

TEST_F(ScrollBarFactoryTest, AHorizontalBarShowsItsOtherThumb) {
  QWidget* control = Make(200, 17);
  ASSERT_NE(control, nullptr);
  Set(control, "Orientation", 0);
  for (int i = 0; i < 6; ++i) {
    auto* piece = qobject_cast<QWidget*>(Find(form.get(), "imgAdjustBar", i));
    ASSERT_NE(piece, nullptr);
    // Pieces 0 to 2 form the vertical thumb, 3 to 5 the horizontal one.
    EXPECT_EQ(piece->isVisible(), i >= 3) << i;
  }
  Set(control, "value", 3);
  auto* piece = qobject_cast<QWidget*>(Find(form.get(), "imgAdjustBar", 3));
  // Left = round(2910 x 3 / 10 + 30 - 150) = 753 twips, about 50 pixels.
  EXPECT_EQ(piece->x(), 50);
  QSignalSpy changed(control, SIGNAL(valueChanged(int)));
  auto* track = qobject_cast<QWidget*>(Find(form.get(), "picAdjustBar"));
  // Pixel 150 is 2250 twips; with a step of 291, round(2250 / 291) = 8, so the value is 8.
  QTest::mouseClick(track, Qt::LeftButton, Qt::NoModifier, QPoint(150, 8));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toInt(), 8) << "horizontal Normal: Max at the right";
  EXPECT_FALSE(Screenshot(form.get(), "scrollbar_horizontal").isEmpty());
}

}  // namespace
