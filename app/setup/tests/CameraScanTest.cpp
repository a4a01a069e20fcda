/*
 * Runs the camera selection's scan against a scripted grabber library and checks the grid, the
 * camera list in Module2, the messages and the buttons. A scan names the ini file to the library,
 * asks for the camera list with a buffer for 21 entries, and asks a second time when the first
 * call fails but leaves a usable size. The entries then go from the bytes into the list and the
 * grid. The dialog's events and timer are called by hand, so each case decides what happens while
 * a scan waits.
 */
#include <gtest/gtest.h>

#include "CameraSelect.h"
#include "Module2.h"
#include "SelectionFixture.h"
#include "ini/IniFile.h"
#include "testing/FakeForm.h"
#include "texts/ErrorTexts.h"

namespace {

// The camera selection's scan without a window: the grabber library
// answered by hand.
class CameraScan : public SelectionFixture {
 protected:
  void SetUp() override {
    SelectionFixture::SetUp();
    // These texts are set before GetCaptionsfromUMsg, which the grid's headings rely on; this
    // fixture loads no language file.
    App().gaLangText[0][250] = "IP address";
    App().gaLangText[0][252] = "MAC address";
    App().gaLangText[0][245] = "Name";
    DialogHooks hooks;
    // The hook looks at duringEvents on each call, so a case can set it after the dialog has been
    // made.
    hooks.doEvents = [this] {
      if (duringEvents) duringEvents();
    };
    hooks.unload = [this] { ++unloads; };
    dialog = std::make_unique<CameraSelect>(form, hooks);
    dialog->DoInitialSettings();
    dialog->GetCaptionsfromUMsg();
  }
  void TearDown() override {
    // The dialog goes first, as its hooks point into this fixture.
    dialog.reset();
    SelectionFixture::TearDown();
  }
  // The list the library gives (too small a buffer: -78 and the size).
  void Listing(const std::vector<Camera>& cameras) {
    // The cameras are copied into the answer, so a temporary list may be passed.
    AnswerGetParam([cameras](const char*, void* value, int32_t) { return WriteList(value, cameras); });
  }
  std::vector<int32_t> ListSizesSeen() const {
    std::vector<int32_t> sizes;
    for (const Call& c : CallsOf("GetCameraList")) sizes.push_back(c.sizeAtOffset8);
    return sizes;
  }
  // Row 0 holds the headings, so the first camera is in row 1.
  std::string Cell(int row, int col) const { return dialog->grdMacIp.TextMatrix(row, col); }

