// The SD-card writing window against the emulated camera: its ticks driven
// by the test on the camera's virtual clock, the status polls and the abort
// as the camera sees them, the window offscreen by control name, and a copy
// onto the emulated card read back through the emulated card reader.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "AppState.h"
#include "CamState.h"
#include "ComponentFactory.h"
#include "FilesModule.h"
#include "FilesState.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "requests/CameraRequest.h"
#include "sdcard/frmSDWritingInfo.h"
#include "texts/LanguageFile.h"
#include "testing/EmulatedCameraFixture.h"

using qv::ui::testing::Screenshot;

namespace {

// Message-box results as Windows numbers them; ExpectBox hands one of them to the window as the
// user's answer.
constexpr int32_t kYes = 6, kNo = 7;

// Runs the SD window on a clock the tests move themselves, so a copy lasting many seconds is
// played through without real waiting. What the window sends is read from the camera's own record
// of received texts.
class SdWritingTest : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    ResetFilesState();
    UseVirtualTime();
    Connect("5424");
    Cam().CamVers.CameraType = 7;
    // Each text is its own number behind a bar, so an expected "|447" proves which text was
    // chosen, independent of language and wording.
    for (int n : {439, 440, 441, 442, 438, 444, 447}) App().gaLangText[0][n] = "|" + std::to_string(n);
    files = std::make_unique<FilesModule>();
    // In order: the caption, the status while copying, the abort question, the end that closes the
    // window and the end that leaves it open. Texts 441 and 444 are not passed here, yet the
    // window shows them too, so the table above fills them as well.
    files->SetSdWritingTexts(442, 438, 439, 440, 447);
  }
  // The module goes first, while the global state and the base fixture's camera still exist.
  void TearDown() override {
    files.reset();
    ResetFilesState();
    EmulatedCameraFixture::TearDown();
  }

  frmSDWritingInfo& Form() { return files->SdWritingForm(); }
  SdWritingInfo& Model() { return Form().Model(); }
  template <typename T>
  T* W(const char* name) {
    // Needs a loaded form. The result is null for an unknown name and must not be used once the
    // window has been unloaded.
    return Form().Widget()->findChild<T*>(name);
  }

  // The camera starts a copy that takes `ms`; the window opens.
  void StartCopy(uint32_t ms) {
    // The duration is set before the start command. With 0 the copy does not end by itself, which
    // the abort and silence tests rely on. The mark is taken after the command, so Polls and Sent
    // see only what follows the start.
    camera->SetSdWritingTime(ms);
    CamControl::SendString(CamControl::PORT_CAMERA_LINK, ":?s", 302);
    mark = camera->Mark();
    Form().Load();
    Form().Widget()->show();
  }
  // One second of the camera's clock, then a tick of tmrSDStatus.
  void Tick() {
    // The clock moves first, so a poll made by this tick sees the camera as it is at the end of
    // that second. Calling the form's Tick directly avoids waiting for the real timer.
    clock->Advance(1000 * nvi::kNsPerMs);
    Form().Tick();
  }
  // Counts the status queries since the last StartCopy; only an exact match of the whole text
  // counts.
  int Polls() {
    int n = 0;
    for (const std::string& text : nvi::EmuCamera::Texts(camera->Since(mark)))
      if (text == ":GR07B8") ++n;
    return n;
  }
  bool Sent(const std::string& command) {
    for (const std::string& text : nvi::EmuCamera::Texts(camera->Since(mark)))
      if (text == command) return true;
    return false;
  }

  std::unique_ptr<FilesModule> files;
  nvi::EmuCameraMark mark;
};

}  // namespace

