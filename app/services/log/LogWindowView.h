#pragma once

#include <QWidget>

#include "forms/WidgetForm.h"

class LogWindow;
class QListWidget;

// The log window's widgets: the form frmLog with its one list lstLog,
// mirroring the LogWindow model and handing the list's double click and
// keys to it. The clipboard is the application's.
class LogWindowView : public QWidget {
  Q_OBJECT

 public:
  explicit LogWindowView(LogWindow& model);
  ~LogWindowView() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LogWindow& m_model;
  QListWidget* m_list;
};

// frmLog as a form of the registry: loading makes the view and runs the
// model's Form_Load, unloading runs Form_Unload.
class LogWindowForm : public WidgetForm {
 public:
  LogWindowForm();

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;
};
