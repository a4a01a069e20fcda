#include "CameraSetupView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "AppState.h"
#include "CommonSlider.h"
#include "ControlRef.h"
#include "SelectionControls.h"
#include "SetupControlWidgets.h"
#include "VirtualKeys.h"
#include "forms/MessageBox.h"
#include "vb/VbError.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;
using Kind = SetupControls::Kind;

using qv::ui::ControlWidgetTree;

Qt::CursorShape Cursor(int16_t pointer) {
  switch (pointer) {
    case 6:
      return Qt::SizeBDiagCursor;
    case 7:
      return Qt::SizeVerCursor;
    case 8:
      return Qt::SizeFDiagCursor;
    case 9:
      return Qt::SizeHorCursor;
    case 15:
      return Qt::SizeAllCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// The sensor drawing: the area around the sensor in light blue, the sensor
// white, 5 pixels in from every side.
class PreviewBox : public QFrame {
 public:
  explicit PreviewBox(QWidget* parent) : QFrame(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 255));
    painter.fillRect(QRect(5, 5, std::max(width() - 11, 0), std::max(height() - 11, 0)), Qt::white);
  }
};

// The window rectangle: its border only.
class ShapeBox : public QWidget {
 public:
  explicit ShapeBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  QColor border = Qt::black;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(border);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

CameraSetupView::CameraSetupView(Form& form, std::function<void()> unloadLater)
    : m_unloadLater(std::move(unloadLater)) {
  CameraSetupHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { m_unloadLater(); };
  hooks.visible = [this] { return isVisible(); };
  m_model = std::make_unique<CameraSetup>(form, hooks);
  UseDialogFont(*this);
  Build();
  Refresh();
}

CameraSetupView::~CameraSetupView() = default;

QWidget* CameraSetupView::Control(const std::string& name, int index) const {
  return m_tree.Widget(SetupControls::Key(name, index));
}

void CameraSetupView::Build() {
  const SetupControls& c = m_model->c;
  for (const std::string& key : c.Keys()) {
    const SetupControls::Control& control = c.ByKey(key);
    QWidget* parent = m_tree.Container(control.parent);
    QWidget* widget = nullptr;
    if (control.kind == Kind::PictureBox && control.name == "Preview")
      widget = new PreviewBox(parent);
    else if (control.kind == Kind::Shape)
      widget = new ShapeBox(parent);
    else
      widget = ControlWidgetTree::Make(SetupControlWidgets::WidgetKind(control.kind), parent);
    m_tree.Add(key, widget, QString::fromStdString(control.name), control.index);
    Connect(control, widget);
  }
}

void CameraSetupView::Run(const std::function<void()>& handler) {
  RunHandler(handler, [this] { Refresh(); });
  // What the handler changed shows at once (the operator's next key sees it).
  Refresh();
}

void CameraSetupView::Connect(const SetupControls::Control& control, QWidget* widget) {
  const std::string name = control.name;
  const int index = control.index;
  const std::string key = SetupControls::Key(name, index);
  switch (control.kind) {
    case Kind::Button:
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
              [this, name, index] { Run([&] { m_model->c.Press(name, index); }); });
      break;
    case Kind::CheckBox:
      connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, this, [this, name, index](bool checked) {
        Run([&] { m_model->c.SetValue(name, index, checked ? 1 : 0); });
      });
      break;
    case Kind::Option:
      connect(static_cast<QRadioButton*>(widget), &QRadioButton::clicked, this, [this, name, index, key] {
        Run([&] { m_model->c.Select(name, index); });
        // A click on the selected option leaves it selected.
        if (auto* option = qobject_cast<QRadioButton*>(Control(name, index)))
          option->setChecked(m_model->c.ByKey(key).value != 0);
      });
      break;
    case Kind::TextBox:
      connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, this, [this, name, index](const QString& text) {
        Run([&] { m_model->c.SetText(name, index, text.toStdString()); });
      });
      widget->installEventFilter(this);
      break;
    case Kind::Slider: {
      auto* slider = static_cast<qv::ui::CommonSlider*>(widget);
      connect(slider, &qv::ui::CommonSlider::Change, this, [this, slider, name, index] {
        if (m_refreshing) return;
        Run([&] { m_model->c.SetValue(name, index, slider->Value()); });
      });
      connect(slider, &qv::ui::CommonSlider::KeyDown, this, [this, name, index](int code, int shift) {
        Run([&] { m_model->c.KeyDown(name, index, static_cast<int16_t>(code), static_cast<int16_t>(shift)); });
      });
      break;
    }
    case Kind::PictureBox:
      if (m_model->c.HasMouseHandler(name)) {
        widget->installEventFilter(this);
        widget->setMouseTracking(true);
      }
      break;
    default:
      break;
  }
}

