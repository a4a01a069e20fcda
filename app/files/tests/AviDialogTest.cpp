// The AVI export dialog frmAVI, driven offscreen by its controls' names over
// fake picture and frame sources; the AVIs are written by libAVI2LIB.so
// (bound by name beside the test program) and read by ffprobe, the
// settings and metadata files by Python's configparser.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesModule.h"
#include "avi/AviDialog.h"
#include "avi/frmAVI.h"
#include "display/DisplayHelpers.h"
#include "texts/LanguageFile.h"
#include "flat/FlatApis.h"
#include "neighbours/MainWindow.h"
#include "testing/AviFakes.h"
#include "testing/FilesFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::ui::testing;

// ffprobe's count of the frames of the first video stream; -1 unreadable.
int FrameCount(const fs::path& file) {
  const std::string out =
      avitest::Run("ffprobe -v error -count_frames -show_streams -of json '" + file.string() + "' 2>/dev/null");
  const QJsonArray streams = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object()["streams"].toArray();
  if (streams.isEmpty()) return -1;
  return streams.at(0).toObject()["nb_read_frames"].toString().toInt();
}

// configparser's reading: "section.key=value" lines in the file's order.
std::vector<std::string> ReadIni(const fs::path& file) {
  const std::string script =
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp1252')\n"
      "[print(s+'.'+k+'='+v) for s in c.sections() for k,v in c[s].items()]\n";
  std::istringstream lines(avitest::Run("python3 -c \"" + script + "\" '" + file.string() + "'"));
  std::vector<std::string> keys;
  for (std::string line; std::getline(lines, line);) keys.push_back(line);
  return keys;
}

class DialogMain : public MainWindow {
 public:
  void Dis_EnableButtonsForSave(bool action, bool) override { saveActions.push_back(action); }
  std::vector<bool> saveActions;
};

class AviDialogWindow : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    // The program's English texts, the ones looked at here marked.
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    for (int n : {174, 175, 176, 177, 178, 179, 180, 210, 221, 311, 322, 323, 351, 354, 355, 399})
      App().gaLangText[0][n] = "T" + std::to_string(n);
    App().gstrMsgTitle = "Tachyra";
    AviGlobals() = AviExportGlobals{};
    gbolfrmAVILoaded() = false;
    neighbours->trigger.firstFrame = 1;
    neighbours->trigger.lastFrame = 1000;
    InstallNeighbours({&neighbours->camera, &main, &neighbours->trigger, &neighbours->files, &frames,
                       &neighbours->setup, &picture, &neighbours->service, &neighbours->profile});
    Cam().CamVers.gFrameSource = FRAME_SOURCE_CAMERA;
    FlatApis::Bind("AVI2LIB", "AVIOpenFile");
    KGRAB::CutRangeFrom(1);
    KGRAB::CutRangeTo(6);
  }
  void TearDown() override {
    if (form != nullptr) form->Unload();
    module.reset();
    InstallNeighbours({});
    FilesFixture::TearDown();
  }
  // The compressor options of the last choice in the data folder.
  void CompressorOptions(const std::string& handler, int quality) {
    WriteFile(dataFolder / "AVIOptsCmp.opt",
              "[Compressor]\r\nHandler=\"" + handler + "\"\r\nQuality=" + std::to_string(quality) + "\r\n");
  }
  // The dialog of a files module, as the program has it.
  QWidget* Load() {
    module = std::make_unique<FilesModule>();
    form = &module->AviDialogForm();
    form->Load();
    form->Widget()->show();
    return form->Widget();
  }
  AviDialog& Model() { return *form->Model(); }
  template <typename T>
  T* W(const char* name) {
    return FindAs<T>(form->Widget(), name);
  }
  // A key as the window system delivers it; true when it reached the box.
  bool Key(QWidget* widget, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    return press.isAccepted();
  }
  void Focus(QWidget* widget, bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut);
    QApplication::sendEvent(widget, &event);
  }

  FakePicture picture;
  FakeFrames frames{picture};
  DialogMain main;
  std::unique_ptr<FilesModule> module;
  frmAVI* form = nullptr;
};

