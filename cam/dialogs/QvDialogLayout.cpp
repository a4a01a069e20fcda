/*
 * Moves a dialog's controls by edge rules: Init records where each control and the reference
 * stood, and Reposition computes new rectangles from those records and the present client size.
 * Since it starts from the records and not from its last result, rounding does not add up over
 * many resizes. Rows are worked in table order, because a rule may lean on a control placed before
 * it. Overlaps are settled next, and only then do widgets move.
 */
#include "QvDialogLayout.h"

#include <QWidget>
#include <algorithm>

namespace {

using Rect = QvDialogLayout::Rect;

int32_t EdgeOf(const Rect& r, int32_t edge) {
  switch (edge) {
    case QvDialogLayout::EDGE_LEFT:
      return r.left;
    case QvDialogLayout::EDGE_TOP:
      return r.top;
    case QvDialogLayout::EDGE_RIGHT:
      return r.right;
    case QvDialogLayout::EDGE_BOTTOM:
      return r.bottom;
    case QvDialogLayout::EDGE_CENTER_X:
      return (r.left + r.right) / 2;
    case QvDialogLayout::EDGE_CENTER_Y:
      return (r.top + r.bottom) / 2;
    default:
      return 0;
  }
}

// The size that goes with an edge: the width for the horizontal edges.
int32_t SizeFor(const Rect& r, int32_t edge) {
  const bool horizontal =
      edge == QvDialogLayout::EDGE_LEFT || edge == QvDialogLayout::EDGE_RIGHT || edge == QvDialogLayout::EDGE_CENTER_X;
  return horizontal ? r.right - r.left : r.bottom - r.top;
}

// Strict comparisons let rectangles touch: right 50 against left 50 is no overlap. An empty
// rectangle intersects nothing, so a collapsed control cannot collapse a later one.
bool Intersect(const Rect& a, const Rect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

QvDialogLayout::Rect QvDialogLayout::FromQRect(const QRect& rect) {
  // QRect::right() is left + width - 1, so the exclusive edge is built from the width: left 10 and
  // width 50 give 60, not 59.
  return Rect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect QvDialogLayout::ToQRect(const Rect& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void QvDialogLayout::Clear() {
  items_.clear();
  placements_.clear();
  placementCount_ = 0;
}

QWidget* QvDialogLayout::Control(int32_t id) const {
  if (parent_ == nullptr) return nullptr;
  if (id == 0) return parent_;
  return parent_->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QvDialogLayout::Rect QvDialogLayout::ClientRect() const {
  return parent_ != nullptr ? FromQRect(parent_->rect()) : Rect{};
}

void QvDialogLayout::Init(QWidget* parent, const QRect* reference, const QvLayoutRule* rules, int32_t count) {
  Clear();
  parent_ = parent;
  items_.reserve(static_cast<size_t>(std::max(count, 0)));
  reference_ = reference != nullptr ? FromQRect(*reference) : ClientRect();
  for (int32_t i = 0; i < count; ++i) {
    Item item;
    item.rule = &rules[i];
    QWidget* control = Control(rules[i].control);
    if (rules[i].control == 0) {
      item.initial = ClientRect();
    } else if (control != nullptr) {
      item.initial = FromQRect(control->geometry());
    }
    items_.push_back(item);
  }
}

int32_t QvDialogLayout::Place(const Item& item, Placed& placing, int32_t edge, const QvEdgeRule& rule) const {
  const int32_t p = EdgeOf(item.initial, edge);
  Rect initialReference = reference_;
  Rect currentReference = ClientRect();
  if (rule.reference != 0) {
    initialReference = Rect{};
    currentReference = Rect{};
    for (const Item& other : items_) {
      if (other.rule->control == rule.reference) {
        initialReference = other.initial;
        break;
      }
    }
    // placementCount_ includes the row being placed, so a rule may refer to its own control's
    // edges set so far; a control further down has no rectangle yet and counts as empty, with its
    // edges at 0.
    for (int32_t i = 0; i < placementCount_; ++i) {
      const Placed& placed = placements_[static_cast<size_t>(i)];
      if (placed.control == rule.reference) {
        currentReference = placed.rect;
        break;
      }
    }
  }
  switch (rule.mode) {
    case LAYOUT_OFFSET:
      // A left edge at 54 in a dialog 340 wide lies 116 left of the centre 170; at width 500 the
      // centre is 250 and the edge goes to 134.
      return EdgeOf(currentReference, rule.edge) + (p - EdgeOf(initialReference, rule.edge));
    case LAYOUT_PROPORTIONAL: {
      // The floor of 1 avoids a division by zero for an empty reference. Multiplying first keeps
      // the precision: an edge 50 into a width of 200 lands at 50 * 300 / 200 = 75 when the width
      // grows to 300.
      const int32_t initialSize = std::max(SizeFor(initialReference, edge), 1);
      return (p - EdgeOf(initialReference, rule.edge)) * SizeFor(currentReference, edge) / initialSize +
             EdgeOf(currentReference, rule.edge);
    }
    case LAYOUT_KEEP_WIDTH:
      // Needs the left edge already placed, which is why Reposition does left before right and top
      // before bottom.
      return placing.rect.left + (item.initial.right - item.initial.left);
    case LAYOUT_KEEP_HEIGHT:
      return placing.rect.top + (item.initial.bottom - item.initial.top);
    default:
      return 0;
  }
}

void QvDialogLayout::Reposition() {
  placements_.assign(items_.size(), Placed{});
  placementCount_ = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    Placed& placing = placements_[i];
    placing.control = item.rule->control;
    placementCount_ = static_cast<int32_t>(i) + 1;
    placing.rect.left = Place(item, placing, EDGE_LEFT, item.rule->left);
    placing.rect.top = Place(item, placing, EDGE_TOP, item.rule->top);
    placing.rect.right = Place(item, placing, EDGE_RIGHT, item.rule->right);
    placing.rect.bottom = Place(item, placing, EDGE_BOTTOM, item.rule->bottom);
    const QWidget* control = Control(item.rule->control);
    placing.usable = control != nullptr && !control->isHidden() && !control->testAttribute(Qt::WA_Disabled);
  }
  for (size_t i = 0; i < placements_.size(); ++i) {
    Placed& placed = placements_[i];
    if (!placed.usable) continue;
    // The earlier row wins. Hidden or disabled controls neither give way nor push others out, yet
    // they are still placed.
    for (size_t j = 0; j < i; ++j) {
      if (placements_[j].usable && Intersect(placed.rect, placements_[j].rect)) {
        placed.covered = true;
        placed.rect = Rect{};
        break;
      }
    }
  }
  for (const Placed& placed : placements_) {
    if (placed.control == 0) continue;
    if (QWidget* control = Control(placed.control)) control->setGeometry(ToQRect(placed.rect));
  }
}

QvDialogLayout::Rect QvDialogLayout::Placement(int32_t control) const {
  for (const Placed& placed : placements_) {
    if (placed.control == control) return placed.rect;
  }
  return Rect{};
}
