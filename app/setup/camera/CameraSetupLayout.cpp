/*
 * Builds the dialog's control tree with literal places and sizes in twips, reading no application
 * state. Every container is added before its children, whose places are relative to it. Index -1
 * marks a single control, while array elements carry their own index. The result is only the
 * starting state: the dialog's load later moves, shows, hides and renames many of these controls
 * by the same names, so a name or index changed here must change there too.
 */
#include "CameraSetupLayout.h"

#include <string>

#include "SetupControls.h"

namespace {

using K = SetupControls::Kind;

// The left column ends at 120 + 3600 = 3720, which leaves 120 before the right one. The right
// column ends at 3840 + 6000 = 9840, the same edge as the button row (120 + 9720).
constexpr int32_t kLeftColumn = 120;
constexpr int32_t kLeftWidth = 3600;
constexpr int32_t kRightColumn = 3840;
constexpr int32_t kRightWidth = 6000;
constexpr int32_t kRow = 255;
constexpr int32_t kBox = 285;

}  // namespace

void BuildCameraSetupControls(SetupControls& c) {
  auto add = [&c](const std::string& name, int index, K kind, const std::string& parent, int32_t left, int32_t top,
                  int32_t width, int32_t height, const std::string& caption = {}) {
    c.Add(name, index, kind, parent, left, top, width, height, caption);
  };
  auto hide = [&c](const std::string& name, int index = -1) { c.SetVisible(name, index, false); };
  // Takes the large step before the small one, while SetRange wants small before large; the lambda
  // swaps them. A call ending in 10, 1 therefore means a large step of 10 and a small step of 1.
  auto range = [&c](const std::string& name, int index, int32_t min, int32_t max, int32_t large, int32_t small) {
    c.SetRange(name, index, min, max, small, large);
  };

  // The camera entries (hidden frame) at the top of the right column.
  add("fraCamera", -1, K::Frame, "", kRightColumn, 120, kRightWidth, 615, "Camera");
  hide("fraCamera");
  // All seven entries start hidden and the load shows as many as there are camera types. The
  // frame's height of 615 fits one entry, 375 + 240, by the formula the load uses for the real
  // count.
  for (int i = 0; i < 7; ++i) {
    add("optCamName", i, K::Option, "fraCamera", 120, 240 + 240 * i, 3000, kRow);
    hide("optCamName", i);
  }

  // Left column: exposure, gain, trigger options, inputs.
  add("fraShutter", -1, K::Frame, "", kLeftColumn, 120, kLeftWidth, 1380);
  add("lblShActTxt", -1, K::Label, "fraShutter", 120, 240, 3360, kRow, "Belichtungszeit [mSek]");
  add("txtExposureTime", -1, K::TextBox, "fraShutter", 120, 540, 1000, kBox);
  add("sldShutterTime", -1, K::Slider, "fraShutter", 1200, 540, 2280, 315);
  range("sldShutterTime", -1, 0, 10, 10, 1);
  add("chkMaxShutter", -1, K::CheckBox, "fraShutter", 120, 960, 1200, kRow, "Max.");
  add("chkLowLight", -1, K::CheckBox, "fraShutter", 1320, 960, 2160, kRow, "Low light");

  add("fraGain", -1, K::Frame, "", kLeftColumn, 1620, kLeftWidth, 2400, "Gain");
  add("lblBlackLevel", -1, K::Label, "fraGain", 120, 270, 1200, kRow, "Black level");
  // The text box and its slider exist only as element 6 of their arrays, so they have to be
  // addressed with that index.
  add("txtRegA", 6, K::TextBox, "fraGain", 1320, 240, 600, kBox);
  add("sldRegA", 6, K::Slider, "fraGain", 2000, 240, 1480, 315);
  range("sldRegA", 6, 0, 10, 5, 1);
  add("lblGainDigital", -1, K::Label, "fraGain", 120, 860, 1200, kRow, "Gain");
  // The options climb like stairs, each 600 further right and 240 higher, with captions 1, 2, 4 up
  // to 64. Option 3 ends at 2880 + 620 = 3500, within the frame's 3600. Options 4 to 6 are hidden
  // and would end beyond it, the first at 4100, so showing one takes a new place as well.
  for (int k = 0; k < 7; ++k) {
    add("optGain", k, K::Option, "fraGain", 1080 + 600 * k, 1580 - 240 * k, 620, kRow,
        std::to_string(1 << k));
    if (k >= 4) hide("optGain", k);
  }
  add("cmdDefault", -1, K::Button, "fraGain", 120, 1920, 3360, 375, "Default");
  // An alternative gain panel laid over the black level and gain options. It ends at 200 + 1680 =
  // 1880, just above cmdDefault at 1920, so that button remains reachable whichever panel is
  // shown.
  add("picVymar", -1, K::PictureBox, "fraGain", 60, 200, 3480, 1680);
  hide("picVymar");
  add("lblGain", -1, K::Label, "picVymar", 60, 60, 1100, kRow, "Gain");
  add("txtGain", -1, K::TextBox, "picVymar", 1200, 30, 600, kBox);
  add("sldGain", -1, K::Slider, "picVymar", 1880, 30, 1540, 315);
  range("sldGain", -1, 2, 8, 2, 1);
  add("lblLin", -1, K::Label, "picVymar", 60, 600, 400, kRow, "Lin");
  add("txtSlope", -1, K::TextBox, "picVymar", 1200, 570, 600, kBox);
  add("sldSlope", -1, K::Slider, "picVymar", 1880, 570, 1240, 315);
  range("sldSlope", -1, 1, 99, 10, 1);
  add("lblLog", -1, K::Label, "picVymar", 3140, 600, 300, kRow, "Log");
  add("lblBlacklevelVymar", -1, K::Label, "picVymar", 60, 1140, 1100, kRow, "Black level");
  add("txtBlacklevelVymar", -1, K::TextBox, "picVymar", 1200, 1110, 600, kBox);
  add("sldBlacklevelVymar", -1, K::Slider, "picVymar", 1880, 1110, 1540, 315);
  range("sldBlacklevelVymar", -1, 50, 200, 10, 1);

  add("fraShuttercontrol", -1, K::Frame, "", kLeftColumn, 4140, kLeftWidth, 1740, "Trigger");
  // The edge options stand in two columns right of a caption column wide
  // enough for the joined "sync in + trigger" caption of a camera without
  // a trigger edge of its own.
  constexpr int32_t kEdgeLeft = 2100, kEdgeStep = 720, kEdgeOption = 360, kEdgeArrow = 300;
  // The caption is 2100 - 150 = 1950 wide and ends at 2070, 30 short of the first edge option.
  add("lblTrigger", -1, K::Label, "fraShuttercontrol", 120, 270, kEdgeLeft - 150, kRow, "Trigger");
  // The trigger edges have a container of their own, while the optEdge pair stands directly in the
  // frame. Inside it the options sit at 0 and 720, each with its arrow 360 further right.
  add("picTriggerEdge", -1, K::PictureBox, "fraShuttercontrol", kEdgeLeft, 240, 2 * kEdgeStep, 300);
  for (int i = 0; i < 2; ++i) {
    add("optTriggerEdge", i, K::Option, "picTriggerEdge", kEdgeStep * i, 30, kEdgeOption, kRow);
    add("imgTriggerEdge", i, K::Label, "picTriggerEdge", kEdgeStep * i + kEdgeOption, 30, kEdgeArrow, kRow,
        i == 0 ? "\u2191" : "\u2193");
  }
  add("lblSyncIn", -1, K::Label, "fraShuttercontrol", 120, 630, kEdgeLeft - 150, kRow, "Sync in");
  add("lblEdge", -1, K::Label, "fraShuttercontrol", kEdgeLeft, 900, 1300, kRow, "Edge");
  hide("lblEdge");
  for (int i = 0; i < 2; ++i) {
    // These options start at 2100 and 2820 in the frame, the same columns as the trigger edges
    // above.
    add("optEdge", i, K::Option, "fraShuttercontrol", kEdgeLeft + kEdgeStep * i, 630, kEdgeOption, kRow);
    add("imgEdge", i, K::Label, "fraShuttercontrol", kEdgeLeft + kEdgeStep * i + kEdgeOption, 630, kEdgeArrow, kRow,
        i == 0 ? "\u2191" : "\u2193");
  }
  add("picOptSyncOrARM", -1, K::PictureBox, "fraShuttercontrol", 60, 960, 3480, 720);
  add("lblStrobe", -1, K::Label, "picOptSyncOrARM", 60, 30, 900, kRow, "Output");
  add("optSyncOrARM", 0, K::Option, "picOptSyncOrARM", 1000, 30, 1200, kRow, "Sync out");
  add("optSyncOrARM", 1, K::Option, "picOptSyncOrARM", 2240, 30, 1200, kRow, "ARM out");
  // The parent box itself starts at 60, so subtracting 60 here puts the ARM edges in the same
  // column as the other edge options.
  add("picOptARMEdge", -1, K::PictureBox, "picOptSyncOrARM", kEdgeLeft - 60, 360, 2 * kEdgeStep, 300);
  for (int i = 0; i < 2; ++i) {
    add("optARMEdge", i, K::Option, "picOptARMEdge", kEdgeStep * i, 30, kEdgeOption, kRow);
    add("imgARMEdge", i, K::Label, "picOptARMEdge", kEdgeStep * i + kEdgeOption, 30, kEdgeArrow, kRow,
        i == 0 ? "\u2191" : "\u2193");
  }
  // The four labels share one spot and start hidden, so each needs a place of its own before
  // several can be shown together.
  for (const char* name : {"lblShMinTxt", "lblShMaxTxt", "lblMinShutter", "lblMaxShutter"}) {
    add(name, -1, K::Label, "fraShuttercontrol", 120, 1440, 600, kRow);
    hide(name);
  }
  c.SetCaption("lblShMinTxt", "min");
  c.SetCaption("lblShMaxTxt", ", max");

  add("fraEnableInputs", -1, K::Frame, "", kLeftColumn, 6000, kLeftWidth, 720);
  add("chkIRIG_B", -1, K::CheckBox, "fraEnableInputs", 120, 120, 3360, kRow, "IRIG-B");
  add("chkSyncIn", -1, K::CheckBox, "fraEnableInputs", 120, 400, 3360, kRow, "Sync in");

  // Right column: the predefined frame rates or the sensor window editor,
  // then the time between frames.
  add("fraFramerate", -1, K::Frame, "", kRightColumn, 975, kRightWidth, 1500, "Frame rate");
  const char* rates[] = {" 60 Hz    (NO)", " 120 Hz   (NT)", " 125 Hz   (PT)", " 200 Hz   (po)"};
  for (int i = 0; i < 4; ++i) add("optFrate", i, K::Option, "fraFramerate", 240, 300 + 300 * i, 2400, kRow, rates[i]);

  add("fraUsr", -1, K::Frame, "", kRightColumn, 975, kRightWidth, 7700, "user-definde properties");
  add("picScalemode", -1, K::PictureBox, "fraUsr", 120, 240, 1900, 820);
  add("optScale", 0, K::Option, "picScalemode", 60, 130, 1820, kRow, "Normal Mode");
  add("optScale", 1, K::Option, "picScalemode", 60, 370, 1820, kRow, "Compression X2");
  add("optScale", 2, K::Option, "picScalemode", 60, 610, 1820, kRow, "Quad Mode");
  add("frmResolutions", -1, K::Frame, "fraUsr", 2040, 240, 1960, 700);
  add("Captions", 0, K::Label, "frmResolutions", 0, 30, 1260, kRow, "width / pixel");
  // Captions and txtSensorParams belong together by index: 0 is the width, 1 the height and 2 the
  // frame rate, although the last pair sits in a different frame.
  add("txtSensorParams", 0, K::TextBox, "frmResolutions", 1300, 0, 640, kBox, "320");
  add("Captions", 1, K::Label, "frmResolutions", 0, 390, 1260, kRow, "height / pixel");
  add("txtSensorParams", 1, K::TextBox, "frmResolutions", 1300, 360, 640, kBox, "200");
  add("frmFrameRate", -1, K::Frame, "fraUsr", 4100, 240, 1780, 1060);
  add("Captions", 2, K::Label, "frmFrameRate", 0, 30, 1080, kRow, "frames / sec");
  add("txtSensorParams", 2, K::TextBox, "frmFrameRate", 1100, 0, 680, kBox, "100000");
  add("sldFramerate", -1, K::Slider, "frmFrameRate", 0, 360, 1780, 315);
  // A starting range only; SetFrameRateSliderMin and SetFrameRateSliderMax replace its ends.
  range("sldFramerate", -1, 0, 10, 100, 1);
  add("lblMin", -1, K::Label, "frmFrameRate", 0, 720, 860, kRow);
  add("lblMax", -1, K::Label, "frmFrameRate", 920, 720, 860, kRow);
  add("optFrameRate", 0, K::Option, "fraUsr", 120, 1320, 2600, kRow, "Fixed frame rate");
  add("optFrameRate", 1, K::Option, "fraUsr", 120, 1560, 2600, kRow, "Fixed frame geometry");
  add("chkCenter", -1, K::CheckBox, "fraUsr", 2820, 1320, 3000, kRow, "Center Region Of Interest");
  add("chkDoubleSpeed", -1, K::CheckBox, "fraUsr", 2820, 1560, 2460, kRow, "Double Speed");
  // The load remembers this width and derives the dialog's own width from it.
  add("Preview", -1, K::PictureBox, "fraUsr", 120, 1920, 5600, 4500);
  add("Rect", -1, K::Shape, "Preview", 5, 5, 100, 80);
  // All eight handles start stacked in the preview's corner. Their size of 75 is the 5 * 15 that
  // SetUpEditorControls sets again.
  for (int k = 0; k < 8; ++k) add("DragRect", k, K::PictureBox, "Preview", 0, 0, 75, 75);
  for (int k = 0; k < 3; ++k) {
    add("Line1", k, K::Line, "Preview", 0, 0, 0, 0);
    hide("Line1", k);
  }
  add("MaxTimeText", -1, K::Label, "fraUsr", 2400, 7200, 2460, kRow, "Max. Recording Time [sec]:");
  // Despite its prefix this is a text box, so its content is set with SetText, not SetCaption.
  add("lblMaxTime", -1, K::TextBox, "fraUsr", 4900, 7170, 780, kBox);
  add("fraVariableFrameTime", -1, K::Frame, "", kRightColumn, 8900, kRightWidth, 900, "Time between frames");
  add("chkVariableFrameTime", -1, K::CheckBox, "fraVariableFrameTime", 120, 480, 300, kRow);
  add("lblTimeBetween", -1, K::Label, "fraVariableFrameTime", 480, 210, 4800, kRow, "h : min : s : ms");
  // The index counts up from milliseconds to hours, opposite to the reading order of the label
  // above the boxes.
  const int32_t boxes[4] = {3600, 2640, 1560, 480};  // ms, s, min, h from the right
  for (int i = 0; i < 4; ++i) add("txtTimeBetween", i, K::TextBox, "fraVariableFrameTime", boxes[i], 480, 900, kBox);

  // The pixel-clock box of the service view, below the inputs.
  add("picClocks", -1, K::PictureBox, "", kLeftColumn, 6840, kLeftWidth, 960);
  // Shown by the load only when the LOG_CAMERA_REQUEST flag is set.
  hide("picClocks");
  add("lblPixelFaktor", -1, K::Label, "picClocks", 60, 60, 1500, kRow, "Pixelclock faktor");
  add("txtPixelFaktor", -1, K::TextBox, "picClocks", 1620, 30, 900, kBox);
  add("lblPixelClock", -1, K::Label, "picClocks", 60, 360, 3400, kRow, "Pixelclock");
  add("lblSensorClock", -1, K::Label, "picClocks", 60, 660, 3400, kRow, "SensorClock");

  // The button row and the buttons beside it.
  add("picButtons", -1, K::PictureBox, "", kLeftColumn, 9960, 9720, 480);
  // The row keeps gaps of 80, for example 40 + 2640 + 80 = 2760 for cmdAssign. The load sets new
  // widths and places for three of the buttons when the service ones are hidden.
  add("cmdPlot", -1, K::Button, "picButtons", 40, 60, 2640, 375, "Plot");
  add("cmdAssign", -1, K::Button, "picButtons", 2760, 60, 1560, 375, "&Assign");
  add("cmdClose", -1, K::Button, "picButtons", 4400, 60, 1560, 375, "&Cancel");
  add("cmdCamPar", -1, K::Button, "picButtons", 6040, 60, 1200, 375, "&Param");
  add("cmdWriteFile", -1, K::Button, "picButtons", 7320, 60, 1760, 375, "File => Camera");
  // Has the same place as cmdWriteFile and is hidden, so the two must not be shown together.
  add("cmdSaveSettings", -1, K::Button, "picButtons", 7320, 60, 1500, 375, "Save settings");
  hide("cmdSaveSettings");
  add("txtMaxTime", -1, K::TextBox, "", kLeftColumn, 10560, 1200, kBox, "0 sec");
  c.SetEnabled("txtMaxTime", -1, false);
  // Ends at 8640 + 1200 = 9840, flush with the right column.
  add("cmdOK", -1, K::Button, "", 8640, 10530, 1200, 375, "&OK");
  add("cmdHelp", -1, K::Button, "", 7800, 10530, 600, 375, "?");
  hide("cmdHelp");
}
