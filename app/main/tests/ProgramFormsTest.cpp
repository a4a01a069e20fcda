#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "TriggerState.h"
#include "UiTest.h"
#include "forms/FormRegistry.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/SetupDialogs.h"
#include "play/PlayForm.h"
#include "avi/AviMetadata.h"
#include "bar/SequenceBar.h"
#include "program/ProgramForms.h"
#include "readout/FramesState.h"
#include "params/CamParTable.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"
#include "texts/LanguageFile.h"
#include "window/frmMain.h"
#include "FormView.h"
#include "avi/frmAVI.h"
#include "filedialog/frmFile.h"
#include "filters/frmGammaCorrection.h"
#include "filters/frmXHair.h"
#include "play/frmPlay.h"
#include "selection/AdapterSelectView.h"
#include "selection/CameraSelectView.h"
#include "adconv/modADVal.h"
#include "plot/frmPlot.h"
#include "plot/modMeasure.h"

using namespace qv::ui::testing;

namespace {

// The dialog of that name is loaded and on the screen.
bool DialogShown(const char* name) {
  Form* dialog = Forms().Find(name);
  return dialog != nullptr && dialog->IsLoaded() && dialog->Widget() != nullptr && dialog->Widget()->isVisible();
}

// The program's own forms and modules behind the real main window,
// offscreen, with the emulated camera 7500 identified on the Camera Link
// channel (virtual clock, its grabber open) and one parameter set of half
// its sensor.
class ProgramFormsTest : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    ResetFramesState();
    ResetFilesState();
    ResetTriggerState();
    ResetPlayModel();
    AppState& app = App();
    app.gstrAppPath = qv::platform::ProgramFolder().string();
    app.gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    // The temperature limits in a program folder of the test's own.
    const auto program = root / "program";
    std::filesystem::create_directories(program);
    app.gstrAppPath = program.string();
    WriteFile(program / "CameraTemperatureLimits.ini", "[Temperature limits]\r\nKestra6=45\r\n");
    app.gstrDataPath = dataFolder.string();
    app.gbolfrmMainLoaded = -1;
    app.gbolAppRunning = -1;
    Connect("7500");
    Readout().gKgrabOpenResult = 0;  // the grabber of the serial channel is open
    UseVirtualTime();
    ASSERT_EQ(CamControl::RemoteCamera(0, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    ASSERT_EQ(Cam().CamVers.bolIdentified, -1);
    app.gintCamTypeCount = 1;
    app.gaCamTypeNames[0] = "Kestra";
    app.gaCamParSetIndex[0] = {1, 0, 0, 0, 0};
    CamParTable& p = app.gaCamPar;
    p(0, CP_FrameRate) = 500;
    p(0, CP_LineLen) = 640;
    p(0, CP_NumLin) = 512;
    p(0, CP_FrameLeft) = 320;
    p(0, CP_FrameTop) = 256;
    p(0, CP_ActSensorFreq) = 100;
    p(0, CP_Photo) = 100;
    p(0, CP_TotalGain) = 1;
    p(0, CP_Videodatenbreite) = 8;
    p(0, CP_UserDefined) = 1;
    forms = std::make_unique<ProgramForms>(form);
    InstallNeighbours(forms->AsNeighbours());
    form.Load();
    form.Show(nullptr);
    window = form.Widget();
    form.Model()("mnuCameraTemp").checked = false;
    form.Sync();
  }
  void TearDown() override {
    forms.reset();
    form.Unload();
    InstallNeighbours({});
    ResetFilesState();
    ResetFramesState();
    EmulatedCameraFixture::TearDown();
  }

  frmMain form;
  std::unique_ptr<ProgramForms> forms;
  QWidget* window = nullptr;
};

// The dialogs of the main window's menus, each with the item that opens it.
struct MenuDialog {
  const char* item;
  const char* dialog;
};
const MenuDialog kMenuDialogs[] = {
    {"mnuLoad", "frmFile"},
    {"mnuSaveAVI", "frmAVI"},
    {"mnuLastRecordingGeo", "frmSetTakeGeo"},
    {"mnuPlaySettings", "frmPlay"},
    {"mnuRecordSettings", "frmTrigger"},
    {"mnuRecordingLoop", "frmMesse"},
    {"mnuInfotext", "frmInfotext"},
    {"mnuQuad", "frmFilterQuadmode"},
    {"mnuGammaCorrection", "frmGammaCorrection"},
    {"mnuCrossHair", "frmXHair"},
    {"mnuMeasure", "frmMeasure"},
    {"mnuCameraSetup", "frmCamera"},
    {"mnuCameraSelect", "frmCameraSelect"},
    {"mnuSettings", "frmSettings"},
    {"mnuADConversion", "frmADConvParams"},
    {"mnuLoadFactoryProfile", "frmFactoryDefault"},
    {"mnuDownloadFirmware", "frmWriteFileToCamera"},
    {"mnuInfo", "frmAbout"},
    {"mnuTestIt(9)", "frmLog"},
};

// Opens every dialog of the menus in turn as the operator does, runs
// `check` on it and closes it again.
void ForEveryMenuDialog(QWidget* window, const std::function<void(const MenuDialog&, Form&)>& check) {
  for (const MenuDialog& c : kMenuDialogs) {
    SCOPED_TRACE(c.item);
    ASSERT_NE(window->findChild<QAction*>(c.item), nullptr);
    EXPECT_FALSE(DialogShown(c.dialog));
    EXPECT_TRUE(Trigger(window, c.item));
    EXPECT_TRUE(WaitUntil([&] { return DialogShown(c.dialog); }, 2000));
    Form* dialog = Forms().Find(c.dialog);
    if (dialog != nullptr && dialog->Widget() != nullptr) check(c, *dialog);
    if (dialog != nullptr) dialog->Unload();
  }
}

TEST_F(ProgramFormsTest, EveryMenuItemFindsItsDialog) {
  form.Model()("mnuTestIt", 6).checked = true;  // no questions before the camera dialogs
  Readout().gSourceFrameCount = 10;             // frames to export and play
  // The AVI dialog's first load asks for a compressor.
  OnModal("CompressorChoiceDialog", [](QDialog& dialog) { Press(&dialog, "cmdOK"); });
  ForEveryMenuDialog(window, [&](const MenuDialog& c, Form& dialog) {
    QWidget* shown = dialog.Widget();
    // Every dialog is the main window's owned window, which the window
    // system keeps above it, and has a title of its own.
    EXPECT_EQ(shown->parentWidget(), window);
    EXPECT_EQ(shown->windowType(), Qt::Dialog);
    EXPECT_FALSE(shown->windowTitle().isEmpty());
    if (std::string(c.dialog) == "frmAbout") Screenshot(shown, "program_frmAbout");
  });
}

// Every caption of every dialog fits its control in both languages, as the
// language text files word them.
TEST_F(ProgramFormsTest, EveryCaptionFitsInBothLanguages) {
  form.Model()("mnuTestIt", 6).checked = true;
  const std::string program = qv::platform::ProgramFolder().string();
  for (int language : {0, 1}) {
    SCOPED_TRACE(language == 0 ? "English" : "German");
    App().gLanguage = static_cast<int16_t>(language);
    App().gstrLangTextFile = program + (language == 0 ? "/CORVAeng.txt" : "/CORVAger.txt");
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    Readout().gSourceFrameCount = 10;
    // Only the AVI dialog's first load asks for a compressor.
    if (language == 0) OnModal("CompressorChoiceDialog", [](QDialog& dialog) { Press(&dialog, "cmdOK"); });
    const char* const suffix = language == 0 ? "en" : "de";
    ForEveryMenuDialog(window, [&](const MenuDialog& c, Form& dialog) {
      EXPECT_EQ(CutCaptions(dialog.Widget()), std::vector<std::string>{});
      for (const char* shot : {"frmCamera", "frmPlay", "frmTrigger", "frmMeasure"}) {
        if (std::string(c.dialog) == shot) Screenshot(dialog.Widget(), QString("program_%1_%2").arg(shot, suffix));
      }
    });
    // The service start shows two more buttons in the setup dialog's row, a
    // camera without a trigger edge of its own joins the sync and trigger
    // captions, and a colour source words the plot button longer.
    App().gLogFlags |= FLAG_SERVICE;
    const auto separateEdge = Cam().CamVers.bolSeparateTriggerEdge;
    Cam().CamVers.bolSeparateTriggerEdge = 0;
    ASSERT_TRUE(Trigger(window, "mnuCameraSetup"));
    ASSERT_TRUE(WaitUntil([] { return DialogShown("frmCamera"); }, 2000));
    QWidget* setup = Forms().Find("frmCamera")->Widget();
    EXPECT_EQ(CutCaptions(setup), std::vector<std::string>{}) << "service";
    Screenshot(setup, QString("program_frmCamera_service_%1").arg(suffix));
    auto* plot = setup->findChild<QAbstractButton*>("cmdPlot");
    ASSERT_NE(plot, nullptr);
    plot->setText(QString::fromStdString(LangText(214)));
    EXPECT_EQ(CutCaptions(setup), std::vector<std::string>{}) << "colour";
    Forms().Find("frmCamera")->Unload();
    App().gLogFlags &= ~FLAG_SERVICE;
    Cam().CamVers.bolSeparateTriggerEdge = separateEdge;
  }
}

TEST_F(ProgramFormsTest, TheServicesReachTheMainWindowItsPictureAndTheSetupDialog) {
  EXPECT_EQ(&Main(), static_cast<MainWindow*>(&form));
  EXPECT_EQ(&Picture(), &form.Pictor1());
  EXPECT_FALSE(::Setup().CameraWindowLoaded());
  Forms().Find("frmCamera")->Load();
  EXPECT_TRUE(::Setup().CameraWindowLoaded());
  // The main window's own answers: the temperature item's check mark and
  // the loaded flag the close clears.
  EXPECT_FALSE(Main().CameraTempMenuChecked());
  form.Model()("mnuCameraTemp").checked = true;
  EXPECT_TRUE(Main().CameraTempMenuChecked());
  EXPECT_TRUE(Main().MainLoaded());
  App().gbolfrmMainLoaded = 0;
  EXPECT_FALSE(Main().MainLoaded());
}

// The information line the start-up ticks (InitInfoline) shows with the
// camera's first frame: the picture has its text rows, and the bitmap of the
// picture shown, read back by Qt's reader, carries text in them (dark
// pixels on the white background) below the frame's grey rows.
TEST_F(ProgramFormsTest, TheInformationLineTickedAtStartShowsWithTheCamerasFirstFrame) {
  form.InitInfoline();
  ASSERT_TRUE(form.Model()("mnuInfoLine").checked);
  Frames().ReadAndShowFrame(0, FC_SOURCE_CAMERA);
  IPictureView& picture = Picture();
  EXPECT_TRUE(picture.InfotextVisible()) << "the camera's source keeps the ticked line";
  // A frame of the camera as the read-out hands it over: mid grey.
  std::vector<uint8_t> frame(320 * 240, 128);
  ASSERT_TRUE(picture.SetColorPicture(reinterpret_cast<intptr_t>(frame.data()), 320, 240, 8));
  const int32_t rows = picture.ImageHeight();
  ASSERT_EQ(rows, 240);
  ASSERT_GE(picture.ImageFullHeight() - rows, 42) << "the text rows below the frame";
  picture.SetInfoText("Frame 12345", "info line two");
  const std::string file = (root / "shown.bmp").string();
  ASSERT_TRUE(picture.BMPsave(file));
  const QImage shown(QString::fromStdString(file));
  ASSERT_EQ(shown.height(), picture.ImageFullHeight());
  int white = 0, dark = 0;
  for (int y = rows; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const int grey = qGray(shown.pixel(x, y));
      white += grey > 240 ? 1 : 0;
      dark += grey < 80 ? 1 : 0;
    }
  }
  EXPECT_GT(white, dark) << "a white background";
  EXPECT_GT(dark, 20) << "text drawn on it";
  Screenshot(window, "program_frmMain_info_line");
}

