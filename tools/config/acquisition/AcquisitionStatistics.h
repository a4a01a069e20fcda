#pragma once

// The four statistics texts of the Acquisition page ("Display Rate",
// "Grabbing Rate", "Status", "Last Error") from the figures the page reads
// of the display's and the grabber's performance monitors, the grabber's
// stored error and the host PC interrupt counters. Widget-free; any thread.

#include <cstdint>
#include <string>

namespace tavrel {

struct StatisticsFigures {
  // The display window and the current channel's sub-display monitor.
  bool displayOpen = false;
  uint32_t displayGood = 0;
  double displayRunning = 0.0;
  double displayRate = 0.0;
  double displayAverage = 0.0;
  uint32_t lastImageId = 0;
  uint32_t lastTimestamp = 0;
  // The grabber and its monitor of the current channel.
  bool grabberConnected = false;
  bool channelStopped = true;
  uint32_t grabGood = 0;
  uint32_t grabBad = 0;
  double grabRunning = 0.0;
  double grabRate = 0.0;
  double grabAverage = 0.0;
  // Bad images of channel 0, the grabber's stored error.
  uint32_t channel0Bad = 0;
  uint32_t errorCode = 0;
  std::string errorMessage;
  // The application's host PC interrupt counters.
  uint32_t interruptCount = 0;
  uint32_t interruptMask = 0;
  uint32_t interruptTime = 0;
};

struct StatisticsTexts {
  std::string displayRate;   // 1009
  std::string grabbingRate;  // 1010
  std::string status;        // 1011
  std::string lastError;     // 1012
};

StatisticsTexts BuildStatistics(const StatisticsFigures& figures);

}  // namespace tavrel