TEST_F(AviDialogWindow, WithoutCompressorOptionsTheChoiceOpensWhileLoading) {
  bool asked = false;
  OnModal("CompressorChoiceDialog", [&](QDialog& dialog) {
    asked = true;
    EXPECT_TRUE(Select(&dialog, "lstCompressor", "MJPEG (Motion JPEG) (MJPG)"));
    FindAs<QSlider>(&dialog, "sldQuality")->setValue(75);
    Press(&dialog, "cmdOK");
  });
  QWidget* window = Load();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(gbolfrmAVILoaded());
  EXPECT_EQ(Text(window, "lblCodecFourCC"), "MJPG");
  EXPECT_EQ(Text(window, "lblQuality"), "75");
  EXPECT_EQ(Text(window, "lblDescription"), "MJPEG (Motion JPEG)");
  // The choice is stored for the next time.
  const std::vector<std::string> stored = ReadIni(dataFolder / "AVIOptsCmp.opt");
  EXPECT_NE(std::find(stored.begin(), stored.end(), "Compressor.Handler=\"MJPG\""), stored.end());
  EXPECT_NE(std::find(stored.begin(), stored.end(), "Compressor.Quality=7500"), stored.end());
  // The picture's format, the cut range and the defaults of the settings.
  EXPECT_EQ(Text(window, "lblWidth"), "64");
  EXPECT_EQ(Text(window, "lblHeight"), "40");
  EXPECT_EQ(Text(window, "lblbpp"), "8");
  EXPECT_EQ(Text(window, "txtStart"), "1");
  EXPECT_EQ(Text(window, "txtStop"), "6");
  // The default name without a folder is offered in the home folder.
  EXPECT_EQ(Text(window, "txtAVIFileName"), QString::fromStdString((qv::platform::HomeFolder() / "qz.avi").string()));
  EXPECT_EQ(Text(window, "cmbFramerate"), "30");
  EXPECT_EQ(Text(window, "lblPercent"), "100 %");
  EXPECT_TRUE(W<QCheckBox>("chkChangeDirection")->isChecked());
  EXPECT_TRUE(W<QCheckBox>("chkAviDisplay")->isChecked());
  EXPECT_TRUE(W<QRadioButton>("optLoop")->isChecked());
  EXPECT_FALSE(W<QGroupBox>("fraStatus")->isVisible());
  EXPECT_EQ(window->windowTitle(), "AVI Export");
  EXPECT_EQ(Text(window, "cmdStart"), "&Start");
  Screenshot(window, "frmAVI");
}

TEST_F(AviDialogWindow, ACancelledChoiceShowsTheTextAndLoadsTheOptionsSavedBefore) {
  OnModal("CompressorChoiceDialog", [](QDialog& dialog) { Press(&dialog, "cmdCancel"); });
  ExpectBox("T176", 1);
  QWidget* window = Load();  // no options file: the choice opens and is cancelled
  ASSERT_TRUE(gbolfrmAVILoaded());

  CompressorOptions("FFV1", 0);
  Model().opt().compressor.fccHandler = 0x31564646;  // FFV1 as shown
  Model().ShowInfo();
  OnModal("CompressorChoiceDialog", [&](QDialog& dialog) {
    // The options were saved as the fall-back just before the choice.
    const std::vector<std::string> saved = ReadIni(dataFolder / "AVIOptsCmp.opt");
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Compressor.Handler=\"FFV1\""), saved.end());
    WriteFile(dataFolder / "AVIOptsCmp.opt", "[Compressor]\r\nHandler=\"MJPG\"\r\nQuality=4000\r\n");
    Model().opt().compressor.fccHandler = 0x30303030;  // whatever the window left
    Press(&dialog, "cmdCancel");
  });
  ExpectBox("T176", 1);
  EXPECT_TRUE(Press(window, "cmdCompressor"));
  EXPECT_EQ(Text(window, "lblCodecFourCC"), "MJPG");  // loaded back from the file
  EXPECT_EQ(Text(window, "lblQuality"), "40");
  EXPECT_EQ(Model().opt().bi.biBitCount, 8);  // 24 only for the choice

  CompressorOptions("DIB ", 0);
  OnModal("CompressorChoiceDialog", [](QDialog& dialog) {
    EXPECT_TRUE(Select(&dialog, "lstCompressor", "Full Frames (Uncompressed) (DIB )"));
    Press(&dialog, "cmdOK");
  });
  EXPECT_TRUE(Press(window, "cmdCompressor"));
  EXPECT_EQ(Text(window, "lblCodecFourCC"), "DIB ");
  EXPECT_EQ(Text(window, "lblDescription"), "Full Frames (Uncompressed)");
}