TEST_F(ProgramFormsTest, TheFilesModuleTakesTheSaveDestinationAndTheHeadersTriggerFrames) {
  // mnuSaveRaw opens the file dialog for a recording file, mnuSave for bitmaps.
  ASSERT_TRUE(Trigger(window, "mnuSaveRaw"));
  Form* file = Forms().Find("frmFile");
  ASSERT_TRUE(file != nullptr && file->IsLoaded());
  EXPECT_EQ(file->Caption().rfind(LangText(391), 0), 0u) << file->Caption();
  ASSERT_TRUE(Trigger(window, "mnuSave"));
  EXPECT_EQ(file->Caption().rfind(LangText(57), 0), 0u) << file->Caption();
  file->Unload();
  // The frame information the AVI export prints takes the trigger frame of
  // the shown sequence from the open file's header.
  auto& sequences = FilesMod().RawHeader.Sequences;
  sequences.assign(2, RawSequenceInfo{});
  sequences[1].TriggerFrameNumber = 77;
  form.setframeInfoForAvi(5, 1, 0, 0);
  EXPECT_EQ(Readout().gAviFrameInfo.triggerFrameNumber, 77);
  form.setframeInfoForAvi(6, 3, 0, 0);
  EXPECT_EQ(Readout().gAviFrameInfo.triggerFrameNumber, 0) << "a sequence the header does not hold";
}