  FakeForm form{"frmCameraSelect"};
  std::unique_ptr<CameraSelect> dialog;
  std::function<void()> duringEvents;
  int unloads = 0;
};

TEST_F(CameraScan, TwoCamerasAreListedWithTheirStoredNamesAndTheLibraryReadsTheDataFoldersIni) {
  // Names are stored by MAC. Only the first camera gets one, so the second shows an empty name.
  IniFile::WriteCameraName("00-50-C2-10-00-01", "left bench");
  Listing({{7, "00-50-C2-10-00-01", "127.0.0.49"}, {1, "00-50-C2-10-00-02", "127.0.0.50"}});
  dialog->ScanNetNow();

  EXPECT_EQ(ListSizesSeen(), std::vector<int32_t>({856})) << "one call, the upper index of 857 bytes at offset 8";
  ASSERT_EQ(CallsOf("IniFile").size(), 1u);
  EXPECT_EQ(CallsOf("IniFile")[0].value, IniFile::GetGrabberIniPath());
  EXPECT_EQ(CallsOf("IniFile")[0].device, 0);
  EXPECT_EQ(calls.front().name, "IniFile") << "named before the list is asked for";

  ASSERT_EQ(dialog->grdMacIp.Rows(), 3);
  EXPECT_EQ(Cell(0, 1), "IP address");
  EXPECT_EQ(Cell(1, 1), "127.0.0.49");
  EXPECT_EQ(Cell(1, 2), "00-50-C2-10-00-01");
  EXPECT_EQ(Cell(1, 3), "left bench");
  EXPECT_EQ(Cell(2, 1), "127.0.0.50");
  EXPECT_EQ(Cell(2, 3), "");
  EXPECT_TRUE(dialog->cmdSelect.enabled);
  EXPECT_TRUE(dialog->cmdExit.enabled);
  EXPECT_FALSE(dialog->ScanBusy());

  const Module2::Cameras& cameras = Module2::CameraList();
  ASSERT_EQ(cameras.list.size(), 3u) << "indexes 0 to the count";
  // The list counts from 0 and the grid's cameras from 1: list[0] belongs to grid row 1.
  EXPECT_EQ(cameras.list[0].lngValue, 7);
  EXPECT_EQ(cameras.list[1].strIP, "127.0.0.50");
  EXPECT_EQ(cameras.table[1].strMAC, "00-50-C2-10-00-02");

  // The grid is sized to its rows, the frame and the form to the grid; the
  // grid spans the rows below it (its name column takes what their caption
  // column adds), so it reaches across its frame.
  const int32_t rowHeight = dialog->grdMacIp.RowHeight();
  EXPECT_EQ(dialog->grdMacIp.width, dialog->picCmdTxt.width);
  EXPECT_EQ(dialog->grdMacIp.width, dialog->fraCameraList.width - 2 * dialog->grdMacIp.left);
  EXPECT_EQ(dialog->grdMacIp.ColWidth(1) + dialog->grdMacIp.ColWidth(2), 1500 + 1700);
  EXPECT_EQ(dialog->txtDescription.rect.width, 3800) << "the name box keeps the design width";
  EXPECT_EQ(dialog->grdMacIp.height, 3 * rowHeight);
  EXPECT_EQ(dialog->picCmdTxt.top, dialog->grdMacIp.top + dialog->grdMacIp.height + 60);
  // The frame has room for the grid's three rows, one row more, the box row and a fixed margin.
  EXPECT_EQ(dialog->fraCameraList.height, 3 * rowHeight + rowHeight + dialog->picCmdTxt.height + 500);
  EXPECT_EQ(dialog->formHeight, dialog->fraCameraList.height + 800);
  EXPECT_FALSE(dialog->grdMacIp.verticalScrollBar);
  EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(CameraScan, EntriesAreReadAsTheLayoutHasThem) {
  // An entry by hand: the Long 1, a 17-character MAC, an IP, then a MAC of
  // 11 characters, whose IP is cut after as many characters (both are read
  // in one loop over the MAC's positions), and bytes above 127.
  AnswerGetParam([](const char*, void* value, int32_t) {
    auto* b = static_cast<uint8_t*>(value);
    // The size at offset 8 is 96 = 16 + 2 x 40 and the count at offset 12 is 2.
    const uint8_t head[16] = {0, 0, 0, 0, 1, 0, 0, 0, 96, 0, 0, 0, 2, 0, 0, 0};
    std::memcpy(b, head, 16);
    // Entry 0 at 16: Long 1 at 16, MAC at 20 (18 bytes), IP at 38 (16).
    std::memset(b + 16, 0, 80);
    b[16] = 1;
    std::memcpy(b + 20, "00-50-C2-10-00-01", 17);
    std::memcpy(b + 38, "192.168.2.100", 13);
    // Entry 1 at 56: Long 2, an 11-character MAC at 60, a 14-character IP
    // at 78.
    b[56] = 2;
    // The literal is split so that the 1 is not read as a further hex digit of \xE4. The MAC has 9
    // + 1 + 1 = 11 characters.
    std::memcpy(b + 60, "AB-CD-EF-\xE4" "1", 11);
    std::memcpy(b + 78, "10.0.0.1234567", 14);
    return 0;
  });
  dialog->ScanNetNow();
  ASSERT_EQ(dialog->grdMacIp.Rows(), 3);
  EXPECT_EQ(Cell(1, 2), "00-50-C2-10-00-01");
  EXPECT_EQ(Cell(1, 1), "192.168.2.100");
  EXPECT_EQ(Cell(2, 2), "AB-CD-EF-\xC3\xA4" "1") << "Windows-1252 0xE4 shown as the letter";
  // Eleven of the fourteen characters are left, one for each of the MAC.
  EXPECT_EQ(Cell(2, 1), "10.0.0.1234");
  EXPECT_EQ(Module2::CameraList().list[1].lngValue, 2);
}

TEST_F(CameraScan, NoCameraLeavesOneEmptyRowAndEmptyBoxesAndSelectEnabled) {
  Listing(Cameras(3));
  dialog->ScanNetNow();
  // The first scan and this click fill the boxes, so the empty ones below prove that the second
  // scan cleared them.
  dialog->grdMacIp_Click(2);
  ASSERT_EQ(dialog->txtMacBox.caption, MacOf(2));
  Listing({});
  dialog->ScanNetNow();
  // The heading and one blank row remain, so the grid does not shrink to its heading alone.
  EXPECT_EQ(dialog->grdMacIp.Rows(), 2);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Cell(1, c), "");
  EXPECT_EQ(dialog->txtMacBox.caption, "");
  EXPECT_EQ(dialog->txtDescription.caption, "");
  EXPECT_TRUE(dialog->cmdSelect.enabled);
  EXPECT_EQ(dialog->grdMacIp.height, 2 * dialog->grdMacIp.RowHeight());
}

TEST_F(CameraScan, Exactly21CamerasAreAllListedWithoutAMessage) {
  Listing(Cameras(21));
  dialog->ScanNetNow();
  EXPECT_EQ(ListSizesSeen(), std::vector<int32_t>({856})) << "16 + 21 x 40 = 856 fits";
  // The heading and 21 cameras.
  ASSERT_EQ(dialog->grdMacIp.Rows(), 22);
  EXPECT_EQ(Cell(21, 2), MacOf(21));
  EXPECT_EQ(Module2::CameraList().table[20].strMAC, MacOf(21));
  EXPECT_TRUE(dialog->cmdSelect.enabled);
  EXPECT_TRUE(dialog->grdMacIp.verticalScrollBar);
  EXPECT_EQ(dialog->grdMacIp.height, 11 * dialog->grdMacIp.RowHeight()) << "sized up to 11 rows, then it scrolls";
  EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(CameraScan, TwentyTwoCamerasAskTwiceListTheFirst21AndKeepSelectDisabled) {
  ui.ExpectBox("More then  20  connection is not implemented. ", 1);
  Listing(Cameras(22));
  dialog->ScanNetNow();
  // 22 cameras need 16 + 22 x 40 = 896 bytes, more than the 856 offered, so the first answer is
  // -78 with 896 at offset 8.
  EXPECT_EQ(ListSizesSeen(), std::vector<int32_t>({856, 896})) << "the second buffer of the size the first call gave";
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].title, "kgrab_getparamStdCall");
  EXPECT_EQ(dialog->grdMacIp.Rows(), 22);
  EXPECT_EQ(Cell(21, 2), MacOf(21));
  EXPECT_FALSE(dialog->cmdSelect.enabled);
  EXPECT_FALSE(dialog->ScanBusy());
  // The list is sized for all 22 cameras plus one, although the grid ends at the 21st.
  EXPECT_EQ(Module2::CameraList().list.size(), 23u);
}