TEST_F(AviDialogWindow, FrameRateDurationAndCompressorCode) {
  CompressorOptions("DIB ", 0);
  QWidget* window = Load();
  QComboBox* rate = W<QComboBox>("cmbFramerate");
  rate->lineEdit()->setText("6000");
  EXPECT_EQ(Text(window, "cmbFramerate"), "5000");
  EXPECT_EQ(Model().opt().framesPerSecond, 5000);
  EXPECT_EQ(rate->lineEdit()->cursorPosition(), 4);
  rate->lineEdit()->setText("");
  Focus(rate, false);
  EXPECT_EQ(Text(window, "cmbFramerate"), "1");
  EXPECT_EQ(Model().opt().framesPerSecond, 1);

  struct Case {
    const char *start, *stop, *fps;
    int percent;
    const char* duration;
  } cases[] = {{"1", "100", "30", 100, "3.33 s"}, {"100", "1", "30", 100, "3.33 s"}, {"1", "300", "25", 50, "6 s"}};
  for (const Case& c : cases) {
    SetText(window, "txtStart", c.start);
    SetText(window, "txtStop", c.stop);
    rate->lineEdit()->setText(c.fps);
    W<QSlider>("sldPercent")->setValue(c.percent);
    EXPECT_EQ(Text(window, "lblPercent"), QString::number(c.percent) + " %");
    EXPECT_EQ(Text(window, "lblDuration"), c.duration) << c.start << ".." << c.stop;
  }
  // The duration comes from the range boxes also with the play list chosen.
  EXPECT_TRUE(Press(window, "optList"));
  EXPECT_FALSE(W<QRadioButton>("optLoop")->isChecked());
  EXPECT_EQ(Text(window, "lblDuration"), "6 s");
  EXPECT_EQ(AviDialog::FourCCToText(0x6376736D), "msvc");
}

