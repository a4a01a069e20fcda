#pragma once

#include <cstdint>
#include <string>

// The members of the main window's picture control Pictor1 that the
// services and the camera control call: regions, Bayer colour, image size,
// painting and the room reserved for the info text. The picture control
// implements it; the default is a control that shows nothing (regions get
// ids from 1 on). User-interface thread only.
class IPictureView {
 public:
  virtual ~IPictureView() = default;

  virtual int32_t AddRoi(int32_t left, int32_t top, int32_t width, int32_t height) {
    (void)left, (void)top, (void)width, (void)height;
    return ++m_lastRoi;
  }
  virtual void DeleteRoi(int32_t id) { (void)id; }
  virtual void SetRoiColor(int32_t id, int32_t colour) { (void)id, (void)colour; }
  virtual void SetRoiCaption(int32_t id, const std::string& caption) { (void)id, (void)caption; }
  virtual void SetRoiActiveBorder(int32_t id, bool active) { (void)id, (void)active; }

  // The Bayer start pattern (0 to 3) and the white-balance factors.
  virtual int32_t BayerFilterStart() const { return m_bayerStart; }
  virtual void SetBayerFilterStart(int32_t pattern) { m_bayerStart = pattern; }
  virtual void GetBayerFactors(double& red, double& green, double& blue) const {
    red = m_red, green = m_green, blue = m_blue;
  }
  virtual void SetBayerFactors(double red, double green, double blue) { m_red = red, m_green = green, m_blue = blue; }

  // The size in pixels of the picture shown.
  virtual int32_t ImageWidth() const { return 0; }
  virtual int32_t ImageHeight() const { return 0; }

  // True lets the control paint.
  virtual bool Paint() const { return m_paint; }
  virtual void SetPaint(bool paint) { m_paint = paint; }
  virtual void Refresh() {}

  // Whether the info text is drawn into the image (InfotextVisible).
  virtual bool InfotextVisible() const { return m_infotextVisible; }
  virtual void SetInfotextVisible(bool visible) { m_infotextVisible = visible; }

  // Room for the info text drawn into the image.
  virtual void ReserveInfoTextLen(int32_t length, int32_t height) { (void)length, (void)height; }

 private:
  int32_t m_lastRoi = 0;
  int32_t m_bayerStart = 0;
  double m_red = 1, m_green = 1, m_blue = 1;
  bool m_paint = true;
  bool m_infotextVisible = false;
};
