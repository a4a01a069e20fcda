// The owner rule of the windows (owned windows of the dialog type, the
// window a box answers), the placement kept on the screen, and Qt's own
// texts in the program's language.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "StyledMessageBox.h"
#include "UiApplication.h"
#include "UiServices.h"
#include "UiTest.h"
#include "WindowOwner.h"

namespace {

using qv::ui::testing::WaitUntil;

struct AreaCase {
  const char* what;
  QRect frame;
  QPoint expected;
};

TEST(WindowPlacementTest, AFrameIsMovedIntoTheAreaAsFarAsItReachesOut) {
  const QRect area(0, 0, 1600, 1200);
  const AreaCase cases[] = {
      {"inside: unchanged", {100, 200, 400, 300}, {100, 200}},
      // The endurance test window (1072 px) placed by its number beside an
      // 823 px main window in the middle of the screen: 406 px left of it.
      {"left of the area", {388 - 406, 427, 1072, 700}, {0, 427}},
      {"past the right edge", {1400, 100, 400, 300}, {1200, 100}},
      {"past the bottom edge", {100, 1000, 400, 300}, {100, 900}},
      {"above the area", {100, -50, 400, 300}, {100, 0}},
      {"wider and higher than the area", {300, 300, 1700, 1300}, {0, 0}},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qv::ui::FrameOnArea(c.frame, area), c.expected);
  }
  // An area that does not start at 0 (a second screen, a panel on the left).
  EXPECT_EQ(qv::ui::FrameOnArea({1500, 20, 400, 300}, {1600, 30, 1280, 1024}), QPoint(1600, 30));
  EXPECT_EQ(qv::ui::FrameOnArea({2800, 900, 400, 300}, {1600, 30, 1280, 1024}), QPoint(2480, 754));
}

TEST(WindowPlacementTest, APlacedWindowLiesInTheAvailableAreaOfItsScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  window.resize(area.width() / 2, area.height() / 2);
  qv::ui::PlaceWindow(window, QPoint(area.left() - 57, area.top() + 10));
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(area.left(), area.top() + 10));
  qv::ui::PlaceWindow(window, QPoint(area.right() - 10, area.bottom() - 10));
  EXPECT_TRUE(area.contains(window.frameGeometry())) << window.frameGeometry().x() << "," << window.frameGeometry().y();
  qv::ui::PlaceWindow(window, QPoint(area.left() + 20, area.top() + 30));
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(area.left() + 20, area.top() + 30));
}

TEST(WindowOwnerTest, AnOwnedWindowIsADialogOfItsOwnerThatKeepsItsHintsAndPlace) {
  QWidget owner;
  owner.setObjectName("owner");
  owner.show();
  QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  window.move(120, 80);
  qv::ui::SetOwner(window, &owner);
  window.show();
  EXPECT_EQ(window.parentWidget(), &owner);
  EXPECT_TRUE(window.isWindow());
  // The window system keeps a transient window above its owner; Qt marks
  // only the dialog-like types so (a plain Qt::Window child is not).
  EXPECT_EQ(window.windowType(), Qt::Dialog);
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window.pos(), QPoint(120, 80));
  ASSERT_NE(window.windowHandle(), nullptr);
  EXPECT_EQ(window.windowHandle()->transientParent(), owner.windowHandle());
  // Owned again by the same owner, or by no one: nothing changes.
  qv::ui::SetOwner(window, &owner);
  qv::ui::SetOwner(window, nullptr);
  EXPECT_EQ(window.parentWidget(), &owner);
  EXPECT_TRUE(window.isVisible());
}

TEST(WindowOwnerTest, ABoxAnswersTheActiveWindowElseTheFallback) {
  QWidget fallback;
  QWidget dialog;
  dialog.setObjectName("dialog");
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dialog; }));
  EXPECT_EQ(qv::ui::AnsweredWindow(&fallback), &dialog);
  dialog.hide();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == nullptr; }));
  EXPECT_EQ(qv::ui::AnsweredWindow(&fallback), &fallback);
}

// A box or common dialog asked for without an owner belongs to the window
// the operator works in, so that this window comes back on top after it.
TEST(WindowOwnerTest, ABoxAskedForWithoutAnOwnerBelongsToTheActiveWindow) {
  QWidget dialog;
  dialog.setObjectName("dialog");
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dialog; }));
  QWidget* ownerSeen = nullptr;
  const auto closeTheBox = [&ownerSeen] {
    QTimer::singleShot(0, [&ownerSeen] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      ownerSeen = box->parentWidget();
      box->reject();
    });
  };
  qv::ui::UiServices& services = qv::ui::Ui();
  closeTheBox();
  services.MessageBox(nullptr, "text", "title", 0);
  EXPECT_EQ(ownerSeen, &dialog) << "message box";
  ownerSeen = nullptr;
  dialog.activateWindow();  // back from the box
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dialog; }));
  closeTheBox();
  QColor chosen;
  services.GetColor(nullptr, QColor(1, 2, 3), chosen);
  EXPECT_EQ(ownerSeen, &dialog) << "colour dialog";
  QWidget other;
  ownerSeen = nullptr;
  closeTheBox();
  services.MessageBox(&other, "text", "title", 0);
  EXPECT_EQ(ownerSeen, &other) << "the owner asked for";
}

TEST(StandardTextsTest, TheBoxesButtonsSpeakTheProgramsLanguage) {
  const auto texts = [] {
    qv::ui::StyledMessageBox box(nullptr, "text", "title", 3);  // Yes, No, Cancel
    QStringList shown;
    for (int result : {6, 7, 2}) shown << box.ButtonFor(result)->text();
    return shown;
  };
  ASSERT_TRUE(qv::ui::UseStandardTexts(QLocale::German));
  EXPECT_EQ(texts(), (QStringList{"&Ja", "&Nein", "Abbrechen"}));
  ASSERT_TRUE(qv::ui::UseStandardTexts(QLocale::English));
  EXPECT_EQ(texts(), (QStringList{"&Yes", "&No", "Cancel"}));
}

}  // namespace
