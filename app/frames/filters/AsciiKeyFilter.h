#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

// The KeyPress handler of a text box as the forms' code has it: each typed
// character (Enter 13, Backspace 8, printable ASCII) goes through `filter`
// first; a result of 0 drops the key. Cursor and editing keys (Ctrl+A,
// Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z) pass.
// Installed on the text box it filters; user-interface thread only.
class AsciiKeyFilter : public QObject {
 public:
  AsciiKeyFilter(QObject* parent, std::function<int16_t(int16_t)> filter);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<int16_t(int16_t)> m_filter;
};
