#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <cstdint>
#include <string>

#include "neighbours/PictureView.h"

// The main window's picture control Pictor1 as the application calls it: a
// control made by the component factory ("PICTORLib.Pictor"), reached by
// member name. A member that fails raises vb::VbError with the control's
// error (an automation error 0x800A00nn as number nn, with its
// description); a member the control lacks raises error 438. The control is
// the host form's; this adapter does not own it. User-interface thread only.
class PictorPicture : public IPictureView {
 public:
  explicit PictorPicture(QObject* control);

  QObject* Control() const { return m_control; }

  int32_t AddRoi(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void DeleteRoi(int32_t id) override;
  void SetRoiColor(int32_t id, int32_t colour) override;
  void SetRoiCaption(int32_t id, const std::string& caption) override;
  void SetRoiActiveBorder(int32_t id, bool active) override;
  void SetRoiVisible(int32_t id, bool visible) override;
  void RoiMove(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height) override;
  int32_t BayerFilterMethod() const override;
  void SetBayerFilterMethod(int32_t method) override;
  int32_t BayerFilterStart() const override;
  void SetBayerFilterStart(int32_t pattern) override;
  void GetBayerFactors(double& red, double& green, double& blue) const override;
  void SetBayerFactors(double red, double green, double blue) override;
  int32_t ImageWidth() const override;
  int32_t ImageHeight() const override;
  int32_t ImageFullHeight() const override;
  int32_t ImageBits() const override;
  intptr_t lpImageBox() override;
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
  bool ViewFlip() const override;
  void SetViewFlip(bool flip) override;
  void SetViewCenter(bool centre) override;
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
  bool BMPsave(const std::string& file) override;
  bool CopyToClipboard() override;
  bool GetFileInfo(const std::string& file, int32_t& width, int32_t& height, int32_t& byteWidth,
                   int32_t& bpp) override;
  bool CopyFileBitsToBuffer(const std::string& file, intptr_t buffer, int32_t size) override;
  bool BMPopen(const std::string& file) override;

 protected:
  // The member called; CallByReference hands back what it wrote into its
  // pointer parameters.
  QVariant Call(const char* member, QVariantList arguments) const;
  QVariant CallByReference(const char* member, QVariantList& arguments) const;
  QVariant Get(const char* property) const;
  void Set(const char* property, const QVariant& value);
  [[noreturn]] void Raise(const QString& message) const;

 private:
  QPointer<QObject> m_control;
};