// The AVI export's metadata counts each frame in the sequence the frame
// shown last belongs to: the record it resets and reads is the one the
// program's frame reads and the raw playback fill.
TEST_F(ProgramFormsTest, TheAviMetadataCountsTheFramesShownInTheirSequence) {
  auto& sequences = FilesMod().RawHeader.Sequences;
  sequences.assign(1, RawSequenceInfo{});
  sequences[0].TriggerFrameNumber = 4;
  AviIniData data;
  AviMetadata::buildIniData(data, 0, 0, 0, FRAME_SOURCE_RAW_FILE);
  EXPECT_EQ(Frames().AviFrameInfoRecord().sequenceNumber, -1) << "reset for the export";
  for (int32_t frame = 1; frame <= 10; ++frame) {
    form.setframeInfoForAvi(frame, 0, 0, 0);
    AviMetadata::buildIniData(data, 1, frame, frame, FRAME_SOURCE_RAW_FILE);
  }
  EXPECT_EQ(data.NumberOfSequences, 1);
  EXPECT_EQ(data.Sequences[0].NumberOfFrames, 10);
  EXPECT_EQ(data.Sequences[0].FirstFrameNumber, 1);
  EXPECT_EQ(data.Sequences[0].TriggerFrameNumber, 4);
}

TEST_F(ProgramFormsTest, ThePictureFillsTheSpaceBetweenTheSequenceBarAndTheStatusBar) {
  for (int32_t sequences : {1, 4}) {
    SCOPED_TRACE(sequences);
    int32_t value = sequences, value2 = 0;
    Trigger().HandleSequenceBar(trigger::SEQUENCE_BAR_RESET, value, value2);
    form.Form_Resize();
    // Where a control shows, clipped by its parent.
    const auto geometry = [&](const char* name) {
      QWidget* w = window->findChild<QWidget*>(name);
      EXPECT_NE(w, nullptr) << name;
      if (w == nullptr) return QRect();
      QWidget* parent = w->parentWidget();
      return QRect(w->mapTo(window, QPoint(0, 0)), w->size()) &
             QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    };
    const QRect picture = geometry("Pictor1");
    const QRect tools = geometry("picToolBar");
    const QRect bar = geometry("picRingInfo");
    const QRect status = geometry("StatusBar1");
    EXPECT_EQ(bar.top(), tools.bottom() + 1) << "the sequence bar right below the tool bar";
    EXPECT_EQ(picture.top(), bar.bottom() + 1) << "the picture right below the sequence bar";
    EXPECT_LE(picture.bottom(), status.top());
    EXPECT_GE(picture.height(), status.top() - bar.bottom() - 2);
    EXPECT_FALSE(picture.intersects(geometry("hsbFrame")));
    EXPECT_FALSE(picture.intersects(geometry("vsbZoom")));
    EXPECT_FALSE(picture.intersects(geometry("vsbBright")));
    // The slider's row: the first frame's label, the cut range's buttons,
    // the slider and the last frame's label side by side.
    const char* row[] = {"lblFirstFrame", "cmdBegSeq", "cmdEndSeq", "hsbFrame", "lblLastFrame"};
    for (size_t i = 0; i + 1 < std::size(row); ++i) {
      EXPECT_LT(geometry(row[i]).right(), geometry(row[i + 1]).left()) << row[i] << " left of " << row[i + 1];
      EXPECT_FALSE(geometry(row[i]).isEmpty()) << row[i];
    }
    EXPECT_EQ(geometry("lblLastFrame").width(), window->findChild<QWidget*>("lblLastFrame")->width())
        << "the last frame's label within the window";
    if (sequences > 1) {
      // The all-sequences box in the row of the sequence buttons, behind
      // them, clear of the last frame's label and within the window.
      form.Model()("chkAllRings").caption = LangText(314);
      form.Sync();
      const QRect all = geometry("chkAllRings");
      EXPECT_EQ(all.size(), window->findChild<QWidget*>("chkAllRings")->size());
      EXPECT_FALSE(all.intersects(geometry("lblLastFrame")));
      EXPECT_FALSE(all.intersects(geometry("hsbFrame")));
      EXPECT_GT(all.left(), geometry("cmdSequnce(3)").right());
      // Its caption fits in both languages.
      for (int16_t language : {int16_t{1}, int16_t{0}}) {
        App().gstrLangTextFile =
            qv::platform::ProgramFolder().string() + (language == 0 ? "/CORVAeng.txt" : "/CORVAger.txt");
        ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
        form.Model()("chkAllRings").caption = LangText(314);
        form.Sync();
        EXPECT_EQ(CutCaptions(window->findChild<QWidget*>("picRingInfo")), std::vector<std::string>{}) << language;
      }
    }
  }
  Screenshot(window, "program_frmMain_four_sequences");
}

