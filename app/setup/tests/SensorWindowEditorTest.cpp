// The sensor window editor of the camera setup dialog for emulated cameras:
// the drawing of predefined and user-defined sets, drags of the rectangle
// and of the handles through the window's mouse events, the width, height
// and frame-rate fields and their limits.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "CameraSetupFixture.h"
#include "ControlRef.h"
#include "FormControls.h"
#include "UiTest.h"
#include "params/CamParRecords.h"
#include "state/ImageGeometry.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"
#include "grabber/GrabberParams.h"

namespace {

using qv::ui::testing::Screenshot;

class SensorWindowEditorTest : public CameraSetupFixture {
 protected:
  const SetupControls::Control& C(const std::string& name, int index = -1) { return Dialog().c(name, index); }
  SetupControls& Controls() { return Dialog().c; }
  CamParRecord& Record() { return Dialog().editor.Record(); }
  // A control's place in preview pixels.
  struct Box {
    int32_t left, top, width, height;
  };
  Box Px(const char* name, int index = -1) {
    const auto& c = C(name, index);
    return {c.left / 15, c.top / 15, c.width / 15, c.height / 15};
  }
  QWidget* Widget(const char* name, std::optional<int> index = std::nullopt) {
    return qv::ui::FindControl(form.Widget(), name, index).Widget();
  }
  void Reconnect(const nvi::EmuCameraRow& row) {
    form.Unload();
    Disconnect();
    ResetCamState();
    Install();
    Camera(row);
  }
  void Reconnect(const char* model) { Reconnect(*nvi::EmuCameraModel::Find(model)); }
  // The operator types into a field of the editor and, if asked, presses
  // Enter.
  void Type(int field, const std::string& text, bool enter = true) {
    auto* box = qobject_cast<QLineEdit*>(Widget("txtSensorParams", field));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QString::fromStdString(text));
    if (enter) QTest::keyClick(box, Qt::Key_Return);
  }
  std::string Field(int i) { return C("txtSensorParams", i).caption; }
  void ExpectSliderRemembered() { EXPECT_EQ(App().glngLastFrameRateSlider, C("sldFramerate").value); }
  void FixedGeometry(bool on) { Controls().Select("optFrameRate", on ? 1 : 0); }
};

TEST_F(SensorWindowEditorTest, APredefinedSetShowsItsSizeCentredInDarkBlueWithoutHandles) {
  Camera("2");
  App().gaCamPar(0, CP_UserDefined) = 0;
  QWidget* w = Open();
  EXPECT_FALSE(Dialog().bolUserDefined);
  for (int k = 0; k < 8; ++k) {
    EXPECT_FALSE(C("DragRect", k).visible) << k;
    EXPECT_FALSE(Widget("DragRect", k)->isVisibleTo(w)) << k;
  }
  EXPECT_EQ(C("Rect").borderColor, 0x800000u);
  const Box preview = Px("Preview"), rect = Px("Rect");
  // The set's 640 x 512 at 3.43 / 3.46 sensor pixels a preview pixel.
  EXPECT_EQ(rect.width, vb::CLng(640 / App().gdblPreviewScaleX));
  EXPECT_EQ(rect.height, vb::CLng(512 / App().gdblPreviewScaleY));
  EXPECT_EQ(rect.left, vb::CLng((preview.width - rect.width) / 2.0));
  EXPECT_EQ(rect.top, vb::CLng((preview.height - rect.height) / 2.0));
  EXPECT_TRUE(C("fraFramerate").visible);
  EXPECT_FALSE(C("fraUsr").visible);
  // Its fields take no entry.
  const CamParRecord before = Record();
  Controls().SetText("txtSensorParams", 0, "1280");
  Controls().KeyPress("txtSensorParams", 0, 13);
  EXPECT_EQ(Record().lngDisplayLineLen, before.lngDisplayLineLen);
  EXPECT_EQ(Record().lngFrameLeft, before.lngFrameLeft);
  EXPECT_FALSE(Screenshot(w, "frmCamera_editor_predefined").isEmpty());
}

