#pragma once

#include <QLineEdit>
#include <functional>

// A value box of the image-trigger area control: every typed character
// goes through the control's key filter first (which may drop it), and the
// loss of the focus is handed on (not to a popup or another window). On the
// control's window thread.
class GlintraTextBox : public QLineEdit {
  Q_OBJECT

 public:
  // `keyPress` gets the character's code and sets it to 0 to drop it.
  GlintraTextBox(const QString& name, QWidget* parent, std::function<void(int16_t&)> keyPress,
                 std::function<void()> lostFocus);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::function<void(int16_t&)> m_keyPress;
  std::function<void()> m_lostFocus;
};