TEST_F(AviDialogWindow, TheRegionOfInterest) {
  CompressorOptions("DIB ", 0);
  picture.width = 1280;
  picture.height = 1024;
  picture.fullHeight = 1040;
  QWidget* window = Load();
  EXPECT_TRUE(Press(window, "chkAusschnitt"));
  const int32_t id = AviGlobals().gAviRoiId;
  ASSERT_EQ(picture.rois.count(id), 1u);
  const FakePicture::Roi& roi = picture.rois[id];
  EXPECT_EQ(std::vector<int32_t>({roi.left, roi.top, roi.width, roi.height}),
            std::vector<int32_t>({320, 256, 640, 512}));
  EXPECT_EQ(roi.caption, "T221");
  EXPECT_TRUE(roi.visible);
  EXPECT_TRUE(roi.activeBorder);
  EXPECT_EQ(picture.paintChanges, std::vector<bool>({false, true}));  // off while drawn, then as it was
  const qv::avi::AviWriterOptions& opt = Model().opt();
  EXPECT_EQ(opt.bi.biWidth, 640);
  EXPECT_EQ(opt.bi.biHeight, 512);
  EXPECT_EQ(opt.cropLeft, 320);
  EXPECT_EQ(opt.cropRowsBelow, 272);
  EXPECT_EQ(opt.fullWidth, 1280);
  EXPECT_EQ(opt.fullHeight, 1040);
  EXPECT_EQ(opt.cropFlag, -1);
  EXPECT_EQ(Text(window, "lblWidth"), "640");
  EXPECT_EQ(Model().InitRoiImage(), 512);

  // The main window moves the region and asks again, through the module.
  EXPECT_EQ(module->AviRoi(), id);
  picture.rois[id] = FakePicture::Roi{33, 100, 101, 51};
  module->InitRoiImage();
  EXPECT_EQ(opt.bi.biHeight, 48);
  EXPECT_EQ(opt.bi.biWidth, 100);
  EXPECT_EQ(opt.cropLeft, 32);
  EXPECT_EQ(opt.cropRowsBelow, 1040 - 48 - 100);

  picture.width = 1281;
  picture.fullHeight = 1043;
  EXPECT_TRUE(Press(window, "chkAusschnitt"));
  EXPECT_TRUE(picture.rois.empty());
  EXPECT_EQ(AviGlobals().gAviRoiId, 0);
  EXPECT_EQ(opt.bi.biHeight, 1040);
  EXPECT_EQ(opt.bi.biWidth, 1281);
  EXPECT_EQ(opt.cropFlag, 0);

  // A region left at closing goes with the dialog.
  EXPECT_TRUE(Press(window, "chkAusschnitt"));
  EXPECT_EQ(picture.rois.size(), 1u);
  form->Unload();
  EXPECT_TRUE(picture.rois.empty());
  EXPECT_EQ(AviGlobals().gAviRoiId, 0);
}

TEST_F(AviDialogWindow, RangeBoxesTakeDigitsAndEnter) {
  CompressorOptions("DIB ", 0);
  QWidget* window = Load();
  QLineEdit* start = W<QLineEdit>("txtStart");
  QLineEdit* stop = W<QLineEdit>("txtStop");
  int startEnters = 0, stopEnters = 0;
  QObject::connect(start, &QLineEdit::returnPressed, [&] { ++startEnters; });
  QObject::connect(stop, &QLineEdit::returnPressed, [&] { ++stopEnters; });
  start->selectAll();
  Key(start, Qt::Key_4, "4");
  Key(start, Qt::Key_A, "a");  // refused with a beep
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_EQ(start->text(), "4");
  Key(start, Qt::Key_Return, "\r");
  EXPECT_EQ(startEnters, 0);  // consumed
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 4);

  stop->selectAll();
  Key(stop, Qt::Key_9, "9");
  Key(stop, Qt::Key_Return, "\r");
  EXPECT_EQ(stopEnters, 1);  // passed on
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 9);
  EXPECT_EQ(Text(window, "lblDuration"), ".2 s");  // 6 frames at 30 fps, as Str writes it

  // Leaving an edited box takes its value over, limited to the recording.
  stop->selectAll();
  Key(stop, Qt::Key_5, "5");
  Key(stop, Qt::Key_0, "0");
  Key(stop, Qt::Key_0, "0");
  Key(stop, Qt::Key_0, "0");
  Focus(stop, false);
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 1000);
  EXPECT_EQ(stop->text(), "1000");
}