TEST_F(SensorWindowEditorTest, AUserDefinedSetShowsARedWindowWithItsEightHandles) {
  Camera("2");
  QWidget* w = Open();
  EXPECT_EQ(C("Rect").borderColor, 0x0000C0u);
  const Box r = Px("Rect");
  // Half the sensor, centred: 640 x 512 from (320, 256).
  EXPECT_EQ(r.left, vb::CLng(320 / App().gdblPreviewScaleX) + 5);
  EXPECT_EQ(r.top, vb::CLng(256 / App().gdblPreviewScaleY) + 5);
  const int32_t middleY = vb::CLng(r.height / 2.0 + r.top - 2.5), middleX = r.width / 2 + r.left - 2;
  const int32_t places[8][2] = {{r.left - 5, r.top - 5},      {r.left - 5, middleY},   {r.left - 5, r.top + r.height},
                                {middleX, r.top - 5},         {middleX, r.top + r.height}, {r.left + r.width, r.top - 5},
                                {r.left + r.width, middleY},  {r.left + r.width, r.top + r.height}};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(C("DragRect", k).visible);
    EXPECT_EQ(Px("DragRect", k).left, places[k][0]);
    EXPECT_EQ(Px("DragRect", k).top, places[k][1]);
    EXPECT_EQ(Widget("DragRect", k)->geometry(), QRect(places[k][0], places[k][1], 5, 5));
  }
  EXPECT_EQ(Field(0), "640");
  EXPECT_EQ(Field(1), "512");
  EXPECT_EQ(Field(2), "500");
  ExpectSliderRemembered();
  EXPECT_FALSE(Screenshot(w, "frmCamera_editor_user").isEmpty());
}

TEST_F(SensorWindowEditorTest, TheRectangleIsDraggedWithinTheSensorUnlessCentred) {
  Camera("2");
  Open();
  QWidget* preview = Widget("Preview");
  const Box start = Px("Rect"), p = Px("Preview");
  const QPoint inside(start.left + start.width / 2, start.top + start.height / 2);
  // The size-all pointer strictly inside, the default one outside.
  QTest::mouseMove(preview, inside);
  EXPECT_EQ(C("Preview").mousePointer, 15);
  EXPECT_EQ(preview->cursor().shape(), Qt::SizeAllCursor);
  QTest::mouseMove(preview, QPoint(start.left, start.top));
  EXPECT_EQ(C("Preview").mousePointer, 0);

  QTest::mousePress(preview, Qt::LeftButton, {}, inside);
  EXPECT_TRUE(Dialog().editor.bolWindowDrag);
  EXPECT_FALSE(C("DragRect", 0).visible) << "handles hidden while dragging";
  QTest::mouseMove(preview, inside - QPoint(500, 500));
  EXPECT_EQ(Px("Rect").left, 5);
  EXPECT_EQ(Px("Rect").top, 5);
  EXPECT_EQ(Record().lngFrameLeft, 0);
  EXPECT_EQ(Record().lngFrameTop, 0);
  QTest::mouseMove(preview, inside + QPoint(500, 500));
  // At ScaleWidth - 5 - Width, then drawn again from the aligned offset.
  EXPECT_EQ(Record().lngFrameLeft + Record().lngDisplayLineLen, 1280);
  EXPECT_EQ(Record().lngFrameTop + Record().lngDisplayNumLin, 1024);
  EXPECT_NEAR(Px("Rect").left, p.width - 5 - start.width, 1);
  EXPECT_NEAR(Px("Rect").top, p.height - 5 - start.height, 1);
  QTest::mouseRelease(preview, Qt::LeftButton, {}, inside + QPoint(500, 500));
  EXPECT_FALSE(Dialog().editor.bolWindowDrag);
  EXPECT_TRUE(C("DragRect", 0).visible);
  EXPECT_EQ(Record().lngWantedX, vb::CLng(Record().lngFrameLeft + 320.0));
  EXPECT_EQ(Widget("Rect")->geometry().left(), Px("Rect").left);
  EXPECT_LE(Record().lngFrameLeft + Record().lngDisplayLineLen, 1280);
  EXPECT_LE(Record().lngFrameTop + Record().lngDisplayNumLin, 1024);

  // Centred: it does not move, no size-all pointer.
  Controls().SetValue("chkCenter", 1);
  const Box centred = Px("Rect");
  const QPoint middle(centred.left + centred.width / 2, centred.top + centred.height / 2);
  QTest::mouseMove(preview, middle);
  EXPECT_EQ(C("Preview").mousePointer, 0);
  QTest::mousePress(preview, Qt::LeftButton, {}, middle);
  QTest::mouseMove(preview, middle + QPoint(40, 40));
  QTest::mouseRelease(preview, Qt::LeftButton, {}, middle + QPoint(40, 40));
  EXPECT_EQ(Px("Rect").left, centred.left);
  EXPECT_EQ(Px("Rect").top, centred.top);
  EXPECT_EQ(Record().lngFrameLeft, 320);
}

