/*
 * Builds window captions from a language text or main title plus the selected camera's name. The
 * suffix is fetched through IniFile for every caption, so a changed name shows only once a title
 * routine runs again.
 */
#include "Titles.h"

#include "AppState.h"
#include "forms/FormRegistry.h"
#include "ini/IniFile.h"
#include "neighbours/CameraControl.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "vb/VbText.h"

namespace KGRAB {

namespace {

constexpr int kSuffixText = 292;

void SetLoadedCaption(const char* formName, const std::string& text) {
  // Leaving early matters because setting a caption can itself load a form.
  Form* form = Forms().Find(formName);
  if (form == nullptr || !form->IsLoaded()) return;
  form->SetCaption(text + GetCameraNameSuffix());
}

}  // namespace

std::string GetCameraNameSuffix() {
  std::string mac = IniFile::ReadCameraMAC();
  std::string name = IniFile::ReadCameraName(mac);
  return name.empty() ? std::string() : LangText(kSuffixText) + name;
}

void SetAllWindowTitles() {
  // Unlike the other windows, the main one is not tested for being loaded, only for being
  // registered.
  if (Form* main = Forms().Find("frmMain")) main->SetCaption(vb::Trim(App().gstrMainTitle) + GetCameraNameSuffix());
  SetTitleFrmCamera();
  SetTitleFrmCameraSelect();
  SetTitleFrmAdapterSelect();
  SetTitleFrmAbout();
  SetTitleFrmPlot();
  SetTitleFrmAVI();
  SetTitleFrmFile();
}

void SetTitleFrmCamera() { SetLoadedCaption("frmCamera", LangText(75)); }
void SetTitleFrmCameraSelect() { SetLoadedCaption("frmCameraSelect", LangText(238)); }
void SetTitleFrmAdapterSelect() { SetLoadedCaption("frmAdapterSelect", LangText(253)); }
void SetTitleFrmAbout() { SetLoadedCaption("frmAbout", LangText(151)); }
// Colour mode 1 selects text 214, any other mode 225.
void SetTitleFrmPlot() { SetLoadedCaption("frmPlot", LangText(Camera().FrameSourceColorMode() == 1 ? 214 : 225)); }
void SetTitleFrmAVI() { SetLoadedCaption("frmAVI", LangText(183)); }

void SetTitleFrmFile() { SetLoadedCaption("frmFile", Files().FileDialogTitle()); }

}  // namespace KGRAB