// Tab leaves a range box; the first click on Start after a typed range
// starts the export, also when its release is already queued while the
// press is handled (the box that loses the focus shows its range on the
// frame slider and lets pending events run).
TEST_F(AviDialogWindow, TabLeavesARangeBoxAndOneClickOnStartExports) {
  CompressorOptions("DIB ", 0);
  QWidget* window = Load();
  const fs::path avi = root / "typed.avi";
  SetText(window, "txtAVIFileName", QString::fromStdString(avi.string()));
  QApplication::setActiveWindow(window);
  QLineEdit* start = W<QLineEdit>("txtStart");
  QLineEdit* stop = W<QLineEdit>("txtStop");
  start->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return start->hasFocus(); }));
  start->selectAll();
  Type(window, "2\t");
  EXPECT_EQ(start->text(), "2");
  EXPECT_TRUE(stop->hasFocus()) << "Tab moves on to the stop box";
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 2);
  ASSERT_TRUE(WaitUntil([&] { return stop->selectedText() == stop->text(); }));  // selected on focus
  Type(window, "4");
  EXPECT_EQ(stop->text(), "4");

  auto* button = W<QPushButton>("cmdStart");
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  // The range the stop box's lost focus takes, as the export's first frame
  // finds it: the focus handlers the click queued have run before it.
  int32_t stopAtExport = -1;
  frames.triggerOf = [&](int32_t) {
    if (stopAtExport < 0) stopAtExport = KGRAB::CutRangeTo(-1);
    return 7;
  };
  const QPoint centre = button->rect().center();
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(centre),
                                                      QPointF(button->mapToGlobal(centre)), Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
  QTest::mousePress(button, Qt::LeftButton, {}, centre);
  EXPECT_TRUE(WaitUntil([&] { return clicks == 1; }));
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 4) << "the stop box's range taken";
  EXPECT_EQ(stopAtExport, 4) << "the stop box's range taken before the export";
  EXPECT_EQ(frames.fetched, std::vector<int32_t>({2, 3, 4}));
  EXPECT_EQ(FrameCount(avi), 3);
}

// A range box emptied with Delete, or pasted into, is taken over as a typed
// one is: an emptied stop box is limited to the recording's first frame, a
// pasted "4x" is frame 4 in the boxes, the cut range and the export alike;
// no frame 0 is ever fetched. The editing keys pass the digits-only filter.
TEST_F(AviDialogWindow, ARangeBoxEmptiedWithDeleteOrPastedIntoIsTakenAsATypedOne) {
  CompressorOptions("DIB ", 0);
  QWidget* window = Load();
  QApplication::setActiveWindow(window);
  QLineEdit* start = W<QLineEdit>("txtStart");
  QLineEdit* stop = W<QLineEdit>("txtStop");
  auto* button = W<QPushButton>("cmdStart");
  auto focusOn = [&](QLineEdit* box) {
    box->setFocus(Qt::MouseFocusReason);
    return WaitUntil([&] { return box->hasFocus(); });
  };
  auto clickStart = [&] {
    const int before = static_cast<int>(frames.fetched.size());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return WaitUntil([&] { return static_cast<int>(frames.fetched.size()) > before && !Model().Busy(); });
  };

  const fs::path emptied = root / "emptied.avi";
  SetText(window, "txtAVIFileName", QString::fromStdString(emptied.string()));
  ASSERT_TRUE(focusOn(start));
  QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(start, "3");
  EXPECT_EQ(start->text(), "3") << "Ctrl+A selected the box, the digit typed over it";
  ASSERT_TRUE(focusOn(stop));
  QTest::keyClick(stop, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(stop, Qt::Key_Delete);
  EXPECT_EQ(stop->text(), "");
  ASSERT_TRUE(clickStart());
  EXPECT_EQ(stop->text(), "1") << "the emptied box limited to the first frame";
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 1);
  EXPECT_EQ(frames.fetched, std::vector<int32_t>({3, 2, 1}));
  EXPECT_EQ(FrameCount(emptied), 3);

  frames.fetched.clear();
  const fs::path pasted = root / "pasted.avi";
  SetText(window, "txtAVIFileName", QString::fromStdString(pasted.string()));
  ASSERT_TRUE(focusOn(start));
  QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(start, "2");
  ASSERT_TRUE(focusOn(stop));
  QApplication::clipboard()->setText("4x");
  QTest::keyClick(stop, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(stop, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(stop->text(), "4x");
  ASSERT_TRUE(clickStart());
  EXPECT_EQ(stop->text(), "4");
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 2);
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 4) << "the cut range is the exported range";
  EXPECT_EQ(frames.fetched, std::vector<int32_t>({2, 3, 4}));
  EXPECT_EQ(FrameCount(pasted), 3);

  // Start pressed while the focus stays in the emptied box: the edit is
  // taken before the frames are counted.
  frames.fetched.clear();
  const fs::path kept = root / "kept.avi";
  SetText(window, "txtAVIFileName", QString::fromStdString(kept.string()));
  ASSERT_TRUE(focusOn(stop));
  QTest::keyClick(stop, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(stop, Qt::Key_Delete);
  button->click();  // as a key would press it
  EXPECT_EQ(stop->text(), "1");
  EXPECT_EQ(frames.fetched, std::vector<int32_t>({2, 1}));
  EXPECT_EQ(FrameCount(kept), 2);
  EXPECT_EQ(ui.Beeps(), 0) << "no editing key refused";
}

// Esc closes the dialog as Close does; Return on the focused Close button
// presses it.
TEST_F(AviDialogWindow, EscAndReturnOnAFocusedButtonCloseTheDialog) {
  CompressorOptions("DIB ", 0);
  QWidget* window = Load();
  QApplication::setActiveWindow(window);
  QLineEdit* start = W<QLineEdit>("txtStart");
  start->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return start->hasFocus(); }));
  QTest::keyClick(start, Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return !gbolfrmAVILoaded(); })) << "Esc unloads the dialog";

  window = Load();
  QApplication::setActiveWindow(window);
  auto* close = W<QPushButton>("cmdClose");
  close->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return close->hasFocus(); }));
  QTest::keyClick(close, Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return !gbolfrmAVILoaded(); })) << "Return presses the focused Close";
}

