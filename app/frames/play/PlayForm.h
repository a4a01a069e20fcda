#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class SliderControl;

// The logic of the play dialog frmPlay, without widgets: the play mode, the
// single frame, the cut range's from and to boxes, the play list's entries
// (its list box lstFrames, kept while the program runs so that entries added
// with the dialog closed go through the same procedures) and the pause
// between frames. Its procedures write the play settings (FramesState:
// gPlayMode, gPlayDelay) and the services' play list (App().gudtPlayList).
// One instance, PlayModel(); user-interface thread only.
class PlayForm {
 public:
  static constexpr int32_t DELAY_MAX = 1000;  // hsbDelay's maximum
  static constexpr int16_t PLACE_NUMBER = 8;
  static constexpr int32_t TOOL_TIP_FORM = 4;

  struct Entry {
    std::string text;
    bool selected = false;
  };

  // Form_Load: false when the dialog unloads itself at once (no frame in the
  // source); nothing happens during start-up (false then too).
  bool Form_Load();
  void Form_Unload();

  // The play list from the list box's entries.
  void StoreFrameList();
  // Adds an entry here and to the loaded file and AVI dialogs' lists, then
  // stores the list; false when the play list is full (5000 entries).
  bool addToFrameList(const std::string& entry);
  void AddRangeToFrameList(const std::string& from, const std::string& to);
  // cmdAdd: txtSingle as an entry; cmdAddRange: txtFrameNr(0) "-"
  // txtFrameNr(1). An entry whose frames are not all frames of the source
  // (1 .. its last frame) is refused with a beep and nothing is added; false
  // then (and when the list is full).
  bool cmdAdd_Click();
  bool cmdAddRange_Click();
  void cmdDel_Click();

  void optPlayMode_Click(int index);
  // Keys of the text boxes: the key to pass on, 0 when it is refused or
  // swallowed.
  int16_t txtSingle_KeyPress(int16_t keyAscii);
  void txtSingle_LostFocus();
  int16_t txtFrameNr_KeyPress(int index, int16_t keyAscii);
  // The operator changed the box's text, by a key, Delete, a cut or a paste.
  void txtFrameNr_Change(int index);
  void txtFrameNr_LostFocus(int index);
  int16_t txtDelay_KeyPress(int16_t keyAscii);
  void txtDelay_Change();
  void hsbDelay_Scroll();
  void hsbDelay_Change(SliderControl& slider);
  void cmdHelp_Click();

  // The controls' state.
  std::array<bool, 3> optPlayMode{};
  std::string txtSingle;
  std::array<std::string, 2> txtFrameNr;
  std::string txtDelay = "0";
  int32_t hsbDelay = 0;
  std::string lblMaxFrame = "0000001";
  std::vector<Entry> lstFrames;
  int32_t lstFramesHeight = 200;  // twips

 private:
  void ShowSingleFrame();
  void TakeFrameNr(int index, bool limit);
  int16_t m_keptMode = 0;
  int16_t m_lastDelay = 0;
  bool m_frameNrEdited = false;
};

PlayForm& PlayModel();
// A fresh model (tests).
void ResetPlayModel();
