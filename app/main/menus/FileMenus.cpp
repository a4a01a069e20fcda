/*
 * Serves the load and save commands with one shared dialog, frmFile, which learns its task from
 * state set before it loads. Each command adjusts the menu marks, and the two private helpers then
 * unload the dialog, store the source or destination, load it again and show it. That order
 * matters, since the values have to be in place when Load runs. The other commands open their own
 * dialogs by name, and the marker command keeps the handles of its picture lines so that the next
 * choice can remove them.
 */
#include "menus/FileMenus.h"

#include <QString>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "FormControls.h"
#include "forms/FormRegistry.h"
#include "forms/PlaceForm.h"
#include "ident/CameraHelpers.h"
#include "menus/MenuCommands.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "readout/FramesState.h"
#include "save/FileLog.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "window/frmMain.h"

namespace {

constexpr uint32_t kMagenta = 0x00FF00FF;
constexpr int32_t kMarkerTop = 10;

}  // namespace

FileMenus::FileMenus(frmMain& form) : m_form(form) {}

// Writes nothing unless gbolTestRaw is set. With iRawData 1 and the caption "200", mnuSave_Click
// logs "mnuSave_Click AutoSaveParam.iRawData:1 200".
void FileMenus::FileLog(const std::string& fixedText) {
  if (!FilesMod().gbolTestRaw) return;
  DeclaretionsMod::WriteFileLog(fixedText + std::to_string(FilesMod().AutoSaveParam.iRawData) + " " +
                                m_form.Model()("lblLastFrame").caption);
}

void FileMenus::mnuLoadClick(int32_t enuFrameSource) {
  // Both save items lose their marks even if the dialog turns out not to be registered, because
  // that test comes later.
  MainWindowModel& m = m_form.Model();
  m("mnuSave").checked = false;
  m("mnuSaveRaw").checked = false;
  m_form.Sync();
  Files().SetFileDialogSaveMode(false);
  Form* dialog = Forms().Find("frmFile");
  if (dialog == nullptr) return;
  dialog->Unload();
  // True only while Load runs, so the dialog can tell a start from this menu; it has to be reset
  // straight afterwards.
  FilesMod().gbolFileDlgFromMenu = true;
  Readout().gLoadSource = enuFrameSource;
  // The file dialog takes the source it loads from its own state.
  FilesMod().gLoadFrameSource = enuFrameSource;
  dialog->Load();
  FilesMod().gbolFileDlgFromMenu = false;
  MenuCommands::ShowDialog(m_form, "frmFile", 5);
}

// Shared by both save items: mnuSave_Click passes 0 and mnuSaveRaw_Click passes 1. In test mode
// one click leaves two log lines, the caller's and this one.
void FileMenus::mnuSaveRaw_Bmp(int32_t enuFrameDestination) {
  FileLog("mnuSaveRaw_Bmp AutoSaveParam.iRawData:");
  Files().SetFileDialogSaveMode(true);
  Form* dialog = Forms().Find("frmFile");
  if (dialog == nullptr) return;
  dialog->Unload();
  FilesMod().gbolFileDlgFromMenu = true;
  Files().SetSaveDestination(enuFrameDestination);
  dialog->Load();
  FilesMod().gbolFileDlgFromMenu = false;
  dialog->Show(&m_form);
  dialog->SetWindowState(Form::vbNormal);
  // Set on each call because the dialog was unloaded above. ShowDialog is not used here, so that
  // the tool tip is in place before the dialog is positioned.
  MenuCommands::SetFormControl(*dialog, "txtFileExtension",
                 [](qv::ui::ControlRef& box) { box.SetToolTipText(QString::fromLatin1(SAVE_TOOL_TIP)); });
  KGRAB::PlaceForm(*dialog, 5);
}

void FileMenus::mnuLoad_Click() {
  FileLog("mnuLoad_Click AutoSaveParam.iRawData:");
  MainWindowModel& m = m_form.Model();
  // Judged by the source in force before loading: saving raw is offered only if that was the
  // camera. The Sync in mnuLoadClick covers this change as well.
  m("mnuSaveRaw").enabled = Cam().CamVers.gFrameSource == FRAME_SOURCE_CAMERA;
  m("mnuLoadRaw").checked = false;
  mnuLoadClick(FRAME_SOURCE_BITMAP_FILES);
}

