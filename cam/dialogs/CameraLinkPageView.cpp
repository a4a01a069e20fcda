/*
 * Lays out the Camera Link controls and moves their values to and from the model's fields. The
 * constructor only builds and connects; OnInitDialog loads the values and then disables what the
 * model reports as fixed. Leaving the page and applying it both store the controls through
 * Exchange(true), and only applying goes on to the model's OnOK. A timer that runs between
 * activation and deactivation keeps the clock box current.
 */
#include "CameraLinkPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include "PageExchange.h"
#include "QvCameraLinkPage.h"

using P = QvCameraLinkPage;

namespace {

QStringList Items(const std::vector<std::string>& texts) {
  QStringList items;
  for (const std::string& text : texts) items << QString::fromStdString(text);
  return items;
}

}  // namespace

CameraLinkPageView::CameraLinkPageView(QvCameraLinkPage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 200), page_(model) {
  Label(0, QStringLiteral("Serial Select"), 15, 20, 60, 8);
  serialSelect_ = DropList(P::IDC_SERIAL_SELECT, Items(page_.SerialSelectItems()), 80, 18, 120);
  Group(QString::fromStdString(page_.SignalsGroup()), 7, 38, 298, 104);
  dataValidEnabled_ = Check(P::IDC_DATA_VALID_ENABLED, QStringLiteral("Data Valid Enabled"), 15, 51, 130, 10);
  clock_ = Check(P::IDC_CLOCK_DETECTED, QStringLiteral("Camera clock detected"), 160, 51, 130, 10);
  // The box only displays a state, so the user cannot change it, and it is left out of the boxes
  // connected below.
  clock_->setEnabled(false);
  dataValidLow_ = Check(P::IDC_DATA_VALID_LOW, QStringLiteral("Data Valid Low Polarity"), 15, 65, 130, 10);
  lineValidLow_ = Check(P::IDC_LINE_VALID_LOW, QStringLiteral("Line Valid Low Polarity"), 15, 79, 130, 10);
  lineValidEdge_ = Check(P::IDC_LINE_VALID_EDGE, QStringLiteral("Line Valid Edge Sensitive"), 15, 93, 130, 10);
  frameValidLow_ = Check(P::IDC_FRAME_VALID_LOW, QStringLiteral("Frame Valid Low Polarity"), 160, 79, 130, 10);
  frameValidEdge_ = Check(P::IDC_FRAME_VALID_EDGE, QStringLiteral("Frame Valid Edge Sensitive"), 160, 93, 130, 10);
  Label(0, QStringLiteral("FVAL Function"), 15, 110, 60, 8);
  frameValidFunction_ = DropList(P::IDC_FVAL_FUNCTION, Items(page_.FrameValidItems()), 80, 108, 215);
  Label(0, QStringLiteral("LVAL Function"), 15, 126, 60, 8);
  lineValidFunction_ = DropList(P::IDC_LVAL_FUNCTION, Items(page_.LineValidItems()), 80, 124, 215);
  Group(QStringLiteral("Control Signals"), 7, 146, 298, 48);
  int textTop = 158;
  // Only the LVDS form has this box. It takes the first line of the group, so the text moves down
  // from 158 to 171; otherwise gpioOutputs_ stays null and each use has to test for that.
  if (page_.IsLVDS()) {
    gpioOutputs_ = Check(P::IDC_GPIO_OUTPUTS, QStringLiteral("Use GPIO Control bits as outputs"), 15, 157, 200, 10);
    textTop = 171;
  }
  QLabel* text = Label(0, QString::fromStdString(page_.ControlText()), 15, textTop, 282, 18);
  text->setWordWrap(true);
  timer_ = new QTimer(this);
  timer_->setInterval(P::TIMER_MS);
  connect(timer_, &QTimer::timeout, this, &CameraLinkPageView::OnTimer);

  // clicked and activated report user actions, not values set by code, so loading the page does
  // not mark it modified through these connections.
  for (QCheckBox* box : {dataValidEnabled_, dataValidLow_, lineValidLow_, frameValidLow_, lineValidEdge_,
                         frameValidEdge_, gpioOutputs_}) {
    if (box != nullptr) connect(box, &QCheckBox::clicked, this, [this] { SetModified(true); });
  }
  for (QComboBox* list : {serialSelect_, frameValidFunction_, lineValidFunction_}) {
    connect(list, &QComboBox::activated, this, [this] { SetModified(true); });
  }
}

bool CameraLinkPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  // Fill wraps both directions, so Filling() is true while saving as well as while loading. The
  // result is read from dx once every control has been exchanged.
  Fill([&] {
    dx.Index(serialSelect_, page_.m_serialSelect);
    dx.Check(dataValidEnabled_, page_.m_dataValidEnabled);
    dx.Check(dataValidLow_, page_.m_dataValidLowPolarity);
    dx.Check(frameValidLow_, page_.m_frameValidLowPolarity);
    dx.Check(lineValidLow_, page_.m_lineValidLowPolarity);
    dx.Check(frameValidEdge_, page_.m_frameValidEdgeSensitive);
    dx.Check(lineValidEdge_, page_.m_lineValidEdgeSensitive);
    // This shows the model's stored state on loading; the timer's first reading comes one interval
    // after the page becomes active.
    dx.Check(clock_, page_.m_clockDetected);
    dx.Index(frameValidFunction_, page_.m_frameValidFunction);
    dx.Index(lineValidFunction_, page_.m_lineValidFunction);
    if (gpioOutputs_ != nullptr) dx.Check(gpioOutputs_, page_.m_gpioOutputs);
  });
  return dx.Ok();
}

void CameraLinkPageView::OnInitDialog() {
  Exchange(false);
  dataValidEnabled_->setEnabled(!page_.m_dataValidEnabledFixed);
  serialSelect_->setEnabled(!page_.m_serialSelectFixed);
  dataValidLow_->setEnabled(!page_.m_dataValidPolarityFixed);
  lineValidLow_->setEnabled(!page_.m_lineValidPolarityFixed);
  // The frame-valid controls need both conditions: in line scan they are disabled even when their
  // settings are not fixed.
  frameValidLow_->setEnabled(!page_.m_frameValidPolarityFixed && !page_.m_lineScan);
  lineValidEdge_->setEnabled(!page_.m_lineValidEdgeFixed);
  frameValidEdge_->setEnabled(!page_.m_frameValidEdgeFixed && !page_.m_lineScan);
  frameValidFunction_->setEnabled(!page_.m_frameValidFunctionFixed && !page_.m_lineScan);
  lineValidFunction_->setEnabled(!page_.m_lineValidFunctionFixed);
}

bool CameraLinkPageView::OnSetActive() {
  timer_->start();
  return true;
}

bool CameraLinkPageView::OnKillActive() {
  timer_->stop();
  return Exchange(true);
}

// Writes the box directly, without Exchange, so a tick leaves the user's unsaved changes in the
// other controls alone.
void CameraLinkPageView::OnTimer() { clock_->setChecked(page_.ReadClockPresence()); }

// A failed exchange returns before OnOK, so the model is not asked to apply values that did not
// pass.
bool CameraLinkPageView::Apply() {
  if (!Exchange(true)) return false;
  return page_.OnOK();
}
