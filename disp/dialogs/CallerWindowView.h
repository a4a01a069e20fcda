#pragma once

// The view a display draws into a caller's widget through (the second Open):
// a child widget that covers the caller's widget and paints the display's
// primary. It handles no input (the caller forwards what it wants to the
// display); the window operations act on the caller's widget, which the
// display never destroys. The view follows the widget's size. GUI thread
// only.

#include <QPointer>

#include "DisplayWindowWidget.h"

class CallerWindowView : public DisplayWindowWidget {
  Q_OBJECT
 public:
  CallerWindowView(QvDisplayEx& display, QWidget& target);
  ~CallerWindowView() override;

  bool Exists() const override { return DisplayWindowWidget::Exists() && !m_target.isNull(); }
  void Show() override;
  void Move(int32_t x, int32_t y) override;
  void ResizeClient(uint32_t width, uint32_t height) override;
  void SetTitle(const std::string& title) override;
  std::string GetTitle() const override;
  uint32_t GetShowState(ShowState& state) const override;
  uint32_t SetShowState(ShowState state) override;
  // A caller's window is never destroyed.
  void Destroy() override {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_target;
};
