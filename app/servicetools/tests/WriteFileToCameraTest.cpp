/*
 * Checks the download form's code against an emulated camera: which files are refused, which erase
 * command goes out first, how the bytes are paced and what follows a transfer. A test connects a
 * model, writes a file into the data folder, calls WritefileToCamera and then reads from the
 * camera's own record what arrived and when. All waits run on the camera's virtual clock, so even
 * a time-out of 300 s takes no real time. App(), Cam(), Svc() and the lock on the camera channel
 * are shared, and most tests end by checking that the channel is free again. The last test drives
 * the real window by its control names.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "EmuCameraModel.h"
#include "ServiceState.h"
#include "ServiceToolsServices.h"
#include "UiTest.h"
#include "WriteFileToCamera.h"
#include "WriteFileToCameraView.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"
#include "requests/RemoteCamera.h"
#include "requests/RequestObserver.h"
#include "state/CameraAccessLock.h"
#include "testing/EmulatedCameraFixture.h"
#include "texts/LanguageFile.h"
#include "vb/VbDate.h"

namespace {

using namespace qv::ui::testing;

// One write of the host as the camera received it: its time and bytes.
struct Write {
  int64_t timeNs = 0;
  std::string bytes;
};

// The download form's code for an emulated camera on the Camera Link
// channel, on the camera's virtual clock (the microsecond time base and the
// stopwatch follow it too); the real camera control, the service tools'
// terminal mark, fakes for the rest. Requests go into the fakes' log.
class DownloadTest : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    AppState& app = App();
    // The language file is found below the program folder, and the questions and end messages the
    // tests expect come from it, so both paths and the loading precede the form.
    app.gstrAppPath = qv::platform::ProgramFolder().string();
    app.gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    app.gLogFlags = 0;
    FakeNeighbours& f = *neighbours;
    InstallNeighbours({&cameraServices, &f.main, &f.trigger, &f.files, &f.frames, &f.setup, &f.picture, &service,
                       &f.profile});
    CamControl::SetRequestObserverForTest(
        [this](const CamControl::ObservedRequest& call) { requests.push_back(call.request); });
    // The counter runs in microseconds at a frequency of 1000000, hence the division of the
    // clock's nanoseconds by 1000.
    modWritelog::SetCounterSource([this] { return clock ? clock->Now() / 1000 : 0; }, 1000000);
    vb::SetTimerSource([this] { return clock ? static_cast<double>(clock->Now()) / 1e9 : 0.0; });
    Svc() = ServiceState{};
  }
  void TearDown() override {
    // The form goes first, then the timer source and the observer, which both refer to this
    // fixture; left in place they would be called after it is gone.
    form.reset();
    vb::SetTimerSource({});
    CamControl::SetRequestObserverForTest(nullptr);
    Svc() = ServiceState{};
    EmulatedCameraFixture::TearDown();
  }

  // The model connected and identified, the form's code loaded.
  void Camera(const std::string& model, bool identify = true) {
    Connect(model);
    if (identify) {
      ASSERT_EQ(CamControl::RemoteCamera(0, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    }
    // Identifying the camera made requests of its own; they are dropped so that a test sees just
    // those of the download.
    requests.clear();
    Load();
  }
  void Load() {
    DialogHooks hooks;
    // Records a caption when it differs from the last one, with the number of bytes the camera had
    // by then. The hook reads the caption through form, which is set once the constructor has
    // returned, so it must not be called during construction.
    hooks.changed = [this] {
      const std::string& caption = form->Controls().Text("lblProgramm");
      if (progress.empty() || progress.back().first != caption)
        progress.emplace_back(caption, camera ? camera->ReceivedBytes().size() : 0);
    };
    form = std::make_unique<WriteFileToCamera>(hooks);
    form->Form_Load();
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dataFolder / name;
    WriteFile(path, bytes);
    return path.string();
  }
  // The host's writes since the byte index, grouped by arrival time.
  std::vector<Write> Writes(size_t from = 0) const {
    // The virtual clock stands still during one write, so bytes with the same arrival time belong
    // together. Two writes without any wait between them would be counted as one.
    std::vector<Write> writes;
    const auto bytes = camera->ReceivedBytes();
    for (size_t i = from; i < bytes.size(); ++i) {
      if (writes.empty() || writes.back().timeNs != bytes[i].first) writes.push_back({bytes[i].first, ""});
      writes.back().bytes.push_back(static_cast<char>(bytes[i].second));
    }
    return writes;
  }
  std::vector<std::string> Commands(const nvi::EmuCameraMark& from) {
    std::vector<std::string> texts;
    for (const auto& step : camera->Since(from)) texts.push_back(step.text);
    return texts;
  }
  void Advance(int64_t ms) { clock->AdvanceTo(clock->Now() + ms * nvi::kNsPerMs); }
  // A query returns 0 when nobody holds the channel. It takes no lock itself, so it can be asked
  // at any point of a test.
  bool ChannelFree() {
    int16_t owner = 0;
    return CamControl::CameraAccessLock(CamControl::LOCK_QUERY, owner) == 0;
  }

  CamControlServices cameraServices;
  ServiceToolsServices service;
  std::unique_ptr<WriteFileToCamera> form;
  std::vector<int32_t> requests;
  std::vector<std::pair<std::string, size_t>> progress;  // caption, bytes the camera had then
};

std::string Body(size_t size) {
  std::string bytes(size, '\0');
  // Since 7 is odd, 256 bytes in a row contain every value once. Byte 1 is LF (7 + 3 = 10), byte
  // 38 is CR and byte 219 is 0, so a transfer that treats the file as text would show up.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);  // CR, LF and 0 included
  return bytes;
}

TEST(WriteFileQuestion, BreaksAtTheFirstBlankFromSixtyOnAndSixtyAfterEachBreak) {
  const std::string a(58, 'a');  // the blank at position 59 is before 60
  EXPECT_EQ(BreakQuestionLines(a + " bb ccc"), a + " bb\rccc");
  const std::string longer = std::string(65, 'x') + " " + std::string(30, 'y') + " z " + std::string(40, 'w') + " v";
  // First blank at 66 becomes a break; the next search starts at 126 (the
  // blank at 97 and 99 are skipped); the blank at 140 becomes one.
  std::string expected = longer;
  // Indexes count from 0 and are therefore one less than the positions 66 and 140.
  expected[65] = '\r';
  expected[139] = '\r';
  EXPECT_EQ(BreakQuestionLines(longer), expected);
  EXPECT_EQ(BreakQuestionLines("short name"), "short name");
}

TEST_F(DownloadTest, FirmwareNamesByCameraModel) {
  // The result is 0 for a fitting name, -44 for the name of another model and -43 when the name
  // does not end in .ibf. Folders and upper or lower case make no difference. For type 6 the sub
  // kind decides too: QK7531 fits 1 and QK7500 fits 0, but not the other way round.
  struct Case {
    int32_t type, subKind;
    const char* name;
    int32_t result;
  } cases[] = {
      {4, 0, "C:\\fw\\qk752x.ibf", 0},  {4, 0, "/fw/QK982x.ibf", -44},   {4, 0, "x.bin", -43},
      {4, 0, "QK752X.IBF", 0},          {6, 1, "QK7531.ibf", 0},        {6, 1, "QK7500a.ibf", -44},
      {6, 0, "QK7500a.ibf", 0},         {6, 0, "QK7531.ibf", -44},      {8, 0, "QK752x.ibf", -44},
      {1, 0, "qkap4.ibf", 0},           {2, 0, "qk4x.ibf", 0},          {3, 0, "QK985.ibf", 0},
      {7, 0, "qk543.IBF", 0},           {5, 0, "qk982_v2.ibf", 0},      {4, 0, "QK752.ibf.old", -43},
  };
  Load();
  for (const Case& c : cases) {
    // Type and sub kind are set by hand; the check needs no connected camera.
    Cam().CamVers.CameraType = c.type;
    Cam().CamVers.lngSubKind = c.subKind;
    EXPECT_EQ(form->checkFirmwareVersions(c.name), c.result) << c.type << " " << c.name;
  }
}

TEST_F(DownloadTest, DownloadOnlyLayoutAsksForAnotherModelsNameAndCancelRefuses) {
  Camera("4");
  const std::string path = File("QK982_fw.ibf", Body(300));
  form->setControlsForDownloadOnly();
  // The box has to be announced before the call that opens it. The second argument is the button
  // that answers it, 2 for Cancel and 1 for OK.
  ExpectBox(QString::fromStdString(BreakQuestionLines(path + LangText(446))), 2);
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(form->WritefileToCamera(path, false), -45);
  EXPECT_TRUE(Commands(mark).empty());
  EXPECT_TRUE(form->lstTx.items.empty());
  EXPECT_TRUE(ChannelFree());
  // A name of the model goes without a question.
  const std::string fits = File("qk752_fw.ibf", Body(10));
  EXPECT_EQ(form->WritefileToCamera(fits, false), 0);
}

TEST_F(DownloadTest, ImagesGetTheModelQuestionInTheFullLayoutTooAndOkStillSends) {
  Camera("7500");
  camera->SetDownloadKnobs({100, 0, ""});
  // The name does not end in .ibf, but the content starts with ":e " and an address like the flash
  // images below, and that is enough for the question. "notes.txt" further down has neither and
  // goes without one.
  const std::string path = File("flash_config.bin", ":e 00000000" + Body(100));
  const QString question = QString::fromStdString(BreakQuestionLines(path + LangText(446)));
  ExpectBox(question, 2);
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(form->WritefileToCamera(path, false), -45);
  EXPECT_TRUE(Commands(mark).empty());
  EXPECT_TRUE(ChannelFree());
  ExpectBox(question, 1);
  EXPECT_EQ(form->WritefileToCamera(path, false), 0);
  EXPECT_EQ(Commands(mark).front(), ":ERASEEPCS1");
  // Other files are not images: no question in the full layout.
  EXPECT_EQ(form->WritefileToCamera(File("notes.txt", "plain"), false), 0);
}

TEST_F(DownloadTest, OtherFileOnType4GoesInPacedBlocksWithProgressOncePer512Bytes) {
  Camera("4");
  const std::string body = Body(1000);
  const std::string path = File("table.dat", body);
  const size_t before = camera->ReceivedBytes().size();
  progress.clear();
  EXPECT_EQ(form->WritefileToCamera(path, false), 0);
  const std::vector<Write> writes = Writes(before);
  // 1000 bytes make seven blocks of 128, which is 896, and a last one of 104.
  ASSERT_EQ(writes.size(), 8u);
  std::string all;
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].bytes.size(), i < 7 ? 128u : 104u);
    if (i > 0) {
      // A block waits for its own length: 128 characters at 500 microseconds each are 64 ms.
      EXPECT_GE(writes[i].timeNs - writes[i - 1].timeNs, 64 * nvi::kNsPerMs) << i;
    }
    all += writes[i].bytes;
  }
  EXPECT_EQ(all, body);
  // ".5 kByte" once the fourth block is out, then no change until "finished".
  std::vector<std::pair<std::string, size_t>> shown;
  // The next step would be due at 1024 bytes, which a file of 1000 does not reach, so a single
  // caption is expected. It comes after four blocks of 128 = 512 bytes.
  for (const auto& entry : progress)
    if (entry.first.find("kByte") != std::string::npos) shown.push_back(entry);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, ".5 kByte");
  EXPECT_EQ(shown[0].second, before + 512);
  EXPECT_EQ(form->Controls().Text("lblProgramm"), "finished");
  EXPECT_EQ(form->Controls().Text("txtBufferSize"), "128");  // not updated for another file
  EXPECT_TRUE(ChannelFree());
  // The list of sent texts keeps the first 20 bytes of the file, not all of it.
  EXPECT_EQ(form->lstTx.items.back(), body.substr(0, 20));
}

TEST_F(DownloadTest, CommandFileGoesOneByteAtATimeTwoMillisecondsApart) {
  Camera("4");
  const std::string text = ":d slow commands\r\n:AN\r\n";
  const std::string path = File("cmds.txt", text);
  const size_t before = camera->ReceivedBytes().size();
  EXPECT_EQ(form->WritefileToCamera(path, false), 0);
  const std::vector<Write> writes = Writes(before);
  // As many writes as characters means that each byte had an arrival time of its own.
  ASSERT_EQ(writes.size(), text.size());
  for (size_t i = 1; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].bytes.size(), 1u);
    EXPECT_GE(writes[i].timeNs - writes[i - 1].timeNs, 2 * nvi::kNsPerMs);
  }
  // A command file changes both boxes: blocks of 1 byte and 2000 microseconds per character, which
  // gives the 2 ms between the writes.
  EXPECT_EQ(form->Controls().Text("txtBufferSize"), "1");
  EXPECT_EQ(form->Controls().Text("txtCharDel"), "2000");
}

TEST_F(DownloadTest, FlashImageOnType6ErasesTheFlashItsAddressNamesThenSendsTheImageAsItIs) {
  Camera("7500");
  camera->SetDownloadKnobs({3000, 2000, ""});
  // The eight digits after ":e " are the address in the image. Zero leads to the erase of the
  // first flash, 00A00000 to that of the second.
  for (const auto& [digits, erase] : std::map<std::string, std::string>{{"00000000", ":ERASEEPCS1"},
                                                                        {"00A00000", ":ERASEEPCS2"}}) {
    const std::string image = ":e " + digits + Body(700);
    const std::string path = File("QK7500_" + digits + ".ibf", image);
    const nvi::EmuCameraMark mark = camera->Mark();
    // The camera keeps its images across both rounds, so the count is compared with the one before
    // this call.
    const size_t imagesBefore = camera->Images().size();
    EXPECT_EQ(form->WritefileToCamera(path, false), 0) << erase;
    const std::vector<std::string> commands = Commands(mark);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), erase);
    // Gives the camera 1.5 s of virtual time after the last byte, since the clock does not move by
    // itself once the call is over.
    Advance(1500);
    const auto images = camera->Images();
    ASSERT_EQ(images.size(), imagesBefore + 1);
    // The address is read from the file but not cut off: the image arrives with its ":e " and
    // digits.
    EXPECT_EQ(images.back().bytes, image);
    EXPECT_TRUE(images.back().complete);
    EXPECT_EQ(camera->ErasedArea(), 0);
    EXPECT_TRUE(ChannelFree());
  }
}

// Characters 4 to 11 that are not eight hexadecimal digits name no flash:
// the file is refused before any erase, and the channel is free again.
TEST_F(DownloadTest, FlashImageOnType6WithoutAFlashAddressIsRefusedBeforeAnyErase) {
  Camera("7500");
  camera->SetDownloadKnobs({3000, 2000, ""});
  struct Case {
    const char* name;
    std::string bytes;
    const char* erase;  // "" refused
  } cases[] = {
      {"two bytes", ":e", ""},
      {"not hexadecimal", ":e 0000G000" + Body(100), ""},
      {"too short", ":e 000000", ""},
      {"first flash", ":e 00000000" + Body(100), ":ERASEEPCS1"},
      {"second flash", ":e 00000001" + Body(100), ":ERASEEPCS2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File(std::string("QK7500_") + c.name + ".ibf", c.bytes);
    const nvi::EmuCameraMark mark = camera->Mark();
    if (*c.erase == '\0') {
      ExpectBox(QString::fromStdString("no flash address (characters 4 to 11) in " + path), 1);
      EXPECT_EQ(form->WritefileToCamera(path, false), -1);
      // Other commands may have gone out before the refusal; what must not appear is an erase,
      // because the flash would then be empty with no image to follow.
      for (const std::string& command : Commands(mark)) EXPECT_EQ(command.rfind(":ERASE", 0), std::string::npos);
    } else {
      EXPECT_EQ(form->WritefileToCamera(path, false), 0);
      const std::vector<std::string> commands = Commands(mark);
      ASSERT_FALSE(commands.empty());
      EXPECT_EQ(commands.front(), c.erase);
      Advance(1500);
    }
    EXPECT_TRUE(ChannelFree());
  }
}

TEST_F(DownloadTest, ApplicationImageOnType6RestartsLoadsTheFactoryProfileAndReconnects) {
  Camera("7500");
  // The third value is the version text the camera reports after the restart; its V4.80 is what
  // dblVersion2 is compared with below.
  camera->SetDownloadKnobs({2500, 3000, "V60001-B1.00-V4.80-F3.10"});
  const std::string image = ":h" + Body(600);
  const std::string path = File("QK7500_app.ibf", image);
  const nvi::EmuCameraMark mark = camera->Mark();
  neighbours->log.calls.clear();
  // The result is 10 and not 0 when the transfer was followed by a restart and a new connection.
  EXPECT_EQ(form->WritefileToCamera(path, false), 10);
  const std::vector<std::string> commands = Commands(mark);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front(), ":ERASEAPP");
  const auto images = camera->Images();
  ASSERT_EQ(images.size(), 1u);
  // Only the start is compared, so bytes the camera took in after the end of the file do not
  // matter.
  EXPECT_EQ(images[0].bytes.substr(0, image.size()), image);
  EXPECT_EQ(camera->RestartCount(), 1);
  EXPECT_DOUBLE_EQ(Cam().CamVers.dblVersion2, 4.8);
  ASSERT_GE(requests.size(), 2u);
  // The order counts: the factory settings are loaded first and then stored, and the reconnect
  // comes after both.
  EXPECT_EQ(requests[requests.size() - 2], REQ_LOAD_FACTORY_SETTINGS);
  EXPECT_EQ(requests.back(), REQ_STORE_SETTINGS);
  EXPECT_EQ(neighbours->log.calls.back(), "DoReConnect(False)");
  // Counts the version questions from the start of the image on, leaving out those asked while the
  // erase was running. The limit of 21 keeps the wait for the restarted camera bounded.
  int rounds = 0;
  bool restartSeen = false;
  for (const auto& step : camera->Since(mark)) {
    if (step.text == ":h" || step.command.empty()) restartSeen = true;
    if (restartSeen && step.text == ":v") ++rounds;
  }
  EXPECT_LE(rounds, 21);
  EXPECT_EQ(form->Controls().Text("lblProgramm"), "finished");
  EXPECT_TRUE(ChannelFree());
}

TEST_F(DownloadTest, ApplicationImageOnType3GoesWithoutEraseOneByteAtATime) {
  Camera("3");
  const std::string image = ":h" + Body(40);
  const std::string path = File("QK985_app.ibf", image);
  const nvi::EmuCameraMark mark = camera->Mark();
  const size_t before = camera->ReceivedBytes().size();
  EXPECT_EQ(form->WritefileToCamera(path, false), 0);
  const std::vector<Write> writes = Writes(before);
  // 2 + 40 = 42 writes of one byte each.
  ASSERT_EQ(writes.size(), image.size());
  for (size_t i = 1; i < writes.size(); ++i)
    EXPECT_GE(writes[i].timeNs - writes[i - 1].timeNs, 2 * nvi::kNsPerMs);
  EXPECT_TRUE(Commands(mark).empty());  // taken raw, no command
  Advance(1500);
  ASSERT_EQ(camera->Images().size(), 1u);
  EXPECT_EQ(camera->Images()[0].bytes, image);
  // For this type no settings are loaded or stored after the transfer, unlike for type 6.
  EXPECT_TRUE(requests.empty());
}

TEST_F(DownloadTest, FlashImageOnType3ErasesWithShortCommandAndWaitsForTheErasedVersion) {
  Camera("3");
  camera->SetDownloadKnobs({1500, 0, ""});
  // No address follows ":e" here: on type 3 the erase command is ":E" whatever comes next in the
  // file.
  const std::string image = ":e" + Body(3000);
  const std::string path = File("QK985_cfg.ibf", image);
  const nvi::EmuCameraMark mark = camera->Mark();
  const size_t before = camera->ReceivedBytes().size();
  EXPECT_EQ(form->WritefileToCamera(path, false), 0);
  const auto commands = Commands(mark);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front(), ":E");
  Advance(1500);
  ASSERT_EQ(camera->Images().size(), 1u);
  EXPECT_EQ(camera->Images()[0].bytes, image);
  size_t imageWrites = 0;
  for (const Write& w : Writes(before))
    if (w.bytes.size() == 1024 || w.bytes.size() == 954) ++imageWrites;
  EXPECT_EQ(imageWrites, 3u);
}

TEST_F(DownloadTest, SilentCameraAfterEraseTimesOutAfterThreeHundredSecondsAndSendsNothing) {
  Camera("7500");
  nvi::EmuCameraFaults faults;
  faults.silent = true;
  camera->SetFaults(faults);
  const std::string path = File("QK7500_cfg.ibf", ":e 00000000" + Body(200));
  // The test fails without this message: a time-out is reported, other than an end caused by
  // closing the form.
  ExpectBox("no response after erasing", 1);
  const int64_t start = clock->Now();
  EXPECT_EQ(form->WritefileToCamera(path, false), -5);
  EXPECT_GE(clock->Now() - start, 300 * 1000 * nvi::kNsPerMs);
  EXPECT_TRUE(camera->Images().empty());
  EXPECT_NE(form->Controls().Text("lblProgramm"), "finished");
  EXPECT_TRUE(ChannelFree());
}

TEST_F(DownloadTest, SilentCameraAfterApplicationEraseRunsNoRestart) {
  Camera("7500");
  nvi::EmuCameraFaults faults;
  faults.silent = true;
  camera->SetFaults(faults);
  const std::string path = File("QK7500_app.ibf", ":h" + Body(200));
  ExpectBox("no response after erasing", 1);
  neighbours->log.calls.clear();
  EXPECT_EQ(form->WritefileToCamera(path, false), -5);
  // Loading and storing the settings would otherwise run on a camera that never answered the
  // erase.
  EXPECT_TRUE(requests.empty());  // neither 309 nor 308
  for (const std::string& call : neighbours->log.calls) EXPECT_NE(call, "DoReConnect(False)");
  EXPECT_TRUE(camera->Images().empty());
}

TEST_F(DownloadTest, RefusalsSendNothingAndLeaveTheChannelFree) {
  Camera("7500");
  const nvi::EmuCameraMark mark = camera->Mark();
  // A running action refuses the transfer before the file matters; it is set back to 0 so that the
  // next two refusals have their own causes.
  App().gActionState = 1;
  EXPECT_EQ(form->WritefileToCamera(File("QK7500_app.ibf", ":h" + Body(50)), false), -41);
  App().gActionState = 0;
  EXPECT_EQ(form->WritefileToCamera("", false), -20);
  // Of the three refusals this one shows a message; the other two report by their code.
  ExpectBox(QString::fromStdString("File not found: " + (dataFolder / "missing.ibf").string()), 1);
  EXPECT_EQ(form->WritefileToCamera((dataFolder / "missing.ibf").string(), false), -1);
  EXPECT_TRUE(Commands(mark).empty());
  EXPECT_TRUE(ChannelFree());
}

TEST_F(DownloadTest, FormClosedDuringTheEraseWaitEndsWithoutMessageAndWithoutImage) {
  Camera("7500");
  camera->SetDownloadKnobs({20000, 0, ""});
  const std::string path = File("QK7500_cfg.ibf", ":e 00000000" + Body(200));
  // The first function is asked during the form's waits and the second runs once it is true, so
  // the form closes in the middle of the erase wait. The code is the same as for a time-out, but
  // no message box is announced.
  waits->WhenDoEvents([this] { return form->Controls().Text("lblProgramm").rfind("erasing 3", 0) == 0; },
                      [this] { form->cmdExit_Click(); });
  EXPECT_EQ(form->WritefileToCamera(path, false), -5);
  EXPECT_TRUE(camera->Images().empty());
  EXPECT_TRUE(ChannelFree());
}

TEST_F(DownloadTest, FormClosedDuringTheTransferIsNotReportedAsDone) {
  Camera("4");
  const std::string path = File("big.dat", Body(2000));
  const size_t before = camera->ReceivedBytes().size();
  waits->WhenDoEvents([&] { return camera->ReceivedBytes().size() >= before + 256; },
                      [this] { form->cmdExit_Click(); });
  EXPECT_EQ(form->sendFile(true), -20);  // the box is empty: nothing to send
  form->Controls().SetText("txtFileToSend", path);
  // Closing the form sets this flag to 0, which is how a running transfer learns of it. sendFile
  // is called without a window here, so the flag must be set to -1 by hand first.
  Svc().gbolWriteFileFormLoaded = -1;
  EXPECT_EQ(form->sendFile(true), -5);  // no text 248
  // The whole file would take 16 blocks of up to 128 bytes, so fewer than 8 shows that the
  // transfer stopped early.
  EXPECT_LT(Writes(before).size(), 8u);
  EXPECT_TRUE(ChannelFree());
}

TEST_F(DownloadTest, ABlockWriteThatFailsEndsTheTransferWithItsCodeAndIsNotReportedAsDone) {
  Camera("4");
  const std::string path = File("big.dat", Body(1000));
  form->Controls().SetText("txtFileToSend", path);
  Svc().gbolWriteFileFormLoaded = -1;
  const size_t before = camera->ReceivedBytes().size();
  // The channel goes once two blocks are out: the third block's write fails.
  waits->WhenDoEvents([&] { return camera->ReceivedBytes().size() >= before + 256; },
                      [this] {
                        Disconnect();
                        Cam().gSerialRef = nullptr;
                      });
  ExpectBox("Error while sending data to camera", 1);
  const int32_t result = form->sendFile(true);  // no text 248
  EXPECT_LT(result, 0);
  // Exactly the 256 bytes sent before the channel went: the failing block is not repeated and no
  // later one is tried.
  EXPECT_EQ(Writes(before).size(), 2u);
  EXPECT_NE(form->Controls().Text("lblProgramm"), "finished");
  EXPECT_TRUE(ChannelFree());
}

TEST_F(DownloadTest, TerminalListsRepliesByLineOrInHexAndSilenceAsNoRx) {
  Camera("4");
  nvi::EmuCameraFaults faults;
  // The reply is replaced by "ABC", CR and "DE": 6 bytes with the CR counted. In the list a CR
  // ends an entry and stays part of it; in hexadecimal the whole reply is one entry with a blank
  // after each byte.
  faults.replies.push_back({nvi::EmuReplyFault::REPLACE, "T", 0, "ABC\rDE", -1});
  camera->SetFaults(faults);
  std::string reply;
  EXPECT_EQ(form->SendString(":T", false, &reply, 2), 0);
  EXPECT_EQ(reply, "ABC\rDE");
  EXPECT_EQ(form->lstRx.items, (std::vector<std::string>{"ABC\r", "DE"}));
  EXPECT_EQ(form->Controls().Text("lblRxdata"), "received data, count = 6:");
  EXPECT_EQ(form->lstTx.items, std::vector<std::string>{":T"});
  form->Controls().SetValue("chkRxHex", 1);
  form->lstRx.Clear();
  EXPECT_EQ(form->SendString(":T", false, &reply, 2), 0);
  EXPECT_EQ(form->lstRx.items, std::vector<std::string>{"41 42 43 0D 44 45 "});
  // A silent camera.
  faults = {};
  faults.silent = true;
  camera->SetFaults(faults);
  form->lstRx.Clear();
  EXPECT_NE(form->SendString(":T", false, &reply, 2), 0);
  EXPECT_EQ(form->lstRx.items, std::vector<std::string>{"no RX"});
  EXPECT_EQ(form->Controls().Text("lblRxdata"), "received data:");
  // A send that fails is not listed as sent.
  const size_t sent = form->lstTx.items.size();
  Disconnect();
  Cam().gSerialRef = nullptr;
  form->SendString(":T", false, &reply, 2);
  EXPECT_EQ(form->lstTx.items.size(), sent);
  // The terminal mark has to be taken back after a failed send as well, or the terminal would go
  // on counting as active.
  EXPECT_EQ(Svc().gSerialTerminalActive, 0);
  EXPECT_TRUE(ChannelFree());
}

// ---- the window ----

class DownloadWindowTest : public DownloadTest {
 protected:
  void TearDown() override {
    // The window is unloaded while the camera, the neighbours and the clock of the base fixture
    // still exist.
    windowForm.Unload();
    DownloadTest::TearDown();
  }
  WriteFileToCameraForm windowForm;
};

TEST_F(DownloadWindowTest, BothLayoutsDrivenByControlNames) {
  Camera("4");
  App().gLogFlags = FLAG_SERVICE;
  windowForm.Show(nullptr);
  QWidget* window = windowForm.Widget();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Svc().gbolWriteFileFormLoaded, -1);
  EXPECT_EQ(Text(window, "txtCharDel"), "500");
  EXPECT_EQ(Text(window, "txtBufferSize"), "128");
  // The terminal.
  ASSERT_TRUE(SetText(window, "txtTx", ":T"));
  ASSERT_TRUE(Press(window, "cmdTxString"));
  EXPECT_EQ(Text(window, "lblRxdata"), "received data, count = 7:");
  // A command file by the button, with the end message.
  ASSERT_TRUE(SetText(window, "txtFileToSend", QString::fromStdString(File("cmd.txt", ":d:AN\r\n"))));
  // Sending by the button ends with this message, whereas the calls of WritefileToCamera with
  // false in the tests above finish without one.
  ExpectBox(QString::fromStdString(LangText(248)), 1);
  ASSERT_TRUE(Press(window, "cmdSend"));
  EXPECT_EQ(Text(window, "lblProgramm"), "finished");
  auto* list = FindAs<QWidget>(window, "lstTx");
  ASSERT_NE(list, nullptr);
  Screenshot(window, "frmWriteFileToCamera");
  // Height and list position are taken in the full layout, because the second layout is checked
  // relative to them: hiding the terminal's input moves the rest up by 60 and shortens the window
  // by as much.
  const int fullHeight = window->height();
  const int rxTop = Find(window, "lstRx") ? static_cast<QWidget*>(Find(window, "lstRx"))->y() : 0;

  windowForm.Model()->setControlsForDownloadOnly();
  EXPECT_FALSE(static_cast<QWidget*>(Find(window, "txtTx"))->isVisible());
  EXPECT_FALSE(static_cast<QWidget*>(Find(window, "cmdTxString"))->isVisible());
  EXPECT_EQ(static_cast<QWidget*>(Find(window, "lstRx"))->y(), rxTop - 60);
  EXPECT_EQ(window->height(), fullHeight - 60);
  Screenshot(window, "frmWriteFileToCamera-download-only");

  ASSERT_TRUE(Press(window, "cmdExit"));
  EXPECT_EQ(Svc().gbolWriteFileFormLoaded, 0);
  // The flag is 0 right after the button press, but the window itself is unloaded through the
  // event loop, so this has to be waited for.
  EXPECT_TRUE(WaitUntil([&] { return !windowForm.IsLoaded(); }));
}

}  // namespace
