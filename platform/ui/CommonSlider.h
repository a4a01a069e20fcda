#pragma once

// The common slider of the forms: Value, Min, Max, SmallChange, LargeChange
// and a selection range (SelStart, SelLength, shown while SelectRange), with
// the platform slider's own keys and events. Up, Left and PageUp move the
// value towards Min, Down, Right and PageDown towards Max (by SmallChange or
// LargeChange, stopping at the end), Home and End to Min and Max; a vertical
// slider has Min at the top. A click beside the thumb pages towards the click
// (repeated while held), a drag moves the thumb.
//
// Events, in order: KeyDown (before the slider's own key handling, which
// reads the value afresh), then for a moving key Scroll, even at the end of
// the range, then Change when the value differs from the last one reported.
// MouseDown comes before the slider acts on a press, MouseUp after it acted
// on the release; a drag reports Scroll for each move and Change on release.
// A value set by code reports Change at once (also from inside a Scroll
// handler, after which the slider reports no second Change); a value that a
// new Min or Max clamps reports none. Key codes, shift state and buttons are
// the platform's (VirtualKeys.h), mouse positions in twips. UI thread only.

#include <QPoint>
#include <QSlider>
#include <QTimer>

#include "QvExport.h"

namespace qv::ui {

class QV_EXPORT CommonSlider : public QSlider {
  Q_OBJECT
  Q_PROPERTY(int Value READ Value WRITE SetValue)
  Q_PROPERTY(int Min READ Min WRITE SetMin)
  Q_PROPERTY(int Max READ Max WRITE SetMax)
  Q_PROPERTY(int SmallChange READ SmallChange WRITE SetSmallChange)
  Q_PROPERTY(int LargeChange READ LargeChange WRITE SetLargeChange)
  Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart)
  Q_PROPERTY(int SelLength READ SelLength WRITE SetSelLength)
  Q_PROPERTY(bool SelectRange READ SelectRange WRITE SetSelectRange)

 public:
  explicit CommonSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

  int Value() const { return value(); }
  // Kept within Min .. Max.
  void SetValue(int value);
  int Min() const { return minimum(); }
  // A Min above Max raises Max to it (and the other way round).
  void SetMin(int min);
  int Max() const { return maximum(); }
  void SetMax(int max);
  int SmallChange() const { return singleStep(); }
  void SetSmallChange(int step) { setSingleStep(step); }
  int LargeChange() const { return pageStep(); }
  void SetLargeChange(int step) { setPageStep(step); }

  int SelStart() const { return selStart_; }
  void SetSelStart(int start);
  // Never below 0.
  int SelLength() const { return selLength_; }
  void SetSelLength(int length);
  bool SelectRange() const { return selectRange_; }
  void SetSelectRange(bool shown);

  // Where the thumb is drawn, in the slider's pixels.
  QRect ThumbRect() const;

 signals:
  void KeyDown(int keyCode, int shift);
  void KeyUp(int keyCode, int shift);
  void MouseDown(int button, int shift, double x, double y);
  void MouseUp(int button, int shift, double x, double y);
  void Scroll();
  void Change();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Track {
    int start;  // first pixel a thumb's leading edge reaches
    int span;   // pixels from the first to the last thumb place
    int thumb;  // the thumb's length along the slider
  };

  void StyleOption(QStyleOptionSlider& option) const;
  Track TrackOf(const QStyleOptionSlider& option) const;
  int Along(const QPoint& point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }
  int ValueAt(int pixel) const;
  // The slider's own move to `target`: Scroll, then Change when `finished`
  // and the value differs from the last one reported.
  void OwnMove(int target, bool finished);
  void ReportIfMoved();
  void OnValueChanged(int value);
  void PageTowardsPress();
  void StopPressing();

  int selStart_ = 0;
  int selLength_ = 0;
  bool selectRange_ = false;
  int reported_ = 0;      // the value of the last Change
  bool ownMove_ = false;  // a move of the slider itself is under way
  bool clamping_ = false; // Min or Max is being set
  bool dragging_ = false;
  int dragOffset_ = 0;
  int wheelRest_ = 0;
  QPoint pressPoint_;
  int pageDirection_ = 0;
  QTimer pageRepeat_;
};

}  // namespace qv::ui
