/*
 * Lets the operator set how many frames before and after the trigger are replayed, the delay, and
 * whether recording and display repeat. The values live in Trig().messe: Form_Load fills the
 * controls from it, and leaving a box, or pressing Enter in it, runs TakeMesseSettings. That
 * function reads all three boxes, limits the frames to the recorded range once a trigger frame is
 * known, and sets the range to play. The box's handler then shows the value that was actually
 * taken.
 */
#include "dialogs/MesseForm.h"

#include "AppState.h"
#include "TriggerState.h"
#include "display/DisplayHelpers.h"
#include "forms/FormRegistry.h"
#include "grabber/GrabberParams.h"
#include "requests/SkipOnFault.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

using Kind = DialogModel::Kind;

// The leading number of a box's text, rounded to 32 bits; 0 for an empty
// text or one beyond 32 bits.
int32_t BoxNumber(const std::string& text) {
  int32_t n = 0;
  CamControl::SkipQuietly([&] { n = vb::CLng(vb::Val(text)); });
  return n;
}

}  // namespace

MesseForm::MesseForm() {
  DialogModel& c = m_c;
  c.caption = "Aufnahme & Wiedergabe";
  c.width = 5400;
  c.height = 3300;
  c.Add("fraRecordReplay", Kind::Frame, "", 120, 120, 5100, 1500, "Anzeigen der Aufnahme");
  c.Add("txtDisplayPre", Kind::TextBox, "fraRecordReplay", 120, 300, 900, 285);
  c.Add("lblvorTrigger", Kind::Label, "fraRecordReplay", 1100, 330, 3800, 255, "Bilder vor Trigger");
  c.Add("txtDisplayPost", Kind::TextBox, "fraRecordReplay", 120, 660, 900, 285);
  c.Add("lblNachTrigger", Kind::Label, "fraRecordReplay", 1100, 690, 3800, 255, "Bilder nach Trigger");
  c.Add("txtDelay", Kind::TextBox, "fraRecordReplay", 120, 1020, 900, 285);
  c.Add("Label1", Kind::Label, "fraRecordReplay", 1100, 1050, 3800, 255, "Verzögerung [ms]");
  c.Add("chkRecordLoop", Kind::CheckBox, "", 240, 1740, 5000, 255, "Aufnahme und Anzeige in Schleife");
  c.Add("LBLiNFO", Kind::Label, "", 240, 2040, 5000, 480,
        "Starte nächsten Zyklus mit Tastendruck bei Focus auf Hauptfenster");
  c.Add("cmdOK", Kind::Button, "", 2400, 2640, 1300, 375, "OK");
  c.Add("CancelButton", Kind::Button, "", 3840, 2640, 1300, 375, "Beenden");
}

MesseForm& frmMesse() {
  static MesseForm form;
  return form;
}

// A count of 0 or less leaves its box as it was, empty on the first load, which TakeMesseSettings
// reads back as 0. The delay is written in either case.
void MesseForm::Form_Load() {
  m_open = true;
  const MesseRecord& m = Trig().messe;
  m_c("chkRecordLoop").value = m.gbolMesseRecordLoop != 0 ? 1 : 0;
  if (m.glngMesseShowBefore > 0) m_c("txtDisplayPre").caption = std::to_string(m.glngMesseShowBefore);
  if (m.glngMesseShowAfter > 0) m_c("txtDisplayPost").caption = std::to_string(m.glngMesseShowAfter);
  m_c("txtDelay").caption = std::to_string(m.glngMesseDelay);
}

void MesseForm::BoxKey(const std::string& box, int16_t& keyAscii) {
  // Enter takes the value as if the box had been left, though the focus stays; the key is then
  // swallowed.
  if (keyAscii == 13) {
    LostFocus(box);
    keyAscii = 0;
    return;
  }
  KGRAB::KeyAsciiDigitsOnly(keyAscii);
}

// Shows the stored number in place of the typed one, which may have been limited. The other two
// boxes are read as well but keep their typed text until they are left themselves.
void MesseForm::txtDisplayPre_LostFocus() {
  modMesse::TakeMesseSettings();
  m_c("txtDisplayPre").caption = std::to_string(Trig().messe.glngMesseShowBefore);
}

void MesseForm::txtDisplayPost_LostFocus() {
  modMesse::TakeMesseSettings();
  m_c("txtDisplayPost").caption = std::to_string(Trig().messe.glngMesseShowAfter);
}

