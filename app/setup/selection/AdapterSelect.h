#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AdapterListEntry.h"
#include "DialogSupport.h"
#include "FlexGridModel.h"

class Form;

// The code of frmAdapterSelect, the choice of the host network adapter
// through which the grabber library looks for cameras: its controls' state
// (the adapter grid, the MAC box, captions, sizes in twips) and its
// procedures by name. The view shows the state and hands the operator's
// actions to it. The choice goes only into "AdapterMAC" of the grabber ini
// file. One per loaded form; user-interface thread only.
class AdapterSelect {
 public:
  static constexpr int16_t FORM_NUMBER = 3;
  static constexpr int32_t GRID_COLS = 5;
  static constexpr int32_t GRID_COL_WIDTHS[GRID_COLS] = {0, 1400, 1400, 1800, 5000};

  AdapterSelect(Form& form, DialogHooks hooks = {});

  // Events.
  void Form_Load();
  void Form_Unload();
  void cmdConfigure_Click();
  void cmdExit_Click();
  void grdMacIp_Click(int32_t row);
  void grdMacIp_DblClick(int32_t row);

  // Public procedure: the adapter list, the grid, captions, sizes, the
  // check of the grabber ini file and the form's place.
  void DoInitialSettings();

  // The operator's typing into txtMacBox.
  void SetMacBoxText(const std::string& text);

  // True while a procedure of the dialog runs.
  bool Running() const { return m_depth > 0; }

  // The controls.
  FlexGridModel grdMacIp;
  ControlState txtMacBox;
  ControlState cmdConfigure{"Configure"};
  ControlState cmdExit{"Exit"};
  ControlState lblConfiguredMac, lblConfiguredText, lblSelectText, lblInstalledAdapers;
  TwipsRect fraAdapterList, picCmdTxt;
  int32_t formWidth = 0, formHeight = 0;

  // The adapters listed (6 entries, at most 5 used).
  std::vector<AdapterListEntry> adapters;
  int32_t adapterCount = 0;

 private:
  void SetCaptions();
  void SizeGrid();
  void LayOut();
  void Changed();

  Form& m_form;
  DialogHooks m_hooks;
  int m_depth = 0;
};
