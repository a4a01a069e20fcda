#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

#include "FormView.h"
#include "ServiceList.h"
#include "SetupControls.h"

// The window of a service form: the form window (FormView) with a list
// widget for each of the form's lists, a progress bar for a slider named
// "pgb...", and a timer for each timer control (its value the interval in
// ms, ticking while enabled: a tick is its Click), in the form's size. The
// derived view owns the form's code. User-interface thread only.
class ServiceFormView : public FormView {
  Q_OBJECT

 public:
  struct ListHooks {
    ServiceList* list = nullptr;
    std::function<void(int index)> click;
    std::function<void(int index)> doubleClick;
  };

  explicit ServiceFormView(std::function<void()> unloadLater);
  ~ServiceFormView() override;

 protected:
  // Makes the widgets of the tree; controls named in `lists` are lists.
  void Build(SetupControls& controls, std::map<std::string, ListHooks> lists);
  // The window's size in twips: the form's width, and its height.
  virtual int32_t FormWidth() const = 0;
  virtual int32_t FormHeight() const = 0;

  QWidget* MakeOwn(const SetupControls::Control& control, QWidget* parent, bool& none) override;
  bool ConnectOwn(const SetupControls::Control& control, QWidget* widget) override;
  void ApplyOwn(const SetupControls::Control& control, QWidget* widget) override;
  void AfterRefresh() override;

 private:
  std::map<std::string, ListHooks> m_lists;
  std::map<std::string, QPointer<QTimer>> m_timers;
};
