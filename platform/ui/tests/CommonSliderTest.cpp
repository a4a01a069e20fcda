// The common slider: its own keys, the order of its events, the mouse, the
// value rules and the selection range; the platform's key codes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "CommonSlider.h"
#include "ControlRef.h"
#include "UiTest.h"
#include "VirtualKeys.h"

namespace {

using qv::ui::CommonSlider;

// Every event of a slider as text, in order.
struct EventLog {
  // The lambdas hold this and the connections have no context object, so they are not cut when the
  // log is destroyed. The slider must emit nothing after its log has gone out of scope, and a log
  // must not be copied, because the lambdas would go on filling the first one.
  explicit EventLog(CommonSlider& slider) {
    QObject::connect(&slider, &CommonSlider::KeyDown, [this](int key, int shift) {
      events.push_back("KeyDown " + std::to_string(key) + " " + std::to_string(shift));
    });
    QObject::connect(&slider, &CommonSlider::KeyUp, [this](int key, int shift) {
      events.push_back("KeyUp " + std::to_string(key) + " " + std::to_string(shift));
    });
    QObject::connect(&slider, &CommonSlider::MouseDown, [this](int button, int shift, double, double) {
      events.push_back("MouseDown " + std::to_string(button) + " " + std::to_string(shift));
    });
    QObject::connect(&slider, &CommonSlider::MouseUp, [this](int button, int shift, double, double) {
      events.push_back("MouseUp " + std::to_string(button) + " " + std::to_string(shift));
    });
    // Scroll and Change carry no value, so the log reads Value() while the signal is being sent.
    // "Scroll 49" therefore also shows that the slider had already moved when it reported the
    // scroll.
    QObject::connect(&slider, &CommonSlider::Scroll,
                     [this, &slider] { events.push_back("Scroll " + std::to_string(slider.Value())); });
    QObject::connect(&slider, &CommonSlider::Change,
                     [this, &slider] { events.push_back("Change " + std::to_string(slider.Value())); });
  }
  // Empties the log as it returns it, so each expectation sees only what happened since the last
  // call. Tests also call it for that alone, to drop the Change that their own SetValue produced.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
};

class CommonSliderTest : public qv::ui::testing::UiTest {
 protected:
  // Gives each test a shown form with a horizontal slider from 0 to 100, with steps of 1 and 10.
  // The numbers the tests expect rest on these steps.
  void SetUp() override {
    UiTest::SetUp();
    form.setObjectName("frmTest");
    form.resize(260, 260);
    slider = new CommonSlider(Qt::Horizontal, &form);
    slider->setObjectName("sldTest");
    slider->setGeometry(10, 10, 220, 30);
    slider->SetMin(0);
    slider->SetMax(100);
    slider->SetSmallChange(1);
    slider->SetLargeChange(10);
    form.show();
    slider->setFocus();
  }

  // Builds the event by hand and sends it synchronously, so the slider's value can be read on the
  // next line. The position is in the slider's own coordinates.
  void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
    // Qt's buttons() gives the state after the event: a release of the only button leaves none
    // held. A move has no button of its own but names the held one, so a move with LeftButton
    // reaches the slider as a left drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, slider->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      modifiers);
    QApplication::sendEvent(slider, &event);
  }
  // The release follows at once, without the event loop running in between, so a timed repeat
  // cannot start and a click moves the slider by one page at most.
  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    SendMouse(QEvent::MouseButtonPress, at, button, modifiers);
    SendMouse(QEvent::MouseButtonRelease, at, button, modifiers);
  }

  // The form owns the slider. Tests that put a second slider on the stack with this form as parent
  // are fine too: the local one is destroyed first and takes itself out of the form's children.
  QWidget form;
  CommonSlider* slider = nullptr;
};