// The marker menu's first item, which removes the marker lines, takes
// language text 36: in both languages it names no marker (the items of one
// to four lines keep their numbers).
// What the frame read-out writes into the main window reaches its screen:
// the frame source's picture, its tool tip and the raw save item for each
// source, the read-error line, the image-marker error line and the words of
// the information field.
TEST_F(ProgramFormsTest, TheReadOutsLinesAndTheFrameSourcesPictureShowInTheWindow) {
  auto* source = window->findChild<QLabel*>("imgPixelSource");
  auto* saveRaw = window->findChild<QAction*>("mnuSaveRaw");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(saveRaw, nullptr);
  struct Source {
    int16_t command;
    int textNumber;
    bool saveRaw;
  };
  const Source sources[] = {{FC_SOURCE_CAMERA, 196, true},
                            {FC_SOURCE_BITMAP, 197, false},
                            {FC_SOURCE_RECFILE, 198, false},
                            {FC_SOURCE_SDCARD, 198, false}};
  std::vector<QImage> pictures;
  for (const Source& s : sources) {
    SCOPED_TRACE(s.command);
    Frames().ReadAndShowFrame(10, s.command);
    QCoreApplication::processEvents();
    EXPECT_EQ(saveRaw->isEnabled(), s.saveRaw);
    const std::string tip = App().gaToolTipText[static_cast<size_t>(s.textNumber)];
    ASSERT_FALSE(tip.empty());
    EXPECT_EQ(source->toolTip().toStdString().rfind(tip, 0), 0u) << source->toolTip().toStdString();
    const QImage picture = source->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    for (const QImage& other : pictures) EXPECT_NE(picture, other) << "a picture of its own for each source";
    pictures.push_back(picture);
    Screenshot(source, QString("program_frmMain_source_%1").arg(s.command));
  }
  Frames().ReadAndShowFrame(0, FC_SOURCE_CAMERA);
  QCoreApplication::processEvents();
  EXPECT_EQ(source->pixmap().toImage(), pictures.front());
  EXPECT_TRUE(saveRaw->isEnabled());

  MainWindow& main = Main();
  auto* info = window->findChild<QLabel*>("LBLiNFO");
  auto* testOutput = window->findChild<QLabel*>("lblTestAusgaben");
  ASSERT_NE(info, nullptr);
  ASSERT_NE(testOutput, nullptr);
  EXPECT_FALSE(info->isVisible());
  main.SetInfoLabelTag(main.InfoLabelCaption());
  main.SetInfoLabelCaption("Errorcode = 3");
  main.SetInfoLabelVisible(true);
  EXPECT_TRUE(info->isVisible());
  EXPECT_EQ(info->text().toStdString(), "Errorcode = 3");
  EXPECT_EQ(form.Model()("LBLiNFO").tag, "");
  main.SetTestOutputLabel("marker error in frame 7");
  main.SetTestOutputVisible(true);
  EXPECT_TRUE(testOutput->isVisible());
  EXPECT_EQ(testOutput->text().toStdString(), "marker error in frame 7");
  // Both lie over the picture, not under it.
  for (QLabel* line : {info, testOutput}) {
    const QPoint middle = line->mapTo(window, line->rect().center());
    EXPECT_EQ(window->childAt(middle), line) << line->objectName().toStdString();
  }
  Screenshot(window, "program_frmMain_read_out_lines");
  main.SetTestOutputVisible(false);
  main.SetInfoLabelVisible(false);
  EXPECT_FALSE(testOutput->isVisible());
  EXPECT_FALSE(info->isVisible());
  for (int16_t i = 0; i < 4; ++i) main.SetIifLabel(i, "0000000" + std::to_string(i));
  for (int i = 0; i < 4; ++i) {
    auto* word = window->findChild<QLabel*>(QString("lblIFFV(%1)").arg(i));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->text().toStdString(), "0000000" + std::to_string(i));
  }
}

