#include "MessageBox.h"

#include <QString>

#include "AppState.h"
#include "UiApplication.h"
#include "UiServices.h"
#include "WindowOwner.h"
#include "forms/FormRegistry.h"
#include "forms/Titles.h"

namespace KGRAB {

int32_t ShowMsgBox(const std::string& prompt, int32_t buttons, const std::string& title) {
  // Without a running application no box can be shown; nothing was pressed.
  if (!qv::ui::HasApplication()) return 0;
  AppState& app = App();
  // The box belongs to the window it answers (the dialog the operator works
  // in), so that the window comes back on top when the box closes.
  Form* main = Forms().Find("frmMain");
  QWidget* owner = qv::ui::AnsweredWindow(main != nullptr ? main->Widget() : nullptr);
  QString text = QString::fromStdString(prompt);
  if (app.msgBoxOpen) {
    // A box asked for while another is shown keeps the title as given.
    return qv::ui::Ui().MessageBox(owner, text, QString::fromStdString(title), static_cast<uint32_t>(buttons));
  }
  app.msgBoxOpen = true;
  std::string shown = title.empty() ? title : title + GetCameraNameSuffix();
  int32_t pressed = qv::ui::Ui().MessageBox(owner, text, QString::fromStdString(shown), static_cast<uint32_t>(buttons));
  App().msgBoxOpen = false;
  return pressed;
}

}  // namespace KGRAB
