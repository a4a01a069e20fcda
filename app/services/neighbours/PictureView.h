#pragma once

#include <cstdint>
#include <string>

// The members of the main window's picture control Pictor1 that the
// services, the camera control and the frame read-out call: the frame shown,
// regions, Bayer colour, image size, painting, the info text and bitmap
// files. The picture control implements it; the default is a control that
// shows nothing (regions get ids from 1 on). Addresses are the host's
// buffers, kept by the control and never copied or freed by it.
// User-interface thread only.
class IPictureView {
 public:
  virtual ~IPictureView() = default;

  virtual int32_t AddRoi(int32_t left, int32_t top, int32_t width, int32_t height) {
    (void)left, (void)top, (void)width, (void)height;
    return ++m_lastRoi;
  }
  virtual void DeleteRoi(int32_t id) { (void)id; }
  virtual void RoiMove(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height) {
    (void)id, (void)left, (void)top, (void)width, (void)height;
  }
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
  // The picture as displayed, with its info-text rows, and its depth (0
  // before the first picture); lpImageBox, the address of its descriptor
  // (32-bit 0, width, full height, bytes per row, bits per pixel, the
  // pixels, bottom row first), valid until the next picture (0 none).
  virtual int32_t ImageFullHeight() const { return 0; }
  virtual int32_t ImageBits() const { return 0; }
  virtual intptr_t lpImageBox() { return 0; }

  // True lets the control paint.
  virtual bool Paint() const { return m_paint; }
  virtual void SetPaint(bool paint) { m_paint = paint; }
  virtual void Refresh() {}

  // Whether the info text is drawn into the image (InfotextVisible).
  virtual bool InfotextVisible() const { return m_infotextVisible; }
  virtual void SetInfotextVisible(bool visible) { m_infotextVisible = visible; }

  // Room for the info text drawn into the image.
  virtual void ReserveInfoTextLen(int32_t length, int32_t height) { (void)length, (void)height; }