// The first four ticks only move the bar. The fifth is the first to ask the camera, so a copy that
// ended at 2 s is noticed at 5 s.
TEST_F(SdWritingTest, OpeningStartsTheSecondTimerAndAShortCopyIsNoticedAtTheFifthTick) {
  StartCopy(2000);
  EXPECT_EQ(Form().Timer().interval(), 1000);
  EXPECT_TRUE(Form().Timer().isActive());
  EXPECT_EQ(Form().Caption(), "|442");
  EXPECT_EQ(W<QLabel>("lblSDStatus")->text(), "|438");
  EXPECT_EQ(W<QPushButton>("cmdAbort")->text(), "|444");
  EXPECT_FALSE(W<QPushButton>("cmdOK")->isEnabled());
  EXPECT_TRUE(W<QPushButton>("cmdAbort")->isEnabled());
  EXPECT_TRUE(W<QProgressBar>("pgbSdStatus")->isVisible());
  EXPECT_NE(W<QLabel>("picIcon"), nullptr);
  EXPECT_TRUE(FilesMod().gSDWritingFormOpen);
  EXPECT_FALSE(Screenshot(Form().Widget(), "frmSDWritingInfo_running").isEmpty());
  for (int tick = 0; tick < 4; ++tick) {
    Tick();
    // The bar shows the count before this tick is added: 0 after the first tick, 3 after the
    // fourth.
    EXPECT_EQ(W<QProgressBar>("pgbSdStatus")->value(), tick) << tick;
  }
  EXPECT_EQ(Polls(), 0);  // the copy ended at 2 s, nobody asked
  Tick();
  EXPECT_EQ(Polls(), 1);
  EXPECT_EQ(FilesMod().gSDWritingState, 0);
  EXPECT_EQ(W<QLabel>("lblSDStatus")->text(), "|447");
  EXPECT_TRUE(W<QPushButton>("cmdOK")->isEnabled());
  EXPECT_FALSE(W<QPushButton>("cmdAbort")->isEnabled());
  EXPECT_FALSE(W<QProgressBar>("pgbSdStatus")->isVisible());
  EXPECT_FALSE(Form().Timer().isActive());
  EXPECT_TRUE(Form().IsLoaded());
  EXPECT_FALSE(Screenshot(Form().Widget(), "frmSDWritingInfo_done_short").isEmpty());
  W<QPushButton>("cmdOK")->click();
  EXPECT_FALSE(Form().IsLoaded());
  EXPECT_FALSE(FilesMod().gSDWritingFormOpen);
}

// With 9500 ms the tick at 10 s, entered with lngTicks 9, sees the end and the window stays for
// OK. With 10500 ms the tick at 11 s, entered with lngTicks 10, sees it and the window closes by
// itself.
TEST_F(SdWritingTest, ACopyEndingAtTickNineStaysAndOneEndingAtTickTenCloses) {
  struct Case {
    uint32_t ms;  // the copy ends between the ticks 8 and 9, or 9 and 10
    const char* text;
    bool stays;
  } cases[] = {{9500, "|447", true}, {10500, "|440", false}};
  for (const Case& c : cases) {
    // Without the reset, the state 0 left by the first case could pass for the second one's
    // result.
    ResetFilesState();
    files->SetSdWritingTexts(442, 438, 439, 440, 447);
    StartCopy(c.ms);
    // This label belongs to the window, so the loop reads it only while the form is still loaded.
    QLabel* status = W<QLabel>("lblSDStatus");
    std::string last;
    // Eleven ticks are enough for the longer copy; the limit of 12 keeps the loop finite if the
    // window never notices the end.
    for (int tick = 0; tick < 12 && Form().IsLoaded() && Form().Timer().isActive(); ++tick) {
      Tick();
      if (Form().IsLoaded()) last = status->text().toStdString();
      // While the copy runs, the camera's "01" is kept.
      if (Form().IsLoaded() && Form().Timer().isActive() && Model().lngTicks > 5) {
        EXPECT_EQ(FilesMod().gSDWritingState, 1) << c.ms;
      }
    }
    EXPECT_EQ(Form().IsLoaded(), c.stays) << c.ms;
    if (c.stays) {
      EXPECT_EQ(last, c.text);
      EXPECT_EQ(Model().lngTicks, 10);  // the tick that saw the end was lngTicks 9
      Form().Unload();
    } else {
      // The window is gone here, but the model outlives it, so the text is read from the model's
      // copy. lngTicks is 10 in both cases for different reasons: the staying window counted its
      // last tick, the closing one did not.
      EXPECT_EQ(Model().c.lblSDStatus, c.text);
      EXPECT_EQ(Model().lngTicks, 10);
    }
    EXPECT_EQ(FilesMod().gSDWritingState, 0);
    EXPECT_FALSE(FilesMod().gSDWritingFormOpen);
  }
}

