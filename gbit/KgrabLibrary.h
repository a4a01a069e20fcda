#pragma once

// The library-wide state of HpxGBit: the 100 device records (each built on
// its first use, KgrabRecordTable), the open gate
// that serialises kgrab_open, the program folder taken at load, the ini
// file the last open named, the serial template, and the test-only
// settings. One object, built when the library is loaded (starting no
// thread); when it goes (at
// unload or exit), records still open are closed first, so that no grab
// thread outlives them.
//
// Locking: the open gate serialises the opens; the named ini file and the
// serial template, which the calls of other records read too, have a small
// lock of their own; the program folder and the test-only settings are set
// before use.

#include <cstdint>
#include <filesystem>
#include <mutex>

#include "KgrabDeviceRecord.h"
#include "KgrabRecordTable.h"
#include "QvGate.h"

struct KgrabLibrary {
  static constexpr int kRecords = KgrabRecordTable::kRecords;
  static constexpr uint32_t kDiscoveryTimeMs = 500;

  KgrabLibrary();
  ~KgrabLibrary();

  KgrabRecordTable records;
  QvGate openGate;
  std::filesystem::path programFolder;
  uint32_t discoveryTimeMs = kDiscoveryTimeMs;

  // The ini file the last open named (empty: none).
  std::filesystem::path NamedIniFile();
  void SetNamedIniFile(const std::filesystem::path& file);
  KgrabUartState SerialTemplate();
  void SetSerialTemplate(const KgrabUartState& state);

  // The record that the serial reference names; null for anything else.
  KgrabDeviceRecord* RecordOf(const void* serialRef);
  // Closes every record that is open or still connected.
  void CloseAll();
  // Makes sure CloseAll runs at exit before the libraries' own objects go
  // (called after each successful open).
  void CloseAtExit();

 private:
  std::mutex stateLock_;
  std::filesystem::path namedIniFile_;
  KgrabUartState serialTemplate_;
};

KgrabLibrary& TheLibrary();

// "HPXGB.INI": the file the last open named, else the program folder's,
// else the Windows folder's; empty when none exists.
std::filesystem::path KgrabLocateIniFile();

// Test-only settings (the Part's values by default).
void KgrabSetProgramFolder(const std::filesystem::path& folder);
void KgrabSetDiscoveryTime(uint32_t ms);
// The allocation of one half of a record's double buffer (null when the
// memory cannot be had); null puts the library's own back.
using KgrabBufferAllocation = uint8_t* (*)(uint32_t size);
void KgrabSetBufferAllocation(KgrabBufferAllocation allocation);
