#pragma once

// The model of "Camera Properties" (template 162): one list of every
// adjustable value of the camera (its standard settings, then its parameter
// table) and the rules of the value editors that show the selected row: which
// editor a type takes, how an editor's value goes into a row and comes out of
// it, and how its arrows step. OK and Apply write every row back and apply
// the page through the camera. Dialog thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "PropertyRow.h"
#include "QvPropertyPage.h"

class QV_EXPORT QvCameraPropertiesPage : public QvPropertyPage {
 public:
  static constexpr uint32_t TEMPLATE_ID = 162;
  enum : uint32_t { IDC_PROPERTIES = 1003, IDC_VALUE_AREA = 1010 };

  // The value editors and the templates they are made from.
  enum class Editor { NONE, BOOLEAN, INTEGER, UNSIGNED_INTEGER, DOUBLE, ENUMERATION };
  static constexpr uint32_t BOOLEAN_TEMPLATE = 129;
  static constexpr uint32_t NUMBER_TEMPLATE = 130;
  static constexpr uint32_t ENUMERATION_TEMPLATE = 132;
  // No row type selects this one.
  static constexpr uint32_t TIMER_VALUE_TEMPLATE = 133;

  explicit QvCameraPropertiesPage(QvCameraInterface* camera);

  // Rebuilds the rows from the camera (the standard rows, then the
  // parameter table without the "camera_link" and "camera_lvds" entries).
  void RefreshList();
  const std::vector<PropertyRow>& Rows() const { return m_rows; }
  PropertyRow* Row(int32_t index);

  static Editor EditorFor(QvCameraInterface::ParameterType type);

  // An editor's value into a row's field of its type (cut to its width).
  static void StoreSigned(PropertyRow& row, int32_t value);
  static void StoreUnsigned(PropertyRow& row, uint32_t value);
  static void StoreDouble(PropertyRow& row, double value);
  static void StoreBool(PropertyRow& row, bool value);
  static void StoreIndex(PropertyRow& row, int32_t index);
  // A row's value as its editor shows it.
  static int32_t SignedValue(const PropertyRow& row);
  static uint32_t UnsignedValue(const PropertyRow& row);
  static double DoubleValue(const PropertyRow& row);

  // The arrows of the number editors: one step towards the range's end,
  // never past it (a double outside the range comes back to its end).
  static int32_t StepSigned(int32_t value, int32_t minimum, int32_t maximum, bool up);
  static uint32_t StepUnsigned(uint32_t value, uint32_t minimum, uint32_t maximum, bool up);
  static double StepDouble(double value, double minimum, double maximum, bool up);

  // OK and Apply once the shown editor is stored: the camera's error record
  // is cleared, every row is written, and the camera applies the page. True
  // when that left no error; else `message` is the camera's message.
  bool WriteAndApply(std::string& message);

  // One standard row through its setter.
  void ApplyStandardSetting(const PropertyRow& row);

  // The list position whose editor is shown; -1 when none.
  int32_t m_currentRow = -1;

 private:
  void AddStandardRows();
  void AddParameterRows();
  void WriteRow(const PropertyRow& row);

  std::vector<PropertyRow> m_rows;
};
