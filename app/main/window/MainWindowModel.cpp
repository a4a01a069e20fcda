/*
 * Builds the main window as a set of named controls: menus, toolbar, sliders, sequence bar,
 * picture holders and timers. Static tables give the names, kinds, parents and design positions,
 * and the constructor passes them through Add. After that it sets the starting pictures, captions,
 * ranges and visibility, which works only on controls already added. Window code such as
 * ControlStates and MainLayout then reads and writes these controls by name.
 */
#include "window/MainWindowModel.h"

#include <string>

#include "servicemenu/ServiceMenu.h"

// Each row holds the image control, then its up, down and disabled pictures. Row 0 is empty so
// that the button numbers 1 to 7 index the table directly. The stop row has no disabled picture,
// and users of the table must test for the empty string before they assign it.
const ToolbarImages kToolbarImages[8] = {
    {"", "", "", ""},
    {"imgBack", "imgBackUp", "imgBackDown", "imgdisBack"},
    {"imgStepBack", "imgStepBackUp", "imgStepBackDown", "imgdis1Back"},
    {"imgStartRecord", "imgStartRecordUp", "imgStartRecordDown", "imgdisimgStandby"},
    {"imgStepForward", "imgStepForwardUp", "imgStepForwardDown", "imgdis1Forward"},
    {"imgForward", "imgForwardUp", "imgForwardDown", "imgdisForward"},
    {"imgStop", "imgStopUp", "imgStopDown", ""},
    {"imgLive", "imgLiveUp", "imgLiveDown", "imgdisLive"},
};

