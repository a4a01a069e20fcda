#pragma once

#include <cstdint>
#include <string>

// What the services use of the main window frmMain beyond its form
// (position, caption, loaded flag: FormRegistry): its public members and the
// controls the services set. The main window implements it; the default
// keeps the values it is given and shows nothing. User-interface thread only.
class MainWindow {
 public:
  virtual ~MainWindow() = default;

  // frmMain::CurrentFrame, the number of the frame shown.
  virtual int32_t CurrentFrame() const { return m_currentFrame; }
  virtual void SetCurrentFrame(int32_t frame) { m_currentFrame = frame; }

  // The frame slider hsbFrame and the labels of its range.
  virtual void SetFrameSliderMin(int32_t value) { (void)value; }
  virtual void SetFrameSliderMax(int32_t value) { (void)value; }
  virtual void SetFrameSliderEnabled(bool enabled) { (void)enabled; }
  virtual void SetFirstFrameLabel(const std::string& caption) { (void)caption; }
  virtual void SetLastFrameLabel(const std::string& caption) { (void)caption; }

 private:
  int32_t m_currentFrame = 0;
};