TEST_F(SensorWindowEditorTest, AType3WithFirmware121KeepsTheWindowAtTheTopOfTheSensor) {
  const nvi::EmuCameraRow& row = *nvi::EmuCameraModel::Find("3");
  Camera(nvi::EmuCameraModel::WithVersions(row, "V300030400-B1.30-V0.80-F1.21--1.00", row.extended));
  Open();
  EXPECT_EQ(Px("Rect").top, 5);
  QWidget* preview = Widget("Preview");
  const Box r = Px("Rect");
  const QPoint inside(r.left + r.width / 2, r.top + r.height / 2);
  QTest::mousePress(preview, Qt::LeftButton, {}, inside);
  QTest::mouseMove(preview, inside + QPoint(20, 60));
  EXPECT_NEAR(Px("Rect").left, r.left + 20, 2) << "aligned to the offset step";
  EXPECT_EQ(Px("Rect").top, 5);
  EXPECT_EQ(Record().lngFrameTop, 0);
  QTest::mouseRelease(preview, Qt::LeftButton, {}, inside + QPoint(20, 60));
}

TEST_F(SensorWindowEditorTest, TheFieldsApplyOnEnterWithinTheCameraLimits) {
  Camera("2");
  Open();
  FixedGeometry(true);
  // Typed without Enter: nothing yet; a letter does not appear.
  Type(0, "12x80", false);
  EXPECT_EQ(qobject_cast<QLineEdit*>(Widget("txtSensorParams", 0))->text(), "1280");
  EXPECT_EQ(Record().lngDisplayLineLen, 640);
  EXPECT_EQ(C("txtSensorParams", 0).tag, "Bussy");
  QTest::keyClick(Widget("txtSensorParams", 0), Qt::Key_Return);
  EXPECT_EQ(Record().lngDisplayLineLen, 1280);
  EXPECT_EQ(C("txtSensorParams", 0).tag, "");
  ExpectSliderRemembered();
  struct {
    int field;
    const char* typed;
    int32_t width, height;
  } cases[] = {
      {0, "99999999", 1280, -1},  // to 10000000, then the camera width
      {0, "100", 160, -1},        // the minimum width
      {0, "500", 480, -1},        // the memory's block first: 480 x 512
      {1, "99999999", -1, 1024},  // the camera height
      {1, "3", -1, 10},           // the minimum height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.field, c.typed);
    if (c.width >= 0) {
      EXPECT_EQ(Record().lngDisplayLineLen, c.width);
    }
    if (c.height >= 0) {
      EXPECT_EQ(Record().lngDisplayNumLin, c.height);
    }
    EXPECT_EQ(Field(0), std::to_string(Record().lngDisplayLineLen));
    EXPECT_EQ(Field(1), std::to_string(Record().lngDisplayNumLin));
    EXPECT_LE(Record().lngFrameLeft + Record().lngDisplayLineLen, 1280);
    ExpectSliderRemembered();
  }
  // The slowest frame rate one may enter: 11 on type 2, 1 on type 7 (so 5
  // becomes 11 and stays 5); the fit of the window follows.
  struct {
    const char* model;
    int32_t slowest, five;
  } rates[] = {{"2", 11, 11}, {"5424", 1, 5}};
  for (const auto& r : rates) {
    SCOPED_TRACE(r.model);
    Reconnect(r.model);
    Open();
    FixedGeometry(true);
    EXPECT_EQ(Dialog().editor.MinFreq(0), r.slowest);
    EXPECT_EQ(Dialog().editor.MaxFreq(0), KGRAB::GetClockBaseScaled());
    int32_t rate = 5;
    bool done = false;
    Dialog().editor.ApplyFrameRateEntry(rate, done);
    EXPECT_EQ(rate, r.five) << "limited before the fit";
    Type(2, "5");
    EXPECT_EQ(Field(2), std::to_string(Record().lngFrameRate));
    ExpectSliderRemembered();
  }
}

