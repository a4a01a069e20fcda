// The sequence bar on a recording main window: the bar for N sequences, the
// button widths, selecting and following sequences, the whole-recording and
// single-sequence views, the frame ranges and the share of frames before the
// trigger.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamState.h"
#include "TriggerFixture.h"
#include "bar/FrameRanges.h"
#include "bar/SequenceBar.h"
#include "display/DisplayHelpers.h"
#include "frames/FrameRanges.h"

namespace {

using namespace trigger;
using Prop = MainWindow::ControlProp;

class SequenceBarTest : public TriggerFixture {
 protected:
  void SetUp() override {
    TriggerFixture::SetUp();
    mainForm.width = 12000;
    auto& m = neighbours->main;
    m.SetControlProperty("hsbFrame", -1, Prop::Left, 120);
    m.SetControlProperty("hsbFrame", -1, Prop::Height, 255);
    m.SetControlProperty("picRingInfo", -1, Prop::Top, 8100);
    m.SetControlProperty("cmdSequnce", 0, Prop::Top, 330);
    m.SetControlProperty("cmdSequnce", 0, Prop::Height, 255);
    m.pictureAreaHeight = 5000;
    // Four rings: 100, 100, 5 and 0 frames; the second 30 before its trigger.
    Layout({100, 100, 5, 0}, {10, 30, 2, 0});
  }
  void Layout(std::vector<int32_t> frames, std::vector<int32_t> before) {
    ImageInfo& info = Trig().gudtImageInfo;
    info.lngRecSeqCount = static_cast<int32_t>(frames.size());
    info.lngRecFrameCount = 0;
    int32_t first = 1;
    for (size_t k = 0; k < frames.size(); ++k) {
      info.audtSeq[k].lngFirstFrame = first;
      info.audtSeq[k].lngFrames = frames[k];
      info.audtSeq[k].lngFramesBeforeTrigger = before[k];
      first += frames[k];
      info.lngRecFrameCount += frames[k];
    }
  }
  int16_t Bar(int16_t mode, int32_t value = 0, int32_t value2 = 0) { return HandleSequenceBar(mode, value, value2); }
  int32_t P(const char* control, Prop property, int16_t index = -1) {
    return neighbours->main.ControlProperty(control, index, property);
  }
  FakeForm mainForm{"frmMain"};
};

TEST_F(SequenceBarTest, TheBarForNSequences) {
  std::vector<int32_t> frames(16, 10), before(16, 4);
  frames[3] = 0;
  Layout(frames, before);
  int32_t n = 20, state = 0;
  HandleSequenceBar(SEQUENCE_BAR_RESET, n, state);
  EXPECT_EQ(n, 16);
  for (int16_t i = 0; i < 16; ++i) {
    // An empty ring's button is disabled, and the layout of the widths hides
    // it.
    EXPECT_EQ(P("cmdSequnce", Prop::Visible, i), i == 3 ? 0 : 1) << i;
    EXPECT_EQ(P("cmdSequnce", Prop::Enabled, i), i == 3 ? 0 : 1) << i;
    EXPECT_EQ(P("cmdSequnce", Prop::BackColor, i), i == 0 ? 0xFF00 : 0xC0C0C0) << i;
  }
  EXPECT_EQ(P("picRingInfo", Prop::Height), 330 + 255 + 20);
  EXPECT_EQ(P("Pictor1", Prop::Top), 8100 + 605);
  EXPECT_EQ(P("Pictor1", Prop::Height), 5000);
  EXPECT_EQ(P("lblSequence", Prop::Visible), 1);
  EXPECT_EQ(P("chkAllRings", Prop::Visible), 1);

  // Frames not shown: slider and labels hidden, the buttons disabled.
  Layout({100, 100, 5, 0}, {10, 30, 2, 0});
  n = 4;
  state = 2;
  HandleSequenceBar(SEQUENCE_BAR_RESET, n, state);
  EXPECT_EQ(P("hsbFrame", Prop::Visible), 0);
  EXPECT_EQ(P("lblFirstFrame", Prop::Visible), 0);
  EXPECT_EQ(P("lblLastFrame", Prop::Visible), 0);
  EXPECT_EQ(P("chkAllRings", Prop::Visible), 0);
  EXPECT_EQ(P("cmdSequnce", Prop::Enabled, 0), 0);
  EXPECT_EQ(P("cmdSequnce", Prop::Visible, 2), 1);
  EXPECT_EQ(P("cmdSequnce", Prop::Visible, 4), 0);

  // No sequences: the single layout without a bar (the ring bar is only as
  // high as the slider).
  Layout({100}, {10});
  n = 0;
  state = 0;
  HandleSequenceBar(SEQUENCE_BAR_RESET, n, state);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(P("picRingInfo", Prop::Height), 255 + 40);
  EXPECT_EQ(P("Pictor1", Prop::Top), 8100 + 295);
  EXPECT_EQ(P("lblSequence", Prop::Visible), 0);
  EXPECT_EQ(P("chkAllRings", Prop::Visible), 0);
  EXPECT_EQ(P("hsbFrame", Prop::Visible), 1);
  for (int16_t i = 1; i < 16; ++i) EXPECT_EQ(P("cmdSequnce", Prop::Visible, i), 0) << i;
}

TEST_F(SequenceBarTest, ButtonsShareTheSliderWithAMinimumWidth) {
  Bar(SEQUENCE_BAR_ARRANGE);
  EXPECT_EQ(P("hsbFrame", Prop::Width), 11760);
  EXPECT_EQ(P("picRingInfo", Prop::Width), 12000);
  EXPECT_EQ(P("lblLastFrame", Prop::Left), 12180);
  const int32_t widths[] = {5570, 5570, 280, 0};
  const int32_t lefts[] = {280, 5850, 11420, 11700};
  for (int16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(P("cmdSequnce", Prop::Width, i), widths[i]) << i;
    EXPECT_EQ(P("cmdSequnce", Prop::Left, i), lefts[i]) << i;
    EXPECT_EQ(P("cmdSequnce", Prop::Visible, i), i < 3 ? 1 : 0) << i;
  }
  EXPECT_EQ(P("chkAllRings", Prop::Left), 11900);
  // The slider alone: the buttons stay as they are.
  mainForm.width = 9000;
  neighbours->main.SetControlProperty("cmdSequnce", 0, Prop::Width, 1);
  Bar(SEQUENCE_BAR_ARRANGE, 0, -1);
  EXPECT_EQ(P("hsbFrame", Prop::Width), 8760);
  EXPECT_EQ(P("cmdSequnce", Prop::Width, 0), 1);
}

TEST_F(SequenceBarTest, SelectingASequenceInTheWholeAndTheSingleView) {
  App().gLogFlags = 0x200;
  EXPECT_EQ(AccessFrameRange(2, 0), 1);  // nothing stored yet
  EXPECT_EQ(AccessFrameRange(3, 0), 1);
  Bar(SEQUENCE_BAR_ALL, 0, 1);
  EXPECT_TRUE(Logged("Anzahl frames aus IIF:  205"));
  EXPECT_TRUE(Called("chkAllRingsSet(1)"));
  Calls().clear();
  Bar(SEQUENCE_BAR_SELECT, 1, 0);
  EXPECT_EQ(neighbours->main.FirstFrameLabel(), "1");
  EXPECT_EQ(neighbours->main.LastFrameLabel(), "205");
  EXPECT_EQ(P("hsbFrame", Prop::Value), 131);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"hsbFrame.Min(0)", "hsbFrame.Max(205)", "hsbFrame.Min(1)",
                                               "FrameSliderScroll(131)", "hsbFrame.Sel(0,0)", "hsbFrame.Sel(0,0)"}));
  EXPECT_EQ(P("cmdSequnce", Prop::BackColor, 1), 0xFF00);
  EXPECT_EQ(P("cmdSequnce", Prop::BackColor, 0), 0xC0C0C0);
  EXPECT_EQ(Bar(SEQUENCE_BAR_IS_SINGLE), 0);

  WidgetStandIn play("frmPlay");
  QLabel* maxFrame = play.Add<QLabel>("lblMaxFrame");
  Calls().clear();
  Bar(SEQUENCE_BAR_SINGLE);
  EXPECT_EQ(neighbours->main.FirstFrameLabel(), "101");
  EXPECT_EQ(neighbours->main.LastFrameLabel(), "200");
  EXPECT_EQ(P("hsbFrame", Prop::Value), 131);
  EXPECT_EQ(Calls()[0], "lblFirstFrame(101)");
  EXPECT_TRUE(Called("hsbFrame.Max(200)"));
  EXPECT_TRUE(Called("hsbFrame.Min(101)"));
  EXPECT_TRUE(Called("FrameSliderScroll(131)"));
  EXPECT_EQ(AccessFrameRange(2, 0), 101);
  EXPECT_EQ(AccessFrameRange(3, 0), 200);
  EXPECT_EQ(maxFrame->text(), "200");
  int32_t value = 7, unused = 0;
  EXPECT_EQ(HandleSequenceBar(SEQUENCE_BAR_IS_SINGLE, value, unused), -1);
  EXPECT_EQ(value, 0);
  // With value2 1 the slider moves without showing the frame.
  Calls().clear();
  Bar(SEQUENCE_BAR_SELECT, 0, 1);
  EXPECT_EQ(P("hsbFrame", Prop::Value), 11);
  EXPECT_FALSE(Called("FrameSliderScroll(11)"));
}

