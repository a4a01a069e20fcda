#pragma once

namespace qv::ui {

// The kinds of control a form's code knows, one list for every form: the
// control model of a form keeps each control's kind, and a view makes the
// widget that shows it.
enum class ControlKind {
  Frame,           // a group box
  PictureBox,      // a container the code draws on or places controls in
  Label,           // a label
  Button,          // a push button
  CheckBox,        // a check box
  Option,          // an option button the form's code selects (not auto-exclusive)
  TextBox,         // a one-line text box
  ComboBox,        // a text box with a list
  ListBox,         // a list of entries
  Slider,          // the common slider, horizontal (the main window's scroll bars too)
  VerticalSlider,  // the common slider, vertical
  Image,           // a picture shown without a border
  PictureHolder,   // an image kept only to be shown by others
  Shape,           // a drawn rectangle or circle
  Line,            // a drawn line
  Timer,           // no widget
  ProgressBar,     // a progress bar
  StatusBar,       // a status bar with its panels
  Menu,            // a menu of the menu bar
  MenuItem,        // an entry of a menu
  Control,         // a hosted control made by its own form
};

}  // namespace qv::ui