TEST_F(ProgramFormsTest, TheFirstMarkerItemNamesNoMarkerInBothLanguages) {
  for (const char* file : {"/CORVAeng.txt", "/CORVAger.txt"}) {
    SCOPED_TRACE(file);
    App().gstrLangTextFile = qv::platform::ProgramFolder().string() + file;
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    const std::string text = LangText(36);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << text;
  }
}

// The slider's end label holds the largest frame count a header can give
// (2^31 - 1) whole, within the window.
TEST_F(ProgramFormsTest, TheLastFrameLabelHoldsTheLargestFrameCount) {
  int32_t value = 1, value2 = 0;
  Trigger().HandleSequenceBar(trigger::SEQUENCE_BAR_RESET, value, value2);
  form.Form_Resize();
  Main().SetLastFrameLabel("2147483647");
  QWidget* label = window->findChild<QWidget*>("lblLastFrame");
  ASSERT_NE(label, nullptr);
  for (const std::string& cut : CutCaptions(window->findChild<QWidget*>("picRingInfo")))
    EXPECT_EQ(cut.rfind("lblLastFrame", 0), std::string::npos) << cut;
  EXPECT_LE(label->mapTo(window, QPoint(label->width(), 0)).x(), window->width());
}

// The camera setup's layout after a size change: the picture as wide as the
// window's inside less the two zoom bars, and the window fitted around it
// (picture and zoom bars, or the tool bar when wider, and 100 twips).
TEST_F(ProgramFormsTest, AfterASizeChangeThePictureTakesTheWindowsWidth) {
  form.Form_Resize();
  const int32_t zoom = form.Model()("vsbZoom").width;
  const int32_t inner = form.Model().scaleWidth;
  ASSERT_GT(inner, 4 * zoom);
  ::Setup().AktParameter();
  EXPECT_NEAR(window->width() * 15, inner + zoom + 100, 14) << "the tool bar is as wide as the inside";
  EXPECT_EQ(form.Model()("Pictor1").width, inner - 2 * zoom);
  EXPECT_NEAR(window->findChild<QWidget*>("Pictor1")->width() * 15, inner - 2 * zoom, 14);
}