TEST_F(CommonSliderTest, OwnKeysMoveUpAndPageUpTowardsMinAndStopAtTheEnds) {
  struct Case {
    Qt::Key key;
    int from;
    int to;
  } cases[] = {
      {Qt::Key_Up, 50, 49},       {Qt::Key_Left, 50, 49},     {Qt::Key_PageUp, 50, 40},  {Qt::Key_Down, 50, 51},
      {Qt::Key_Right, 50, 51},    {Qt::Key_PageDown, 50, 60}, {Qt::Key_Home, 50, 0},     {Qt::Key_End, 50, 100},
      {Qt::Key_PageUp, 4, 0},     {Qt::Key_Up, 0, 0},         {Qt::Key_PageDown, 95, 100}, {Qt::Key_Down, 100, 100},
  };
  for (const Case& c : cases) {
    // Each case starts from its own value, so no case depends on the one before. PageUp from 4
    // would give -6 and stops at 0; PageDown from 95 would give 105 and stops at 100.
    slider->SetValue(c.from);
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(slider->Value(), c.to) << QTest::toString(c.key) << " from " << c.from;
  }
  // The same on a vertical slider, whose Min is at the top.
  CommonSlider vertical(Qt::Vertical, &form);
  // Min and SmallChange stay unset here, so the expected values also depend on their defaults: 50
  // - 10 = 40 for PageUp, then 40 + 1 = 41 for Down.
  vertical.SetMax(100);
  vertical.SetLargeChange(10);
  vertical.SetValue(50);
  QTest::keyClick(&vertical, Qt::Key_PageUp);
  EXPECT_EQ(vertical.Value(), 40);
  QTest::keyClick(&vertical, Qt::Key_Down);
  EXPECT_EQ(vertical.Value(), 41);
}

TEST_F(CommonSliderTest, AKeyReportsKeyDownThenScrollThenChangeEvenAtTheEnd) {
  slider->SetValue(50);
  EventLog log(*slider);
  // QTest presses the modifier keys themselves before the key and releases them in reverse order
  // after it. Shift counts 1 and Control 2, so the state is 1, then 3 while both are down, and
  // falls back to 1 and 0 as they are released.
  QTest::keyClick(slider, Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier);
  // The shift keys are keys too.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"KeyDown 16 1", "KeyDown 17 3", "KeyDown 38 3", "Scroll 49",
                                                  "Change 49", "KeyUp 38 3", "KeyUp 17 1", "KeyUp 16 0"}));
  // At Min the slider does not move, yet reports the scroll (a pending
  // correction needs it) and no change.
  slider->SetValue(0);
  // Drops the "Change 0" that setting the value has just logged.
  log.Take();
  QTest::keyClick(slider, Qt::Key_PageUp);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"KeyDown 33 0", "Scroll 0", "KeyUp 33 0"}));
  // Other keys are only reported, and go on to the form.
  QTest::keyClick(slider, Qt::Key_A);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"KeyDown 65 0", "KeyUp 65 0"}));
  // The event is made by hand because its accepted flag is read afterwards. Qt offers an
  // unaccepted key to the parent, so false here means that neither the slider nor the plain form
  // took Return.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(slider, &enter);
  EXPECT_FALSE(enter.isAccepted());
  // One of the slider's own keys is accepted, which keeps it from travelling on to the form.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(slider, &up);
  EXPECT_TRUE(up.isAccepted());
}

TEST_F(CommonSliderTest, AHeldKeyRepeatsKeyDownButReportsKeyUpOnce) {
  slider->SetValue(50);
  EventLog log(*slider);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  // The last argument marks an auto-repeat. While a key is held, Qt can deliver pairs of release
  // and press with this mark; the slider must move on the repeated press but report no KeyUp for
  // the repeated release.
  QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
  QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  // In order: the real press moves 50 to 51, the repeated release is silent, the repeated press
  // moves 51 to 52, and only the real release gives KeyUp.
  for (QKeyEvent* event : {&press, &repeatRelease, &repeatPress, &release}) QApplication::sendEvent(slider, event);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"KeyDown 40 0", "Scroll 51", "Change 51", "KeyDown 40 0",
                                                  "Scroll 52", "Change 52", "KeyUp 40 0"}));
}

