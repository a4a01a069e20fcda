// The camera's table of named parameters and the gain and offset
// information of its taps.

#include <cfloat>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "CameraSideRecord.h"
#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

namespace {

// The string overloads of SetParameter and GetParameter test for this name before they look in the
// table, so it works without being declared and whatever the automatic switch says.
const char* const kLookUpTable = "look_up_table";
// Indexes and the count are uint16_t. With at most 65535 entries the last index is 65534 and the
// count still fits without wrapping to 0.
constexpr uint16_t kMaxParameters = 65535;

using PT = QvCameraInterface::ParameterType;

// These three groups decide which SetParameterRange and GetParameterRange overload a parameter
// accepts. PT_BOOL and PT_STRING are in none of them, so range calls refuse both.
bool IsSigned(PT t) { return t == PT::PT_CHAR || t == PT::PT_SHORT || t == PT::PT_INT || t == PT::PT_LONG; }
// An enumeration counts as unsigned because its value is the index of a text, kept in
// unsignedValue.
bool IsUnsigned(PT t) {
  return t == PT::PT_UCHAR || t == PT::PT_USHORT || t == PT::PT_UINT || t == PT::PT_ULONG || t == PT::PT_ENUMERATION;
}
// Both types keep value and bounds in the double fields, so one range overload serves them.
bool IsDouble(PT t) { return t == PT::PT_FLOAT || t == PT::PT_DOUBLE; }

// Bounds as the standard stream writes them by default (6 significant digits).
template <typename T>
std::string Text(T value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// ---- declaring ----

uint32_t QvCameraInterface::AddParameter(const std::string& name, ParameterType type) {
  // Tested before anything is stored, so a refused call leaves the table and the name index as
  // they were.
  if (m_parameters.size() >= kMaxParameters) {
    return Fail("Too many parameters", QV_RESULT_OVERFLOW, __LINE__);
  }
  ParameterEntry entry;
  entry.name = name;
  entry.type = type;
  // The numeric types start with a default range that SetParameterRange can replace later.
  switch (type) {
    case PT_UCHAR:
      entry.unsignedMax = 255;
      break;
    case PT_CHAR:
      entry.signedMin = -128;
      entry.signedMax = 127;
      break;
    case PT_SHORT:
      entry.signedMin = -32768;
      entry.signedMax = 32767;
      break;
    case PT_USHORT:
      entry.unsignedMax = 65535;
      break;
    // PT_LONG gets the 32-bit range too, even where the platform's long has 64 bits, because
    // signed bounds and values are kept as int32_t.
    case PT_INT:
    case PT_LONG:
      entry.signedMin = std::numeric_limits<int32_t>::min();
      entry.signedMax = std::numeric_limits<int32_t>::max();
      break;
    case PT_UINT:
    case PT_ULONG:
      entry.unsignedMax = std::numeric_limits<uint32_t>::max();
      break;
    case PT_FLOAT:
      entry.doubleMin = FLT_MIN;
      entry.doubleMax = FLT_MAX;
      break;
    case PT_DOUBLE:
      entry.doubleMin = DBL_MIN;
      entry.doubleMax = DBL_MAX;
      break;
    // The other types keep the bounds a new ParameterEntry starts with. For an enumeration
    // AddEnumParameterValue then sets the upper one.
    default:
      break;
  }
  m_parameters.push_back(entry);
  // Must follow push_back, since the new entry's index is the size less one: the first entry gets
  // 0. Adding a name a second time appends another entry and points the name at it; the earlier
  // one is then reached by index alone.
  m_parameterIndex[name] = static_cast<uint16_t>(m_parameters.size() - 1);
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::AddParameter(const std::string& name, ParameterType type, long min, long max) {
  // A nonzero result means failure and ends the call. When the declaration succeeds but the bounds
  // do not fit the type, such as long bounds for PT_UINT, the error is returned and the parameter
  // stays declared with its default range.
  if (uint32_t r = AddParameter(name, type)) return r;
  return SetParameterRange(name, min, max);
}

uint32_t QvCameraInterface::AddParameter(const std::string& name, ParameterType type, unsigned long min,
                                         unsigned long max) {
  // The type of the bounds, long, unsigned long or double, picks the overload; this one serves the
  // unsigned types, PT_ENUMERATION included.
  if (uint32_t r = AddParameter(name, type)) return r;
  return SetParameterRange(name, min, max);
}

uint32_t QvCameraInterface::AddParameter(const std::string& name, ParameterType type, double min, double max) {
  if (uint32_t r = AddParameter(name, type)) return r;
  return SetParameterRange(name, min, max);
}

// The pointer goes into m_parameters, so it must not be kept across an AddParameter call, which
// may move the entries. An unknown name gives null without recording an error; the callers do
// that.
QvCameraInterface::ParameterEntry* QvCameraInterface::FindParameter(const std::string& name) {
  auto found = m_parameterIndex.find(name);
  return found == m_parameterIndex.end() ? nullptr : &m_parameters[found->second];
}

const QvCameraInterface::ParameterEntry* QvCameraInterface::FindParameter(const std::string& name) const {
  auto found = m_parameterIndex.find(name);
  return found == m_parameterIndex.end() ? nullptr : &m_parameters[found->second];
}

uint32_t QvCameraInterface::AddEnumParameterValue(const std::string& name, const std::string& text) {
  ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  if (entry->type != PT_ENUMERATION) return Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // Texts are numbered from 0 in the order added. The size before the append is the new text's
  // index, so it becomes the upper bound: the third text finds size 2 and the valid values become
  // 0 to 2. Appending first would let one index too many through.
  entry->unsignedMax = static_cast<uint32_t>(entry->enumTexts.size());
  entry->enumTexts.push_back(text);
  return QV_RESULT_OK;
}

void QvCameraInterface::SetAutoParameterImplementation(bool on) {
  // The switch lives in the side record, which Accessible reads on each access, so a change takes
  // effect with the next value that is read or written.
  UpdateSide([&](CameraSideRecord& side) { side.autoParameterImplementation = on; });
}

bool QvCameraInterface::GetAutoParameterImplementation() const { return Side().autoParameterImplementation; }

// ---- listing ----

uint16_t QvCameraInterface::GetParameterCount() const { return static_cast<uint16_t>(m_parameters.size()); }

uint32_t QvCameraInterface::GetParameterInfo(uint16_t index, std::string& name, ParameterType& type) const {
  // Indexes run from 0 in the order of declaration. On failure name and type stay untouched.
  if (index >= m_parameters.size()) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  name = m_parameters[index].name;
  type = m_parameters[index].type;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetParameterInfo(const std::string& name, ParameterType& type) const {
  const ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  type = entry->type;
  return QV_RESULT_OK;
}

QvCameraInterface::ParameterType QvCameraInterface::GetParameterType(const std::string& name) const {
  // PT_INVALID is the answer for a name that is not found; the failed lookup also goes through
  // Fail in GetParameterInfo.
  ParameterType type = PT_INVALID;
  return GetParameterInfo(name, type) == QV_RESULT_OK ? type : PT_INVALID;
}

QvCameraInterface::ParameterType QvCameraInterface::GetParameterType(uint16_t index) const {
  std::string name;
  ParameterType type = PT_INVALID;
  return GetParameterInfo(index, name, type) == QV_RESULT_OK ? type : PT_INVALID;
}

// ---- ranges and enumerations ----

uint32_t QvCameraInterface::SetParameterRange(const std::string& name, long min, long max) {
  // Replaces the bounds for later writes; a value already stored is neither changed nor checked
  // again.
  ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  if (!IsSigned(entry->type)) return Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  entry->signedMin = static_cast<int32_t>(min);
  entry->signedMax = static_cast<int32_t>(max);
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetParameterRange(const std::string& name, unsigned long min, unsigned long max) {
  ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  if (!IsUnsigned(entry->type)) return Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // For an enumeration the maximum set here lasts until the next AddEnumParameterValue, which sets
  // it to the new text's index.
  entry->unsignedMin = static_cast<uint32_t>(min);
  entry->unsignedMax = static_cast<uint32_t>(max);
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetParameterRange(const std::string& name, double min, double max) {
  ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  if (!IsDouble(entry->type)) return Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // Kept in double for PT_FLOAT as well, so SetDouble compares both types in the same way.
  entry->doubleMin = min;
  entry->doubleMax = max;
  return QV_RESULT_OK;
}

// The three range getters mirror the setters: the overload must match the type group. min and max
// are written after both checks have passed, so a failed call leaves the caller's variables alone.
uint32_t QvCameraInterface::GetParameterRange(const std::string& name, long& min, long& max) const {
  const ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  if (!IsSigned(entry->type)) return Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  min = entry->signedMin;
  max = entry->signedMax;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetParameterRange(const std::string& name, unsigned long& min, unsigned long& max) const {
  const ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  if (!IsUnsigned(entry->type)) return Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  min = entry->unsignedMin;
  max = entry->unsignedMax;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetParameterRange(const std::string& name, double& min, double& max) const {
  const ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  if (!IsDouble(entry->type)) return Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  min = entry->doubleMin;
  max = entry->doubleMax;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetEnumParameterCount(const std::string& name, unsigned long& count) const {
  const ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  if (entry->type != PT_ENUMERATION) return Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // One more than the highest text index, and 0 for an enumeration without texts.
  count = entry->enumTexts.size();
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetEnumParameterValue(const std::string& name, unsigned long index,
                                                  std::string& text) const {
  const ParameterEntry* entry = FindParameter(name);
  if (!entry) return Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
  if (entry->type != PT_ENUMERATION) return Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // The index is the same number that the unsigned long overloads of SetParameter and GetParameter
  // use as the enumeration's value.
  if (index >= entry->enumTexts.size()) return Fail("Invalid enumeration index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  text = entry->enumTexts[index];
  return QV_RESULT_OK;
}

// ---- values ----

const QvCameraInterface::ParameterEntry* QvCameraInterface::Accessible(const std::string& name,
                                                                       std::initializer_list<ParameterType> accepted,
                                                                       uint32_t& result) const {
  // This comes before the name lookup, so with the switch off even an unknown name gives
  // QV_RESULT_NOT_SUPPORTED. Fail is not called here, so no error text is recorded.
  if (!GetAutoParameterImplementation()) {
    result = QV_RESULT_NOT_SUPPORTED;
    return nullptr;
  }
  const ParameterEntry* entry = FindParameter(name);
  if (!entry) {
    result = Fail("Parameter does not exist", QV_RESULT_NOT_FOUND, __LINE__);
    return nullptr;
  }
  // The type must match one of the accepted ones exactly; there is no widening. Writing an int to
  // a PT_LONG parameter ends in QV_RESULT_INVALID_ARGUMENT, although the value would fit.
  for (ParameterType type : accepted) {
    if (entry->type == type) {
      result = QV_RESULT_OK;
      return entry;
    }
  }
  result = Fail("Invalid parameter type!", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return nullptr;
}

// Common path of the signed integer setters. The value comes in as int64_t, so it is compared with
// the bounds at full width before it is cut: 3000000000 in a 64-bit long is above 2147483647 and
// is refused, where an early cast to int32_t would have made it negative.
uint32_t QvCameraInterface::SetSigned(const std::string& name, ParameterType type, int64_t value) {
  uint32_t r = 0;
  const ParameterEntry* found = Accessible(name, {type}, r);
  if (!found) return r;
  // Accessible hands out a const entry, so the writable one is looked up again. The name was found
  // a moment ago, so the pointer is not null.
  ParameterEntry& entry = *FindParameter(name);
  if (value < entry.signedMin || value > entry.signedMax) {
    return Fail(("Invalid value for paramter \"" + name + "\", must be between " + Text(entry.signedMin) + " and " +
                 Text(entry.signedMax) + ".")
                    .c_str(),
                QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  entry.signedValue = static_cast<int32_t>(value);
  return QV_RESULT_OK;
}

// Takes a list of types because PT_ULONG and PT_ENUMERATION share the unsigned long overload. For
// an enumeration with three texts and no other range set, 2 passes and 3 is refused.
uint32_t QvCameraInterface::SetUnsigned(const std::string& name, std::initializer_list<ParameterType> types,
                                        uint64_t value) {
  uint32_t r = 0;
  const ParameterEntry* found = Accessible(name, types, r);
  if (!found) return r;
  ParameterEntry& entry = *FindParameter(name);
  if (value < entry.unsignedMin || value > entry.unsignedMax) {
    return Fail(("Invalid value for paramter \"" + name + "\", must be between " + Text(entry.unsignedMin) + " and " +
                 Text(entry.unsignedMax) + ".")
                    .c_str(),
                QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  entry.unsignedValue = static_cast<uint32_t>(value);
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetDouble(const std::string& name, ParameterType type, double value) {
  uint32_t r = 0;
  const ParameterEntry* found = Accessible(name, {type}, r);
  if (!found) return r;
  ParameterEntry& entry = *FindParameter(name);
  // Written as a negated inside test so that NaN is refused. Every comparison with NaN is false,
  // so a test for below or above the bounds would let it pass.
  if (!(value >= entry.doubleMin && value <= entry.doubleMax)) {
    return Fail(("Invalid value for paramter \"" + name + "\", must be between " + Text(entry.doubleMin) + " and " +
                 Text(entry.doubleMax) + ".")
                    .c_str(),
                QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  // A float was widened on the way in, which is exact, so the cast back in GetParameter returns
  // the same number.
  entry.doubleValue = value;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, bool value) {
  uint32_t r = 0;
  // A bool has no range to check. It shares signedValue with the signed types and is held as 0 or
  // 1.
  if (!Accessible(name, {PT_BOOL}, r)) return r;
  FindParameter(name)->signedValue = value ? 1 : 0;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, double value) {
  // The argument's C++ type picks the overload and with it the required parameter type. A plain
  // 2.5 is a double and is refused for a PT_FLOAT parameter, which needs 2.5f.
  return SetDouble(name, PT_DOUBLE, value);
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, float value) {
  return SetDouble(name, PT_FLOAT, value);
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, unsigned long value) {
  // Of the overloads here this is the one that writes enumerations. A bare 2 is an int, goes to
  // the int overload and is refused for PT_ENUMERATION; 2ul works.
  return SetUnsigned(name, {PT_ULONG, PT_ENUMERATION}, value);
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, long value) {
  return SetSigned(name, PT_LONG, value);
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, unsigned int value) {
  return SetUnsigned(name, {PT_UINT}, value);
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, int value) { return SetSigned(name, PT_INT, value); }

uint32_t QvCameraInterface::SetParameter(const std::string& name, unsigned short value) {
  return SetUnsigned(name, {PT_USHORT}, value);
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, short value) {
  return SetSigned(name, PT_SHORT, value);
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, unsigned char value) {
  return SetUnsigned(name, {PT_UCHAR}, value);
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, char value) {
  // Whether plain char is signed depends on the platform. The cast settles it, so the byte 0xFF
  // means -1 everywhere and fits the default range of -128 to 127.
  return SetSigned(name, PT_CHAR, static_cast<signed char>(value));
}

uint32_t QvCameraInterface::SetParameter(const std::string& name, const std::string& value) {
  // The look-up table goes to the grabber's device and not into the parameter table, so neither
  // the switch nor a declared type is checked.
  if (name == kLookUpTable) {
    QvDevice& device = GetGrabber().GetDevice();
    // m_lookUpTable changes only after the device has accepted the text, so a later read gives the
    // last accepted table. On refusal the device's error is passed on.
    if (device.SetGPIOLookUpTable(value.c_str()) != QV_RESULT_OK) return SetErrorInfo(device);
    m_lookUpTable = value;
    return QV_RESULT_OK;
  }
  uint32_t r = 0;
  if (!Accessible(name, {PT_STRING}, r)) return r;
  FindParameter(name)->stringValue = value;
  return QV_RESULT_OK;
}

// Reading: the steps of writing, then the field cut to the accessor's width.
#define QV_GET_PARAMETER(Type, accepted, expression)                                     \
  uint32_t QvCameraInterface::GetParameter(const std::string& name, Type& value) const { \
    uint32_t r = 0;                                                                      \
    const ParameterEntry* entry = Accessible(name, accepted, r);                         \
    if (!entry) return r;                                                                \
    value = static_cast<Type>(expression);                                               \
    return QV_RESULT_OK;                                                                 \
  }

// The two-type list stands in parentheses because the preprocessor would split a bare one at its
// comma; braces do not protect it. The masks cut the field to the accessor's width and the cast
// restores the sign: a stored -1 gives 0xFFFF under the short mask, and int16_t turns that back
// into -1.
QV_GET_PARAMETER(bool, {PT_BOOL}, entry->signedValue != 0)
QV_GET_PARAMETER(double, {PT_DOUBLE}, entry->doubleValue)
QV_GET_PARAMETER(float, {PT_FLOAT}, entry->doubleValue)
QV_GET_PARAMETER(unsigned long, (std::initializer_list<ParameterType>{PT_ULONG, PT_ENUMERATION}), entry->unsignedValue)
QV_GET_PARAMETER(long, {PT_LONG}, entry->signedValue)
QV_GET_PARAMETER(unsigned int, {PT_UINT}, entry->unsignedValue)
QV_GET_PARAMETER(int, {PT_INT}, entry->signedValue)
QV_GET_PARAMETER(unsigned short, {PT_USHORT}, entry->unsignedValue & 0xFFFF)
QV_GET_PARAMETER(short, {PT_SHORT}, static_cast<int16_t>(entry->signedValue & 0xFFFF))
QV_GET_PARAMETER(unsigned char, {PT_UCHAR}, entry->unsignedValue & 0xFF)
QV_GET_PARAMETER(char, {PT_CHAR}, static_cast<int8_t>(entry->signedValue & 0xFF))

#undef QV_GET_PARAMETER

uint32_t QvCameraInterface::GetParameter(const std::string& name, std::string& value) const {
  // Answers from the text kept by SetParameter, without asking the device.
  if (name == kLookUpTable) {
    value = m_lookUpTable;
    return QV_RESULT_OK;
  }
  uint32_t r = 0;
  const ParameterEntry* entry = Accessible(name, {PT_STRING}, r);
  if (!entry) return r;
  value = entry->stringValue;
  return QV_RESULT_OK;
}

// ---- gain and offset information ----

uint32_t QvCameraInterface::SetGainInformation(uint16_t tap, const std::string& name, int16_t min, int16_t max) {
  // Taps are numbered from 1 and the side record's slots from 0, so tap 3 is slot 2. Tap 0, which
  // SetGain takes as all taps, is refused because a name belongs to one tap.
  const uint16_t count = m_limits.mGainCount;
  if (tap == 0 || tap > count) return Fail("Invalid gain index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // A tap's range may narrow the camera's range but not reach beyond it at either end.
  if (min < m_limits.mMinGain || max > m_limits.mMaxGain) {
    return Fail("Invalid gain range, must be withing the GetLimits(),mMinGain and GetLimits().mMaxGain",
                QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  UpdateSide([&](CameraSideRecord& side) {
    // The arrays get one slot per tap before the write, so that slot tap - 1 exists. New slots
    // take the camera's bounds: with four taps and tap 3 described first, slots 0, 1 and 3 hold
    // the full range. Slots filled earlier keep their values.
    side.gainMinimum.resize(count, m_limits.mMinGain);
    side.gainMaximum.resize(count, m_limits.mMaxGain);
    side.gainNames[tap - 1] = name;
    side.gainMinimum[tap - 1] = min;
    side.gainMaximum[tap - 1] = max;
  });
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetGainInformation(uint16_t tap, std::string& name, int16_t& min, int16_t& max) const {
  if (tap == 0 || tap > m_limits.mGainCount) return Fail("Invalid gain index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // The local record keeps the iterator below valid and makes name and range come from the same
  // state.
  const CameraSideRecord side = Side();
  auto named = side.gainNames.find(tap - 1);
  // The name marks a tap as described. A slot that was merely filled by resize has no name and
  // ends here.
  if (named == side.gainNames.end()) return Fail("Specified gain is not named!", QV_RESULT_NOT_FOUND, __LINE__);
  name = named->second;
  // Falls back to the camera's bound when the array has no such slot. The 1u keeps the comparison
  // unsigned, and tap is at least 1 here, so the difference cannot wrap.
  min = tap - 1u < side.gainMinimum.size() ? side.gainMinimum[tap - 1] : m_limits.mMinGain;
  max = tap - 1u < side.gainMaximum.size() ? side.gainMaximum[tap - 1] : m_limits.mMaxGain;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetOffsetInformation(uint16_t tap, const std::string& name, int16_t min, int16_t max) {
  // Gains and offsets share one tap count, mGainCount. Names and ranges of the offsets are kept
  // apart from those of the gains.
  const uint16_t count = m_limits.mGainCount;
  if (tap == 0 || tap > count) return QV_RESULT_INVALID_ARGUMENT;
  if (min < m_limits.mMinOffset || max > m_limits.mMaxOffset) {
    return Fail("Invalid offset range, must be withing the GetLimits(),mMinOffset and GetLimits().mMaxOffset",
                QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  UpdateSide([&](CameraSideRecord& side) {
    // As with the gains, the resize comes first because the slot written below may not exist yet.
    side.offsetMinimum.resize(count, m_limits.mMinOffset);
    side.offsetMaximum.resize(count, m_limits.mMaxOffset);
    side.offsetNames[tap - 1] = name;
    side.offsetMinimum[tap - 1] = min;
    side.offsetMaximum[tap - 1] = max;
  });
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetOffsetInformation(uint16_t tap, std::string& name, int16_t& min, int16_t& max) const {
  if (tap == 0 || tap > m_limits.mGainCount) return QV_RESULT_INVALID_ARGUMENT;
  const CameraSideRecord side = Side();
  auto named = side.offsetNames.find(tap - 1);
  // Describing a tap's gain does not describe its offset; each needs its own call.
  if (named == side.offsetNames.end()) return Fail("Specified offset is not named!", QV_RESULT_NOT_FOUND, __LINE__);
  name = named->second;
  // The same fallback as for the gains, here with the camera's offset bounds.
  min = tap - 1u < side.offsetMinimum.size() ? side.offsetMinimum[tap - 1] : m_limits.mMinOffset;
  max = tap - 1u < side.offsetMaximum.size() ? side.offsetMaximum[tap - 1] : m_limits.mMaxOffset;
  return QV_RESULT_OK;
}