// The height fitting of the camera setup's layout: the window's height holds
// the picture, the bars and the status bar without a band below the picture,
// and a second fitting (a reconnection) keeps the window's size.
TEST_F(ProgramFormsTest, TheHeightFittingLeavesNoBandAndKeepsTheWindowsSize) {
  form.Form_Resize();
  ::Setup().AktParameter();
  const QSize fitted = window->size();
  const auto bottomOf = [&](const char* name) {
    QWidget* w = window->findChild<QWidget*>(name);
    return w->mapTo(window, QPoint(0, w->height())).y();
  };
  const auto topOf = [&](const char* name) {
    QWidget* w = window->findChild<QWidget*>(name);
    return w->mapTo(window, QPoint(0, 0)).y();
  };
  EXPECT_EQ(bottomOf("Pictor1"), topOf("StatusBar1")) << "the picture reaches down to the status bar";
  EXPECT_EQ(bottomOf("StatusBar1"), window->height()) << "the status bar at the window's bottom";
  ::Setup().AktParameter();
  EXPECT_EQ(window->size(), fitted);
  EXPECT_EQ(bottomOf("Pictor1"), topOf("StatusBar1"));
}

TEST_F(ProgramFormsTest, TheTemperatureItemAsksTheCamera50msLater) {
  CamControl::Waits().DoEvents();  // the waits' clock catches up with the camera's
  const nvi::EmuCameraMark mark = camera->Mark();
  const int64_t clicked = waits->NowMs();
  ASSERT_TRUE(Trigger(window, "mnuCameraTemp"));
  EXPECT_TRUE(Main().CameraTempMenuChecked());
  int64_t asked = -1;
  while (asked < 0 && waits->NowMs() < clicked + 1000) {
    CamControl::Waits().DoEvents();
    for (const auto& step : camera->Since(mark)) {
      if (step.text.rfind(":T", 0) == 0) asked = waits->NowMs();
    }
  }
  ASSERT_GE(asked, 0) << "no :T within a second";
  EXPECT_GE(asked - clicked, 50);
  EXPECT_LT(asked - clicked, 100);
  EXPECT_EQ(form.Model()("tmrCameraTemp").interval, 60000) << "then every minute";
  EXPECT_EQ(form.Model()("lblCameraTemp").foreColor, 32768u) << "38.50 C is below 45";
}

}  // namespace

// The text boxes an operator can type into: each with its name (an editable
// combo box's box by the combo's), and the text the dialog's code holds
// for it.
struct DialogBox {
  QLineEdit* box;
  std::string name;
};
std::vector<DialogBox> TypableBoxes(QWidget* dialog) {
  std::vector<DialogBox> boxes;
  for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
    if (!box->isVisible() || !box->isEnabled() || box->isReadOnly()) continue;
    QObject* named = qobject_cast<QComboBox*>(box->parent()) != nullptr ? box->parent() : box;
    std::string name = named->objectName().toStdString();
    if (const QVariant index = named->property("Index"); index.isValid()) name += "(" + index.toString().toStdString() + ")";
    boxes.push_back({box, name});
  }
  return boxes;
}

