/*
 * Turns keys, clicks beside the thumb, drags and wheel turns into calls of OwnMove, which sets the
 * value, emits Scroll and, for a finished move, Change. Values set by code arrive through
 * OnValueChanged instead, and the ownMove_ and clamping_ flags tell it which changes are not to be
 * reported there. Both paths share reported_, so one value is not announced twice in a row. Signal
 * handlers may delete the slider, so OwnMove and the key, press and release handlers hold a
 * QPointer to it across an emit.
 */
#include "CommonSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>

#include "ControlRef.h"
#include "VirtualKeys.h"

namespace qv::ui {

namespace {

// The platform's auto-repeat of a held page click.
constexpr int PAGE_REPEAT_FIRST_MS = 500;
constexpr int PAGE_REPEAT_NEXT_MS = 100;
constexpr int WHEEL_NOTCH = 120;

double Twips(double pixels) { return pixels * ControlRef::TWIPS_PER_PIXEL; }

}  // namespace

CommonSlider::CommonSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
  setFocusPolicy(Qt::StrongFocus);
  setRange(0, 10);
  setSingleStep(1);
  setPageStep(5);
  // Taken before valueChanged is connected, so Change is measured from the starting value.
  reported_ = value();
  pageRepeat_.setSingleShot(false);
  connect(&pageRepeat_, &QTimer::timeout, this, [this] {
    // The first timeout ends the long initial delay. The interval is set before paging because a
    // handler run by the page may delete the slider.
    pageRepeat_.setInterval(PAGE_REPEAT_NEXT_MS);
    PageTowardsPress();
  });
  connect(this, &QAbstractSlider::valueChanged, this, &CommonSlider::OnValueChanged);
}

void CommonSlider::SetValue(int v) { setValue(v); }

void CommonSlider::SetMin(int min) {
  // While this is set, OnValueChanged records a clamped value without emitting. With value 3, a
  // new Min of 5 makes both value and reported_ 5, and the next key press compares against 5.
  clamping_ = true;
  setMinimum(min);
  clamping_ = false;
  update();
}

void CommonSlider::SetMax(int max) {
  clamping_ = true;
  setMaximum(max);
  clamping_ = false;
  update();
}

void CommonSlider::SetSelStart(int start) {
  selStart_ = start;
  update();
}

void CommonSlider::SetSelLength(int length) {
  selLength_ = std::max(length, 0);
  update();
}

void CommonSlider::SetSelectRange(bool shown) {
  selectRange_ = shown;
  update();
}

// OwnMove reports its own changes after Scroll, so they are passed over here. Code that puts a
// dragged value back to the last reported one causes no Change either.
void CommonSlider::OnValueChanged(int v) {
  if (ownMove_) return;
  if (clamping_) {
    reported_ = v;
    return;
  }
  if (v == reported_) return;
  reported_ = v;
  emit Change();
}

void CommonSlider::ReportIfMoved() {
  if (value() == reported_) return;
  reported_ = value();
  emit Change();
}

void CommonSlider::OwnMove(int target, bool finished) {
  ownMove_ = true;
  setValue(std::clamp(target, minimum(), maximum()));
  // Cleared before Scroll, so that a value set by the handler is reported at once. From 4, Down
  // gives 5; if the Scroll handler sets 7, Change goes out for 7 and ReportIfMoved then finds
  // nothing new.
  ownMove_ = false;
  QPointer<CommonSlider> self(this);
  emit Scroll();
  if (self && finished) ReportIfMoved();
}

void CommonSlider::keyPressEvent(QKeyEvent* event) {
  const int code = VirtualKeyCode(*event);
  QPointer<CommonSlider> self(this);
  emit KeyDown(code, ShiftState(event->modifiers()));
  if (!self) return;
  // The value as the key-down handler left it.
  const int v = value();
  int target = v;
  switch (code) {
    case vk::UP:
    case vk::LEFT:
      target = v - singleStep();
      break;
    case vk::DOWN:
    case vk::RIGHT:
      target = v + singleStep();
      break;
    case vk::PRIOR:
      target = v - pageStep();
      break;
    case vk::NEXT:
      target = v + pageStep();
      break;
    case vk::HOME:
      target = minimum();
      break;
    case vk::END:
      target = maximum();
      break;
    default:
      // An ignored key travels on to the parent widget, which is how F1 gets to the form's
      // ContextHelp.
      event->ignore();
      return;
  }
  event->accept();
  OwnMove(target, true);
}

