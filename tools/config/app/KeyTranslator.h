#pragma once

// The application's key translation: an event filter on the QApplication
// that hands every key press to QvApp::PreTranslateMessage before the
// focused control sees it, and turns F1 in the main window into the help
// command. Made by the start-up, gone with the application object. UI
// thread only.

#include <QObject>

namespace tavrel {

class QvApp;

class KeyTranslator : public QObject {
  Q_OBJECT

 public:
  explicit KeyTranslator(QvApp& app);
  ~KeyTranslator() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QvApp& app_;
};

}  // namespace tavrel
