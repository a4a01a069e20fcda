#include "ScreenFit.h"

#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace qv::ui {

namespace {

const char* const kScrollName = "qv_form_scroll";

QScrollArea* ScrollOf(const QWidget& window) {
  return window.findChild<QScrollArea*>(kScrollName, Qt::FindDirectChildrenOnly);
}

// The scroll area over the whole window and its canvas, made on first need.
QScrollArea& MakeScroll(QWidget& window) {
  if (QScrollArea* scroll = ScrollOf(window)) return *scroll;
  auto* scroll = new QScrollArea(&window);
  scroll->setObjectName(kScrollName);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(false);
  // The form's own background shows through.
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  auto* canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("qv_form_canvas"));
  canvas->setAutoFillBackground(false);
  scroll->setWidget(canvas);
  scroll->show();
  return *scroll;
}

// The window's own controls go into the canvas, in their order (so that the
// focus passes them in the order it did) and at their places.
void MoveControlsInto(QWidget& window, QScrollArea& scroll) {
  QWidget* canvas = scroll.widget();
  const QObjectList children = window.children();
  for (QObject* child : children) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget == &scroll || widget->isWindow()) continue;
    const bool shown = !widget->isHidden();
    const QRect place = widget->geometry();
    widget->setParent(canvas);
    widget->setGeometry(place);
    if (shown) widget->show();
  }
}

}  // namespace

QSize SizeOnArea(QSize content, QSize frame, QSize area) {
  const int width = std::max(1, std::min(content.width(), area.width() - frame.width()));
  const int height = std::max(1, std::min(content.height(), area.height() - frame.height()));
  return {width, height};
}

QSize FrameExtra(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect inside = window.geometry();
  if (window.isVisible() && frame != inside) return frame.size() - inside.size();
  const QStyle* style = window.style();
  const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
  const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  return {2 * border, title + 2 * border};
}

void ResizeOnScreen(QWidget& window, QSize content) {
  if (content.width() <= 0 || content.height() <= 0) return;
  if (!window.isWindow()) {
    if (window.size() != content) window.resize(content);
    return;
  }
  const QScreen* screen = window.screen();
  const QSize area = screen != nullptr ? screen->availableGeometry().size() : content;
  const QSize frame = FrameExtra(window);
  QSize fitted = SizeOnArea(content, frame, area);
  if (fitted != content) {
    // A side cut gives the other side room for its scroll bar where the area
    // has it, so that the window scrolls along the cut side only.
    const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
    QSize room = content;
    if (fitted.height() < content.height()) room.rwidth() += bar;
    if (fitted.width() < content.width()) room.rheight() += bar;
    fitted = SizeOnArea(room, frame, area);
  }
  QScrollArea* scroll = ScrollOf(window);
  if (scroll == nullptr && fitted == content) {
    if (window.size() != content) window.resize(content);
    return;
  }
  // Once the content scrolls it stays in the canvas; the scroll bars show
  // only where the window is smaller than its content.
  if (scroll == nullptr) scroll = &MakeScroll(window);
  MoveControlsInto(window, *scroll);
  if (scroll->widget()->size() != content) scroll->widget()->resize(content);
  if (window.size() != fitted) window.resize(fitted);
  scroll->setGeometry(0, 0, fitted.width(), fitted.height());
}

QWidget* ScrollCanvas(const QWidget& window) {
  const QScrollArea* scroll = ScrollOf(window);
  return scroll != nullptr ? scroll->widget() : nullptr;
}

}  // namespace qv::ui
