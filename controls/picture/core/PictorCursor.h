#pragma once

#include <cstdint>
#include <functional>

// The cursor of one Pictor control: the index of its shape (0 arrow,
// 1 hourglass, 2 size all, 3 cross, 4 help, 5 text beam, 6 size NE-SW, 7 size
// N-S, 8 size NW-SE, 9 size W-E, 10 up arrow, 11 working in background, 12 not
// allowed) and the hourglass of long operations, which holds back other shapes
// until it ends. The shape to show is handed to `apply`. Plain state, on the
// window's thread.
class PictorCursor {
 public:
  static constexpr int32_t kArrow = 0;
  static constexpr int32_t kHourglass = 1;
  static constexpr int32_t kLastShape = 12;

  explicit PictorCursor(std::function<void(int32_t shape)> apply) : m_apply(std::move(apply)) {}

  // False for an index above 12 (nothing changes). While the hourglass shows
  // the shape is only remembered; an index equal to the current one changes
  // nothing.
  bool SetShape(int32_t shape);
  int32_t Shape() const { return m_shape; }
  bool WaitActive() const { return m_waitActive; }

  // The hourglass on (when enabled and not shown already), remembering the
  // shape; off brings the remembered shape back.
  void WaitOn();
  void WaitOff();
  bool WaitEnabled() const { return m_waitEnabled; }
  // Disabling switches a shown hourglass off at once.
  void SetWaitEnabled(bool enabled);

 private:
  void Show(int32_t shape);

  std::function<void(int32_t)> m_apply;
  int32_t m_shape = kArrow;
  int32_t m_saved = kArrow;
  bool m_waitActive = false;
  bool m_waitEnabled = true;
};
