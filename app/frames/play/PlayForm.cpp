/*
 * Turns the play dialog's typed text, clicks and keys into play settings. The handlers work on the
 * public control fields, which the caller fills beforehand and shows again afterwards, since a
 * handler may correct them. Edits of the list change lstFrames first, then the lists of the loaded
 * file and AVI dialogs, and end in StoreFrameList, which rewrites the shared play list. A single
 * frame goes through ShowSingleFrame, which picks the reader by the frame source.
 */
#include "play/PlayForm.h"

#include <QListWidget>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "UiServices.h"
#include "display/DisplayHelpers.h"
#include "frames/FrameRanges.h"
#include "frames/PlayListEntry.h"
#include "grabber/GrabberParams.h"
#include "help/HelpContextId.h"
#include "log/LogEntry.h"
#include "misc/CorrectSlider.h"
#include "misc/SmallRoutines.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/TriggerDialog.h"
#include "play/RawPlayback.h"
#include "readout/FramesState.h"
#include "readout/ReadAndShowFrame.h"
#include "requests/SkipOnFault.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

constexpr int16_t kEnter = 13;
// The two dialogs whose frame lists mirror lstFrames row by row; adding and deleting loop over
// both numbers.
constexpr int16_t kFileDialog = 0;
constexpr int16_t kAviDialog = 1;
constexpr int16_t kLastFrame = 3;  // trigger::AccessFrameRange's mode of the source's last frame
constexpr int32_t kHelpContext = 8000;  // the dialog's help context id
// The system ships no help file: help shows nothing.
const char* const kHelpFile = "";

// A conversion that raises a VbError counts as 0. As a frame number that lies below the first
// frame, so FrameOfSource refuses it.
int32_t NumberOf(const std::string& text) {
  try {
    return vb::CLng(vb::Val(text));
  } catch (const vb::VbError&) {
    return 0;
  }
}

// A typed frame number that is one of the source's frames, 1 .. its last;
// refused with a beep otherwise.
bool FrameOfSource(const std::string& text) {
  const int32_t frame = NumberOf(text);
  if (frame >= 1 && frame <= Trigger().AccessFrameRange(kLastFrame)) return true;
  qv::ui::Ui().Beep();
  return false;
}

}  // namespace

PlayForm& PlayModel() {
  static PlayForm model;
  return model;
}

// Assigns into the one instance instead of replacing it, so references handed out by PlayModel
// stay valid.
void ResetPlayModel() { PlayModel() = PlayForm(); }

// Splits each entry's text into its from and to frames. The table counts from 1, so lstFrames[0]
// lands in row 1. Rows behind the new count keep old values; count alone says where the list ends.
void PlayForm::StoreFrameList() {
  auto& list = App().gudtPlayList;
  const size_t count = std::min<size_t>(lstFrames.size(), PlayList::MAX_ENTRIES);
  for (size_t i = 0; i < count; ++i) {
    const KGRAB::PlayListRow row = KGRAB::ReadPlayListEntry(lstFrames[i].text);
    list.fromFrame[i + 1] = row.from;
    list.toFrame[i + 1] = row.to;
  }
  list.count = static_cast<int16_t>(count);
}

bool PlayForm::addToFrameList(const std::string& entry) {
  // The table has 5000 rows: a further entry is refused everywhere.
  if (lstFrames.size() >= PlayList::MAX_ENTRIES) {
    KGRAB::WriteLogEntry("play list full: entry " + entry + " not added", -1, 0, App().gstrLogFile, 0);
    return false;
  }
  lstFrames.push_back({entry, false});
  RecordingFiles& files = Files();
  for (int16_t dialog : {kFileDialog, kAviDialog}) {
    if (!files.FrameListLoaded(dialog)) continue;
    files.AddFrameListEntry(dialog, entry);
    const int32_t count = files.FrameListCount(dialog);
    // Four entries give 4 * 200 + 100 = 900; from the fifth on the height stays and the list has
    // to scroll.
    if (count < 5) files.SetFrameListHeight(dialog, count * 200 + 100);
  }
  // Starting at 200, the second, third and fourth entries raise the height to 400, 600 and 800,
  // where it stops.
  if (lstFrames.size() > 1 && lstFramesHeight < 800) lstFramesHeight += 200;
  StoreFrameList();
  return true;
}

void PlayForm::AddRangeToFrameList(const std::string& from, const std::string& to) {
  // "12" and "40" become the entry "12-40". The result of addToFrameList is dropped here, which is
  // why cmdAddRange_Click compares list sizes.
  CamControl::SkipQuietly([&] { addToFrameList(vb::Trim(from) + "-" + vb::Trim(to)); });
}

