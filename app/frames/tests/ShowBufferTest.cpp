// Showing a frame buffer and what a live frame leaves behind, against the
// grabber stand-in and recording fakes: the Bayer and grey paths, binning,
// the saving gate, the info texts, the camera window's preview, the inputs
// of the information field, the image-marker and pattern tests and the
// live-start time.

#include <gtest/gtest.h>

#include <algorithm>

#include "conversions/Temperature.h"
#include "log/LogFlags.h"
#include "readout/FrameInformation.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadAndShowFrame.h"
#include "testing/ReadoutFixture.h"
#include "vb/VbDate.h"

using namespace CamControl;

namespace {

// The tests work on one frame of 128 by 4 pixels and compare the calls that the recording fakes
// log, either as an exact ordered list or by asking whether one call occurred. An extra or
// reordered call therefore fails the exact comparisons.
class ShowBuffer : public ReadoutFixture {
 protected:
  void SetUp() override {
    ReadoutFixture::SetUp();
    SetGeometry(128, 4);
    // One byte per pixel: 128 * 4 = 512. A change of the geometry above needs the same change
    // here.
    frame = Counting(512);
    // Setting up the geometry may already have logged calls; without the clearing they would stand
    // in front of the lists the tests compare.
    neighbours->log.calls.clear();
  }
  int32_t Show(const std::string& info1 = "", const std::string& info2 = "", int32_t mode = 0) {
    return ReadAndShowFrame(Address(), FC_SHOW_BUFFER, info1, info2, 0, false, mode);
  }
  intptr_t Address() { return reinterpret_cast<intptr_t>(frame.data()); }
  std::vector<std::string>& Calls() { return neighbours->log.calls; }
  bool Called(const std::string& call) { return std::count(Calls().begin(), Calls().end(), call) > 0; }

  // A live frame from the grabber stand-in: `edit` changes the frame first.
  int32_t LiveFrame(int32_t number, std::function<void(std::vector<uint8_t>&)> edit) {
    // The source outlives this call, so `edit` is captured by copy; a reference would point at a
    // parameter that is gone once LiveFrame has returned.
    grabber.source = [&, edit](uint32_t size) {
      std::vector<uint8_t> bytes = Counting(size);
      // Bytes 0 to 3 and 16 to 19 are the two markers that a live frame is tested for. Both are
      // set right before `edit` runs, so a test breaks just the one it overwrites.
      bytes[0] = 0x00, bytes[1] = 0xFF, bytes[2] = 0x00, bytes[3] = 0xFF;
      bytes[16] = 0x00, bytes[17] = 0xFF, bytes[18] = 0x00, bytes[19] = 0xFF;
      if (edit) edit(bytes);
      return bytes;
    };
    // The first call in a test opens the grabber and starts live; later calls continue the same
    // run, so counters such as gMarkerErrorCount carry on from frame to frame.
    if (!grabber.IsOpen()) {
      EXPECT_EQ(OpenGrabber("x", 0, 100), 0);
      ReadAndShowFrame(0, FC_LIVE_START);
    }
    return ReadAndShowFrame(number, FC_LIVE_NEXT);
  }

  std::vector<uint8_t> frame;
};

TEST_F(ShowBuffer, AGreyFrameIsShownByItsAddressAndRepainted) {
  App().gLogFlags = LOG_GRAB;
  EXPECT_EQ(Show(), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetColorPicture(128,4,8)", "Refresh"}));
  EXPECT_EQ(neighbours->picture.source, Address()) << "a width of a multiple of 4 is shown in place";
  EXPECT_EQ(GetShownFramePtr(), 0) << "only a Bayer frame is the frame on display";
  EXPECT_TRUE(Logged("frame displayed, ptr = " + HexAddress(Address())));
}

TEST_F(ShowBuffer, ABayerFrameIsTheFrameOnDisplayAndARedrawAppliesTheColourSettingsFirst) {
  Cam().CamVers.gaFrameSourceParams[FRAME_SOURCE_CAMERA].colorMode = 1;
  App().gLogFlags = FLAG_BAYER_BINNING;
  Show();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"BinBayerPicture(128,4,8)", "SetBayerPicture(128,4,8)", "Refresh"}));
  EXPECT_EQ(GetShownFramePtr(), Address());
  // This call asks for the redraw, and its own calls are cleared away. The next Show then sets the
  // Bayer picture twice, once for the redraw and once for the frame, and leaves the request at 0.
  ReadAndShowFrame(0, FC_REDRAW_NEXT);
  Calls().clear();
  Show();
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "SetBayerPicture(128,4,8)"), 2);
  EXPECT_EQ(Readout().gRedrawNext, 0);
}

