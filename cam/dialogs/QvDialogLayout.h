#pragma once

// Keeps a dialog's controls placed by a table of edge rules as the dialog is
// resized. Each row names a control (0: the dialog itself) and a rule for
// each of its left, top, right and bottom edges: an offset from an edge of
// the dialog or of a control placed earlier in the table, a proportional
// place between edges, or the control's own width or height kept. After
// placing, a visible, enabled control that would overlap an earlier one is
// collapsed to an empty rectangle rather than lie over it. Controls are found
// by their id as object name. Plain class; the dialog owns it and calls
// Reposition on every size change. UI thread only.

#include <QRect>
#include <cstdint>
#include <vector>

class QWidget;

struct QvEdgeRule {
  int32_t mode;       // LAYOUT_...
  int32_t reference;  // control id, 0 the dialog
  int32_t edge;       // EDGE_... of the reference
};

struct QvLayoutRule {
  int32_t control;  // 0 names the dialog
  QvEdgeRule left, top, right, bottom;
};
static_assert(sizeof(QvLayoutRule) == 52);

class QvDialogLayout {
 public:
  enum Edge : int32_t { EDGE_LEFT = 1, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM, EDGE_CENTER_X, EDGE_CENTER_Y };
  enum Mode : int32_t { LAYOUT_OFFSET = 1, LAYOUT_PROPORTIONAL, LAYOUT_KEEP_WIDTH, LAYOUT_KEEP_HEIGHT };

  // A rectangle as the rules see it: right and bottom exclusive.
  struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
  };

  QvDialogLayout() = default;
  ~QvDialogLayout() { Clear(); }
  QvDialogLayout(const QvDialogLayout&) = delete;
  QvDialogLayout& operator=(const QvDialogLayout&) = delete;

  // Remembers the rules (not copied: they must outlive the layout) and each
  // control's present rectangle; the reference rectangle is `reference`, or
  // the dialog's client rectangle when none is given.
  void Init(QWidget* parent, const QRect* reference, const QvLayoutRule* rules, int32_t count);
  // Places every control for the dialog's present size.
  void Reposition();
  void Clear();

  // The rectangle the last Reposition gave the control (empty when it was
  // collapsed); an empty one for a control not in the table.
  Rect Placement(int32_t control) const;

  static Rect FromQRect(const QRect& rect);
  static QRect ToQRect(const Rect& rect);

 private:
  struct Item {
    Rect initial;
    const QvLayoutRule* rule;
  };
  struct Placed {
    int32_t control = 0;
    Rect rect;
    bool usable = false;
    bool covered = false;
  };

  QWidget* Control(int32_t id) const;
  Rect ClientRect() const;
  int32_t Place(const Item& item, Placed& placing, int32_t edge, const QvEdgeRule& rule) const;

  QWidget* parent_ = nullptr;
  Rect reference_;
  std::vector<Item> items_;
  std::vector<Placed> placements_;
  int32_t placementCount_ = 0;
};
