// The keys every window answers as the desktop's do: Return on a focused
// push button presses it, Return elsewhere the window's default button,
// Esc presses the window's cancel button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "DesktopKeys.h"

namespace {

class DesktopKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::ui::UseDesktopKeys();
    qv::ui::UseDesktopKeys();  // once, however often asked
    go = new QPushButton("Go", &window);
    box = new QLineEdit(&window);
    cancel = new QPushButton("Cancel", &window);
    box->move(0, 40);
    cancel->move(0, 80);
    QObject::connect(go, &QPushButton::clicked, [this] { ++goClicks; });
    QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancelClicks; });
    window.show();
    QApplication::setActiveWindow(&window);
  }
  // Gives `widget` the focus; false when it did not get it.
  bool Focus(QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([widget] { return widget->hasFocus(); });
  }

  QWidget window;
  QPushButton* go = nullptr;
  QLineEdit* box = nullptr;
  QPushButton* cancel = nullptr;
  int goClicks = 0, cancelClicks = 0;
};

TEST_F(DesktopKeysTest, ReturnPressesTheFocusedButtonOnceAsSpaceDoes) {
  ASSERT_TRUE(Focus(go));
  QTest::keyClick(go, Qt::Key_Return);
  EXPECT_EQ(goClicks, 1);
  QTest::keyClick(go, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(goClicks, 2);
  QTest::keyClick(go, Qt::Key_Space);
  EXPECT_EQ(goClicks, 3);
  QTest::keyClick(go, Qt::Key_Return, Qt::ControlModifier);  // a chord is no press
  EXPECT_EQ(goClicks, 3);

  // Return in a box is the box's: no button is pressed.
  ASSERT_TRUE(Focus(box));
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(goClicks, 3);
  EXPECT_EQ(cancelClicks, 0);
}

TEST_F(DesktopKeysTest, EscPressesTheWindowsCancelButtonWhileItCanBePressed) {
  ASSERT_TRUE(Focus(box));
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(cancelClicks, 0) << "a window without a cancel button keeps its Esc";

  qv::ui::MarkCancelButton(*cancel);
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(cancelClicks, 1);
  ASSERT_TRUE(Focus(go));
  QTest::keyClick(go, Qt::Key_Escape);
  EXPECT_EQ(cancelClicks, 2);
  EXPECT_EQ(goClicks, 0);

  cancel->setEnabled(false);
  QTest::keyClick(go, Qt::Key_Escape);
  cancel->setEnabled(true);
  cancel->hide();
  QTest::keyClick(go, Qt::Key_Escape);
  EXPECT_EQ(cancelClicks, 2) << "a disabled or hidden cancel button is not pressed";
}

// A window whose one-line box hands what it holds to its code as it is
// edited: Return there presses the default button with the edit already
// taken; a multi-line box keeps its Return; a focused button is pressed
// itself.
TEST_F(DesktopKeysTest, ReturnWhereNoButtonHasTheFocusPressesTheDefaultButton) {
  auto* notes = new QPlainTextEdit(&window);
  notes->move(0, 120);
  notes->show();
  std::vector<std::string> seen;
  QObject::connect(box, &QLineEdit::textEdited, [&](const QString& text) { seen.push_back("edit " + text.toStdString()); });
  QObject::connect(go, &QPushButton::clicked, [&] { seen.push_back("go " + box->text().toStdString()); });
  ASSERT_TRUE(Focus(box));
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(goClicks, 0) << "a window without a default button: Return stays the box's";

  qv::ui::MarkDefaultButton(*go);
  EXPECT_TRUE(go->isDefault());
  QTest::keyClicks(box, "7");
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(seen, (std::vector<std::string>{"edit 7", "go 7", "go 7"}));
  QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(goClicks, 2) << "a chord is no press";

  ASSERT_TRUE(Focus(notes));
  QTest::keyClick(notes, Qt::Key_Return);
  EXPECT_EQ(goClicks, 2) << "a multi-line box keeps its Return";
  EXPECT_EQ(notes->toPlainText(), "\n");

  ASSERT_TRUE(Focus(cancel));
  QTest::keyClick(cancel, Qt::Key_Return);
  EXPECT_EQ(cancelClicks, 1);
  EXPECT_EQ(goClicks, 2) << "a focused button is pressed in place of the default";

  go->setEnabled(false);
  ASSERT_TRUE(Focus(box));
  QTest::keyClick(box, Qt::Key_Return);
  go->setEnabled(true);
  go->hide();
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(goClicks, 2) << "a disabled or hidden default button is not pressed";
}

}  // namespace
