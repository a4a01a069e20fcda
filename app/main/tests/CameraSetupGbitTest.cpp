// The camera setup dialog with the real main window and the program's own
// forms, against the emulated camera 7500 behind the grabber library itself
// (emulated interface on 127.0.0.176): a new frame size typed and taken with
// OK, as the operator does it, and what the main window shows afterwards.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <string>

#include "AppState.h"
#include "CommonSlider.h"
#include "UiTest.h"
#include "display/InfoLines.h"
#include "tests/ProgramGbitFixture.h"

namespace {

using namespace qv::ui::testing;

constexpr int16_t kItemNoWarningAfterSetup = 6;

class CameraSetupGbitTest : public ProgramGbitFixture {
 protected:
  void TearDown() override {
    if (Form* setup = Forms().Find("frmCamera")) setup->Unload();
    ProgramGbitFixture::TearDown();
  }
  QString Panel(int panel) {
    auto* label = form.Widget()->findChild<QLabel*>(QString("StatusBar1Panel%1").arg(panel));
    return label != nullptr ? label->text() : QString("(no panel)");
  }
  qv::ui::CommonSlider* FrameSlider() { return form.Widget()->findChild<qv::ui::CommonSlider*>("hsbFrame"); }
  // The picture control shows a frame (it holds the frame's address; the
  // empty picture none).
  bool PictureShown() {
    QWidget* picture = form.Widget()->findChild<QWidget*>("Pictor1");
    return picture != nullptr && picture->property("SourcePointer").toLongLong() != 0;
  }
  // Typed into a field of the editor, then Enter.
  static void Type(QWidget* dialog, int field, const std::string& text) {
    auto* box = FindAs<QLineEdit>(dialog, "txtSensorParams", field);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QString::fromStdString(text));
    QTest::keyClick(box, Qt::Key_Return);
  }
};

TEST_F(CameraSetupGbitTest, AFrameSizeTakenWithOkIsShownWithItsFramesAndRecordingTime) {
  ASSERT_NO_FATAL_FAILURE(Connect("127.0.0.176", 0xC6));
  // The question before the dialog is left out by its service switch.
  form.handleTestMnu(kItemNoWarningAfterSetup);
  const std::string recordingTime = LangText(318);
  form.Sync();
  ASSERT_TRUE(Panel(2).startsWith(QString::fromStdString(recordingTime))) << Panel(2).toStdString();
  ASSERT_NE(FrameSlider(), nullptr);
  const int framesBefore = FrameSlider()->maximum();

  ASSERT_TRUE(Trigger(form.Widget(), "mnuCameraSetup"));
  Form* setup = Forms().Find("frmCamera");
  ASSERT_NE(setup, nullptr);
  QWidget* dialog = setup->Widget();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Press(dialog, "optFrameRate", 1));  // fixed frame geometry
  Type(dialog, 1, "32");
  ASSERT_TRUE(Press(dialog, "cmdOK"));
  ASSERT_TRUE(WaitUntil([&] { return !Forms().IsLoaded("frmCamera"); }, 30000));
  form.Sync();

  EXPECT_EQ(Cam().glngNumLin, 32);
  // The status bar: the new size and the recording time it gives.
  EXPECT_TRUE(Panel(1).contains("x32,")) << Panel(1).toStdString();
  EXPECT_EQ(Panel(2).toStdString(), KGRAB::GetRecordTimeText());
  // The frame slider runs over the frames the memory holds in the new size.
  EXPECT_EQ(FrameSlider()->minimum(), 1);
  EXPECT_EQ(FrameSlider()->maximum(), Cam().CamVers.lngEndFrameNumber);
  EXPECT_GT(FrameSlider()->maximum(), framesBefore);
  // A frame of the new size on display, live display not running.
  EXPECT_TRUE(PictureShown());
  EXPECT_FALSE(Screenshot(form.Widget(), "frmMain-after-camera-setup").isEmpty());

  // The recording settings opened for the first time keep the recording time.
  if (Form* trigger = Forms().Find("frmTrigger")) trigger->Unload();
  ASSERT_TRUE(Trigger(form.Widget(), "mnuRecordSettings"));
  ASSERT_TRUE(WaitUntil([] { return Forms().IsLoaded("frmTrigger"); }));
  form.Sync();
  EXPECT_EQ(Panel(2).toStdString(), KGRAB::GetRecordTimeText());
}

// A 640x480 window taken with Assign, the dialog closed with its Close
// button and opened again: the frame slider runs over the frames of the new
// size, and the frame-rate slider of the dialog opened again stands at the
// rate its box shows.
TEST_F(CameraSetupGbitTest, OpenedAgainTheFrameRateSliderStandsAtTheRateItsBoxShows) {
  ASSERT_NO_FATAL_FAILURE(Connect("127.0.0.178", 0xC8));
  form.handleTestMnu(kItemNoWarningAfterSetup);
  ASSERT_TRUE(Trigger(form.Widget(), "mnuCameraSetup"));
  Form* setup = Forms().Find("frmCamera");
  ASSERT_NE(setup, nullptr);
  QWidget* dialog = setup->Widget();
  ASSERT_NE(dialog, nullptr);
  Type(dialog, 0, "640");
  Type(dialog, 1, "480");
  ASSERT_TRUE(Press(dialog, "cmdAssign"));
  ASSERT_TRUE(WaitUntil([&] { return Cam().glngNumLin == 480; }, 30000));
  ASSERT_TRUE(Press(dialog, "cmdClose"));
  ASSERT_TRUE(WaitUntil([&] { return !Forms().IsLoaded("frmCamera"); }, 30000));
  form.Sync();
  EXPECT_EQ(Cam().glngLineLen, 640);
  EXPECT_EQ(FrameSlider()->minimum(), 1);
  EXPECT_EQ(FrameSlider()->maximum(), Cam().CamVers.lngEndFrameNumber);

  ASSERT_TRUE(Trigger(form.Widget(), "mnuCameraSetup"));
  setup = Forms().Find("frmCamera");
  ASSERT_NE(setup, nullptr);
  dialog = setup->Widget();
  ASSERT_NE(dialog, nullptr);
  QCoreApplication::processEvents();
  auto* rate = FindAs<QLineEdit>(dialog, "txtSensorParams", 2);
  auto* slider = dialog->findChild<qv::ui::CommonSlider*>("sldFramerate");
  ASSERT_NE(rate, nullptr);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(FindAs<QLineEdit>(dialog, "txtSensorParams", 0)->text().toStdString(), "640");
  EXPECT_EQ(slider->value(), rate->text().toInt()) << "range " << slider->minimum() << ".." << slider->maximum();
  EXPECT_FALSE(Screenshot(dialog, "frmCamera-opened-again-640x480").isEmpty());
}

}  // namespace

