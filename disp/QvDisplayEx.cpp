// QvDisplayEx: construction, the checks every operation starts with, opening
// and closing, the grid and the lookups.

#include "QvDisplayEx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "CDisplay.h"
#include "CDisplaySurface.h"
#include "CDisplayWindow.h"
#include "DisplayBackend.h"
#include "DisplayRegistry.h"
#include "QvDisplayThread.h"
#include "QvGateHold.h"
#include "QvResultCode.h"

namespace {
constexpr const char* kFile = "QvDisplayEx.cpp";
constexpr const char* kOpenedText = "Display must be close for QvDisplayEx::Open()";
}  // namespace

QvDisplayEx::QvDisplayEx() { display_registry::Enter(this); }

// The table entry goes last, because Close asks the table whether the window is the caller's; with
// the entry gone, a caller's window would be treated as an own one.
QvDisplayEx::~QvDisplayEx() {
  if (m_opened) Close();
  display_registry::Remove(this);
}

// ---------------------------------------------------------------------------
// Checks

uint32_t QvDisplayEx::CheckSub(uint16_t sub, const char* notOpened, const char* badIndex,
                               uint32_t badIndexCode) const {
  if (!IsOpened()) return SetErrorInfo(notOpened, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  // The second bound keeps the index inside the records themselves, whatever the grid fields say.
  if (sub >= GetSubDisplayCount() || sub >= m_subDisplays.size()) {
    return SetErrorInfo(badIndex, badIndexCode, kFile, __LINE__, 0);
  }
  return QV_RESULT_OK;
}

// Builds both texts from the operation's name, for example "Invalid sub-display index for
// QvDisplayEx::GetSubDisplay()". Callers test the result as a truth value, so it must be 0 when
// the check passes.
uint32_t QvDisplayEx::CheckSub(uint16_t sub, const char* operation) const {
  const std::string notOpened = std::string("Display must be opened for QvDisplayEx::") + operation + "()";
  const std::string badIndex = std::string("Invalid sub-display index for QvDisplayEx::") + operation + "()";
  return CheckSub(sub, notOpened.c_str(), badIndex.c_str(), QV_RESULT_INVALID_ARGUMENT);
}

// The shared answer of the geometry calls when Area finds no device although the window still
// exists.
uint32_t QvDisplayEx::FailNoDevice() const {
  return SetErrorInfo("Cannot create DirectDraw device", QV_RESULT_DD_ERROR, kFile, __LINE__, 0);
}

bool QvDisplayEx::IsOpened() const {
  // The pointer is loaded once, so the null test and the call see the same window even if Close
  // exchanges it in between.
  CDisplayWindow* window = m_window.load();
  return m_opened && window != nullptr && window->Exists();
}

bool QvDisplayEx::IsUsingExternalWindow() const {
  // The external mark stays in the table after Close, so it says something only while the display
  // is open.
  if (!IsOpened()) return false;
  return display_registry::IsExternal(this);
}

// ---------------------------------------------------------------------------
// Opening and closing

uint32_t QvDisplayEx::Open(void* aWindow, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                           uint16_t columns, uint16_t rows, bool fullScreen) {
  if (IsOpened()) return SetErrorInfo(kOpenedText, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  // A display whose window went away without telling it: what it still
  // holds goes first.
  if (m_opened) Close();
  // Tested on the values as given, so that DEFAULT_SIZE passes.
  if (width <= MIN_WIDTH || height <= MIN_HEIGHT) {
    return SetErrorInfo("Invalid window size, must be larger or equal to 4x1", QV_RESULT_INVALID_ARGUMENT, kFile,
                        __LINE__, 0);
  }
  if (width == DEFAULT_SIZE) width = DEFAULT_WIDTH;
  if (height == DEFAULT_SIZE) height = DEFAULT_HEIGHT;

  // An earlier Open on a caller's window leaves its mark behind, and Close goes by that mark.
  // Reset here, it lets Close destroy the new own window.
  display_registry::SetExternal(this, false);
  DisplayBackend* backend = CurrentDisplayBackend();
  const auto& displays = display_registry::SystemDisplays();
  const uint16_t current = display_registry::CurrentSystemDisplay();
  // A current entry beyond the end of the list falls back to screen 0.
  const uint16_t screen = current < displays.size() ? displays[current].screen : 0;
  CDisplayWindow* window = backend != nullptr
                               ? backend->CreateOwnWindow(*this, aWindow, x, y, width, height, fullScreen, screen)
                               : nullptr;
  if (window == nullptr) {
    return SetErrorInfo("Could not create display window", QV_RESULT_DD_ERROR, kFile, __LINE__, 0);
  }
  m_window = window;
  window->Show();
  const uint32_t r = OpenCommon(fullScreen, columns, rows, width, height);
  if (r != QV_RESULT_OK) {
    // The pointer is cleared before Destroy, because the destruction reports back to the display,
    // which must no longer hold this window by then. Release comes last, as it gives the object
    // up.
    m_window = nullptr;
    window->Destroy();
    window->Release();
  }
  return r;
}

uint32_t QvDisplayEx::Open(void* aWindow, uint16_t columns, uint16_t rows, bool fullScreen) {
  if (IsOpened()) return SetErrorInfo(kOpenedText, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  if (m_opened) Close();
  DisplayBackend* backend = CurrentDisplayBackend();
  CDisplayWindow* window =
      aWindow != nullptr && backend != nullptr ? backend->AttachCallerWindow(*this, aWindow) : nullptr;
  // A null handle, a missing backend and a handle of no live window all end in this one error,
  // before the external mark is changed.
  if (window == nullptr) {
    return SetErrorInfo("aWindow parameter must be a HWND!", QV_RESULT_INVALID_ARGUMENT, kFile, __LINE__, 0);
  }
  display_registry::SetExternal(this, true);
  m_window = window;
  window->Show();
  const DisplayRect outer = window->ClientAreaOnScreen();
  // Limits a side to what 16 bits hold: a negative side becomes 0 and 70000 becomes 65535, where a
  // bare cast would give 4464.
  const auto side = [](int32_t v) { return static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 0xFFFF)); };
  const uint32_t r = OpenCommon(fullScreen, columns, rows, side(outer.Width()), side(outer.Height()));
  if (r != QV_RESULT_OK) {
    // The caller's window is forgotten, never destroyed.
    m_window = nullptr;
    window->Release();
  }
  return r;
}

// The grid fields are set first, since the number of records is computed from them. Both Open
// methods have closed any earlier state by now, so on failure m_opened is still false and the
// caller of this method gives the window back itself instead of going through Close.
uint32_t QvDisplayEx::OpenCommon(bool fullScreen, uint16_t columns, uint16_t rows, uint16_t width, uint16_t height) {
  m_rows = rows;
  m_columns = columns;
  m_focused = false;
  m_focusedIndex = 0;
  m_fullScreen = fullScreen;
  if (InitDisplay(width, height, fullScreen) != QV_RESULT_OK) return GetErrorInfo(nullptr);
  {
    QvGateHold hold(m_gate);
    m_subDisplays.clear();
    // One record per cell: 2 rows of 3 columns give records 0 to 5, and a grid with 0 rows or
    // columns gives none, so that CheckSub refuses any index. The opened field turns true last,
    // when the records are in place.
    const uint16_t count = GetSubDisplayCount();
    for (uint16_t i = 0; i < count; ++i) m_subDisplays.push_back(std::make_unique<QvDisplayInfo>());
    m_opened = true;
  }
  return QV_RESULT_OK;
}

// Close runs this under the gate after stopping the threads. Each thread pointer is taken out of
// its record before the object is deleted, so the record never shows a deleted thread.
void QvDisplayEx::FreeRecords() {
  for (std::unique_ptr<QvDisplayInfo>& record : m_subDisplays) {
    delete record->displayThread.exchange(nullptr);
    record->threadBuffer = nullptr;
    record->converter = nullptr;
    delete record->backBuffer;
    record->backBuffer = nullptr;
    record->performanceMonitor.StopContinuous();
  }
  m_subDisplays.clear();
}

uint32_t QvDisplayEx::Close() {
  // The opened field, not IsOpened: a window that is being destroyed closes
  // its display while its system window is already gone.
  if (!m_opened) {
    return SetErrorInfo("Display must be opened for QvDisplayEx::Close()", QV_RESULT_STATE_ERROR, kFile, __LINE__,
                        0);
  }
  // No display thread may wait for the gate while the records go. Stopped
  // without the opened checks of StopDisplaying: the window may be gone.
  for (uint16_t i = 0; i < m_subDisplays.size(); ++i) StopThreadOf(i);
  QvGateHold hold(m_gate);
  // Cleared before the window is destroyed: a Close called from inside the destruction then ends
  // at the first test, without touching the gate or the records again.
  m_opened = false;
  CloseDisplay();
  FreeRecords();
  // From here on IsOpened is false, since it finds no window. An own window is destroyed and
  // released; a caller's window only loses its wrapper.
  CDisplayWindow* window = m_window.exchange(nullptr);
  if (window != nullptr) {
    if (!display_registry::IsExternal(this)) window->Destroy();
    window->Release();
  }
  return QV_RESULT_OK;
}

// ---------------------------------------------------------------------------
// Grid and geometry

uint16_t QvDisplayEx::GetSubDisplayCount() const { return static_cast<uint16_t>(m_rows * m_columns); }

// The smallest number of columns whose square holds the count: 5 has a root of about 2.24, which
// gives 3 columns. A count of 0 gives 1, so GetRowCount can divide by the result.
uint16_t QvDisplayEx::GetColumnCount(uint16_t count) {
  const uint16_t columns = static_cast<uint16_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  return columns == 0 ? 1 : columns;
}

// Rounds up, so the last row may be partly empty: 5 sub-displays in 3 columns give 5 / 3 = 1 with
// a remainder, hence 2 rows and one free cell.
uint16_t QvDisplayEx::GetRowCount(uint16_t count) {
  const uint16_t columns = GetColumnCount(count);
  uint16_t rows = static_cast<uint16_t>(count / columns);
  if (count % columns != 0) ++rows;
  return rows == 0 ? 1 : rows;
}

bool QvDisplayEx::Area(DisplayRect& area) const {
  // Close takes down the display under the same gate, so the device cannot go between the test and
  // the call. When there is none, `area` is left as it was.
  QvGateHold hold(m_gate);
  if (m_device == nullptr) return false;
  area = m_device->GetArea();
  return true;
}

bool QvDisplayEx::SubDisplayRect(uint16_t sub, DisplayRect& rect) const {
  DisplayRect area;
  if (!Area(area)) return false;
  // The focused sub-display takes the whole area instead of its cell.
  if (m_focused && m_focusedIndex == sub) {
    rect = area;
    return true;
  }
  // The grid's cell, also for a sub-display hidden by the focus on another.
  const int32_t width = m_columns != 0 ? area.Width() / m_columns : 0;
  const int32_t height = m_rows != 0 ? area.Height() / m_rows : 0;
  const int32_t column = m_columns != 0 ? sub % m_columns : 0;
  const int32_t row = m_columns != 0 ? sub / m_columns : 0;
  // Cells are numbered row by row, and divisions drop the remainder. In an area of 641 x 480 at
  // (0, 0) with 3 columns and 2 rows a cell is 213 x 240; sub-display 4 is column 1, row 1, so its
  // rectangle is (213, 240, 426, 480), and the last 2 pixel columns belong to no cell.
  rect.left = area.left + column * width;
  rect.top = area.top + row * height;
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  return true;
}

uint32_t QvDisplayEx::GetSize(uint16_t& width, uint16_t& height) const {
  if (!IsOpened()) {
    return SetErrorInfo("Display must be opened for QvDisplayEx::GetSize()", QV_RESULT_STATE_ERROR, kFile, __LINE__,
                        0);
  }
  DisplayRect area;
  if (!Area(area)) return FailNoDevice();
  width = static_cast<uint16_t>(area.Width());
  height = static_cast<uint16_t>(area.Height());
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::GetPosition(int16_t& x, int16_t& y) const {
  if (!IsOpened()) {
    return SetErrorInfo("Display must be opened for QvDisplayEx::GetPosition()", QV_RESULT_STATE_ERROR, kFile,
                        __LINE__, 0);
  }
  DisplayRect area;
  if (!Area(area)) return FailNoDevice();
  // Screen coordinates can be negative, for example on a screen left of the primary one, hence the
  // signed result.
  x = static_cast<int16_t>(area.left);
  y = static_cast<int16_t>(area.top);
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::GetSubDisplay(uint16_t sub, int16_t& x, int16_t& y, uint16_t& width, uint16_t& height) const {
  if (const uint32_t r = CheckSub(sub, "GetSubDisplay")) return r;
  // SubDisplayRect would still give the cell of a hidden sub-display, so the refusal has to be
  // made here.
  if (m_focused && m_focusedIndex != sub) {
    return SetErrorInfo("Display is focused on another sub-display", QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  }
  DisplayRect rect;
  if (!SubDisplayRect(sub, rect)) return FailNoDevice();
  x = static_cast<int16_t>(rect.left);
  y = static_cast<int16_t>(rect.top);
  width = static_cast<uint16_t>(rect.Width());
  height = static_cast<uint16_t>(rect.Height());
  return QV_RESULT_OK;
}

// The position counts from the top-left corner of the display area, unlike the screen coordinates
// that GetSubDisplay returns.
uint32_t QvDisplayEx::GetSubDisplayIndex(uint16_t x, uint16_t y, uint16_t& sub) const {
  if (!IsOpened()) {
    return SetErrorInfo("Display must be opened for QvDisplayEx::GetSubDisplayIndex()", QV_RESULT_STATE_ERROR, kFile,
                        __LINE__, 0);
  }
  DisplayRect area;
  if (!Area(area)) return FailNoDevice();
  const int32_t width = area.Width();
  const int32_t height = area.Height();
  // The bound is inclusive: the right and bottom edges are accepted.
  if (x > width || y > height) return SetErrorInfo("Invalid position", QV_RESULT_INVALID_ARGUMENT, kFile, __LINE__, 0);
  // With a focus, each accepted position belongs to the focused sub-display, and the grid is not
  // consulted.
  if (m_focused) {
    sub = m_focusedIndex;
    return QV_RESULT_OK;
  }
  const int32_t columnWidth = m_columns != 0 ? width / m_columns : 0;
  const int32_t rowHeight = m_rows != 0 ? height / m_rows : 0;
  // An area narrower than the columns or lower than the rows has no cells.
  if (columnWidth == 0 || rowHeight == 0) {
    return SetErrorInfo("Invalid position", QV_RESULT_INVALID_ARGUMENT, kFile, __LINE__, 0);
  }
  // The inverse of the numbering in SubDisplayRect: with 2 x 2 cells in 640 x 480, position (400,
  // 300) is row 300 / 240 = 1 and column 400 / 320 = 1, so the index is 1 * 2 + 1 = 3.
  const uint32_t index = static_cast<uint32_t>(y / rowHeight) * m_columns + static_cast<uint32_t>(x / columnWidth);
  sub = static_cast<uint16_t>(std::min<uint32_t>(index, 0xFFFF));
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::SetSubDisplayFlag(uint16_t sub, uint32_t flags) {
  if (const uint32_t r = CheckSub(sub, "SetSubDisplayFlag")) return r;
  // Replaces the whole set of flags; to add one, a caller must combine it with the present value
  // first.
  Record(sub).flags = flags;
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::GetSubDisplayFlag(uint16_t sub) const {
  // A refused call also gives 0, which looks like a record without flags; only the error
  // information tells the two apart.
  if (CheckSub(sub, "GetSubDisplayFlag") != QV_RESULT_OK) return 0;
  return Record(sub).flags;
}

// The reference to a record is good until Close, which frees the records. A refused call returns
// one default record shared by all displays, so what a caller writes there reaches no sub-display.
QvDisplayInfo& QvDisplayEx::GetSubDisplayInfo(uint16_t sub) const {
  static QvDisplayInfo defaultRecord;
  if (CheckSub(sub, "GetSubDisplayInfo") != QV_RESULT_OK) return defaultRecord;
  return Record(sub);
}