TEST_F(SequenceBarTest, TheWholeRecordingsLastFrameWithoutAFrameCount) {
  App().gLogFlags = 0x200;
  ImageInfo& info = Trig().gudtImageInfo;
  info.lngRecFrameCount = 0;
  info.lngRecFramesInSeqMax = 50;
  Bar(SEQUENCE_BAR_ALL, 0, 1);
  EXPECT_EQ(neighbours->main.LastFrameLabel(), "200");
  EXPECT_TRUE(Logged("Anzahl frames aus gudtImageInfo.lngRecFramesInSeqMax:  200"));
  info.lngRecFramesInSeqMax = 0;
  Cam().CamVers.lngEndFrameNumber = 77;
  Bar(SEQUENCE_BAR_ALL, 0, 1);
  EXPECT_EQ(neighbours->main.LastFrameLabel(), "77");
  EXPECT_TRUE(Logged("Anzahl frames aus CamVers.lngEndFrameNumber:  77"));
}

TEST_F(SequenceBarTest, ARebuiltBarForgetsASequenceThatIsGone) {
  Bar(SEQUENCE_BAR_SELECT, 2, 1);
  ASSERT_EQ(Trig().gudtSeqBar.intCurrentSeq, 2);
  Layout({40, 40}, {10, 20});
  int32_t n = 2, state = 0;
  HandleSequenceBar(SEQUENCE_BAR_RESET, n, state);
  EXPECT_EQ(Trig().gudtSeqBar.intCurrentSeq, 0);
  EXPECT_EQ(P("hsbFrame", Prop::Value), 11);  // the first sequence's trigger frame
  EXPECT_EQ(P("cmdSequnce", Prop::BackColor, 0), 0xFF00);
}