// The fifth tick gets one good answer, state 1. After that the camera is silent: ticks six and
// seven fail without visible effect, and the eighth, the third failure in a row, stops the timer
// and leaves a negative state.
TEST_F(SdWritingTest, ThreeSilentPollsInARowEndTheWaitWithTheLastResultKept) {
  StartCopy(0);
  for (int tick = 0; tick < 5; ++tick) Tick();
  EXPECT_EQ(FilesMod().gSDWritingState, 1);
  nvi::EmuCameraFaults faults;
  faults.silent = true;
  camera->SetFaults(faults);
  Tick();
  Tick();
  EXPECT_TRUE(Form().Timer().isActive());  // two failures: nothing more happens
  EXPECT_EQ(W<QLabel>("lblSDStatus")->text(), "|438");
  Tick();
  EXPECT_FALSE(Form().Timer().isActive());
  EXPECT_LT(FilesMod().gSDWritingState, 0);
  EXPECT_EQ(W<QLabel>("lblSDStatus")->text(), "|441");
  EXPECT_TRUE(Form().IsLoaded());
  EXPECT_FALSE(Screenshot(Form().Widget(), "frmSDWritingInfo_unknown").isEmpty());
  Form().Unload();
}

TEST_F(SdWritingTest, NoToTheAbortQuestionChangesNothingAndYesAbortsTheCopy) {
  StartCopy(0);
  for (int tick = 0; tick < 6; ++tick) Tick();
  // The answer has to be registered before the click, because the question is asked while the
  // click is being handled.
  ExpectBox("|439", kNo);
  W<QPushButton>("cmdAbort")->click();
  // 36 is 4 + 32, the Windows styles for Yes and No buttons and the question icon.
  EXPECT_EQ(ui.Boxes().back().style, 36u);
  EXPECT_TRUE(Form().IsLoaded());
  EXPECT_FALSE(Sent(":GW0D28"));
  Tick();
  // Ticks five and six polled before the question, and this seventh tick makes the third poll.
  EXPECT_EQ(Polls(), 3);  // the polling goes on
  EXPECT_TRUE(camera->Settings().sdWriting);

  ExpectBox("|439", kYes);
  const int64_t before = waits->NowMs();
  W<QPushButton>("cmdAbort")->click();
  EXPECT_TRUE(Sent(":GW0D28"));
  // The abort waits at least half a second, measured on the fixture's wait clock.
  EXPECT_GE(waits->NowMs() - before, 500);
  EXPECT_FALSE(Form().IsLoaded());
  EXPECT_FALSE(FilesMod().gSDWritingFormOpen);
  EXPECT_EQ(FilesMod().gSDWritingState, 0);  // the abort request's result
  EXPECT_FALSE(camera->Settings().sdWriting);
}

