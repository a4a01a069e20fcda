#pragma once

#include <cstdint>
#include <string>

#include "neighbours/RecordingFiles.h"

// The recording files as the application's services see them: the
// auto-save mode and the storing of its settings, the raw header's info
// texts. The program installs it among the services' neighbours.
// User-interface thread only.
class FilesModule : public RecordingFiles {
 public:
  int16_t AutoSaveMode() const override;
  void SaveAutoSaveParams() override;
  std::string RawFixedInfo() const override;
  std::string RawInfoText() const override;
  bool RawIrigB() const override;
  void LoadAutoSaveParams() override;
  void SaveAutoSaveParam(int16_t key) override;
  void SetAutoSaveMode(int16_t mode) override;
  void SetRawData(int16_t rawData) override;
  void SetCommandLineSwitches(bool multiAutoSave, bool startRecordAfterPowerUp, bool testRaw) override;
  bool StartRecordAfterPowerUp() const override;
  void EnsureSequenceTables() override;
};
