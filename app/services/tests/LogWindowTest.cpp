#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QTest>

#include "AppState.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "log/LogWindowView.h"
#include "log/WriteLog.h"
#include "testing/ServicesFixture.h"

namespace {

using LogWindowTest = ServicesFixture;

TEST_F(LogWindowTest, CopiesCutsAndClearsByTheListsKeys) {
  App().gstrMainTitle = "Tachyra";
  LogWindowForm form;
  form.Show(nullptr);
  QWidget* window = form.Widget();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Tachyra Show Logs");
  EXPECT_TRUE(App().gbolLogFormLoaded);
  for (const char* text : {"first", "second", "third"}) modWritelog::WriteLog(text, 0, "", 0);
  auto* list = qv::ui::testing::FindAs<QListWidget>(window, "lstLog");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentRow(), 2);  // the newest line is selected

  list->setCurrentRow(0);
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "0,000  first");
  list->setCurrentRow(1);
  QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "0,000  second");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(App().frmLog.Lines().size(), 2u);
  EXPECT_EQ(list->item(1)->text(), "0,000  third");

  QGuiApplication::clipboard()->clear();
  list->setCurrentRow(1);
  QRect rect = list->visualItemRect(list->item(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "0,000  third");

  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmLog").isEmpty());
  QTest::keyClick(list, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(App().frmLog.Lines().empty());

  modWritelog::WriteLog("again", 0, "", 0);
  form.Unload();
  EXPECT_FALSE(App().gbolLogFormLoaded);
  modWritelog::WriteLog("while unloaded", 0, "", 0);
  form.Show(nullptr);
  EXPECT_EQ(qv::ui::testing::FindAs<QListWidget>(form.Widget(), "lstLog")->count(), 0);  // the lines went with it
}

TEST_F(LogWindowTest, UnwritableLogFileIsReportedAndRetried) {
  App().gstrMsgTitle = "Tachyra";
  WriteFile(root / "plain", "x");
  std::string file = (root / "plain" / "qktest.log").string();
  ExpectBox(QString::fromStdString("Not a directory while opening " + file), 1);
  EXPECT_EQ(modWritelog::WriteLog("lost", 0, file, 1000), "0,000  lost");
  ExpectBox(QString::fromStdString("Not a directory while opening " + file), 1);
  modWritelog::WriteLog("lost again", 0, file, 1000);
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[0].title, "Tachyra");
  EXPECT_EQ(ui.Boxes()[0].style, 0u);
}

TEST_F(LogWindowTest, ErrorBreakShowsFlaggedLinesOnly) {
  App().gLogFlags = FLAG_ERROR_BREAK;
  KGRAB::WriteLogEntry("quiet", 0, 0, "", 0);
  ExpectBox("0,000  (012) loud", 1);
  KGRAB::WriteLogEntry("loud", 0, 12, "", 1);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].title, "");
  App().gLogFlags = 0;
  KGRAB::WriteLogEntry("no break", 0, 0, "", 1);
  EXPECT_EQ(ui.Boxes().size(), 1u);
}

}  // namespace