bool PlayForm::cmdAdd_Click() { return FrameOfSource(txtSingle) && addToFrameList(txtSingle); }

bool PlayForm::cmdAddRange_Click() {
  // The test ends at the first refused box, so two bad numbers still give one beep.
  if (!FrameOfSource(txtFrameNr[0]) || !FrameOfSource(txtFrameNr[1])) return false;
  const size_t before = lstFrames.size();
  AddRangeToFrameList(txtFrameNr[0], txtFrameNr[1]);
  return lstFrames.size() > before;
}

void PlayForm::cmdDel_Click() {
  CamControl::SkipQuietly([&] {
    bool any = false;
    for (const auto& e : lstFrames) any = any || e.selected;
    if (!any) return;
    RecordingFiles& files = Files();
    // Runs from the last row to the first, so an erased row never shifts one still to be visited.
    // With rows 1 and 3 selected, 3 goes first and 1 is still row 1. The same index is used in the
    // other dialogs, which therefore have to keep the same order.
    for (int32_t i = static_cast<int32_t>(lstFrames.size()) - 1; i >= 0; --i) {
      if (!lstFrames[static_cast<size_t>(i)].selected) continue;
      lstFrames.erase(lstFrames.begin() + i);
      for (int16_t dialog : {kFileDialog, kAviDialog}) {
        if (files.FrameListLoaded(dialog)) files.RemoveFrameListEntry(dialog, i);
      }
    }
    StoreFrameList();
    if (App().gudtPlayList.count < 4) {
      // Three entries left give 800, an empty list 200; with four or more left the heights stay as
      // they are.
      const int32_t height = static_cast<int32_t>(lstFrames.size()) * 200 + 200;
      lstFramesHeight = height;
      for (int16_t dialog : {kFileDialog, kAviDialog}) {
        if (files.FrameListLoaded(dialog)) files.SetFrameListHeight(dialog, height);
      }
    }
  });
}

void PlayForm::optPlayMode_Click(int index) {
  if (index < 0 || index > 2) return;
  for (int i = 0; i < 3; ++i) optPlayMode[static_cast<size_t>(i)] = i == index;
  Readout().gPlayMode = static_cast<int16_t>(index);
  RecordingFiles& files = Files();
  // Choosing mode 0 shows the frame at once, so txtSingle must hold its number before the call.
  if (index == 0) ShowSingleFrame();
  // Mode 2 reaches the file dialog only while its chkFileType is not 0; mode 1 needs just the
  // loaded dialog.
  if ((index == 1 && files.FrameListLoaded(kFileDialog)) ||
      (index == 2 && files.FrameListLoaded(kFileDialog) && files.chkFileType() != 0)) {
    files.SetFileDialogFrameChoice(optPlayMode[1], optPlayMode[2]);
  }
}

void PlayForm::ShowSingleFrame() {
  const int32_t frame = NumberOf(txtSingle);
  // The current frame is set even during a recording; only the reading and showing below are held
  // back then.
  Main().SetCurrentFrame(frame);
  if (App().gActionState == ACTION_RECORD) return;
  App().gActionState = ACTION_IDLE;
  const int32_t source = Cam().CamVers.gFrameSource;
  if (source == FRAME_SOURCE_RAW_FILE) {
    auto& files = FilesMod();
    // Has to come before the reads, which take the frame number from this record.
    files.AutoSaveParam.lngRawRecordNumber = frame;
    int32_t status = 0;
    RawPlayback::GetRawData(status);
    if (status == 0) {
      // GetRawData has put the composed file name into gstrLastRecFile, so this call reads from
      // that same file. Any status other than 0 leaves the picture alone.
      const intptr_t address = RawPlayback::GetRawDatafromOpenedFile(status, files.gstrLastRecFile);
      // The frame read is shown, as on the other sources.
      if (status == 0) RawPlayback::ShowFrameFromRawData(address, true);
    }
  } else if (source == FRAME_SOURCE_SD_CARD) {
    Files().ReadSdCardFrame(frame, true, true);
  } else {
    CamControl::ReadAndShowFrame(frame, FC_SHOW_FRAME);
  }
}

int16_t PlayForm::txtSingle_KeyPress(int16_t keyAscii) {
  if (keyAscii != kEnter) return KGRAB::KeyAsciiDigitsOnly(keyAscii);
  // Enter brings the number into the sequence range, stores it and writes it back to the box, then
  // shows the frame if mode 0 is on. The returned 0 swallows the key.
  int32_t frame = NumberOf(txtSingle);
  const int32_t limited = KGRAB::LimitToSequenceRange(frame);
  KGRAB::PlaySingleFrame(limited);
  txtSingle = std::to_string(limited);
  if (optPlayMode[0]) ShowSingleFrame();
  return 0;
}