std::optional<std::string> CodeText(Form& dialog, const DialogBox& b) {
  auto* view = qobject_cast<FormView*>(dialog.Widget());
  if (view == nullptr) view = dialog.Widget()->findChild<FormView*>();
  if (view != nullptr) {
    if (std::optional<std::string> text = view->CodeText(b.box)) return text;
  }
  const std::string& n = b.name;
  if (auto* avi = dynamic_cast<frmAVI*>(&dialog); avi != nullptr && avi->Model() != nullptr) {
    if (n == "txtStart") return avi->Model()->StartText();
    if (n == "txtStop") return avi->Model()->StopText();
    if (n == "txtAVIFileName") return avi->Model()->FileNameText();
    if (n == "cmbFramerate") return avi->Model()->c("cmbFramerate").caption;
  }
  if (auto* file = dynamic_cast<frmFile*>(&dialog)) {
    const FileDialogControls& m = file->Model().c;
    if (n == "txtSearchSpec") return m.txtSearchSpec;
    if (n == "txtFileExtension") return m.txtFileExtension;
    if (n == "txtFrom") return m.txtFrom;
    if (n == "txtTo") return m.txtTo;
  }
  if (dynamic_cast<frmPlay*>(&dialog) != nullptr) {
    const PlayForm& m = PlayModel();
    if (n == "txtSingle") return m.txtSingle;
    if (n == "txtFrameNr(0)") return m.txtFrameNr[0];
    if (n == "txtFrameNr(1)") return m.txtFrameNr[1];
    if (n == "txtDelay") return m.txtDelay;
  }
  if (auto* gamma = dynamic_cast<frmGammaCorrection*>(&dialog); gamma != nullptr && n == "txtGamma")
    return gamma->Model().txtGamma;
  if (auto* hair = dynamic_cast<frmXHair*>(&dialog)) {
    if (n == "txt_xHairLength") return hair->Model().txt_xHairLength;
    if (n == "txt_xHairWidth") return hair->Model().txt_xHairWidth;
  }
  if (auto* select = dynamic_cast<CameraSelectForm*>(&dialog); select != nullptr && select->Model() != nullptr) {
    if (n == "txtMacBox") return select->Model()->txtMacBox.caption;
    if (n == "txtDescription") return select->Model()->txtDescription.caption;
  }
  if (auto* adapter = dynamic_cast<AdapterSelectForm*>(&dialog); adapter != nullptr && adapter->Model() != nullptr) {
    if (n == "txtMacBox") return adapter->Model()->txtMacBox.caption;
  }
  if (auto* plot = dynamic_cast<frmPlot*>(&dialog)) {
    if (n == "txtMeasure") return modMeasure::Measure().txtMeasure;
    if (n == "txtUnit") return plot->Model().txtUnit;
  }
  // The measuring dialog's code reads its box when its button is pressed.
  if (dialog.Name() == "frmMeasure" && n == "txtCalibrate") return b.box->text().toStdString();
  return std::nullopt;
}

// Every text box of every dialog of the menus, edited as an operator edits
// it (typed, Backspace, Delete, a cut, a paste, a selection typed over, the
// box emptied): the dialog's code holds what the box shows after each
// edit, the key filters let the editing keys through.
TEST_F(ProgramFormsTest, EveryBoxOfEveryDialogHandsEveryKindOfEditToItsCode) {
  form.Model()("mnuTestIt", 6).checked = true;
  Cam().glngLineLen = 640;  // the cross-hair's length is bounded by the picture
  Cam().glngNumLin = 512;
  Readout().gSourceFrameCount = 10;
  OnModal("CompressorChoiceDialog", [](QDialog& dialog) { Press(&dialog, "cmdOK"); });
  struct Edit {
    const char* kind;
    std::function<void(QLineEdit*)> act;
    const char* text;  // from "12"
  };
  const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [k, m](QLineEdit* b) { QTest::keyClick(b, k, m); };
  };
  const Edit edits[] = {
      {"typed", [](QLineEdit* b) { QTest::keyClicks(b, "3"); }, "123"},
      {"Backspace", key(Qt::Key_Backspace), "1"},
      {"Delete",
       [](QLineEdit* b) {
         QTest::keyClick(b, Qt::Key_Home);
         QTest::keyClick(b, Qt::Key_Delete);
       },
       "2"},
      {"cut",
       [](QLineEdit* b) {
         QTest::keyClick(b, Qt::Key_Left, Qt::ShiftModifier);
         QTest::keyClick(b, Qt::Key_X, Qt::ControlModifier);
       },
       "1"},
      {"paste",
       [](QLineEdit* b) {
         QApplication::clipboard()->setText("4");
         QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
       },
       "124"},
      {"a selection typed over",
       [](QLineEdit* b) {
         QTest::keyClick(b, Qt::Key_Left, Qt::ShiftModifier);
         QTest::keyClicks(b, "9");
       },
       "19"},
      {"emptied",
       [](QLineEdit* b) {
         QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(b, Qt::Key_Delete);
       },
       ""},
  };
  std::vector<std::string> walked;
  const auto walk = [&](const char* name, Form& dialog) {
    QWidget* w = dialog.Widget();
    QApplication::setActiveWindow(w);
    for (const DialogBox& b : TypableBoxes(w)) {
      walked.push_back(std::string(name) + "." + b.name);
      for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(name) + "." + b.name + ", " + e.kind);
        b.box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitUntil([&] { return b.box->hasFocus(); }, 2000));
        QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b.box, "12");
        QTest::keyClick(b.box, Qt::Key_End);
        if (b.box->text() != "12") {
          // The trigger mode is chosen from its list: its box takes no
          // typed characters.
          EXPECT_EQ(std::string(name) + "." + b.name, "frmTrigger.cmbTrigger")
              << "typed 12, shows " << b.box->text().toStdString();
          EXPECT_EQ(CodeText(dialog, b), b.box->text().toStdString());
          break;
        }
        e.act(b.box);
        EXPECT_EQ(b.box->text().toStdString(), e.text);
        const std::optional<std::string> held = CodeText(dialog, b);
        ASSERT_TRUE(held.has_value()) << "no code for this box";
        EXPECT_EQ(*held, b.box->text().toStdString());
      }
    }
  };
  ForEveryMenuDialog(window, [&](const MenuDialog& c, Form& dialog) { walk(c.dialog, dialog); });
  // The forms other windows open: the plot, the adapter selection and the
  // service tools.
  App().gLogFlags |= FLAG_SERVICE;
  for (const char* name : {"frmPlot", "frmAdapterSelect", "frmAdjustCamPar", "frmDetectDeadPix", "frmTestLoop"}) {
    SCOPED_TRACE(name);
    Form* dialog = Forms().Find(name);
    ASSERT_NE(dialog, nullptr);
    // The adapter selection reads the grabber's ini file.
    if (std::string(name) == "frmAdapterSelect") WriteFile(dataFolder / "hpxgb.ini", "[CAMERA_REL]\r\n");
    dialog->Show(&form);
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(name); }, 2000));
    walk(name, *dialog);
    dialog->Unload();
  }
  App().gLogFlags &= ~FLAG_SERVICE;
  for (const char* name : {"frmPlot.txtMeasure", "frmAdjustCamPar.txtRegAx(1)", "frmCamera.txtExposureTime"}) {
    EXPECT_NE(std::find(walked.begin(), walked.end(), name), walked.end()) << name;
  }
  EXPECT_GE(walked.size(), 30u);
}

