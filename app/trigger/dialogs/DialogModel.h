#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ControlKind.h"
#include "SetupControls.h"

// A dialog without widgets: one entry per named control (array members as
// "name(i)", the element name) with the properties the dialog's procedures
// read and write, lengths in twips, in the order of its inventory, kept as
// the controls of a form (SetupControls). The dialog's model changes it; a
// view (DialogView) shows it and hands the user's actions back through
// DialogEvents. User-interface thread only.
class DialogModel {
 public:
  using Kind = qv::ui::ControlKind;

  // One control: its name and array index, kind, container (by element
  // name) and properties; a text or combo box keeps its text in caption.
  using Control = SetupControls::Control;

  // The control of that name (and array index); a missing one is a fault of
  // the caller and throws std::out_of_range. The writable one is marked to
  // be shown anew in every property, as the dialog's code writes its fields
  // itself (no handler runs).
  Control& operator()(const std::string& name) { return m_controls.Mutable(name); }
  const Control& operator()(const std::string& name) const;
  Control& operator()(const std::string& name, int index) { return (*this)(Element(name, index)); }
  bool Has(const std::string& name) const { return m_controls.Has(name); }
  const std::vector<std::string>& Names() const { return m_controls.Keys(); }
  static std::string Element(const std::string& name, int index);
  // The base name and index of "name(i)"; no index for a single control.
  static std::pair<std::string, std::optional<int>> Split(const std::string& element);

  Control& Add(const std::string& name, Kind kind, const std::string& parent, int32_t left, int32_t top,
               int32_t width, int32_t height, const std::string& caption = {});
  // The controls as the form window shows them.
  SetupControls& Controls() { return m_controls; }

  std::string caption;
  int32_t width = 0, height = 0;  // the form, twips

 private:
  SetupControls m_controls;
};

// What a view hands back to the dialog's model: the user's actions on a
// control, named by its element name. For value changes the view writes the
// new value into the model first (a check box's value, an option set, a
// combo box's list index and text, a text box's text, a slider's value),
// then reports the event.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  virtual void Click(const std::string& control) = 0;
  // A typed character; set keyAscii to 0 to swallow it.
  virtual void KeyPress(const std::string& control, int16_t& keyAscii) { (void)control, (void)keyAscii; }
  // The operator changed a text or combo box's text (by a key, Delete, a
  // cut or a paste alike).
  virtual void Change(const std::string& control) { (void)control; }
  virtual void GotFocus(const std::string& control) { (void)control; }
  virtual void LostFocus(const std::string& control) { (void)control; }
  // Slider events (the common slider's).
  virtual void SliderEvent(const std::string& control, const std::string& event, int keyCode, int shift) {
    (void)control, (void)event, (void)keyCode, (void)shift;
  }
  virtual void MouseMove(const std::string& control) { (void)control; }
  // A mouse button pressed or released on a picture (button 1 left, 2
  // right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt).
  virtual void MouseDown(const std::string& control, int button, int shift) { (void)control, (void)button, (void)shift; }
  virtual void MouseUp(const std::string& control, int button, int shift) { (void)control, (void)button, (void)shift; }
};
