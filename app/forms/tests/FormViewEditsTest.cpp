// The form window (FormView) over a form's controls, offscreen, as an
// operator types: every kind of edit of a text box reaches the form's code
// as the box's Change before the click that follows, and that click acts
// once, also when the box's lost focus lets pending events run; the editing
// keys pass a digits-only key filter.

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "FormView.h"
#include "SetupControls.h"
#include "UiTest.h"
#include "grabber/GrabberParams.h"

namespace {

using namespace qv::ui::testing;

// A form of one digits-only box and one button; its code notes what it
// saw, in order.
class EditForm : public FormView {
 public:
  EditForm() : FormView([] {}) {
    controls.Add("txtValue", -1, SetupControls::Kind::TextBox, {}, 150, 150, 1500, 360, "12");
    controls.Add("cmdGo", -1, SetupControls::Kind::Button, {}, 1800, 150, 1200, 360, "Go");
    controls.OnChange("txtValue", [this](int) { seen.push_back("change " + controls.Text("txtValue")); });
    controls.OnKeyPress("txtValue", [](int, int16_t key) { return KGRAB::KeyAsciiDigitsOnly(key); });
    controls.OnLostFocus("txtValue", [this](int) {
      seen.push_back("lost");
      QCoreApplication::processEvents();  // as a box that shows its value elsewhere does
    });
    controls.OnClick("cmdGo", [this](int) { seen.push_back("click " + controls.Text("txtValue")); });
    // Build waits for the constructor's body because controls is a member and does not exist yet
    // while the FormView base is constructed.
    Build(controls);
    Refresh();
    resize(240, 60);
  }
  SetupControls controls;
  std::vector<std::string> seen;
};

// Gives each test a freshly shown form, with its box and button looked up by control name. Both
// pointers belong to the form's widgets and are valid only while the form lives.
class FormViewEdits : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    form = std::make_unique<EditForm>();
    form->show();
    QApplication::setActiveWindow(form.get());
    box = FindAs<QLineEdit>(form.get(), "txtValue");
    button = FindAs<QPushButton>(form.get(), "cmdGo");
  }
  void TearDown() override {
    // The form goes first, while what UiTest::SetUp prepared is still there.
    form.reset();
    UiTest::TearDown();
  }
  // The click of a mouse on the button, its release already queued while
  // the press is handled (a busy window thread).
  void ClickWithQueuedRelease() {
    const QPoint centre = button->rect().center();
    // The release is queued before the press is sent, so the first code to process events receives
    // it. That can be the box's lost focus handler, in the middle of the press. postEvent takes
    // ownership of the event, hence the new.
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(centre),
                                                        QPointF(button->mapToGlobal(centre)), Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
  }
  int Clicks() const {
    int n = 0;
    // rfind from position 0 tests whether the entry starts with "click"; each match adds 1.
    for (const std::string& s : form->seen) n += s.rfind("click", 0) == 0;
    return n;
  }

  std::unique_ptr<EditForm> form;
  QLineEdit* box = nullptr;
  QPushButton* button = nullptr;
};

