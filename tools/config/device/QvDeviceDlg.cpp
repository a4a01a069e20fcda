#include "QvDeviceDlg.h"

#include "CommandIds.h"
#include "Messages.h"
#include "QvApp.h"
#include "TemplateForm.h"

namespace tavrel {

using qv::ui::MessageBoxStyle;

QvDeviceDlg::QvDeviceDlg(QvApp& app) : TavrelPage(app, QStringLiteral("Device"), IDD) {
  setObjectName(QStringLiteral("Device"));
  TemplateForm form(this, 404, 283);
}

QvDeviceDlg::~QvDeviceDlg() = default;

bool QvDeviceDlg::OnCommand(int id) {
  switch (id) {
    case ID_FILE_NEW:
      OnFileNew();
      return true;
    case ID_FILE_OPEN:
      OnFileOpen();
      return true;
    case ID_FILE_SAVE:
      App().OnFileSave();
      return true;
    case ID_FILE_SAVE_AS:
      App().OnFileSaveAs();
      return true;
    default:
      return false;
  }
}

void QvDeviceDlg::OnFileNew() {
  QvApp& app = App();
  if (app.m_config.GetCount() == 0) return;
  const int answer = AppMessageBox(QStringLiteral("All your current settings will be lost!\nSave?"),
                                   MessageBoxStyle::MB_YESNOCANCEL, this);
  if (answer == MessageBoxStyle::IDCANCEL) return;
  if (answer == MessageBoxStyle::IDYES) app.OnFileSave();
  while (app.m_config.GetCount() > 0) {
    app.m_config.GoFirst();
    app.m_config.DeleteDevice();
  }
  app.m_configPath.clear();
  app.m_sheet.setWindowTitle(QString::fromLatin1(kAppName));
}

void QvDeviceDlg::OnFileOpen() {}

}  // namespace tavrel