namespace {

using Kind = MainWindowModel::Kind;

// The names point to string literals, so they stay valid for the whole run.
struct Menu {
  const char* name;
  std::vector<const char*> items;
};

// The menu bar: each menu with its items, top to bottom.
const std::vector<Menu>& MenuBar() {
  // Built at the first call and kept, so the returned reference stays valid. mnuTest has no items
  // here because the constructor adds its numbered ones in a loop.
  static const std::vector<Menu> menus = {
      {"mnuFile",
       {"mnuLoad", "mnuLoadRaw", "mnuLoadSDCard", "mnuSave", "mnuSaveRaw", "mnuSaveAVI", "mnuSave2SDCard", "mnuExit"}},
      {"mnuPlay",
       {"mnuBack", "mnuStepBack", "mnuStop", "mnuStepForward", "mnuForward", "mnuPlaySettings", "mnuMark",
        "mnuMarker(0)", "mnuMarker(1)", "mnuMarker(2)", "mnuMarker(3)", "mnuMarker(4)"}},
      {"mnuRecord",
       {"mnuLive", "mnuStartRecord", "mnuRecordSettings", "mnuRecordAndDisplay", "mnuFastLiveMode",
        "mnuRecordingLoop"}},
      {"mnuCamera",
       {"mnuCameraSetup", "mnuCameraSelect", "mnuAdapterSelect", "mnuCameraStandby", "mnuLoadFactoryProfile",
        "mnuLastRecordingGeo", "mnuDownloadFirmware", "mnuCameraTemp", "mnuADConversion", "mnuSettings"}},
      {"mnuView",
       {"mnuToolBar", "mnuInfoLine", "mnuInfotext", "mnuCrossHair", "mnuGammaCorrection", "mnuDisplayPpin", "mnuRaw",
        "mnuBayerBinning", "mnuFilter", "mnuQuad", "mnuCompressionX2", "mnuHQcolor", "mnuInputPorts"}},
      {"mnuTools", {"mnuMeasure"}},
      {"mnuLanguage", {"mnuEnglish", "mnuGerman"}},
      {"mnuTest", {}},
      {"mnuHelp", {"mnuStartHelp", "mnuInfo", "mnuProducts"}},
  };
  return menus;
}

// An empty parent means the window itself; otherwise left and top count from the parent's corner.
struct Placed {
  const char* name;
  Kind kind;
  const char* parent;
  int32_t left, top, width, height;
};

// The controls of the window with their design positions in twips (on the
// tool bar picture: relative to it). The sequence bar picRingInfo lies below
// the tool bar, the picture and the bars beside it below that.
const std::vector<Placed>& Layout() {
  // The areas fill the client height without a gap: tool bar 0 to 600, sequence bar to 1200,
  // picture to 8700, status bar to 9000. Across, 255 + 11490 + 255 give the 12000 of the client
  // width. Some controls share a place on purpose of being shown in turn, such as lblStatus and
  // lblTimeStamp, or imgStartRecord and pgbReconnect. The labels at top 600 on the tool bar lie
  // just below its height of 600.
  static const std::vector<Placed> controls = {
      {"picToolBar", Kind::PictureBox, "", 0, 0, 12000, 600},
      {"imgBack", Kind::Image, "picToolBar", 120, 60, 480, 480},
      {"imgStepBack", Kind::Image, "picToolBar", 660, 60, 480, 480},
      {"imgStop", Kind::Image, "picToolBar", 1200, 60, 480, 480},
      {"imgStepForward", Kind::Image, "picToolBar", 1740, 60, 480, 480},
      {"imgForward", Kind::Image, "picToolBar", 2280, 60, 480, 480},
      {"imgLive", Kind::Image, "picToolBar", 2820, 60, 480, 480},
      {"imgStartRecord", Kind::Image, "picToolBar", 3360, 60, 480, 480},
      {"pgbReconnect", Kind::ProgressBar, "picToolBar", 3360, 150, 600, 300},
      {"cmdConnect", Kind::Button, "picToolBar", 4680, 60, 480, 480},
      {"lblStatus", Kind::Label, "picToolBar", 5280, 45, 1650, 255},
      {"lblTimeStamp", Kind::Label, "picToolBar", 5280, 45, 1650, 255},
      {"lblFrameNumber", Kind::Label, "picToolBar", 5280, 315, 1650, 255},
      {"lblCameraTemp", Kind::Label, "picToolBar", 7020, 45, 2100, 255},
      {"lblSync", Kind::Label, "picToolBar", 7020, 315, 1100, 255},
      {"lblMeasureResult", Kind::Label, "picToolBar", 9180, 45, 1000, 255},
      {"lblDigStatus", Kind::Label, "picToolBar", 8220, 315, 950, 255},
      {"lblAnalogStatus", Kind::Label, "picToolBar", 9190, 315, 950, 255},
      {"lblLiveHint", Kind::Label, "picToolBar", 10220, 45, 1700, 255},
      {"lblInfo2", Kind::Label, "picToolBar", 10220, 315, 1700, 255},
      {"imgPixelSource", Kind::Image, "picToolBar", 4020, 60, 540, 480},
      {"lblAutoSave", Kind::Label, "picToolBar", 10220, 45, 1700, 255},
      {"LBLiNFO", Kind::Label, "", 300, 1260, 6000, 255},
      {"lblTestAusgaben", Kind::Label, "", 300, 1560, 6000, 255},
      {"lblMIF(0)", Kind::Label, "picToolBar", 5280, 600, 600, 240},
      {"lblMIF(1)", Kind::Label, "picToolBar", 5880, 600, 2700, 240},
      {"lblIFFV(0)", Kind::Label, "picToolBar", 8600, 600, 700, 240},
      {"lblIFFV(1)", Kind::Label, "picToolBar", 9300, 600, 700, 240},
      {"lblIFFV(2)", Kind::Label, "picToolBar", 10000, 600, 700, 240},
      {"lblIFFV(3)", Kind::Label, "picToolBar", 10700, 600, 700, 240},
      {"lblIFF1(0)", Kind::Label, "picToolBar", 11400, 600, 500, 240},
      {"picZoomText", Kind::PictureBox, "", 0, 1200, 255, 300},
      // Wide enough for the longest zoom text, " 14.999*".
      {"txtZoom", Kind::TextBox, "", 270, 1200, 1000, 285},
      {"vsbZoom", Kind::Slider, "", 0, 1500, 255, 7200},
      {"Pictor1", Kind::Control, "", 255, 1200, 11490, 7500},
      {"picBrightText", Kind::PictureBox, "", 11745, 1200, 255, 300},
      {"vsbBright", Kind::Slider, "", 11745, 1500, 255, 2000},
      {"picContrastText", Kind::PictureBox, "", 11745, 3500, 255, 300},
      {"vsbContrast", Kind::Slider, "", 11745, 3800, 255, 2000},
      {"picContrastBaseText", Kind::PictureBox, "", 11745, 5800, 255, 300},
      {"vsbContrastBase", Kind::Slider, "", 11745, 6100, 255, 2000},
      {"picRingInfo", Kind::PictureBox, "", 0, 600, 12000, 600},
      // The slider between its first and last frame's labels: the bar's
      // layout gives it the window's width less its left margin on both
      // sides and puts the last frame's label 300 twips right of it. The
      // margin on the left holds the first frame's label and the cut range's
      // two buttons, which the layout does not move.
      {"hsbFrame", Kind::Slider, "picRingInfo", 1980, 60, 7000, 255},
      {"lblFirstFrame", Kind::Label, "picRingInfo", 120, 60, 780, 255},
      {"lblLastFrame", Kind::Label, "picRingInfo", 7200, 60, 1500, 255},
      {"lblSequence", Kind::Label, "picRingInfo", 120, 330, 1200, 255},
      {"cmdSequnce(0)", Kind::Button, "picRingInfo", 1380, 330, 360, 255},
      {"cmdSequnce(1)", Kind::Button, "picRingInfo", 1740, 330, 360, 255},
      {"cmdSequnce(2)", Kind::Button, "picRingInfo", 2100, 330, 360, 255},
      {"cmdSequnce(3)", Kind::Button, "picRingInfo", 2460, 330, 360, 255},
      {"cmdSequnce(4)", Kind::Button, "picRingInfo", 2820, 330, 360, 255},
      {"cmdSequnce(5)", Kind::Button, "picRingInfo", 3180, 330, 360, 255},
      {"cmdSequnce(6)", Kind::Button, "picRingInfo", 3540, 330, 360, 255},
      {"cmdSequnce(7)", Kind::Button, "picRingInfo", 3900, 330, 360, 255},
      {"cmdSequnce(8)", Kind::Button, "picRingInfo", 4260, 330, 360, 255},
      {"cmdSequnce(9)", Kind::Button, "picRingInfo", 4620, 330, 360, 255},
      {"cmdSequnce(10)", Kind::Button, "picRingInfo", 4980, 330, 360, 255},
      {"cmdSequnce(11)", Kind::Button, "picRingInfo", 5340, 330, 360, 255},
      {"cmdSequnce(12)", Kind::Button, "picRingInfo", 5700, 330, 360, 255},
      {"cmdSequnce(13)", Kind::Button, "picRingInfo", 6060, 330, 360, 255},
      {"cmdSequnce(14)", Kind::Button, "picRingInfo", 6420, 330, 360, 255},
      {"cmdSequnce(15)", Kind::Button, "picRingInfo", 6780, 330, 360, 255},
      {"cmdBegSeq", Kind::Button, "picRingInfo", 960, 60, 450, 255},
      {"cmdEndSeq", Kind::Button, "picRingInfo", 1440, 60, 450, 255},
      // In the row of the sequence buttons, which the bar's layout puts it
      // behind: the slider's row holds the last frame's label there.
      {"chkAllRings", Kind::CheckBox, "picRingInfo", 9300, 330, 1900, 255},
      {"StatusBar1", Kind::StatusBar, "", 0, 8700, 12000, 300},
  };
  return controls;
}

// The picture fields of other controls hold names from this list, so each picture named in
// kToolbarImages needs its entry here. imgL and imgR serve as stores: RecLiveForCameraEnabeld
// keeps the live and record pictures in them while the images are greyed.
const char* const kHolders[] = {
    "imgBackUp",          "imgBackDown",    "imgdisBack",        "imgStepBackUp",      "imgStepBackDown",
    "imgdis1Back",        "imgStartRecordUp", "imgStartRecordDown", "imgdisimgStandby", "imgStepForwardUp",
    "imgStepForwardDown", "imgdis1Forward", "imgForwardUp",      "imgForwardDown",     "imgdisForward",
    "imgStopUp",          "imgStopDown",    "imgLiveUp",         "imgLiveDown",        "imgdisLive",
    "imgL",               "imgR",           "imgSrcCamera",           "imgConnectCheck",   "imgConnected",       "imgConnectedNot",
    "imgZoom",            "imgZoomGreen",     "imgSrcFile",         "ImageRaw",           "imgSD",
};

// These are added as controls as well, so code can switch a timer through its enabled field. The
// constructor leaves them off.
const char* const kTimers[] = {"tmrRecordAction", "tmrRecord", "tmrCameraTemp", "Timer1", "tmrRX", "tmrSerial",
                               "tmrTestRx"};

}  // namespace

