/*
 * Backs the main window's display with small routines that read the shared AppState record and the
 * camera, file and window interfaces, and write labels, boxes and picture regions. Values that
 * must outlast a call sit in that record, so ResetAppState clears them too. Picture regions are
 * kept there by id, and an id of 0 means that there is no region. The combo-box form of
 * ComboValueLookup only collects the entries; the form over plain strings does the search.
 * ShowFrameTimeLabels2 leaves the info lines to BuildInfoLine2.
 */
#include "DisplayHelpers.h"

#include <QComboBox>
#include <QListWidget>
#include <algorithm>
#include <cmath>

#include "AppState.h"
#include "ControlRef.h"
#include "display/InfoLines.h"
#include "frames/FrameRanges.h"
#include "neighbours/CameraControl.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/ServiceTools.h"
#include "vb/VbError.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace KGRAB {

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;
constexpr int32_t kRed = 255;

int32_t StoreIfPositive(int32_t& kept, int32_t n) {
  // An n of 0 or less is thus a plain read, and a kept value can be replaced here but not set back
  // to 0.
  if (n >= 1) kept = n;
  return kept;
}

}  // namespace

int32_t CutRangeFrom(int32_t n) { return StoreIfPositive(App().cutRangeFrom, n); }
int32_t CutRangeTo(int32_t n) { return StoreIfPositive(App().cutRangeTo, n); }
int32_t PlaySingleFrame(int32_t n) { return StoreIfPositive(App().playSingleFrame, n); }

int16_t AccessLiveFlag(int16_t value) {
  // Since -1 is the request to read, the flag cannot be set to -1 through this function.
  if (value == vb::VB_TRUE) return App().liveFlag;
  App().liveFlag = value;
  return value;
}

// Only an exact -1 counts as true for a: (-1, 0) gives true, while (1, 0) gives false.
int16_t BoolAndNot(int16_t a, int16_t b) { return vb::ToVbBool(a == vb::VB_TRUE && b == 0); }

int32_t MaxLong(int32_t a, int32_t b) { return std::max(a, b); }

int32_t FrameCountBetween(int32_t fromFrame, int32_t& toFrame) {
  if (toFrame == 0) toFrame = Camera().FramesPerSequence();
  // With 100 frames per sequence and the last-frame flag set, a call with fromFrame 10 and toFrame
  // 0 sets toFrame to 100 and counts 100 - 10 - 1 = 89. The 64-bit difference cannot overflow
  // before CheckedLong sees it.
  int64_t count = static_cast<int64_t>(toFrame) - fromFrame - (Camera().LastFrameFlag() ? 1 : 0);
  return vb::CheckedLong(std::max<int64_t>(count, 1));
}

int32_t FramesAfter(int32_t fromFrame) {
  // Unlike FrameCountBetween there is no lower limit: from the last frame on, the result is 0 or
  // negative.
  return vb::CheckedLong(static_cast<int64_t>(Camera().FramesPerSequence()) - fromFrame -
                         (Camera().LastFrameFlag() ? 1 : 0));
}

void UpdateIndicatorLabel() { Main().SetSyncInIndicatorVisible(App().gSyncInEnabled != 0); }

void ShowAutoSaveState() {
  if (Files().AutoSaveMode() == 1) {
    Main().SetAutoSaveLabel(true, LangText(376));
  } else if (Camera().AutoSaveToSd()) {
    Main().SetAutoSaveLabel(true, LangText(436));
  } else {
    Main().SetAutoSaveLabel(false, "");
  }
}

void FillFrameListBox(QListWidget& listBox) {
  const PlayList& list = App().gudtPlayList;
  for (int i = 1; i <= list.count; ++i) {
    if (i == 1) listBox.clear();
    std::string text = std::to_string(list.fromFrame[i]);
    if (list.toFrame[i] > 0) text += "-" + std::to_string(list.toFrame[i]);
    listBox.addItem(QString::fromStdString(text));
    // The widget's height is in pixels and the limit in twips, hence the conversions. The check
    // comes before the growth, so the last step may end above 800.
    if (listBox.height() * kTwips < 800) listBox.resize(listBox.width(), listBox.height() + 200 / kTwips);
  }
}

std::string ComboValueLookup(QComboBox& comboBox, int16_t& index) {
  std::vector<std::string> items;
  for (int i = 0; i < comboBox.count(); ++i) items.push_back(comboBox.itemText(i).toStdString());
  return ComboValueLookup(items, comboBox.currentText().toStdString(), index);
}

