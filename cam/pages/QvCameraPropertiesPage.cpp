/*
 * Turns a camera's limits, current values and parameter table into one list of typed rows, and
 * writes that list back. RefreshList fills the rows; the editors then read and store values in
 * memory only, with the row's type choosing the field used. WriteAndApply is the step that reaches
 * the camera: it sends each row through a setter, picked by tap or name for standard settings and
 * by type for parameters, and then asks the camera to apply the page. Names of standard rows are
 * therefore dispatch keys as well as list texts.
 */
#include "QvCameraPropertiesPage.h"

#include <cmath>

#include "QvCameraLimits.h"
#include "QvErrorInfo.h"

namespace {

using PT = QvCameraInterface::ParameterType;

// Indexed by mode number, the same number that indexes mSynchronizationModes and is cast to the
// enum on writing, so the order here must follow the mode numbers.
const char* const kSyncModeTexts[5] = {"Free Run Programmable", "Free Run Edge Controlled",
                                       "External Sync Level Controlled", "External Sync Programmable",
                                       "External Sync Edge Controlled"};

// ApplyStandardSetting compares row names with these constants to find the setter; a standard row
// added under a new name is not written until it has a branch there.
const char* const kSyncMode = "Synchronization Mode";
const char* const kFrameRate = "Line/Frame Rate";
const char* const kExposure = "Exposure Time (us)";
const char* const kDigitalShift = "Digital Shift";
const char* const kBlackLevel = "Black Level";
const char* const kTestPattern = "Test Pattern";
const char* const kImageFlip = "Image Flip/Mirror";

// The standardSetting flag is what makes WriteRow use a dedicated setter instead of looking the
// name up as a parameter.
PropertyRow StandardRow(const char* name, PT type) {
  PropertyRow row;
  row.name = name;
  row.type = type;
  row.standardSetting = true;
  return row;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

QvCameraPropertiesPage::QvCameraPropertiesPage(QvCameraInterface* camera)
    : QvPropertyPage(TEMPLATE_ID, "Camera Properties", camera) {}

// Gives null for a position outside the list, including the -1 that m_currentRow uses for none.
// The pointer is into m_rows and dies with the next RefreshList.
PropertyRow* QvCameraPropertiesPage::Row(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_rows.size()) return nullptr;
  return &m_rows[static_cast<size_t>(index)];
}

// Edits not yet written are lost, since the rows are read from the camera again. Standard rows
// come first, which is also the order in which WriteAndApply writes.
void QvCameraPropertiesPage::RefreshList() {
  m_rows.clear();
  AddStandardRows();
  AddParameterRows();
}

// The camera's getters are not checked: a failing one leaves the start value.
void QvCameraPropertiesPage::AddStandardRows() {
  QvCameraInterface& camera = *GetCamera();
  const QvCameraLimits& limits = camera.GetLimits();

  // The row's ulongValue is a position among the supported modes, not a mode number. With modes 0,
  // 2 and 3 supported and 3 current, enumerationValues is {0, 2, 3} and ulongValue is 2;
  // ApplyStandardSetting turns that 2 back into mode 3.
  PropertyRow sync = StandardRow(kSyncMode, QvCameraInterface::PT_ENUMERATION);
  QvCameraInterface::SynchronizationMode current = QvCameraInterface::SYNC_FREE_RUN_PROGRAMMABLE;
  camera.GetSynchronizationMode(current);
  for (uint32_t mode = 0; mode < 5; ++mode) {
    if (!limits.mSynchronizationModes[mode]) continue;
    // Must run before the push: the size at this moment is the position the mode is about to take.
    if (mode == current) sync.ulongValue = static_cast<uint32_t>(sync.enumerationValues.size());
    sync.enumerationTexts.push_back(kSyncModeTexts[mode]);
    sync.enumerationValues.push_back(mode);
  }
  // A single supported mode leaves nothing to choose, so it gets no row and is not written on
  // apply.
  if (sync.enumerationTexts.size() > 1) m_rows.push_back(sync);

  // Equal limits mark a value that cannot be adjusted. It then has no row, so WriteAndApply leaves
  // it alone; the exposure, digital shift and black level blocks follow the same rule.
  if (limits.mMinFrameRate != limits.mMaxFrameRate) {
    PropertyRow row = StandardRow(kFrameRate, QvCameraInterface::PT_DOUBLE);
    camera.GetFrameRate(row.doubleValue);
    row.doubleMinimum = limits.mMinFrameRate;
    row.doubleMaximum = limits.mMaxFrameRate;
    m_rows.push_back(row);
  }
  if (limits.mMinExposureTime != limits.mMaxExposureTime) {
    PropertyRow row = StandardRow(kExposure, QvCameraInterface::PT_ULONG);
    camera.GetExposureTime(row.ulongValue);
    row.minimum = limits.mMinExposureTime;
    row.maximum = limits.mMaxExposureTime;
    m_rows.push_back(row);
  }
  // Two passes put all gain rows ahead of the offset rows. Taps are numbered from 1, and
  // mGainCount bounds both passes.
  for (int pass = 0; pass < 2; ++pass) {
    const bool gain = pass == 0;
    for (uint16_t tap = 1; tap <= limits.mGainCount; ++tap) {
      std::string name;
      int16_t minimum = 0, maximum = 0;
      const uint32_t found = gain ? camera.GetGainInformation(tap, name, minimum, maximum)
                                  : camera.GetOffsetInformation(tap, name, minimum, maximum);
      // A tap without information or a name is skipped while the loop goes on, so row positions
      // may not match tap numbers; the row keeps its own tap for that reason.
      if (found != 0 || name.empty()) continue;
      PropertyRow row = StandardRow("", QvCameraInterface::PT_SHORT);
      row.name = name;
      // The name of a tap row comes from the camera, so the write goes by kind and tap number
      // instead.
      row.tapKind = gain ? PropertyRow::Tap::GAIN : PropertyRow::Tap::OFFSET;
      row.tap = tap;
      if (gain) {
        camera.GetGain(tap, row.shortValue);
      } else {
        camera.GetOffset(tap, row.shortValue);
      }
      // The range fields are unsigned, so signed limits are sign-extended to 32 bits first: -5 is
      // kept as 0xFFFFFFFB and gives -5 again when cast to int32_t. A reader of the range must
      // cast according to the row's type.
      row.minimum = static_cast<uint32_t>(int32_t{minimum});
      row.maximum = static_cast<uint32_t>(int32_t{maximum});
      m_rows.push_back(row);
    }
  }
  if (limits.mMinDigitalShift != limits.mMaxDigitalShift) {
    PropertyRow row = StandardRow(kDigitalShift, QvCameraInterface::PT_USHORT);
    camera.GetDigitalShift(row.ushortValue);
    row.minimum = limits.mMinDigitalShift;
    row.maximum = limits.mMaxDigitalShift;
    m_rows.push_back(row);
  }
  if (limits.mMinBlackLevel != limits.mMaxBlackLevel) {
    PropertyRow row = StandardRow(kBlackLevel, QvCameraInterface::PT_USHORT);
    camera.GetBlackLevel(row.ushortValue);
    row.minimum = limits.mMinBlackLevel;
    row.maximum = limits.mMaxBlackLevel;
    m_rows.push_back(row);
  }
  if (limits.mTestPatternCount > 1) {
    PropertyRow row = StandardRow(kTestPattern, QvCameraInterface::PT_USHORT);
    camera.GetTestPattern(row.ushortValue);
    row.minimum = 0;
    // Patterns count from 0, so four patterns give the range 0 to 3.
    row.maximum = limits.mTestPatternCount - 1u;
    m_rows.push_back(row);
  }
  if (limits.mImageFlipSupported) {
    PropertyRow row = StandardRow(kImageFlip, QvCameraInterface::PT_BOOL);
    camera.GetImageFlip(row.boolValue);
    m_rows.push_back(row);
  }
}

// Reads each parameter into the row field for its type. The integer cases only raise a flag for
// their range, which is fetched after the switch in one signed and one unsigned call;
// floating-point cases fetch theirs directly, as the row's double limits can take it.
void QvCameraPropertiesPage::AddParameterRows() {
  QvCameraInterface& camera = *GetCamera();
  const uint16_t count = camera.GetParameterCount();
  for (uint16_t index = 0; index < count; ++index) {
    PropertyRow row;
    camera.GetParameterInfo(index, row.name, row.type);
    const std::string& name = row.name;
    long signedMin = 0, signedMax = 0;
    unsigned long unsignedMin = 0, unsignedMax = 0;
    bool signedRange = false, unsignedRange = false;
    // The locals have the plain C types because a reference argument must match its type exactly;
    // the row's fixed-width fields are filled from them afterwards.
    switch (row.type) {
      case QvCameraInterface::PT_STRING:
        camera.GetParameter(name, row.textValue);
        break;
      case QvCameraInterface::PT_UCHAR: {
        unsigned char value = 0;
        camera.GetParameter(name, value);
        row.ucharValue = value;
        unsignedRange = true;
        break;
      }
      case QvCameraInterface::PT_CHAR: {
        char value = 0;
        camera.GetParameter(name, value);
        // Plain char is unsigned on some platforms; the cast makes byte 0xFF read as -1
        // everywhere.
        row.charValue = static_cast<int8_t>(value);
        signedRange = true;
        break;
      }
      case QvCameraInterface::PT_SHORT: {
        short value = 0;
        camera.GetParameter(name, value);
        row.shortValue = value;
        signedRange = true;
        break;
      }
      case QvCameraInterface::PT_USHORT: {
        unsigned short value = 0;
        camera.GetParameter(name, value);
        row.ushortValue = value;
        unsignedRange = true;
        break;
      }
      case QvCameraInterface::PT_INT: {
        int value = 0;
        camera.GetParameter(name, value);
        row.intValue = value;
        signedRange = true;
        break;
      }
      case QvCameraInterface::PT_UINT: {
        unsigned int value = 0;
        camera.GetParameter(name, value);
        row.uintValue = value;
        unsignedRange = true;
        break;
      }
      case QvCameraInterface::PT_LONG: {
        long value = 0;
        camera.GetParameter(name, value);
        // Rows hold 32 bits, so a wider long is cut here.
        row.longValue = static_cast<int32_t>(value);
        signedRange = true;
        break;
      }
      case QvCameraInterface::PT_ULONG: {
        unsigned long value = 0;
        camera.GetParameter(name, value);
        row.ulongValue = static_cast<uint32_t>(value);
        unsignedRange = true;
        break;
      }
      case QvCameraInterface::PT_FLOAT:
        camera.GetParameter(name, row.floatValue);
        camera.GetParameterRange(name, row.doubleMinimum, row.doubleMaximum);
        break;
      case QvCameraInterface::PT_DOUBLE:
        camera.GetParameter(name, row.doubleValue);
        camera.GetParameterRange(name, row.doubleMinimum, row.doubleMaximum);
        break;
      case QvCameraInterface::PT_BOOL:
        camera.GetParameter(name, row.boolValue);
        break;
      case QvCameraInterface::PT_ENUMERATION: {
        unsigned long value = 0;
        camera.GetParameter(name, value);
        row.ulongValue = static_cast<uint32_t>(value);
        unsigned long texts = 0;
        camera.GetEnumParameterCount(name, texts);
        // Here the list position and the stored value are the same number, so ulongValue can go
        // back to the camera untranslated, unlike in the synchronization row.
        for (unsigned long i = 0; i < texts; ++i) {
          std::string text;
          // Stopping at the first failure keeps that match; skipping one text would shift the
          // later ones away from their values.
          if (camera.GetEnumParameterValue(name, i, text) != 0) break;
          row.enumerationTexts.push_back(text);
          row.enumerationValues.push_back(static_cast<uint32_t>(i));
        }
        break;
      }
      default:
        break;
    }
    // The flag is tested first, so types without an integer range make no range call. When the
    // call fails, the row keeps the limits it was created with.
    if (signedRange && camera.GetParameterRange(name, signedMin, signedMax) == 0) {
      row.minimum = static_cast<uint32_t>(static_cast<int32_t>(signedMin));
      row.maximum = static_cast<uint32_t>(static_cast<int32_t>(signedMax));
    }
    if (unsignedRange && camera.GetParameterRange(name, unsignedMin, unsignedMax) == 0) {
      row.minimum = static_cast<uint32_t>(unsignedMin);
      row.maximum = static_cast<uint32_t>(unsignedMax);
    }
    // Dropped only after being read: these entries are neither listed nor written back from this
    // page.
    if (StartsWith(name, "camera_link") || StartsWith(name, "camera_lvds")) continue;
    m_rows.push_back(row);
  }
}

// The groups must agree with the Store and Value functions: a type sent to the INTEGER editor
// needs a case in StoreSigned and SignedValue, and likewise for the unsigned ones. Strings fall to
// NONE, so their rows have no editor.
QvCameraPropertiesPage::Editor QvCameraPropertiesPage::EditorFor(QvCameraInterface::ParameterType type) {
  switch (type) {
    case QvCameraInterface::PT_CHAR:
    case QvCameraInterface::PT_SHORT:
    case QvCameraInterface::PT_INT:
    case QvCameraInterface::PT_LONG:
      return Editor::INTEGER;
    case QvCameraInterface::PT_UCHAR:
    case QvCameraInterface::PT_USHORT:
    case QvCameraInterface::PT_UINT:
    case QvCameraInterface::PT_ULONG:
      return Editor::UNSIGNED_INTEGER;
    case QvCameraInterface::PT_FLOAT:
    case QvCameraInterface::PT_DOUBLE:
      return Editor::DOUBLE;
    case QvCameraInterface::PT_BOOL:
      return Editor::BOOLEAN;
    case QvCameraInterface::PT_ENUMERATION:
      return Editor::ENUMERATION;
    default:
      return Editor::NONE;
  }
}

// Does not check the range; a value too wide for the type loses its upper bits, so 300 stored in a
// PT_CHAR row becomes 44. Rows of other types are left unchanged.
void QvCameraPropertiesPage::StoreSigned(PropertyRow& row, int32_t value) {
  switch (row.type) {
    case QvCameraInterface::PT_CHAR:
      row.charValue = static_cast<int8_t>(value);
      break;
    case QvCameraInterface::PT_SHORT:
      row.shortValue = static_cast<int16_t>(value);
      break;
    case QvCameraInterface::PT_INT:
      row.intValue = value;
      break;
    case QvCameraInterface::PT_LONG:
      row.longValue = value;
      break;
    default:
      break;
  }
}

// Cuts in the same way: 70000 in a PT_USHORT row becomes 4464. Enumeration rows are ignored here
// although they use ulongValue too; StoreIndex serves them.
void QvCameraPropertiesPage::StoreUnsigned(PropertyRow& row, uint32_t value) {
  switch (row.type) {
    case QvCameraInterface::PT_UCHAR:
      row.ucharValue = static_cast<uint8_t>(value);
      break;
    case QvCameraInterface::PT_USHORT:
      row.ushortValue = static_cast<uint16_t>(value);
      break;
    case QvCameraInterface::PT_UINT:
      row.uintValue = value;
      break;
    case QvCameraInterface::PT_ULONG:
      row.ulongValue = value;
      break;
    default:
      break;
  }
}

// A PT_FLOAT row rounds to single precision, so 0.1 comes back from DoubleValue as about
// 0.1000000015.
void QvCameraPropertiesPage::StoreDouble(PropertyRow& row, double value) {
  if (row.type == QvCameraInterface::PT_FLOAT) row.floatValue = static_cast<float>(value);
  if (row.type == QvCameraInterface::PT_DOUBLE) row.doubleValue = value;
}

void QvCameraPropertiesPage::StoreBool(PropertyRow& row, bool value) { row.boolValue = value; }

// Takes a position in enumerationTexts, which is what both kinds of enumeration row keep in
// ulongValue.
void QvCameraPropertiesPage::StoreIndex(PropertyRow& row, int32_t index) {
  // No selection (a row whose index lay past its texts) keeps the index.
  if (index >= 0) row.ulongValue = static_cast<uint32_t>(index);
}

// The 0 for other types cannot be told from a real 0, so choose this function through EditorFor.
int32_t QvCameraPropertiesPage::SignedValue(const PropertyRow& row) {
  switch (row.type) {
    case QvCameraInterface::PT_CHAR:
      return row.charValue;
    case QvCameraInterface::PT_SHORT:
      return row.shortValue;
    case QvCameraInterface::PT_INT:
      return row.intValue;
    case QvCameraInterface::PT_LONG:
      return row.longValue;
    default:
      return 0;
  }
}

// Enumeration rows give 0 here; their position has to be read from ulongValue itself.
uint32_t QvCameraPropertiesPage::UnsignedValue(const PropertyRow& row) {
  switch (row.type) {
    case QvCameraInterface::PT_UCHAR:
      return row.ucharValue;
    case QvCameraInterface::PT_USHORT:
      return row.ushortValue;
    case QvCameraInterface::PT_UINT:
      return row.uintValue;
    case QvCameraInterface::PT_ULONG:
      return row.ulongValue;
    default:
      return 0;
  }
}

// Every type but PT_FLOAT reads doubleValue, so the call makes sense only for rows with the DOUBLE
// editor.
double QvCameraPropertiesPage::DoubleValue(const PropertyRow& row) {
  return row.type == QvCameraInterface::PT_FLOAT ? row.floatValue : row.doubleValue;
}

// Comparing before adding avoids overflow at the limits of int32_t. A value already past the end
// stays put: with a maximum of 10, 12 stays 12 going up and becomes 11 going down.
int32_t QvCameraPropertiesPage::StepSigned(int32_t value, int32_t minimum, int32_t maximum, bool up) {
  if (up) return value < maximum ? value + 1 : value;
  return value > minimum ? value - 1 : value;
}

// The comparison also stops 0 from wrapping round to 4294967295 when stepping down.
uint32_t QvCameraPropertiesPage::StepUnsigned(uint32_t value, uint32_t minimum, uint32_t maximum, bool up) {
  if (up) return value < maximum ? value + 1 : value;
  return value > minimum ? value - 1 : value;
}

// Steps by 1.0 and then cuts at the end the arrow points to: with a maximum of 10, 9.5 goes to
// 10.5 and comes back as 10.
double QvCameraPropertiesPage::StepDouble(double value, double minimum, double maximum, bool up) {
  if (up) {
    if (value < maximum) value += 1.0;
    return value > maximum ? maximum : value;
  }
  if (value > minimum) value -= 1.0;
  return value < minimum ? minimum : value;
}

// Taps are tested before names because their names come from the camera and could equal one of the
// constants. Setter results are not returned; WriteAndApply looks for refusals in the camera's
// error record.
void QvCameraPropertiesPage::ApplyStandardSetting(const PropertyRow& row) {
  QvCameraInterface& camera = *GetCamera();
  if (row.tapKind == PropertyRow::Tap::GAIN) {
    camera.SetGain(row.tap, row.shortValue);
  } else if (row.tapKind == PropertyRow::Tap::OFFSET) {
    camera.SetOffset(row.tap, row.shortValue);
  } else if (row.name == kSyncMode) {
    // Guards the lookup below against a position beyond the supported modes; such a row writes
    // nothing.
    if (row.ulongValue < row.enumerationValues.size()) {
      const auto mode = static_cast<QvCameraInterface::SynchronizationMode>(row.enumerationValues[row.ulongValue]);
      camera.SetSynchronizationMode(mode);
    }
  } else if (row.name == kFrameRate) {
    camera.SetFrameRate(row.doubleValue);
  } else if (row.name == kExposure) {
    camera.SetExposureTime(row.ulongValue);
  } else if (row.name == kDigitalShift) {
    camera.SetDigitalShift(row.ushortValue);
  } else if (row.name == kBlackLevel) {
    camera.SetBlackLevel(row.ushortValue);
  } else if (row.name == kTestPattern) {
    camera.SetTestPattern(row.ushortValue);
  } else if (row.name == kImageFlip) {
    camera.SetImageFlip(row.boolValue);
  }
}

void QvCameraPropertiesPage::WriteRow(const PropertyRow& row) {
  if (row.standardSetting) {
    ApplyStandardSetting(row);
    return;
  }
  QvCameraInterface& camera = *GetCamera();
  const std::string& name = row.name;
  // The casts pick the SetParameter overload for the parameter's type. int8_t, for one, is a
  // different type from char, and int32_t need not be long.
  switch (row.type) {
    case QvCameraInterface::PT_UCHAR:
      camera.SetParameter(name, static_cast<unsigned char>(row.ucharValue));
      break;
    case QvCameraInterface::PT_CHAR:
      camera.SetParameter(name, static_cast<char>(row.charValue));
      break;
    case QvCameraInterface::PT_SHORT:
      camera.SetParameter(name, static_cast<short>(row.shortValue));
      break;
    case QvCameraInterface::PT_USHORT:
      camera.SetParameter(name, static_cast<unsigned short>(row.ushortValue));
      break;
    case QvCameraInterface::PT_INT:
      camera.SetParameter(name, static_cast<int>(row.intValue));
      break;
    case QvCameraInterface::PT_UINT:
      camera.SetParameter(name, static_cast<unsigned int>(row.uintValue));
      break;
    case QvCameraInterface::PT_LONG:
      camera.SetParameter(name, static_cast<long>(row.longValue));
      break;
    case QvCameraInterface::PT_ULONG:
    case QvCameraInterface::PT_ENUMERATION:
      camera.SetParameter(name, static_cast<unsigned long>(row.ulongValue));
      break;
    case QvCameraInterface::PT_FLOAT:
      camera.SetParameter(name, row.floatValue);
      break;
    case QvCameraInterface::PT_DOUBLE:
      camera.SetParameter(name, row.doubleValue);
      break;
    case QvCameraInterface::PT_BOOL:
      camera.SetParameter(name, row.boolValue);
      break;
    default:  // text rows are not written
      break;
  }
}

// The error record is cleared before the writes, so that a value a setter
// refused is reported rather than dropped.
bool QvCameraPropertiesPage::WriteAndApply(std::string& message) {
  QvCameraInterface& camera = *GetCamera();
  camera.ClearErrorInfo();
  // Rows are written whether or not they were edited, and a refusal does not stop the ones after
  // it.
  for (const PropertyRow& row : m_rows) WriteRow(row);
  const uint32_t result = camera.OnApply(this);
  QvErrorInfo error;
  const uint32_t stored = camera.GetErrorInfo(&error);
  // Both tests are needed: result covers only the apply step, while a refused setter shows only in
  // the stored error.
  if (result == 0 && stored == 0) return true;
  message = error.Message;
  return false;
}
