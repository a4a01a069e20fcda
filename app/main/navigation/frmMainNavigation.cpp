// frmMain's members for the frames and the picture: the frame slider and the
// sequence bar as the trigger module reaches them, Pictor1, and the focus.

#include <algorithm>

#include "menus/MenuCommands.h"
#include "navigation/FrameNavigation.h"
#include "neighbours/Neighbours.h"
#include "picture/PictureInteraction.h"
#include "readout/PictorPicture.h"
#include "window/MainWindowView.h"
#include "window/frmMain.h"

// The window's own adapter comes first, then the general picture. Don't keep the reference across
// AttachPictor, which replaces the adapter.
IPictureView& frmMain::Pictor1() { return m_pictor != nullptr ? *m_pictor : Picture(); }

void frmMain::AttachPictor(QObject* control) {
  // The old adapter is unseated while it still exists, since the assignment below destroys it; the
  // new one is seated only once it is stored. A null control just detaches.
  if (m_pictor != nullptr) UnseatPicture(*m_pictor);
  m_pictor = control != nullptr ? std::make_unique<PictorPicture>(control) : nullptr;
  if (m_pictor != nullptr) SeatPicture(*m_pictor);
}

void frmMain::SetFocusTo(const std::string& name) {
  // The model goes to the view first, so that focus is set on controls in their current state.
  // Without a view or a loaded window the request is dropped.
  Sync();
  if (m_view != nullptr && IsLoaded()) m_view->Focus(name);
}

void frmMain::RawContrastBrightness(bool bolRaw) { m_pictureEvents->RawContrastBrightness(bolRaw); }

void frmMain::SetZoomBar(int32_t value) {
  auto& zoom = m_model("vsbZoom");
  // An unchanged value must not run the change handler, which is called by hand below.
  if (zoom.value == value) return;
  zoom.value = value;
  m_pictureEvents->vsbZoom_Change();
}

void frmMain::FrameSliderScroll() { m_navigation->FrameSliderScroll(); }

void frmMain::SetFrameSliderValue(int32_t value) {
  auto& slider = m_model("hsbFrame");
  // std::clamp needs its lower bound first, and the slider's min may be above its max: with min
  // 100 and max 1, a value of 150 becomes 100. This does not show the frame; FrameSliderScroll
  // does that.
  slider.value = std::clamp(value, std::min(slider.min, slider.max), std::max(slider.min, slider.max));
  Sync();
}

void frmMain::SetFrameSliderSelection(int32_t selStart, int32_t selLength) {
  auto& slider = m_model("hsbFrame");
  slider.selStart = selStart;
  // A negative length becomes an empty selection; the start is taken as given.
  slider.selLength = std::max(selLength, 0);
  Sync();
}

int32_t frmMain::ControlProperty(const std::string& name, int16_t index, ControlProp property) const {
  const std::string control = SetupControls::Key(name, index);
  // Controls the model doesn't know are left to the base class, here and in SetControlProperty.
  if (!m_model.Has(control)) return MainWindow::ControlProperty(name, index, property);
  const auto& c = m_model(control);
  switch (property) {
    case ControlProp::Visible:
      return c.visible ? 1 : 0;
    case ControlProp::Enabled:
      return c.enabled ? 1 : 0;
    case ControlProp::BackColor:
      // The colour is passed as a signed number; SetControlProperty casts it back.
      return static_cast<int32_t>(c.backColor);
    case ControlProp::Left:
      return c.left;
    case ControlProp::Top:
      return c.top;
    case ControlProp::Width:
      return c.width;
    case ControlProp::Height:
      return c.height;
    case ControlProp::Value:
      return c.value;
  }
  return 0;
}

void frmMain::SetControlProperty(const std::string& name, int16_t index, ControlProp property, int32_t value) {
  const std::string control = SetupControls::Key(name, index);
  if (!m_model.Has(control)) {
    MainWindow::SetControlProperty(name, index, property, value);
    return;
  }
  auto& c = m_model(control);
  switch (property) {
    case ControlProp::Visible:
      c.visible = value != 0;
      break;
    case ControlProp::Enabled:
      c.enabled = value != 0;
      break;
    case ControlProp::BackColor:
      c.backColor = static_cast<uint32_t>(value);
      break;
    case ControlProp::Left:
      c.left = value;
      break;
    case ControlProp::Top:
      c.top = value;
      break;
    case ControlProp::Width:
      c.width = value;
      break;
    case ControlProp::Height:
      c.height = value;
      break;
    case ControlProp::Value:
      // A check box takes any non-zero value as 1, so -1 also checks it. Other controls are held
      // within their range: 25 in a range of 0 to 10 becomes 10.
      if (c.kind == MainWindowModel::Kind::CheckBox) {
        c.value = value != 0 ? 1 : 0;
      } else {
        c.value = std::clamp(value, std::min(c.min, c.max), std::max(c.min, c.max));
      }
      break;
  }
  Sync();
}

void frmMain::SequenceButtonBounds(int16_t& lower, int16_t& upper) const {
  lower = 0;
  // Both bounds are inclusive, so the last button has index SEQUENCE_BUTTONS - 1.
  upper = SEQUENCE_BUTTONS - 1;
}

void frmMain::chkAllRingsSet(int16_t value) { m_navigation->chkAllRingsSet(value); }

int32_t frmMain::PictureAreaHeight() const { return calculatePictorHeight(); }

void frmMain::setframeInfoForAvi(int32_t frame, int32_t sequence, double baseDate, double time) {
  // The menu commands take the sequence as a 16-bit number; values up to 32767 pass unchanged.
  m_menus->setframeInfoForAvi(frame, static_cast<int16_t>(sequence), baseDate, time);
}
