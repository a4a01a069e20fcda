// The factory-profile form against emulated cameras on virtual time: the
// waits, the polls, the progress bar and the refusals.

#include <gtest/gtest.h>

#include "CameraSetupFixture.h"
#include "FactoryDefaultView.h"
#include "FormControls.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::Screenshot;

// Keeps one form for each test and closes it before the camera session ends. Tests press its
// buttons or call its model, then judge by three records: the commands at the camera, the log
// lines and the values the progress bar has shown.
class FactoryDefaultTest : public CameraSetupFixture {
 protected:
  void TearDown() override {
    factory.Unload();
    CameraSetupFixture::TearDown();
  }
  FactoryDefault& Model() { return *factory.Model(); }
  QWidget* Open() {
    factory.Show(nullptr);
    return factory.Widget();
  }
  // Virtual time, so the long waits in these tests cost no real time and can be measured.
  int64_t NowMs() { return clock->Now() / nvi::kNsPerMs; }
  // Compares beginnings only, because a command may carry a value after its letters.
  bool Sent(const nvi::EmuCameraMark& mark, const std::string& prefix) {
    for (const std::string& text : Commands(mark))
      if (text.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // The resting state that the form must return to by every way out, whether success, failure or
  // refusal.
  void ExpectIdle() {
    EXPECT_TRUE(Model().c("cmdSetDefault").enabled);
    EXPECT_TRUE(Model().c("cmdStorePermanent").enabled);
    EXPECT_TRUE(Model().c("cmdClose").visible);
    EXPECT_FALSE(Model().c("pgbFactoryDefault").visible);
  }

  FactoryDefaultForm factory;
};

TEST_F(FactoryDefaultTest, AWaitOf3000MsIsTwelveRoundsAndTheBarStartsAgainAfterTen) {
  Camera("2");
  QWidget* w = Open();
  EXPECT_EQ(Model().c("pgbFactoryDefault").max, 10);
  ExpectIdle();
  // Rounds last 250 ms and a started one counts in full: 3000 / 250 is 12, and 3001 needs a 13th.
  // For 12 rounds the bar shows 1 to 10, then 1 and 2, and a last step to 3 for the success.
  for (const auto& [wait, rounds] : {std::pair{3000, 12}, std::pair{3001, 13}}) {
    SCOPED_TRACE(wait);
    Model().c.SetValue("pgbFactoryDefault", 0);
    Model().progressShown.clear();
    const int64_t start = NowMs();
    EXPECT_EQ(Model().Send2CameraWaitReady(REQ_SET_TIMING, wait, false), 0);
    // The rounds, and one more step for the request's success.
    ASSERT_EQ(static_cast<int>(Model().progressShown.size()), rounds + 1);
    EXPECT_EQ(Model().progressShown[9], 10);
    EXPECT_EQ(Model().progressShown[10], 1) << "back to the start after Max";
    EXPECT_GE(NowMs() - start, rounds * 250);
    // The upper limit leaves one round and a second for the request itself, so a wait that runs on
    // too long fails too.
    EXPECT_LT(NowMs() - start, (rounds + 1) * 250 + 1000);
  }
  // The bar as it shows during a wait.
  Model().c.SetVisible("pgbFactoryDefault", true);
  Model().c.SetVisible("cmdClose", false);
  Model().c.SetValue("pgbFactoryDefault", 4);
  static_cast<FactoryDefaultView*>(w)->Refresh();
  EXPECT_FALSE(Screenshot(w, "frmFactoryDefault_waiting").isEmpty());
}

TEST_F(FactoryDefaultTest, StoringWaitsForTheCameraToAnswerAgain) {
  nvi::EmuCameraRow row = *nvi::EmuCameraModel::Find("2");
  // Deaf after ":pc" until the third poll: the polls come about 500 ms
  // apart (the 250 ms pause and the read's own wait for 34 characters).
  row.busyMs = 1500;
  Camera(row);
  Open();
  const nvi::EmuCameraMark mark = camera->Mark();
  ASSERT_TRUE(qv::ui::testing::Press(factory.Widget(), "cmdStorePermanent"));
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_TRUE(Sent(mark, ":pc"));
  EXPECT_EQ(Model().progressShown, std::vector<int32_t>({1, 2, 3, 4, 5})) << "answered at the third poll";
  // The settings in the camera's permanent store must equal those in force, not merely have been
  // asked for.
  EXPECT_TRUE(camera->StoredSettings() == camera->Settings());
  ExpectIdle();
}

TEST_F(FactoryDefaultTest, ACameraThatStaysSilentAfterStoringIsReported) {
  Camera("2");
  Open();
  // Deaf for a minute of virtual time, longer than the form goes on polling, so the wait has to
  // end in the message.
  camera->BeDeaf(60000);
  ui.ExpectBox(QString::fromStdString(LangText(423)), 1);
  ASSERT_TRUE(qv::ui::testing::Press(factory.Widget(), "cmdStorePermanent"));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 16u);
  EXPECT_EQ(ui.Boxes()[0].title.toStdString().rfind(LangText(420), 0), 0u);
  ExpectIdle();
}

// For this type the defaults are set by the setup dialog, so the log must show neither request.
// The form itself only waits, two rounds of 250 ms, and reconnects.
TEST_F(FactoryDefaultTest, Type3DefaultsGoThroughTheSetupDialogThenTheCameraIsReconnected) {
  Camera("3");
  Open();
  const nvi::EmuCameraMark mark = camera->Mark();
  ClearLog();
  const int64_t start = NowMs();
  ASSERT_TRUE(qv::ui::testing::Press(factory.Widget(), "cmdSetDefault"));
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_TRUE(Logged({"Request(309)", "Request(308)"}).empty()) << "no request of its own";
  EXPECT_FALSE(Sent(mark, ":v"));
  const nvi::EmuCameraSettings settings = camera->Settings();
  // Entry 0 is skipped; the comparison covers the eight entries after it.
  EXPECT_EQ(std::vector<int>(settings.amp.begin() + 1, settings.amp.end()),
            std::vector<int>({97, 92, 236, 54, 228, 19, 199, 125}));
  EXPECT_GE(NowMs() - start, 500);
  EXPECT_EQ(Logged({"DoReConnect("}), std::vector<std::string>({"DoReConnect(True)"}));
  EXPECT_EQ(Model().progressShown, std::vector<int32_t>({1, 2}));
  ExpectIdle();
}

// The first request is tried once and waited for at least 3000 ms. Its failure must stop the
// sequence there, before the defaults, the gain and the reconnection.
TEST_F(FactoryDefaultTest, ASilentType7GetsNoDefaultsAndNoReconnection) {
  Camera("5424");
  Open();
  camera->BeDeaf(60000);
  const nvi::EmuCameraMark mark = camera->Mark();
  ClearLog();
  ui.ExpectBox(QString::fromStdString(LangText(421)), 1);
  const int64_t start = NowMs();
  ASSERT_TRUE(qv::ui::testing::Press(factory.Widget(), "cmdSetDefault"));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 16u);
  EXPECT_GE(NowMs() - start, 3000);
  EXPECT_EQ(Logged({"Request(309)"}).size(), 1u);
  EXPECT_TRUE(Logged({"Request(305)", "DoReConnect("}).empty()) << "no defaults, no reconnection";
  EXPECT_FALSE(Sent(mark, ":Q")) << "no default gain";
  ExpectIdle();
}

// Both buttons must refuse before anything is sent, logged or shown as progress. Style 48 sets
// this refusal apart from the failures above, which use 16.
TEST_F(FactoryDefaultTest, WhileTheMainWindowIsBusyNothingIsSent) {
  Camera("2");
  Open();
  App().gActionState = 1;
  for (const auto& [button, text] : {std::pair{"cmdSetDefault", 422}, std::pair{"cmdStorePermanent", 424}}) {
    SCOPED_TRACE(button);
    ClearLog();
    const nvi::EmuCameraMark mark = camera->Mark();
    ui.ExpectBox(QString::fromStdString(LangText(text)), 1);
    ASSERT_TRUE(qv::ui::testing::Press(factory.Widget(), button));
    ASSERT_FALSE(ui.Boxes().empty());
    // The latest box is the one of this round, whatever the round before has left in the list.
    EXPECT_EQ(ui.Boxes().back().style, 48u);
    EXPECT_TRUE(Commands(mark).empty());
    EXPECT_TRUE(Logged({"Request(", "DoReConnect("}).empty());
    EXPECT_TRUE(Model().progressShown.empty());
    ExpectIdle();
  }
  App().gActionState = 0;
}

}  // namespace
