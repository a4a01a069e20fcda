#pragma once

#include <cstdint>

#include "PictorObjects.h"
#include "PictorRect.h"
#include "PictorView.h"

// What a Pictor control does with the mouse: with HandleMouse FALSE it
// passes presses, releases and moves on in window coordinates; with TRUE it
// hit-tests its lines and regions from the top, drags the one grabbed with
// the left button (the positions kept within the image rectangle widened by
// one pixel while it is), pans the picture when nothing is grabbed, tracks
// the object under the mouse, and reports positions in image pixels, a move
// only when the image position differs from the one reported last by any
// control of the process. It fires through Events; plain state of one
// control, on its window's thread.
class MouseTracker {
 public:
  // Buttons (bit set) and the keys held, as the events carry them.
  static constexpr int kLeft = 1;
  static constexpr int kRight = 2;
  static constexpr int kMiddle = 4;

  // What the tracker tells its control.
  class Events {
   public:
    virtual ~Events() = default;
    virtual void MouseDown(int button, int shift, int32_t x, int32_t y) = 0;
    virtual void MouseMove(int buttons, int shift, int32_t x, int32_t y) = 0;
    virtual void MouseUp(int button, int shift, int32_t x, int32_t y) = 0;
    virtual void RoiMouseDown(int32_t roi, int button, int shift, int32_t x, int32_t y) = 0;
    virtual void RoiMouseMove(int32_t roi, int buttons, int shift, int32_t x, int32_t y) = 0;
    virtual void RoiMouseUp(int32_t roi, int button, int shift, int32_t x, int32_t y) = 0;
    virtual void LinePtMouseDown(int32_t line, int button, int shift, int32_t x, int32_t y) = 0;
    virtual void LinePtMouseMove(int32_t line, int buttons, int shift, int32_t x, int32_t y) = 0;
    virtual void LinePtMouseUp(int32_t line, int button, int shift, int32_t x, int32_t y) = 0;
    virtual void MouseMoveUnder(int32_t x, int32_t y) = 0;
    virtual void RoiChanged(const CRoi& roi) = 0;
    virtual void LinePtChanged(const CLinePt& line) = 0;
    // The pan changed (the view is laid out already).
    virtual void ImageMoved() = 0;
    // Repaints at once.
    virtual void Repaint() = 0;
    virtual void SetCursorShape(int shape) = 0;
    // Recentres the picture as ViewCenter TRUE does.
    virtual void Recentre() = 0;
    // Confines the mouse to the control (the grab) or lets it go.
    virtual void Confine(bool on) = 0;
  };

  // The control's state the tracker works on.
  struct Context {
    PictorView& view;
    RoiList& regions;
    LineList& lines;
    bool handleMouse = true;
    bool histogram = false;
    bool fastZoomedMove = true;
    int32_t handleLinePt = 0;
  };

  explicit MouseTracker(Events& events) : m_events(events) {}

  void Press(Context& context, int32_t x, int32_t y, int button, int shift);
  void Move(Context& context, int32_t x, int32_t y, int buttons, int shift);
  void Release(Context& context, int32_t x, int32_t y, int button, int shift);
  // Ends a drag: the grabbed object released and the confinement with it;
  // `full` also clears the dragging flag.
  void EndDrag(bool full);

  bool Dragging() const { return m_dragging; }
  int32_t GrabbedRoi() const { return m_grabbedRoi; }
  int32_t GrabbedLine() const { return m_grabbedLine; }
  int HitCode() const { return m_hitCode; }
  int32_t HoveredRoi() const { return m_hoveredRoi; }
  int32_t HoveredLine() const { return m_hoveredLine; }
  bool Confined() const { return m_confined; }

  // The image position of the last move event any control fired (-1, -1
  // at first; never reset).
  static int32_t LastReportedX();
  static int32_t LastReportedY();

  // The cursor shape of a hit code.
  static int CursorOf(int hitCode);

 private:
  // Stores and reports true when (x, y) differs from the last reported
  // position.
  static bool NewPosition(int32_t x, int32_t y);
  bool HasPicture(const Context& context) const;
  void Grab(const Context& context);
  void ClampToConfinement(int32_t& x, int32_t& y) const;

  Events& m_events;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  bool m_dragging = false;
  int32_t m_grabbedRoi = 0;
  int32_t m_grabbedLine = 0;
  int m_hitCode = 12;
  int32_t m_hoveredRoi = 0;
  int32_t m_hoveredLine = 0;
  bool m_confined = false;
  PictorRect m_confinement;
};
