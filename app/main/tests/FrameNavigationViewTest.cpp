#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <vector>

#include "AppState.h"
#include "FilesState.h"
#include "menus/FileMenus.h"
#include "CommonSlider.h"
#include "Environment.h"
#include "ControlRef.h"
#include "UiTest.h"
#include "frames/FrameRanges.h"
#include "navigation/FrameNavigation.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "picture/PictureInteraction.h"
#include "readout/FramesState.h"
#include "testing/ServicesFixture.h"
#include "testing/VirtualWaitService.h"
#include "window/frmMain.h"

using namespace qv::ui::testing;

namespace {

// The automatic-save settings as the keys see and change them.
class AutoSaveFiles : public RecordingFiles {
 public:
  int16_t AutoSaveState() const override { return state; }
  void SetAutoSaveState(int16_t s) override { state = s; }
  int16_t state = 0;
};

class ShownFrames : public FrameReadout {
 public:
  int32_t ReadAndShowFrame(int32_t frame, int16_t) override {
    shown.push_back(frame);
    return 0;
  }
  std::vector<int32_t> shown;
};

// frmMain offscreen with its real picture control and the common slider.
class FrameNavigationViewTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    ResetFramesState();
    // The picture slot is left to the window's control.
    InstallNeighbours({nullptr, &form, nullptr, &files, &frames});
    form.Load();
    form.Show(nullptr);
    window = form.Widget();
    auto& s = form.Model()("hsbFrame");
    s.min = 1, s.max = 100, s.smallChange = 1, s.largeChange = 10, s.value = 50;
    form.Sync();
    slider = window->findChild<qv::ui::CommonSlider*>("hsbFrame");
  }
  void TearDown() override {
    form.Unload();
    InstallNeighbours({});
    ResetFramesState();
    ServicesFixture::TearDown();
  }
  // Puts the slider on `value` and presses the key on it.
  int32_t Press(int32_t value, Qt::Key key) {
    form.SetFrameSliderValue(value);
    form.SetCurrentFrame(value);
    QTest::keyClick(slider, key);
    EXPECT_EQ(slider->Value(), form.Model()("hsbFrame").value);
    return form.Model()("hsbFrame").value;
  }

  VirtualWaitService waits;
  frmMain form;
  ShownFrames frames;
  AutoSaveFiles files;
  QWidget* window = nullptr;
  qv::ui::CommonSlider* slider = nullptr;
};

TEST_F(FrameNavigationViewTest, UpAndPageUpReachLaterFramesByExactlyOneStep) {
  ASSERT_NE(slider, nullptr);
  // The common slider itself moves towards Min on Up and PageUp.
  qv::ui::CommonSlider plain;
  plain.SetMin(1), plain.SetMax(100), plain.SetValue(50), plain.SetLargeChange(10);
  QTest::keyClick(&plain, Qt::Key_Up);
  EXPECT_EQ(plain.Value(), 49);
  QTest::keyClick(&plain, Qt::Key_PageUp);
  EXPECT_EQ(plain.Value(), 39);
  // On the frame slider the correction turns them round, also at the ends.
  EXPECT_EQ(Press(50, Qt::Key_Up), 51);
  EXPECT_EQ(frames.shown.back(), 51);
  EXPECT_EQ(Press(50, Qt::Key_PageUp), 60);
  EXPECT_EQ(Press(50, Qt::Key_Down), 49);
  EXPECT_EQ(Press(50, Qt::Key_PageDown), 40);
  EXPECT_EQ(Press(1, Qt::Key_Up), 2);
  EXPECT_EQ(Press(5, Qt::Key_PageUp), 15);
  EXPECT_EQ(Press(100, Qt::Key_Down), 99);
  EXPECT_EQ(Press(95, Qt::Key_PageDown), 85);
  EXPECT_EQ(Press(99, Qt::Key_Up), 100);
  EXPECT_EQ(frames.shown.back(), 100);
  frames.shown.clear();
  EXPECT_EQ(Press(40, Qt::Key_Home), 1);
  EXPECT_EQ(Press(40, Qt::Key_End), 100);
  EXPECT_EQ(frames.shown, (std::vector<int32_t>{1, 100}));
}

TEST_F(FrameNavigationViewTest, ZoomedPictureWithTheTriggerAreaAfterADrag) {
  // A grey ramp of 320 x 240 as the frame shown.
  std::vector<uint8_t> frame(320 * 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) frame[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>((x + y) & 0xFF);
  IPictureView& picture = form.Pictor1();
  ASSERT_TRUE(picture.SetColorPicture(reinterpret_cast<intptr_t>(frame.data()), 320, 240, 8));
  const int16_t set = KGRAB::GetCamParSetBase();
  auto& par = App().gaCamPar;
  par(set, CP_Glintra_left) = 80, par(set, CP_Glintra_top) = 60, par(set, CP_Glintra_width) = 96;
  par(set, CP_Glintra_height) = 64;
  App().glngGlintraRoiId = picture.AddRoi(20, 20, 40, 40);
  picture.SetRoiActiveBorder(App().glngGlintraRoiId, true);
  // Dragged and released while recording: the area goes back to the held one.
  App().gActionState = ACTION_RECORD;
  form.PictureEvents().RoiChanged(App().glngGlintraRoiId, 30, 30, 40, 40);
  form.PictureEvents().RoiMouseUp(App().glngGlintraRoiId, 1, 0, 40, 40);
  App().gActionState = ACTION_IDLE;
  EXPECT_EQ(picture.GetRoiLeft(App().glngGlintraRoiId), 80);
  EXPECT_EQ(picture.GetRoiWidth(App().glngGlintraRoiId), 96);
  // The zoom bar moved to 2000 through its scroll bar (Min 15000 at the top).
  auto* zoom = window->findChild<QScrollBar*>("vsbZoom");
  ASSERT_NE(zoom, nullptr);
  EXPECT_TRUE(zoom->invertedAppearance());
  zoom->setValue(2000);
  EXPECT_DOUBLE_EQ(picture.ViewZoom(), 2.0);
  EXPECT_EQ(form.Model()("txtZoom").caption, " 2*");
  // The longest zoom texts show whole, from their first digit on.
  auto* zoomText = window->findChild<QLineEdit*>("txtZoom");
  ASSERT_NE(zoomText, nullptr);
  for (int value : {14999, 1136, 250}) {
    zoom->setValue(value);
    SCOPED_TRACE(zoomText->text().toStdString());
    EXPECT_EQ(zoomText->cursorPosition(), 0);
    const int frame = zoomText->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, zoomText);
    EXPECT_LE(zoomText->fontMetrics().horizontalAdvance(zoomText->text()) + 2 * frame + 4, zoomText->width());
  }
  EXPECT_EQ(zoomText->text(), " 0.25*");
  QApplication::processEvents();
  EXPECT_FALSE(Screenshot(window, "frmMain_zoomed_trigger_area").isEmpty());
}

}  // namespace