std::string ComboValueLookup(const std::vector<std::string>& items, const std::string& text, int16_t& index) {
  std::string typed = vb::Trim(text);
  const int count = static_cast<int>(items.size());
  int found = -1;
  // The search runs from the end, so the last of several equal entries wins.
  for (int i = count - 1; i >= 0 && found < 0; --i) {
    if (items[static_cast<size_t>(i)] == typed) found = i;
  }
  std::string result = typed;
  if (found < 0) {
    double value = vb::Val(typed);
    // Takes the last fitting entry by position, not the nearest value, so the list should rise.
    // With "5", "10", "20" and the text "12", 20 is too large and 10 fits: the result is "10" at
    // position 1.
    for (int i = count - 1; i >= 0 && found < 0; --i) {
      if (vb::Val(items[static_cast<size_t>(i)]) <= value) found = i;
    }
    // An empty list ends here as well and gives position 0 with an empty text.
    if (found < 0) found = 0;
    result = count > 0 ? items[static_cast<size_t>(found)] : std::string();
  }
  // A negative index on entry means that the caller wants the text only; it stays unchanged.
  if (index >= 0) index = static_cast<int16_t>(found);
  return result;
}

void SetDisplayRoiColor(int32_t colour) {
  if (App().glngGlintraRoiId != 0) Picture().SetRoiColor(App().glngGlintraRoiId, colour);
}

void WhiteBalanceRegion(int32_t mode) {
  AppState& app = App();
  IPictureView& picture = Picture();
  try {
    if (mode == 0) {
      // The region is added only once; a further call with mode 0 just sets the caption again, in
      // the language then in use.
      if (app.glngWhiteBalanceRoiId == 0) {
        bool painting = picture.Paint();
        picture.SetPaint(true);
        double w = picture.ImageWidth(), h = picture.ImageHeight();
        // For a picture 1000 wide the left edge is (1000 - 900) / 2 = 50 and the width 900, which
        // leaves 50 on the right.
        app.glngWhiteBalanceRoiId = picture.AddRoi(vb::CLng((w - 0.9 * w) / 2), vb::CLng((h - 0.9 * h) / 2),
                                                   vb::CLng(0.9 * w), vb::CLng(0.9 * h));
        picture.SetRoiColor(app.glngWhiteBalanceRoiId, kRed);
        picture.SetRoiActiveBorder(app.glngWhiteBalanceRoiId, true);
        picture.Refresh();
        picture.SetPaint(painting);
      }
      picture.SetRoiCaption(app.glngWhiteBalanceRoiId, LangText(410));
      picture.Refresh();
    } else if (mode == 2 && app.glngWhiteBalanceRoiId != 0) {
      bool painting = picture.Paint();
      picture.SetPaint(true);
      picture.DeleteRoi(app.glngWhiteBalanceRoiId);
      picture.Refresh();
      picture.SetPaint(painting);
      // Cleared last, so the id survives if DeleteRoi throws a VbError and a later call with mode
      // 2 can try again.
      app.glngWhiteBalanceRoiId = 0;
    }
  } catch (const vb::VbError&) {
    // errors of the picture control are ignored
  }
}

void ShowCamParInAdjustForm(int16_t n) {
  if (!Service().AdjustFormLoaded()) return;
  if (n < 0) {
    Service().ShowAllParams();
    return;
  }
  int16_t set = GetCamParSetBase();
  const CamParTable& par = App().gaCamPar;
  Service().SetParamText(n, n == CP_Text ? par.Text(set) : vb::CStr(par(set, n)));
}

void ShowFrameTimeLabels2(int32_t frame, double timeA, double timeB, int16_t sequence, int32_t count) {
  double t = (timeB - Camera().TriggerTime()) / 1000.0;
  Main().SetTimeStampLabel(std::fabs(t) < 86400000.0 ? vb::Format(t, "###0.0") + " [ms]" : "-------");
  if (App().gbolInfoLineVisible) {
    // timeA serves as the base date and timeB as the frame's time in microseconds.
    BuildInfoLine2(1, static_cast<int16_t>(count > 1 ? sequence + 1 : sequence), timeA, timeB, frame);
  }
  bool inputs = Main().DisplayPpinChecked();
  Main().SetDigStatusLabel(inputs ? Main().GetDigStatus() : "");
  Main().SetAnalogStatusLabel(inputs ? Main().GetAnalogStatus() : "");
}

}  // namespace KGRAB
