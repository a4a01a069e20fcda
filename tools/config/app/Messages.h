#pragma once

// The program's message boxes: caption "Camera Interface Application", an OK
// button unless a question needs others; a box without an icon of its own
// gets the framework's (exclamation for OK boxes, question for Yes/No ones).
// A failure of a class-library object is shown as a fixed lead-in followed
// by the object's error text. UI thread only.

#include <QString>
#include <cstdint>
#include <string>

#include "MessageBoxStyle.h"

class QWidget;
class QvErrorInterface;

namespace tavrel {

inline constexpr const char* kAppName = "Camera Interface Application";

// The button pressed (MessageBoxStyle's IDOK ...).
int AppMessageBox(const QString& text, uint32_t style = qv::ui::MessageBoxStyle::MB_OK, QWidget* owner = nullptr);

// The message of the object's last error.
std::string ErrorText(const QvErrorInterface& object);

// "<leadIn><the object's error text>" in an OK box.
void ShowFailure(const char* leadIn, const QvErrorInterface& object, QWidget* owner = nullptr);

// Text in the system's encoding (UTF-8 here) as shown in windows.
inline QString FromLocal(const std::string& text) { return QString::fromStdString(text); }

}  // namespace tavrel
