#pragma once

// A QMessageBox built from a Win32 style word (MessageBoxStyle): its buttons
// carry their result codes, the default button is the style's, and Escape
// and the close box give the style's escape result or are refused. Built
// unshown, so that tests check it without a window; the standard services
// run it with exec().

#include <QMessageBox>
#include <cstdint>
#include <memory>

#include "MessageBoxStyle.h"
#include "QvExport.h"

namespace qv::ui {

class QV_EXPORT StyledMessageBox : public QMessageBox {
  Q_OBJECT

 public:
  // The property on each button that holds its result code (1-7).
  static constexpr const char* RESULT_PROPERTY = "qvResult";
  // Pixels beside the title for the frame's icon and buttons.
  static constexpr int TITLE_FRAME_ROOM = 140;

  StyledMessageBox(QWidget* owner, const QString& text, const QString& title, uint32_t style);

  const MessageBoxStyle& Style() const { return style_; }
  // The button with this result, or null.
  QAbstractButton* ButtonFor(int result) const;
  // The result of the button that ended the box; 0 while none did.
  int Result() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  MessageBoxStyle style_;
};

}  // namespace qv::ui