// StartCopy is not used because it would load the window itself; here the modal call has to do
// that. The ticks run inside the modal loop, and the call returns once the window has closed. The
// flag catches a callback that never ran.
TEST_F(SdWritingTest, TheMainWindowShowsItModallyUntilItCloses) {
  camera->SetSdWritingTime(10500);
  CamControl::SendString(CamControl::PORT_CAMERA_LINK, ":?s", 302);
  bool ran = false;
  OnModal("frmSDWritingInfo", [&](QDialog& dialog) {
    ran = true;
    EXPECT_TRUE(dialog.isVisible());
    for (int tick = 0; tick < 11 && Form().IsLoaded() && dialog.isVisible(); ++tick) Tick();
  });
  files->ShowSdWritingInfoModal();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(Form().IsLoaded());
  EXPECT_EQ(FilesMod().gSDWritingState, 0);
}

TEST_F(SdWritingTest, ACopiedRecordingReadsBackThroughTheCardReaderAndAnAbortLeavesTheCardAsItWas) {
  const std::filesystem::path card = root / "card";
  std::filesystem::create_directories(card);
  camera->SetSdCardFolder(card.string());
  // Two sequences of five frames, each triggered at its frame 3, give ten frames of 64 x 16
  // pixels.
  camera->StartScriptedRecording(
      {.lineLength = 64, .lines = 16, .sequences = 2, .ringFrames = 5, .trailer = 2, .triggerAtFrame = 3});
  clock->Advance(1000 * nvi::kNsPerMs);
  ASSERT_FALSE(camera->IsRecording());

  // Aborted: nothing is written.
  StartCopy(3000);
  for (int tick = 0; tick < 2; ++tick) Tick();
  ExpectBox("|439", kYes);
  W<QPushButton>("cmdAbort")->click();
  // Goes well past the 3 s the copy would have taken, so a copy that was still running would have
  // left its files on the card by now.
  clock->Advance(5000 * nvi::kNsPerMs);
  std::string reply = " ";
  int32_t v1 = 0, v2 = 0;
  CamControl::DoMemoryRequest(KGRAB::GetCamParSetBase(), CamControl::PORT_CAMERA_LINK, REQ_READ_SD_STATUS, v1, v2, reply);
  EXPECT_EQ(reply, "00");
  EXPECT_TRUE(std::filesystem::is_empty(card));

  // Copied to its end.
  StartCopy(3000);
  // The copy ends at 3 s but is first asked about at the fifth tick, so six are enough, and the
  // window stays open with 447 until it is unloaded.
  for (int tick = 0; tick < 6 && Form().Timer().isActive(); ++tick) Tick();
  EXPECT_EQ(Model().c.lblSDStatus, "|447");
  Form().Unload();
  ASSERT_TRUE(std::filesystem::exists(card / "card.ini"));
  // One byte per pixel: 10 x 64 x 16 = 10240 bytes, with no file header.
  EXPECT_EQ(std::filesystem::file_size(card / "frames.raw"), 10u * 64 * 16);

  // Through the reader plug-in, as the application opens it.
  const std::filesystem::path binaries = root / "dravenor" / "Binaries";
  std::filesystem::create_directories(binaries);
  std::filesystem::copy_file(qv::platform::ProgramFolder() / "libQvComponentSdCardEmu.so",
                             binaries / "libQvComponentSdCardEmu.so");
  ::setenv("DRAVENOR_ROOT", (root / "dravenor").c_str(), 1);
  ::setenv("QV_SDCARD_EMU_DIR", card.c_str(), 1);
  std::unique_ptr<QObject> reader(qv::platform::ComponentFactory::CreateObject("{ed8c482d-ae9a-4f60-9df3-adaa2dc1eff3}"));
  ASSERT_NE(reader, nullptr);
  namespace LateBound = qv::platform::LateBound;
  // Calls a member by name. A failed call is reported with that name and yields an empty QVariant,
  // whose toInt is 0.
  auto call = [&](const char* name, QVariantList args) {
    QVariant result;
    EXPECT_TRUE(LateBound::Call(reader.get(), name, args, &result)) << name;
    return result;
  };
  auto get = [&](const char* name) {
    QVariant value;
    EXPECT_TRUE(LateBound::Get(reader.get(), name, value)) << name;
    return value;
  };
  // The first argument selects the step: 0 before the properties are read, 1 to fetch the frame
  // given second, 2 after the last frame.
  EXPECT_EQ(call("KestraSdCardReader", {0, 1, 1}).toInt(), 1);
  EXPECT_EQ(get("FrameWidth").toInt(), 64);
  EXPECT_EQ(get("FrameHeight").toInt(), 16);
  EXPECT_EQ(get("NumberofSequences").toInt(), 2);
  EXPECT_EQ(get("NumberOfFrames").toInt(), 10);
  EXPECT_EQ(get("KestraType").toString(), "Emulated Kestra7");
  EXPECT_EQ(call("GetTriggerFrameNrAbsInSequence", {0}).toInt(), 3);
  // Sequences count from 0, frames from 1 over the whole recording: 5 frames of the first sequence
  // plus 3 gives 8.
  EXPECT_EQ(call("GetTriggerFrameNrAbsInSequence", {1}).toInt(), 8);
  // Each frame as the camera stores it: the information field (marker,
  // counter over the recording, the trigger flag) and then the pattern of
  // column, row and counter.
  for (int k = 1; k <= 10; ++k) {
    ASSERT_EQ(call("KestraSdCardReader", {1, k, 1}).toInt(), 1) << k;
    const auto* frame = reinterpret_cast<const uint8_t*>(get("FramePtr").toLongLong());
    ASSERT_NE(frame, nullptr);
    // The bytes are put together lowest first. The highest is widened to unsigned before the
    // shift, since 0xFF << 24 does not fit a signed int.
    EXPECT_EQ(frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<uint32_t>(frame[3]) << 24, 0xFF00FF00u);
    EXPECT_EQ(frame[4] | frame[5] << 8, k) << k;
    EXPECT_EQ((frame[7] & 4) != 0, k == 3 || k == 8) << k;
    bool pattern = true;
    // Starts behind the information field and wraps at 256. Offset 108 is column 44, row 1: frame
    // 1 holds 44 + 3 + 29 = 76, frame 10 holds 337 - 256 = 81.
    for (size_t o = 108; o < 64 * 16; ++o)
      pattern = pattern && frame[o] == static_cast<uint8_t>(o % 64 + 3 * (o / 64) + 29 * static_cast<size_t>(k));
    EXPECT_TRUE(pattern) << k;
  }
  call("KestraSdCardReader", {2, 1, 1});
  ::unsetenv("QV_SDCARD_EMU_DIR");
  ::unsetenv("DRAVENOR_ROOT");
}

