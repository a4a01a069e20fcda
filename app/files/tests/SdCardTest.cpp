// The SD card as a frame source: the emulated reader plug-in found by its
// class id in a temporary $DRAVENOR_ROOT/Binaries over a card image written
// here by hand (card.ini and frames.raw), opened, read and closed through
// modSDCard, with the main window's side recorded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "AppState.h"
#include "CamState.h"
#include "ComponentFactory.h"
#include "Environment.h"
#include "FilesModule.h"
#include "FilesState.h"
#include "filedialog/FileDialog.h"
#include "filedialog/frmFile.h"
#include "neighbours/PictureView.h"
#include "neighbours/FrameReadout.h"
#include "rec/RawHeader.h"
#include "sdcard/modSDCard.h"
#include "testing/FakeForm.h"
#include "testing/FilesFixture.h"
#include "vb/VbError.h"

namespace {

// The main window as the card code uses it: the frames shown (their bytes
// copied, the frame size given by the test), lblFrameNumber and LBLiNFO.
class CardMain : public FakeMainWindow {
 public:
  using FakeMainWindow::FakeMainWindow;
  void ShowFrameFromRawData(intptr_t buffer, bool setSlider) override {
    FakeMainWindow::ShowFrameFromRawData(buffer, setSlider);
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer);
    shown.push_back(buffer != 0 ? std::vector<uint8_t>(bytes, bytes + frameBytes) : std::vector<uint8_t>());
    captions.push_back(FrameNumberCaption());
  }
  void SetInfoLabelCaption(const std::string& caption) override {
    MainWindow::SetInfoLabelCaption(caption);
    infoCaptions.push_back(caption);
  }
  size_t frameBytes = 0;
  std::vector<std::vector<uint8_t>> shown;
  std::vector<std::string> captions, infoCaptions;
};

// The picture control as a bitmap save from the card uses it: it "writes"
// the frame the main window shows last, as its bytes.
class CardPicture : public IPictureView {
 public:
  explicit CardPicture(const CardMain& main) : m_main(main) {}
  int32_t ImageWidth() const override { return 64; }
  int32_t ImageFullHeight() const override { return 48; }
  int32_t ImageBits() const override { return 8; }
  bool BMPsave(const std::string& file) override {
    if (m_main.shown.empty()) return false;
    const std::vector<uint8_t>& bytes = m_main.shown.back();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return true;
  }

 private:
  const CardMain& m_main;
};

struct CardSequence {
  int frames;
  double refTime;
  int triggerFrame;
};

}  // namespace

