#pragma once

// One row of the camera properties list: a standard setting of the camera
// (written through its typed setter) or an entry of its parameter table, with
// its value in the field of its type, its range and, for an enumeration, its
// texts and values. Gain and offset rows keep the tap they belong to, and are
// written to that tap whatever their name. Plain value.

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "QvCameraInterface.h"

struct PropertyRow {
  enum class Tap { NONE, GAIN, OFFSET };

  std::string name;
  QvCameraInterface::ParameterType type = QvCameraInterface::PT_STRING;
  std::string textValue;
  int8_t charValue = 0;
  uint8_t ucharValue = 0;
  int16_t shortValue = 0;
  uint16_t ushortValue = 0;
  int32_t intValue = 0;
  uint32_t uintValue = 0;
  int32_t longValue = 0;
  uint32_t ulongValue = 0;  // also the index of an enumeration
  float floatValue = 0;
  double doubleValue = 0;
  bool boolValue = false;
  bool standardSetting = false;
  // Whole-number range, read signed or unsigned by the type.
  uint32_t minimum = 0;
  uint32_t maximum = 2147483647;
  double doubleMinimum = 0.0;
  double doubleMaximum = DBL_MAX;
  std::vector<std::string> enumerationTexts;
  std::vector<uint32_t> enumerationValues;
  Tap tapKind = Tap::NONE;
  uint16_t tap = 0;
};
