#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ControlKind.h"

// A dialog without widgets: one entry per named control (array members as
// "name(i)") with the properties the dialog's procedures read and write,
// lengths in twips, in the order of its inventory. The dialog's model
// changes it; a view (DialogView) shows it and hands the user's actions back
// through DialogEvents. User-interface thread only.
class DialogModel {
 public:
  using Kind = qv::ui::ControlKind;

  struct Control {
    std::string name;    // "optBefore(1)"
    std::string parent;  // the container's name; empty for the form
    Kind kind = Kind::Control;
    std::string caption;  // labels, buttons, frames, check and option boxes
    std::string text;     // text and combo boxes
    bool enabled = true;
    bool visible = true;
    int32_t value = 0;  // check boxes 0/1, option buttons 0/1, sliders
    int32_t min = 0, max = 10, smallChange = 1, largeChange = 5;
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<std::string> items;  // combo boxes
    int32_t listIndex = -1;
    std::string picture;  // the image whose picture a picture box shows
    // A selection the dialog's code set in a text box (SelStart, SelLength):
    // the view applies it at its next Sync and sets selStart back to -1.
    int32_t selStart = -1, selLength = 0;
    int32_t Bottom() const { return top + height; }
  };

  // The control of that name (and array index); a missing one is a fault of
  // the caller and throws std::out_of_range.
  Control& operator()(const std::string& name);
  const Control& operator()(const std::string& name) const;
  Control& operator()(const std::string& name, int index) { return (*this)(Element(name, index)); }
  bool Has(const std::string& name) const { return m_controls.count(name) != 0; }
  const std::vector<std::string>& Names() const { return m_order; }
  static std::string Element(const std::string& name, int index);
  // The base name and index of "name(i)"; no index for a single control.
  static std::pair<std::string, std::optional<int>> Split(const std::string& element);

  Control& Add(const std::string& name, Kind kind, const std::string& parent, int32_t left, int32_t top,
               int32_t width, int32_t height, const std::string& caption = {});

  std::string caption;
  int32_t width = 0, height = 0;  // the form, twips

 private:
  std::map<std::string, Control> m_controls;
  std::vector<std::string> m_order;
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