void PlayForm::txtSingle_LostFocus() {
  if (txtSingle.empty()) txtSingle = "1";
}

// Makes a typed number a cut range mark, but only after an edit, so moving the focus through the
// boxes sets nothing. Enter passes the number unlimited, leaving the box limits it. The flag is
// shared by both boxes and cleared last: a fault on the way leaves it set, and the next call tries
// again.
void PlayForm::TakeFrameNr(int index, bool limit) {
  CamControl::SkipQuietly([&] {
    if (!m_frameNrEdited) return;
    int32_t value = NumberOf(txtFrameNr[static_cast<size_t>(index)]);
    if (limit) value = KGRAB::LimitToSequenceRange(value);
    modPlay::SetCutRangeMark(static_cast<int16_t>(index), value, true, true);
    m_frameNrEdited = false;
  });
}

int16_t PlayForm::txtFrameNr_KeyPress(int index, int16_t keyAscii) {
  if (keyAscii == kEnter) {
    TakeFrameNr(index, false);
    return 0;
  }
  const int16_t passed = KGRAB::KeyAsciiDigitsOnly(keyAscii);
  m_frameNrEdited = true;
  return passed;
}

void PlayForm::txtFrameNr_Change(int) { m_frameNrEdited = true; }

void PlayForm::txtFrameNr_LostFocus(int index) { TakeFrameNr(index, true); }

int16_t PlayForm::txtDelay_KeyPress(int16_t keyAscii) {
  if (keyAscii == kEnter) return 0;
  return KGRAB::KeyAsciiDigitsOnly(keyAscii);
}

void PlayForm::txtDelay_Change() {
  const int32_t value = NumberOf(txtDelay);
  // With 250 accepted last, typing 2500 puts "250" back and leaves the slider where it was.
  if (value <= DELAY_MAX) {
    hsbDelay = value;
    m_lastDelay = static_cast<int16_t>(value);
  } else {
    txtDelay = std::to_string(m_lastDelay);
  }
  // Reads the text again because the branch above may have replaced it.
  Readout().gPlayDelay = static_cast<int16_t>(std::clamp(NumberOf(txtDelay), 0, 32767));
}

void PlayForm::hsbDelay_Scroll() {
  txtDelay = std::to_string(hsbDelay);
  txtDelay_Change();
}

void PlayForm::hsbDelay_Change(SliderControl& slider) {
  // The value is read after this call, so that box and play delay get the corrected position.
  CorrectSlider::SliderCorrect(slider);
  hsbDelay = slider.Value();
  txtDelay = std::to_string(hsbDelay);
  txtDelay_Change();
}

void PlayForm::cmdHelp_Click() { extdlls::ShowHelpContext(kHelpFile, kHelpContext); }

bool PlayForm::Form_Load() {
  auto& frames = Readout();
  if (frames.gStartupInProgress == 1) return false;
  frames.gbolfrmPlayLoaded = vb::VB_TRUE;
  // Kept before the range calls below and put back after them, so that opening the dialog leaves
  // the play mode as it was.
  m_keptMode = frames.gPlayMode;
  if (KGRAB::UpdateFrameRangeControls() < 1) return false;
  int32_t single = KGRAB::PlaySingleFrame(0);
  txtSingle = std::to_string(KGRAB::LimitToSequenceRange(single));
  txtFrameNr[0] = std::to_string(KGRAB::CutRangeFrom(0));
  txtFrameNr[1] = std::to_string(KGRAB::CutRangeTo(0));
  frames.gPlayMode = m_keptMode;
  // Comes after the boxes are filled, because mode 0 shows the frame named in txtSingle.
  optPlayMode_Click(m_keptMode);
  txtDelay = std::to_string(frames.gPlayDelay);
  txtDelay_Change();
  // The list box from the play list, by the services' rule.
  QListWidget box;
  KGRAB::FillFrameListBox(box);
  // With an empty play list the entries already in lstFrames stay.
  if (App().gudtPlayList.count > 0) {
    lstFrames.clear();
    for (int i = 0; i < box.count(); ++i) lstFrames.push_back({box.item(i)->text().toStdString(), false});
  }
  lblMaxFrame = std::to_string(Trigger().AccessFrameRange(3));
  return true;
}

void PlayForm::Form_Unload() { Readout().gbolfrmPlayLoaded = vb::VB_FALSE; }