class SdCardTest : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    main = std::make_unique<CardMain>(neighbours->log);
    FakeNeighbours& n = *neighbours;
    InstallNeighbours({&n.camera, main.get(), &n.trigger, &n.files, &n.frames, &n.setup, &n.picture, &n.service,
                       &n.profile});
    // The frame read-out switches the source as its commands say.
    n.frames.onReadAndShowFrame = [](int32_t, int16_t command) {
      if (command == FC_SOURCE_SDCARD) Cam().CamVers.gFrameSource = FRAME_SOURCE_SD_CARD;
      if (command == FC_SOURCE_CAMERA) Cam().CamVers.gFrameSource = FRAME_SOURCE_CAMERA;
    };
    const std::filesystem::path binaries = root / "dravenor" / "Binaries";
    std::filesystem::create_directories(binaries);
    std::filesystem::copy_file(qv::platform::ProgramFolder() / "libQvComponentSdCardEmu.so",
                               binaries / "libQvComponentSdCardEmu.so");
    ::setenv("DRAVENOR_ROOT", (root / "dravenor").c_str(), 1);
    card = root / "card";
    std::filesystem::create_directories(card);
    ::setenv("QV_SDCARD_EMU_DIR", card.c_str(), 1);
    for (int n : {426, 427, 428, 429, 437}) App().gaLangText[0][n] = "|" + std::to_string(n);
    Cam().gstrVersionText = "V1.2.3";
    mainForm = std::make_unique<FakeForm>("frmMain");
    mainForm->caption = "Tachyra";
  }
  void TearDown() override {
    modSDCard::CloseSdCardReader();
    ::unsetenv("QV_SDCARD_EMU_DIR");
    ::unsetenv("DRAVENOR_ROOT");
    mainForm.reset();
    InstallNeighbours({});
    main.reset();
    FilesFixture::TearDown();
  }

  // Byte i of card frame k.
  static uint8_t CardByte(int frame, size_t i) { return static_cast<uint8_t>(i * 7 + static_cast<size_t>(frame) * 13); }
  std::vector<uint8_t> CardFrame(int frame) const {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = CardByte(frame, i);
    return bytes;
  }

  // A card image: [Card] with the lines given and the geometry, then the
  // sequences and their frames.
  void WriteCard(const std::string& cardLines, const std::vector<CardSequence>& sequences, int count = -1) {
    std::ostringstream ini;
    ini << "[Card]\r\nFrameWidth=" << width << "\r\nFrameHeight=" << height << "\r\n" << cardLines;
    ini << "NumberofSequences=" << (count >= 0 ? count : static_cast<int>(sequences.size())) << "\r\n";
    int frames = 0;
    for (size_t s = 0; s < sequences.size(); ++s) {
      ini << "[Sequence" << s << "]\r\nFrames=" << sequences[s].frames << "\r\nRefTime=" << sequences[s].refTime
          << "\r\nTriggerFrame=" << sequences[s].triggerFrame << "\r\n";
      frames += sequences[s].frames;
    }
    WriteFile(card / "card.ini", ini.str());
    std::string raw;
    for (int k = 1; k <= frames; ++k) {
      const std::vector<uint8_t> bytes = CardFrame(k);
      raw.append(bytes.begin(), bytes.end());
    }
    WriteFile(card / "frames.raw", raw);
    main->frameBytes = static_cast<size_t>(width) * height;
  }

  const std::vector<std::string>& Calls() { return neighbours->log.calls; }
  bool Called(const std::string& call) {
    return std::find(Calls().begin(), Calls().end(), call) != Calls().end();
  }

  int width = 64, height = 48;
  std::filesystem::path card;
  std::unique_ptr<CardMain> main;
  std::unique_ptr<FakeForm> mainForm;
};

TEST_F(SdCardTest, TheReaderIsMadeByItsClassIdAndReachedByMemberName) {
  WriteCard("KestraType= Kestra7\r\nGain=4\r\n", {{3, 1.5, 2}});
  // No reader yet: error 91.
  try {
    modSDCard::Member("KestraType");
    FAIL() << "no error without a reader";
  } catch (const vb::VbError& error) {
    EXPECT_EQ(error.Number(), 91);
  }
  FilesMod().gobjSdCardReader = qv::platform::ComponentFactory::CreateObject(modSDCard::kReaderClassId);
  ASSERT_FALSE(FilesMod().gobjSdCardReader.isNull());
  EXPECT_EQ(modSDCard::Member("KestraSdCardReader", {0, 1, 1}).toInt(), 1);
  EXPECT_EQ(modSDCard::Member("kestratype").toString(), " Kestra7");  // without case, blank kept
  EXPECT_EQ(modSDCard::Member("GetFrameCountInSequence", {0}).toInt(), 3);
  EXPECT_EQ(modSDCard::Member("ColorMode").toInt(), 0);
  try {
    modSDCard::Member("NoSuchMember");
    FAIL() << "no error for a missing member";
  } catch (const vb::VbError& error) {
    EXPECT_EQ(error.Number(), 438);
  }
  // Another class id is served by nobody.
  EXPECT_EQ(qv::platform::ComponentFactory::CreateObject("{00000000-0000-0000-0000-000000000001}"), nullptr);
}

