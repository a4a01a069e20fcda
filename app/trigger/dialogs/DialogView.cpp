/*
 * Shows a dialog's model as Qt widgets and turns the user's actions into events for the dialog's
 * code. MakeOwn chooses the widget for a control, ConnectOwn wires its signals, and ApplyOwn
 * writes the model's values into it. An action first updates the model where it carries a value,
 * then goes through Report, which runs the dialog's handler and shows the whole model again by
 * Sync. Signals that also fire on changes made by code are dropped while Refreshing() holds. A
 * handler may delete the view, so a QPointer is tested before the view is used again.
 */
#include "dialogs/DialogView.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>

#include "ScreenFit.h"
#include "CommonSlider.h"
#include "ControlRef.h"
#include "VirtualKeys.h"

namespace {

using qv::ui::ControlWidgetTree;
using Kind = DialogModel::Kind;
constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;

QRect Pixels(const DialogModel::Control& c) { return ControlWidgetTree::Pixels(c.left, c.top, c.width, c.height); }

}  // namespace

DialogView::DialogView(DialogModel& model, DialogEvents& events, ControlMaker makeControl)
    : FormView([] {}), m_model(model), m_events(events), m_makeControl(std::move(makeControl)) {
  // The dialog keeps the application's font.
  setFont(QFont());
  // Without tracking, Qt sends move events only while a button is held; mouseMoveEvent needs them
  // all to report the mouse over the bare form, under an empty name.
  setMouseTracking(true);
  // Buttons report their clicks through the controls' handlers.
  QPointer<DialogView> self(this);
  // The handler is registered under the base name and receives the array index, from which Key
  // rebuilds the element name. The model keeps these handlers and is only referenced here, so it
  // can outlive the view; the QPointer turns a late click into nothing.
  for (const std::string& element : m_model.Names()) {
    const DialogModel::Control& c = std::as_const(m_model)(element);
    if (c.kind != Kind::Button) continue;
    m_model.Controls().OnClick(c.name, [this, self, name = c.name](int index) {
      if (self) Report([&] { m_events.Click(SetupControls::Key(name, index)); });
    });
  }
  // Run from this constructor and not the base's, since virtual calls reach the overrides of this
  // class, and the model reference is set, only once FormView is constructed.
  Build(m_model.Controls());
  Sync();
}

QWidget* DialogView::WidgetOf(const std::string& element) const { return Control(element); }

// Null leaves the making to the form window. The widgets made here are given the parent, which
// owns them from then on.
QWidget* DialogView::MakeOwn(const SetupControls::Control& c, QWidget* parent, bool&) {
  switch (c.kind) {
    case Kind::Frame:
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::Option:
    case Kind::TextBox:
    case Kind::Slider:
    case Kind::VerticalSlider:
      return nullptr;  // the kind's widget
    case Kind::Label:
    case Kind::Image: {
      // An image is a QLabel as well, so that ApplyOwn can give it a pixmap; only a real label
      // wraps its text.
      auto* label = static_cast<QLabel*>(ControlWidgetTree::Make(Kind::Label, parent));
      label->setWordWrap(c.kind == Kind::Label);
      // A picture box that shows another image's picture takes the focus
      // when it is clicked, so that it can lose it again.
      if (c.kind == Kind::Image && !c.picture.empty()) label->setFocusPolicy(Qt::ClickFocus);
      return label;
    }
    case Kind::ComboBox: {
      auto* combo = new QComboBox(parent);
      // Being editable gives the combo box the line edit that ConnectOwn watches. NoInsert keeps
      // Enter from adding the typed text to the list, which would then differ from the model's
      // items and be refilled at the next Sync.
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      return combo;
    }
    case Kind::Line: {
      auto* line = new QFrame(parent);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      return line;
    }
    case Kind::Control: {
      // With no maker, or one that returns null, an empty widget takes the control's place, so the
      // rest of the form is built as usual.
      QWidget* widget = m_makeControl ? m_makeControl(c, parent) : nullptr;
      return widget != nullptr ? widget : new QWidget(parent);
    }
    default:
      return new QWidget(parent);
  }
}

// On return the view may no longer exist. The signal handlers therefore do nothing after their
// Report, and eventFilter checks its own QPointer before it goes on.
void DialogView::Report(const std::function<void()>& report) {
  // A handler may unload the form and delete this view with it.
  QPointer<DialogView> self(this);
  report();
  if (self) Sync();
}

