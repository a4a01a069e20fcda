// The Camera Link and LVDS sections of the camera description: the control
// settings below the "camera" element, after the camera model's sections.
// A Camera Link camera loads through its own setters (the lock rule holds);
// an LVDS camera loads straight into the control settings.

#include <cstdint>
#include <functional>
#include <string>

#include "CameraDescriptionTexts.h"
#include "CameraLinkTexts.h"
#include "QvCameraLVDS.h"
#include "QvCameraLink.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "QvXMLDocument.h"

namespace x = qv::cam::xml;
using qv::cam::ControlNames;

namespace {

constexpr const char* kLinkSource = "QvCameraLink";
constexpr const char* kLvdsSource = "QvCameraLVDS";

// One section's values and how to apply them. `gpioOutput` is the LVDS
// types' tenth value (absent for Camera Link).
struct Section {
  const char* element;
  const ControlNames& names;
  const char* source;
  const char* deleteMessage;
  // Gates the tenth value in both directions. Where it is false, Setters::gpioOutput may stay
  // empty because LoadSection does not call it; calling an empty std::function throws.
  bool withGpioOutput;
};

struct Values {
  bool dataValidEnabled = false;
  // A plain integer, so that the SerialSelectFunction values of QvCameraLink and of
  // QvCameraLinkExtension both fit; each load casts it back to its own type.
  uint32_t serialSelect = 0;
  bool dataValidPolarity = false, lineValidPolarity = false, frameValidPolarity = false;
  bool lineValidEdge = false, frameValidEdge = false;
  uint8_t frameValidFunction = 0, lineValidFunction = 0;
  bool gpioOutput = false;
};

// The setters a load goes through; each returns its result code with its
// record stored in the camera.
struct Setters {
  // LoadSection tests each result with a plain if, so a setter must return 0 for success and a
  // nonzero code for a refusal.
  std::function<uint32_t(bool)> dataValidEnabled;
  std::function<uint32_t(uint32_t)> serialSelect;
  std::function<uint32_t(bool)> dataValidPolarity, lineValidPolarity, frameValidPolarity;
  std::function<uint32_t(bool)> lineValidEdge, frameValidEdge;
  std::function<uint32_t(uint8_t)> frameValidFunction, lineValidFunction;
  std::function<uint32_t(bool)> gpioOutput;
};

uint32_t CodeOf(const QvXMLDocument& document) { return document.GetErrorInfo(nullptr); }

// The line number is a parameter because __LINE__ expands where it is written; used in here, it
// would give the same line for each error.
[[noreturn]] void Throw(const Section& s, const char* message, uint32_t code, uint32_t line) {
  throw QvErrorInfo(message, code, s.source, line, 0);
}

// With the cursor on the "camera" element: an older section element goes,
// the new one is appended with its values, the cursor comes back.
uint32_t SaveSection(const QvCameraInterface& camera, QvXMLDocument& d, const Section& s, const Values& v) {
  // A missing older section is fine. A found one is entered by the search and deleted from there;
  // the creation below then counts on the cursor being on the parent again.
  if (d.GotoElement(s.element) == QV_RESULT_OK && d.DeleteElement() != QV_RESULT_OK) {
    Throw(s, s.deleteMessage, CodeOf(d), __LINE__);
  }
  // Failing to remove or create the section throws, while a value that cannot be written returns a
  // code with the record in the camera. Callers have to be ready for both.
  if (d.CreateElement(std::string(s.element)) != QV_RESULT_OK) {
    Throw(s, "Could not create CameraLink tag", CodeOf(d), __LINE__);
  }
  auto ok = [&](uint32_t r) { return r == QV_RESULT_OK; };
  const ControlNames& n = s.names;
  // Once this turns false, the steps after it are skipped, including the move back to the parent,
  // so after an error the cursor is still inside the section.
  bool written = ok(d.CreateElement(n.dataValidEnabled, v.dataValidEnabled));
  // Only the two known functions have a text.
  if (written && v.serialSelect == QvCameraLink::SERIAL_SELECT_UNUSED) {
    // The load compares against these same two texts to get the constants back, so a new function
    // needs its pair in both places.
    written = ok(d.CreateElement(n.serialSelect, x::kSerialUnused));
  } else if (written && v.serialSelect == QvCameraLink::SERIAL_SELECT_UART0) {
    written = ok(d.CreateElement(n.serialSelect, x::kSerialUart0));
  }
  written = written && ok(d.CreateElement(n.dataValidPolarity, v.dataValidPolarity)) &&
            ok(d.CreateElement(n.lineValidPolarity, v.lineValidPolarity)) &&
            ok(d.CreateElement(n.frameValidPolarity, v.frameValidPolarity)) &&
            ok(d.CreateElement(n.lineValidEdgeSensitive, v.lineValidEdge)) &&
            ok(d.CreateElement(n.frameValidEdgeSensitive, v.frameValidEdge)) &&
            ok(d.CreateElement(n.frameValidFunctionSelect, v.frameValidFunction)) &&
            ok(d.CreateElement(n.lineValidFunctionSelect, v.lineValidFunction)) &&
            (!s.withGpioOutput || ok(d.CreateElement(n.gpioOutputEnabled, v.gpioOutput))) && ok(d.GotoParentElement());
  return written ? QV_RESULT_OK : camera.SetErrorInfo(d);
}

// With the cursor on the "camera" element: the section's values, each
// applied as soon as it is read; the first refusal ends the load.
uint32_t LoadSection(QvCameraInterface& camera, QvXMLDocument& d, const Section& s, const Setters& set) {
  // A missing section throws, unlike the later failures, which return a code. Settings applied
  // before such a failure stay applied.
  if (d.GotoElement(s.element) != QV_RESULT_OK) {
    Throw(s, "No settings for CameraLink in XML", QV_RESULT_CORRUPTED_FILE, __LINE__);
  }
  const ControlNames& n = s.names;
  bool enabled = false;
  if (d.GetValue(n.dataValidEnabled, enabled) != QV_RESULT_OK) return camera.SetErrorInfo(d);
  if (uint32_t r = set.dataValidEnabled(enabled)) return r;
  std::string serial;
  if (d.GetValue(n.serialSelect, serial) != QV_RESULT_OK) return camera.SetErrorInfo(d);
  uint32_t function;
  // The comparison is exact, and each branch that goes on sets the function. Other text stops the
  // load before the serial select is touched, with the data valid enable already applied.
  if (serial == x::kSerialUnused) {
    function = QvCameraLink::SERIAL_SELECT_UNUSED;
  } else if (serial == x::kSerialUart0) {
    function = QvCameraLink::SERIAL_SELECT_UART0;
  } else {
    return camera.SetErrorInfo("Invalid CameraLink Control value", QV_RESULT_INVALID_ARGUMENT, s.source, __LINE__, 0);
  }
  if (uint32_t r = set.serialSelect(function)) return r;
  // The rest: false and 0 when missing or unreadable.
  auto flag = [&](const std::string& name) {
    // A missing element yields false, and that false is applied: it can switch off a setting that
    // was on.
    bool value = false;
    return d.GetValue(name, value) == QV_RESULT_OK && value;
  };
  auto select = [&](const std::string& name) {
    unsigned char value = 0;
    return d.GetValue(name, value) == QV_RESULT_OK ? value : static_cast<unsigned char>(0);
  };
  // The pairs refer to the names and the setters, both of which outlive this array. Its order is
  // the order of application: if the line valid polarity is refused, the data valid polarity has
  // been set and the three flags after it are not read.
  const std::pair<const std::string&, const std::function<uint32_t(bool)>&> flags[] = {
      {n.dataValidPolarity, set.dataValidPolarity},
      {n.lineValidPolarity, set.lineValidPolarity},
      {n.frameValidPolarity, set.frameValidPolarity},
      {n.lineValidEdgeSensitive, set.lineValidEdge},
      {n.frameValidEdgeSensitive, set.frameValidEdge}};
  for (const auto& [name, apply] : flags)
    if (uint32_t r = apply(flag(name))) return r;
  if (uint32_t r = set.frameValidFunction(select(n.frameValidFunctionSelect))) return r;
  if (uint32_t r = set.lineValidFunction(select(n.lineValidFunctionSelect))) return r;
  if (s.withGpioOutput)
    if (uint32_t r = set.gpioOutput(flag(n.gpioOutputEnabled))) return r;
  if (d.GotoParentElement() != QV_RESULT_OK) return camera.SetErrorInfo(d);
  return QV_RESULT_OK;
}

// The getters' results are not looked at; a flag or function select that a getter does not fill
// keeps its default from Values.
Values ValuesOf(const QvCameraLinkExtension& e) {
  Values v;
  QvCameraLinkExtension::SerialSelectFunction serial;
  e.GetDataValidEnabled(v.dataValidEnabled);
  e.GetSerialSelectFunction(serial);
  v.serialSelect = serial;
  e.GetDataValidPolarity(v.dataValidPolarity);
  e.GetLineValidPolarity(v.lineValidPolarity);
  e.GetFrameValidPolarity(v.frameValidPolarity);
  e.GetLineValidEdgeSensitive(v.lineValidEdge);
  e.GetFrameValidEdgeSensitive(v.frameValidEdge);
  e.GetFrameValidFunctionSelect(v.frameValidFunction);
  e.GetLineValidFunctionSelect(v.lineValidFunction);
  e.GetGPIOOutputEnabled(v.gpioOutput);
  return v;
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const Section& LinkSection() {
  static const Section s{x::kCameraLink, qv::cam::CameraLinkNames(), kLinkSource,
                         "Could not delete current CameraLink tag", false};
  return s;
}

const Section& LvdsSection() {
  static const Section s{x::kCameraLvds, qv::cam::CameraLvdsNames(), kLvdsSource,
                         "Could not delete current CameraLVDS tag", true};
  return s;
}

}  // namespace

// ---- Camera Link ----

uint32_t QvCameraLink::InternalSave(QvXMLDocument& document) const {
  // The base part comes first and must leave the cursor on the "camera" element, where SaveSection
  // starts.
  if (uint32_t r = QvCameraInterface::InternalSave(document)) return r;
  Values v;
  SerialSelectFunction serial;
  GetDataValidEnabled(v.dataValidEnabled);
  GetSerialSelectFunction(serial);
  v.serialSelect = serial;
  GetDataValidPolarity(v.dataValidPolarity);
  GetLineValidPolarity(v.lineValidPolarity);
  GetFrameValidPolarity(v.frameValidPolarity);
  GetLineValidEdgeSensitive(v.lineValidEdge);
  GetFrameValidEdgeSensitive(v.frameValidEdge);
  GetFrameValidFunctionSelect(v.frameValidFunction);
  GetLineValidFunctionSelect(v.lineValidFunction);
  return SaveSection(*this, document, LinkSection(), v);
}

uint32_t QvCameraLink::InternalLoad(QvXMLDocument& document) {
  // The camera model's sections are applied before this one, so an error from the control settings
  // leaves them in place.
  if (uint32_t r = QvCameraInterface::InternalLoad(document)) return r;
  // The camera's setters: a locked setting refuses a change.
  Setters set;
  set.dataValidEnabled = [this](bool v) { return SetDataValidEnabled(v); };
  // The cast receives one of two constants, because LoadSection turns down other texts first.
  set.serialSelect = [this](uint32_t v) { return SetSerialSelectFunction(static_cast<SerialSelectFunction>(v)); };
  set.dataValidPolarity = [this](bool v) { return SetDataValidPolarity(v); };
  set.lineValidPolarity = [this](bool v) { return SetLineValidPolarity(v); };
  set.frameValidPolarity = [this](bool v) { return SetFrameValidPolarity(v); };
  set.lineValidEdge = [this](bool v) { return SetLineValidEdgeSensitive(v); };
  set.frameValidEdge = [this](bool v) { return SetFrameValidEdgeSensitive(v); };
  set.frameValidFunction = [this](uint8_t v) { return SetFrameValidFunctionSelect(v); };
  set.lineValidFunction = [this](uint8_t v) { return SetLineValidFunctionSelect(v); };
  return LoadSection(*this, document, LinkSection(), set);
}

// ---- LVDS: the camera model's sections, then "camera_lvds" in place of
// "camera_link" ----

uint32_t QvCameraLVDS::InternalSave(QvXMLDocument& document) const {
  if (uint32_t r = QvCameraInterface::InternalSave(document)) return r;
  return SaveSection(*this, document, LvdsSection(), ValuesOf(m_control));
}

uint32_t QvCameraLVDS::InternalLoad(QvXMLDocument& document) {
  if (uint32_t r = QvCameraInterface::InternalLoad(document)) return r;
  // Straight into the control settings: no lock rule. A refusal's record
  // goes to the camera.
  QvCameraLinkExtension& e = m_control;
  // The extension keeps its own error record, while a setter in Setters must leave it in the
  // camera. A refusal is therefore copied over and the code from SetErrorInfo returned; success
  // passes through.
  auto taken = [this, &e](uint32_t r) { return r == QV_RESULT_OK ? r : SetErrorInfo(e); };
  Setters set;
  // These lambdas refer to the locals "taken" and "e", so the set must not outlive this call;
  // LoadSection is done with it before they go.
  set.dataValidEnabled = [&](bool v) { return taken(e.SetDataValidEnabled(v)); };
  set.serialSelect = [&](uint32_t v) {
    return taken(e.SetSerialSelectFunction(static_cast<QvCameraLinkExtension::SerialSelectFunction>(v)));
  };
  set.dataValidPolarity = [&](bool v) { return taken(e.SetDataValidPolarity(v)); };
  set.lineValidPolarity = [&](bool v) { return taken(e.SetLineValidPolarity(v)); };
  set.frameValidPolarity = [&](bool v) { return taken(e.SetFrameValidPolarity(v)); };
  set.lineValidEdge = [&](bool v) { return taken(e.SetLineValidEdgeSensitive(v)); };
  set.frameValidEdge = [&](bool v) { return taken(e.SetFrameValidEdgeSensitive(v)); };
  set.frameValidFunction = [&](uint8_t v) { return taken(e.SetFrameValidFunctionSelect(v)); };
  set.lineValidFunction = [&](uint8_t v) { return taken(e.SetLineValidFunctionSelect(v)); };
  // The LVDS section has the tenth value, so this setter has to be filled; Camera Link leaves it
  // empty.
  set.gpioOutput = [&](bool v) { return taken(e.SetGPIOOutputEnabled(v)); };
  return LoadSection(*this, document, LvdsSection(), set);
}