void MesseForm::txtDelay_LostFocus() {
  modMesse::TakeMesseSettings();
  m_c("txtDelay").caption = std::to_string(Trig().messe.glngMesseDelay);
}

void MesseForm::chkRecordLoop_Click() {
  MesseRecord& m = Trig().messe;
  m.gbolMesseRecordLoop = vb::ToVbBool(m_c("chkRecordLoop").value != 0);
  // Clearing the box also ends a running replay; ticking it only sets the loop flag and starts
  // nothing here.
  if (m.gbolMesseRecordLoop == 0) m.gbolMessePlaying = 0;
}

void MesseForm::Unload() {
  if (Form* form = Forms().Find("frmMesse"))
    form->Unload();
  else
    Form_Unload();
}

// Stores nothing itself, since each box's value is taken when it loses the focus.
void MesseForm::cmdOK_Click() { Unload(); }

// Ends the loop and the replay before the form goes. Numbers already taken from the boxes stay in
// the record; they are not rolled back.
void MesseForm::CancelButton_Click() {
  MesseRecord& m = Trig().messe;
  m.gbolMesseRecordLoop = 0;
  m.gbolMessePlaying = 0;
  App().gActionState = 0;
  Unload();
}

void MesseForm::Click(const std::string& control) {
  if (control == "chkRecordLoop") chkRecordLoop_Click();
  else if (control == "cmdOK") cmdOK_Click();
  else if (control == "CancelButton") CancelButton_Click();
}

void MesseForm::KeyPress(const std::string& control, int16_t& keyAscii) {
  if (control == "txtDisplayPre" || control == "txtDisplayPost" || control == "txtDelay") BoxKey(control, keyAscii);
}

void MesseForm::LostFocus(const std::string& control) {
  if (control == "txtDisplayPre") txtDisplayPre_LostFocus();
  else if (control == "txtDisplayPost") txtDisplayPost_LostFocus();
  else if (control == "txtDelay") txtDelay_LostFocus();
}

namespace modMesse {

// May be called with the dialog not open: it is loaded first, so that the boxes are filled from
// the record before they are read back.
void TakeMesseSettings() {
  MesseForm& form = frmMesse();
  if (Form* registered = Forms().Find("frmMesse"))
    registered->Load();
  else if (!form.IsOpen())
    form.Form_Load();
  DialogModel& c = form.Controls();
  const int32_t before = BoxNumber(c("txtDisplayPre").caption);
  const int32_t after = BoxNumber(c("txtDisplayPost").caption);
  const int32_t delay = BoxNumber(c("txtDelay").caption);
  MesseRecord& m = Trig().messe;
  const int32_t trigger = m.glngMesseTriggerFrame;
  // Without a trigger frame there is no range to limit against, so the numbers are stored as typed
  // and the play range stays as it is.
  if (trigger <= 0) {
    m.glngMesseShowBefore = before;
    m.glngMesseShowAfter = after;
    m.glngMesseDelay = delay;
    return;
  }
  m.glngMesseDelay = std::min(delay, 1000);
  // Worked in 64 bits, as a large typed number could overflow 32. With trigger 100, range 40 to
  // 150, 80 before and 30 after, first is 20 and is raised to 40, while last is 130 and stays.
  int64_t first = int64_t{trigger} - before;
  if (first < m.glngMesseRangeFirst) first = m.glngMesseRangeFirst;
  int64_t last = int64_t{trigger} + after;
  if (last > m.glngMesseRangeLast) last = m.glngMesseRangeLast;
  m.glngMessePlayFirst = static_cast<int32_t>(first);
  m.glngMessePlayLast = static_cast<int32_t>(last);
  // Recomputed from the limited range, so the box shows what is really available: in that example
  // 100 - 40 gives 60 in place of 80. A range that starts after the trigger would give a negative
  // count and yields 0.
  m.glngMesseShowBefore = std::max(trigger - m.glngMessePlayFirst, 0);
  m.glngMesseShowAfter = m.glngMessePlayLast - trigger;
  if (m.glngMesseShowAfter < 0) m.glngMesseShowAfter = 1;
  KGRAB::CutRangeFrom(m.glngMessePlayFirst);
  KGRAB::CutRangeTo(m.glngMessePlayLast);
}

}  // namespace modMesse
