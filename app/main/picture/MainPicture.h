/*
 * Gives callers one IPictureView to hold while the real view behind it is exchanged. The class
 * implements the interface and also owns two objects of it: an optional adapter and a permanent
 * fallback. SetTarget changes the first, and the private To() picks between them for each
 * forwarded member. Because callers see only the interface, they need neither a null test nor a
 * notice when the adapter changes.
 */
#pragma once

#include <memory>

#include "neighbours/PictureView.h"

// The main window's picture Pictor1 as one lasting object the application
// keeps installed: every member goes to the control's adapter while the
// window shows a control, else to a picture that shows nothing. The window
// sets and clears the adapter as its view comes and goes.
// User-interface thread only.
class MainPicture : public IPictureView {
 public:
  // A new object has no adapter yet: HasControl() is false and the members can already be called.
  MainPicture();
  ~MainPicture() override;
  // The adapter of the view's control (null: none).
  void SetTarget(std::unique_ptr<IPictureView> target);
  // The forwarded members answer with or without an adapter, so ask this where a result must come
  // from a real control.
  bool HasControl() const { return m_target != nullptr; }

  // Each member below needs a matching forwarder in the .cpp file. When IPictureView gains a
  // virtual member, add it here too: the base class has bodies of its own, so leaving it out would
  // still compile, but the call would end in this object and not reach the control.
  int32_t AddRoi(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void DeleteRoi(int32_t id) override;
  void RoiMove(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height) override;
  void SetRoiColor(int32_t id, int32_t colour) override;
  void SetRoiCaption(int32_t id, const std::string& caption) override;
  void SetRoiActiveBorder(int32_t id, bool active) override;
  int32_t BayerFilterStart() const override;
  void SetBayerFilterStart(int32_t pattern) override;
  void GetBayerFactors(double& red, double& green, double& blue) const override;
  void SetBayerFactors(double red, double green, double blue) override;
  int32_t ImageWidth() const override;
  int32_t ImageHeight() const override;
  bool Paint() const override;
  void SetPaint(bool paint) override;
  void Refresh() override;
  bool InfotextVisible() const override;
  void SetInfotextVisible(bool visible) override;
  void ReserveInfoTextLen(int32_t length, int32_t height) override;
  bool SetBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) override;
  bool SetColorPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) override;
  bool BinBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) override;
  void ResetImagePointers() override;
  int32_t GetSourceGreyLevel(int32_t x, int32_t y) const override;
  void SetInfoText(const std::string& line1, const std::string& line2) override;
  void SetRoiVisible(int32_t id, bool visible) override;
  void SetViewCenter(bool centre) override;
  bool ViewFlip() const override;
  void SetViewFlip(bool flip) override;
  bool GetFileInfo(const std::string& file, int32_t& width, int32_t& height, int32_t& byteWidth, int32_t& bpp) override;
  bool CopyFileBitsToBuffer(const std::string& file, intptr_t buffer, int32_t size) override;
  bool BMPopen(const std::string& file) override;
  double ViewZoom() const override;
  void SetViewZoom(double zoom) override;
  bool ViewFitWin() const override;
  void SetViewFitWin(bool fit) override;
  double DisplayBasicBrightness() const override;
  void SetDisplayBasicBrightness(double value) override;
  double DisplayContrast() const override;
  void SetDisplayContrast(double value) override;
  int32_t DisplayContrastBase() const override;
  void SetDisplayContrastBase(int32_t value) override;
  int32_t GetRoiLeft(int32_t id) const override;
  int32_t GetRoiTop(int32_t id) const override;
  int32_t GetRoiWidth(int32_t id) const override;
  int32_t GetRoiHeight(int32_t id) const override;
  int32_t AddLinePt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void DeleteLinePt(int32_t id) override;
  void SetLinePtColor(int32_t id, uint32_t colour) override;
  void SetLinePtVisible(int32_t id, bool visible) override;
  void SetLinePtLines(int32_t id, int32_t lines) override;
  double GetLinePtLength(int32_t id) const override;
  void SetLinePtLineSpace(int32_t id, double space) override;
  void SetLinePtGradient(int32_t id, int32_t gradient) override;
  void SetLinePtParallelVisible(int32_t id, bool visible) override;
  void SetLinePtActiveLine(int32_t id, bool active) override;
  uint32_t GetColor(int32_t x, int32_t y) const override;
  bool SetBayerWhite() override;
  void ResetBayerWhite() override;
  intptr_t lpCtrl() const override;
  int32_t ImageFullHeight() const override;
  int32_t ImageBits() const override;
  intptr_t lpImageBox() override;
  bool BMPsave(const std::string& file) override;
  bool CopyToClipboard() override;
  int32_t BayerFilterMethod() const override;
  void SetBayerFilterMethod(int32_t method) override;

 private:
  // Returns a reference that is valid only until the next SetTarget, so use it for one call and
  // don't store it.
  IPictureView& To() const;
  // Owned here; null means that no control is attached.
  std::unique_ptr<IPictureView> m_target;
  // Set in the constructor and not replaced afterwards, which is why To() can dereference it
  // without a test.
  std::unique_ptr<IPictureView> m_none;
};
