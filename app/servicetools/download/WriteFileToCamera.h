#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DialogSupport.h"
#include "ServiceList.h"
#include "SetupControls.h"

// The download form frmWriteFileToCamera without widgets: sends a firmware
// image, a flash configuration image or a command file to the camera over
// its serial channel (erasing first and restarting afterwards where the
// file's kind asks for it), and is a small serial terminal. Its controls are
// a SetupControls tree by the form's names; the two lists are kept here.
// Every wait lets the window's messages run, so handlers re-enter; the
// form's flags and the command-channel guard (owner 2) keep that harmless.
// User-interface thread only.
class WriteFileToCamera {
 public:
  using ListBox = ServiceList;

  explicit WriteFileToCamera(DialogHooks hooks = {});

  SetupControls& Controls() { return m_c; }
  const SetupControls& Controls() const { return m_c; }
  // Dialog code runs (the window destroys the form only once none runs).
  bool Running() const { return m_running > 0; }
  // The form's height in twips (the download-only layout makes it lower).
  int32_t FormHeight() const { return m_formHeight; }

  ListBox lstTx, lstRx;

  // Public form variables, kept equal to their boxes by their Change.
  int32_t PORTIONS_GROESSE = 1;
  int32_t lngCharDelay = 0;
  int32_t glngSleeptime = 0;
  bool bolDownloadOnly = false;
  bool bolTxListBusy = false;

  // Public procedures.
  void setControlsForDownloadOnly();
  int32_t waitCameraReady(const std::string& strMessage, bool bolCheckSensorFpgErased = false,
                          bool bolCheck_v_ResponseLenOnly = false);
  int32_t checkFirmwareVersions(const std::string& strFirmwareFileName);
  int32_t WritefileToCamera(const std::string& strParameter, bool bolWaitForFlash);
  void enableControls(bool bolEnable);
  // Returns the download's result (the form's procedure returns nothing).
  int32_t sendFile(bool bolMessageToUser = false);
  int32_t SendString(const std::string& strSendString, bool boldisableCmdSend, std::string* strRxReturn = nullptr,
                     int16_t intId = 2);

  // Events.
  void Form_Load();
  void Form_Unload();
  void cmdSelectFile_Click();
  void cmdSend_Click();
  void cmdTxString_Click();
  int16_t txtTx_KeyPress(int16_t keyAscii);
  void lstTx_Click(int index);
  void lstRx_DblClick(int index);
  void cmd115200_Click();
  void cmd19600_Click();
  void cmdReopen_Click();
  void cmdExit_Click();

  // The status line's colours: green for running steps, the menu-text
  // system colour for the end states.
  static constexpr uint32_t kGreen = 0x00C000;
  static constexpr uint32_t kMenuText = 0x80000007;

 private:
  void Build();
  void ShowStatus(const std::string& caption, uint32_t colour);
  void DoEvents();
  void Changed();
  bool Loaded() const;
  bool Message(const std::string& text, int32_t style, int32_t* answer = nullptr);
  int32_t Transfer(const std::string& path, bool eraseSent);
  void RestartApplication(int32_t cameraType);
  int32_t NumericBox(const char* name) const;

  SetupControls m_c;
  DialogHooks m_hooks;
  int m_running = 0;
  int32_t m_formHeight = 0;
};

// The file name's line breaks of the refusal question: from position 60 on,
// the first blank becomes a carriage return; the next search starts 60
// characters after that break.
std::string BreakQuestionLines(const std::string& text);
