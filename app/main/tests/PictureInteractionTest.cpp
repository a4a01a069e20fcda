/*
 * Feeds mouse, region, scroll bar and paint events into the main form's PictureInteraction and
 * checks what reaches the picture, the camera and the neighbouring windows. The picture, profile
 * and trigger recorders and the camera request observer share one log, so the exact order of a
 * sequence can be compared. In the drag tests a move first marks the trigger area as moved, and
 * the release then either hands the new area over or, during recording, puts the old one back. For
 * the scroll bars a test sets the value in the form's model and then calls the change handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "display/DisplayHelpers.h"
#include "frames/FrameRanges.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/ProfileWindow.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/TriggerDialog.h"
#include "picture/PictureInteraction.h"
#include "requests/RequestObserver.h"
#include "testing/ServicesFixture.h"
#include "testing/VirtualWaitService.h"
#include "window/frmMain.h"

namespace {

using Log = std::vector<std::string>;

std::string Args(std::initializer_list<int32_t> values) {
  std::string text;
  // The comma goes in front of a value only when text is already there, so {40, 30} gives "40,30"
  // and an empty list gives an empty string.
  for (int32_t v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

// The picture keeps what it is given (IPictureView's defaults); the
// regions' places, moves and repaints are recorded.
class RecordingPicture : public IPictureView {
 public:
  explicit RecordingPicture(Log& log) : m_log(log) {}
  void RoiMove(int32_t id, int32_t l, int32_t t, int32_t w, int32_t h) override {
    m_log.push_back("RoiMove(" + Args({id, l, t, w, h}) + ")");
  }
  void DeleteRoi(int32_t id) override { m_log.push_back("DeleteRoi(" + Args({id}) + ")"); }
  // The four getters report one fixed place for whatever region is asked. It differs from the held
  // area at 60,32, so a test can tell which of the two a call was given.
  int32_t GetRoiLeft(int32_t) const override { return 40; }
  int32_t GetRoiTop(int32_t) const override { return 30; }
  int32_t GetRoiWidth(int32_t) const override { return 64; }
  int32_t GetRoiHeight(int32_t) const override { return 48; }
  int32_t ImageWidth() const override { return 640; }
  int32_t ImageHeight() const override { return 480; }
  void SetViewCenter(bool centre) override { m_log.push_back(centre ? "ViewCenter(True)" : "ViewCenter(False)"); }
  double GetLinePtLength(int32_t) const override { return lineLength; }
  // Zoom as the control reports it back: it keeps three decimals.
  void SetViewZoom(double zoom) override { IPictureView::SetViewZoom(static_cast<int>(zoom * 1000 + 0.5) / 1000.0); }
  void Refresh() override { ++refreshes; }
  double lineLength = 0;
  int refreshes = 0;

 private:
  Log& m_log;
};

// Answers as the profile window would, from plain fields a test sets, and logs what it is told to
// display.
class RecordingProfile : public ProfileWindow {
 public:
  explicit RecordingProfile(Log& log) : m_log(log) {}
  bool IsLoaded() const override { return loaded; }
  bool PixelMeanChecked() const override { return mean; }
  void DispPixelValueAtMousePos(int32_t x, int32_t y, bool m) override {
    m_log.push_back("DispPixelValueAtMousePos(" + Args({x, y, m ? 1 : 0}) + ")");
  }
  void RefreshPictorHisto() override { m_log.push_back("PictorHisto.Refresh"); }
  int32_t MeasureLine() const override { return line; }
  void SetMeasurePixelDistance(int32_t pixels) override { m_log.push_back("SetMeasurePixelDistance(" + Args({pixels}) + ")"); }
  bool loaded = false, mean = false;
  int32_t line = 0;

 private:
  Log& m_log;
};

// The boxes are kept apart from the log, because the dead-pixel test compares them alone.
class RecordingTools : public ServiceTools {
 public:
  bool DetectDeadPixLoaded() const override { return loaded; }
  void SetDeadPixColumnChecked(int16_t index, int16_t value) override { boxes.push_back(Args({index, value})); }
  bool loaded = false;
  std::vector<std::string> boxes;
};

class RecordingFilesDialogs : public RecordingFiles {
 public:
  int32_t AviRoi() const override { return aviRoi; }
  void InitRoiImage() override { ++cutOuts; }
  int32_t aviRoi = 0;
  int cutOuts = 0;
};

class RecordingTrigger : public TriggerDialog {
 public:
  explicit RecordingTrigger(Log& log) : m_log(log) {}
  void moveGT(int32_t l, int32_t t, int32_t w, int32_t h) override { m_log.push_back("moveGT(" + Args({l, t, w, h}) + ")"); }
  void RoiDataToGlintra() override { m_log.push_back("RoiDataToGlintra"); }

 private:
  Log& m_log;
};

class PictureInteractionTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    ResetCamState();
    InstallNeighbours({nullptr, &form, &trigger, &files, nullptr, nullptr, &picture, &tools, &profile});
    // Requests appear in the log as number, busy bypass and argument, in line with the picture and
    // trigger calls around them.
    CamControl::SetRequestObserverForTest([this](const CamControl::ObservedRequest& r) {
      log.push_back("RemoteCamera(" + Args({r.request, r.bypassBusy, r.argument}) + ")");
    });
  }
  void TearDown() override {
    // The observer captures this fixture, so it is removed before anything else is taken down.
    CamControl::SetRequestObserverForTest({});
    InstallNeighbours({});
    ResetCamState();
    ServicesFixture::TearDown();
  }
  PictureInteraction& events() { return form.PictureEvents(); }
  // The image-trigger area of the active set and the sensor window's offset.
  void HoldArea(int32_t left, int32_t top, int32_t width, int32_t height) {
    const int16_t set = KGRAB::GetCamParSetBase();
    auto& par = App().gaCamPar;
    par(set, CP_Glintra_left) = left, par(set, CP_Glintra_top) = top;
    par(set, CP_Glintra_width) = width, par(set, CP_Glintra_height) = height;
    // The held area is in sensor coordinates and the picture shows it relative to this offset: 160
    // - 100 = 60 and 40 - 8 = 32, which is the RoiMove(3,60,32,64,48) expected in the drag tests.
    par(set, CP_FrameLeft) = 100, par(set, CP_FrameTop) = 8;
  }

  VirtualWaitService waits;
  frmMain form;
  Log log;
  RecordingPicture picture{log};
  RecordingProfile profile{log};
  RecordingTools tools;
  RecordingFilesDialogs files;
  RecordingTrigger trigger{log};
};

// One position of the zoom bar: the zoom is the value divided by 1000, the text puts a space
// before and a star after it, and at exactly 1 the text stays hidden.
struct ZoomCase {
  int32_t value;
  double zoom;
  const char* text;
  bool shown;
};

TEST_F(PictureInteractionTest, TheZoomBarSetsTheZoomAndItsText) {
  const ZoomCase cases[] = {
      {1000, 1.0, " 1*", false}, {1001, 1.001, " 1.001*", true}, {15000, 15.0, " 15*", true}, {250, 0.25, " 0.25*", true},
      {1136, 1.136, " 1.136*", true}};
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.value);
    form.Model()("vsbZoom").value = c.value;
    events().vsbZoom_Change();
    EXPECT_DOUBLE_EQ(picture.ViewZoom(), c.zoom);
    EXPECT_EQ(form.Model()("txtZoom").caption, c.text);
    EXPECT_EQ(form.Model()("txtZoom").visible, c.shown);
  }
  // The text shows the zoom as the control took it.
  form.Model()("vsbZoom").value = 1234;
  // Moves the picture away from the expected zoom first, so a text of 1.234 shows that the handler
  // set the zoom before reading it back.
  picture.SetViewZoom(0);
  events().vsbZoom_Change();
  EXPECT_EQ(form.Model()("txtZoom").caption, " 1.234*");
  events().vsbZoom_LostFocus();
  EXPECT_FALSE(form.Model()("txtZoom").visible);
}

TEST_F(PictureInteractionTest, TheDisplayBarsAndTheirResetPictures) {
  auto& m = form.Model();
  m("vsbBright").value = -1000;
  events().vsbBright_Change();
  // Brightness and contrast run against the bar and are scaled by 1000: -1000 gives 1.0, and 250
  // gives -0.25. The contrast base is passed on unchanged.
  EXPECT_DOUBLE_EQ(picture.DisplayBasicBrightness(), 1.0);
  m("vsbContrast").value = 250;
  events().vsbContrast_Change();
  EXPECT_DOUBLE_EQ(picture.DisplayContrast(), -0.25);
  m("vsbContrastBase").value = 200;
  events().vsbContrastBase_Change();
  EXPECT_EQ(picture.DisplayContrastBase(), 200);
  events().picBrightText_Click();
  events().picContrastText_Click();
  events().picContrastBaseText_Click();
  EXPECT_EQ(m("vsbBright").value, 0);
  EXPECT_DOUBLE_EQ(picture.DisplayBasicBrightness(), 0.0);
  EXPECT_DOUBLE_EQ(picture.DisplayContrast(), 0.0);
  // The neutral contrast base is 128, whereas brightness and contrast return to 0.
  EXPECT_EQ(picture.DisplayContrastBase(), 128);
  m("vsbZoom").value = 2000;
  events().vsbZoom_Change();
  log.clear();
  events().picZoomText_Click();
  EXPECT_EQ(m("vsbZoom").value, 1000);
  EXPECT_DOUBLE_EQ(picture.ViewZoom(), 1.0);
  // The view is centred once and then released, so the centring does not stay switched on after
  // the reset.
  EXPECT_EQ(log, (Log{"ViewCenter(True)", "ViewCenter(False)"}));
}

TEST_F(PictureInteractionTest, RawModeSwitchesTheBarsOffAndBackExactly) {
  auto& m = form.Model();
  m("vsbBright").value = -300, m("vsbContrast").value = 400, m("vsbContrastBase").value = 90;
  m("vsbZoom").value = 3000;
  events().vsbBright_Change();
  events().vsbContrast_Change();
  events().vsbContrastBase_Change();
  events().vsbZoom_Change();
  // Raw mode sets the picture to neutral values but leaves the bars where they are. They are the
  // only record of the earlier setting, and switching back works the display values out from them
  // again.
  form.RawContrastBrightness(true);
  EXPECT_DOUBLE_EQ(picture.DisplayBasicBrightness(), 0.0);
  EXPECT_DOUBLE_EQ(picture.DisplayContrast(), 0.0);
  EXPECT_EQ(picture.DisplayContrastBase(), 128);
  EXPECT_FALSE(m("vsbBright").enabled || m("vsbContrast").enabled || m("vsbContrastBase").enabled);
  EXPECT_EQ(m("vsbBright").value, -300);
  form.RawContrastBrightness(false);
  EXPECT_DOUBLE_EQ(picture.DisplayBasicBrightness(), 0.3);
  EXPECT_DOUBLE_EQ(picture.DisplayContrast(), -0.4);
  EXPECT_EQ(picture.DisplayContrastBase(), 90);
  EXPECT_TRUE(m("vsbBright").enabled && m("vsbContrast").enabled && m("vsbContrastBase").enabled);
  // The zoom is not part of the raw switch and keeps its 3.0 throughout.
  EXPECT_DOUBLE_EQ(picture.ViewZoom(), 3.0);
}

TEST_F(PictureInteractionTest, FitToWindowTogglesWithItsIcon) {
  events().picZoomText_DblClick();
  EXPECT_TRUE(picture.ViewFitWin());
  EXPECT_EQ(form.Model()("picZoomText").picture, "imgZoomGreen");
  EXPECT_EQ(log, (Log{"ViewCenter(True)", "ViewCenter(False)"}));
  events().picZoomText_DblClick();
  EXPECT_FALSE(picture.ViewFitWin());
  EXPECT_EQ(form.Model()("picZoomText").picture, "imgZoom");
}

struct DeadPixelCase {
  int32_t type, shift, x, y;
  const char* box;  // "" no box changes
};

TEST_F(PictureInteractionTest, ClicksCheckTheDeadPixelDialogsColumnBoxes) {
  tools.loaded = true;
  // Shift 2 ticks a column box, 1 clears it, and 0 or 3 changes nothing. The row matters for type
  // 5: x 37 gives box 5 in row 10 but box 13 in row 11, while type 6 gives box 0.
  const DeadPixelCase cases[] = {
      {4, 2, 37, 10, "5,1"}, {5, 2, 37, 10, "5,1"}, {5, 2, 37, 11, "13,1"}, {4, 1, 37, 10, "5,0"},
      {6, 2, 37, 10, "0,1"}, {4, 0, 37, 10, ""},    {4, 3, 37, 10, ""},
  };
  for (const DeadPixelCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.shift) + "/" + std::to_string(c.y));
    tools.boxes.clear();
    Cam().CamVers.CameraType = c.type;
    events().MouseDown(1, static_cast<int16_t>(c.shift), c.x, c.y);
    EXPECT_EQ(tools.boxes, std::string(c.box).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
  }
  tools.loaded = false;
  tools.boxes.clear();
  // A click that would tick a box is ignored once the dialog is not loaded.
  events().MouseDown(1, 2, 37, 10);
  EXPECT_TRUE(tools.boxes.empty());
}

TEST_F(PictureInteractionTest, AClickRemovesTheWhiteBalanceArea) {
  // Creates the area and gives it an id other than 0. It is made twice, because a click on the
  // bare picture and a click on a region arrive through different handlers and both have to remove
  // it.
  KGRAB::WhiteBalanceRegion(0);
  ASSERT_NE(App().glngWhiteBalanceRoiId, 0);
  events().MouseDown(1, 0, 5, 5);
  EXPECT_EQ(App().glngWhiteBalanceRoiId, 0);
  KGRAB::WhiteBalanceRegion(0);
  ASSERT_NE(App().glngWhiteBalanceRoiId, 0);
  events().RoiMouseDown(7, 1, 0, 5, 5);
  EXPECT_EQ(App().glngWhiteBalanceRoiId, 0);
}

TEST_F(PictureInteractionTest, ADraggedTriggerAreaIsTakenOverWhileIdle) {
  Cam().CamVers.CameraType = 6;
  App().glngGlintraRoiId = 3;
  HoldArea(160, 40, 64, 48);
  events().RoiMouseMove(3, 1, 0, 50, 50);
  events().RoiChanged(3, 40, 30, 64, 48);
  EXPECT_TRUE(events().TriggerAreaMoved());
  events().RoiMouseUp(3, 1, 0, 50, 50);
  // The new place is handed over and sent first, then the region is moved to the held area, and
  // only then does camera type 6 get request 314. The moved mark is cleared so that the next
  // release does nothing.
  EXPECT_EQ(log, (Log{"moveGT(40,30,64,48)", "RemoteCamera(331,0,0)", "RoiDataToGlintra", "RoiMove(3,60,32,64,48)",
                      "RemoteCamera(314,0,3)"}));
  EXPECT_FALSE(events().TriggerAreaMoved());
  // Other camera types get no profile request.
  log.clear();
  Cam().CamVers.CameraType = 4;
  // Here no mouse move comes before the release; the change of the region alone is enough to mark
  // the area as moved.
  events().RoiChanged(3, 40, 30, 64, 48);
  events().RoiMouseUp(3, 1, 0, 50, 50);
  EXPECT_EQ(log, (Log{"moveGT(40,30,64,48)", "RemoteCamera(331,0,0)", "RoiDataToGlintra", "RoiMove(3,60,32,64,48)"}));
}

TEST_F(PictureInteractionTest, WhileRecordingTheAreaGoesBack) {
  Cam().CamVers.CameraType = 7;
  App().glngGlintraRoiId = 3;
  App().gActionState = ACTION_RECORD;
  HoldArea(160, 40, 64, 48);
  events().RoiChanged(3, 1, 1, 10, 10);
  events().RoiMouseUp(3, 1, 0, 50, 50);
  // Nothing is handed over and request 331 is not sent: the region returns to the held area,
  // though type 7 still gets request 314.
  EXPECT_EQ(log, (Log{"RoiMove(3,60,32,64,48)", "RemoteCamera(314,0,3)"}));
}

TEST_F(PictureInteractionTest, ReleasedOnTheBarePictureOrOnAnotherRegion) {
  App().glngGlintraRoiId = 3;
  // A measuring line has to be set for the distance to be reported. Its length of 12.5 arrives as
  // the whole number 12.
  profile.line = 9;
  picture.lineLength = 12.5;
  HoldArea(160, 40, 64, 48);
  events().RoiMouseMove(3, 1, 0, 50, 50);
  // On another region: only the measuring update; the area stays moved.
  events().RoiMouseUp(5, 1, 0, 50, 50);
  EXPECT_EQ(log, (Log{"SetMeasurePixelDistance(12)"}));
  EXPECT_TRUE(events().TriggerAreaMoved());
  // On the bare picture: the measuring update, then the take-over.
  log.clear();
  events().MouseUp(1, 0, 50, 50);
  // The distance is reported before and after the take-over. No RoiChanged came before, so the
  // 40,30,64,48 must have been read from the picture.
  EXPECT_EQ(log, (Log{"SetMeasurePixelDistance(12)", "moveGT(40,30,64,48)", "RemoteCamera(331,0,0)",
                      "RoiDataToGlintra", "RoiMove(3,60,32,64,48)", "SetMeasurePixelDistance(12)"}));
  EXPECT_FALSE(events().TriggerAreaMoved());
  // Moves without a button and other regions' changes move nothing.
  events().RoiMouseMove(3, 0, 0, 50, 50);
  // Region 5 is not the trigger area, so its change must not set the mark.
  events().RoiChanged(5, 1, 1, 1, 1);
  EXPECT_FALSE(events().TriggerAreaMoved());
}

TEST_F(PictureInteractionTest, TheAviCutOutAndTheProfileWindowFollowThePicture) {
  files.aviRoi = 4;
  App().glngGlintraRoiId = 3;
  events().RoiMouseMove(4, 1, 0, 10, 10);
  events().RoiMouseMove(4, 0, 0, 10, 10);
  // Only the move with the button held renews the cut-out; the second move, without a button, adds
  // nothing.
  EXPECT_EQ(files.cutOuts, 1);
  EXPECT_FALSE(events().TriggerAreaMoved());
  events().MouseMove(0, 0, 3, 4);
  events().Paint();
  // With the profile window closed, mouse moves and repaints pass without a trace.
  EXPECT_TRUE(log.empty());
  profile.loaded = true;
  profile.mean = true;
  events().MouseMoveUnder(3, 4);
  profile.mean = false;
  events().MouseMove(1, 0, 5, 6);
  events().Paint();
  // The third number is the mean setting at the time of the move, 1 and then 0. MouseMoveUnder
  // takes the same way as MouseMove, and a repaint of the picture refreshes the histogram.
  EXPECT_EQ(log, (Log{"DispPixelValueAtMousePos(3,4,1)", "DispPixelValueAtMousePos(5,6,0)", "PictorHisto.Refresh"}));
}

}  // namespace
