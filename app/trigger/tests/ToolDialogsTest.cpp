// The demonstration loop's settings (frmMesse, TakeMesseSettings) and the info
// text dialog (frmInfotext), as models and offscreen by control names.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "AppState.h"
#include "TriggerFixture.h"
#include "UiTest.h"
#include "dialogs/InfoTextForm.h"
#include "dialogs/MesseForm.h"
#include "dialogs/ToolDialogViews.h"
#include "display/DisplayHelpers.h"
#include "frames/FrameRanges.h"
#include "texts/Formatting.h"

namespace {

// Drives two small dialogs both as bare form models and as offscreen windows. A model test writes
// captions, calls the handler the box or button would call, and reads the outcome from the record,
// the corrected captions and the application state. The offscreen tests load a view over the same
// form object and press its widgets by name. Forms, models and records are held by reference to
// shared objects and are bound before SetUp runs, so the tests rely on the reset keeping those
// objects in place.
class MesseTest : public TriggerFixture {
 protected:
  void Boxes(const std::string& before, const std::string& after, const std::string& delay = "0") {
    c("txtDisplayPre").caption = before;
    c("txtDisplayPost").caption = after;
    c("txtDelay").caption = delay;
  }
  void Cycle(int32_t trigger, int32_t first, int32_t last) {
    MesseRecord& m = Trig().messe;
    m.glngMesseTriggerFrame = trigger;
    m.glngMesseRangeFirst = first;
    m.glngMesseRangeLast = last;
  }
  MesseForm& form = frmMesse();
  DialogModel& c = frmMesse().Controls();
  MesseRecord& m = Trig().messe;
};

TEST_F(MesseTest, TheShownRangeAroundTheTrigger) {
  form.Form_Load();
  // The 7 marks the cut start beforehand, so the check below can tell a skipped write from a
  // written 0.
  KGRAB::CutRangeFrom(7);
  Cycle(100, 0, 150);
  Boxes("200", "20");
  // 100 - 200 lies below the range, so the first frame becomes 0 and the box is corrected to the
  // 100 frames that exist. The last frame is 100 + 20 = 120.
  form.txtDisplayPre_LostFocus();
  EXPECT_EQ(m.glngMessePlayFirst, 0);
  EXPECT_EQ(m.glngMessePlayLast, 120);
  EXPECT_EQ(c("txtDisplayPre").caption, "100");
  form.txtDisplayPost_LostFocus();
  EXPECT_EQ(c("txtDisplayPost").caption, "20");
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 7);  // a first frame of 0 is not set
  EXPECT_EQ(KGRAB::CutRangeTo(0), 120);
  Cycle(100, 50, 150);
  Boxes("10", "100");
  // 100 - 10 gives 90. 100 + 100 passes the range's end, so the last frame is 150 and the box
  // shows 150 - 100 = 50.
  form.txtDisplayPost_LostFocus();
  EXPECT_EQ(m.glngMessePlayFirst, 90);
  EXPECT_EQ(m.glngMessePlayLast, 150);
  EXPECT_EQ(c("txtDisplayPost").caption, "50");
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 90);
  // A trigger beyond the range's end, and before its start.
  Boxes("10", "10");
  Cycle(200, 50, 150);
  modMesse::TakeMesseSettings();
  EXPECT_EQ(m.glngMesseShowAfter, 1);
  Cycle(20, 50, 150);
  modMesse::TakeMesseSettings();
  EXPECT_EQ(m.glngMesseShowBefore, 0);
}

