#pragma once

// "Sub-Display Properties" (template 123): the statistics of the sub-display
// the pointer last moved over (the window's hover field, read at every
// refresh), refreshed every 500 ms. Modeless; it tells the display window of
// its closing (OK, close, destruction) by posting command 32769, on which the
// window deletes it. UI thread only.

#include <QDialog>
#include <QPointer>
#include <cstdint>

class QLabel;
class QvDisplayEx;
class QvWindow;

class QvProperties : public QDialog {
  Q_OBJECT
 public:
  static constexpr int TEMPLATE_ID = 123;
  static constexpr int IDC_FRAME_RATE = 1096;
  static constexpr int IDC_AVERAGE_FRAME_RATE = 1097;
  static constexpr int IDC_GOOD_FRAMES = 1098;
  static constexpr int IDC_BAD_FRAMES = 1099;
  static constexpr int IDC_ZOOM_RATIO = 1101;
  static constexpr int REFRESH_MS = 500;

  QvProperties(QvWindow& window, QvDisplayEx& display, const uint16_t* hover, QWidget* parent);
  ~QvProperties() override;

 public slots:
  // Timer 1: the title and the values; "-----" while the sub-display's
  // monitor does not run.
  void Refresh();
  void accept() override;
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  // Enter is OK, as in a dialog of the system's framework without buttons.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill(bool dashesWhenStopped);
  void TellWindow();

  QPointer<QvWindow> m_window;
  QvDisplayEx& m_display;
  const uint16_t* m_hover;
  QLabel* m_values[5] = {};
  int m_timer = 0;
};
