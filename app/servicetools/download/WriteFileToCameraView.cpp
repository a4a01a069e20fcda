/*
 * Connects the firmware download window with the model it owns: the model's change and unload
 * hooks call back into the window, and list clicks call into the model.
 */
#include "WriteFileToCameraView.h"

#include <QFontDatabase>

WriteFileToCameraView::WriteFileToCameraView(Form&, std::function<void()> unloadLater)
    : ServiceFormView(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<WriteFileToCamera>(hooks);
  setWindowTitle("Download firmware to Camera");
  WriteFileToCamera& m = *m_model;
  Build(m.Controls(), {{"lstTx", {&m.lstTx, [&m](int i) { m.lstTx_Click(i); }, nullptr}},
                       {"lstRx", {&m.lstRx, nullptr, [&m](int i) { m.lstRx_DblClick(i); }}}});
  // The lookup result is tested, so a form without this list is still built.
  if (QWidget* rx = Control("lstRx")) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
    rx->setFont(font);
  }
  Refresh();
}

WriteFileToCameraView::~WriteFileToCameraView() = default;
