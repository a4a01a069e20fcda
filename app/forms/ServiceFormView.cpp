#include "ServiceFormView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>

#include "CommonSlider.h"
#include "ControlRef.h"
#include "SelectionControls.h"
#include "SetupControlWidgets.h"
#include "VirtualKeys.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;
using Kind = SetupControls::Kind;

using qv::ui::ControlWidgetTree;

}  // namespace

ServiceFormView::ServiceFormView(std::function<void()> unloadLater) : m_unloadLater(std::move(unloadLater)) {
  UseDialogFont(*this);
}

ServiceFormView::~ServiceFormView() = default;

QWidget* ServiceFormView::Control(const std::string& name, int index) const {
  return m_tree.Widget(SetupControls::Key(name, index));
}

void ServiceFormView::Build(SetupControls& controls, std::map<std::string, ListHooks> lists) {
  m_controls = &controls;
  m_lists = std::move(lists);
  for (const std::string& key : controls.Keys()) {
    const SetupControls::Control& control = controls.ByKey(key);
    QWidget* parent = m_tree.Container(control.parent);
    QWidget* widget = nullptr;
    if (m_lists.count(key) != 0) {
      widget = new QListWidget(parent);
    } else if (control.kind == Kind::Timer) {
      auto* timer = new QTimer(this);
      const std::string name = control.name;
      connect(timer, &QTimer::timeout, this, [this, name] { Run([&] { m_controls->Press(name); }); });
      m_timers[key] = timer;
      continue;
    } else if (control.kind == Kind::ProgressBar ||
               (control.kind == Kind::Slider && control.name.rfind("pgb", 0) == 0)) {
      auto* bar = new QProgressBar(parent);  // a slider named "pgb..." is a bar the code only sets
      bar->setTextVisible(false);
      widget = bar;
    } else {
      widget = ControlWidgetTree::Make(SetupControlWidgets::WidgetKind(control.kind), parent);
      // A label taller than a line breaks its text at blanks, as the
      // platform's labels do.
      if (auto* label = qobject_cast<QLabel*>(widget)) label->setWordWrap(control.height > 400);
    }
    m_tree.Add(key, widget, QString::fromStdString(control.name), control.index);
    Connect(control, widget);
  }
}

void ServiceFormView::Run(const std::function<void()>& handler) {
  RunHandler(handler, [this] { Refresh(); });
}

void ServiceFormView::Connect(const SetupControls::Control& control, QWidget* widget) {
  const std::string name = control.name;
  const int index = control.index;
  const std::string key = SetupControls::Key(name, index);
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    connect(list, &QListWidget::itemClicked, this, [this, key, list](QListWidgetItem* item) {
      const int row = list->row(item);
      ListHooks& hooks = m_lists[key];
      if (hooks.list != nullptr) hooks.list->listIndex = row;
      if (hooks.click) Run([&] { hooks.click(row); });
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, key, list](QListWidgetItem* item) {
      const int row = list->row(item);
      ListHooks& hooks = m_lists[key];
      if (hooks.doubleClick) Run([&] { hooks.doubleClick(row); });
    });
    return;
  }
  switch (control.kind) {
    case Kind::Button:
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
              [this, name, index] { Run([&] { m_controls->Press(name, index); }); });
      break;
    case Kind::CheckBox:
      connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, this, [this, name, index](bool checked) {
        Run([&] { m_controls->SetValue(name, index, checked ? 1 : 0); });
      });
      break;
    case Kind::Option:
      connect(static_cast<QRadioButton*>(widget), &QRadioButton::clicked, this,
              [this, name, index] { Run([&] { m_controls->Select(name, index); }); });
      break;
    case Kind::TextBox:
      connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, this, [this, name, index](const QString& text) {
        Run([&] { m_controls->SetText(name, index, text.toStdString()); });
      });
      widget->installEventFilter(this);
      break;
    case Kind::Slider: {
      auto* slider = qobject_cast<qv::ui::CommonSlider*>(widget);
      if (slider == nullptr) break;  // a progress bar
      connect(slider, &qv::ui::CommonSlider::Change, this, [this, slider, name, index] {
        if (m_refreshing) return;
        Run([&] { m_controls->SetValue(name, index, slider->Value()); });
      });
      connect(slider, &qv::ui::CommonSlider::KeyDown, this, [this, name, index](int code, int shift) {
        Run([&] { m_controls->KeyDown(name, index, static_cast<int16_t>(code), static_cast<int16_t>(shift)); });
      });
      break;
    }
    default:
      break;
  }
}