TEST_F(SequenceBarTest, FollowingAFrameAndTheOtherModes) {
  Bar(SEQUENCE_BAR_FOLLOW, 1, 150);
  EXPECT_EQ(P("hsbFrame", Prop::Value), 150);
  EXPECT_EQ(P("cmdSequnce", Prop::BackColor, 1), 0xFF00);
  EXPECT_EQ(P("cmdSequnce", Prop::BackColor, 0), 0xC0C0C0);
  EXPECT_EQ(Trig().gudtSeqBar.intCurrentSeq, 1);
  EXPECT_TRUE(Calls().empty());  // no label, no slider range
  Bar(SEQUENCE_BAR_FOLLOW, -1, 0);
  EXPECT_EQ(P("hsbFrame", Prop::Value), 150);
  EXPECT_EQ(Trig().gudtSeqBar.intCurrentSeq, 1);

  Bar(SEQUENCE_BAR_SHOW, 0, 1);
  EXPECT_EQ(P("picRingInfo", Prop::Visible), 0);
  Bar(SEQUENCE_BAR_SHOW, 0, 0);
  EXPECT_EQ(P("picRingInfo", Prop::Visible), 1);

  // A frame source without layout: no bar, the cut range over its frames.
  AccessFrameRange(0, 3);
  AccessFrameRange(1, 90);
  Bar(SEQUENCE_BAR_NO_LAYOUT);
  EXPECT_EQ(P("cmdSequnce", Prop::Visible, 0), 0);
  EXPECT_EQ(P("lblSequence", Prop::Visible), 0);
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 3);
  EXPECT_EQ(KGRAB::CutRangeTo(0), 90);
  EXPECT_EQ(P("picRingInfo", Prop::Height), 295);
  EXPECT_TRUE(Called("hsbFrame.Max(90)"));

  // A recording in memory: the bar for its sequences, the cut range over the
  // range in view.
  Calls().clear();
  Bar(SEQUENCE_BAR_RECORDING);
  EXPECT_EQ(P("cmdSequnce", Prop::Visible, 2), 1);
  EXPECT_EQ(P("cmdSequnce", Prop::Visible, 3), 0);  // no frames
  EXPECT_EQ(P("cmdSequnce", Prop::Visible, 4), 0);
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 1);
  EXPECT_EQ(KGRAB::CutRangeTo(0), 205);
}

