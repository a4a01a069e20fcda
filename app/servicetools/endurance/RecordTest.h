#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ServiceList.h"
#include "SetupControls.h"
#include "TestResults.h"

// The endurance form's record test: a recording through the main window,
// stopped after a set time, read back, its frames' time stamps checked;
// optionally the next camera settings file of the series
// "Kestra<type>_<n>.cam" in the program folder before each setting's
// recordings. One step per tick of the form's scheduler.
// User-interface thread only.
class RecordTest {
 public:
  RecordTest(SetupControls& controls, TestResults& results, const std::array<int32_t, 23>& values,
             double& maxTsDiffMs, ServiceList& wrongTs)
      : m_c(controls), m_results(results), m_values(values), m_maxTsDiffMs(maxTsDiffMs), m_wrongTs(wrongTs) {}

  int32_t lngRecState = 0;
  int32_t lngRecStateStart = 0;
  int16_t intCamFileNo = 0;
  std::string strCamFilePrefix, strCamFileName;

  // "test recording now" checked and unchecked.
  void SwitchOn();
  void SwitchOff();
  // One step.
  void DoRecordTest();
  // 0 restarts the series; 1 reads and applies its next file: 0 applied,
  // 1 not readable, 2 not even the first file readable.
  int32_t NextRecordTest(int32_t enuCmdRT);
  // Reads back up to frameLimit recorded frames and checks their time
  // stamps: 0, -6 a wrong one, -46 the pixel detection asked to stop, or
  // the read-out's error.
  int32_t CheckRecording(int32_t frameLimit, bool timeStamps, bool negativeSteps);
  // dblMaxTsDiffMs of the active set's frame rate, shown in box 8.
  void ComputeMaxTsDiff();

 private:
  int32_t P(int index) const { return m_values[static_cast<size_t>(index)]; }
  void Caption(const std::string& caption) { m_c.SetCaption("lblTestStatus", 1, caption); }
  void RestartWait();
  void Check();
  void MarkRed(int index) { m_c.SetBackColor("lblReordingResult", index, TestResults::kRed); }

  SetupControls& m_c;
  TestResults& m_results;
  const std::array<int32_t, 23>& m_values;
  double& m_maxTsDiffMs;
  ServiceList& m_wrongTs;
  int32_t m_elapsed = 0;
};