void CommonSlider::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats its key-down only.
  if (event->isAutoRepeat()) return;
  emit KeyUp(VirtualKeyCode(*event), ShiftState(event->modifiers()));
}

// Drawing and hit-testing both take their option from here, so they agree on the direction.
// QSlider itself would put a vertical slider's minimum at the bottom.
void CommonSlider::StyleOption(QStyleOptionSlider& option) const {
  initStyleOption(&option);
  // Min is on the left (right to left: on the right), and at the top.
  option.upsideDown = orientation() == Qt::Horizontal && layoutDirection() == Qt::RightToLeft;
  if (dragging_) {
    option.activeSubControls = QStyle::SC_SliderHandle;
    option.state |= QStyle::State_Sunken;
  }
}

// Span is the groove less the thumb, as far as the leading edge can travel. A groove of 100 pixels
// and a thumb of 10 give 90, so in a range of 0 to 10 the value 5 sits at pixel 45. It is 0 when
// the thumb does not fit.
CommonSlider::Track CommonSlider::TrackOf(const QStyleOptionSlider& option) const {
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect thumb = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  if (orientation() == Qt::Horizontal) return {groove.x(), std::max(groove.width() - thumb.width(), 0), thumb.width()};
  return {groove.y(), std::max(groove.height() - thumb.height(), 0), thumb.height()};
}

// Expects the pixel of the thumb's leading edge, not of the pointer; callers subtract their offset
// first. Pixels beyond the track give the value at that end.
int CommonSlider::ValueAt(int pixel) const {
  QStyleOptionSlider option;
  StyleOption(option);
  const Track track = TrackOf(option);
  return QStyle::sliderValueFromPosition(minimum(), maximum(), pixel - track.start, track.span, option.upsideDown);
}

QRect CommonSlider::ThumbRect() const {
  QStyleOptionSlider option;
  StyleOption(option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void CommonSlider::mousePressEvent(QMouseEvent* event) {
  QPointer<CommonSlider> self(this);
  const QPointF at = event->position();
  emit MouseDown(MouseButtonCode(event->button()), ShiftState(event->modifiers()), Twips(at.x()), Twips(at.y()));
  if (!self) return;
  event->accept();
  // Checked again here because the MouseDown handler may have disabled the slider.
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  const QPoint point = at.toPoint();
  const QRect thumb = ThumbRect();
  if (thumb.contains(point)) {
    dragging_ = true;
    // Keeps the grabbed spot of the thumb under the pointer. A press at 52 on a thumb starting at
    // 45 stores 7, and a move to 61 then asks for the value at 54.
    dragOffset_ = Along(point) - Along(thumb.topLeft());
    update();
    return;
  }
  QStyleOptionSlider option;
  StyleOption(option);
  // The value the thumb would have if centred on the click. When it equals the present value there
  // is nothing to page towards.
  const int clicked = ValueAt(Along(point) - TrackOf(option).thumb / 2);
  pageDirection_ = clicked < value() ? -1 : clicked > value() ? 1 : 0;
  if (pageDirection_ == 0) return;
  pressPoint_ = point;
  PageTowardsPress();
  // The first page may have deleted the slider, or ended the press through StopPressing, which
  // zeroes pageDirection_; the timer must not start then.
  if (self && pageDirection_ != 0) {
    pageRepeat_.setInterval(PAGE_REPEAT_FIRST_MS);
    pageRepeat_.start();
  }
}

void CommonSlider::PageTowardsPress() {
  // The thumb has reached the held point, or passed it.
  const QRect thumb = ThumbRect();
  const int thumbStart = Along(thumb.topLeft()), thumbEnd = Along(thumb.bottomRight());
  const int pressed = Along(pressPoint_);
  QStyleOptionSlider option;
  StyleOption(option);
  // Lower values lie at lower pixels unless upsideDown swaps them. Paging up to a press at 80, a
  // thumb at 45 to 54 moves on, but one that has jumped to 90 to 99 is past it and stops.
  const bool towardsLowPixels = (pageDirection_ < 0) != option.upsideDown;
  if (thumb.contains(pressPoint_) || (towardsLowPixels ? pressed > thumbEnd : pressed < thumbStart)) {
    StopPressing();
    return;
  }
  OwnMove(value() + pageDirection_ * pageStep(), true);
}

void CommonSlider::StopPressing() {
  pageRepeat_.stop();
  pageDirection_ = 0;
}

void CommonSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    event->ignore();
    return;
  }
  const int target = ValueAt(Along(event->position().toPoint()) - dragOffset_);
  // Scroll is sent only when the pointer reaches another value; Change waits for the release.
  if (target != value()) OwnMove(target, false);
}