TEST_F(CommonSliderTest, HandlersThatMoveTheValueAreSeenByTheOwnMoveAndReportedOnce) {
  // A key-down handler that moves the slider: the own move starts from there.
  slider->SetValue(50);
  EventLog log(*slider);
  // The handler's SetValue reports its own Change 20. PageDown must read the value after the
  // handlers have run: it goes from 20 to 30, not from 50 to 60.
  auto keyDown = QObject::connect(slider, &CommonSlider::KeyDown, [&](int, int) { slider->SetValue(20); });
  QTest::keyClick(slider, Qt::Key_PageDown);
  // Without this the next key would be moved back to 20 before its own step.
  QObject::disconnect(keyDown);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"KeyDown 34 0", "Change 20", "Scroll 30", "Change 30",
                                                  "KeyUp 34 0"}));
  // A scroll handler that sets the value (as a correction does): one Change,
  // with the value set, from inside the handler.
  auto scroll = QObject::connect(slider, &CommonSlider::Scroll, [&] { slider->SetValue(slider->Value() + 2); });
  // Up takes 30 to 29. The log was connected before the handler, so it notes Scroll 29 first; then
  // the handler sets 29 + 2 = 31, which reports Change 31. The slider must notice that this change
  // is already reported and not send a second one.
  QTest::keyClick(slider, Qt::Key_Up);
  QObject::disconnect(scroll);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"KeyDown 38 0", "Scroll 29", "Change 31", "KeyUp 38 0"}));
  EXPECT_EQ(slider->Value(), 31);
}

TEST_F(CommonSliderTest, ValuesSetByCodeStayInRangeAndReportChangeOnlyWhenTheyMove) {
  EventLog log(*slider);
  slider->SetValue(70);
  // Setting the same value again reports nothing. The next two are clamped before they are
  // compared and reported, 500 to 100 and -3 to 0.
  slider->SetValue(70);
  slider->SetValue(500);
  slider->SetValue(-3);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Change 70", "Change 100", "Change 0"}));
  // A new range clamps the value silently; the next value set is reported
  // against the clamped one.
  slider->SetValue(80);
  log.Take();
  slider->SetMax(60);
  EXPECT_EQ(slider->Value(), 60);
  // A Min above Max pushes Max up with it: 70 against 60 makes both 70, and the value follows to
  // 70, still without a Change.
  slider->SetMin(70);
  EXPECT_EQ(slider->Max(), 70);
  EXPECT_EQ(slider->Value(), 70);
  EXPECT_TRUE(log.Take().empty());
  slider->SetMax(100);
  // Widening the range left the value at 70, so setting 80 is a real move and gives one Change.
  slider->SetValue(80);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Change 80"}));
  // Through the control tree, by the properties' names.
  qv::ui::ControlRef control = qv::ui::FindControl(&form, "sldTest");
  control.Set("Value", 90);
  control.Set("SelStart", 75);
  // A negative length is stored as 0, as the last check reads back.
  control.Set("SelLength", -5);
  EXPECT_EQ(control.Get("Value").toInt(), 90);
  EXPECT_EQ(control.Get("Min").toInt(), 70);
  EXPECT_EQ(control.Get("LargeChange").toInt(), 10);
  EXPECT_EQ(control.Get("SelStart").toInt(), 75);
  EXPECT_EQ(control.Get("SelLength").toInt(), 0);
}