TEST_F(SequenceBarTest, TheShareOfFramesBeforeTheTrigger) {
  auto& vers = Cam().CamVers;
  vers.lngFramesBeforeTrigger = 1;
  vers.lngTrailerCount = 0;
  vers.lngFramesPerSequence = 1000;
  double share = 0;
  HandleFramesBeforeRelative(2, share);
  HandleFramesBeforeRelative(1, share);
  EXPECT_EQ(share, 0.5);

  // In percent mode the frames before follow the share: 30 / (30 + 71 - 1).
  const int16_t set = KGRAB::GetCamParSetBase();
  App().gaCamPar(set, CP_Frames_before_relative) = 1;
  vers.lngFramesBeforeTrigger = 30;
  vers.lngTrailerCount = 71;
  vers.bolLastFrameFlag = -1;
  share = 0;
  HandleFramesBeforeRelative(0, share);
  EXPECT_EQ(HandleFramesBeforeRelative(2, share), -1);
  EXPECT_EQ(vers.lngFramesBeforeTrigger, 299);
  EXPECT_EQ(vers.lngTrailerCount, 700);
  EXPECT_EQ(HandleFramesBeforeRelative(2, share), 0);  // nothing changes the second time
  // Without it the count stays, limited to the ring less the reserve.
  App().gaCamPar(set, CP_Frames_before_relative) = 0;
  App().glngFrameReserve = 10;
  vers.lngFramesBeforeTrigger = 995;
  EXPECT_EQ(HandleFramesBeforeRelative(2, share), 0);
  EXPECT_EQ(vers.lngFramesBeforeTrigger, 988);
  EXPECT_EQ(vers.lngTrailerCount, 11);

  WidgetStandIn dialog("frmTrigger");
  QLineEdit* percent = dialog.Add<QLineEdit>("txtFrameBeforeRelativ");
  share = 0.004;
  HandleFramesBeforeRelative(0, share);
  ShowFramesBeforeRelative();
  EXPECT_EQ(percent->text(), "1");
  share = 0.125;
  HandleFramesBeforeRelative(0, share);
  ShowFramesBeforeRelative();
  EXPECT_EQ(percent->text(), "12");  // 12.5, half to even
  // Modes above 3 give the value back and store nothing.
  EXPECT_EQ(AccessFrameRange(4, 66), 66);
  EXPECT_EQ(AccessFrameRange(2, 0), 1);
}

// What the frame read-out stores for a file or a bitmap series through the
// module is that source's range: the cut range and the range boxes of the
// dialogs are held to it, and another source keeps its own.
TEST_F(SequenceBarTest, TheModuleStoresTheRangeOfTheCurrentSource) {
  Cam().CamVers.gFrameSource = FRAME_SOURCE_CAMERA;
  module.StoreFrameRange(0, 1);
  module.StoreFrameRange(1, 300);
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  module.StoreFrameRange(0, 1);
  module.StoreFrameRange(1, 20);
  EXPECT_EQ(module.AccessFrameRange(2), 1);
  EXPECT_EQ(module.AccessFrameRange(3), 20);
  int32_t frame = 12;
  EXPECT_EQ(KGRAB::LimitToSequenceRange(frame), 12) << "a typed frame of the file stays";
  frame = 25;
  EXPECT_EQ(KGRAB::LimitToSequenceRange(frame), 20);
  Cam().CamVers.gFrameSource = FRAME_SOURCE_CAMERA;
  EXPECT_EQ(module.AccessFrameRange(3), 300);
  module.StoreFrameRange(4, 7);
  EXPECT_EQ(module.AccessFrameRange(3), 300) << "other modes store nothing";
}

}  // namespace