void FileMenus::mnuLoadRaw_Click() {
  FileLog("mnuLoadRaw_Click AutoSaveParam.iRawData:");
  mnuLoadClick(FRAME_SOURCE_RAW_FILE);
}

void FileMenus::mnuSave_Click() {
  FileLog("mnuSave_Click AutoSaveParam.iRawData:");
  // The two save items exclude each other, so each command clears the mark of the other before
  // opening the dialog.
  m_form.Model()("mnuSaveRaw").checked = false;
  m_form.Sync();
  mnuSaveRaw_Bmp(0);
}

void FileMenus::mnuSaveRaw_Click() {
  FileLog("mnuSaveRaw_Click AutoSaveParam.iRawData:");
  m_form.Model()("mnuSave").checked = false;
  m_form.Sync();
  mnuSaveRaw_Bmp(1);
}

void FileMenus::mnuPlaySettings_Click() {
  try {
    MenuCommands::ShowDialog(m_form, "frmPlay", 8);
  } catch (const vb::VbError&) {
    // An error on the way ends the command silently.
  }
}

void FileMenus::mnuRecordSettings_Click() {
  m_form.Model().gbolTriggerFormHidden = false;
  // Opened with NO_PLACE and positioned at the end, after both check boxes have taken the camera's
  // current flags.
  Form* dialog = MenuCommands::ShowDialog(m_form, "frmTrigger", MenuCommands::NO_PLACE);
  if (dialog == nullptr) return;
  const auto& cam = Cam().CamVers;
  MenuCommands::SetFormControl(*dialog, "chkStandby", [&](qv::ui::ControlRef& box) {
    box.Object()->setProperty("Value", CamControl::IsTrueFlag(cam.bolStandby));
  });
  MenuCommands::SetFormControl(*dialog, "chkAutoSave2SD", [&](qv::ui::ControlRef& box) {
    box.Object()->setProperty("Value", CamControl::IsTrueFlag(cam.bolAutoSaveToSd));
  });
  KGRAB::PlaceForm(*dialog, 4);
}

void FileMenus::mnuStartRecord_Click() { m_form.StartRecordTimer(); }

void FileMenus::mnuMeasure_Click() {
  Form* dialog = Forms().Find("frmMeasure");
  if (dialog == nullptr) return;
  dialog->Unload();
  dialog->Load();
  dialog->SetTop(m_form.Top() + 1100);
  // Lines the dialog up with the right edge, left of the contrast bar. With the window at 1000 and
  // 12000 wide, a dialog of 3000 and a bar of 300, Left becomes 1000 + 12000 - 3000 - 300 - 100 =
  // 9600. The dialog is loaded first so that its width can be read.
  dialog->SetLeft(m_form.Left() + m_form.Width() - dialog->Width() - m_form.Model()("vsbContrast").width - 100);
  dialog->Show(&m_form);
  dialog->SetWindowState(Form::vbNormal);
}

void FileMenus::mnuMarker_Click(int16_t Index) {
  // Index is the number of lines wanted, 0 to 4, where 0 only removes the old ones. Index 3 on a
  // picture 480 high draws lines at columns 10, 30 and 50, each from row 10 to row 240.
  MainWindowModel& m = m_form.Model();
  for (int i = 0; i <= 4; ++i) m("mnuMarker", i).checked = i == Index;
  m_form.Sync();
  IPictureView& picture = Picture();
  // A handle of 0 means no line. Old lines are deleted and their slots zeroed first, so slots
  // beyond the new count read 0 in MarkerLine.
  for (int32_t& line : m_markerLines) {
    if (line == 0) continue;
    picture.DeleteLinePt(line);
    line = 0;
  }
  for (int k = 0; k < Index && k < static_cast<int>(m_markerLines.size()); ++k) {
    const int32_t column = 20 * k + kMarkerTop;
    const int32_t end = vb::CLng(picture.ImageHeight() / 2.0);
    const int32_t line = picture.AddLinePt(column, kMarkerTop, column, end);
    m_markerLines[static_cast<size_t>(k)] = line;
    picture.SetLinePtLines(line, 1);
    picture.SetLinePtVisible(line, true);
    picture.SetLinePtColor(line, kMagenta);
  }
  picture.Refresh();
}
