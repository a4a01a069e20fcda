#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "window/MainWindowModel.h"

class frmMain;

// The main window's hidden service menu mnuTest: nineteen items mnuTestIt(0
// to 18), switches mirrored in the service-menu flags (App().gaServiceMenuState)
// and kept in "Testmenu.ini" of the data folder, and commands that open a
// service window. The caption of each item is its key in the file.
// User-interface thread only.
namespace ServiceMenu {

constexpr int ITEM_COUNT = 19;
constexpr int16_t ITEM_CHECK_IMAGE_MARKER = 1;
constexpr int16_t ITEM_CHECK_IMAGE_MARKER_STOP = 2;
constexpr int16_t ITEM_TEST_PATTERN = 3;
constexpr int16_t ITEM_SHOW_IIF = 4;
constexpr int16_t ITEM_TEST_IIF = 5;
constexpr int16_t ITEM_LOG_GRAB = 7;
constexpr int16_t ITEM_LOG_CAMERA = 8;
constexpr int16_t ITEM_SHOW_LOG = 9;
constexpr int16_t ITEM_LIVE_WITHOUT_SERIAL = 13;
constexpr int16_t ITEM_TEST_LOOP = 17;
constexpr const char* SECTION = "Servicemenu";
constexpr const char* CAPTION = "Test";
constexpr const char* CAPTION_ACTIVE = "Test - ACTIVATED";

// The captions (the keys of the file) by item.
extern const std::array<const char*, ITEM_COUNT> kItemCaptions;

// The design-time states: captions, items 7, 8, 9 and 18 visible, 11 and 14
// disabled, the others enabled and hidden; mnuTest captioned "Test".
void ApplyDesign(MainWindowModel& m);

// The data folder's "Testmenu.ini".
std::string getTestmenuInifileName();
// The switches from the file (a flag a command-line switch set counts as
// on), the items shown unless bolDiagnose, mnuTest shown by the file,
// FLAG_SERVICE by its key "service", the caption by the active items.
void getTestmenuFromInifile(MainWindowModel& m, bool bolDiagnose);
// Saves item Index's switch ("1" on, else "0") and "Servicemenu"="1";
// item 3 writes nothing.
void setTestmenuToInifile(const MainWindowModel& m, int16_t Index);
// Items 7 and 8 into gLogFlags (LOG_GRAB, the three camera bits).
void setLogFlags(int16_t Index);
// Sets or clears item Index's check mark; the caption follows the marks.
void SetItemChecked(MainWindowModel& m, int16_t Index, bool checked);
// Toggles a switch, or runs a command item, then saves it and applies it.
void handleTestMnu(frmMain& w, int16_t Index, bool bolSetParams = false);
// With item 5 on: the camera's information text 0 becomes the test pattern.
void ImageMarkerToIIF();
// The pattern of item 5: codes 0, 255, 0, 255 then "_RSR_im_IIF_".
std::string ImageMarkerText();

}  // namespace ServiceMenu