TEST_F(SdCardTest, WithoutThePluginOpeningSkipsEveryStatementAndTheCameraStaysTheSource) {
  std::filesystem::remove(root / "dravenor" / "Binaries" / "libQvComponentSdCardEmu.so");
  WriteCard("", {{3, 0, 1}});
  ExpectBox("|427|429", 1);
  modSDCard::OpenSdCardReader();
  ASSERT_FALSE(FilesMod().sdCardErrors.empty());
  EXPECT_EQ(FilesMod().sdCardErrors.front(), 429);
  EXPECT_TRUE(Called("ReadAndShowFrame(0,8)"));
  EXPECT_FALSE(Called("ReadAndShowFrame(3,10)"));
  EXPECT_EQ(main->infoCaptions, (std::vector<std::string>{"|426", ""}));
  EXPECT_TRUE(Called("LBLiNFO.Visible(0)"));
}

TEST_F(SdCardTest, OpeningACardTakesItsGeometrySequencesAndTimeBaseAndShowsTheTriggerFrame) {
  width = 640;
  height = 480;
  WriteCard("KestraType=Vymar Kestra7\r\nFrameRate=1000\r\nIrigBEnabled=1\r\nAbsoluteTimerBasis_us=49.5\r\n"
            "CompressionMode=1\r\nGain=4\r\n",
            {{5, 100.5, 3}, {4, 200.25, 7}});
  FilesMod().gbolfrmFileLoaded = true;
  FakeForm fileForm("frmFile");
  modSDCard::OpenSdCardReader();

  const RawHeader& h = FilesMod().RawHeader;
  EXPECT_EQ(h.FrameWidthInPixel, 640);
  EXPECT_EQ(h.FrameHeightInPixel, 480);
  EXPECT_EQ(h.NumberOfSequences, 2);
  EXPECT_EQ(h.FrameRate, 1000);
  EXPECT_TRUE(h.IrigBEnabled);
  EXPECT_EQ(h.CameraType, 7);
  EXPECT_EQ(h.InfoText, "");
  EXPECT_EQ(FilesMod().gudtRawHeaderRead.TimerBasis_mics, 49.5);
  EXPECT_TRUE(FilesMod().gudtRawHeaderRead.IrigBEnabled);
  const auto& steps = Cam().CamVers.gaFrameSourceSteps[FRAME_SOURCE_SD_CARD];
  EXPECT_EQ(steps, (std::array<int32_t, 4>{2, 1, 2, 1}));
  EXPECT_EQ(h.CompleteFixedInfoPart,
            DeclaretionsMod::FixedText("640x480 (X2), 1000 Hz, *4, Tachyra 5, V1.2.3 ", RawHeader::INFO_LENGTH));
  EXPECT_EQ(h.CompleteFixedInfoPart.size(), 96u);
  const auto& seqs = FilesMod().gaRecFileSequences;
  ASSERT_EQ(seqs.size(), 3u);  // entries 0 to N
  EXPECT_EQ(seqs[0].NumberofFrames, 5);
  EXPECT_EQ(seqs[0].Reftime, 100.5);
  EXPECT_EQ(seqs[0].TriggerFrameNumber, 3);
  EXPECT_EQ(seqs[1].NumberofFrames, 4);
  EXPECT_EQ(seqs[1].TriggerFrameNumber, 7);
  EXPECT_EQ(seqs[1].strDate, "15.12.2024");  // the present moment, not the recording's
  EXPECT_EQ(seqs[1].strTime, "07:54:00");
  EXPECT_EQ(seqs[2].NumberofFrames, 0);
  EXPECT_TRUE(Called("ReadAndShowFrame(9,10)"));
  EXPECT_FALSE(fileForm.loaded);
  // The trigger frame of sequence 0 is shown, the slider moved.
  EXPECT_EQ(Frames().ActualFrame(), 3);
  ASSERT_EQ(main->shown.size(), 1u);
  EXPECT_EQ(main->captions[0], "3");
  EXPECT_TRUE(main->shown[0] == CardFrame(3));
  EXPECT_TRUE(Called("ShowFrameFromRawData(buffer,True)"));
  EXPECT_EQ(main->infoCaptions, (std::vector<std::string>{"|426", ""}));
  // Every frame read equals the card's bytes.
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(modSDCard::ReadSdCardFrame(k, true, false), 0) << k;
    EXPECT_TRUE(main->shown.back() == CardFrame(k)) << k;
    EXPECT_EQ(FilesMod().AutoSaveParam.lngRawRecordNumber, k);
  }
  modSDCard::CloseSdCardReader();
  EXPECT_TRUE(FilesMod().gobjSdCardReader.isNull());
}

