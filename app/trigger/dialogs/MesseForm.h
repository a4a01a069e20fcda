#pragma once

#include <cstdint>
#include <string>

#include "dialogs/DialogModel.h"

// The demonstration loop's settings dialog frmMesse without its widgets: its
// controls (fixed captions), its handlers by their names, and
// modMesse::TakeMesseSettings, which turns the three boxes into the range of
// frames shown for the current recording (TriggerState's messe record).
// The form is loaded and unloaded through the registry's "frmMesse" when one
// is made, else on its own. User-interface thread only.
class MesseForm : public DialogEvents {
 public:
  MesseForm();
  DialogModel& Controls() { return m_c; }
  bool IsOpen() const { return m_open; }

  void Form_Load();
  void Form_Unload() { m_open = false; }
  void txtDisplayPre_KeyPress(int16_t& keyAscii) { BoxKey("txtDisplayPre", keyAscii); }
  void txtDisplayPost_KeyPress(int16_t& keyAscii) { BoxKey("txtDisplayPost", keyAscii); }
  void txtDelay_KeyPress(int16_t& keyAscii) { BoxKey("txtDelay", keyAscii); }
  void txtDisplayPre_LostFocus();
  void txtDisplayPost_LostFocus();
  void txtDelay_LostFocus();
  void chkRecordLoop_Click();
  void cmdOK_Click();
  void CancelButton_Click();

  void Click(const std::string& control) override;
  void KeyPress(const std::string& control, int16_t& keyAscii) override;
  void LostFocus(const std::string& control) override;

 private:
  void BoxKey(const std::string& box, int16_t& keyAscii);
  void Unload();
  DialogModel m_c;
  bool m_open = false;
};

MesseForm& frmMesse();

namespace modMesse {
void TakeMesseSettings();
}  // namespace modMesse
