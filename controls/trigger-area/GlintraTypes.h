#pragma once

// The records and enumerations of the image-trigger area control's
// interface, shared with its hosts (header only). The records travel as
// registered meta-types: a host that calls the control by member name puts
// them into QVariants; RegisterGlintraTypes registers them under their names
// (the control does so when it is made, a host before its first call).

#include <QMetaType>
#include <cstddef>
#include <cstdint>

// The area with its threshold and release condition (24 bytes; every field
// 32 bits although the names begin with int_).
struct GlintraSettings {
  int32_t int_Left = 0;
  int32_t int_Top = 0;
  int32_t int_Width = 0;
  int32_t int_Height = 0;
  int32_t int_ThresholdValue = 0;
  int32_t int_ReleaseCondition = 0;

  friend bool operator==(const GlintraSettings&, const GlintraSettings&) = default;
};
static_assert(sizeof(GlintraSettings) == 24);
static_assert(offsetof(GlintraSettings, int_ThresholdValue) == 16);
static_assert(offsetof(GlintraSettings, int_ReleaseCondition) == 20);

// The camera's scan field, sensor size, steps and minimums (40 bytes), with
// the values of a new control.
struct CameraScanField {
  int32_t int_Top = 0;
  int32_t int_Left = 0;
  int32_t int_Width = 1000;
  int32_t int_Height = 744;
  int32_t lng_Sensor_Height = 1024;
  int32_t lng_Sensor_Width = 1280;
  int32_t int_Roi_Height_Increment = 1;
  int32_t int_Roi_Width_Increment = 10;
  int32_t lng_Roi_With_Min = 10;
  int32_t lng_Roi_Height_Min = 1;

  friend bool operator==(const CameraScanField&, const CameraScanField&) = default;
};
static_assert(sizeof(CameraScanField) == 40);
static_assert(offsetof(CameraScanField, lng_Sensor_Height) == 16);
static_assert(offsetof(CameraScanField, int_Roi_Width_Increment) == 28);
static_assert(offsetof(CameraScanField, lng_Roi_Height_Min) == 36);

// The index of a text in the array SetIGlintraControlText takes, relative
// to its offset (spelled with a zero).
enum COMP0NENT_NAMES {
  LBL_GT_LEFT = 0,
  LBL_GT_TOP = 1,
  LBL_GT_WIDTH = 2,
  LBL_GT_HEIGHT = 3,
  LBL_THRESHOLD_VALUE = 4,
  LBL_RELEASE_CONDITION = 5,
  FRA_GLINTRA_OPTIONS = 6,
  FRA_GLINTRA_REGION_OF_INTEREST = 7,
  RAD_BRIGHTER_OBJECT = 8,
  RAD_DARKER_OBJECT = 9,
  ERR_HEIGHT_EQUAL_ZERO = 10,
  ERR_HEIGHT_TOO_BIG = 11,
  ERR_AREA_TOO_BIG = 12,
  ERR_AREA_TOO_SMALL = 13
};

// Which picture the request buffer holds.
enum BUFFER_STATE {
  ORIGINAL_PICTURE = 0,
  SEQUENCE_COMPARE_PICTURE = 1,
  END_COMPARE_PICTURE = 2,
  TRIGGER_REQUEST_PICTURE = 3
};

// How the interface carries a release condition: segments or percent.
enum enuReleaseConditionMethode { RELEASE_CONDITION_ABSOLUTE = 0, RELEASE_CONDITION_RELATIVE = 1 };

Q_DECLARE_METATYPE(GlintraSettings)
Q_DECLARE_METATYPE(CameraScanField)

inline void RegisterGlintraTypes() {
  qRegisterMetaType<GlintraSettings>("GlintraSettings");
  qRegisterMetaType<CameraScanField>("CameraScanField");
}
