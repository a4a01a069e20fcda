/*
 * Runs the service menu of the main window: puts captions and design-time states into the window
 * model, loads the switches from the ini file and handles a click on an item. A switch lives in
 * three places, the check mark in the model, the flag in gaServiceMenuState and the key in the
 * file, and a click updates them in that order. ApplyDesign has to run before the file is read or
 * written, because the captions it sets serve as the keys.
 */
#include "servicemenu/ServiceMenu.h"

#include "AppState.h"
#include "CamState.h"
#include "display/InfoLines.h"
#include "forms/FormRegistry.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "vb/VbNumbers.h"
#include "window/frmMain.h"

namespace ServiceMenu {

// The position is the item index and the text is also the key in the file, so a reworded caption
// no longer finds its saved switch.
const std::array<const char*, ITEM_COUNT> kItemCaptions = {
    "Check Frames Before",
    "Check Image Marker",
    "Check Image Marker, stop recording",
    "Test Pattern",
    "show ImageInformationField",
    "test IIF byte 15 to 18",
    "No warning after camera-setup",
    "log grabbing",
    "log camera",
    "show log",
    "show physical frame order",
    "Show physical ring order",
    "NoFramePreFetch",
    "Live without serial commands",
    "No Kestra4 column correction",
    "check Kestra5 echo on serial write",
    "Kestra4: Sensorfreq linear 48-90 MHz",
    "TestLoop",
    "Recording without fps changings",
};

namespace {

constexpr int32_t kLogCameraBits = LOG_CAMERA | LOG_CAMERA_REQUEST | LOG_CAMERA_PROFILE;
constexpr int16_t kTestLoopPlace = 20;

int16_t& Flag(int16_t index) { return App().gaServiceMenuState.at(static_cast<size_t>(index)); }

MainWindowModel::Control& Item(MainWindowModel& m, int16_t index) { return m("mnuTestIt", index); }

std::string Read(const std::string& key) {
  return IniFile::ReadIniString(SECTION, key, "0", getTestmenuInifileName());
}

// mnuTest's caption by the check marks, and lblLiveHint by item 13.
void ShowActiveState(MainWindowModel& m) {
  m("mnuTest").caption = CAPTION;
  for (int16_t i = 0; i < ITEM_COUNT; ++i) {
    if (Item(m, i).checked) m("mnuTest").caption = CAPTION_ACTIVE;
  }
  m("lblLiveHint").visible = Flag(ITEM_LIVE_WITHOUT_SERIAL) != 0;
}

}  // namespace

void ApplyDesign(MainWindowModel& m) {
  m("mnuTest").caption = CAPTION;
  for (int16_t i = 0; i < ITEM_COUNT; ++i) {
    auto& item = Item(m, i);
    item.caption = kItemCaptions[static_cast<size_t>(i)];
    item.visible = i == 7 || i == 8 || i == 9 || i == 18;
    item.enabled = i != 11 && i != 14;
  }
}

std::string getTestmenuInifileName() { return App().gstrDataPath + "/Testmenu.ini"; }

// A flag that is already set wins over the file, so a stored 0 cannot switch it off; otherwise
// only the exact text 1 turns it on. Item 3 is not read from the file, its check mark just follows
// its flag.
void getTestmenuFromInifile(MainWindowModel& m, bool bolDiagnose) {
  bool someActive = false;
  for (int16_t i = 0; i < ITEM_COUNT; ++i) {
    auto& item = Item(m, i);
    if (i != ITEM_TEST_PATTERN) {
      if (Flag(i) != 0) {
        someActive = true;
      } else if (Read(item.caption) == "1") {
        Flag(i) = vb::VB_TRUE;
        someActive = true;
      } else {
        Flag(i) = vb::VB_FALSE;
      }
    }
    item.checked = Flag(i) != 0;
    setLogFlags(i);
    if (!bolDiagnose && item.enabled) item.visible = true;
  }
  if (Read(SECTION) == "1") m("mnuTest").visible = true;
  if (Read("service") == "1") App().gLogFlags |= FLAG_SERVICE;
  if (someActive) m("mnuTest").caption = CAPTION_ACTIVE;
  m("lblLiveHint").visible = Flag(ITEM_LIVE_WITHOUT_SERIAL) != 0;
}

void setTestmenuToInifile(const MainWindowModel& m, int16_t Index) {
  if (Index == ITEM_TEST_PATTERN) return;
  const std::string file = getTestmenuInifileName();
  IniFile::WriteIniString(SECTION, m(MainWindowModel::Element("mnuTestIt", Index)).caption,
                          Flag(Index) != 0 ? "1" : "0", file);
  // getTestmenuFromInifile shows mnuTest when it finds this key at 1, so saving one switch, even
  // as 0, brings the menu up at the next load.
  IniFile::WriteIniString(SECTION, SECTION, "1", file);
}

void setLogFlags(int16_t Index) {
  int32_t& flags = App().gLogFlags;
  if (Index == ITEM_LOG_GRAB) flags = Flag(Index) != 0 ? flags | LOG_GRAB : flags & ~LOG_GRAB;
  if (Index == ITEM_LOG_CAMERA) flags = Flag(Index) != 0 ? flags | kLogCameraBits : flags & ~kLogCameraBits;
}

// Changes the check mark and the caption only, not the flag or the file; an index outside 0 to 18
// is ignored.
void SetItemChecked(MainWindowModel& m, int16_t Index, bool checked) {
  if (Index < 0 || Index >= ITEM_COUNT) return;
  Item(m, Index).checked = checked;
  ShowActiveState(m);
}

void handleTestMnu(frmMain& w, int16_t Index, bool bolSetParams) {
  auto& m = w.Model();
  const int16_t base = KGRAB::GetCamParSetBase();
  if (Index == ITEM_SHOW_LOG) {
    if (Form* log = Forms().Find("frmLog")) {
      log->Load();
      log->Show(&w);
    } else {
      App().frmLog.Form_Load();
    }
    return;
  }
  auto& item = Item(m, Index);
  if (Index == ITEM_TEST_LOOP) {
    if (Form* loop = Forms().Find("frmTestLoop")) {
      loop->Show(&w);
      KGRAB::PlaceForm(*loop, kTestLoopPlace);
    }
    item.checked = true;
    // The item is marked while its flag stays 0, so the save below writes 0 and the next load does
    // not bring the mark back.
    Flag(Index) = vb::VB_FALSE;
  } else {
    item.checked = !item.checked;
    Flag(Index) = vb::ToVbBool(item.checked);
  }
  setTestmenuToInifile(m, Index);
  if (Index == ITEM_SHOW_IIF) {
    for (const std::string& name : m.Names()) {
      // rfind from position 0 can match only at the start, so this is a prefix test: lblMIF(2)
      // passes, lblMIF alone does not.
      if (name.rfind("lblIFFV(", 0) == 0 || name.rfind("lblIFF1(", 0) == 0 || name.rfind("lblMIF(", 0) == 0) {
        m(name).visible = item.checked;
      }
    }
    KGRAB::ReserveInfoText();
  }
  if (Index == ITEM_TEST_PATTERN) {
    if (bolSetParams) CamControl::RemoteCamera(base, Cam().gCommandPort, REQ_SET_TEST_MODE, vb::VB_FALSE, 0);
  } else if (Index == ITEM_TEST_IIF) {
    ImageMarkerToIIF();
  } else {
    setLogFlags(Index);
  }
  ShowActiveState(m);
  // With bolSetParams items 1 and 2 exclude each other: a click on 1 clears the mark and flag of 2
  // and saves 2 as 0. The clearing also happens when the click switched the item off.
  if (bolSetParams && (Index == ITEM_CHECK_IMAGE_MARKER || Index == ITEM_CHECK_IMAGE_MARKER_STOP)) {
    const int16_t other = Index == ITEM_CHECK_IMAGE_MARKER ? ITEM_CHECK_IMAGE_MARKER_STOP : ITEM_CHECK_IMAGE_MARKER;
    Item(m, other).checked = false;
    Flag(other) = vb::VB_FALSE;
    setTestmenuToInifile(m, other);
  }
  m("lblLiveHint").visible = Flag(ITEM_LIVE_WITHOUT_SERIAL) != 0;
  w.Sync();
}

std::string ImageMarkerText() {
  std::string text = "test_RSR_im_IIF_";
  // Overwrites the four letters of "test" in place, so the length stays 16. The text now begins
  // with a zero byte and must be handled by its length, not as a C string.
  text[0] = '\0';
  text[1] = static_cast<char>(0xFF);
  text[2] = '\0';
  text[3] = static_cast<char>(0xFF);
  return text;
}

void ImageMarkerToIIF() {
  if (Flag(ITEM_TEST_IIF) == 0) return;
  int32_t value1 = 0, value2 = 0;
  std::string text = ImageMarkerText();
  CamControl::DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_WRITE_INFO_TEXT0, value1, value2,
                              text);
}

}  // namespace ServiceMenu
