/*
 * Builds the controls for the image window, binning, decimation and pixel format, and moves their
 * values to and from the model in page_. OnInitDialog fills the lists, shows the model with
 * Exchange(false), sets the up-down ranges and only then sets m_initialised, which lets
 * OnSettingChanged react. From then on a change marks the page modified and refreshes the size
 * limits, size labels and field modes, which are derived from other controls. Apply reads
 * everything back with Exchange(true) and reaches the model's OnOK only when every check has
 * passed.
 */
#include "ImagePageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "PageExchange.h"
#include "QvImagePage.h"
#include "UpDown.h"

using P = QvImagePage;

// The edit's textChanged fires for typed text and for text set by code alike, so OnSettingChanged
// has to filter out the page's own fills with Filling().
ImagePageView::Pair ImagePageView::MakePair(uint32_t editId, uint32_t spinId, int x, int y) {
  Pair pair;
  pair.edit = Edit(editId, x, y, 34);
  pair.spin = UpDownFor(spinId, pair.edit, editId, true);
  connect(pair.edit, &QLineEdit::textChanged, this, &ImagePageView::OnSettingChanged);
  return pair;
}

ImagePageView::ImagePageView(QvImagePage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 195), page_(model) {
  Group(QStringLiteral("Windowing"), 7, 7, 298, 86);
  widthLabel_ = Label(P::IDC_WIDTH_LABEL, QStringLiteral("Width"), 15, 22, 45, 8);
  width_ = MakePair(P::IDC_WIDTH, P::IDC_WIDTH_SPIN, 62, 20);
  heightLabel_ = Label(P::IDC_HEIGHT_LABEL, QStringLiteral("Height"), 15, 38, 45, 8);
  height_ = MakePair(P::IDC_HEIGHT, P::IDC_HEIGHT_SPIN, 62, 36);
  Label(0, QStringLiteral("Offset X"), 112, 22, 45, 8);
  offsetX_ = MakePair(P::IDC_OFFSET_X, P::IDC_OFFSET_X_SPIN, 160, 20);
  Label(0, QStringLiteral("Offset Y"), 112, 38, 45, 8);
  offsetY_ = MakePair(P::IDC_OFFSET_Y, P::IDC_OFFSET_Y_SPIN, 160, 36);
  undefinedWidth_ = Check(P::IDC_UNDEFINED_WIDTH, QStringLiteral("Undefined width"), 214, 21, 86, 10);
  undefinedHeight_ = Check(P::IDC_UNDEFINED_HEIGHT, QStringLiteral("Undefined height"), 214, 37, 86, 10);
  Label(0, QStringLiteral("Binning X"), 15, 58, 45, 8);
  binningX_ = MakePair(P::IDC_BINNING_X, P::IDC_BINNING_X_SPIN, 62, 56);
  Label(0, QStringLiteral("Binning Y"), 15, 74, 45, 8);
  binningY_ = MakePair(P::IDC_BINNING_Y, P::IDC_BINNING_Y_SPIN, 62, 72);
  Label(0, QStringLiteral("Decimation X"), 112, 58, 45, 8);
  decimationX_ = MakePair(P::IDC_DECIMATION_X, P::IDC_DECIMATION_X_SPIN, 160, 56);
  Label(0, QStringLiteral("Decimation Y"), 112, 74, 45, 8);
  decimationY_ = MakePair(P::IDC_DECIMATION_Y, P::IDC_DECIMATION_Y_SPIN, 160, 72);
  Label(0, QStringLiteral("Dec. Block X"), 214, 58, 45, 8);
  blockX_ = MakePair(P::IDC_BLOCK_X, P::IDC_BLOCK_X_SPIN, 260, 56);
  Label(0, QStringLiteral("Dec. Block Y"), 214, 74, 45, 8);
  blockY_ = MakePair(P::IDC_BLOCK_Y, P::IDC_BLOCK_Y_SPIN, 260, 72);
  Group(QStringLiteral("Image Type"), 7, 98, 298, 90);
  Label(0, QStringLiteral("Pixel Type"), 15, 114, 50, 8);
  pixelType_ = DropList(P::IDC_PIXEL_TYPE, {}, 70, 112, 228);
  Label(0, QStringLiteral("Field Mode"), 15, 132, 50, 8);
  fieldMode_ = DropList(P::IDC_FIELD_MODE, {}, 70, 130, 228);
  lineScan_ = Check(P::IDC_LINE_SCAN, QStringLiteral("Line Scan Mode"), 15, 150, 100, 10);

  // Both clicked and activated are emitted for user actions only, not for setChecked or
  // setCurrentIndex, so showing the model in these controls does not run the handler.
  for (QCheckBox* box : {lineScan_, undefinedWidth_, undefinedHeight_}) {
    connect(box, &QCheckBox::clicked, this, &ImagePageView::OnSettingChanged);
  }
  for (QComboBox* list : {pixelType_, fieldMode_}) {
    connect(list, &QComboBox::activated, this, &ImagePageView::OnSettingChanged);
  }
}