bool ServiceFormView::eventFilter(QObject* watched, QEvent* event) {
  const std::string* key = m_tree.KeyOf(watched);
  if (key != nullptr && !m_refreshing && m_controls != nullptr) {
    const SetupControls::Control& control = m_controls->ByKey(*key);
    if (event->type() == QEvent::KeyPress) {
      const int16_t ascii = qv::ui::KeyAscii(*static_cast<QKeyEvent*>(event));
      if (ascii != 0) {
        int16_t result = ascii;
        Run([&] { result = m_controls->KeyPress(control.name, control.index, ascii); });
        if (result == 0) return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      Run([&] { m_controls->LostFocus(control.name, control.index); });
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ServiceFormView::Apply(const SetupControls::Control& control, QWidget* widget) {
  const uint32_t dirty = control.dirty;
  SetupControlWidgets::ShowCommon(control, widget);
  if (auto* bar = qobject_cast<QProgressBar*>(widget);
      bar != nullptr && (dirty & (SetupControls::P_VALUE | SetupControls::P_RANGE))) {
    bar->setRange(control.min, control.max);
    bar->setValue(control.value);
  }
  if (dirty & SetupControls::P_COLOURS) SetupControlWidgets::ShowColours(control, widget);
}

void ServiceFormView::Refresh() {
  if (m_refreshing || m_controls == nullptr) return;
  m_refreshing = true;
  for (const std::string& key : m_controls->Keys()) {
    const SetupControls::Control& control = m_controls->ByKey(key);
    if (control.dirty == 0) continue;
    if (QWidget* widget = m_tree.Widget(key)) Apply(control, widget);
  }
  m_controls->ClearDirty();
  // Timers: Interval is the control's value (ms), Enabled runs it.
  for (auto& [key, timer] : m_timers) {
    const SetupControls::Control& control = m_controls->ByKey(key);
    if (timer.isNull()) continue;
    if (control.enabled && control.value > 0) {
      if (!timer->isActive() || timer->interval() != control.value) timer->start(control.value);
    } else if (timer->isActive()) {
      timer->stop();
    }
  }
  for (auto& [key, hooks] : m_lists) {
    auto* list = qobject_cast<QListWidget*>(m_tree.Widget(key));
    if (list == nullptr || hooks.list == nullptr) continue;
    const std::vector<std::string>& items = hooks.list->items;
    while (list->count() > static_cast<int>(items.size())) delete list->takeItem(list->count() - 1);
    for (size_t i = 0; i < items.size(); ++i) {
      const QString text = QString::fromLatin1(items[i].data(), static_cast<int>(items[i].size()));
      if (static_cast<int>(i) < list->count()) {
        if (list->item(static_cast<int>(i))->text() != text) list->item(static_cast<int>(i))->setText(text);
      } else {
        list->addItem(text);
      }
    }
    if (list->currentRow() != hooks.list->listIndex) list->setCurrentRow(hooks.list->listIndex);
  }
  const QSize size(FormWidth() / kTwips, FormHeight() / kTwips);
  if (this->size() != size) resize(size);
  m_refreshing = false;
}

void ServiceFormView::closeEvent(QCloseEvent* event) {
  event->ignore();
  m_unloadLater();
}