// The order matters: the tables are added first, then single fields are changed by name. Where two
// steps touch the same field, the later one wins, as with the hidden list that follows
// ServiceMenu::ApplyDesign.
MainWindowModel::MainWindowModel() {
  for (const Menu& menu : MenuBar()) {
    Add(menu.name, Kind::Menu);
    for (const char* item : menu.items) Add(item, Kind::MenuItem, menu.name);
  }
  // Adds the 19 elements mnuTestIt(0) to mnuTestIt(18) below the mnuTest menu.
  for (int i = 0; i <= 18; ++i) Add(Element("mnuTestIt", i), Kind::MenuItem, "mnuTest");
  for (const Placed& p : Layout()) Add(p.name, p.kind, p.parent, p.left, p.top, p.width, p.height);
  for (const char* holder : kHolders) {
    Add(holder, Kind::PictureHolder);
    (*this)(holder).visible = false;
  }
  for (const char* timer : kTimers) {
    Add(timer, Kind::Timer);
    (*this)(timer).enabled = false;
  }
  // The pictures the toolbar and the connect button start with.
  for (int b = TB_BACK; b <= TB_LIVE; ++b) (*this)(kToolbarImages[b].image).picture = kToolbarImages[b].up;
  (*this)("cmdConnect").picture = "imgConnectedNot";
  (*this)("imgPixelSource").picture = "imgSrcCamera";
  (*this)("cmdBegSeq").caption = "|<";
  (*this)("cmdEndSeq").caption = ">|";
  // Captions count from 1 while the index counts from 0: element 0 shows "1" and element 15 shows
  // "16".
  for (int i = 0; i < 16; ++i) {
    (*this)("cmdSequnce", i).caption = std::to_string(i + 1);
    // Only the first sequence button is visible at the start.
    if (i > 0) (*this)("cmdSequnce", i).visible = false;
  }
  (*this)("picZoomText").picture = "imgZoom";
  // Design-time states.
  (*this)("mnuCameraTemp").checked = true;
  (*this)("mnuToolBar").checked = true;
  (*this)("mnuMarker(0)").checked = true;
  // The marker items' captions: element 0 takes its language text at start,
  // the others keep these in every language.
  const char* const markerCaptions[] = {"No", "1", "2 ", "3", "4"};
  // Each array element is a control of its own, addressed by its full name, as in "mnuMarker(3)".
  for (int i = 0; i <= 4; ++i) (*this)(Element("mnuMarker", i)).caption = markerCaptions[i];
  (*this)("mnuTest").visible = false;
  // Needs the controls to exist, so it follows the adding loops.
  ServiceMenu::ApplyDesign(*this);
  // Hides what appears only in certain situations. Several of these share a place with another
  // control, such as lblLiveHint with lblAutoSave, so code that shows one has to mind the other.
  for (const char* hidden : {"lblMIF(0)", "lblMIF(1)", "lblIFFV(0)", "lblIFFV(1)", "lblIFFV(2)", "lblIFFV(3)",
                             "lblIFF1(0)", "pgbReconnect", "lblTimeStamp", "txtZoom", "lblInfo2", "lblLiveHint", "lblAutoSave", "LBLiNFO",
                             "lblTestAusgaben", "lblFirstFrame"}) {
    (*this)(hidden).visible = false;
  }
  Control& bar = (*this)("pgbReconnect");
  // The maximum of 8 matches kProgressMax in ControlStates, which sets the range again at each
  // reconnect.
  bar.min = 0, bar.max = 8, bar.value = 0;
  // The bars' design values: Min at the top; the zoom bar runs from 15.0
  // at the top to 0.25 at the bottom (the start-up sets 1000, 1.0).
  Control& zoom = (*this)("vsbZoom");
  // Values are thousandths of the zoom factor, so a small step is 0.001 and a large one 0.1. Min
  // is greater than max here, and code that limits a value to the range must not assume the usual
  // order.
  zoom.min = 15000, zoom.max = 250, zoom.value = 1000, zoom.smallChange = 1, zoom.largeChange = 100;
  for (const char* slider : {"vsbBright", "vsbContrast"}) {
    Control& s = (*this)(slider);
    // The range lies evenly around 0, the neutral start. A large step of 1 replaces the 10 that
    // Add gave, so both kinds of step move the slider by one.
    s.min = -1000, s.max = 1000, s.value = 0, s.smallChange = 1, s.largeChange = 1;
  }
  Control& base = (*this)("vsbContrastBase");
  // 0 and 255 are left out of the range, and the start lies near its middle.
  base.min = 1, base.max = 254, base.value = 128, base.smallChange = 1, base.largeChange = 1;
  Control& frame = (*this)("hsbFrame");
  // One single position until a sequence sets the range. The large step stays at the 10 from Add.
  frame.min = 1, frame.max = 1, frame.value = 1;
  // Outer size first, then the client area, which is 120 twips narrower and 1155 lower. The client
  // size has to agree with the design table, whose status bar is 12000 wide and ends at 8700 + 300
  // = 9000.
  width = 12120, height = 10155, scaleWidth = 12000, scaleHeight = 9000;
}

// The one way by which the constructor creates controls, for plain names as well as array
// elements. The position defaults suit menus, holders and timers, which have none.
void MainWindowModel::Add(const std::string& name, Kind kind, const std::string& parent, int32_t left, int32_t top,
                          int32_t width, int32_t height) {
  // "name(i)": element i of the array name.
  const size_t open = name.find('(');
  // "cmdSequnce(12)" gives index 12, since stoi stops at the closing parenthesis; text that is no
  // number after the opening one would throw. A plain name gets -1.
  const int index = open == std::string::npos ? -1 : std::stoi(name.substr(open + 1));
  // Without a parenthesis open is npos, and substr then yields the whole name.
  m_controls.Add(name.substr(0, open), index, kind, parent, left, top, width, height);
  // The window's bars and progress bar before the design gives them theirs.
  Control& c = (*this)(name);
  // Every control gets these two values, whatever its kind. The constructor overrides them for the
  // sliders and the progress bar after the tables are in, so that order must stay.
  c.max = 100, c.largeChange = 10;
}
