#pragma once

#include <string>

// The stopwatch of the frame read-out and the service forms, in seconds of
// the local time of day; an end after midnight still counts forward.
// User-interface thread only.
class chkTime {
 public:
  void getBegin();
  // The seconds since getBegin; strResult gets them as "#.####".
  double getEnd();

  std::string strResult;

 private:
  double m_start = 0;
  double m_end = 0;
  double m_elapsed = 0;
};
