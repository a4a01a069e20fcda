/*
 * Lets the operator edit the info text kept in the application state. Form_Load copies the stored
 * raw text into the box, and cmdAssign_Click writes the cleaned text back together with its
 * wrapped form. OK assigns and then unloads; Close only unloads, so text that was not assigned is
 * replaced at the next load. Click and KeyPress pass the view's events to the handlers by control
 * name.
 */
#include "dialogs/InfoTextForm.h"

#include "AppState.h"
#include <QWidget>

#include "ControlRef.h"
#include "display/InfoLines.h"
#include "forms/FormRegistry.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "help/HelpContextId.h"
#include "requests/SkipOnFault.h"
#include "texts/Formatting.h"
#include "texts/ToolTips.h"
#include "vb/VbNumbers.h"

namespace {

using Kind = DialogModel::Kind;
using CamControl::SkipQuietly;

constexpr int32_t FORM_INFO_TEXT = 7;
constexpr int16_t PLACE_INFO_TEXT = 0;

}  // namespace

InfoTextForm::InfoTextForm() {
  DialogModel& c = m_c;
  c.width = 6600;
  c.height = 2200;
  c.Add("lblInfotext", Kind::Label, "", 120, 120, 6300, 255);
  c.Add("txtFreeInfoText", Kind::TextBox, "", 120, 420, 6300, 315);
  c.Add("cmdAssign", Kind::Button, "", 120, 960, 1500, 375);
  c.Add("cmdOK", Kind::Button, "", 1740, 960, 1500, 375, "&OK");
  c.Add("cmdClose", Kind::Button, "", 3360, 960, 1500, 375);
  c.Add("cmdHelp", Kind::Button, "", 4980, 960, 1440, 375, "?");
}

InfoTextForm& frmInfotext() {
  static InfoTextForm form;
  return form;
}

// Tool tips, table and placement are each guarded on their own, so a fault in one does not keep
// the others or the captions from being set.
void InfoTextForm::Form_Load() {
  m_open = true;
  SkipQuietly([] { KGRAB::SetToolTips(FORM_INFO_TEXT); });
  m_c("txtFreeInfoText").caption = App().gstrInfoTextRaw;
  m_c.caption = LangText(74);
  m_c("cmdClose").caption = LangText(0);
  m_c("cmdAssign").caption = LangText(161);
  m_c("lblInfotext").caption = LangText(147);
  // The box's maximum length (120) is the view's and KeyPress's.
  SkipQuietly([] { KGRAB::InitInfoTextTable(); });
  SkipQuietly([] {
    if (Form* form = Forms().Find("frmInfotext")) KGRAB::PlaceForm(*form, PLACE_INFO_TEXT);
  });
}

void InfoTextForm::cmdAssign_Click() {
  AppState& app = App();
  std::string text;
  // Compared as unsigned, so bytes above 127 are kept; as signed values they could be negative and
  // would be dropped. A tab between A and B leaves "AB".
  for (char ch : m_c("txtFreeInfoText").caption)
    if (static_cast<unsigned char>(ch) >= 32) text += ch;
  // Cut after the filter, so dropped characters do not count: 125 with 10 control characters
  // become 115 and stay whole.
  if (text.size() > MAX_LENGTH) text.resize(MAX_LENGTH);
  m_c("txtFreeInfoText").caption = text;
  app.gstrInfoTextRaw = text;
  // If the width cannot be read, gstrInfoText keeps its former value, although the raw text is
  // already stored.
  SkipQuietly([&] {
    const int16_t width = vb::CInt(app.gaCamPar(KGRAB::GetCamParSetBase(), CP_LineLen));
    app.gstrInfoText = KGRAB::WrapInfoText(app.gstrInfoTextRaw, width);
  });
  SkipQuietly([] { KGRAB::ReserveInfoText(); });
}

// A registered form is unloaded through the registry; without one only the open flag is cleared.
void InfoTextForm::Unload() {
  if (Form* form = Forms().Find("frmInfotext"))
    form->Unload();
  else
    Form_Unload();
}

void InfoTextForm::cmdOK_Click() {
  cmdAssign_Click();
  Unload();
}

void InfoTextForm::cmdClose_Click() { Unload(); }

void InfoTextForm::cmdHelp_Click() {
  uint32_t id = 0;
  // Without a widget to ask, the help opens with context 0.
  if (Form* form = Forms().Find("frmInfotext"); form != nullptr && form->Widget() != nullptr)
    id = qv::ui::ControlRef(static_cast<QObject*>(form->Widget())).HelpContextID();
  const AppState& app = App();
  extdlls::ShowHelpContext(app.gstrAppPath + "/" + app.gstrAppExeName + ".hlp", static_cast<int32_t>(id));
}

void InfoTextForm::Click(const std::string& control) {
  if (control == "cmdAssign") cmdAssign_Click();
  else if (control == "cmdOK") cmdOK_Click();
  else if (control == "cmdClose") cmdClose_Click();
  else if (control == "cmdHelp") cmdHelp_Click();
}

// Codes below 32, such as Backspace (8), pass, so a full box can still be edited. Pasted text does
// not come this way; the assign cuts it.
void InfoTextForm::KeyPress(const std::string& control, int16_t& keyAscii) {
  // The box takes no more than its maximum length.
  if (control == "txtFreeInfoText" && keyAscii >= 32 && m_c("txtFreeInfoText").caption.size() >= MAX_LENGTH) keyAscii = 0;
}
