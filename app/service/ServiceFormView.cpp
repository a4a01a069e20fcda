/*
 * Builds Qt widgets for the controls of a SetupControls model and keeps both sides in step. User
 * input goes from a widget's signal through Run to the model, and Run hands Refresh on as the
 * follow-up that writes the changed properties back. Build has to come first, since Refresh does
 * nothing without a model, and it keeps a pointer, so the model must outlive the view's use of it.
 * While m_refreshing is set, slider changes, text box events and nested refreshes are ignored,
 * which stops the view from answering its own updates.
 */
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
#include "FormControls.h"
#include "SelectionControls.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;
using Kind = SetupControls::Kind;

// Red sits in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor Colour(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// With the top bit set the value names a system colour instead of holding red, green and blue, so
// it must not go through Colour.
bool SystemColour(uint32_t colour) { return (colour & 0x80000000u) != 0; }

}  // namespace

ServiceFormView::ServiceFormView(std::function<void()> unloadLater) : m_unloadLater(std::move(unloadLater)) {
  UseDialogFont(*this);
}

ServiceFormView::~ServiceFormView() = default;

// Gives null for a key without a widget. That includes timers, which Build keeps in m_timers.
QWidget* ServiceFormView::Control(const std::string& name, int index) const {
  auto it = m_widgets.find(SetupControls::Key(name, index));
  return it != m_widgets.end() ? it->second.data() : nullptr;
}

// A control's parent has to come before it in Keys(), because the parent is looked up among the
// widgets built so far; if it is not found, the control lands directly on the view. A key present
// in lists becomes a list widget whatever its kind says.
void ServiceFormView::Build(SetupControls& controls, std::map<std::string, ListHooks> lists) {
  m_controls = &controls;
  m_lists = std::move(lists);
  for (const std::string& key : controls.Keys()) {
    const SetupControls::Control& control = controls.ByKey(key);
    QWidget* parent = control.parent.empty() ? this : Control(control.parent);
    if (parent == nullptr) parent = this;
    QWidget* widget = nullptr;
    if (m_lists.count(key) != 0) {
      auto* list = new QListWidget(parent);
      widget = list;
    } else if (control.kind == Kind::Slider && control.name.rfind("pgb", 0) == 0) {
      widget = new QProgressBar(parent);  // a progress bar: a slider the code only sets
      static_cast<QProgressBar*>(widget)->setTextVisible(false);
    } else if (control.kind == Kind::Timer) {
      // A timer has no widget, so the loop skips the naming and connecting below. It is not
      // started here: Refresh does that from the control's enabled flag and value.
      auto* timer = new QTimer(this);
      const std::string name = control.name;
      connect(timer, &QTimer::timeout, this, [this, name] { Run([&] { m_controls->Press(name); }); });
      m_timers[key] = timer;
      continue;
    } else {
      switch (control.kind) {
        case Kind::Frame:
          widget = new QGroupBox(parent);
          break;
        case Kind::Label:
          widget = new QLabel(parent);
          break;
        case Kind::Button:
          widget = new QPushButton(parent);
          break;
        case Kind::CheckBox:
          widget = new QCheckBox(parent);
          break;
        case Kind::Option: {
          auto* option = new QRadioButton(parent);
          // Qt would otherwise refuse to uncheck the checked button of a group, and Apply could
          // not show an option the model has cleared.
          option->setAutoExclusive(false);
          widget = option;
          break;
        }
        case Kind::TextBox:
          widget = new QLineEdit(parent);
          break;
        case Kind::Slider:
          widget = new qv::ui::CommonSlider(Qt::Horizontal, parent);
          break;
        case Kind::ProgressBar: {
          auto* bar = new QProgressBar(parent);
          bar->setTextVisible(false);
          widget = bar;
          break;
        }
        default:
          widget = new QFrame(parent);
          break;
      }
    }
    qv::ui::NameControl(widget, QString::fromStdString(control.name),
                        control.index >= 0 ? std::optional<int>(control.index) : std::nullopt);
    // The two maps serve opposite directions: Refresh finds the widget by key, eventFilter finds
    // the key by widget.
    m_widgets[key] = widget;
    m_keys[widget] = key;
    Connect(control, widget);
  }
}

