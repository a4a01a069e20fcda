#pragma once

// A text of the forms' code (UTF-8) as the widgets take it.

#include <QString>
#include <string>

namespace qv::ui {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace qv::ui
