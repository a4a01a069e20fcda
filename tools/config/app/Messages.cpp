/*
 * Shows the program's message boxes and turns an object's stored error into text for them.
 */
#include "Messages.h"

#include <QApplication>

#include "QvErrorInfo.h"
#include "QvErrorInterface.h"
#include "UiServices.h"

namespace tavrel {

using qv::ui::MessageBoxStyle;

int AppMessageBox(const QString& text, uint32_t style, QWidget* owner) {
  // Bits 4 to 7 hold the icon and bits 0 to 3 the buttons; an icon the caller chose is kept.
  if ((style & 0xF0u) == 0) {
    const uint32_t buttons = style & 0x0Fu;
    if (buttons == MessageBoxStyle::MB_OK || buttons == MessageBoxStyle::MB_OKCANCEL) {
      style |= MessageBoxStyle::MB_ICONEXCLAMATION;
    } else if (buttons == MessageBoxStyle::MB_YESNO || buttons == MessageBoxStyle::MB_YESNOCANCEL) {
      style |= MessageBoxStyle::MB_ICONQUESTION;
    }
  }
  // The active window stands in for a missing owner; it is null too when no window of the program
  // is active.
  if (owner == nullptr) owner = QApplication::activeWindow();
  return qv::ui::Ui().MessageBox(owner, text, QString::fromLatin1(kAppName), style);
}

std::string ErrorText(const QvErrorInterface& object) {
  QvErrorInfo info;
  object.GetErrorInfo(&info);
  return info.Message;
}

void ShowFailure(const char* leadIn, const QvErrorInterface& object, QWidget* owner) {
  AppMessageBox(QString::fromLatin1(leadIn) + FromLocal(ErrorText(object)), MessageBoxStyle::MB_OK, owner);
}

}  // namespace tavrel