TEST_F(CameraScan, AFailureAfterTheSecondCallShowsTheErrorTextOfTheSecondResult) {
  // No adapter MAC: the library leaves the size as it was, so the second
  // call has a buffer of the same size.
  ui.ExpectBox(QString::fromStdString(KGRAB::GetErrorText(-408)), 1);
  // The answer leaves the buffer alone, so the size the second call finds is the one the scan
  // wrote itself.
  AnswerGetParam([](const char*, void*, int32_t) { return -408; });
  dialog->ScanNetNow();
  EXPECT_EQ(ListSizesSeen(), std::vector<int32_t>({856, 856}));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 48u);
  EXPECT_FALSE(dialog->cmdSelect.enabled);
  EXPECT_FALSE(dialog->cmdExit.enabled) << "only the progress display's end enables Exit";
}

TEST_F(CameraScan, MalformedLongsEndTheScanWithTheirMessageAndStoreNothingMore) {
  // Each spoil changes the top byte of one Long, three bytes after its start: 16 + 3 = 19 for
  // entry 0, 56 + 3 = 59 for entry 1, 3 for the first header Long and 12 + 3 = 15 for the count. A
  // top byte of 0x80 or more makes the Long read as -1.
  struct {
    const char* what;
    std::function<void(uint8_t*)> spoil;
    const char* message;
    const char* title;
    int rowsListed;
  } cases[] = {
      {"entry 0's Long with top byte 0x80", [](uint8_t* b) { b[19] = 0x80; },
       "ERROR: Couldn't get the value at Index  0 from byte array ", " Fill_Struct ", 0},
      {"entry 1's Long with top byte 0xFF", [](uint8_t* b) { b[59] = 0xFF; },
       "ERROR: Couldn't get the value at Index  1 from byte array ", " Fill_Struct ", 1},
      {"a header Long with top byte 0x80", [](uint8_t* b) { b[3] = 0x80; },
       "ERROR: Couldn't get the value at Index  0 from byte array ", " Fill_Struct ", 0},
      {"a negative count", [](uint8_t* b) { b[15] = 0x90; }, "ERROR: Couldn't get  -1 from byte array, errorcode = 1",
       " ScanNetNow ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings the grid back to its start, as the row listed by the second case would otherwise
    // still stand in the third.
    dialog->DoInitialSettings();
    ui.ExpectBox(c.message, 1);
    AnswerGetParam([&c](const char*, void* value, int32_t) {
      // The list is written whole first and then damaged, so exactly one Long in it is wrong.
      int32_t result = WriteList(value, Cameras(2));
      c.spoil(static_cast<uint8_t*>(value));
      return result;
    });
    // The boxes add up over the cases, so each one is counted from here.
    const size_t before = ui.Boxes().size();
    dialog->ScanNetNow();
    ASSERT_EQ(ui.Boxes().size(), before + 1);
    EXPECT_EQ(ui.Boxes().back().title, c.title);
    // With entry 1 damaged, entry 0 has already been listed and stays. Damage in entry 0 or in the
    // header lists nothing.
    EXPECT_EQ(Cell(1, 2), c.rowsListed >= 1 ? MacOf(1) : "");
    EXPECT_EQ(Cell(2, 2), "");
    EXPECT_FALSE(dialog->cmdSelect.enabled);
    EXPECT_FALSE(dialog->ScanBusy());
  }
}

TEST_F(CameraScan, ANeededSizeThatIsNoSizeEndsTheScanBeforeASecondCall) {
  ui.ExpectBox("ERROR: Couldn't get  -1 from byte array, errorcode = 1", 1);
  ui.ExpectBox("ERROR: Couldn't get  2147483647 from byte array, errorcode = 0", 1);
  // With 0x80 on top the size is negative and reads as -1 with flag 1. With 0x7F it is 2147483647,
  // a valid Long with flag 0, but still refused as a size.
  for (uint8_t top : {0x80, 0x7F}) {
    AnswerGetParam([top](const char*, void* value, int32_t) {
      auto* b = static_cast<uint8_t*>(value);
      b[8] = b[9] = b[10] = 0xFF;
      b[11] = top;
      return -78;
    });
    // Emptied so that the count below is of this round alone.
    calls.clear();
    dialog->ScanNetNow();
    EXPECT_EQ(CallsOf("GetCameraList").size(), 1u);
  }
}

TEST_F(CameraScan, AScanThatRunsIgnoresASecondOneAndProgressStepsWhileItWaits) {
  Listing(Cameras(1));
  int nested = 0;
  duringEvents = [&] {
    // The events hook can run several times in one scan; the counter limits the nested attempts to
    // the first. Both ways in are tried, the scan itself and its button.
    if (dialog->ScanBusy() && nested++ == 0) {
      dialog->ScanNetNow();
      dialog->cmdGetGrabList_Click();
    }
  };
  dialog->cmdGetGrabList_Click();
  EXPECT_EQ(CallsOf("GetCameraList").size(), 1u) << "the nested scans returned at once";
  // The outer scan still ends as usual: the progress bar is gone and the buttons work again.
  EXPECT_FALSE(dialog->pgbProgress.visible);
  EXPECT_TRUE(dialog->cmdGetGrabList.enabled);
  EXPECT_TRUE(dialog->cmdSelect.enabled);
}

TEST_F(CameraScan, TheTimerScansOnceAfterLoadingAndShowsTheStartUpReasonOnce) {
  Listing(Cameras(1));
  App().gstrCameraSelectReason = "no camera configured";
  // This call only arms the timer for 10 ms and marks a scan as pending. The scan itself runs in
  // the first tick, called by hand below.
  dialog->timerActionsForScanNetForCameras(1);
  EXPECT_TRUE(dialog->tmrProgress.enabled);
  EXPECT_EQ(dialog->tmrProgress.interval, 10);
  EXPECT_EQ(dialog->ScanPending(), 1);
  EXPECT_EQ(dialog->lblInfo.caption, "");

  std::vector<int32_t> progressSeen;
  bool timerDuringScan = false;
  duringEvents = [&] {
    progressSeen.push_back(dialog->pgbProgress.value);
    // Once seen, it stays true, so a single look at the running 50 ms timer during the scan is
    // enough.
    timerDuringScan = timerDuringScan || (dialog->tmrProgress.enabled && dialog->tmrProgress.interval == 50);
  };
  dialog->tmrProgress_Timer();
  EXPECT_EQ(CallsOf("GetCameraList").size(), 1u);
  EXPECT_EQ(dialog->ScanPending(), 0);
  EXPECT_TRUE(timerDuringScan) << "50 ms progress ticks while the scan runs";
  EXPECT_FALSE(dialog->tmrProgress.enabled);
  EXPECT_EQ(progressSeen.front(), 2);
  EXPECT_EQ(dialog->lblInfo.caption, "no camera configured");
  // Showing the reason also uses it up, so a dialog opened later does not repeat it.
  EXPECT_EQ(App().gstrCameraSelectReason, "");

  // Later ticks only step the progress bar; a later scan leaves the label.
  dialog->pgbProgress.value = 8;
  dialog->tmrProgress_Timer();
  dialog->tmrProgress_Timer();
  // The first tick goes from 8 to 9 and the second stays there.
  EXPECT_EQ(dialog->pgbProgress.value, 9) << "up to Max";
  dialog->cmdGetGrabList_Click();
  // One scan by the first tick and one by the button: the two ticks between them started none.
  EXPECT_EQ(CallsOf("GetCameraList").size(), 2u);
  EXPECT_EQ(dialog->lblInfo.caption, "no camera configured");

  // Opened again without a reason: the label is emptied after its scan.
  CameraSelect again(form, {});
  again.lblInfo.caption = "old";
  again.timerActionsForScanNetForCameras(1);
  again.tmrProgress_Timer();
  EXPECT_EQ(again.lblInfo.caption, "");
}

}  // namespace