TEST_F(SensorWindowEditorTest, AWidthAboveTheCameraEndsAtItsWidthThoughNoMultipleOfTheStep) {
  // The LT edition of type 4: 1024 pixels wide, widths in steps of 80.
  const nvi::EmuCameraRow& row = *nvi::EmuCameraModel::Find("4");
  Camera(nvi::EmuCameraModel::WithVersions(row, "V400040840-B1.40-V1.17-F2.40--1.00", row.extended));
  ASSERT_EQ(CamControl::AccessImageWidth(CamControl::GEOMETRY_PIXELS, 0), 1024);
  ASSERT_EQ(CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 0, 0) % 1024 == 0, false);
  App().gaCamPar(0, CP_LineLen) = 480;
  App().gaCamPar(0, CP_NumLin) = 384;
  App().gaCamPar(0, CP_FrameLeft) = 240;
  App().gaCamPar(0, CP_FrameTop) = 192;
  Open();
  FixedGeometry(true);
  Type(0, "5000");
  EXPECT_EQ(Record().lngDisplayLineLen, 1024);
  EXPECT_EQ(Field(0), "1024");
}

TEST_F(SensorWindowEditorTest, HeightsAreLimitedAndRoundedDownToTheirStep) {
  Camera("5424");  // heights in steps of 2
  Open();
  SensorWindowEditor& e = Dialog().editor;
  int32_t low = 10, high = 1024;
  EXPECT_EQ(e.CheckIntervallY(low, 517, high), 516);
  low = 1024, high = 10;
  EXPECT_EQ(e.CheckIntervallY(low, 517, high), 516);
  EXPECT_EQ(low, 10) << "the bounds exchanged in the caller's variables";
  EXPECT_EQ(high, 1024);
  EXPECT_EQ(e.CheckIntervallY(low, 5, high), 10);
  EXPECT_EQ(e.CheckIntervallY(low, 2000, high), 1024);
}

TEST_F(SensorWindowEditorTest, TheFrameRateModeDecidesWhatAWidthChangeKeeps) {
  Camera("7500");
  Open();
  // Fixed frame geometry: a narrower window is faster.
  FixedGeometry(true);
  const int32_t rate = Record().lngFrameRate, top = C("sldFramerate").max;
  Type(0, "320");
  EXPECT_EQ(Record().lngDisplayLineLen, 320);
  EXPECT_EQ(Record().lngDisplayNumLin, 512);
  EXPECT_GT(vb::CLng(vb::Val(Field(2))), rate);
  EXPECT_GT(C("sldFramerate").max, top);
  ExpectSliderRemembered();

  // Fixed frame rate: a typed rate gives the widest window with the lines
  // it allows (800 fps: 1280 x 646); a taller window typed keeps the rate
  // and gets no more lines than it allows; a narrower one keeps both.
  Reconnect("7500");
  Open();
  FixedGeometry(false);
  Type(2, "800");
  EXPECT_EQ(Record().lngFrameRate, 800);
  EXPECT_EQ(Record().lngDisplayLineLen, 1280);
  const int32_t lines = Record().lngDisplayNumLin;
  EXPECT_LT(lines, 1024);
  Type(1, "1024");
  EXPECT_LE(Record().lngDisplayNumLin, lines);
  EXPECT_EQ(Record().lngFrameRate, 800);
  EXPECT_EQ(Field(2), "800");
  Type(0, "640");
  EXPECT_EQ(Record().lngDisplayLineLen, 640);
  EXPECT_EQ(Record().lngFrameRate, 800);
  EXPECT_EQ(Field(1), std::to_string(Record().lngDisplayNumLin));
  ExpectSliderRemembered();
}

TEST_F(SensorWindowEditorTest, TheRecordingTimeFollowsEveryTypedFrameRate) {
  Camera("7500");
  QWidget* w = Open();
  FixedGeometry(true);
  auto shown = [&] { return qobject_cast<QLineEdit*>(Widget("lblMaxTime"))->text().toStdString(); };
  auto expected = [&] {
    return vb::LTrim(
        vb::Str(KGRAB::CalcRecordingSeconds(Record().lngFrameRate, Record().lngLineLen, Record().lngNumLin)));
  };
  EXPECT_EQ(shown(), expected());
  const std::string before = shown();
  // One frame a second holds the memory for a long time.
  Type(2, "1");
  EXPECT_EQ(Record().lngFrameRate, 1);
  EXPECT_EQ(shown(), expected());
  EXPECT_NE(shown(), before);
  EXPECT_FALSE(Screenshot(w, "frmCamera_editor_one_frame_per_second").isEmpty());
  // Faster than the whole window allows: the window's highest rate.
  Type(2, "2000");
  EXPECT_EQ(Record().lngFrameRate, C("sldFramerate").max);
  EXPECT_EQ(Field(2), std::to_string(C("sldFramerate").max));
  EXPECT_EQ(shown(), expected());
}