TEST_F(ShowBuffer, FramesSavedWithoutDisplayAreCountedButNotShown) {
  // State 7 follows displayChecked and state 8 follows noDisplay. In state 2 the picture is set in
  // spite of noDisplay, but the Refresh is left out, which is why the two calls are checked
  // separately.
  struct Case {
    int16_t state;
    bool displayChecked, noDisplay, shown;
  } cases[] = {{7, false, false, false}, {7, true, false, true}, {8, false, true, false},
               {8, false, false, true},  {2, false, true, true}};
  for (const Case& c : cases) {
    neighbours->files.autoSaveState = c.state;
    neighbours->trigger.autoSaveDisplay = c.displayChecked;
    neighbours->files.noFrameDisplay = c.noDisplay;
    Calls().clear();
    const int32_t counted = Readout().gFpsFrameCount;
    Show();
    EXPECT_EQ(Called("SetColorPicture(128,4,8)"), c.shown) << c.state << c.displayChecked << c.noDisplay;
    EXPECT_EQ(Called("Refresh"), c.shown && !c.noDisplay);
    // The frame counts for the frame rate in each case, whether it was shown or not.
    EXPECT_EQ(Readout().gFpsFrameCount, counted + 1);
  }
}

TEST_F(ShowBuffer, TheInfoTextIsGivenOrBlankedWhileTheMemoryIsSetUpForLive) {
  Show("line 1", "line 2");
  EXPECT_TRUE(Called("SetInfoText(line 1|line 2)"));
  Calls().clear();
  Show();
  EXPECT_FALSE(Called("SetInfoText( | )"));
  // Empty texts leave the information field alone until this flag is set; then both lines are
  // overwritten with a single blank.
  Cam().CamVers.bolMemoryStopPending = -1;
  Show();
  EXPECT_TRUE(Called("SetInfoText( | )"));
}

TEST_F(ShowBuffer, TheOpenProfileWindowRefreshesItsPixelReadout) {
  neighbours->profile.loaded = true;
  neighbours->profile.mean = true;
  Show();
  EXPECT_TRUE(Called("DispPixelValueAtMousePos(-1,-1,1)"));
}

TEST_F(ShowBuffer, TheCameraWindowsPreviewShowsTheFrameWithTheSourcesColours) {
  EXPECT_EQ(Show("", "", 1), 0);
  // Without the window the call still returns 0, so a caller cannot tell from the result that
  // nothing was drawn.
  EXPECT_TRUE(Calls().empty()) << "nothing without the camera window";
  neighbours->setup.cameraWindowLoaded = true;
  auto& params = Cam().CamVers.gaFrameSourceParams[FRAME_SOURCE_CAMERA];
  // The values go in by position: the leading 1 is the colour mode, the 2 comes out as
  // BayerFilterStart(2) and 1.5 comes back as the red factor.
  params = {1, 0, 2, 1.5, 1.0, 0.5};
  Show("a", "b", 1);
  // The picture is set once before and once after the colour settings. The texts "a" and "b" leave
  // no SetInfoText in the list, so the preview does not pass them on.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetBayerPicture(128,4,8)", "BayerFilterStart(2)", "SetBayerFactors",
                                               "SetBayerPicture(128,4,8)", "Refresh"}));
  double r = 0, g = 0, b = 0;
  neighbours->picture.GetBayerFactors(r, g, b);
  EXPECT_EQ(r, 1.5);
  EXPECT_EQ(Readout().gFpsFrameCount, 0) << "no statistics for the preview";
}

