#pragma once

// The view of "Serial Free Form" (QvCameraFreeFormPage): the text or bytes
// to send with what to append and the delay between bytes, the receive log
// filled by the page's reader thread while the page is active, and the
// serial port's configuration. Enter in the send text sends and keeps the
// sheet open. A multicast slave cannot use the terminal: all is disabled.
// UI thread only; the reader's notices arrive as queued calls, dropped once
// the view is gone.

#include "CameraPageView.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QvCameraFreeFormPage;

namespace qv::ui {
class UpDown;
}

class FreeFormPageView : public CameraPageView {
  Q_OBJECT

 public:
  FreeFormPageView(QvCameraFreeFormPage& model, const CameraDialogContext& context);
  ~FreeFormPageView() override;

  void OnSendAsChanged();
  void OnSend();
  void OnSerialData();
  void OnClearLog();
  void OnConfigureSerialPort();

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool Exchange(bool save) override;
  bool Apply() override;

 private:
  QvCameraFreeFormPage& page_;
  QRadioButton* sendAscii_;
  QRadioButton* sendHex_;
  QPushButton* configure_;
  QLineEdit* sendText_;
  QPushButton* send_;
  QCheckBox* cr_;
  QCheckBox* lf_;
  QCheckBox* null_;
  QCheckBox* other_;
  QLineEdit* otherText_;
  QWidget* hexLabel_;
  QLineEdit* delay_;
  qv::ui::UpDown* delaySpin_;
  QRadioButton* receiveAscii_;
  QRadioButton* receiveHex_;
  QPushButton* clearLog_;
  QPlainTextEdit* log_;
};
