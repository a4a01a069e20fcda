/*
 * Lists the host's network adapters in a grid and writes the MAC of the chosen one to the grabber
 * ini file. Form_Load raises the open flag and runs DoInitialSettings, which fills the grid, lays
 * out the controls and reads the configured MAC. Clicking a row, or typing, only fills txtMacBox;
 * the write takes cmdConfigure or a double click, and lblConfiguredMac is then read back from the
 * file. The view learns of new state through the changed hook.
 */
#include "AdapterSelect.h"

#include "AppState.h"
#include "GetAdaptesrInfo.h"
#include "forms/Form.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "forms/Titles.h"
#include "ini/IniFile.h"

namespace {

// Rows the grid is sized to its content up to: the header and five adapters.
constexpr int32_t kSizedRows = 6;
constexpr int32_t kMargin = 120;
constexpr int32_t kLabelHeight = 255;
constexpr int32_t kBoxHeight = 315;
constexpr int32_t kButtonHeight = 375;
constexpr int32_t kButtonWidth = 2200;
constexpr int32_t kTextColumn = 2400;  // where the MAC label and box begin

}  // namespace

AdapterSelect::AdapterSelect(Form& form, DialogHooks hooks) : m_form(form), m_hooks(std::move(hooks)) {
  // One entry more than the limit passed to GetAdapterList; adapterCount, not the vector's size,
  // tells how many are filled.
  adapters.resize(GetAdaptesrInfo::ADAPTER_LIST_LIMIT + 1);
}

void AdapterSelect::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

void AdapterSelect::Form_Load() {
  RunningScope running(m_depth);
  App().gbolAdapterSelectOpen = -1;
  DoInitialSettings();
  Changed();
}

void AdapterSelect::Form_Unload() { App().gbolAdapterSelectOpen = 0; }

void AdapterSelect::DoInitialSettings() {
  RunningScope running(m_depth);
  int32_t limit = GetAdaptesrInfo::ADAPTER_LIST_LIMIT;
  adapterCount = GetAdaptesrInfo::GetAdapterList(adapters, limit);

  grdMacIp.Clear(1, GRID_COLS);
  // Column 0 has width 0 and gets no text; columns 1 to 4 hold IP address, mask, MAC and
  // description. grdMacIp_Click relies on the MAC being in column 3.
  for (int32_t c = 0; c < GRID_COLS; ++c) grdMacIp.SetColWidth(c, GRID_COL_WIDTHS[c]);
  SizeGrid();
  SetCaptions();
  for (int32_t i = 0; i < adapterCount; ++i) {
    const AdapterListEntry& adapter = adapters[static_cast<size_t>(i)];
    // Row 0 is the header, so adapter i goes into row i + 1: adapter 0 needs two rows, and a grid
    // with one row grows to i + 2 = 2.
    if (grdMacIp.Rows() <= i + 1) grdMacIp.SetRows(i + 2);
    grdMacIp.SetTextMatrix(i + 1, 4, adapter.Description);
    grdMacIp.SetTextMatrix(i + 1, 1, adapter.IPAddress);
    grdMacIp.SetTextMatrix(i + 1, 2, adapter.IPMask);
    grdMacIp.SetTextMatrix(i + 1, 3, adapter.MAC);
    SizeGrid();
  }
  LayOut();
  Changed();

  // A failed check is only reported: the configured MAC is still read and the form still placed.
  const int32_t error = IniFile::CheckGrabberIniFile();
  if (error != 0)
    KGRAB::ShowMsgBox(IniFile::GetGrabberIniPath() + " not found, error = " + std::to_string(error), KGRAB::vbCritical,
                      App().gstrMsgTitle);
  lblConfiguredMac.caption = IniFile::ReadAdapterMAC();
  Changed();
  KGRAB::PlaceForm(m_form, FORM_NUMBER);
}

void AdapterSelect::SizeGrid() {
  // The grid shows every row it can have (the header and five adapters).
  if (grdMacIp.Rows() <= kSizedRows) grdMacIp.SizeToContent();
}

