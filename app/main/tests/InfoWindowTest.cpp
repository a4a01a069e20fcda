// The information window offscreen: its texts, its place beside the main
// window, its tool tip, the progress count, and the command-line switches
// that keep it off the screen.

#include <gtest/gtest.h>

#include <QLabel>

#include "AppState.h"
#include "CamState.h"
#include "UiTest.h"
#include "defaults/StatusIndicators.h"
#include "neighbours/Neighbours.h"
#include "testing/ServicesFixture.h"
#include "testing/VirtualWaitService.h"
#include "texts/LanguageFile.h"
#include "window/frmMain.h"

using namespace qv::ui::testing;

namespace {

class InfoWindowTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    ResetCamState();
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    Neighbours n;
    n.main = &form;
    InstallNeighbours(n);
    form.Load();
    form.Show(nullptr);
    form.Widget()->move(40, 30);
  }
  void TearDown() override {
    form.Info().Unload();
    form.Unload();
    ResetCamState();
    ServicesFixture::TearDown();
  }
  QWidget* ShowInfo() {
    frmInfo& info = form.Info();
    info.Load();
    info.Model()("LBLiNFO").caption = LangText(3);
    info.Model()("lblVersion").caption = "Version: 1.0.0";
    info.Sync();
    info.Show(&form);
    return info.Widget();
  }
  VirtualWaitService waits;
  frmMain form;
};

TEST_F(InfoWindowTest, TextsPlaceAndToolTip) {
  QWidget* window = ShowInfo();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Text(window, "lblDescription").toStdString(), LangText(149));
  EXPECT_EQ(Text(window, "lblProductName").toStdString(), LangText(164));
  EXPECT_EQ(Text(window, "lblWarning").toStdString(), LangText(166));
  EXPECT_EQ(Text(window, "lblDescription"), "Control software for high-speed digital video cameras");
  EXPECT_EQ(FindAs<QLabel>(window, "LBLiNFO")->toolTip().toStdString(), App().gaToolTipText.at(29));
  EXPECT_FALSE(FindAs<QLabel>(window, "lblErrorMsg")->isVisible());
  // Place 10: right edge of the main window less its width, 360 and 1000
  // twips; 400 twips below the main window's top (the window's frame,
  // which comes with the show, is not in the width it was placed by).
  frmInfo& info = form.Info();
  EXPECT_NEAR(info.Left(), form.Left() + form.Width() - info.Width() - 360 - 1000, 75);
  EXPECT_NEAR(info.Top(), form.Top() + 400, 15);
  // The connection's progress steps count in lblCountDown.
  CamControl::StepProgress(-1, -1);
  CamControl::StepProgress(-1, 0);
  EXPECT_EQ(Text(window, "lblCountDown").trimmed(), "2");
  EXPECT_FALSE(Screenshot(window, "frmInfo").isEmpty());
}

TEST_F(InfoWindowTest, NeverShownWhenTheCommandLineHidesTheMainWindow) {
  for (const bool minimized : {false, true}) {
    SCOPED_TRACE(minimized);
    App().gbolFormNonVisible = minimized ? 0 : -1;
    App().gbolFormMinimized = minimized ? -1 : 0;
    form.Info().Unload();
    QWidget* window = ShowInfo();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(form.Info().Left(), 0) << "not placed";
    CamControl::StepProgress(-1, -1);
    EXPECT_EQ(Text(window, "lblCountDown"), "") << "nor the progress count";
  }
}

}  // namespace
