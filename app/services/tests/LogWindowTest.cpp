/*
 * Drives the log window through a real list widget and real log files. Lines enter through
 * WriteLog or WriteLogEntry and are checked in the widget and in App().frmLog.Lines(), which have
 * to agree after an edit. Message boxes are announced with ExpectBox before the call that raises
 * them and counted in ui.Boxes() afterwards, so the counts add up over one test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QTest>

#include <filesystem>

#include "AppState.h"
#include "ini/IniFile.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "log/LogWindowView.h"
#include "log/WriteLog.h"
#include "testing/ServicesFixture.h"

namespace {

namespace fs = std::filesystem;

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
  // Both the widget and the stored lines must lose the cut row: with "second" gone, "third" moves
  // up from row 2 to row 1.
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(App().frmLog.Lines().size(), 2u);
  EXPECT_EQ(list->item(1)->text(), "0,000  third");

  // The clipboard still holds "second" from the cut. Emptying it makes sure that the text found
  // below comes from the double click.
  QGuiApplication::clipboard()->clear();
  list->setCurrentRow(1);
  // visualItemRect gives viewport coordinates, so the mouse events must go to the viewport and not
  // to the list itself.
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

// A log that cannot be written: one box that names the file and the reason;
// the lines then reach the window alone, and a settings file of the same
// folder adds no box, until a write succeeds again.
TEST_F(LogWindowTest, UnwritableLogFileIsReportedOnceUntilItTakesALineAgain) {
  App().gstrMsgTitle = "Tachyra";
  const fs::path folder = root / "plain";
  // A plain file stands where the folder should be, so opening anything below it fails with "Not a
  // directory", whatever rights the user running the test has.
  WriteFile(folder, "x");
  const std::string file = (folder / "qktest.log").string();
  App().gstrLogFile = file;
  LogWindowForm form;
  form.Show(nullptr);
  ExpectBox(QString::fromStdString("Not a directory while opening " + file), 1);
  // The formatted line is returned even though the file refused it.
  EXPECT_EQ(modWritelog::WriteLog("lost", 0, file, 1000), "0,000  lost");
  for (int i = 0; i < 50; ++i) modWritelog::WriteLog("lost again", 0, file, 1000);
  // The settings file shares the folder whose failure was already told, so its refusal is only
  // logged. That makes 1 + 50 + 1 = 52 lines.
  EXPECT_FALSE(IniFile::WriteIniString("S", "K", "v", (folder / "settings.ini").string()));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].title, "Tachyra");
  EXPECT_EQ(ui.Boxes()[0].style, 0u);
  // Every line, the settings file's refusal among them, is in the window.
  EXPECT_EQ(App().frmLog.Lines().size(), 52u);
  EXPECT_NE(App().frmLog.Lines().back().find("could not write [S] K"), std::string::npos);
  // The folder is made: the next line is written, no box.
  fs::remove(folder);
  fs::create_directory(folder);
  // This successful write ends the silence for the folder; without it the failure below would
  // raise no second box.
  modWritelog::WriteLog("kept", 0, file, 1000);
  EXPECT_EQ(ui.Boxes().size(), 1u);
  EXPECT_NE(ReadFile(file).find("kept"), std::string::npos);
  // It fails again: one box again.
  fs::remove_all(folder);
  WriteFile(folder, "x");
  ExpectBox(QString::fromStdString("Not a directory while opening " + file), 1);
  modWritelog::WriteLog("lost once more", 0, file, 1000);
  modWritelog::WriteLog("and again", 0, file, 1000);
  EXPECT_EQ(ui.Boxes().size(), 2u);
  form.Unload();
}

TEST_F(LogWindowTest, ErrorBreakShowsFlaggedLinesOnly) {
  // A box needs both the flag here and a last argument of 1: "quiet" lacks the argument, "no
  // break" lacks the flag.
  App().gLogFlags = FLAG_ERROR_BREAK;
  KGRAB::WriteLogEntry("quiet", 0, 0, "", 0);
  // The error number is padded to three digits, 12 giving (012).
  ExpectBox("0,000  (012) loud", 1);
  KGRAB::WriteLogEntry("loud", 0, 12, "", 1);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].title, "");
  App().gLogFlags = 0;
  KGRAB::WriteLogEntry("no break", 0, 0, "", 1);
  EXPECT_EQ(ui.Boxes().size(), 1u);
}

}  // namespace
