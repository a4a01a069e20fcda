// QvDisplayEx: the window operations, the window's notifications and the
// message pump.

#include <algorithm>
#include <cstring>
#include <string>

#include "CDisplay.h"
#include "CDisplayWindow.h"
#include "DisplayBackend.h"
#include "DisplayRegistry.h"
#include "QvDisplayEx.h"
#include "QvGateHold.h"
#include "QvResultCode.h"

namespace {
// The window operations apply their checks in one order, display opened, not in full screen, then
// arguments, before they reach the window held in m_window. The notifications run the other way:
// the window reports a move, a new size, a paint or its closing, and OnPaint repairs each visible
// sub-display from what it has. OnCreate and OnClose keep the registry's count of open windows,
// leaving out external displays, and the message pump runs only while that count is above zero.
constexpr const char* kFile = "QvDisplayExWindow.cpp";
constexpr const char* kFullScreenGetText = "Cannot get window in fullscreen";
using ShowState = CDisplayWindow::ShowState;
}  // namespace

// ---------------------------------------------------------------------------
// Window operations (windowed displays only)

uint32_t QvDisplayEx::Move(int16_t x, int16_t y) {
  if (!IsOpened()) {
    return SetErrorInfo("Display must be opened for QvDisplayEx::Move()", QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  }
  if (m_fullScreen) {
    return SetErrorInfo("Cannot move window in fullscreen", QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  }
  // m_window is atomic, hence the explicit load before the call.
  m_window.load()->Move(x, y);
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::Resize(uint16_t width, uint16_t height) {
  if (!IsOpened()) {
    return SetErrorInfo("Display must be opened for QvDisplayEx::Resize()", QV_RESULT_STATE_ERROR, kFile, __LINE__,
                        0);
  }
  if (m_fullScreen) {
    return SetErrorInfo("Cannot resize window in fullscreen", QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  }
  m_window.load()->ResizeClient(width, height);
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::SetWindowTitle(const char* title) {
  if (!IsOpened()) {
    return SetErrorInfo("Display must be opened for QvDisplayEx::SetWindowTitle()", QV_RESULT_STATE_ERROR, kFile,
                        __LINE__, 0);
  }
  if (m_fullScreen) {
    return SetErrorInfo("Cannot change window title in fullscreen", QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  }
  // SetTitle takes a std::string, which must not be built from a null pointer.
  if (title == nullptr) {
    return SetErrorInfo("Invalid argument to QvDisplayEx::SetWindowTitle", QV_RESULT_INVALID_ARGUMENT, kFile,
                        __LINE__, 0);
  }
  m_window.load()->SetTitle(title);
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::GetWindowTitle(char* buffer, uint32_t size) const {
  if (!IsOpened()) {
    return SetErrorInfo("Display must be opened for QvDisplayEx::GetWindowTitle()", QV_RESULT_STATE_ERROR, kFile,
                        __LINE__, 0);
  }
  if (m_fullScreen) return SetErrorInfo(kFullScreenGetText, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  if (buffer == nullptr || size == 0) {
    return SetErrorInfo("Invalid argument to QvDisplayEx::GetWindowTitle", QV_RESULT_INVALID_ARGUMENT, kFile,
                        __LINE__, 0);
  }
  // One copy of the title serves both the length test and the memcpy, so the two cannot disagree
  // if the title changes meanwhile.
  const std::string title = m_window.load()->GetTitle();
  // The terminating zero needs room as well: a title of 5 bytes needs a size of at least 6. When
  // it does not fit, the buffer is left untouched rather than filled with a cut title.
  if (size <= title.size()) {
    return SetErrorInfo("Buffer is too small in QvDisplayEx::SetWindowTitle", QV_RESULT_BUFFER_TOO_SMALL, kFile,
                        __LINE__, 0);
  }
  std::memcpy(buffer, title.c_str(), title.size() + 1);
  return QV_RESULT_OK;
}

// A false result means either another state or a failed query; only the stored error information
// tells them apart.
bool QvDisplayEx::WindowStateIs(ShowState wanted) const {
  if (!IsOpened()) {
    SetErrorInfo("Display must be opened for QvDisplayEx::IsMaximzed()", QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
    return false;
  }
  if (m_fullScreen) {
    SetErrorInfo(kFullScreenGetText, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
    return false;
  }
  ShowState state = ShowState::Normal;
  // A result other than 0 is the window's own error code and is passed on as the last argument of
  // SetErrorInfo. CallerWindowView, for one, gives 1400 when its widget is gone.
  if (const uint32_t error = m_window.load()->GetShowState(state)) {
    SetErrorInfo("Could not get window information", QV_RESULT_INTERNAL_ERROR, kFile, __LINE__, error);
    return false;
  }
  return state == wanted;
}

bool QvDisplayEx::IsMaximized() const { return WindowStateIs(ShowState::Maximized); }
bool QvDisplayEx::IsMinimized() const { return WindowStateIs(ShowState::Minimized); }

// Shared by maximize, minimize and restore, which differ in the target state and the texts. Asking
// for the state the window already has is a state error, and the window is not touched.
uint32_t QvDisplayEx::WindowStateChange(const char* notOpened, ShowState target, const char* already) {
  if (!IsOpened()) return SetErrorInfo(notOpened, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  if (m_fullScreen) return SetErrorInfo(kFullScreenGetText, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  // The pointer is read once, so that the query and the change go to the same window object.
  CDisplayWindow* window = m_window;
  ShowState state = ShowState::Normal;
  if (const uint32_t error = window->GetShowState(state)) {
    return SetErrorInfo("Could not get window information", QV_RESULT_INTERNAL_ERROR, kFile, __LINE__, error);
  }
  if (state == target) return SetErrorInfo(already, QV_RESULT_STATE_ERROR, kFile, __LINE__, 0);
  if (const uint32_t error = window->SetShowState(target)) {
    return SetErrorInfo("Could not set window information", QV_RESULT_INTERNAL_ERROR, kFile, __LINE__, error);
  }
  return QV_RESULT_OK;
}

uint32_t QvDisplayEx::MaximizeWindow() {
  return WindowStateChange("Display must be opened for QvDisplayEx::MaximizeWindow()", ShowState::Maximized,
                           "Window is already maximized");
}

uint32_t QvDisplayEx::MinimizeWindow() {
  return WindowStateChange("Display must be opened for QvDisplayEx::MinimizeWindow()", ShowState::Minimized,
                           "Window is already minimized");
}

// Both a minimized and a maximized window differ from Normal, so this acts on either.
uint32_t QvDisplayEx::RestoreWindow() {
  // The text names MinimizeWindow, as the operation always has.
  return WindowStateChange("Display must be opened for QvDisplayEx::MinimizeWindow()", ShowState::Normal,
                           "Window is already restored");
}

// ---------------------------------------------------------------------------
// Notifications of the window

bool QvDisplayEx::OnCreate() {
  // The condition must match the one in OnClose, or the count of open windows would no longer come
  // back to zero and the pump would not end.
  if (!display_registry::IsExternal(this)) display_registry::WindowCreated();
  return true;
}

void QvDisplayEx::OnMove(unsigned int, unsigned int) {
  // Notices that come while the display is not open, such as during its set-up, have nothing to
  // paint.
  if (!m_opened) return;
  {
    // The gate covers only the refresh of the area, which has to precede the repaint. OnPaint
    // takes the gate itself for each piece of work.
    QvGateHold hold(m_gate);
    if (m_device != nullptr) m_device->RefreshArea();
  }
  OnPaint();
}

// A new size needs the same refresh and repaint as a move; the arguments are not used by either.
void QvDisplayEx::OnSize(unsigned int x, unsigned int y) { OnMove(x, y); }

void QvDisplayEx::OnPaint() {
  // A visible sub-display takes one of three ways: where images are being displayed it is only
  // marked for clearing, where a back buffer exists it is cleared and redrawn, and otherwise its
  // rectangle is filled with the background colour.
  if (!m_opened) return;
  // The smaller of the two counts keeps the index within the records that exist as well as within
  // the current layout.
  const uint16_t count = static_cast<uint16_t>(std::min<size_t>(m_subDisplays.size(), GetSubDisplayCount()));
  for (uint16_t i = 0; i < count; ++i) {
    if (m_focused && m_focusedIndex != i) continue;
    QvDisplayInfo& record = Record(i);
    if (IsDisplaying(i)) {
      // The next image repaints it.
      record.needsClear = true;
      continue;
    }
    bool hasBackBuffer = false;
    {
      // The gate is held just for this look at the pointer. UpdateSubDisplay takes it again and
      // repeats the test, as the buffer may have been released in between.
      QvGateHold hold(m_gate);
      hasBackBuffer = record.backBuffer != nullptr;
    }
    if (hasBackBuffer) {
      record.needsClear = true;
      UpdateSubDisplay(i);
      continue;
    }
    DisplayRect rect;
    QvGateHold hold(m_gate);
    if (m_device != nullptr && SubDisplayRect(i, rect)) m_device->Fill(rect, m_backgroundColor);
  }
}

void QvDisplayEx::OnClose() {
  if (!display_registry::IsExternal(this)) {
    // The count goes down before the pump is woken, so a pump that wakes up finds the new count
    // and can end after the last window.
    display_registry::WindowClosed();
    if (CDisplayWindow* window = m_window) window->WakePump();
  }
  // A display closed already (the window's destruction after a failed
  // set-up, or the one Close causes) is left alone and stores nothing.
  if (m_opened) Close();
}

void QvDisplayEx::OnMinMaxInfo(uint32_t& minWidth, uint32_t& minHeight, uint32_t& maxWidth, uint32_t& maxHeight) {
  minWidth = MIN_WIDTH;
  minHeight = MIN_HEIGHT;
  maxWidth = MAX_SIZE;
  maxHeight = MAX_SIZE;
}

// ---------------------------------------------------------------------------
// Message pump

bool QvDisplayEx::PumpGUIMessage() {
  // External displays are not counted, so with only those open this returns false at once and the
  // caller's own message loop does the work.
  if (display_registry::OpenWindowCount() == 0) return false;
  DisplayBackend* backend = CurrentDisplayBackend();
  if (backend == nullptr) return false;
  return backend->PumpMessage();
}

void QvDisplayEx::PerformGUIMessagePump() {
  // Returns when the last counted window has closed, when there is no backend, or when the
  // backend's PumpMessage returns false.
  while (PumpGUIMessage()) {
  }
}
