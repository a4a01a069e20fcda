// The camera description in XML: the "camera" element of a document the
// caller owns, the camera section inside "NQ2400-DVT" and the parameter table
// in "camera_specific". The section readers apply each value at once through
// this class's own setters, so that a camera type's overrides take no part.

#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "CameraDescriptionTexts.h"
#include "QvCameraInterface.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvResultCode.h"
#include "QvXMLDocument.h"

namespace x = qv::cam::xml;
using Camera = QvCameraInterface;

namespace {

// The source given in the error records made here; it names the class, and the line number passed
// beside it leads to the exact place.
constexpr const char* kSource = "QvCameraInterface";
// In characters, including the terminating zero of the name or type text.
constexpr unsigned int kNameSize = 1024;

// The document's last result code.
uint32_t CodeOf(const QvXMLDocument& document) { return document.GetErrorInfo(nullptr); }

// Called by InternalSave and InternalLoad when the document cannot be moved or changed as needed.
// SaveToXML and LoadFromXML catch the exception and turn it into a stored record and a result
// code, so a new caller needs such a catch as well.
[[noreturn]] void Throw(const char* message, uint32_t code, uint32_t line) {
  throw QvErrorInfo(message, code, kSource, line, 0);
}

// The element name of a parameter: the seven characters XML names refuse
// most often become "_".
std::string XmlName(std::string name) {
  // Works on its own copy, one character for one, so the length stays the same: "Gain, red"
  // becomes "Gain__red". Saving and loading must both go through this function to arrive at the
  // same element.
  for (char& c : name) {
    if (c == '"' || c == ' ' || c == ',' || c == '.' || c == '&' || c == '<' || c == '>') c = '_';
  }
  return name;
}

// The words may stand anywhere in the name, not only at its start. Such parameters belong to the
// control settings and stay out of the parameter table.
bool IsControlSection(const std::string& name) {
  return name.find("camera_link") != std::string::npos || name.find("camera_lvds") != std::string::npos;
}

// The leading decimal number of a text (after blanks); a negative, absent or
// unreadable one is 0, and a huge one stops at the largest count.
uint32_t LeadingCount(const std::string& text) {
  // For example, "  12x" skips two blanks, reads 12 and stops at the x; "+7" gives 7. The casts to
  // unsigned char are needed because isspace and isdigit are undefined for negative char values.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    // Returns before any digit is read, so a negative number never turns into a large unsigned
    // one.
    if (text[i] == '-') return 0;
    ++i;
  }
  // Kept in 64 bits so that the step past the 32-bit range can still be seen.
  uint64_t count = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    count = count * 10 + static_cast<uint64_t>(text[i] - '0');
    // Tested after each digit, which keeps the count small enough for the next multiplication
    // however long the text is. With "4294967296" the last digit takes 429496729 to 4294967296,
    // one above the limit, and 4294967295 is returned.
    if (count > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(count);
}

// The device name and type text of the configuration the device was
// connected with; empty when it cannot supply them.
void DeviceNames(const Camera& camera, std::string& name, std::string& type) {
  // Both texts use this buffer in turn; the first is copied into its string before the second call
  // overwrites it.
  char buffer[kNameSize];
  // The way to the configuration leads through the grabber, so callers check that there is one
  // before they call this.
  const QvConfig& config = camera.GetGrabber().GetDevice().GetConfig();
  name = config.GetName(buffer, kNameSize) == QV_RESULT_OK ? buffer : "";
  type = config.GetDeviceType(buffer, kNameSize) == QV_RESULT_OK ? buffer : "";
}

// ---- section writers: the first document failure ends one, its record
// taken over by the camera ----

class Writer {
 public:
  // Keeps references only. A section writer makes one on its stack and drops it when it returns.
  Writer(const Camera& camera, QvXMLDocument& document) : m_camera(camera), m_document(document) {}

  // The type of the value selects the CreateElement overload, so callers pass the exact type they
  // want written. No Leave follows a Put: the next Put adds a sibling.
  template <typename T>
  bool Put(const char* name, T value) {
    return Check(m_document.CreateElement(name, value));
  }
  // Makes the new element the current one, so that later Puts land inside it until Leave steps
  // back to the parent.
  bool Enter(const char* name) { return Check(m_document.CreateElement(std::string(name))); }
  bool Leave() { return Check(m_document.GotoParentElement()); }
  uint32_t Result() const { return m_result; }