TEST_F(SdWritingTest, EveryStatusTextFitsTheWindowInBothLanguages) {
  for (int16_t language : {0, 1}) {
    App().gLanguage = language;
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(language);
    // Replaces the "|n" texts of SetUp with the real ones, whose lengths matter here.
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    files->SetSdWritingTexts(442, 433, 439, 443, 447);
    StartCopy(0);
    QLabel* status = W<QLabel>("lblSDStatus");
    for (int n : {432, 433, 438, 440, 441, 443, 447}) {
      // An empty text would fit any label and prove nothing.
      ASSERT_FALSE(LangText(n).empty()) << n;
      status->setText(QString::fromStdString(LangText(n)));
      // Compares the height the wrapped text needs at the label's width with the height the label
      // has.
      EXPECT_LE(status->heightForWidth(status->width()), status->height()) << language << " " << n;
    }
    status->setText(QString::fromStdString(LangText(433)));
    EXPECT_GE(W<QPushButton>("cmdAbort")->width(), W<QPushButton>("cmdAbort")->sizeHint().width());
    EXPECT_FALSE(Screenshot(Form().Widget(), language == 0 ? "frmSDWritingInfo_english" : "frmSDWritingInfo_german")
                     .isEmpty());
    // Unloading here makes the next language build its window anew with its own texts.
    Form().Unload();
  }
  App().gLanguage = 0;
}