TEST_F(ShowBuffer, ALiveFrameLeavesItsInputsTriggerAreaAndIrigTime) {
  App().gaCamParSetIndex[0][1] = 1;
  App().gaCamPar(1, CP_IRIG_B_enabled) = 1;
  struct Case {
    uint8_t flags;
    int16_t triggerDisabled, edge;
    int32_t digital;
    bool area, sync;
  } cases[] = {
      {0x84, 0, 0, 8, true, true}, {0x84, 0, 1, 8, true, false}, {0x30, 0, 1, 3, false, true},
      {0x30, 0, 0, 3, false, false}, {0x80, 1, 0, 8, false, false},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    App().gExtTriggerDisabled = c.triggerDisabled;
    App().gSyncInEdge = c.edge;
    ASSERT_EQ(LiveFrame(++n, [&](std::vector<uint8_t>& f) {
                f[7] = c.flags;
                f[15] = 77;
                // These five bytes become the text "101 02:03:04": 10 and 01 together give the
                // 101, the other three the hours, minutes and seconds.
                f[27] = 0x10, f[28] = 0x01, f[29] = 0x02, f[30] = 0x03, f[31] = 0x04;
              }),
              0);
    const auto& r = Readout();
    EXPECT_EQ(r.gDigitalInputs, c.digital) << n;
    EXPECT_EQ(r.gTriggerAreaFlag != 0, c.area) << n;
    EXPECT_EQ(r.gSyncInputFlag != 0, c.sync) << n;
    EXPECT_EQ(r.gAnalogInput, 77);
    EXPECT_EQ(App().gstrIrigTimeText, "101 02:03:04");
    EXPECT_EQ(r.gLastFrameBuffer, r.gLiveBufferPtr);
  }
}

TEST_F(ShowBuffer, AWrongImageMarkerOfALiveFrameIsCountedShownAndLogged) {
  double unknown = 0;
  // Sets the temperature to unknown before the frame arrives, as the expected error text ends with
  // the camera temperature, here -100.
  ReadTemperatureLimits(TEMP_UNKNOWN, unknown, 0);
  App().gaServiceMenuState[1] = -1;
  // The marker is read with its lowest byte first, so 78 56 34 12 appears as 12345678 in the text.
  LiveFrame(7, [](std::vector<uint8_t>& f) { f[0] = 0x78, f[1] = 0x56, f[2] = 0x34, f[3] = 0x12; });
  const std::string text = "error: wrong image marker: 12345678, frame-nr = 7, error-count = 1, camera-Temp = -100";
  EXPECT_EQ(neighbours->main.testOutput, text);
  EXPECT_TRUE(neighbours->main.testOutputVisible);
  EXPECT_TRUE(Logged("(400) " + text));
  EXPECT_EQ(neighbours->picture.pictures, 1) << "the frame is shown all the same";
  LiveFrame(8, nullptr);
  EXPECT_EQ(Readout().gMarkerErrorCount, 1) << "a right marker is not counted";
}

TEST_F(ShowBuffer, AWrongPatternMarkerAsksWhetherToEndThePatternTest) {
  App().gaServiceMenuState[5] = -1;
  App().gLogFlags = LOG_CAMERA;
  // The answer has to be queued before the frame comes, because the question is asked while the
  // frame is being read. 6 is the Yes button of a message box.
  ui.ExpectBox("error: wrong image marker in IIF, adr. 16: 0 at frame-nr  3. Abort pattern test?", 6);
  // Bytes 0 to 3 stay right, so the failure comes from the second marker alone.
  LiveFrame(3, [](std::vector<uint8_t>& f) { std::fill(f.begin() + 16, f.begin() + 20, 0); });
  EXPECT_TRUE(Called("doCheckIIF_RSR_End"));
  EXPECT_TRUE(Logged("(400) error: wrong image marker in IIF, adr. 16: 0 at frame-nr  3"));
}

TEST_F(ShowBuffer, TheLiveStartTimeGoesToTheCameraInPlaceOfTheFrame) {
  Cam().gdblTimerBasis = 1000;
  App().gaCamParSetIndex[0][1] = 1;
  Cam().CamVers.bolLayoutFromLiveFrame = -1;
  // This frame opens the grabber and is shown, which gives the picture count to compare with. The
  // request is set only afterwards, so that the second frame is the one that serves it.
  LiveFrame(1, nullptr);
  const int pictures = neighbours->picture.pictures;
  Cam().gLayoutFromNextFrame = -1;
  // Time stamp 1000 counts of 1000 us: the counter began a second ago.
  EXPECT_EQ(LiveFrame(2, [](std::vector<uint8_t>& f) { f[8] = 0xE8, f[9] = 0x03, f[10] = 0, f[11] = 0; }), 0);
  EXPECT_EQ(neighbours->picture.pictures, pictures) << "not shown";
  EXPECT_EQ(Cam().gLayoutFromNextFrame, 0);
  EXPECT_TRUE(Called("HandleImageInfo(0,frame)"));
  // The counter value 1000 * 1000 us is one second, so the start time lies one second before the
  // clock time of 07:54:00.
  EXPECT_EQ(Cam().block.astrSetText[1], "15.12.2024 07:53:59");
}

}  // namespace