TEST_F(CommonSliderTest, AClickBesideTheThumbPagesTowardsItAndTheRightButtonOnlyReports) {
  slider->SetValue(50);
  EventLog log(*slider);
  // Only the height of this rectangle is used below, so it stays usable after the thumb has moved
  // sideways.
  const QRect thumb = slider->ThumbRect();
  Click({slider->width() - 2, thumb.center().y()});
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"MouseDown 1 0", "Scroll 60", "Change 60", "MouseUp 1 0"}));
  Click({1, thumb.center().y()});
  EXPECT_EQ(slider->Value(), 50);
  log.Take();
  // The right button is reported as 2 with the Shift state 1, but does not page: there is no
  // Scroll and the value stays at 50.
  Click({slider->width() - 2, thumb.center().y()}, Qt::RightButton, Qt::ShiftModifier);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"MouseDown 2 1", "MouseUp 2 1"}));
  EXPECT_EQ(slider->Value(), 50);
  // Min is at the top of a vertical slider: a click below the thumb pages
  // towards Max.
  CommonSlider vertical(Qt::Vertical, &form);
  vertical.setGeometry(240, 10, 20, 240);
  vertical.SetMax(100);
  vertical.SetLargeChange(10);
  vertical.show();
  // Widget coordinates grow downwards, so a thumb centre above 30 in a slider 240 pixels high puts
  // the starting value at the top.
  EXPECT_LT(vertical.ThumbRect().center().y(), 30);
  // The press alone pages once, from 0 to 10, so no release is needed for the check.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 230), vertical.mapToGlobal(QPointF(10, 230)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&vertical, &press);
  EXPECT_EQ(vertical.Value(), 10);
}

TEST_F(CommonSliderTest, AHeldClickRepeatsUntilTheThumbReachesThePointer) {
  slider->SetValue(0);
  const QRect start = slider->ThumbRect();
  // A point about two and a half pages to the right of the thumb.
  slider->SetValue(25);
  // Lets the slider itself tell where the thumb stands at 25, instead of working out pixels from
  // the groove and thumb size.
  const QPoint target(slider->ThumbRect().center().x(), start.center().y());
  slider->SetValue(0);
  // Connected only now, so that the SetValue calls used for measuring are not in the log.
  EventLog log(*slider);
  SendMouse(QEvent::MouseButtonPress, target, Qt::LeftButton);
  EXPECT_EQ(slider->Value(), 10);
  // The repeats need the event loop, which WaitUntil runs. From 10 the slider pages to 20 and then
  // 30, where the thumb has reached the pointer at 25.
  EXPECT_TRUE(qv::ui::testing::WaitUntil([&] { return slider->Value() == 30; }, 3000));
  // Keeps the button down a while longer, so that a repeat running past the pointer would show up
  // as a further Scroll in the log.
  QTest::qWait(250);
  SendMouse(QEvent::MouseButtonRelease, target, Qt::LeftButton);
  EXPECT_EQ(slider->Value(), 30);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"MouseDown 1 0", "Scroll 10", "Change 10", "Scroll 20", "Change 20",
                                                  "Scroll 30", "Change 30", "MouseUp 1 0"}));
}

TEST_F(CommonSliderTest, ADragReportsScrollForEachMoveAndChangeOnRelease) {
  slider->SetValue(0);
  EventLog log(*slider);
  // A press on the thumb itself starts a drag and does not page, so the log has no Scroll between
  // MouseDown and the first move.
  const QPoint grip = slider->ThumbRect().center();
  SendMouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  SendMouse(QEvent::MouseMove, grip + QPoint(60, 0), Qt::LeftButton);
  const int first = slider->Value();
  SendMouse(QEvent::MouseMove, grip + QPoint(100, 3), Qt::LeftButton);
  const int second = slider->Value();
  // Same x as the move before, only 3 pixels higher. The value stays the same, so this move must
  // add no second Scroll.
  SendMouse(QEvent::MouseMove, grip + QPoint(100, 0), Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, grip + QPoint(100, 0), Qt::LeftButton);
  // The exact values depend on the groove and thumb size, so only their order is checked here.
  // That the two differ is what makes the expected list below meaningful.
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"MouseDown 1 0", "Scroll " + std::to_string(first),
                                      "Scroll " + std::to_string(second), "Change " + std::to_string(second),
                                      "MouseUp 1 0"}));
  // Dragged to the far end and beyond: Max.
  SendMouse(QEvent::MouseButtonPress, slider->ThumbRect().center(), Qt::LeftButton);
  // The pointer is outside the slider, yet the drag goes on and the value is held at Max.
  SendMouse(QEvent::MouseMove, {slider->width() + 50, 5}, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, {slider->width() + 50, 5}, Qt::LeftButton);
  EXPECT_EQ(slider->Value(), 100);
}

