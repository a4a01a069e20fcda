/*
 * Drives the network adapter dialog by mouse, keys and buttons over a scripted list of seven host
 * adapters, and checks which adapter MAC ends up in hpxgb.ini. A case writes the ini first, then
 * opens the dialog, because the configured MAC and the message about a missing file appear on
 * opening. A click only fills the text box; Configure, a double click or Return stores the choice.
 * The last cases call the address and list functions behind the dialog directly, without a window.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTableWidget>

#include "AdapterSelectView.h"
#include "Environment.h"
#include "GetAdaptesrInfo.h"
#include "GridClicks.h"
#include "SelectionFixture.h"
#include "UiTest.h"
#include "ini/IniFile.h"
#include "texts/LanguageFile.h"

namespace {

using qv::ui::testing::FindAs;
using qv::ui::testing::Press;
using qv::ui::testing::SetText;
using qv::ui::testing::Text;
using qv::ui::testing::WaitUntil;

// Seven adapters as the host would report them; the third has two
// addresses, the fifth none.
const char* const kSevenAdapters =
    "lo=00-00-00-00-00-00,127.0.0.1/255.0.0.0;"
    "eth0=00-1B-21-3A-4F-5C,192.168.1.10/255.255.255.0;"
    "eth1=00-1B-21-3A-4F-5D,10.1.2.3/255.255.0.0,10.9.9.9/255.0.0.0;"
    "eth2=00-1B-21-3A-4F-5E,172.16.0.5/255.240.0.0;"
    "wlan0=A0-B1-C2-D3-E4-F5;"
    "eth3=00-1B-21-3A-4F-60,192.168.7.1/255.255.255.0;"
    "eth4=00-1B-21-3A-4F-61,192.168.8.1/255.255.255.0";

// SetUp loads the real language file, since the cases compare captions such as "Configure"
// literally. One form serves a whole case and may be opened again after it has closed.
class AdapterSelection : public SelectionFixture {
 protected:
  void SetUp() override {
    SelectionFixture::SetUp();
    App().gstrAppPath = qv::platform::ProgramFolder().string();
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    // A fatal failure in SetUp keeps the case's body from running, so no case compares captions
    // against texts that were not loaded.
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    // This has to follow the base SetUp, which sets an empty adapter script and would wipe this
    // one.
    qv::platform::ScriptHostAdaptersForTest(kSevenAdapters);
  }
  void TearDown() override {
    // The form closes before the base class clears the adapter script and the camera state.
    form.Unload();
    SelectionFixture::TearDown();
  }
  QWidget* Open() {
    form.Show(nullptr);
    return form.Widget();
  }
  // Reads the file with Qt's reader rather than the program's own IniFile, so the stored value is
  // checked independently of the code that wrote it.
  std::string StoredAdapter() const { return ReadBack(dataFolder / "hpxgb.ini", "CAMERA_REL", "AdapterMAC"); }
  void WriteGrabberIni(const std::string& adapter) {
    // An empty adapter still leaves a file with an empty key, which spares a case the "not found"
    // box of the first one.
    WriteFile(dataFolder / "hpxgb.ini", "[CAMERA_REL]\r\nAdapterMAC=" + adapter + "\r\n");
  }

  AdapterSelectForm form;
};

TEST_F(AdapterSelection, FiveOfSevenAdaptersAreListedWithTheirFirstAddressOnly) {
  // No ini is written here, so opening reports it. The box has to be announced before Open, during
  // which it appears.
  ui.ExpectBox(QString::fromStdString(IniFile::GetGrabberIniPath()) + " not found, error = 53", 1);
  QWidget* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(App().gbolAdapterSelectOpen, -1);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 16u) << "the dialog opens anyway";

  auto* grid = FindAs<QTableWidget>(w, "grdMacIp");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->rowCount(), 5);
  EXPECT_EQ(HeaderText(grid, 1), "IP address");
  EXPECT_EQ(HeaderText(grid, 2), "IP mask");
  EXPECT_EQ(HeaderText(grid, 3), "MAC address");
  EXPECT_EQ(HeaderText(grid, 4), "Description");
  EXPECT_TRUE(grid->isColumnHidden(0));
  const char* rows[5][4] = {
      {"127.0.0.1", "255.0.0.0", "00-00-00-00-00-00", "lo"},
      {"192.168.1.10", "255.255.255.0", "00-1B-21-3A-4F-5C", "eth0"},
      {"10.1.2.3", "255.255.0.0", "00-1B-21-3A-4F-5D", "eth1"},
      {"172.16.0.5", "255.240.0.0", "00-1B-21-3A-4F-5E", "eth2"},
      {"0.0.0.0", "0.0.0.0", "A0-B1-C2-D3-E4-F5", "wlan0"},
  };
  // Column 0 is hidden, so expected column c stands in table column c + 1.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(CellText(grid, r, c + 1), rows[r][c]) << r << "," << c;
  // Integer division: 333 pixels.
  EXPECT_EQ(grid->columnWidth(4), 5000 / 15);
  EXPECT_TRUE(AllRowsShown(grid)) << "every adapter in view";
  EXPECT_EQ(Text(w, "cmdConfigure"), "Configure");
  EXPECT_EQ(Text(w, "lblConfiguredMac"), "");
  EXPECT_EQ(w->windowTitle(), "Network Adapter Selection");
  EXPECT_FALSE(qv::ui::testing::Screenshot(w, "frmAdapterSelect").isEmpty());
}

TEST_F(AdapterSelection, ARowClickFillsTheBoxAndConfigureStoresItAndStaysOpenOutsideStartUp) {
  WriteGrabberIni("");
  QWidget* w = Open();
  auto* grid = FindAs<QTableWidget>(w, "grdMacIp");
  // Table rows count from 0 without the heading, so row 2 is eth1. The selection then runs over
  // the visible columns 1 to 4, whichever cell was clicked.
  ASSERT_TRUE(ClickCell(grid, 2, 1));
  EXPECT_EQ(Text(w, "txtMacBox"), "00-1B-21-3A-4F-5D");
  ASSERT_EQ(grid->selectedRanges().size(), 1);
  EXPECT_EQ(grid->selectedRanges()[0].topRow(), 2);
  EXPECT_EQ(grid->selectedRanges()[0].leftColumn(), 1);
  EXPECT_EQ(grid->selectedRanges()[0].rightColumn(), 4);

  ASSERT_TRUE(Press(w, "cmdConfigure"));
  EXPECT_EQ(StoredAdapter(), "00-1B-21-3A-4F-5D");
  EXPECT_EQ(Text(w, "lblConfiguredMac"), "00-1B-21-3A-4F-5D");
  // Events are processed for 20 ms so that a close that was merely delayed would show up in the
  // next check.
  QTest::qWait(20);
  EXPECT_TRUE(form.IsLoaded());

  // A typed MAC is taken as typed; an empty box stores nothing.
  ASSERT_TRUE(SetText(w, "txtMacBox", "02-00-00-00-00-09"));
  ASSERT_TRUE(Press(w, "cmdConfigure"));
  EXPECT_EQ(StoredAdapter(), "02-00-00-00-00-09");
  ASSERT_TRUE(SetText(w, "txtMacBox", ""));
  ui.ExpectBox(QString::fromStdString(LangText(258)), 1);
  ASSERT_TRUE(Press(w, "cmdConfigure"));
  // The MAC typed before is still in the file: the empty box led to the message and to no write.
  EXPECT_EQ(StoredAdapter(), "02-00-00-00-00-09");
  ASSERT_TRUE(Press(w, "cmdExit"));
  EXPECT_TRUE(WaitUntil([&] { return !form.IsLoaded(); }));
  EXPECT_EQ(App().gbolAdapterSelectOpen, 0);
}

TEST_F(AdapterSelection, AtStartUpConfigureClosesTheDialog) {
  // Set before Open, because the button's caption already depends on it when the dialog appears.
  App().gbolStartingUp = 1;
  WriteGrabberIni("00-1B-21-3A-4F-5C");
  QWidget* w = Open();
  EXPECT_EQ(Text(w, "cmdConfigure"), "Configure and proceed");
  EXPECT_EQ(Text(w, "lblConfiguredMac"), "00-1B-21-3A-4F-5C");
  // Row 0 differs from the configured eth0, so the file must change for the check below to hold.
  ASSERT_TRUE(ClickCell(FindAs<QTableWidget>(w, "grdMacIp"), 0, 3));
  ASSERT_TRUE(Press(w, "cmdConfigure"));
  EXPECT_EQ(StoredAdapter(), "00-00-00-00-00-00");
  EXPECT_TRUE(WaitUntil([&] { return App().gbolAdapterSelectOpen == 0; }));
  EXPECT_FALSE(form.IsLoaded());
}

TEST_F(AdapterSelection, ADoubleClickStoresAndClosesAtStartUpAndLater) {
  for (int16_t startingUp : {0, 1}) {
    SCOPED_TRACE(startingUp);
    App().gbolStartingUp = startingUp;
    // Emptied in each round; otherwise the second round could pass on the MAC stored by the first.
    WriteGrabberIni("");
    QWidget* w = Open();
    // The last argument adds a double click after the single one, as a real double click begins
    // with a click. Row 3 is eth2.
    ASSERT_TRUE(ClickCell(FindAs<QTableWidget>(w, "grdMacIp"), 3, 2, true));
    EXPECT_TRUE(WaitUntil([&] { return !form.IsLoaded(); }));
    EXPECT_EQ(StoredAdapter(), "00-1B-21-3A-4F-5E");
    EXPECT_EQ(App().gbolAdapterSelectOpen, 0);
  }
}

// The grid by keys, as a list: the arrows move to a row and click it,
// Return chooses it as a double click does; Esc leaves as Exit does.
TEST_F(AdapterSelection, ArrowKeysClickARowAndReturnChoosesItAsADoubleClick) {
  WriteGrabberIni("");
  QWidget* w = Open();
  // A widget has the keyboard focus only in the active window, so the window is activated before
  // the grid is given the focus.
  QApplication::setActiveWindow(w);
  auto* grid = FindAs<QTableWidget>(w, "grdMacIp");
  grid->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return grid->hasFocus(); }));
  // No row is current yet, so the first Down lands on row 0 and not on row 1.
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(Text(w, "txtMacBox"), "00-00-00-00-00-00") << "the first row";
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Up);
  // Down, Down and Up lead from row 0 over 1 and 2 back to 1, which is eth0.
  EXPECT_EQ(Text(w, "txtMacBox"), "00-1B-21-3A-4F-5C");
  ASSERT_EQ(grid->selectedRanges().size(), 1);
  EXPECT_EQ(grid->selectedRanges()[0].topRow(), 1) << "the row is highlighted as a clicked one";
  QTest::keyClick(grid, Qt::Key_End);
  EXPECT_EQ(Text(w, "txtMacBox"), "A0-B1-C2-D3-E4-F5");
  QTest::keyClick(grid, Qt::Key_Down);  // stays on the last row
  QTest::keyClick(grid, Qt::Key_Home);
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(Text(w, "txtMacBox"), "00-1B-21-3A-4F-5D");
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return !form.IsLoaded(); }));
  EXPECT_EQ(StoredAdapter(), "00-1B-21-3A-4F-5D");

  // Return closed the form, so the window and the grid are fetched anew; the earlier pointers
  // belong to the old window.
  w = Open();
  QApplication::setActiveWindow(w);
  grid = FindAs<QTableWidget>(w, "grdMacIp");
  grid->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return grid->hasFocus(); }));
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return !form.IsLoaded(); })) << "Esc leaves as Exit does";
  // Esc stored nothing: the MAC chosen with Return is still there.
  EXPECT_EQ(StoredAdapter(), "00-1B-21-3A-4F-5D");
}

TEST_F(AdapterSelection, AWalkThatFailsListsNothingAndSaysWhy) {
  // Replaces the seven adapters with a failing query. The dialog opens all the same, with an empty
  // grid.
  qv::platform::ScriptHostAdaptersForTest("error=12");
  WriteGrabberIni("");
  ui.ExpectBox("GetAdaptersInfo sizing failed with error 12", 1);
  QWidget* w = Open();
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 0u);
  EXPECT_EQ(ui.Boxes()[0].title, "");
  EXPECT_EQ(FindAs<QTableWidget>(w, "grdMacIp")->rowCount(), 0);
}

TEST_F(AdapterSelection, TheConfiguredAdaptersAddressNeedsAnExactMatchAmongTheFirstFive) {
  struct {
    const char* adapterMac;
    const char* ip;
  } cases[] = {
      {"00-1B-21-3A-4F-5C", "192.168.1.10"},
      {"00-1b-21-3a-4f-5c", ""},   // lower case
      {"00:1B:21:3A:4F:5C", ""},   // other separators
      {"00-1B-21-3A-4F-60", ""},   // the sixth adapter
      {"", ""},
      {"A0-B1-C2-D3-E4-F5", "0.0.0.0"},
  };
  for (const auto& c : cases) {
    WriteGrabberIni(c.adapterMac);
    EXPECT_EQ(GetAdaptesrInfo::GetConfiguredAdapterIP(), c.ip) << c.adapterMac;
  }
}

TEST_F(AdapterSelection, TheAdapterListStopsAtTheLimitAndTrimsAtTheFirstNul) {
  std::vector<AdapterListEntry> list(6);
  int32_t limit = 3;
  // The result is the number of entries filled: indexes 0 to 2 are written and the rest of the six
  // stay as they were.
  EXPECT_EQ(GetAdaptesrInfo::GetAdapterList(list, limit), 3);
  EXPECT_EQ(list[2].Description, "eth1");
  EXPECT_EQ(list[3].Description, "") << "untouched";
  // The length 9 is given because a plain literal would end at the NUL and leave nothing to trim.
  EXPECT_EQ(GetAdaptesrInfo::TrimAtNull(std::string("eth0\0junk", 9)), "eth0");
  EXPECT_EQ(GetAdaptesrInfo::TrimAtNull("eth0"), "eth0");
  EXPECT_EQ(GetAdaptesrInfo::TrimAtNull(std::string("\0x", 2)), "");
}

TEST_F(AdapterSelection, TheCamerasAddressAsTheLibraryGivesItUnlessTheSerialLinkFailedLast) {
  // Captured by reference, so a later assignment changes the library's answer without a new
  // AnswerGetParam.
  int32_t answer = 0;
  AnswerGetParam([&answer](const char* name, void* value, int32_t) {
    if (std::string(name) != "GetIPAddress") return -72;
    // Three digits for each part make 15 characters, which with the closing NUL fill the 16 bytes
    // exactly.
    if (answer == 0) std::snprintf(static_cast<char*>(value), 16, "%3.3u.%3.3u.%3.3u.%3.3u", 127, 0, 0, 49);
    return answer;
  });
  App().gDeviceNumber = 4;
  EXPECT_EQ(GetAdaptesrInfo::GetCameraIPAddress(), "127.000.000.049");
  ASSERT_EQ(CallsOf("GetIPAddress").size(), 1u);
  EXPECT_EQ(CallsOf("GetIPAddress")[0].device, 4);
  answer = -2;  // the device information cannot be read: the buffer is left
  EXPECT_EQ(GetAdaptesrInfo::GetCameraIPAddress(), "255.255.255.255");
  Cam().gLastSerialError = -1;
  // The library would answer well again, so the fallback address can only come from the serial
  // error.
  answer = 0;
  EXPECT_EQ(GetAdaptesrInfo::GetCameraIPAddress(), "255.255.255.255");
  EXPECT_EQ(CallsOf("GetIPAddress").size(), 2u) << "not asked after a serial error";
}

}  // namespace