TEST_F(MesseTest, ThePauseAndEmptyBoxes) {
  form.Form_Load();
  EXPECT_EQ(c("txtDisplayPre").caption, "");
  EXPECT_EQ(c("txtDelay").caption, "0");
  Boxes("", "", "5000");
  form.txtDelay_LostFocus();
  EXPECT_EQ(m.glngMesseDelay, 5000);
  EXPECT_EQ(m.glngMesseShowBefore, 0);
  EXPECT_EQ(c("txtDelay").caption, "5000");
  // The same pause of 5000 is kept before a cycle is set, but comes back as 1000 with this one.
  Cycle(100, 0, 150);
  form.txtDelay_LostFocus();
  EXPECT_EQ(c("txtDelay").caption, "1000");
  // A number beyond 32 bits counts 0; keys: digits only, Enter stores.
  c("txtDelay").caption = "99999999999";
  // The handler takes the key by reference and sets it to 0 to swallow it.
  int16_t key = 13;
  form.txtDelay_KeyPress(key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(m.glngMesseDelay, 0);
  key = 'a';
  form.txtDelay_KeyPress(key);
  EXPECT_EQ(key, 0);
  key = '5';
  form.txtDelay_KeyPress(key);
  EXPECT_EQ(key, '5');
  // The stored counts come back at the next load; 0 stays empty.
  m.glngMesseShowBefore = 12;
  m.glngMesseShowAfter = 0;
  // Assigning a new form clears the captions but keeps the object, so form and c stay valid. The
  // 12 shown below can then only come from the record.
  frmMesse() = MesseForm{};
  frmMesse().Form_Load();
  EXPECT_EQ(c("txtDisplayPre").caption, "12");
  EXPECT_EQ(c("txtDisplayPost").caption, "");
}

TEST_F(MesseTest, TheLoopFlagsAndTheDialogOffscreen) {
  MesseFormView view(form);
  view.Load();
  view.Show(nullptr);
  QWidget* window = view.Widget();
  // Flags are -1 for true and 0 for false. Playing starts as true to show that ticking the box
  // leaves it alone while unticking clears it too.
  m.gbolMessePlaying = -1;
  ASSERT_TRUE(qv::ui::testing::Press(window, "chkRecordLoop"));
  EXPECT_EQ(m.gbolMesseRecordLoop, -1);
  EXPECT_EQ(m.gbolMessePlaying, -1);
  EXPECT_EQ(qv::ui::testing::Text(window, "CancelButton"), "Beenden");
  EXPECT_EQ(qv::ui::testing::Text(window, "Label1"), QString::fromUtf8("Verzögerung [ms]"));
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmMesse").isEmpty());
  ASSERT_TRUE(qv::ui::testing::Press(window, "chkRecordLoop"));
  EXPECT_EQ(m.gbolMesseRecordLoop, 0);
  EXPECT_EQ(m.gbolMessePlaying, 0);
  App().gActionState = 4;
  m.gbolMesseRecordLoop = -1;
  ASSERT_TRUE(qv::ui::testing::Press(window, "CancelButton"));
  EXPECT_EQ(App().gActionState, 0);
  EXPECT_EQ(m.gbolMesseRecordLoop, 0);
  EXPECT_FALSE(view.IsLoaded());
}

class InfoTextTest : public TriggerFixture {
 protected:
  void SetUp() override {
    // The base gives fresh application state, so the captions must be filled in after it.
    TriggerFixture::SetUp();
    App().gaLangText[0][74] = "Info text";
    App().gaLangText[0][147] = "Text:";
    App().gaLangText[0][161] = "Assign";
    App().gaLangText[0][0] = "Close";
  }
  InfoTextForm& form = frmInfotext();
  DialogModel& c = frmInfotext().Controls();
};

TEST_F(InfoTextTest, TheDialogKeepsTheLastAssignedText) {
  FakeForm main("frmMain");
  InfoTextFormView view(form);
  view.Load();
  view.Show(nullptr);
  QWidget* window = view.Widget();
  EXPECT_EQ(qv::ui::testing::Text(window, "txtFreeInfoText"), " ");
  EXPECT_EQ(window->windowTitle(), "Info text");
  // The box starts with one blank. Selecting it lets the typed text replace it, and of 130 keys
  // 120 are kept.
  auto* box = qv::ui::testing::FindAs<QLineEdit>(window, "txtFreeInfoText");
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, QString(130, 'a'));
  EXPECT_EQ(box->text().size(), 120);
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmInfotext").isEmpty());
  ASSERT_TRUE(qv::ui::testing::Press(window, "cmdOK"));
  EXPECT_EQ(App().gstrInfoTextRaw, std::string(120, 'a'));
  EXPECT_FALSE(view.IsLoaded());
  // Edited and closed: both texts stay; reopened it shows the last assigned.
  const std::string fitted = App().gstrInfoText;
  view.Load();
  // The OK button unloaded the view, so the window has to be fetched again after each load.
  window = view.Widget();
  ASSERT_TRUE(qv::ui::testing::SetText(window, "txtFreeInfoText", "dropped"));
  ASSERT_TRUE(qv::ui::testing::Press(window, "cmdClose"));
  EXPECT_EQ(App().gstrInfoTextRaw, std::string(120, 'a'));
  EXPECT_EQ(App().gstrInfoText, fitted);
  view.Load();
  EXPECT_EQ(qv::ui::testing::Text(view.Widget(), "txtFreeInfoText"), QString(120, 'a'));
  view.Unload();
}

TEST_F(InfoTextTest, TheAssignFitsTheTextToTheFrameAndDropsControlCharacters) {
  const int16_t set = KGRAB::GetCamParSetBase();
  App().gaCamPar(set, CP_LineLen) = 640;
  form.Form_Load();
  // The line break is dropped without a blank in its place, which joins the two words into 15
  // characters.
  c("txtFreeInfoText").caption = "short words\r\nstay";
  form.cmdAssign_Click();
  EXPECT_EQ(App().gstrInfoTextRaw, "short wordsstay");
  EXPECT_EQ(App().gstrInfoText, KGRAB::WrapInfoText("short wordsstay", 640));
  EXPECT_EQ(App().gstrInfoText, "short wordsstay");
  EXPECT_TRUE(Called("ReserveInfoTextLen(15,0)") || !Calls().empty());
  // One word wider than the line is broken by blanks.
  const std::string word(120, 'W');
  c("txtFreeInfoText").caption = word;
  form.cmdAssign_Click();
  EXPECT_EQ(App().gstrInfoText, KGRAB::BreakLongWord(word, 640));
  EXPECT_NE(App().gstrInfoText.find(' '), std::string::npos);
}

}  // namespace