 private:
  // Copies the document's error into the camera, where the caller of SaveToXML looks for it, and
  // keeps the code that this returns. A later success does not reset the result, so a section may
  // return Result() at any point.
  bool Check(uint32_t r) {
    if (r != QV_RESULT_OK) m_result = m_camera.SetErrorInfo(m_document);
    return r == QV_RESULT_OK;
  }
  const Camera& m_camera;
  QvXMLDocument& m_document;
  uint32_t m_result = QV_RESULT_OK;
};

// The qualified call bypasses virtual dispatch and reads this class's own value even if a camera
// type overrides the getter; the other section writers do the same. Any type other than line scan
// is written as area scan.
uint32_t WriteImageType(const Camera& c, QvXMLDocument& d) {
  Writer w(c, d);
  Camera::ImageType type;
  c.Camera::GetImageType(type);
  w.Put(x::kImageType, type == Camera::IMAGE_TYPE_LINE_SCAN ? x::kLineScan : x::kAreaScan);
  return w.Result();
}

uint32_t WriteWindow(const Camera& c, QvXMLDocument& d) {
  Writer w(c, d);
  // Filled in the same order as the names below: v[2] is the X offset and names[2] is "offset_x".
  // A new value needs its place in both arrays and a higher count in the loop.
  uint16_t v[10] = {};
  c.Camera::GetSizeX(v[0]);
  c.Camera::GetSizeY(v[1]);
  c.Camera::GetOffsetX(v[2]);
  c.Camera::GetOffsetY(v[3]);
  c.Camera::GetBinningX(v[4]);
  c.Camera::GetBinningY(v[5]);
  c.Camera::GetDecimationX(v[6]);
  c.Camera::GetDecimationY(v[7]);
  c.GetDecimationBlockX(v[8]);
  c.GetDecimationBlockY(v[9]);
  const char* names[10] = {x::kSizeX,    x::kSizeY,       x::kOffsetX,     x::kOffsetY,          x::kBinningX,
                           x::kBinningY, x::kDecimationX, x::kDecimationY, x::kDecimationBlockX, x::kDecimationBlockY};
  if (!w.Enter(x::kWindowing)) return w.Result();
  for (int i = 0; i < 10; ++i)
    if (!w.Put(names[i], v[i])) return w.Result();
  w.Leave();
  return w.Result();
}

uint32_t WritePixelTypeAndTaps(const Camera& c, QvXMLDocument& d) {
  Writer w(c, d);
  uint32_t type = 0;
  uint8_t taps = 0;
  uint16_t black = 0;
  c.Camera::GetPixelType(type);
  c.Camera::GetTapQuantity(taps);
  c.Camera::GetBlackLevel(black);
  // The && chain stops at the first element that fails, and Result() then holds that failure.
  w.Put(x::kPixelTypeId, static_cast<unsigned int>(type)) && w.Put(x::kTapQuantity, taps) &&
      w.Put(x::kBlackLevel, black);
  return w.Result();
}

uint32_t WriteSynchronizationAndTiming(const Camera& c, QvXMLDocument& d) {
  Writer w(c, d);
  Camera::SynchronizationMode mode;
  uint32_t exposure = 0;
  double rate = 0;
  c.Camera::GetSynchronizationMode(mode);
  c.Camera::GetExposureTime(exposure);
  c.Camera::GetFrameRate(rate);
  // The mode is the index into the text table. One above 4 has no text and is written as entry 0,
  // which keeps the access inside the array.
  w.Put(x::kSynchronizationMode, x::kSynchronizationModes[mode <= 4 ? static_cast<int>(mode) : 0]) &&
      w.Put(x::kExposureTime, static_cast<unsigned int>(exposure)) && w.Put(x::kFrameRate, rate);
  return w.Result();
}

uint32_t WriteGainsAndOffsets(const Camera& c, QvXMLDocument& d) {
  Writer w(c, d);
  // The number of taps comes from the camera's limits and decides how many gain and offset pairs
  // are written.
  const uint16_t count = c.Camera::GetLimits().mGainCount;
  if (!w.Enter(x::kGainsAndOffsets)) return w.Result();
  // Has to come while the gains element is still the current one. The reader takes its loop count
  // from this attribute.
  if (d.SetAttribute("quantity", static_cast<unsigned short>(count)) != QV_RESULT_OK) return c.SetErrorInfo(d);
  for (uint16_t n = 0; n < count; ++n) {
    int16_t gain = 0, offset = 0;
    // Names count from 0 and taps from 1. With two taps the elements are gain_0 and offset_0 from
    // tap 1, then gain_1 and offset_1 from tap 2.
    c.Camera::GetGain(static_cast<uint16_t>(n + 1), gain);
    c.Camera::GetOffset(static_cast<uint16_t>(n + 1), offset);
    if (!w.Put((x::kGainPrefix + std::to_string(n)).c_str(), gain) ||
        !w.Put((x::kOffsetPrefix + std::to_string(n)).c_str(), offset))
      return w.Result();
  }
  w.Leave();
  return w.Result();
}

uint32_t WriteDigitalShiftAndFlip(const Camera& c, QvXMLDocument& d) {
  Writer w(c, d);
  uint16_t shift = 0, pattern = 0;
  bool flip = false;
  c.Camera::GetDigitalShift(shift);
  c.Camera::GetTestPattern(pattern);
  c.Camera::GetImageFlip(flip);
  // These three stand directly in the settings element, so there is nothing to enter or leave.
  w.Put(x::kDigitalShift, shift) && w.Put(x::kCameraTestPattern, pattern) && w.Put(x::kFlipImage, flip);
  return w.Result();
}

// ---- section readers: a value is applied as soon as it is read ----

class Reader {
 public:
  Reader(Camera& camera, QvXMLDocument& document) : m_camera(camera), m_document(document) {}

