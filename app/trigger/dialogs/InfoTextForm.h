#pragma once

#include <cstdint>
#include <string>

#include "dialogs/DialogModel.h"

// The info text dialog frmInfotext without its widgets: the text box of at
// most 120 characters, its captions and its handlers by their names. The
// assign takes the typed text into gstrInfoTextRaw (control characters
// dropped, as the text goes into key=value lines of files) and its form
// fitted to the frame width into gstrInfoText. Loaded through the
// registry's "frmInfotext" when one is made, else on its own.
// User-interface thread only.
class InfoTextForm : public DialogEvents {
 public:
  static constexpr size_t MAX_LENGTH = 120;

  InfoTextForm();
  DialogModel& Controls() { return m_c; }
  bool IsOpen() const { return m_open; }

  void Form_Load();
  void Form_Unload() { m_open = false; }
  void cmdAssign_Click();
  void cmdOK_Click();
  void cmdClose_Click();
  void cmdHelp_Click();

  void Click(const std::string& control) override;
  void KeyPress(const std::string& control, int16_t& keyAscii) override;

 private:
  void Unload();
  DialogModel m_c;
  bool m_open = false;
};

InfoTextForm& frmInfotext();