void CommonSlider::mouseReleaseEvent(QMouseEvent* event) {
  QPointer<CommonSlider> self(this);
  if (event->button() == Qt::LeftButton) {
    StopPressing();
    if (dragging_) {
      // Cleared before Change goes out, so a handler that hides or disables the slider does not
      // end the drag a second time.
      dragging_ = false;
      update();
      ReportIfMoved();
      if (!self) return;
    }
  }
  const QPointF at = event->position();
  emit MouseUp(MouseButtonCode(event->button()), ShiftState(event->modifiers()), Twips(at.x()), Twips(at.y()));
}

void CommonSlider::wheelEvent(QWheelEvent* event) {
  event->accept();
  // Small turns add up until they make a notch. Three deltas of 50 reach 150, which moves one step
  // and leaves 30 for the next event; a horizontal delta counts only when there is no vertical
  // one.
  wheelRest_ += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  const int notches = wheelRest_ / WHEEL_NOTCH;
  if (notches == 0) return;
  wheelRest_ -= notches * WHEEL_NOTCH;
  // Turning away from the user moves towards Min, as the Up key does.
  OwnMove(value() - notches * singleStep(), true);
}

// Hiding ends a page repeat or drag as a release would, reporting a moved value, but without
// MouseUp.
void CommonSlider::hideEvent(QHideEvent* event) {
  StopPressing();
  if (dragging_) {
    dragging_ = false;
    ReportIfMoved();
  }
  QSlider::hideEvent(event);
}

void CommonSlider::changeEvent(QEvent* event) {
  // Also reached when a parent is disabled, since Qt passes that change on to its children.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    StopPressing();
    if (dragging_) {
      dragging_ = false;
      ReportIfMoved();
    }
  }
  QSlider::changeEvent(event);
}

void CommonSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionSlider option;
  StyleOption(option);
  // The groove bare: styles that fill it up to the thumb see the thumb at
  // Min, as the selection band is what the groove shows.
  QStyleOptionSlider groove = option;
  groove.subControls = QStyle::SC_SliderGroove;
  if (tickPosition() != QSlider::NoTicks) groove.subControls |= QStyle::SC_SliderTickmarks;
  groove.sliderPosition = groove.sliderValue = groove.upsideDown ? maximum() : minimum();
  style()->drawComplexControl(QStyle::CC_Slider, &groove, &painter, this);
  if (selectRange_ && maximum() > minimum()) {
    // The selection is stored unchecked against the range and cut to it only here: start 8 and
    // length 5 in a range of 0 to 10 draw 8 to 10.
    const int from = std::clamp(selStart_, minimum(), maximum());
    const int to = std::clamp(selStart_ + selLength_, minimum(), maximum());
    const Track track = TrackOf(option);
    // The pixel of the thumb's middle at a value, so the band's ends line up with the thumb's
    // centre.
    const auto place = [&](int v) {
      return track.start + track.thumb / 2 +
             QStyle::sliderPositionFromValue(minimum(), maximum(), v, track.span, option.upsideDown);
    };
    // Right to left, the higher value has the lower pixel, so the ends are sorted. An empty
    // selection still draws a band one pixel long.
    const int a = std::min(place(from), place(to)), b = std::max(place(from), place(to));
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect band = orientation() == Qt::Horizontal
                           ? QRect(a, groove.center().y() - 2, b - a + 1, 5)
                           : QRect(groove.center().x() - 2, a, 5, b - a + 1);
    painter.fillRect(band, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight));
  }
  // Drawn last so that the thumb lies over the band.
  option.subControls = QStyle::SC_SliderHandle;
  style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

}  // namespace qv::ui