TEST_F(SensorWindowEditorTest, ACentredWindowGrowsOnBothSidesWhenAHandleIsDragged) {
  Camera("7500");  // widths in steps of 16
  QWidget* w = Open();
  FixedGeometry(true);
  Controls().SetValue("chkCenter", 1);
  ASSERT_EQ(Record().lngDisplayLineLen, 640);
  // The middle-left handle 10 preview pixels out, through the mouse.
  QWidget* handle = Widget("DragRect", 1);
  QWidget* preview = Widget("Preview");
  const Box h = Px("DragRect", 1);
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(Dialog().editor.bolHandleDrag);
  QTest::mouseMove(preview, QPoint(h.left + 2 - 10, h.top + 2));
  QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(h.left + 2 - 10, h.top + 2));
  EXPECT_FALSE(Dialog().editor.bolHandleDrag);
  // 186 + 20 preview pixels of 3.43: 707, to the step: 704, both edges 32
  // out.
  EXPECT_EQ(Record().lngDisplayLineLen, 704);
  EXPECT_EQ(Record().lngFrameLeft, 288);
  EXPECT_EQ(Record().lngFrameLeft + Record().lngDisplayLineLen / 2, 640);
  EXPECT_EQ(Field(0), "704");
  EXPECT_TRUE(C("DragRect", 1).visible);
  ExpectSliderRemembered();
  // Fixed geometry: the sizes green, the frame rate back in the default
  // colour it had before the mode changed.
  const QColor green(0, 128, 0);
  EXPECT_EQ(Widget("txtSensorParams", 0)->palette().color(QPalette::Text), green);
  EXPECT_NE(Widget("txtSensorParams", 2)->palette().color(QPalette::Text), green);
  EXPECT_FALSE(Screenshot(w, "frmCamera_editor_drag").isEmpty());
}

TEST_F(SensorWindowEditorTest, AnOffsetWithinTwoPreviewPixelsOfTheEdgeSnapsToIt) {
  Camera("7500");
  App().gaCamPar(0, CP_FrameLeft) = 16;  // 4.7 preview pixels
  App().gaCamPar(0, CP_FrameTop) = 256;
  Open();
  FixedGeometry(true);
  SensorWindowEditor& e = Dialog().editor;
  // The top-left handle 2 pixels right and down: left offset 2 preview
  // pixels from the sensor's edge less the drag, under 2.
  e.DragRect_MouseDown(0, 1, 0, 2, 2);
  const Box h = Px("DragRect", 0);
  e.DragRect_MouseMove(0, 1, 0, 2 - 4 - (h.left - e.udtDragStart.handleLeft), 2);
  e.DragRect_MouseUp(0, 1, 0, 0, 0);
  EXPECT_EQ(Record().lngFrameLeft, 0);
  EXPECT_GE(Record().lngDisplayLineLen, 640);
}

TEST_F(SensorWindowEditorTest, AFixedRateDragOnType7ReachesTheLowerPartOfItsSensor) {
  Camera("5424");  // 1710 lines
  AppState& app = App();
  app.gaCamPar(0, CP_FrameRate) = 100;
  app.gaCamPar(0, CP_LineLen) = 848;
  app.gaCamPar(0, CP_NumLin) = 200;
  app.gaCamPar(0, CP_FrameLeft) = 424;
  app.gaCamPar(0, CP_FrameTop) = 1400;
  Open();
  FixedGeometry(false);
  ASSERT_EQ(Record().lngFrameTop, 1400);
  Record().lngWantedX = Record().lngWantedY = 0;  // no wanted centre kept
  SensorWindowEditor& e = Dialog().editor;
  // The top handle 4 preview pixels up: the window grows about its middle.
  e.DragRect_MouseDown(3, 1, 0, 2, 2);
  const Box h = Px("DragRect", 3);
  e.DragRect_MouseMove(3, 1, 0, 2, 2 - 4 - (h.top - e.udtDragStart.handleTop));
  e.DragRect_MouseUp(3, 1, 0, 0, 0);
  EXPECT_GT(Record().lngDisplayNumLin, 200);
  EXPECT_GT(Record().lngFrameTop, 1024 - Record().lngDisplayNumLin) << "limited by the sensor's height";
  EXPECT_LE(Record().lngFrameTop + Record().lngDisplayNumLin, 1710);
  EXPECT_NEAR(Record().lngFrameTop, 1400 - (Record().lngDisplayNumLin - 200), 20);
}

}  // namespace
