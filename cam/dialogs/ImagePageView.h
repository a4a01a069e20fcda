#pragma once

// The view of "Image Settings" (QvImagePage): the image window with its
// up-downs, binning, decimation and blocks, the pixel type, field mode and
// line-scan choice. The ranges, labels and field-mode items follow the
// controls as they change. UI thread only.

#include <array>

#include "CameraPageView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QvImagePage;

namespace qv::ui {
class UpDown;
}

class ImagePageView : public CameraPageView {
  Q_OBJECT

 public:
  ImagePageView(QvImagePage& model, const CameraDialogContext& context);

  void OnSettingChanged();

 protected:
  void OnInitDialog() override;
  bool Exchange(bool save) override;
  bool Apply() override;

 private:
  struct Pair {
    QLineEdit* edit = nullptr;
    qv::ui::UpDown* spin = nullptr;
  };
  Pair MakePair(uint32_t editId, uint32_t spinId, int x, int y);
  void SetPair(const Pair& pair, uint32_t minimum, uint32_t maximum, bool enabled);
  void UpdateSizeRanges();
  void FillFieldModes(uint32_t pixelType, int32_t choice);

  QvImagePage& page_;
  QLabel* widthLabel_;
  QLabel* heightLabel_;
  Pair width_, height_, offsetX_, offsetY_, binningX_, binningY_, decimationX_, decimationY_, blockX_, blockY_;
  QCheckBox* undefinedWidth_;
  QCheckBox* undefinedHeight_;
  QComboBox* pixelType_;
  QComboBox* fieldMode_;
  QCheckBox* lineScan_;
};