TEST_F(SdCardTest, TypeNamesBecomeTheEditionNamesUnlessTheCaptionSaysDravenor) {
  struct Case {
    const char* type;
    const char* caption;
    const char* shown;
  } cases[] = {
      {"Vymar Kestra6", "Tachyra", "Tachyra 2"},
      {"Vymar Kestra6 brev1", "Tachyra", "Tachyra 2"},  // the first test wins
      {"Vymar BREV1", "Tachyra", "Tachyra 1"},
      {"Vymar kestra7", "Tachyra", "Tachyra 5"},
      {"Vymar brev2", "Tachyra", "Tachyra 4"},
      {"Vymar Kestra9x", "Tachyra", "Vymar Kestra9x"},
      {"Vymar Kestra7", "Dravenor Tachyra", "Vymar Kestra7"},
      {"Vymar brev2", "DRAVENOR", "Vymar brev2"},
  };
  for (const Case& c : cases) EXPECT_EQ(modSDCard::DisplayName(c.type, c.caption), c.shown) << c.type << " " << c.caption;
  // Through the open: the caption of the main window decides.
  WriteCard("KestraType=Vymar brev2\r\nGain=2\r\nFrameRate=50\r\n", {{2, 0, 1}});
  mainForm->caption = "Dravenor viewer";
  modSDCard::OpenSdCardReader();
  EXPECT_NE(FilesMod().RawHeader.CompleteFixedInfoPart.find(", Vymar brev2, "), std::string::npos)
      << FilesMod().RawHeader.CompleteFixedInfoPart;
}