bool CameraSetupView::MouseEvent(const SetupControls::Control& control, QWidget* widget, QEvent* event) {
  using Event = SetupControls::MouseEvent;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPointF at = mouse->position();
  int16_t button = 0;
  const Qt::MouseButtons buttons = event->type() == QEvent::MouseMove ? mouse->buttons() : mouse->button();
  if (buttons & Qt::LeftButton) button |= 1;
  if (buttons & Qt::RightButton) button |= 2;
  if (buttons & Qt::MiddleButton) button |= 4;
  int16_t shift = 0;
  if (mouse->modifiers() & Qt::ShiftModifier) shift |= 1;
  if (mouse->modifiers() & Qt::ControlModifier) shift |= 2;
  if (mouse->modifiers() & Qt::AltModifier) shift |= 4;
  const Event kind = event->type() == QEvent::MouseButtonPress  ? Event::Down
                     : event->type() == QEvent::MouseMove       ? Event::Move
                                                                : Event::Up;
  if (control.name == "DragRect") {
    if (kind != Event::Down) return false;
    // The drag goes on through the preview, which holds the mouse while the
    // handles are hidden; positions stay in the handle's own pixels.
    m_handleDrag = control.index;
    Run([&] { m_model->c.Mouse("DragRect", control.index, kind, button, shift, at.x(), at.y()); });
    if (QWidget* preview = Control("Preview")) preview->grabMouse();
    return true;
  }
  if (m_handleDrag >= 0) {
    const int index = m_handleDrag;
    const SetupControls::Control& handle = m_model->c("DragRect", index);
    const double x = at.x() - handle.left / kTwips, y = at.y() - handle.top / kTwips;
    if (kind == Event::Up) {
      m_handleDrag = -1;
      widget->releaseMouse();
    }
    if (kind != Event::Down) Run([&] { m_model->c.Mouse("DragRect", index, kind, button, shift, x, y); });
    return true;
  }
  Run([&] { m_model->c.Mouse(control.name, control.index, kind, button, shift, at.x(), at.y()); });
  return true;
}

bool CameraSetupView::eventFilter(QObject* watched, QEvent* event) {
  const std::string* key = m_tree.KeyOf(watched);
  if (key != nullptr && !m_refreshing) {
    const SetupControls::Control& control = m_model->c.ByKey(*key);
    if (control.kind == Kind::PictureBox &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::MouseButtonRelease)) {
      return MouseEvent(control, static_cast<QWidget*>(watched), event);
    }
    if (event->type() == QEvent::KeyPress) {
      const int16_t ascii = qv::ui::KeyAscii(*static_cast<QKeyEvent*>(event));
      if (ascii != 0) {
        int16_t result = ascii;
        Run([&] { result = m_model->c.KeyPress(control.name, control.index, ascii); });
        if (result == 0) return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      Run([&] { m_model->c.LostFocus(control.name, control.index); });
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CameraSetupView::Apply(const SetupControls::Control& control, QWidget* widget) {
  const uint32_t dirty = control.dirty;
  qv::ui::ControlRef ref(widget);
  SetupControlWidgets::ShowCommon(control, widget);
  if (dirty & SetupControls::P_HELP) ref.SetHelpContextID(static_cast<uint32_t>(control.helpContextId));
  if (dirty & SetupControls::P_WHATS_THIS) ref.SetWhatsThisHelpID(static_cast<uint32_t>(control.whatsThisHelpId));
  if (dirty & SetupControls::P_COLOURS) {
    if (auto* shape = dynamic_cast<ShapeBox*>(widget)) {
      shape->border = ControlWidgetTree::Colour(control.borderColor);
      shape->update();
    } else {
      SetupControlWidgets::ShowColours(control, widget);
    }
  }
  if (dirty & SetupControls::P_BORDER) {
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
      box->setStyleSheet(control.borderStyle == 0 ? "QGroupBox { border: none; margin-top: 0px; }" : QString());
    } else if (auto* frame = qobject_cast<QFrame*>(widget)) {
      if (control.kind == Kind::PictureBox && control.name != "Preview")
        frame->setFrameShape(control.borderStyle == 0 ? QFrame::NoFrame : QFrame::NoFrame);
    }
  }
  if (dirty & SetupControls::P_MOUSE_POINTER) widget->setCursor(Cursor(control.mousePointer));
}

void CameraSetupView::Refresh() {
  if (m_refreshing) return;
  m_refreshing = true;
  CameraSetup& m = *m_model;
  for (const std::string& key : m.c.Keys()) {
    const SetupControls::Control& control = m.c.ByKey(key);
    if (control.dirty == 0) continue;
    if (QWidget* widget = m_tree.Widget(key)) Apply(control, widget);
  }
  m.c.ClearDirty();
  qv::ui::ControlRef(this).SetHelpContextID(static_cast<uint32_t>(m.helpContextId));
  // The window: the dialog's width, the height down to its lowest control.
  int32_t bottom = 0;
  for (const std::string& key : m.c.Keys()) {
    const SetupControls::Control& control = m.c.ByKey(key);
    if (control.parent.empty() && control.visible) bottom = std::max(bottom, control.top + control.height);
  }
  const int width = std::max(m.formWidth, 9960) / kTwips;
  const QSize size(width, (bottom + 240) / kTwips);
  if (this->size() != size) resize(size);
  m_refreshing = false;
}

void CameraSetupView::closeEvent(QCloseEvent* event) {
  event->ignore();
  m_unloadLater();
}
