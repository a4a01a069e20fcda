#pragma once

#include <cstdint>
#include <string>

// The camera settings file as the main window reads it into the parameter
// table gaCamPar: "[type/scan mode]" sections of key=value lines, up to four
// sets of one camera type. Works on the application state; user-interface
// thread only, like the table itself.
class CamSettingsReader {
 public:
  // What GetCamTyp made of a line.
  enum CamParSetStatus : int16_t {
    NO_SECTION_HEADER = 1,
    NEW_SET = 2,
    SECOND_CAMERA_TYPE = 3,
    TOO_MANY_SCAN_MODES = 4,
  };
  static constexpr int16_t MAX_SCAN_MODES = 4;
  static constexpr const char* DEFAULT_TYPE_NAME = "test";

  // The defaults of a new set; the cells without one keep their value.
  static void InitgaCamPar(int set);
  // A section header begins a new set (see CamParSetStatus).
  static int16_t GetCamTyp(const std::string& textLine);
  // A key=value line into the set begun last; keys 49 and 57 are left alone
  // with bolSkipSequenceParams. A value that cannot be converted raises its
  // run-time error (VbError) and stores nothing.
  static void GetCamPar(const std::string& textLine, bool bolSkipSequenceParams = false);
  // The whole file: 0 when a section was read, -1 when the file held none
  // (the counts and type 0's first entries are put back), else the error
  // number of the failed open (53 missing, 70 refused, 75 a folder).
  static int32_t ReadSettings(const std::string& strFilename, bool bolSkipSequenceParams = false);
  // A file without a section: set 0 of type "test" with its defaults, the
  // file written anew and the setup dialog's records built.
  static void UseDefaultCamParSet(const std::string& strFilename);
};