TEST_F(SdCardTest, StepFactorsFollowCompressionAndTheCameraType) {
  struct Case {
    const char* lines;
    std::array<int32_t, 4> steps;
  } cases[] = {
      {"KestraType=Vymar Kestra7\r\nCompressionMode=1\r\n", {2, 1, 2, 1}},
      {"KestraType=Vymar Kestra6\r\nCompressionMode=1\r\n", {2, 2, 2, 2}},
      {"KestraType=Vymar Kestra7\r\nCompressionMode=0\r\n", {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    WriteCard(c.lines, {{2, 0, 1}});
    modSDCard::OpenSdCardReader();
    EXPECT_EQ(Cam().CamVers.gaFrameSourceSteps[FRAME_SOURCE_SD_CARD], c.steps) << c.lines;
  }
}

TEST_F(SdCardTest, ATriggerBeyondTheEndShowsFrameOneAndNoSequencesGiveOneEntry) {
  WriteCard("KestraType=Vymar Kestra7\r\n", {{4, 0, 9}});
  modSDCard::OpenSdCardReader();
  EXPECT_EQ(Frames().ActualFrame(), 1);
  ASSERT_FALSE(main->shown.empty());
  EXPECT_TRUE(main->shown.back() == CardFrame(1));

  // The card's last frame as the trigger frame is not beyond it: shown.
  WriteCard("KestraType=Vymar Kestra7\r\n", {{5, 0, 5}});
  modSDCard::OpenSdCardReader();
  EXPECT_EQ(Frames().ActualFrame(), 5);
  EXPECT_EQ(main->captions.back(), "5");
  EXPECT_TRUE(main->shown.back() == CardFrame(5));

  // 0 sequences: a table of one entry; the trigger frame is still asked of
  // sequence 0 (2, beyond the 0 frames: frame 1).
  WriteCard("KestraType=Vymar Kestra7\r\n", {{3, 0, 2}}, 0);
  modSDCard::OpenSdCardReader();
  EXPECT_EQ(FilesMod().gaRecFileSequences.size(), 1u);
  EXPECT_EQ(Frames().ActualFrame(), 1);
}

TEST_F(SdCardTest, AReadIsRetriedOnceAfterReopeningTheReaderAlone) {
  WriteCard("KestraType=Vymar Kestra7\r\nReadFailsOnce=2\r\nReadFailsAlways=4\r\nReadFailStatus=-5\r\n",
            {{3, 7.5, 1}, {2, 8.5, 4}});
  modSDCard::OpenSdCardReader();
  // What a running export relies on: the file dialog loaded, the source,
  // the sequence table and the frame shown.
  FilesModule files;
  files.FileDialogForm().Load();
  ASSERT_TRUE(FilesMod().gbolfrmFileLoaded);
  FilesMod().gaRecFileSequences[0].strDate = "kept";
  Frames().SetActualFrame(1);
  neighbours->log.calls.clear();
  main->infoCaptions.clear();

  // Failing once: reopened quietly, read again, shown once.
  const size_t shown = main->shown.size();
  EXPECT_EQ(modSDCard::ReadSdCardFrame(2, true, true), 0);
  EXPECT_EQ(main->shown.size(), shown + 1);
  EXPECT_TRUE(main->shown.back() == CardFrame(2));
  EXPECT_TRUE(FilesMod().gbolfrmFileLoaded);
  EXPECT_TRUE(files.FileDialogForm().IsLoaded());
  EXPECT_EQ(FilesMod().gaRecFileSequences[0].strDate, "kept");
  EXPECT_EQ(Frames().ActualFrame(), 1);
  EXPECT_TRUE(main->infoCaptions.empty());
  EXPECT_FALSE(Called("ReadAndShowFrame(5,10)"));
  EXPECT_EQ(Cam().CamVers.gFrameSource, FRAME_SOURCE_SD_CARD);
  EXPECT_FALSE(FilesMod().sdReopening);

  // Failing twice: the second status; nothing shown.
  EXPECT_EQ(modSDCard::ReadSdCardFrame(4, true, true), -5);
  EXPECT_EQ(main->shown.size(), shown + 1);
  // A good read is 0 whatever positive status the reader gave.
  EXPECT_EQ(modSDCard::ReadSdCardFrame(5, false, false), 0);
  EXPECT_EQ(main->shown.size(), shown + 1);
  files.FileDialogForm().Unload();
}

// A read whose status is 0 has failed as a negative one has: the reader is
// reopened and the frame read once more, and then shown.
TEST_F(SdCardTest, AReadWithStatusZeroIsRetriedAfterReopening) {
  WriteCard("KestraType=Vymar Kestra7\r\nReadFailsOnce=3\r\nReadFailStatus=0\r\n", {{4, 7.5, 1}});
  modSDCard::OpenSdCardReader();
  ASSERT_EQ(Cam().CamVers.gFrameSource, FRAME_SOURCE_SD_CARD);
  const size_t shown = main->shown.size();
  EXPECT_EQ(modSDCard::ReadSdCardFrame(3, true, true), 0);
  ASSERT_EQ(main->shown.size(), shown + 1);
  EXPECT_TRUE(main->shown.back() == CardFrame(3));
  EXPECT_EQ(main->captions.back(), "3");
  EXPECT_FALSE(FilesMod().sdReopening);
}

TEST_F(SdCardTest, ABitmapSaveFromTheCardGoesOnAfterAReadThatFailedOnceAndSaysWhenItEndsShort) {
  WriteCard("KestraType= Kestra7\r\nReadFailsOnce=2\r\n", {{4, 1.5, 1}});
  modSDCard::OpenSdCardReader();
  ASSERT_EQ(Cam().CamVers.gFrameSource, FRAME_SOURCE_SD_CARD);
  // The save reads through the files module, as the application's does.
  CardPicture picture(*main);
  FilesModule files;
  FakeNeighbours& n = *neighbours;
  InstallNeighbours({&n.camera, main.get(), &n.trigger, &files, &n.frames, &n.setup, &picture, &n.service,
                     &n.profile});
  FileDialog& dialog = files.FileDialogForm().Model();
  const std::filesystem::path folder = root / "bmp";
  std::filesystem::create_directories(folder);
  // The dialog loaded for a series of frames 1 to 3 named `stem`.
  const auto Prepare = [&](const std::string& stem) {
    files.FileDialogForm().Load();
    FilesMod().gstrLastFilePath = folder.string();
    dialog.SetSaveFlag(true);
    dialog.c.txtSearchSpec = stem;
    dialog.c.txtFileExtension = ".bmp";
    dialog.c.optFromToValue = true;
    dialog.c.txtFrom = "1";
    dialog.c.txtTo = "3";
    FilesMod().gbolNoFrameDisplay = true;
  };
  Prepare("card");
  main->infoCaptions.clear();
  std::string name;
  EXPECT_EQ(dialog.DoFileActions(1, 100, 0, name), 0);
  for (int frame : {1, 2, 3}) {
    const std::string file = (folder / ("card0000" + std::to_string(frame) + ".bmp")).string();
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(bytes == CardFrame(frame)) << file;
  }
  // Only the reader was opened again: the dialog, the source and the
  // main window's information label are as they were.
  EXPECT_TRUE(FilesMod().gbolfrmFileLoaded);
  EXPECT_TRUE(files.FileDialogForm().IsLoaded());
  EXPECT_EQ(Cam().CamVers.gFrameSource, FRAME_SOURCE_SD_CARD);
  EXPECT_TRUE(main->infoCaptions.empty());
  // A card whose frame 3 cannot be read, not even after reopening: the
  // series ends with 2 of its 3 files, and says so.
  files.FileDialogForm().Unload();
  WriteCard("KestraType= Kestra7\r\nReadFailsAlways=3\r\n", {{4, 1.5, 1}});
  modSDCard::OpenSdCardReader();
  Prepare("lost");
  ExpectBox("2 of 3 files saved: a frame could not be read", 1);
  EXPECT_EQ(dialog.DoFileActions(1, 100, 0, name), 0);
  EXPECT_EQ(dialog.c.lblCompFile, "2 of 3 files saved: a frame could not be read");
  EXPECT_TRUE(std::filesystem::exists(folder / "lost00002.bmp"));
  EXPECT_FALSE(std::filesystem::exists(folder / "lost00003.bmp"));
  files.FileDialogForm().Unload();
  InstallNeighbours({&n.camera, main.get(), &n.trigger, &n.files, &n.frames, &n.setup, &n.picture, &n.service,
                     &n.profile});
}

TEST_F(SdCardTest, OpeningFailuresAreReportedByStatusAndTheCameraIsTheSourceAgain) {
  struct Case {
    const char* lines;
    const char* message;
  } cases[] = {
      {"OpenStatus=0\r\n", "|427|429"},
      {"OpenStatus=-2\r\nLastErrorText=card locked, read only\r\n", "card locked, read only|429"},
      {"OpenStatus=-9\r\n", "|437"},
      {"OpenStatus=-4\r\n", "|427"},
      {"OpenStatus=-7\r\n", "|427|428-7"},
  };
  for (const Case& c : cases) {
    WriteCard(c.lines, {{2, 0, 1}});
    neighbours->log.calls.clear();
    Cam().CamVers.gFrameSource = FRAME_SOURCE_SD_CARD;
    ExpectBox(c.message, 1);
    modSDCard::OpenSdCardReader();
    EXPECT_TRUE(Called("ReadAndShowFrame(0,8)")) << c.lines;
    EXPECT_EQ(Cam().CamVers.gFrameSource, FRAME_SOURCE_CAMERA) << c.lines;
    EXPECT_TRUE(main->shown.empty()) << c.lines;
  }
  EXPECT_EQ(ui.Boxes().back().title, "");
  EXPECT_EQ(ui.Boxes().back().style, 0u);
  // No card image at all: the reader's -4.
  ::unsetenv("QV_SDCARD_EMU_DIR");
  ExpectBox("|427", 1);
  modSDCard::OpenSdCardReader();
}
