#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "ControlWidgetTree.h"
#include "ServiceList.h"
#include "SetupControls.h"

// The window of a service form: one widget per control of the form's
// control tree, under the control's name (arrays by Index), placed in twips
// at 15 per pixel, a list widget for each of the form's lists, a progress
// bar for a slider named "pgb...", and a timer for each timer control (its
// value the interval in ms, ticking while enabled: a tick is its Click). It shows
// what the form's code changed and hands the operator's clicks, typing,
// keys, focus changes and list clicks to the code; a run-time failure of a
// handler is shown in a message box. The derived view owns the form's code.
// User-interface thread only.
class ServiceFormView : public QWidget {
  Q_OBJECT

 public:
  struct ListHooks {
    ServiceList* list = nullptr;
    std::function<void(int index)> click;
    std::function<void(int index)> doubleClick;
  };

  explicit ServiceFormView(std::function<void()> unloadLater);
  ~ServiceFormView() override;

  // Shows what the code changed.
  void Refresh();
  // The widget of a control; null when there is none.
  QWidget* Control(const std::string& name, int index = -1) const;

 protected:
  // Makes the widgets of the tree; controls named in `lists` are lists.
  void Build(SetupControls& controls, std::map<std::string, ListHooks> lists);
  // The window's size in twips: the form's width, and its height.
  virtual int32_t FormWidth() const = 0;
  virtual int32_t FormHeight() const = 0;
  void UnloadLater() { m_unloadLater(); }

  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Connect(const SetupControls::Control& control, QWidget* widget);
  void Apply(const SetupControls::Control& control, QWidget* widget);
  void Run(const std::function<void()>& handler);

  std::function<void()> m_unloadLater;
  SetupControls* m_controls = nullptr;
  std::map<std::string, ListHooks> m_lists;
  qv::ui::ControlWidgetTree m_tree{*this};
  std::map<std::string, QPointer<QTimer>> m_timers;
  bool m_refreshing = false;
};
