// The size rule of the form windows on a small screen: a form larger than
// the available area gets the area, and its content scrolls.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <memory>

#include "ScreenFit.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::Screenshot;
using qv::ui::testing::WaitUntil;

struct FitCase {
  const char* what;
  QSize content;
  QSize expected;
};

// A frame of 10 x 30 px on an area of 1024 x 738 px (a screen of 1024 x 768
// less a 30 px panel).
TEST(ScreenFitTest, ASideLargerThanTheAreaIsCutToWhatLeavesTheFrameInside) {
  const QSize frame(10, 30);
  const QSize area(1024, 738);
  const FitCase cases[] = {
      {"fits: unchanged", {600, 400}, {600, 400}},
      {"fits exactly", {1014, 708}, {1014, 708}},
      {"the dead-pixel form, 807 px tall", {560, 807}, {560, 708}},
      {"the endurance form, 1072 px wide", {1072, 700}, {1014, 700}},
      {"both sides", {1200, 900}, {1014, 708}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qv::ui::SizeOnArea(c.content, frame, area), c.expected);
  }
  EXPECT_EQ(qv::ui::SizeOnArea({500, 500}, {10, 30}, {5, 5}), QSize(1, 1)) << "never below one pixel";
}

// A window whose controls reach past the screen: it fits the screen, its
// controls keep their places in a canvas that scrolls, and the one at the
// bottom right corner comes into sight when the view is scrolled there.
TEST(ScreenFitTest, AFormLargerThanTheScreenScrollsItsControls) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
  auto* first = new QCheckBox(QStringLiteral("first"), window.get());
  first->setObjectName(QStringLiteral("chkFirst"));
  first->setGeometry(10, 10, 120, 20);
  auto* hidden = new QLabel(QStringLiteral("hidden"), window.get());
  hidden->setObjectName(QStringLiteral("lblHidden"));
  hidden->hide();
  auto* last = new QPushButton(QStringLiteral("last"), window.get());
  last->setObjectName(QStringLiteral("cmdLast"));
  const QSize content(area.width() + 200, area.height() + 100);
  last->setGeometry(content.width() - 90, content.height() - 30, 80, 25);
  qv::ui::ResizeOnScreen(*window, content);
  window->show();
  ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));

  EXPECT_LE(window->frameGeometry().width(), area.width());
  EXPECT_LE(window->frameGeometry().height(), area.height());
  QWidget* canvas = qv::ui::ScrollCanvas(*window);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->size(), content);
  EXPECT_EQ(last->parentWidget(), canvas);
  EXPECT_EQ(last->geometry(), QRect(content.width() - 90, content.height() - 30, 80, 25)) << "its place kept";
  EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("cmdLast")), last) << "still found by its name";
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(hidden->isHidden()) << "a hidden control stays hidden";

  auto* scroll = window->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->geometry(), window->rect()) << "the scroll area fills the window";
  // The scroll bars show once the window has run its messages.
  EXPECT_TRUE(WaitUntil([&] {
    return scroll->horizontalScrollBar()->isVisible() && scroll->verticalScrollBar()->isVisible();
  }));
  scroll->ensureWidgetVisible(last);
  const QRect seen(scroll->viewport()->mapTo(window.get(), QPoint(0, 0)), scroll->viewport()->size());
  EXPECT_TRUE(seen.contains(QRect(last->mapTo(window.get(), QPoint(0, 0)), last->size())));
  Screenshot(window.get(), "screenfit_scrolled_form");

  // A control made later on the window joins the canvas at the next resize.
  auto* later = new QLabel(QStringLiteral("later"), window.get());
  later->setGeometry(30, 40, 60, 20);
  later->show();
  qv::ui::ResizeOnScreen(*window, content);
  EXPECT_EQ(later->parentWidget(), canvas);
  EXPECT_EQ(later->geometry(), QRect(30, 40, 60, 20));
}

// A form cut in its height only scrolls up and down: its width takes the
// scroll bar besides its content.
TEST(ScreenFitTest, AFormCutInOneSideScrollsAlongThatSideOnly) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
  auto* button = new QPushButton(QStringLiteral("ok"), window.get());
  button->setGeometry(10, 10, 80, 25);
  qv::ui::ResizeOnScreen(*window, QSize(600, area.height() + 50));
  window->show();
  auto* scroll = window->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return scroll->verticalScrollBar()->isVisible(); }));
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  EXPECT_GT(window->width(), 600);
}

TEST(ScreenFitTest, AFormThatFitsKeepsItsSizeAndItsControls) {
  auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
  auto* button = new QPushButton(QStringLiteral("ok"), window.get());
  button->setGeometry(10, 10, 80, 25);
  qv::ui::ResizeOnScreen(*window, QSize(400, 300));
  EXPECT_EQ(window->size(), QSize(400, 300));
  EXPECT_EQ(qv::ui::ScrollCanvas(*window), nullptr);
  EXPECT_EQ(button->parentWidget(), window.get());
}

}  // namespace