  // The frame shown: `buffer` holds height rows of width samples of `bpp`
  // bits, each row padded to a multiple of 4 bytes; the control keeps the
  // address as its source until the next picture or ResetImagePointers.
  // SetBayerPicture shows it as a Bayer frame, SetColorPicture by its own
  // depth; BinBayerPicture bins a Bayer frame in place. True when taken.
  virtual bool SetBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) {
    (void)buffer, (void)width, (void)height, (void)bpp;
    return false;
  }
  virtual bool SetColorPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) {
    (void)buffer, (void)width, (void)height, (void)bpp;
    return false;
  }
  virtual bool BinBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) {
    (void)buffer, (void)width, (void)height, (void)bpp;
    return false;
  }
  // Forgets the source (before the host frees or re-creates it).
  virtual void ResetImagePointers() {}
  // The grey level of the source at picture pixel (x, y); 0 outside.
  virtual int32_t GetSourceGreyLevel(int32_t x, int32_t y) const {
    (void)x, (void)y;
    return 0;
  }

  // The two info text lines.
  virtual void SetInfoText(const std::string& line1, const std::string& line2) { (void)line1, (void)line2; }
  // A region shown or hidden.
  virtual void SetRoiVisible(int32_t id, bool visible) { (void)id, (void)visible; }
  // True: the source's rows are stored top row first.
  // ViewCenter True centres the view once.
  virtual void SetViewCenter(bool centre) { (void)centre; }
  virtual bool ViewFlip() const { return m_viewFlip; }
  virtual void SetViewFlip(bool flip) { m_viewFlip = flip; }

  // Bitmap files: size and depth, the pixel rows into the host's buffer, a
  // file loaded as a source of the control's own. True when done.
  virtual bool GetFileInfo(const std::string& file, int32_t& width, int32_t& height, int32_t& byteWidth,
                           int32_t& bpp) {
    (void)file, (void)width, (void)height, (void)byteWidth, (void)bpp;
    return false;
  }
  virtual bool CopyFileBitsToBuffer(const std::string& file, intptr_t buffer, int32_t size) {
    (void)file, (void)buffer, (void)size;
    return false;
  }
  virtual bool BMPopen(const std::string& file) {
    (void)file;
    return false;
  }
  // BMPsave writes the picture shown (with its info-text rows) as a bitmap
  // file; CopyToClipboard puts it on the clipboard. True when done (the
  // default writes nothing).
  virtual bool BMPsave(const std::string& file) {
    (void)file;
    return false;
  }
  virtual bool CopyToClipboard() { return false; }
  // The view and the display: the zoom (1.0 one image pixel per screen
  // pixel), fit-to-window, the basic brightness and the contrast (-1.0 to
  // 1.0, 0 neutral) and the contrast base (1 to 254, 128 neutral). The
  // default keeps the values it is given.
  virtual double ViewZoom() const { return m_zoom; }
  virtual void SetViewZoom(double zoom) { m_zoom = zoom; }
  virtual bool ViewFitWin() const { return m_fitWin; }
  virtual void SetViewFitWin(bool fit) { m_fitWin = fit; }
  virtual double DisplayBasicBrightness() const { return m_brightness; }
  virtual void SetDisplayBasicBrightness(double value) { m_brightness = value; }
  virtual double DisplayContrast() const { return m_contrast; }
  virtual void SetDisplayContrast(double value) { m_contrast = value; }
  virtual int32_t DisplayContrastBase() const { return m_contrastBase; }
  virtual void SetDisplayContrastBase(int32_t value) { m_contrastBase = value; }
  // A region's place in picture pixels (0 for an unknown id).
  virtual int32_t GetRoiLeft(int32_t id) const {
    (void)id;
    return 0;
  }
  virtual int32_t GetRoiTop(int32_t id) const {
    (void)id;
    return 0;
  }
  virtual int32_t GetRoiWidth(int32_t id) const {
    (void)id;
    return 0;
  }
  virtual int32_t GetRoiHeight(int32_t id) const {
    (void)id;
    return 0;
  }
  // Lines: added (ids from 1 on), removed, coloured (0x00BBGGRR), shown,
  // and a line's length in pixels.
  virtual int32_t AddLinePt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    (void)x1, (void)y1, (void)x2, (void)y2;
    return ++m_lastLine;
  }
  virtual void DeleteLinePt(int32_t id) { (void)id; }
  virtual void SetLinePtColor(int32_t id, uint32_t colour) { (void)id, (void)colour; }
  virtual void SetLinePtVisible(int32_t id, bool visible) { (void)id, (void)visible; }
  // The pairs of parallel lines drawn beside the line.
  virtual void SetLinePtLines(int32_t id, int32_t lines) { (void)id, (void)lines; }
  virtual double GetLinePtLength(int32_t id) const {
    (void)id;
    return 0;
  }
  // A line's look: the spacing of its parallel lines, the gradient of its
  // edge search, its parallel lines shown, and the line the mouse moves.
  virtual void SetLinePtLineSpace(int32_t id, double space) { (void)id, (void)space; }
  virtual void SetLinePtGradient(int32_t id, int32_t gradient) { (void)id, (void)gradient; }
  virtual void SetLinePtParallelVisible(int32_t id, bool visible) { (void)id, (void)visible; }
  virtual void SetLinePtActiveLine(int32_t id, bool active) { (void)id, (void)active; }

  // The colour shown at picture pixel (x, y) as 0x00BBGGRR (0 outside).
  virtual uint32_t GetColor(int32_t x, int32_t y) const {
    (void)x, (void)y;
    return 0;
  }
  // The white balance from the white-balance area, and the factors back to
  // 1.0 with the start pattern the control finds. True when balanced.
  virtual bool SetBayerWhite() { return false; }
  virtual void ResetBayerWhite() {}
  // lpCtrl: the control's own address, which a second control takes as its
  // HistogramSource (0 none).
  virtual intptr_t lpCtrl() const { return 0; }

  // BayerFilterMethod: how Bayer frames are turned into colour (0 the
  // plainest).
  virtual int32_t BayerFilterMethod() const { return m_bayerMethod; }
  virtual void SetBayerFilterMethod(int32_t method) { m_bayerMethod = method; }

 private:
  int32_t m_lastRoi = 0;
  int32_t m_lastLine = 0;
  double m_zoom = 1.0;
  bool m_fitWin = false;
  double m_brightness = 0;
  double m_contrast = 0;
  int32_t m_contrastBase = 128;
  int32_t m_bayerStart = 0;
  int32_t m_bayerMethod = 1;
  double m_red = 1, m_green = 1, m_blue = 1;
  bool m_paint = true;
  bool m_infotextVisible = false;
  bool m_viewFlip = false;
};