void ServiceFormView::Run(const std::function<void()>& handler) {
  RunHandler(handler, [this] { Refresh(); });
}

// The lambdas hold copies of name and index, as they outlive this call. For buttons and text boxes
// the signals chosen are clicked and textEdited, which setChecked and setText do not raise, so a
// refresh cannot run their handlers.
void ServiceFormView::Connect(const SetupControls::Control& control, QWidget* widget) {
  const std::string name = control.name;
  const int index = control.index;
  const std::string key = SetupControls::Key(name, index);
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    connect(list, &QListWidget::itemClicked, this, [this, key, list](QListWidgetItem* item) {
      const int row = list->row(item);
      ListHooks& hooks = m_lists[key];
      // Stored before the click hook runs, so the hook sees the new row and the next Refresh does
      // not move the selection back to the old one.
      if (hooks.list != nullptr) hooks.list->listIndex = row;
      if (hooks.click) Run([&] { hooks.click(row); });
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, key, list](QListWidgetItem* item) {
      const int row = list->row(item);
      ListHooks& hooks = m_lists[key];
      if (hooks.doubleClick) Run([&] { hooks.doubleClick(row); });
    });
    // The switch below casts by kind without checking, so a list widget must not reach it.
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
        // Drops a Change raised while Refresh writes to the slider; otherwise a value from the
        // model would come back as user input.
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

// Watches the text boxes. The !m_refreshing test matters because hiding or disabling the focused
// box in Apply makes Qt send FocusOut, and LostFocus must not run in the middle of a refresh.
bool ServiceFormView::eventFilter(QObject* watched, QEvent* event) {
  auto it = m_keys.find(watched);
  if (it != m_keys.end() && !m_refreshing && m_controls != nullptr) {
    const SetupControls::Control& control = m_controls->ByKey(it->second);
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Stays 0 for keys that give no KeyPress, such as arrows, which have no text, or characters
      // above 255. For example "A" gives 65, while the euro sign (8364) gives 0 and goes straight
      // to the edit.
      int16_t ascii = 0;
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ascii = 13;
      } else if (key->key() == Qt::Key_Backspace) {
        ascii = 8;
      } else if (!key->text().isEmpty() && key->text().at(0).unicode() < 256) {
        ascii = static_cast<int16_t>(key->text().at(0).unicode());
      }
      if (ascii != 0) {
        int16_t result = ascii;
        // Runs before the edit has handled the key, so the handler still sees the old text. A
        // result of 0 swallows the key.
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
  qv::ui::ControlRef ref(widget);
  if (dirty & SetupControls::P_GEOMETRY) {
    // Twips become whole pixels, rounded towards zero. A width or height below one pixel would
    // give 0 and is raised to 1.
    widget->setGeometry(control.left / kTwips, control.top / kTwips, std::max(control.width / kTwips, 1),
                        std::max(control.height / kTwips, 1));
  }
  if (dirty & SetupControls::P_CAPTION) {
    const QString text = QString::fromStdString(control.caption);
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
      box->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // setText moves the cursor to the end. When the user types in the middle of a text, the
      // model sends the same text back, and skipping it keeps the cursor in place.
      if (edit->text() != text) edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(text);
    }
  }
  if (dirty & (SetupControls::P_VALUE | SetupControls::P_RANGE)) {
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
      // The range goes first because a progress bar ignores a value outside its range: with 0 to
      // 100 still set, a value of 300 meant for 0 to 500 would be lost.
      bar->setRange(control.min, control.max);
      bar->setValue(control.value);
    } else if (auto* slider = qobject_cast<qv::ui::CommonSlider*>(widget)) {
      // The model may hold its ends reversed: min 100 and max 0 become a slider from 0 to 100.
      slider->SetMin(std::min(control.min, control.max));
      slider->SetMax(std::max(control.min, control.max));
      slider->SetSmallChange(control.smallChange);
      slider->SetLargeChange(control.largeChange);
      slider->SetValue(control.value);
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
      bar->setRange(std::min(control.min, control.max), std::max(control.min, control.max));
      bar->setValue(control.value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->isCheckable()) {
      button->setChecked(control.value != 0);
    }
  }
  if (dirty & SetupControls::P_VISIBLE) widget->setVisible(control.visible);
  if (dirty & SetupControls::P_ENABLED) widget->setEnabled(control.enabled);
  if (dirty & SetupControls::P_COLOURS) {
    QPalette palette = widget->palette();
    // Labels draw with WindowText, line edits with Text and buttons with ButtonText, so all three
    // roles are set.
    if (!SystemColour(control.foreColor)) {
      palette.setColor(QPalette::WindowText, Colour(control.foreColor));
      palette.setColor(QPalette::Text, Colour(control.foreColor));
      palette.setColor(QPalette::ButtonText, Colour(control.foreColor));
    } else {
      palette.setColor(QPalette::WindowText, QWidget::palette().color(QPalette::WindowText));
    }
    if (!SystemColour(control.backColor) && control.kind != Kind::Frame) {
      palette.setColor(QPalette::Window, Colour(control.backColor));
      palette.setColor(QPalette::Button, Colour(control.backColor));
      // Without this a child such as a label would not paint its own Window colour.
      widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
  }
  if (dirty & SetupControls::P_TAG) ref.SetTag(QString::fromStdString(control.tag));
  if (dirty & SetupControls::P_TOOLTIP) widget->setToolTip(QString::fromStdString(control.toolTip));
}

void ServiceFormView::Refresh() {
  if (m_refreshing || m_controls == nullptr) return;
  m_refreshing = true;
  for (const std::string& key : m_controls->Keys()) {
    const SetupControls::Control& control = m_controls->ByKey(key);
    if (control.dirty == 0) continue;
    // A timer's key finds no widget here, so its dirty bits are merely cleared; the timer loop
    // reads its state directly.
    if (QWidget* widget = m_widgets[key]) Apply(control, widget);
  }
  m_controls->ClearDirty();
  // Timers: Interval is the control's value (ms), Enabled runs it.
  for (auto& [key, timer] : m_timers) {
    const SetupControls::Control& control = m_controls->ByKey(key);
    if (timer.isNull()) continue;
    if (control.enabled && control.value > 0) {
      // start() on a running timer begins the interval again. If each refresh did so, a 1000 ms
      // timer refreshed every 200 ms would never fire.
      if (!timer->isActive() || timer->interval() != control.value) timer->start(control.value);
    } else if (timer->isActive()) {
      timer->stop();
    }
  }
  for (auto& [key, hooks] : m_lists) {
    auto* list = qobject_cast<QListWidget*>(m_widgets[key].data());
    if (list == nullptr || hooks.list == nullptr) continue;
    // Surplus rows are deleted from the end, then the rest are compared in place, so unchanged
    // rows are left alone. With 3 rows shown and 5 items, rows 0 to 2 are compared and 3 and 4
    // added. takeItem gives up ownership, hence the delete.
    const std::vector<std::string>& items = hooks.list->items;
    while (list->count() > static_cast<int>(items.size())) delete list->takeItem(list->count() - 1);
    for (size_t i = 0; i < items.size(); ++i) {
      // Each byte is one character here, unlike the captions, which are read as UTF-8.
      const QString text = QString::fromLatin1(items[i].data(), static_cast<int>(items[i].size()));
      if (static_cast<int>(i) < list->count()) {
        if (list->item(static_cast<int>(i))->text() != text) list->item(static_cast<int>(i))->setText(text);
      } else {
        list->addItem(text);
      }
    }
    // Setting the row from code raises no itemClicked, so the click hook does not run.
    if (list->currentRow() != hooks.list->listIndex) list->setCurrentRow(hooks.list->listIndex);
  }
  const QSize size(FormWidth() / kTwips, FormHeight() / kTwips);
  // The model's size wins: a window resized by hand returns to it at the next refresh.
  if (this->size() != size) resize(size);
  // Has to be reached on every path after the flag is set, or all later refreshes and slider
  // changes would be ignored.
  m_refreshing = false;
}

void ServiceFormView::closeEvent(QCloseEvent* event) {
  // Refusing the close keeps Qt from hiding the window; the unloading is left to the callback,
  // which must not be empty.
  event->ignore();
  m_unloadLater();
}
