// The widgets of a form's control tree: containers, names with an Index,
// finding a control again by key or by widget, and what the views share to
// show a control.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "CommonSlider.h"
#include "ControlRef.h"
#include "ControlWidgetTree.h"
#include "FormControls.h"

namespace {

using qv::ui::ControlWidgetTree;
using Kind = ControlWidgetTree::Kind;

TEST(ControlWidgetTreeTest, ControlsGoIntoTheirContainerAndAreFoundByKeyAndByWidget) {
  QWidget form;
  ControlWidgetTree tree(form);
  QWidget* frame = ControlWidgetTree::Make(Kind::Frame, tree.Container(""));
  tree.Add("fraMode", frame, "fraMode");
  QWidget* option = ControlWidgetTree::Make(Kind::Option, tree.Container("fraMode"));
  tree.Add("optMode(2)", option, "optMode", 2);
  // A container without a widget (a timer, a control not made) is the form.
  QWidget* orphan = ControlWidgetTree::Make(Kind::Button, tree.Container("tmrPoll"));
  tree.Add("cmdGo", orphan, "cmdGo");

  EXPECT_EQ(frame->parentWidget(), &form);
  EXPECT_EQ(option->parentWidget(), frame);
  EXPECT_EQ(orphan->parentWidget(), &form);
  EXPECT_NE(qobject_cast<QGroupBox*>(frame), nullptr);
  ASSERT_NE(qobject_cast<QRadioButton*>(option), nullptr);
  EXPECT_FALSE(qobject_cast<QRadioButton*>(option)->autoExclusive());  // the form's code selects

  // The form's code and the tests reach it by name and Index.
  const qv::ui::ControlRef found = qv::ui::FindControl(&form, "optMode", 2);
  ASSERT_TRUE(found.IsValid());
  EXPECT_EQ(found.Object(), option);
  EXPECT_FALSE(qv::ui::FindControl(&form, "optMode", 1).IsValid());

  EXPECT_EQ(tree.Widget("optMode(2)"), option);
  ASSERT_NE(tree.KeyOf(option), nullptr);
  EXPECT_EQ(*tree.KeyOf(option), "optMode(2)");
  EXPECT_EQ(tree.KeyOf(&form), nullptr);
  EXPECT_EQ(tree.Widget("optMode(1)"), nullptr);

  // A part stands for its control; a widget that is gone is no more found.
  auto part = std::make_unique<QObject>();
  tree.AddPart(part.get(), "fraMode");
  ASSERT_NE(tree.KeyOf(part.get()), nullptr);
  EXPECT_EQ(*tree.KeyOf(part.get()), "fraMode");
  delete orphan;
  EXPECT_EQ(tree.Widget("cmdGo"), nullptr);
}

TEST(ControlWidgetTreeTest, CaptionsGoWhereEachKindShowsThem) {
  QWidget form;
  auto* frame = static_cast<QGroupBox*>(ControlWidgetTree::Make(Kind::Frame, &form));
  auto* label = static_cast<QLabel*>(ControlWidgetTree::Make(Kind::Label, &form));
  auto* button = static_cast<QPushButton*>(ControlWidgetTree::Make(Kind::Button, &form));
  auto* edit = static_cast<QLineEdit*>(ControlWidgetTree::Make(Kind::TextBox, &form));
  ControlWidgetTree::SetCaption(frame, "Mode");
  ControlWidgetTree::SetCaption(label, "Exposure");
  ControlWidgetTree::SetCaption(button, "&OK");
  EXPECT_EQ(frame->title(), "Mode");
  EXPECT_EQ(label->text(), "Exposure");
  EXPECT_EQ(button->text(), "&OK");

  // The same text again leaves a text box as it is: the operator's cursor stays.
  ControlWidgetTree::SetCaption(edit, "1250");
  edit->setCursorPosition(2);
  ControlWidgetTree::SetCaption(edit, "1250");
  EXPECT_EQ(edit->cursorPosition(), 2);
  ControlWidgetTree::SetCaption(edit, "800");
  EXPECT_EQ(edit->text(), "800");
}

TEST(ControlWidgetTreeTest, SlidersPixelsColoursAndKeyCodes) {
  QWidget form;
  auto* slider = static_cast<qv::ui::CommonSlider*>(ControlWidgetTree::Make(Kind::VerticalSlider, &form));
  EXPECT_EQ(slider->orientation(), Qt::Vertical);
  ControlWidgetTree::SetSlider(*slider, 10, 200, 5, 50, 120);
  EXPECT_EQ(slider->Min(), 10);
  EXPECT_EQ(slider->Max(), 200);
  EXPECT_EQ(slider->SmallChange(), 5);
  EXPECT_EQ(slider->LargeChange(), 50);
  EXPECT_EQ(slider->Value(), 120);

  // 15 twips a pixel, whole pixels.
  EXPECT_EQ(ControlWidgetTree::Pixels(1500, 29, 4815, 14), QRect(100, 1, 321, 0));

  // 0x00BBGGRR; the high bit names a system colour.
  EXPECT_EQ(ControlWidgetTree::Colour(0x00336699u), QColor(0x99, 0x66, 0x33));
  EXPECT_TRUE(ControlWidgetTree::SystemColour(0x80000005u));
  EXPECT_FALSE(ControlWidgetTree::SystemColour(0x00FFFFFFu));

  struct Case {
    int key;
    QString text;
    int16_t ascii;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  };
  const Case cases[] = {
      {Qt::Key_Return, "\r", 13}, {Qt::Key_Enter, "\r", 13}, {Qt::Key_Backspace, "\b", 8},
      {Qt::Key_A, "a", 97},       {Qt::Key_Adiaeresis, QString(QChar(0xE4)), 0xE4},
      {Qt::Key_Left, "", 0},      {Qt::Key_unknown, QString(QChar(0x20AC)), 0},
      {Qt::Key_Tab, "\t", 0},     {Qt::Key_Backtab, "", 0},
      {Qt::Key_Escape, "\x1b", 27},
      // The editing keys come as control characters and reach no key filter.
      {Qt::Key_A, "\x01", 0, Qt::ControlModifier}, {Qt::Key_C, "\x03", 0, Qt::ControlModifier},
      {Qt::Key_V, "\x16", 0, Qt::ControlModifier}, {Qt::Key_X, "\x18", 0, Qt::ControlModifier},
      {Qt::Key_Z, "\x1a", 0, Qt::ControlModifier}, {Qt::Key_Delete, "\x7f", 0},
      {Qt::Key_A, "a", 0, Qt::ControlModifier},  // as a test tool sends the chord
      {Qt::Key_At, "@", '@', Qt::ControlModifier | Qt::AltModifier},  // AltGr
  };
  for (const Case& c : cases) {
    const QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
    EXPECT_EQ(qv::ui::KeyAscii(press), c.ascii) << "key " << c.key;
  }
}

}  // namespace
