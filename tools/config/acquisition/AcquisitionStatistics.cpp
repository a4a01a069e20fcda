/*
 * Turns one snapshot of figures into four display strings, without asking any device. A rate with
 * no images or no running time behind it is printed as zeros, so leftover monitor figures do not
 * show.
 */
#include "AcquisitionStatistics.h"

#include <cstdio>

#include "QvResultCode.h"

namespace tavrel {

namespace {

std::string Rates(double rate, double average) {
  char text[128];
  // The width of 4 counts the point and decimals too, so 0.0 prints as "0.00" and 29.97 as
  // "29.97".
  std::snprintf(text, sizeof text, "%04.2f fps, average %04.2f fps", rate, average);
  return text;
}

}  // namespace

StatisticsTexts BuildStatistics(const StatisticsFigures& f) {
  StatisticsTexts out;
  char text[512];
  if (f.displayOpen && f.displayGood >= 1 && f.displayRunning > 0.0) {
    std::snprintf(text, sizeof text, "%04.2f fps, average %04.2f fps (Last Image ID = %08X, timestamp = %u)",
                  f.displayRate, f.displayAverage, f.lastImageId, f.lastTimestamp);
  } else {
    std::snprintf(text, sizeof text, "%04.2f fps, average %04.2f fps (Last Image ID = %08X)", 0.0, 0.0, 0u);
  }
  out.displayRate = text;
  const bool grabbing = f.grabberConnected && !f.channelStopped && f.grabGood >= 1 && f.grabRunning > 0.0;
  out.grabbingRate = grabbing ? Rates(f.grabRate, f.grabAverage) : Rates(0.0, 0.0);
  std::snprintf(text, sizeof text, "Image: %010d  (Bad: %05d)", static_cast<int>(f.grabGood),
                static_cast<int>(f.grabBad));
  out.status = text;
  // The stored error shows only while channel 0 has bad images, whichever channel is selected; if
  // either figure is 0 the interrupt line appears instead.
  if (f.channel0Bad > 0 && f.errorCode != 0) {
    const uint32_t code = f.errorCode;
    out.lastError = std::string(TavrelStatusMessage(code)) + ": " + f.errorMessage + ".";
  } else {
    std::snprintf(text, sizeof text, "No errors.  Host PC Interrupt: Count = %lu, Mask = 0x%02X, Time = %lu",
                  static_cast<unsigned long>(f.interruptCount), f.interruptMask,
                  static_cast<unsigned long>(f.interruptTime));
    out.lastError = text;
  }
  return out;
}

}  // namespace tavrel
