#pragma once

#include <string>

#include "DialogSupport.h"
#include "SetupControls.h"

class Form;

// The code of the about box frmAbout: the program's version and what
// identification learnt about the connected camera (identity, model,
// colour, frame memory, a compact feature list, in service mode the RAM
// chip and the identifier, the temperature state), and a button for the
// system-information tool. One per loaded form; user-interface thread only.
class AboutDialog {
 public:
  static constexpr int32_t FORM_NUMBER = 9;
  static constexpr int32_t FORM_WIDTH = 6900, FORM_HEIGHT = 6600;

  AboutDialog(Form& form, DialogHooks hooks);

  void Form_Load();
  void Form_Unload();
  void cmdOK_Click();
  void Command1_Click() { StartSysInfo(); }

  // Appends strSingleFeature (after strDelimiter when strAllFeature is not
  // empty); an empty single feature changes nothing.
  static void strAddFeature(std::string& strAllFeature, const std::string& strSingleFeature,
                            const std::string& strDelimiter = {});
  // The memory option of a camera type and memory size in memory units:
  // "M3", "M6", "M13" or empty.
  static std::string getMemoryOptionString(int32_t intModelType, int32_t lngMemsize);
  // No system-information tool exists here: the message says so.
  static void StartSysInfo();

  // The temperature state line (the camera module's temperature routine).
  void SetTemperature(const std::string& caption, uint32_t foreColor);
  void SetTemperatureVisible(bool visible);

  SetupControls c;
  bool Running() const { return m_depth > 0; }

 private:
  void Changed();
  void ShowCamera();

  Form& m_form;
  DialogHooks m_hooks;
  int m_depth = 0;
};