void AdapterSelect::SetCaptions() {
  KGRAB::SetTitleFrmAdapterSelect();
  cmdConfigure.caption = LangText(App().gbolStartingUp != 0 ? 290 : 256);
  cmdExit.caption = LangText(239);
  lblConfiguredText.caption = LangText(254);
  lblSelectText.caption = LangText(255);
  lblInstalledAdapers.caption = LangText(257);
  grdMacIp.SetTextMatrix(0, 4, LangText(249));
  grdMacIp.SetTextMatrix(0, 1, LangText(250));
  grdMacIp.SetTextMatrix(0, 2, LangText(251));
  grdMacIp.SetTextMatrix(0, 3, LangText(252));
}

void AdapterSelect::LayOut() {
  lblInstalledAdapers.rect = {kMargin, 240, grdMacIp.width, kLabelHeight};
  grdMacIp.left = kMargin;
  grdMacIp.top = lblInstalledAdapers.rect.Bottom() + 60;
  const int32_t macWidth = grdMacIp.ColWidth(3);
  // The height is set below, once the buttons are placed: their coordinates start at picCmdTxt's
  // own corner, so it becomes 840 + 375 = 1215.
  picCmdTxt = {kMargin, grdMacIp.top + grdMacIp.height + 120, grdMacIp.width, 0};
  lblConfiguredText.rect = {0, 30, kTextColumn - 60, kLabelHeight};
  lblConfiguredMac.rect = {kTextColumn, 30, macWidth, kLabelHeight};
  lblSelectText.rect = {0, 420, kTextColumn - 60, kLabelHeight};
  txtMacBox.rect = {kTextColumn, 390, macWidth, kBoxHeight};
  cmdConfigure.rect = {0, 840, kButtonWidth, kButtonHeight};
  cmdExit.rect = {kButtonWidth + 120, 840, kButtonWidth, kButtonHeight};
  picCmdTxt.height = cmdExit.rect.Bottom();
  fraAdapterList = {kMargin, kMargin, grdMacIp.width + 2 * kMargin, picCmdTxt.Bottom() + kMargin};
  formWidth = fraAdapterList.width + 2 * kMargin;
  formHeight = fraAdapterList.Bottom() + kMargin;
}

void AdapterSelect::SetMacBoxText(const std::string& text) { txtMacBox.caption = text; }

void AdapterSelect::grdMacIp_Click(int32_t row) {
  RunningScope running(m_depth);
  if (row < 1 || row >= grdMacIp.Rows()) return;
  txtMacBox.caption = grdMacIp.TextMatrix(row, 3);
  grdMacIp.HighlightRow(row, 1);
  Changed();
}

void AdapterSelect::cmdConfigure_Click() {
  RunningScope running(m_depth);
  if (txtMacBox.caption.empty()) {
    KGRAB::ShowMsgBox(LangText(258), KGRAB::vbExclamation, App().gstrMsgTitle);
    return;
  }
  IniFile::WriteAdapterMAC(txtMacBox.caption);
  lblConfiguredMac.caption = IniFile::ReadAdapterMAC();
  Changed();
  // During start-up a configured adapter ends the dialog; otherwise it stays open. A double click
  // closes it in both cases.
  if (App().gbolStartingUp != 0) cmdExit_Click();
}

void AdapterSelect::grdMacIp_DblClick(int32_t row) {
  RunningScope running(m_depth);
  if (row < 1 || row >= grdMacIp.Rows()) return;
  // The click handler runs first because it puts the row's MAC into txtMacBox, which is what gets
  // written.
  grdMacIp_Click(row);
  IniFile::WriteAdapterMAC(txtMacBox.caption);
  lblConfiguredMac.caption = IniFile::ReadAdapterMAC();
  Changed();
  cmdExit_Click();
}

void AdapterSelect::cmdExit_Click() {
  if (m_hooks.unload) m_hooks.unload();
}