// Esc in every dialog of the menus closes it as its Cancel or Close button
// does, wherever the focus is.
TEST_F(ProgramFormsTest, EscClosesEveryDialogOfTheMenusAsItsCancelOrCloseDoes) {
  form.Model()("mnuTestIt", 6).checked = true;
  Readout().gSourceFrameCount = 10;
  OnModal("CompressorChoiceDialog", [](QDialog& dialog) { Press(&dialog, "cmdOK"); });
  std::vector<std::string> open;
  ForEveryMenuDialog(window, [&](const MenuDialog& c, Form& dialog) {
    QWidget* w = dialog.Widget();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == w; }, 2000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    if (!WaitUntil([&] { return !DialogShown(c.dialog); }, 2000)) open.push_back(c.dialog);
  });
  // The cross-hair and log windows have no button, the information box
  // only its OK: they keep their Esc.
  EXPECT_EQ(open, (std::vector<std::string>{"frmXHair", "frmAbout", "frmLog"}));
}

// The click on the button that follows a box, after typing into it, acts
// once and on what was typed, also when the release of that click is already
// queued while its press is handled (a busy window thread): the box's lost
// focus (where its value is taken) runs before the click.
TEST_F(ProgramFormsTest, TheClickAfterTypingActsOnceOnWhatWasTyped) {
  form.Model()("mnuTestIt", 6).checked = true;
  Readout().gSourceFrameCount = 10;
  struct Case {
    const char* item;
    const char* dialog;
    const char* box;
    const char* typed;
    const char* button;
    std::function<std::string()> acted;
    const char* expected;
  };
  const Case cases[] = {
      {"mnuADConversion", "frmADConvParams", "txtADValUnit", "mV", "cmdOK",
       [] {
         ADConvParams params;
         modADVal::ReadADConvParams(params);
         return params.Unit;
       },
       "mV"},
      {"mnuInfotext", "frmInfotext", "txtFreeInfoText", "run 5", "cmdAssign", [] { return App().gstrInfoTextRaw; },
       "run 5"},
      {"mnuGammaCorrection", "frmGammaCorrection", "txtGamma", "2", "cmdOK",
       [] { return std::to_string(Readout().gaGamma[0]).substr(0, 4); }, "2.00"},
      {"mnuRecordingLoop", "frmMesse", "txtDelay", "7", "cmdOK",
       [] { return std::to_string(Trig().messe.glngMesseDelay); }, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    ASSERT_TRUE(Trigger(window, c.item));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(c.dialog); }, 2000));
    QWidget* w = Forms().Find(c.dialog)->Widget();
    QApplication::setActiveWindow(w);
    auto* box = FindAs<QLineEdit>(w, c.box);
    auto* button = FindAs<QPushButton>(w, c.button);
    ASSERT_TRUE(box != nullptr && button != nullptr);
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }, 2000));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, c.typed);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&] { ++clicks; });
    const QPoint centre = button->rect().center();
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(centre),
                                                        QPointF(button->mapToGlobal(centre)), Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(WaitUntil([&] { return c.acted() == c.expected; }, 2000)) << c.acted();
    // A click that closes the dialog takes its button with it before the
    // count sees it.
    if (DialogShown(c.dialog)) EXPECT_EQ(clicks, 1);
    if (Form* dialog = Forms().Find(c.dialog)) dialog->Unload();
  }
}