TEST_F(AviDialogWindow, RunningFinishedAndClosingThroughTheFrameDuringAnExport) {
  CompressorOptions("DIB ", 0);
  QWidget* window = Load();
  const fs::path avi = root / "run.avi";
  SetText(window, "txtAVIFileName", QString::fromStdString(avi.string()));
  EXPECT_FALSE(W<QWidget>("fraStatus")->isVisible());
  bool closed = false;
  auto pump = Model().pump;
  Model().pump = [&] {
    pump();
    if (closed || frames.fetched.size() != 3) return;
    closed = true;
    for (const char* busy : {"pgbAVI", "lblTimeLeft", "lblEstimatedTime", "cmdCancel", "fraStatus"})
      EXPECT_TRUE(W<QWidget>(busy)->isVisible()) << busy;
    for (const char* off : {"txtAVIFileName", "cmdAVIFileName", "cmbFramerate", "txtStart", "txtStop",
                            "cmdCompressor", "cmdClose", "cmdStart", "chkAusschnitt", "cmdPlayAvi"})
      EXPECT_FALSE(W<QWidget>(off)->isEnabled()) << off;
    for (const char* on : {"optLoop", "optList", "sldPercent", "chkChangeDirection", "chkAviDisplay"})
      EXPECT_TRUE(W<QWidget>(on)->isEnabled()) << on;
    EXPECT_EQ(Text(window, "lblProgress"), QString::fromStdString(LangText(196)));
    EXPECT_EQ(W<QProgressBar>("pgbAVI")->value(), 3);
    // Switching the display off during the run.
    EXPECT_TRUE(Press(window, "chkAviDisplay"));
    EXPECT_TRUE(neighbours->files.NoFrameDisplay());
    Screenshot(window, "frmAVI-running");
    window->close();  // the window frame's close box
    QApplication::processEvents();
    EXPECT_TRUE(form->IsLoaded());
  };
  EXPECT_TRUE(Press(window, "cmdStart"));
  EXPECT_TRUE(form->IsLoaded());
  EXPECT_FALSE(Model().Writing());
  EXPECT_EQ(frames.fetched, std::vector<int32_t>({1, 2, 3}));
  EXPECT_EQ(FrameCount(avi), 3);
  const std::vector<std::string> ini = ReadIni(root / "run.ini");
  EXPECT_NE(std::find(ini.begin(), ini.end(), "Sequences.NumberOfFrames_00=3"), ini.end());
  // Finished: the status with its text (the close box stopped the run after
  // 3 of the 6 frames), the busy controls hidden, all enabled.
  EXPECT_TRUE(W<QWidget>("fraStatus")->isVisible());
  EXPECT_EQ(Text(window, "lblProgress"), "3 of 6 frames saved: the save was stopped");
  for (const char* busy : {"pgbAVI", "lblTimeLeft", "lblEstimatedTime", "cmdCancel"})
    EXPECT_FALSE(W<QWidget>(busy)->isVisible()) << busy;
  EXPECT_TRUE(W<QWidget>("cmdStart")->isEnabled());
  EXPECT_FALSE(neighbours->files.NoFrameDisplay());
  EXPECT_EQ(main.saveActions, std::vector<bool>({false, true}));
  Screenshot(window, "frmAVI-finished");

  // Closed through the frame while idle: unloaded, no settings written.
  fs::remove(dataFolder / "AVIOptsDlg.opt");
  window->close();
  QApplication::processEvents();
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_FALSE(gbolfrmAVILoaded());
  EXPECT_FALSE(fs::exists(dataFolder / "AVIOptsDlg.opt"));
  EXPECT_EQ(main.saveActions.back(), true);
}

