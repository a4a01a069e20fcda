#pragma once

#include <cstdint>
#include <string>

class QWidget;

// One form of the application as the services see it: its loaded flag
// (kept by the form itself), load and unload, showing, the caption and the
// position in twips. The forms implement it over their widgets; tests use
// recording fakes. Called on the user-interface thread only.
class Form {
 public:
  enum WindowState : int16_t { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

  virtual ~Form() = default;

  virtual std::string Name() const = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Load() = 0;
  virtual void Unload() = 0;
  // Shows the form non-modal, owned by `owner` (nullptr: no owner).
  virtual void Show(Form* owner) = 0;
  virtual void Hide() = 0;
  // True while the form is on the screen: a form can be loaded and not
  // shown (reached by code before it was opened, or hidden).
  virtual bool IsShown() const { return IsLoaded(); }

  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;

  virtual int32_t Left() const = 0;
  virtual int32_t Top() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual void SetLeft(int32_t twips) = 0;
  virtual void SetTop(int32_t twips) = 0;
  virtual void SetHeight(int32_t twips) = 0;
  virtual int16_t GetWindowState() const = 0;
  virtual void SetWindowState(int16_t state) = 0;

  // The form's widget with its named controls; nullptr while it has none.
  virtual QWidget* Widget() { return nullptr; }
};
