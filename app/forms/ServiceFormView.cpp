/*
 * Extends the form window with list boxes, timers and progress bars. MakeOwn chooses the widgets,
 * ConnectOwn passes list clicks to the hooks given to Build, and timer ticks reach the form's code
 * as a press of the timer control. Progress bars follow the dirty marks in ApplyOwn, whereas
 * timers and lists are compared with their state after each refresh. The hooks hold pointers to
 * list state owned elsewhere, which has to outlive its use here.
 */
#include "ServiceFormView.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>

#include "ScreenFit.h"
#include "ControlRef.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;
using Kind = SetupControls::Kind;

}  // namespace

ServiceFormView::ServiceFormView(std::function<void()> unloadLater) : FormView(std::move(unloadLater)) {}

ServiceFormView::~ServiceFormView() = default;

void ServiceFormView::Build(SetupControls& controls, std::map<std::string, ListHooks> lists) {
  // Stored before the widgets are made, because MakeOwn recognises a list by its key in m_lists.
  m_lists = std::move(lists);
  FormView::Build(controls);
}

QWidget* ServiceFormView::MakeOwn(const SetupControls::Control& control, QWidget* parent, bool& none) {
  const std::string key = SetupControls::Key(control.name, control.index);
  // Comes before the tests of kind: a control with list hooks gets a list widget whatever its
  // kind.
  if (m_lists.count(key) != 0) return new QListWidget(parent);
  if (control.kind == Kind::Timer) {
    auto* timer = new QTimer(this);
    const std::string name = control.name;
    connect(timer, &QTimer::timeout, this, [this, name] { Run([&] { Controls().Press(name); }); });
    m_timers[key] = timer;
    // Tells Build to leave the timer out of the widget tree; m_timers keeps it for AfterRefresh.
    none = true;
    return nullptr;
  }
  if (control.kind == Kind::ProgressBar || (control.kind == Kind::Slider && control.name.rfind("pgb", 0) == 0)) {
    auto* bar = new QProgressBar(parent);  // a slider named "pgb..." is a bar the code only sets
    bar->setTextVisible(false);
    return bar;
  }
  if (control.kind == Kind::Label) {
    // A label taller than a line breaks its text at blanks, as the
    // platform's labels do.
    auto* label = static_cast<QLabel*>(qv::ui::ControlWidgetTree::Make(qv::ui::ControlWidgetTree::Kind::Label, parent));
    // The limit itself counts as one line: a height of 400 does not wrap, 405 does.
    label->setWordWrap(control.height > 400);
    return label;
  }
  return nullptr;
}

bool ServiceFormView::ConnectOwn(const SetupControls::Control& control, QWidget* widget) {
  auto* list = qobject_cast<QListWidget*>(widget);
  // False hands the widget back to FormView's wiring by kind. For a list, true is needed to keep
  // it from being cast to the widget class of its control's kind.
  if (list == nullptr) return false;
  const std::string key = SetupControls::Key(control.name, control.index);
  connect(list, &QListWidget::itemClicked, this, [this, key, list](QListWidgetItem* item) {
    const int row = list->row(item);
    ListHooks& hooks = m_lists[key];
    // Set before the handler runs, so that code reading listIndex sees the clicked row.
    if (hooks.list != nullptr) hooks.list->listIndex = row;
    if (hooks.click) Run([&] { hooks.click(row); });
  });
  connect(list, &QListWidget::itemDoubleClicked, this, [this, key, list](QListWidgetItem* item) {
    // listIndex is not set here, since the first click of the pair has already done so.
    const int row = list->row(item);
    ListHooks& hooks = m_lists[key];
    if (hooks.doubleClick) Run([&] { hooks.doubleClick(row); });
  });
  return true;
}

void ServiceFormView::ApplyOwn(const SetupControls::Control& control, QWidget* widget) {
  if (auto* bar = qobject_cast<QProgressBar*>(widget);
      bar != nullptr && (control.dirty & (SetupControls::P_VALUE | SetupControls::P_RANGE))) {
    // Range before value, because QProgressBar ignores a value outside its range: going from 0-100
    // to 0-500 with value 300, the reverse order would lose the 300.
    bar->setRange(control.min, control.max);
    bar->setValue(control.value);
  }
}

void ServiceFormView::AfterRefresh() {
  // Timers: Interval is the control's value (ms), Enabled runs it.
  for (auto& [key, timer] : m_timers) {
    const SetupControls::Control& control = Controls().ByKey(key);
    if (timer.isNull()) continue;
    // An interval of 0 stops the timer even when it is enabled; Qt would otherwise fire it without
    // pause.
    if (control.enabled && control.value > 0) {
      // Starting a running timer begins its interval again, so frequent refreshes could put off
      // the tick for good; it is restarted only for a new interval.
      if (!timer->isActive() || timer->interval() != control.value) timer->start(control.value);
    } else if (timer->isActive()) {
      timer->stop();
    }
  }
  for (auto& [key, hooks] : m_lists) {
    auto* list = qobject_cast<QListWidget*>(Tree().Widget(key));
    if (list == nullptr || hooks.list == nullptr) continue;
    // Surplus rows are removed from the end and the others reused, so unchanged rows stay
    // untouched. takeItem gives up ownership, hence the delete.
    const std::vector<std::string>& items = hooks.list->items;
    while (list->count() > static_cast<int>(items.size())) delete list->takeItem(list->count() - 1);
    for (size_t i = 0; i < items.size(); ++i) {
      // Read as Latin-1, one character per byte, unlike the UTF-8 of fromStdString.
      const QString text = QString::fromLatin1(items[i].data(), static_cast<int>(items[i].size()));
      if (static_cast<int>(i) < list->count()) {
        if (list->item(static_cast<int>(i))->text() != text) list->item(static_cast<int>(i))->setText(text);
      } else {
        list->addItem(text);
      }
    }
    // Done once the rows exist, so that a row just added can be selected. itemClicked is not sent
    // for it, so the click hook does not run.
    if (list->currentRow() != hooks.list->listIndex) list->setCurrentRow(hooks.list->listIndex);
  }
  const QSize size(FormWidth() / kTwips, FormHeight() / kTwips);
  qv::ui::ResizeOnScreen(*this, size);
}