// Returning false leaves the form window to make its own connections for the control, true means
// that the wiring is done here. A text box gets both: the textEdited connection below and the form
// window's.
bool DialogView::ConnectOwn(const SetupControls::Control& c, QWidget* widget) {
  // Buttons and text boxes the form window connects: a click runs the
  // button's handler, typing sets the text.
  const std::string element = SetupControls::Key(c.name, c.index);
  if (auto* box = qobject_cast<QLineEdit*>(widget); box != nullptr && c.kind == Kind::TextBox) {
    // Every change the operator makes, whatever made it, is the box's
    // Change for the dialog too, its text taken first (the showing after
    // the report writes the controls' texts).
    connect(box, &QLineEdit::textEdited, this, [this, element, name = c.name, index = c.index](const QString& text) {
      if (Refreshing()) return;
      Run([&] {
        m_model.Controls().SetText(name, index, text.toStdString());
        Report([&] { m_events.Change(element); });
      });
    });
  }
  if (c.kind == Kind::Button || c.kind == Kind::TextBox) return false;
  // clicked comes from the user's click and not from setChecked, so check boxes and option buttons
  // need no Refreshing() test.
  if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    connect(check, &QCheckBox::clicked, this, [this, element](bool on) {
      m_model(element).value = on ? 1 : 0;
      Report([&] { m_events.Click(element); });
    });
  } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
    connect(option, &QRadioButton::clicked, this, [this, element] {
      m_model(element).value = 1;
      Report([&] { m_events.Click(element); });
    });
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // currentIndexChanged also fires when ApplyOwn refills the list or sets the index, hence the
    // Refreshing() test. An index of -1 means that nothing is selected and is not reported as a
    // click.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, element, combo](int index) {
      if (Refreshing() || index < 0) return;
      m_model(element).listIndex = index;
      m_model(element).caption = combo->itemText(index).toStdString();
      Report([&] { m_events.Click(element); });
    });
    if (combo->lineEdit() != nullptr) {
      // The combo box holds the focus and hands its keys and focus events to
      // its text box directly, past the text box's filter: it is watched too.
      combo->installEventFilter(this);
      combo->lineEdit()->installEventFilter(this);
      // Files the line edit under the combo box's element name, so that KeyOf in eventFilter finds
      // it and its events are reported as the combo box's.
      Tree().AddPart(combo->lineEdit(), element);
      // Typing changes only the caption; listIndex keeps the last chosen entry. textEdited does
      // not fire for setEditText, so showing the model causes no Change.
      connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, element](const QString& text) {
        m_model(element).caption = text.toStdString();
        Run([&] { Report([&] { m_events.Change(element); }); });
      });
    }
  } else if (auto* slider = qobject_cast<qv::ui::CommonSlider*>(widget)) {
    // Shared by all the slider's signals: the value is stored before the event, so the handler
    // reads the new position. Each connection holds its own copy of this closure.
    const auto report = [this, element, slider](const char* event, int key, int shift) {
      if (Refreshing()) return;
      m_model(element).value = slider->Value();
      Report([&] { m_events.SliderEvent(element, event, key, shift); });
    };
    connect(slider, &qv::ui::CommonSlider::KeyDown, this, [report](int k, int s) { report("KeyDown", k, s); });
    connect(slider, &qv::ui::CommonSlider::KeyUp, this, [report](int k, int s) { report("KeyUp", k, s); });
    connect(slider, &qv::ui::CommonSlider::MouseDown, this,
            [report](int b, int s, double, double) { report("MouseDown", b, s); });
    connect(slider, &qv::ui::CommonSlider::MouseUp, this,
            [report](int b, int s, double, double) { report("MouseUp", b, s); });
    connect(slider, &qv::ui::CommonSlider::Scroll, this, [report] { report("Scroll", 0, 0); });
    connect(slider, &qv::ui::CommonSlider::Change, this, [report] { report("Change", 0, 0); });
  } else if (qobject_cast<QGroupBox*>(widget) != nullptr || c.kind == Kind::Image) {
    // Tracking lets moves arrive with no button held; the filter then reports them with the
    // element's name.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
  }
  return true;
}

bool DialogView::eventFilter(QObject* watched, QEvent* event) {
  const std::string* key = Tree().KeyOf(watched);
  if (key == nullptr) return QWidget::eventFilter(watched, event);
  // Copied, because a handler that unloads the form can destroy the string that key points to.
  const std::string element = *key;
  QPointer<DialogView> self(this);
  // Of the combo box's own events only keys and focus changes are reported; the others go on
  // untouched.
  if (auto* combo = qobject_cast<QComboBox*>(watched); combo != nullptr && combo->lineEdit() != nullptr) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::FocusOut)
      return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::KeyPress: {
      // Every typed character goes through the dialog's key handler, those
      // beyond ASCII too, so that a box that takes only digits refuses them.
      int16_t ascii = qv::ui::KeyAscii(*static_cast<QKeyEvent*>(event));
      // A code of 0 before the report means that the key has no character, and the event goes on
      // unreported. A code of 0 after it means that the handler refused the key: with 120
      // characters in the info text box an "A" arrives as 65, comes back as 0, and returning true
      // keeps it from the box. Any other code lets the original event through unchanged.
      if (ascii == 0) break;
      Report([&] { m_events.KeyPress(element, ascii); });
      if (!self || ascii == 0) return true;
      break;
    }
    case QEvent::FocusIn:
      RunFocus(*event, [this, element] { Report([&] { m_events.GotFocus(element); }); });
      // With the view gone its child widgets are gone too, so the event must not travel on to the
      // watched one.
      if (!self) return true;
      break;
    case QEvent::FocusOut:
      RunFocus(*event, [this, element] { Report([&] { m_events.LostFocus(element); }); });
      if (!self) return true;
      break;
    case QEvent::MouseMove:
      Report([&] { m_events.MouseMove(element); });
      if (!self) return true;
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int button = qv::ui::MouseButtonCode(mouse->button());
      const int shift = qv::ui::ShiftState(mouse->modifiers());
      if (event->type() == QEvent::MouseButtonPress)
        Report([&] { m_events.MouseDown(element, button, shift); });
      else
        Report([&] { m_events.MouseUp(element, button, shift); });
      if (!self) return true;
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void DialogView::mouseMoveEvent(QMouseEvent* event) {
  Report([&] { m_events.MouseMove({}); });
  QWidget::mouseMoveEvent(event);
}

