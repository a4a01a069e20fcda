/*
 * Defines the parameter table that the camera dialog, the grabber settings and the settings file
 * share. A row number selects both a value in the table and its key in gaCamParNamen, so the enum
 * and the name list must keep the same order. WriteSettings walks all rows with that one index and
 * takes the text row from a separate store. A shifted entry would therefore write values under the
 * wrong keys.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The rows of the camera parameter table gaCamPar: CP_ and the key of the
// row in the camera settings file, blanks and "-" written as "_".
enum CamParIndex : int16_t {
  // The numbers are array positions and must stay without gaps; a new row needs its name at the
  // same place in gaCamParNamen.
  CP_FrameRate = 0,
  CP_LineLen = 1,
  CP_NumLin = 2,
  CP_FrameLeft = 3,
  CP_FrameTop = 4,
  CP_ActSensorFreq = 5,
  CP_ROT_3000 = 6,
  CP_FOT_3000 = 7,
  CP_ActPixelFreq = 8,
  CP_PixelFreq755X = 9,
  CP_PixelFreq48XX = 10,
  CP_PixelFreqKestra4 = 11,
  CP_PixelFreqKestra5 = 12,
  CP_MaxSensorFreqKestra3 = 13,
  CP_MaxSensorFreqKestra4 = 14,
  CP_MaxSensorFreqKestra5 = 15,
  CP_LimitSensorFrqKestra4 = 16,
  // Exposure used while CP_UseLowLight is not 1; CP_PhotoLow holds the one for low light.
  CP_Photo = 17,
  CP_UseMaxShutter = 18,
  CP_PhotoLow = 19,
  CP_UseLowLight = 20,
  CP_BlackLevel = 21,
  CP_TotalGain = 22,
  CP_slope_count = 23,
  CP_slope_value = 24,
  CP_SyncInEdge = 25,
  CP_TriggerEdge = 26,
  CP_ARMActiveEdge = 27,
  CP_SyncInEnabled = 28,
  CP_ArmOutSelected = 29,
  CP_External_trigger_disabled = 30,
  CP_IRIG_B_enabled = 31,
  CP_Burst_Trigger_Value = 32,
  CP_Frames_per_Trigger = 33,
  CP_Glintra_active = 34,
  CP_Glintra_left = 35,
  CP_Glintra_width = 36,
  CP_Glintra_top = 37,
  CP_Glintra_height = 38,
  CP_Glintra_treshold = 39,
  CP_Glintra_release_condition_number = 40,
  CP_Glintra_triggerline_visible = 41,
  CP_enable_FPN_correction = 42,
  CP_enable_bad_pixel_correction = 43,
  CP_enable_ADC_offset_table = 44,
  CP_enable_exchange_columns = 45,
  CP_shutterline_correction_offset = 46,
  CP_FPN_multiplier_for_vymar = 47,
  CP_Videodatenbreite = 48,
  CP_Sequence_Count = 49,
  CP_MaxLineLen = 50,
  CP_MaxNumLin = 51,
  CP_MinLineLen = 52,
  CP_MinNumLin = 53,
  CP_Center_region_of_interest = 54,
  CP_Fixed_Frame_Geometry = 55,
  CP_PhotoEnabled = 56,
  CP_Frames_before_relative = 57,
  CP_FixFrameRateMaxY = 58,
  CP_MaxFixFrameRate = 59,
  // Derived from the line length by CheckFrameRateLimits, as 0 to 3, so a value set by hand is
  // replaced there.
  CP_QKxxxxProfile = 60,
  // Must be exactly 1 for the dialog's storing functions to change the set. The table starts with
  // zeros, so no set is editable until this row is filled.
  CP_UserDefined = 61,
  // Must stay the last row before CP_COUNT: the range check takes it as the end of the numeric
  // rows, and the number array is sized to CP_COUNT - 1.
  CP_Text = 62,
  CP_COUNT = 63,
};

// The settings-file keys of the rows, spelling, blanks and case as the files
// hold them.
inline constexpr std::array<const char*, CP_COUNT> gaCamParNamen = {
    "FrameRate",
    "LineLen",
    "NumLin",
    "FrameLeft",
    "FrameTop",
    "ActSensorFreq",
    "ROT_3000",
    "FOT_3000",
    "ActPixelFreq",
    "PixelFreq755X",
    "PixelFreq48XX",
    "PixelFreqKestra4",
    "PixelFreqKestra5",
    "MaxSensorFreqKestra3",
    "MaxSensorFreqKestra4",
    "MaxSensorFreqKestra5",
    "LimitSensorFrqKestra4",
    "Photo",
    "UseMaxShutter",
    "PhotoLow",
    "UseLowLight",
    "BlackLevel",
    "TotalGain",
    "slope count",
    "slope value",
    "SyncInEdge",
    "TriggerEdge",
    "ARMActiveEdge",
    "SyncInEnabled",
    "ArmOutSelected",
    "External trigger disabled",
    "IRIG-B enabled",
    "Burst Trigger Value",
    "Frames per Trigger",
    "Glintra active",
    "Glintra left",
    "Glintra width",
    "Glintra top",
    "Glintra height",
    "Glintra treshold",
    "Glintra release condition number",
    "Glintra triggerline visible",
    "enable FPN correction",
    "enable bad pixel correction",
    "enable ADC offset table",
    "enable exchange columns",
    "shutterline correction offset",
    "FPN multiplier for vymar",
    "Videodatenbreite",
    "Sequence-Count",
    "MaxLineLen",
    "MaxNumLin",
    "MinLineLen",
    "MinNumLin",
    "Center region of interest",
    "Fixed Frame Geometry",
    "PhotoEnabled",
    "Frames before relative",
    "FixFrameRateMaxY",
    "MaxFixFrameRate",
    "QKxxxxProfile",
    "UserDefined",
    "Text",
};

// gaCamPar: 4 parameter sets (columns) of 63 parameters; rows 0 to 61 hold
// numbers, row 62 (CP_Text) the set's free text. A set or row outside the
// table fails with error 9. User-interface thread only.
class CamParTable {
 public:
  static constexpr int SET_COUNT = 4;
  static constexpr const char* DEFAULT_TEXT = "755x";

  CamParTable();

  // Returns a reference into the table, so an assignment changes the shared set at once; only the
  // indexes are checked, not the value. CP_Text is refused here and needs Text or SetText.
  double& operator()(int set, int row);
  double operator()(int set, int row) const;
  const std::string& Text(int set) const;
  void SetText(int set, const std::string& text);

 private:
  // Stored set by set, with the braces setting all numbers to 0.
  std::array<std::array<double, CP_COUNT - 1>, SET_COUNT> m_numbers{};
  std::array<std::string, SET_COUNT> m_texts;
};
