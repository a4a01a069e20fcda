#pragma once

#include <cstdint>
#include <string>

// The settings of the automatic save after a recording and the last targets
// of raw and bitmap saving (AutoSaveParam), kept in "AutoSave.ini". Fields
// without a key are not kept in the file; bolMultiAutoSave and
// bolStartRecordAfterPowerUp come from the command line. Every form and
// module reads and writes it on the user-interface thread; there is no lock.
struct AutoSaveParams {
  int16_t giAutoSave = 0;
  bool bolAutoSaveKeep = false;
  bool bolRetriggerOnRecord = false;
  bool bolDisplayFrames = false;
  int32_t lngUploadMode = 0;
  int32_t lngFramesBefore = 0;
  int32_t lngFramesAfter = 0;
  int32_t lngMsBefore = 0;
  int32_t lngMsAfter = 0;
  std::string strDirectory;
  std::string strDrive;
  int16_t iRawData = 0;
  std::string strRawFilename;
  int32_t lngRawRecordNumber = 0;
  int32_t lngRawShownFirst = 0;
  int32_t lngRawShownLast = 0;
  std::string strDirectoryBmp;
  std::string strDriveBmp;
  std::string strFilenameBmp;
  int16_t intBmpFrame = 0;
  std::string strLastAutosaveDir;
  std::string strAutoSaveDir;
  std::string strAutoSaveFile;
  int32_t lngRawFrom = 0;
  int32_t lngRawTo = 0;
  std::string strRecFile;
  int32_t lngCamFrom = 0;
  int32_t lngCamTo = 0;
  bool bolMultiAutoSave = false;
  bool bolStartRecordAfterPowerUp = false;
};

// The stored keys by number (SaveAutoSaveParams); 12 to 14 name none.
enum AutoSaveKey : int16_t {
  ASK_FRAMES_BEFORE = 0,
  ASK_FRAMES_AFTER = 1,
  ASK_MS_BEFORE = 2,
  ASK_MS_AFTER = 3,
  ASK_UPLOAD_MODE = 4,
  ASK_DIRECTORY = 5,
  ASK_DRIVE = 6,
  ASK_FILENAME = 7,
  ASK_DIRECTORY_BMP = 8,
  ASK_DRIVE_BMP = 9,
  ASK_FILENAME_BMP = 10,
  ASK_BMP_FRAME = 11,
  ASK_RAW_RECORD_NUMBER = 15,
  ASK_LAST_AUTOSAVE_DIR = 16,
  ASK_AUTOSAVE = 17,
  ASK_AUTOSAVE_DIR = 18,
  ASK_AUTOSAVE_FILE = 19,
  ASK_RAW_FROM = 20,
  ASK_RAW_TO = 21,
  ASK_CAM_FROM = 22,
  ASK_CAM_TO = 23,
  ASK_DISPLAY_FRAMES = 24,
  ASK_ALL = -1,
};
