/*
 * Builds the header entry of one sequence being saved, and prepares the sequence table of an
 * opened recording. Both work on the RawHeader in FilesMod(): saving fills a working entry and
 * copies it into the header's table, while opening copies the header's entries out into
 * gaRecFileSequences. The header must therefore hold its sequence count and frame size before the
 * opening check runs.
 */
#include "save/SequenceHeader.h"

#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "rec/HeaderText.h"
#include "rec/RawHeader.h"
#include "vb/VbDate.h"
#include "vb/VbError.h"

namespace DeclaretionsMod {

namespace {

// The camera's info text slot 0; " " when the camera does not answer.
std::string ReadInfoSlot0() {
  std::string text = " ";
  int32_t slot = 0, unused = 0;
  try {
    if (CamControl::DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_READ_INFO_TEXT, slot, unused,
                                    text) < 0 ||
        text.empty())
      text = " ";
  } catch (const vb::VbError&) {
    text = " ";
  }
  return text;
}

// `first` counts from 1; the byte length of the characters before it gives the cut position. For
// "05.03.2024 14:30:00", first 12 and count 8 skip 11 characters and give "14:30:00"; a text that
// ends earlier gives an empty string.
std::string Characters(const std::string& text, size_t first, size_t count) {
  const std::string from = text.substr(std::min(text.size(), CutCharacters(text, first - 1).size()));
  return CutCharacters(from, count);
}

}  // namespace

void FillSequenceHeader(int16_t sequence, std::string infoText, int32_t frames, double referenceTime,
                        int32_t triggerFrame) {
  (void)referenceTime;  // the layout's reference time of the sequence being saved is taken
  if (sequence < 0) return;
  if (infoText.empty()) infoText = ReadInfoSlot0();
  FilesState& st = FilesMod();
  EnsureSequenceTable(st.RawHeader);
  // An index needs one entry more than its value: sequence 4 grows the table to 5.
  if (st.gaSeqHeaderWork.size() <= static_cast<size_t>(sequence)) st.gaSeqHeaderWork.resize(sequence + 1);
  RawSequenceInfo& e = st.gaSeqHeaderWork[static_cast<size_t>(sequence)];
  e.Reftime = Trigger().RecordedSequence(App().gAutoSaveSequence).dblRefTime;
  e.strDate = Characters(infoText, 1, 10);
  e.strTime = Characters(infoText, 12, 8);
  e.NumberofFrames = frames;
  e.TriggerFrameNumber = triggerFrame;
  e.strRefTime = CutCharacters(vb::GeneralDate(e.Reftime / 1000000.0), 24);
  if (st.RawHeader.Sequences.size() <= static_cast<size_t>(sequence)) st.RawHeader.Sequences.resize(sequence + 1);
  st.RawHeader.Sequences[static_cast<size_t>(sequence)] = e;
  (void)ReadInfoSlot0();
}

void CheckHeaderGeometry(const std::string& text) {
  FilesState& st = FilesMod();
  RawHeader& h = st.RawHeader;
  EnsureSequenceTable(h);
  // A count beyond the table is cut to its size, so 7 sequences with 5 entries copy 5; a negative
  // count copies none.
  const size_t count =
      static_cast<size_t>(std::clamp<int32_t>(h.NumberOfSequences, 0, static_cast<int32_t>(h.Sequences.size())));
  // One blank entry follows the copied ones, so the table is never empty.
  st.gaRecFileSequences.assign(count + 1, RawSequenceInfo{});
  std::copy(h.Sequences.begin(), h.Sequences.begin() + static_cast<std::ptrdiff_t>(count),
            st.gaRecFileSequences.begin());
  if (h.FrameWidthInPixel != 0 && h.FrameHeightInPixel != 0) {
    Main().SetStatusPanelText(3, "");
  } else {
    Main().SetStatusPanelText(3, text + " - file header: invalid frame geometry!");
  }
}

}  // namespace DeclaretionsMod
