/*
 * Joins the interface IPictureView to a control known only by its member names. The overrides come
 * in two kinds: PICTOR_PROPERTY lines expand here to a getter and a setter, the others are defined
 * in PictorPicture.cpp, and both end in the protected calls of PictorMembers. The compiler checks
 * the names against the interface only; whether the control knows them shows at run time.
 */
#pragma once

#include <cstdint>
#include <string>

#include "neighbours/PictureView.h"
#include "readout/PictorMembers.h"

// The main window's picture control Pictor1 as the application calls it: a
// control made by the component factory ("PICTORLib.Pictor"), reached by
// member name (see PictorMembers for the errors it raises). The control is
// the host form's; this adapter does not own it. User-interface thread only.
class PictorPicture : public IPictureView, public PictorMembers {
 public:
  // Only stores the pointer; the control is first used by a later call. The base holds it in a
  // QPointer, which turns null when the control is destroyed.
  explicit PictorPicture(QObject* control) : PictorMembers(control) {}

  int32_t AddRoi(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void DeleteRoi(int32_t id) override;
  void SetRoiColor(int32_t id, int32_t colour) override;
  void SetRoiCaption(int32_t id, const std::string& caption) override;
  void SetRoiActiveBorder(int32_t id, bool active) override;
  void SetRoiVisible(int32_t id, bool visible) override;
  void RoiMove(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height) override;
  // Expands to BayerFilterMethod() and SetBayerFilterMethod(value). The name is also the text sent
  // to the control, so it has to match both sides. No semicolon is needed, since the macro ends in
  // a function body.
  PICTOR_PROPERTY(int32_t, BayerFilterMethod)
  PICTOR_PROPERTY(int32_t, BayerFilterStart)
  void GetBayerFactors(double& red, double& green, double& blue) const override;
  void SetBayerFactors(double red, double green, double blue) override;
  // The image sizes and depth have getters only, so they are not PICTOR_PROPERTY lines.
  int32_t ImageWidth() const override;
  int32_t ImageHeight() const override;
  int32_t ImageFullHeight() const override;
  int32_t ImageBits() const override;
  intptr_t lpImageBox() override;
  PICTOR_PROPERTY(bool, Paint)
  void Refresh() override;
  PICTOR_PROPERTY(bool, InfotextVisible)
  void ReserveInfoTextLen(int32_t length, int32_t height) override;
  bool SetBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) override;
  bool SetColorPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) override;
  bool BinBayerPicture(intptr_t buffer, int32_t width, int32_t height, int32_t bpp) override;
  void ResetImagePointers() override;
  int32_t GetSourceGreyLevel(int32_t x, int32_t y) const override;
  void SetInfoText(const std::string& line1, const std::string& line2) override;
  PICTOR_PROPERTY(bool, ViewFlip)
  void SetViewCenter(bool centre) override;
  // The type has to be bool, double, intptr_t or int32_t; the static_assert in Read refuses others
  // when compiling.
  PICTOR_PROPERTY(double, ViewZoom)
  PICTOR_PROPERTY(bool, ViewFitWin)
  PICTOR_PROPERTY(double, DisplayBasicBrightness)
  PICTOR_PROPERTY(double, DisplayContrast)
  PICTOR_PROPERTY(int32_t, DisplayContrastBase)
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
  bool BMPsave(const std::string& file) override;
  bool CopyToClipboard() override;
  // The four references are read as well as written, so they should be initialised before the
  // call.
  bool GetFileInfo(const std::string& file, int32_t& width, int32_t& height, int32_t& byteWidth,
                   int32_t& bpp) override;
  bool CopyFileBitsToBuffer(const std::string& file, intptr_t buffer, int32_t size) override;
  bool BMPopen(const std::string& file) override;
};
