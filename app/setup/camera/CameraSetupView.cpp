/*
 * Shows a CameraSetup model as a Qt window and passes mouse input back to it. The constructor
 * gives the model its callbacks, builds widgets from its control tree and refreshes; later changes
 * in the model arrive through the same Refresh. A handle drag spans several mouse events, so
 * m_handleDrag carries the handle's index from press to release. The model's positions are twips
 * and are divided by kTwips where pixels are needed.
 */
#include "CameraSetupView.h"

#include <QFrame>
#include <QGroupBox>
#include <QPainter>

#include "ScreenFit.h"
#include "ControlRef.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;
using Kind = SetupControls::Kind;

using qv::ui::ControlWidgetTree;

// Pointer numbers without a case of their own, 0 among them, give the plain arrow.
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
    // The size stops at 0, so a box under 11 pixels gets no white area rather than a negative one.
    painter.fillRect(QRect(5, 5, std::max(width() - 11, 0), std::max(height() - 11, 0)), Qt::white);
  }
};

// The window rectangle: its border only.
class ShapeBox : public QWidget {
 public:
  // Mouse events pass through the rectangle to the widget beneath, so the outline does not block
  // the drawing.
  explicit ShapeBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  QColor border = Qt::black;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(border);
    // Qt draws an outline one pixel larger than the given rectangle, so a 100 by 50 widget takes
    // 99 by 49; otherwise its right and bottom lines would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

CameraSetupView::CameraSetupView(Form& form, std::function<void()> unloadLater) : FormView(std::move(unloadLater)) {
  CameraSetupHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  hooks.visible = [this] { return isVisible(); };
  // The model has to exist before Build, which works from its control tree.
  m_model = std::make_unique<CameraSetup>(form, hooks);
  Build(m_model->c);
  Refresh();
}

CameraSetupView::~CameraSetupView() = default;

QWidget* CameraSetupView::MakeOwn(const SetupControls::Control& control, QWidget* parent, bool&) {
  if (control.kind == Kind::PictureBox && control.name == "Preview") return new PreviewBox(parent);
  if (control.kind == Kind::Shape) return new ShapeBox(parent);
  return nullptr;
}

bool CameraSetupView::MouseEvent(const SetupControls::Control& control, QWidget* widget, QEvent* event) {
  using Event = SetupControls::MouseEvent;
  const Mouse m = MouseOf(event);
  if (control.name == "DragRect") {
    if (m.kind != Event::Down) return false;
    // The drag goes on through the preview, which holds the mouse while the
    // handles are hidden; positions stay in the handle's own pixels.
    m_handleDrag = control.index;
    Run([&] { m_model->c.Mouse("DragRect", control.index, m.kind, m.button, m.shift, m.at.x(), m.at.y()); });
    if (QWidget* preview = Control("Preview")) preview->grabMouse();
    return true;
  }
  if (m_handleDrag >= 0) {
    const int index = m_handleDrag;
    // The grabbed events count from the preview's corner, so the handle's position is taken off:
    // preview x 55 with the handle at 40 gives 15. The position is read again for each event
    // because the handle may have moved since the last one.
    const SetupControls::Control& handle = m_model->c("DragRect", index);
    const double x = m.at.x() - handle.left / kTwips, y = m.at.y() - handle.top / kTwips;
    if (m.kind == Event::Up) {
      // Cleared before the model's handler runs, so a mouse event raised from inside it no longer
      // counts as part of the drag.
      m_handleDrag = -1;
      widget->releaseMouse();
    }
    // A further press during the drag is swallowed: the model sees one press, the moves and one
    // release.
    if (m.kind != Event::Down) Run([&] { m_model->c.Mouse("DragRect", index, m.kind, m.button, m.shift, x, y); });
    return true;
  }
  return FormView::MouseEvent(control, widget, event);
}

bool CameraSetupView::ColoursOwn(const SetupControls::Control& control, QWidget* widget) {
  auto* shape = dynamic_cast<ShapeBox*>(widget);
  if (shape == nullptr) return false;
  shape->border = ControlWidgetTree::Colour(control.borderColor);
  shape->update();
  return true;
}

void CameraSetupView::ApplyOwn(const SetupControls::Control& control, QWidget* widget) {
  const uint32_t dirty = control.dirty;
  qv::ui::ControlRef ref(widget);
  if (dirty & SetupControls::P_HELP) ref.SetHelpContextID(static_cast<uint32_t>(control.helpContextId));
  if (dirty & SetupControls::P_WHATS_THIS) ref.SetWhatsThisHelpID(static_cast<uint32_t>(control.whatsThisHelpId));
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

void CameraSetupView::AfterRefresh() {
  CameraSetup& m = *m_model;
  qv::ui::ControlRef(this).SetHelpContextID(static_cast<uint32_t>(m.helpContextId));
  // The window: the dialog's width, the height down to its lowest control.
  int32_t bottom = 0;
  for (const std::string& key : m.c.Keys()) {
    const SetupControls::Control& control = m.c.ByKey(key);
    // Only top-level controls count, as a nested one is placed relative to its container. Hidden
    // ones are left out, so the window shrinks when they disappear.
    if (control.parent.empty() && control.visible) bottom = std::max(bottom, control.top + control.height);
  }
  const int width = std::max(m.formWidth, 9960) / kTwips;
  const QSize size(width, (bottom + 240) / kTwips);
  qv::ui::ResizeOnScreen(*this, size);
}
