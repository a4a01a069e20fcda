/*
 * Assigns functions to pins and camera-control lines with two pairs of lists. Choosing a pin or
 * line shows the function stored for it, and choosing a function writes it at once to an array in
 * page_ and marks the page as modified. Nothing is left to collect at the end, so Apply goes
 * straight to OnOK.
 */
#include "FunctionPageView.h"

#include <QComboBox>

#include "QvCameraInterface.h"
#include "QvGPIOFunctionPage.h"

using P = QvGPIOFunctionPage;

namespace {

QStringList Items(const std::vector<std::string>& texts) {
  QStringList items;
  for (const std::string& text : texts) items << QString::fromStdString(text);
  return items;
}

}  // namespace

FunctionPageView::FunctionPageView(QvGPIOFunctionPage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 80), page_(model) {
  Group(QStringLiteral("GPIO Functions"), 7, 7, 148, 66);
  Label(0, QStringLiteral("GPIO"), 15, 22, 20, 8);
  pin_ = DropList(P::IDC_PIN, {}, 40, 20, 40);
  pinFunction_ = DropList(P::IDC_PIN_FUNCTION, Items(P::PinFunctionItems(1)), 15, 40, 134);
  Group(QStringLiteral("Camera Control Functions"), 160, 7, 145, 66);
  Label(0, QStringLiteral("CC"), 168, 22, 20, 8);
  line_ = DropList(P::IDC_LINE, {}, 190, 20, 40);
  lineFunction_ = DropList(P::IDC_LINE_FUNCTION, Items(P::LineFunctionItems()), 168, 40, 130);
  connect(pin_, &QComboBox::activated, this, &FunctionPageView::ShowPin);
  connect(line_, &QComboBox::activated, this, &FunctionPageView::ShowLine);
  connect(pinFunction_, &QComboBox::activated, this, [this](int function) {
    const int pin = pin_->currentIndex();
    // currentIndex is -1 when nothing is selected, and the row is used as the array index, so only
    // rows 0 to 11 may pass.
    if (pin < 0 || pin >= 12 || function < 0) return;
    page_.m_pinFunctions[pin] = static_cast<uint8_t>(function);
    SetModified(true);
  });
  connect(lineFunction_, &QComboBox::activated, this, [this](int function) {
    const int line = line_->currentIndex();
    if (line < 0 || line >= 4 || function < 0) return;
    page_.m_lineFunctions[line] = static_cast<uint8_t>(function);
    SetModified(true);
  });
}

void FunctionPageView::ShowPin() {
  const int pin = pin_->currentIndex();
  // The stored value is the function's row: if m_pinFunctions[3] is 5, choosing pin row 3 selects
  // function row 5. setCurrentIndex does not emit activated, so showing a function does not store
  // it again.
  if (pin >= 0 && pin < 12) pinFunction_->setCurrentIndex(page_.m_pinFunctions[pin]);
}

void FunctionPageView::ShowLine() {
  const int line = line_->currentIndex();
  if (line >= 0 && line < 4) lineFunction_->setCurrentIndex(page_.m_lineFunctions[line]);
}

void FunctionPageView::OnInitDialog() {
  const uint8_t module = page_.GetCamera()->GetModuleID();
  line_->addItems(Items(P::LineItems()));
  pin_->addItems(Items(P::PinItems(module)));
  // The constructor filled this list for module 1; the rows depend on the camera's own module id,
  // known here, so they are replaced.
  pinFunction_->clear();
  pinFunction_->addItems(Items(P::PinFunctionItems(module)));
  if (!P::HasExtendedPins(module)) {
    line_->setEnabled(false);
    lineFunction_->setEnabled(false);
  }
  pin_->setCurrentIndex(0);
  ShowPin();
  line_->setCurrentIndex(0);
  ShowLine();
}

bool FunctionPageView::Apply() { return page_.OnOK(); }