TEST_F(AviDialogWindow, TheCancelButtonStopsAfterTheCurrentFrame) {
  CompressorOptions("DIB ", 0);
  QWidget* window = Load();
  SetText(window, "txtAVIFileName", QString::fromStdString((root / "cancel.avi").string()));
  bool cancelled = false;
  auto pump = Model().pump;
  Model().pump = [&] {
    pump();
    if (cancelled || frames.fetched.size() != 2) return;
    cancelled = true;
    EXPECT_TRUE(Press(window, "cmdCancel"));
  };
  EXPECT_TRUE(Press(window, "cmdStart"));
  EXPECT_EQ(FrameCount(root / "cancel.avi"), 2);
  EXPECT_EQ(Text(window, "lblProgress"), "T354 2");
}

TEST_F(AviDialogWindow, CloseWritesTheFourSettingsAndTheyComeBack) {
  CompressorOptions("DIB ", 0);
  QWidget* window = Load();
  SetText(window, "txtAVIFileName", "/data/clip.avi");
  W<QComboBox>("cmbFramerate")->lineEdit()->setText("50");
  EXPECT_TRUE(Press(window, "chkChangeDirection"));
  W<QSlider>("sldPercent")->setValue(40);
  EXPECT_TRUE(Press(window, "cmdClose"));
  QApplication::processEvents();
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_EQ(ReadIni(dataFolder / "AVIOptsDlg.opt"),
            std::vector<std::string>({"avi options.AviFilename=/data/clip.avi", "avi options.AviFps=50",
                                      "avi options.AviNoFlip=0", "avi options.AviPercent=40"}));
  window = Load();
  EXPECT_EQ(Text(window, "txtAVIFileName"), "/data/clip.avi");
  EXPECT_EQ(Text(window, "cmbFramerate"), "50");
  EXPECT_EQ(Model().opt().framesPerSecond, 50);
  EXPECT_FALSE(W<QCheckBox>("chkChangeDirection")->isChecked());
  EXPECT_EQ(Model().opt().orientation, -1);
  EXPECT_EQ(Text(window, "lblPercent"), "40 %");

  // A file that breaks off keeps what was read before.
  WriteFile(dataFolder / "AVIOptsDlg.opt", "[avi options]\r\nAviFilename=x.avi\r\nAviFps=25\r\nAviNoFlip=99999\r\n");
  form->Unload();
  window = Load();
  EXPECT_EQ(Text(window, "txtAVIFileName"), QString::fromStdString((qv::platform::HomeFolder() / "x.avi").string()));
  EXPECT_EQ(Text(window, "cmbFramerate"), "25");
  EXPECT_EQ(Text(window, "lblPercent"), "100 %");
}