// Runs the same steps in both directions. After the first failure dx turns the later steps into
// no-ops, so the user sees one message, and the result is false.
bool ImagePageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    dx.Check(lineScan_, page_.m_lineScan);
    dx.Index(pixelType_, page_.m_pixelTypeChoice);
    dx.Index(fieldMode_, page_.m_fieldModeChoice);
    dx.Unsigned(blockX_.edit, page_.m_decimationBlockX, 1, 4);
    dx.Unsigned(blockY_.edit, page_.m_decimationBlockY, 1, 4);
    // The flags are transferred before the sizes, so that on saving WidthSpinMaximum and
    // HeightSpinMaximum are asked with the flags already current.
    dx.Check(undefinedWidth_, page_.m_undefinedWidth);
    dx.Check(undefinedHeight_, page_.m_undefinedHeight);
    dx.Unsigned(width_.edit, page_.m_width.value, page_.m_width.minimum, page_.WidthSpinMaximum());
    dx.Unsigned(height_.edit, page_.m_height.value, page_.m_height.minimum, page_.HeightSpinMaximum());
    for (auto [pair, quantity] :
         {std::pair{&offsetX_, &page_.m_offsetX}, std::pair{&offsetY_, &page_.m_offsetY},
          std::pair{&binningX_, &page_.m_binningX}, std::pair{&binningY_, &page_.m_binningY},
          std::pair{&decimationX_, &page_.m_decimationX}, std::pair{&decimationY_, &page_.m_decimationY}}) {
      dx.Unsigned(pair->edit, quantity->value, quantity->minimum, quantity->maximum);
    }
    // Only when each field has passed its own check does CheckGeometry judge the values together.
    // A failure here leaves the new values in the model's fields but makes the exchange fail, so
    // Apply stops before OnOK.
    if (save && dx.Ok()) {
      if (const auto failure = page_.CheckGeometry()) {
        // A failure that names neither block edit puts the focus on the width edit.
        QWidget* focus = failure->focus == P::IDC_BLOCK_X   ? blockX_.edit
                         : failure->focus == P::IDC_BLOCK_Y ? blockY_.edit
                                                            : width_.edit;
        dx.Fail(focus, QString::fromStdString(failure->message), QStringLiteral("Invalid value"));
      }
    }
  });
  return dx.Ok();
}

// The enabled state is passed separately from the range because the block pairs take theirs from
// another quantity.
void ImagePageView::SetPair(const Pair& pair, uint32_t minimum, uint32_t maximum, bool enabled) {
  pair.spin->SetRange(minimum, maximum);
  pair.edit->setEnabled(enabled);
  pair.spin->setEnabled(enabled);
}

// Writes the two flags straight into the model, since the model computes the maxima and label
// texts. These flags therefore reach it on each change, while the other fields wait for
// Exchange(true).
void ImagePageView::UpdateSizeRanges() {
  page_.m_undefinedWidth = undefinedWidth_->isChecked();
  page_.m_undefinedHeight = undefinedHeight_->isChecked();
  width_.spin->SetRange(page_.m_width.minimum, page_.WidthSpinMaximum());
  height_.spin->SetRange(page_.m_height.minimum, page_.HeightSpinMaximum());
  widthLabel_->setText(QString::fromLatin1(page_.WidthLabel()));
  heightLabel_->setText(QString::fromLatin1(page_.HeightLabel()));
}