namespace {

TEST_F(FrameNavigationViewTest, TheWindowSeesKeysBeforeTheFocusedControl) {
  ASSERT_NE(slider, nullptr);
  form.SetCurrentFrame(50);
  QTest::keyClick(slider, Qt::Key_4);
  EXPECT_EQ(form.Model()("hsbFrame").value, 51);
  QTest::keyClick(slider, Qt::Key_2);
  EXPECT_EQ(form.Model()("hsbFrame").value, 61);
  EXPECT_EQ(slider->Value(), 61);
  // F6 with "testraw" is passed on as F5: start record.
  FilesMod().gbolTestRaw = true;
  QTest::keyClick(slider, Qt::Key_F6);
  EXPECT_TRUE(form.Model().mbolRecordStartPending);
  FilesMod().gbolTestRaw = false;
  // Esc while nothing records: the automatic-save state 7 or 8 becomes 0.
  for (int16_t state : {7, 8, 3}) {
    files.state = state;
    QTest::keyClick(slider, Qt::Key_Escape);
    EXPECT_EQ(files.state, state == 3 ? 3 : 0) << state;
  }
  // F11 with auto-save on: live stopped, then the repeat asked of the
  // recording loop.
  files.SetAutoSaveMode(1);
  App().gActionState = ACTION_LIVE;
  QTest::keyClick(slider, Qt::Key_F11);
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  EXPECT_TRUE(form.Model().gbolRepeatRecord);
}

TEST_F(FrameNavigationViewTest, MarkerLinesAndTheLanguageMenu) {
  std::vector<uint8_t> frame(320 * 240);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(64 + (i % 320) / 4);
  IPictureView& picture = form.Pictor1();
  ASSERT_TRUE(picture.SetColorPicture(reinterpret_cast<intptr_t>(frame.data()), 320, 240, 8));
  auto* marker = window->findChild<QAction*>("mnuMarker(4)");
  ASSERT_NE(marker, nullptr);
  marker->trigger();
  EXPECT_NE(form.FileItems().MarkerLine(3), 0);
  EXPECT_TRUE(marker->isChecked());
  QApplication::processEvents();
  const QImage shot = window->grab().toImage();
  int magenta = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) magenta += shot.pixel(x, y) == qRgb(255, 0, 255) ? 1 : 0;
  EXPECT_GT(magenta, 4 * 2 * 50) << "four pairs of lines over half the picture's height";
  EXPECT_FALSE(Screenshot(window, "frmMain_marker_lines").isEmpty());
  // The language menu opened from the menu bar, drawn over the window where
  // it pops up.
  auto* bar = window->findChild<QMenuBar*>();
  auto* language = window->findChild<QMenu*>("mnuLanguage");
  ASSERT_TRUE(bar && language);
  const QRect entry = bar->actionGeometry(language->menuAction());
  ASSERT_FALSE(entry.isEmpty());
  language->popup(bar->mapToGlobal(entry.bottomLeft()));
  ASSERT_TRUE(WaitUntil([&] { return language->isVisible(); }));
  const QPoint at = window->mapFromGlobal(language->pos());
  QPixmap canvas(window->rect().united(QRect(at, language->size())).size());
  canvas.fill(Qt::darkGray);
  {
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, window->grab());
    painter.drawPixmap(at, language->grab());
  }
  const auto folder = qv::platform::GetEnv("QV_SCREENSHOT_DIR");
  EXPECT_TRUE(canvas.save(QDir(folder ? QString::fromStdString(*folder) : "screenshots").absoluteFilePath("frmMain_language_menu.png")));
  language->hide();
}

// Help opens the program's help file at the main window's own context.
TEST_F(FrameNavigationViewTest, HelpOpensAtTheMainWindowsContext) {
  App().gstrHelpFile = "/nowhere/tachyra.chm";
  qv::ui::ControlRef(window).SetHelpContextID(2950);
  ASSERT_TRUE(Trigger(window, "mnuStartHelp"));
  ASSERT_FALSE(ui.HelpCalls().empty());
  EXPECT_EQ(ui.HelpCalls().back().file, "/nowhere/tachyra.chm");
  EXPECT_EQ(ui.HelpCalls().back().id, 2950u);
}

}  // namespace