TEST_F(AviDialogWindow, TheTestEntryNamesElevenFilesAndPlayOpensTheNamedFile) {
  CompressorOptions("DIB ", 0);
  const char* home = std::getenv("HOME");
  const std::string oldHome = home != nullptr ? home : "";
  ::setenv("HOME", root.c_str(), 1);
  fs::create_directories(root / "vuvuzav");
  KGRAB::CutRangeTo(1);
  QWidget* window = Load();
  std::vector<std::string> names;
  for (int i = 0; i < 11; ++i) {
    Model().StartMakingAVi();
    names.push_back(fs::path(Text(window, "txtAVIFileName").toStdString()).filename().string());
  }
  ::setenv("HOME", oldHome.c_str(), 1);
  EXPECT_EQ(names, std::vector<std::string>({"testavi1.avi", "testavi2.avi", "testavi3.avi", "testavi4.avi",
                                             "testavi5.avi", "testavi6.avi", "testavi7.avi", "testavi8.avi",
                                             "testavi9.avi", "testavi10.avi", "testavi0.avi"}));
  EXPECT_EQ(FrameCount(root / "vuvuzav" / "testavi0.avi"), 1);
  EXPECT_EQ(FrameCount(root / "vuvuzav" / "testavi10.avi"), 1);

  const QString odd = "/tmp/a \"quoted\" name; $(x).avi";
  SetText(window, "txtAVIFileName", odd);
  EXPECT_TRUE(Press(window, "cmdPlayAvi"));
  ASSERT_EQ(ui.OpenedFiles().size(), 1u);
  EXPECT_EQ(ui.OpenedFiles()[0], odd);
}

TEST_F(AviDialogWindow, ThePlayListIsMirroredWhileTheDialogIsLoaded) {
  CompressorOptions("DIB ", 0);
  module = std::make_unique<FilesModule>();
  EXPECT_FALSE(module->FrameListLoaded(1));
  QWidget* window = Load();
  EXPECT_TRUE(module->FrameListLoaded(1));
  EXPECT_FALSE(module->FrameListLoaded(0));  // the file dialog's is not this one
  module->AddFrameListEntry(1, "5");
  module->AddFrameListEntry(1, "10-12");
  module->AddFrameListEntry(1, "20");
  module->RemoveFrameListEntry(1, 1);
  module->RemoveFrameListEntry(1, 7);  // no such entry
  QListWidget* list = W<QListWidget>("lstFrames");
  ASSERT_EQ(module->FrameListCount(1), 2);
  EXPECT_EQ(list->item(0)->text(), "5");
  EXPECT_EQ(list->item(1)->text(), "20");
  module->SetFrameListHeight(1, 600);
  EXPECT_EQ(list->height(), 40);
  (void)window;
}

TEST_F(AviDialogWindow, TheSaveDialogNamesTheFile) {
  CompressorOptions("DIB ", 0);
  QWidget* window = Load();
  ui.ExpectSaveFile({false, {}, 1});
  EXPECT_TRUE(Press(window, "cmdAVIFileName"));
  EXPECT_EQ(Text(window, "txtAVIFileName"), QString::fromStdString((qv::platform::HomeFolder() / "qz.avi").string()));
  ui.ExpectSaveFile({true, "/data/new.avi", 1});
  EXPECT_TRUE(Press(window, "cmdAVIFileName"));
  EXPECT_EQ(Text(window, "txtAVIFileName"), "/data/new.avi");
  ASSERT_EQ(ui.FileRequests().size(), 2u);
  EXPECT_EQ(ui.FileRequests()[0].request.title, "T175");
  EXPECT_EQ(ui.FileRequests()[0].request.filter, "T322 (*.avi)|*.avi|T323 (*.*)|*.*");
}

}  // namespace