// Rebuilds the items for a pixel type and selects the same position again. The choice comes in by
// value because clear() resets the list's own index. Fill marks the work as the page's own.
void ImagePageView::FillFieldModes(uint32_t pixelType, int32_t choice) {
  Fill([&] {
    fieldMode_->clear();
    for (const std::string& item : P::FieldModeItems(pixelType)) fieldMode_->addItem(QString::fromStdString(item));
    fieldMode_->setCurrentIndex(choice);
  });
}

void ImagePageView::OnInitDialog() {
  const bool undefinedSize = page_.DeviceHasUndefinedSize();
  // Cleared before the model is shown, so a box that is about to be disabled cannot appear checked
  // and the size maxima are not computed from a leftover flag.
  if (!undefinedSize) page_.m_undefinedWidth = page_.m_undefinedHeight = 0;
  undefinedWidth_->setEnabled(undefinedSize);
  undefinedHeight_->setEnabled(undefinedSize);
  // Both lists need their items before Exchange(false), which selects by index and would find
  // nothing to select in an empty list.
  Fill([&] {
    for (const std::string& label : page_.PixelTypeLabels()) pixelType_->addItem(QString::fromStdString(label));
  });
  FillFieldModes(page_.GetSelectedPixelType(), page_.m_fieldModeChoice);
  Exchange(false);
  lineScan_->setEnabled(!page_.m_lineScanFixed);
  // A quantity whose minimum equals its maximum has a single possible value, so its controls are
  // disabled: 1 to 1 gives false, 1 to 4 gives true.
  auto enabled = [](const P::Quantity& q) { return q.minimum < q.maximum; };
  SetPair(width_, page_.m_width.minimum, page_.WidthSpinMaximum(), enabled(page_.m_width));
  SetPair(height_, page_.m_height.minimum, page_.HeightSpinMaximum(), enabled(page_.m_height));
  SetPair(offsetX_, page_.m_offsetX.minimum, page_.m_offsetX.maximum, enabled(page_.m_offsetX));
  SetPair(offsetY_, page_.m_offsetY.minimum, page_.m_offsetY.maximum, enabled(page_.m_offsetY));
  SetPair(decimationX_, page_.m_decimationX.minimum, page_.m_decimationX.maximum, enabled(page_.m_decimationX));
  SetPair(decimationY_, page_.m_decimationY.minimum, page_.m_decimationY.maximum, enabled(page_.m_decimationY));
  // The block range is fixed at 1 to 4, the same limits as in Exchange; whether it can be edited
  // follows the decimation of the same axis.
  SetPair(blockX_, 1, 4, enabled(page_.m_decimationX));
  SetPair(blockY_, 1, 4, enabled(page_.m_decimationY));
  SetPair(binningX_, page_.m_binningX.minimum, page_.m_binningX.maximum, enabled(page_.m_binningX));
  SetPair(binningY_, page_.m_binningY.minimum, page_.m_binningY.maximum, enabled(page_.m_binningY));
  // Reads the check boxes back into the model, so it has to come after Exchange(false) has shown
  // the flags; earlier it would overwrite them with unchecked boxes.
  UpdateSizeRanges();
  page_.m_initialised = true;
}

// Changes made while filling or before OnInitDialog has finished are ignored, as they are not the
// user's. The field mode index is read as an argument, before FillFieldModes clears the list.
void ImagePageView::OnSettingChanged() {
  if (Filling() || !page_.m_initialised) return;
  SetModified(true);
  UpdateSizeRanges();
  FillFieldModes(page_.PixelTypeAt(pixelType_->currentIndex()), fieldMode_->currentIndex());
}

bool ImagePageView::Apply() {
  if (!Exchange(true)) return false;
  return page_.OnOK();
}