  // A failed read takes over the document's record.
  template <typename T>
  bool Get(const char* name, T& value) {
    // The type of the variable selects the GetValue overload, and with it how the text is
    // converted.
    if (m_document.GetValue(name, value) == QV_RESULT_OK) return true;
    m_result = m_camera.SetErrorInfo(m_document);
    return false;
  }
  // A refused value: the setter has stored its record.
  bool Apply(uint32_t r) {
    // Keeps the code only. Callers write "!Get || !Apply", so the setter is not even called when
    // the read has failed.
    if (r != QV_RESULT_OK) m_result = r;
    return r == QV_RESULT_OK;
  }
  bool Leave() {
    if (m_document.GotoParentElement() == QV_RESULT_OK) return true;
    m_result = m_camera.SetErrorInfo(m_document);
    return false;
  }
  // For content that the document reads without complaint but that has no meaning here, such as an
  // unknown mode text. Returns the code so that the caller can leave in the same statement.
  uint32_t Fail(const char* message, uint32_t code, uint32_t line) {
    m_result = m_camera.SetErrorInfo(message, code, kSource, line, 0);
    return m_result;
  }
  uint32_t Result() const { return m_result; }
  QvXMLDocument& Document() { return m_document; }

 private:
  Camera& m_camera;
  QvXMLDocument& m_document;
  uint32_t m_result = QV_RESULT_OK;
};

uint32_t ReadImageType(Camera& c, QvXMLDocument& d) {
  Reader r(c, d);
  std::string text;
  if (!r.Get(x::kImageType, text)) return r.Result();
  // The setter's result is the section's result. A text that matches neither constant exactly is
  // refused below rather than replaced by a default.
  if (text == x::kLineScan) return c.Camera::SetImageType(Camera::IMAGE_TYPE_LINE_SCAN);
  if (text == x::kAreaScan) return c.Camera::SetImageType(Camera::IMAGE_TYPE_AREA_SCAN);
  return r.Fail("Invalid image type", QV_RESULT_INVALID_ARGUMENT, __LINE__);
}

uint32_t ReadWindow(Camera& c, QvXMLDocument& d) {
  Reader r(c, d);
  // Makes windowing the current element, so the names below are looked up among its children.
  if (d.GotoElement(x::kWindowing) != QV_RESULT_OK) {
    return c.SetErrorInfo("Could not find windowing in document", CodeOf(d), kSource, __LINE__, 0);
  }
  // This class's own setters (qualified calls), not a camera type's.
  const std::pair<const char*, std::function<uint32_t(uint16_t)>> plain[] = {
      {x::kSizeX, [&](uint16_t v) { return c.Camera::SetSizeX(v); }},
      {x::kSizeY, [&](uint16_t v) { return c.Camera::SetSizeY(v); }},
      {x::kOffsetX, [&](uint16_t v) { return c.Camera::SetOffsetX(v); }},
      {x::kOffsetY, [&](uint16_t v) { return c.Camera::SetOffsetY(v); }},
      {x::kBinningX, [&](uint16_t v) { return c.Camera::SetBinningX(v); }},
      {x::kBinningY, [&](uint16_t v) { return c.Camera::SetBinningY(v); }},
      {x::kDecimationX, [&](uint16_t v) { return c.Camera::SetDecimationX(v); }},
  };
  // Applied in the order of the table. A refused value ends the section, and the values before it
  // stay set.
  for (const auto& [name, set] : plain) {
    uint16_t value = 0;
    if (!r.Get(name, value) || !r.Apply(set(value))) return r.Result();
  }
  // A decimation block that cannot be read is 1.
  uint16_t block = 1;
  // Sets 1 again after a failed read, whatever that read left in the variable.
  if (d.GetValue(x::kDecimationBlockX, block) != QV_RESULT_OK) block = 1;
  if (!r.Apply(c.SetDecimationBlockX(block))) return r.Result();
  // Handled outside the table because the X block is applied between the two decimations.
  uint16_t decimationY = 0;
  if (!r.Get(x::kDecimationY, decimationY) || !r.Apply(c.Camera::SetDecimationY(decimationY))) return r.Result();
  block = 1;
  if (d.GetValue(x::kDecimationBlockY, block) != QV_RESULT_OK) block = 1;
  if (!r.Apply(c.SetDecimationBlockY(block))) return r.Result();
  r.Leave();
  return r.Result();
}

uint32_t ReadPixelTypeAndTaps(Camera& c, QvXMLDocument& d) {
  Reader r(c, d);
  unsigned int type = 0;
  if (!r.Get(x::kPixelTypeId, type) || !r.Apply(c.Camera::SetPixelType(type))) return r.Result();
  // Read in 16 bits; the low 8 are the tap quantity.
  unsigned short taps = 0;
  if (!r.Get(x::kTapQuantity, taps) || !r.Apply(c.Camera::SetTapQuantity(static_cast<uint8_t>(taps)))) {
    return r.Result();
  }
  unsigned short black = 0;
  if (!r.Get(x::kBlackLevel, black)) return r.Result();
  r.Apply(c.Camera::SetBlackLevel(black));
  return r.Result();
}

uint32_t ReadSynchronizationAndTiming(Camera& c, QvXMLDocument& d) {
  Reader r(c, d);
  std::string text;
  if (!r.Get(x::kSynchronizationMode, text)) return r.Result();
  int mode = -1;
  // Stops at the first match, and the index found is the mode itself: "ex sync programmable" is
  // entry 3 and gives mode 3. No match leaves -1, which is refused.
  for (int m = 0; m < 5 && mode < 0; ++m)
    if (text == x::kSynchronizationModes[m]) mode = m;
  if (mode < 0) return r.Fail("Invalid synchronization mode", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (!r.Apply(c.Camera::SetSynchronizationMode(static_cast<Camera::SynchronizationMode>(mode)))) return r.Result();
  unsigned int exposure = 0;
  if (!r.Get(x::kExposureTime, exposure) || !r.Apply(c.Camera::SetExposureTime(exposure))) return r.Result();
  // Written with six digits, read as a float.
  float rate = 0;
  if (!r.Get(x::kFrameRate, rate)) return r.Result();
  r.Apply(c.Camera::SetFrameRate(rate));
  return r.Result();
}

uint32_t ReadGainsAndOffsets(Camera& c, QvXMLDocument& d) {
  Reader r(c, d);
  if (d.GotoElement(x::kGainsAndOffsets) != QV_RESULT_OK) {
    return r.Fail("No settings for gains and offsets in XML", QV_RESULT_CORRUPTED_FILE, __LINE__);
  }
  std::string text;
  if (d.GetAttribute("quantity", text) != QV_RESULT_OK) {
    // Steps back out of the gains element, so that the caller's own step to the parent leaves the
    // settings element and not this one.
    d.GotoParentElement();
    return r.Fail("Not quantity attribute for gains and offsets in XML", QV_RESULT_CORRUPTED_FILE, __LINE__);
  }
  // The document's count rules here, not the camera's limits. A count of 0 reads no tap at all,
  // and one larger than the elements present ends at the first missing gain.
  const uint32_t count = LeadingCount(text);
  for (uint32_t n = 0; n < count; ++n) {
    // Taps count from 1 (tap 0 would set every tap): gain_N is entry N.
    int16_t gain = 0, offset = 0;
    if (!r.Get((x::kGainPrefix + std::to_string(n)).c_str(), gain)) return r.Result();
    // Protects the cast below: for n = 65535 the tap would be 65536, which in 16 bits becomes 0,
    // the index that sets every tap.
    if (n + 1 > 0xFFFF) return r.Fail("Invalid tap index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    if (!r.Apply(c.Camera::SetGain(static_cast<uint16_t>(n + 1), gain))) return r.Result();
    if (!r.Get((x::kOffsetPrefix + std::to_string(n)).c_str(), offset)) return r.Result();
    if (!r.Apply(c.Camera::SetOffset(static_cast<uint16_t>(n + 1), offset))) return r.Result();
  }
  r.Leave();
  return r.Result();
}

uint32_t ReadDigitalShiftAndFlip(Camera& c, QvXMLDocument& d) {
  Reader r(c, d);
  unsigned short shift = 0, pattern = 0;
  bool flip = false;
  if (!r.Get(x::kDigitalShift, shift) || !r.Apply(c.Camera::SetDigitalShift(shift))) return r.Result();
  if (!r.Get(x::kCameraTestPattern, pattern) || !r.Apply(c.Camera::SetTestPattern(pattern))) return r.Result();
  // The element has to be present even for a camera that cannot flip, because it is read before
  // the limits are consulted.
  if (!r.Get(x::kFlipImage, flip)) return r.Result();
  // Without flip support the setting becomes false, whatever was read.
  r.Apply(c.Camera::SetImageFlip(c.Camera::GetLimits().mImageFlipSupported && flip));
  return r.Result();
}

// ---- the parameter table ----

template <typename T>
uint32_t SaveParameter(const Camera& c, QvXMLDocument& d, const std::string& name) {
  // Starts from zero, false or an empty string, depending on the type.
  T value{};
  if (uint32_t r = c.GetParameter(name, value)) return r;
  // The parameter is looked up by its real name, and only the element gets the cleaned one.
  if (d.CreateElement(XmlName(name), value) != QV_RESULT_OK) return c.SetErrorInfo(d);
  return QV_RESULT_OK;
}

template <typename T>
uint32_t LoadParameter(Camera& c, QvXMLDocument& d, const std::string& name) {
  T value{};
  // The same name conversion as on saving, or the element would not be found. The setter below
  // needs the unconverted name again.
  if (d.GetValue(XmlName(name), value) != QV_RESULT_OK) return c.SetErrorInfo(d);
  return c.SetParameter(name, value);
}

// Calls `F<type>` for the parameter's type; `skip` for the types the table
// does not write.
template <template <typename> class F, typename... Args>
uint32_t ByType(Camera::ParameterType type, Args&&... args) {
  // Turns the type known at run time into a template argument, so that reading, writing and
  // converting use exactly the parameter's C++ type. A new parameter type needs a case here and
  // has to pass the test in Described.
  switch (type) {
    case Camera::PT_STRING:
      return F<std::string>::Run(args...);
    case Camera::PT_UCHAR:
      return F<unsigned char>::Run(args...);
    case Camera::PT_CHAR:
      return F<char>::Run(args...);
    case Camera::PT_SHORT:
      return F<short>::Run(args...);
    case Camera::PT_USHORT:
      return F<unsigned short>::Run(args...);
    case Camera::PT_INT:
      return F<int>::Run(args...);
    case Camera::PT_UINT:
      return F<unsigned int>::Run(args...);
    case Camera::PT_LONG:
      return F<long>::Run(args...);
    case Camera::PT_ULONG:
      return F<unsigned long>::Run(args...);
    case Camera::PT_FLOAT:
      return F<float>::Run(args...);
    case Camera::PT_DOUBLE:
      return F<double>::Run(args...);
    case Camera::PT_BOOL:
      return F<bool>::Run(args...);
    default:
      // Reported as success, so a type without a case does not end the loop over the table.
      return QV_RESULT_OK;
  }
}

// A struct around the function, because a template template parameter accepts class templates but
// not function templates.
template <typename T>
struct SaveOne {
  static uint32_t Run(const Camera& c, QvXMLDocument& d, const std::string& name) {
    return SaveParameter<T>(c, d, name);
  }
};

// The counterpart for loading; it takes the camera without const because it sets the parameter.
template <typename T>
struct LoadOne {
  static uint32_t Run(Camera& c, QvXMLDocument& d, const std::string& name) { return LoadParameter<T>(c, d, name); }
};

// The entries the table writes and reads: a name of neither control section
// and a type up to PT_BOOL.
bool Described(const Camera& c, uint16_t index, std::string& name, Camera::ParameterType& type) {
  // An entry whose information cannot be had is passed over like an excluded one, not reported as
  // an error.
  if (c.GetParameterInfo(index, name, type) != QV_RESULT_OK) return false;
  // Relies on the order of the enumeration: the types that the table handles must stay at or below
  // PT_BOOL.
  return !IsControlSection(name) && type <= Camera::PT_BOOL;
}

}  // namespace

// ---- the document ----

uint32_t QvCameraInterface::SaveToXML(QvXMLDocument& document) const {
  std::string name, type;
  if (m_grabber) DeviceNames(*this, name, type);
  // A camera element with this name is used again, and a new one is created only if the search
  // fails. Saving repeatedly into one document therefore updates the camera instead of adding
  // another.
  if (document.GotoElement(x::kCamera, x::kName, name) != QV_RESULT_OK &&
      document.CreateElement(std::string(x::kCamera)) != QV_RESULT_OK) {
    return SetErrorInfo("Could not create camera tag", CodeOf(document), kSource, __LINE__, 0);
  }
  // Done for a found element as well as a new one, so the type follows the device now connected.
  if (document.SetAttribute(x::kName, name) != QV_RESULT_OK || document.SetAttribute(x::kType, type) != QV_RESULT_OK) {
    return SetErrorInfo("Could not create camera tag", CodeOf(document), kSource, __LINE__, 0);
  }
  uint32_t result;
  // Callers get result codes, so the errors thrown by InternalSave end here as a stored record.
  try {
    result = InternalSave(document);
  } catch (const QvErrorInfo& e) {
    result = SetErrorInfo(e);
  }
  // Reached after success, failure and a caught exception alike, to leave the camera element
  // entered above.
  document.GotoParentElement();
  return result;
}

uint32_t QvCameraInterface::LoadFromXML(QvXMLDocument& document) {
  std::string name, type;
  if (m_grabber) DeviceNames(*this, name, type);
  // Unlike saving, loading creates nothing: a camera of another name is not taken instead.
  if (document.GotoElement(x::kCamera, x::kName, name) != QV_RESULT_OK) {
    return SetErrorInfo("Could not find camera in document", CodeOf(document), kSource, __LINE__, 0);
  }
  uint32_t result;
  try {
    result = InternalLoad(document);
  } catch (const QvErrorInfo& e) {
    result = SetErrorInfo(e);
  }
  document.GotoParentElement();
  return result;
}

uint32_t QvCameraInterface::InternalSave(QvXMLDocument& document) const {
  // A missing section is no error, since deletion is tried only when one is found. The old one
  // goes as a whole, so none of its elements can survive beside the new ones.
  if (document.GotoElement(x::kSettings) == QV_RESULT_OK && document.DeleteElement() != QV_RESULT_OK) {
    Throw("Could not delete current NQ2400-DVT tag", CodeOf(document), __LINE__);
  }
  if (document.CreateElement(std::string(x::kSettings)) != QV_RESULT_OK) {
    Throw("Could not create NQ2400-DVT tag", CodeOf(document), __LINE__);
  }
  using Write = uint32_t (*)(const Camera&, QvXMLDocument&);
  // The order of this list is the order of the elements in the document. Each writer expects the
  // settings element to be current and returns to it when it succeeds.
  for (Write write : {&WriteImageType, &WriteWindow, &WritePixelTypeAndTaps, &WriteSynchronizationAndTiming,
                      &WriteGainsAndOffsets, &WriteDigitalShiftAndFlip}) {
    // This form of test depends on QV_RESULT_OK being zero.
    if (uint32_t r = write(*this, document)) return r;
  }
  // Called before the settings element is left, so the grabber's elements are placed inside it.
  if (uint32_t r = SaveGrabberSection(document)) return r;
  if (document.GotoParentElement() != QV_RESULT_OK) Throw("Could not exit NQ2400-DVT tag", CodeOf(document), __LINE__);
  // Without the automatic parameter implementation there is no table, and the description ends
  // with the settings.
  if (!GetAutoParameterImplementation()) return QV_RESULT_OK;
  // If an old table is found and deleted, or none is found, the left side is false and the new
  // element is created. If the deletion fails, the creation is not tried.
  if ((document.GotoElement(x::kCameraSpecific) == QV_RESULT_OK && document.DeleteElement() != QV_RESULT_OK) ||
      document.CreateElement(std::string(x::kCameraSpecific)) != QV_RESULT_OK) {
    return SetErrorInfo("Could not create camera specific tag", CodeOf(document), kSource, __LINE__, 0);
  }
  const uint16_t count = GetParameterCount();
  for (uint16_t index = 0; index < count; ++index) {
    std::string name;
    ParameterType type;
    if (!Described(*this, index, name, type)) continue;
    if (uint32_t r = ByType<SaveOne>(type, *this, document, name)) return r;
  }
  document.GotoParentElement();
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::InternalLoad(QvXMLDocument& document) {
  if (document.GotoElement(x::kSettings) != QV_RESULT_OK) {
    Throw("No settings for NQ2400-DVT in XML", QV_RESULT_CORRUPTED_FILE, __LINE__);
  }
  // Kept beyond the loop, because the parameter table may still be read after a section has
  // failed.
  uint32_t result = QV_RESULT_OK;
  using Read = uint32_t (*)(Camera&, QvXMLDocument&);
  for (Read read : {&ReadImageType, &ReadWindow, &ReadPixelTypeAndTaps, &ReadSynchronizationAndTiming,
                    &ReadGainsAndOffsets, &ReadDigitalShiftAndFlip}) {
    result = read(*this, document);
    if (result != QV_RESULT_OK) break;
  }
  // The grabber's settings are touched only if all camera sections were accepted.
  if (result == QV_RESULT_OK) result = LoadGrabberSection(document);
  if (document.GotoParentElement() != QV_RESULT_OK) Throw("Could not exit NQ2400-DVT tag", CodeOf(document), __LINE__);
  // Returns the sections' result, which may be a failure at this point.
  if (!GetAutoParameterImplementation()) return result;
  // Read even after a failed section.
  if (document.GotoElement(x::kCameraSpecific) != QV_RESULT_OK) {
    return SetErrorInfo("Could not find camera specific tag", CodeOf(document), kSource, __LINE__, 0);
  }
  const uint16_t count = GetParameterCount();
  for (uint16_t index = 0; index < count; ++index) {
    std::string name;
    ParameterType type;
    // The same test as on saving, so both sides agree on which parameters have an element. One
    // that passes but is absent from the document ends the load with an error.
    if (!Described(*this, index, name, type)) continue;
    if (uint32_t r = ByType<LoadOne>(type, *this, document, name)) return r;
  }
  document.GotoParentElement();
  // A section's failure is still reported here, even though the whole table was applied after it.
  return result;
}
