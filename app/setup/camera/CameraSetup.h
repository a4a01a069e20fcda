#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "DialogSupport.h"
#include "ExposureControls.h"
#include "GainControls.h"
#include "OptionControls.h"
#include "SensorWindowEditor.h"
#include "SetupAssign.h"
#include "SetupControls.h"

class Form;

// What the camera setup dialog needs of its window beside DialogHooks:
// whether it is visible (handlers of edits act "while the dialog is
// visible"), the window's place, and showing the controls' state before
// code outside the dialog touches its widgets.
struct CameraSetupHooks : DialogHooks {
  std::function<bool()> visible;
};

// The code of the camera setup dialog frmCamera: its controls' state
// (SetupControls, the whole control tree by name), its form-level variables
// and its procedures: the load sequence, captions and help (here), the
// parameter sets with Assign and the profile (SetupAssign), exposure
// (ExposureControls), gain, slope and black level (GainControls), the
// trigger, camera-entry, frame-rate and scale options (OptionControls) and
// the sensor window editor (SensorWindowEditor). Handlers of controls set
// from code run as the platform's do; glngCamDialogState keeps them quiet
// while the dialog loads. The dialog's code lets window messages run (camera
// requests), so handlers re-enter. One per loaded form; user-interface
// thread only.
class CameraSetup {
 public:
  static constexpr int16_t FORM_NUMBER = 1;
  static constexpr int32_t HELP_CONTEXT = 2000;

  CameraSetup(Form& form, CameraSetupHooks hooks = {});
  CameraSetup(const CameraSetup&) = delete;
  CameraSetup& operator=(const CameraSetup&) = delete;

  // Events of the form.
  void Form_Load();
  void Form_Unload();
  void cmdHelp_Click();

  // Public procedures.
  void setlblMaxCaption();
  void setWanted();
  void Null_frmCameraHelpId();
  // Heights in twips of the dialog's parts 1 to 4; 0 for any other part.
  int32_t GetFrmCameraPartHeight(int16_t part) const;
  // The frame-rate frames and the editor of the selected entry (the two
  // arguments are not read).
  void LoadCamPar(int16_t iCamTyp, int16_t iScanMode);

  // Buttons.
  void cmdOK_Click();
  void cmdClose_Click();
  void cmdDefault_Click();
  void cmdCamPar_Click();
  void cmdPlot_Click();
  void cmdWriteFile_Click();

  // The state of the controls, with their handlers.
  SetupControls c;
  // Form-level variables.
  int16_t intCamEntry = 0;
  int16_t intScanMode = 0;
  bool bolUserDefined = false;
  bool bolApplyText = false;
  bool bolRateFromUser = false;
  int32_t intFrameRateTop = 0;
  int32_t previewWidthAtLoad = 0;  // the preview's width remembered by the load
  // The dialog's own width (twips) and help context.
  int32_t formWidth = 0;
  int32_t helpContextId = 0;

  ExposureControls exposure;
  GainControls gain;
  OptionControls options;
  SensorWindowEditor editor;
  SetupAssign assign;

  // The dialog's form (placing, captions, unloading).
  Form& form;
  // True while a procedure of the dialog runs.
  bool Running() const { return m_depth > 0; }
  int& Depth() { return m_depth; }
  // The window shows the controls' state; before code outside the dialog
  // touches its widgets.
  void Changed();
  // Lets pending window messages run.
  void DoEvents();
  bool Visible() const;
  void UnloadMe();
  // The base of the active parameter set.
  int16_t SetBase() const;

 private:
  void RegisterHandlers();
  void SetCaptions();
  void SetTriggerOptions(int16_t setBase);
  void SetUpEditorControls();
  void SetUpScaleMode();

  CameraSetupHooks m_hooks;
  int m_depth = 0;
};