TEST_F(CommonSliderTest, TheSelectionRangeIsDrawnInTheGroove) {
  slider->SetValue(50);
  slider->SetSelStart(20);
  slider->SetSelLength(40);
  slider->SetSelectRange(true);
  CommonSlider vertical(Qt::Vertical, &form);
  vertical.setObjectName("vsbTest");
  vertical.setGeometry(240, 10, 20, 240);
  vertical.SetMax(100);
  vertical.SetValue(10);
  vertical.SetSelStart(50);
  // 50 + 200 lies beyond Max, so the band must end at 100.
  vertical.SetSelLength(200);  // drawn up to Max
  vertical.SetSelectRange(true);
  vertical.show();
  // The picture has the form's coordinates, hence the sliders' own offsets in the points below.
  // These match pixels only at a device pixel ratio of 1.
  const QImage shot = form.grab().toImage();
  const QColor highlight = slider->palette().color(QPalette::Active, QPalette::Highlight);
  const auto highlighted = [&](QPoint at) { return shot.pixelColor(at) == highlight; };
  const QRect thumb = slider->ThumbRect();
  const int y = slider->y() + thumb.center().y();
  // The band runs from 20 to 60: left of the thumb (at 50) it is drawn, left
  // of 20 not.
  EXPECT_TRUE(highlighted({slider->x() + thumb.left() - 3, y}));
  EXPECT_FALSE(highlighted({slider->x() + 4, y}));
  // 10 pixels above the lower end is close to Max, inside the band that starts at 50, and well
  // away from the thumb at 10.
  EXPECT_TRUE(highlighted({vertical.x() + 10, vertical.y() + 230}));
  EXPECT_FALSE(qv::ui::testing::Screenshot(&form, "common_slider").isEmpty());
}

TEST(VirtualKeysTest, QtKeysGiveThePlatformCodes) {
  using qv::ui::VirtualKeyCode;
  EXPECT_EQ(VirtualKeyCode(Qt::Key_PageUp), 33);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_PageDown), 34);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_End), 35);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Home), 36);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Up), 38);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Down), 40);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Return), 13);
  // The keypad's Enter shares its code with Return, whereas keypad digits and signs get codes of
  // their own, as 7 and minus show below.
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Enter, Qt::KeypadModifier), 13);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Escape), 27);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Q), 81);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_7), 55);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_7, Qt::KeypadModifier), 103);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Minus), 189);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Minus, Qt::KeypadModifier), 109);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_F1), 112);
  EXPECT_EQ(VirtualKeyCode(Qt::Key_F12), 123);
  // A key without a code gives 0.
  EXPECT_EQ(VirtualKeyCode(Qt::Key_Exclam), 0);
  // The state is a sum of bits: Shift 1, Control 2, Alt 4, so Shift with Alt is 5. The keypad
  // modifier adds nothing, as the next line shows.
  EXPECT_EQ(qv::ui::ShiftState(Qt::ShiftModifier | Qt::AltModifier), 5);
  EXPECT_EQ(qv::ui::ShiftState(Qt::ControlModifier | Qt::KeypadModifier), 2);
  // Buttons are added up in the same way: right 2 and middle 4 give 6.
  EXPECT_EQ(qv::ui::MouseButtonCode(Qt::RightButton | Qt::MiddleButton), 6);
}

}  // namespace