// Reports nothing to the dialog's code, so closing the window by itself runs none of the dialog's
// handlers.
void DialogView::closeEvent(QCloseEvent* event) { QWidget::closeEvent(event); }

uint32_t DialogView::Shown(Kind kind) {
  // Every control's visibility and enabled state; its place, a slider's
  // range and value, a combo box and a picture are shown by ApplyOwn.
  uint32_t shown = SetupControls::P_VISIBLE | SetupControls::P_ENABLED;
  switch (kind) {
    case Kind::Frame:
    case Kind::Label:
    case Kind::Button:
    case Kind::TextBox:
      return shown | SetupControls::P_CAPTION;
    case Kind::CheckBox:
    case Kind::Option:
      return shown | SetupControls::P_CAPTION | SetupControls::P_VALUE;
    // A combo box falls here although it has a caption: its text has to be written after its list
    // and index, which ApplyOwn does.
    default:
      return shown;
  }
}

void DialogView::Sync() {
  // Writable access marks a control as changed in every property; the assignment narrows that to
  // the mask for its kind. The kind is read through the const overload, which marks nothing.
  for (const std::string& element : m_model.Names()) m_model(element).dirty = Shown(std::as_const(m_model)(element).kind);
  Refresh();
}

// Runs on every Sync, thus after each reported action, so geometry, pictures and combo boxes are
// written only where they differ from the model.
void DialogView::ApplyOwn(const SetupControls::Control& c, QWidget* w) {
  if (w->geometry() != Pixels(c)) w->setGeometry(Pixels(c));
  if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && c.kind == Kind::Image && !c.picture.empty()) {
    // A picture box shows the picture of the image it names.
    auto* image = qobject_cast<QLabel*>(WidgetOf(c.picture));
    const QPixmap picture = image != nullptr ? image->pixmap() : QPixmap();
    // Equal cache keys mean the same pixmap, without comparing pixels. If the named image is not
    // there, the empty pixmap clears the label.
    if (label->pixmap().cacheKey() != picture.cacheKey()) label->setPixmap(picture);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStringList items;
    for (const auto& item : c.items) items << QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    // List, index and text must be set in this order, since clear() drops the selection and
    // setCurrentIndex overwrites the text. With items 10 and 20, listIndex 1 and caption 25, the
    // index step shows 20 and the last step restores 25. Skipping equal text also keeps the cursor
    // in place while the user types.
    if (shown != items) {
      combo->clear();
      combo->addItems(items);
    }
    if (combo->currentIndex() != c.listIndex) combo->setCurrentIndex(c.listIndex);
    if (combo->currentText().toStdString() != c.caption) combo->setEditText(QString::fromStdString(c.caption));
  } else if (auto* edit = qobject_cast<QLineEdit*>(w); edit != nullptr && c.selStart >= 0) {
    // A start past the end is moved to it: 10 in a text of 4 characters becomes 4.
    const int start = std::min(c.selStart, static_cast<int32_t>(edit->text().size()));
    if (c.selLength > 0)
      edit->setSelection(start, c.selLength);
    else
      edit->setCursorPosition(start);
    // The request is used once; left in place it would move the cursor back at every Sync.
    m_model(SetupControls::Key(c.name, c.index)).selStart = -1;
  } else if (auto* slider = qobject_cast<qv::ui::CommonSlider*>(w)) {
    ControlWidgetTree::SetSlider(*slider, c.min, c.max, c.smallChange, c.largeChange, c.value);
  }
}

void DialogView::AfterRefresh() {
  // Also runs when only the old title is set, so emptying the model's caption clears it.
  if (!m_model.caption.empty() || !windowTitle().isEmpty()) setWindowTitle(QString::fromStdString(m_model.caption));
  // Whole pixels, rounded down: 6600 by 2200 twips at 15 per pixel give 440 by 146.
  const QSize size(m_model.width / kTwips, m_model.height / kTwips);
  qv::ui::ResizeOnScreen(*this, size);
}