// Runs each edit on a box holding "12" with the cursor at its end, then clicks the button. The
// order in seen must end with the edit's Change, the lost focus and one click that reads the new
// text.
TEST_F(FormViewEdits, EveryKindOfEditIsTheBoxsChangeBeforeTheClickThatFollows) {
  // An edit's name for the failure trace, the action on the box, and the text it must leave.
  struct Case {
    const char* edit;
    std::function<void(QLineEdit*)> act;
    const char* text;
  };
  // Makes the action for a single key press, with or without modifiers.
  const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [k, m](QLineEdit* b) { QTest::keyClick(b, k, m); };
  };
  const Case cases[] = {
      {"a key", [](QLineEdit* b) { QTest::keyClicks(b, "3"); }, "123"},
      {"Backspace", key(Qt::Key_Backspace), "1"},
      {"Delete",
       [](QLineEdit* b) {
         // With the cursor before the "1", Delete removes it and leaves "2"; at the end there
         // would be nothing to delete.
         b->home(false);
         QTest::keyClick(b, Qt::Key_Delete);
       },
       "2"},
      {"the box emptied (Ctrl+A, Delete)",
       [](QLineEdit* b) {
         QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(b, Qt::Key_Delete);
       },
       ""},
      {"a cut (Ctrl+A, Ctrl+X)",
       [](QLineEdit* b) {
         QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(b, Qt::Key_X, Qt::ControlModifier);
       },
       ""},
      {"a paste (Ctrl+V)",
       [](QLineEdit* b) {
         // The paste lands at the cursor behind "12", which gives "1245".
         QApplication::clipboard()->setText("45");
         QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
       },
       "1245"},
      {"a selection typed over",
       [](QLineEdit* b) {
         b->end(false);
         // Shift+Left selects the "2", so the typed "9" replaces it: "19".
         QTest::keyClick(b, Qt::Key_Left, Qt::ShiftModifier);
         QTest::keyClicks(b, "9");
       },
       "19"},
      {"undo (Ctrl+Z)",
       [](QLineEdit* b) {
         // The text goes from "12" to "127" and back, so the last Change must report "12" again.
         QTest::keyClicks(b, "7");
         QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier);
       },
       "12"},
      {"a drop",
       [](QLineEdit* b) {
         // Dragged in from elsewhere and dropped behind the text.
         QMimeData data;
         // The events keep just a pointer to data, so it has to outlive all three of them.
         data.setText("6");
         // Two pixels from the right edge, well behind the short text, so the "6" is appended.
         const QPoint at(b->width() - 2, b->height() / 2);
         // Enter and move come before the drop, as in a real drag.
         QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(b, &enter);
         QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(b, &move);
         QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(b, &drop);
       },
       "126"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    // Restores the starting text left changed by the case before. This can itself run Change,
    // which is why seen is cleared later, just before the edit.
    form->controls.SetText("txtValue", "12");
    form->Refresh();
    // The click of the case before moved the focus to the button, so the box has to get it back
    // before it can lose it again.
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }));
    box->end(false);
    form->seen.clear();
    c.act(box);
    EXPECT_EQ(box->text().toStdString(), c.text);
    // Checked before the click, so the edit itself must have brought the text over, not the loss
    // of focus.
    EXPECT_EQ(form->controls.Text("txtValue"), c.text) << "the form's code has the box's text";
    ASSERT_FALSE(form->seen.empty()) << "no Change";
    EXPECT_EQ(form->seen.back(), std::string("change ") + c.text);
    ClickWithQueuedRelease();
    EXPECT_TRUE(WaitUntil([&] { return Clicks() == 1; }));
    // Lets anything still queued run, so that a second click would show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(Clicks(), 1) << "one click acts once";
    // At least a Change, the lost focus and the click; this also guards the index from the end
    // below.
    ASSERT_GE(form->seen.size(), 3u);
    EXPECT_EQ(form->seen[form->seen.size() - 2], "lost") << "the box's lost focus before the click";
    EXPECT_EQ(form->seen.back(), std::string("click ") + c.text);
  }
  // Counted over all the cases together.
  EXPECT_EQ(ui.Beeps(), 0) << "no editing key was refused by the digits-only filter";
}

TEST_F(FormViewEdits, TheDigitsOnlyFilterStillRefusesOtherCharacters) {
  box->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }));
  box->end(false);
  QTest::keyClicks(box, "a5");
  // The "a" is refused with one beep and the "5" is appended to "12".
  EXPECT_EQ(box->text(), "125");
  EXPECT_EQ(ui.Beeps(), 1);
  // Return on the focused button presses it, once.
  form->seen.clear();
  // Moving the focus may note a "lost" entry, which Clicks does not count.
  button->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return button->hasFocus(); }));
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(Clicks(), 1);
}

// Esc presses a form's Cancel, from wherever the focus is.
TEST(FormViewCancel, EscPressesTheFormsCancelButton) {
  // A form with a text box to hold the focus and a Cancel button that counts its clicks.
  class CancelForm : public FormView {
   public:
    CancelForm() : FormView([] {}) {
      controls.Add("txtName", -1, SetupControls::Kind::TextBox, {}, 150, 150, 1500, 360, "");
      controls.Add("cmdCancel", -1, SetupControls::Kind::Button, {}, 1800, 150, 1200, 360, "Cancel");
      controls.OnClick("cmdCancel", [this](int) { ++cancelled; });
      Build(controls);
      Refresh();
    }
    SetupControls controls;
    int cancelled = 0;
  } form;
  form.show();
  QApplication::setActiveWindow(&form);
  auto* box = FindAs<QLineEdit>(&form, "txtName");
  box->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }));
  // Sent to the text box, not to the button, so the press has to come about through the form.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(form.cancelled, 1);
}

}  // namespace
