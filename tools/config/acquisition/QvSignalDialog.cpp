/*
 * Lets the operator tune pulse generator 0 by slider and shows what the device then reports.
 * Opening reads the device and places the sliders; releasing one writes all three values, and
 * Refresh reads them back into the text fields. Without a grabber the dialog still opens, with
 * zero values and no writes. Closing notifies the owner page through a queued call.
 */
#include "QvSignalDialog.h"

#include <QLineEdit>
#include <QSlider>

#include "ContextHelp.h"
#include "ControlRef.h"
#include "QvApp.h"
#include "QvDevice.h"
#include "QvGrabber.h"
#include "SignalTexts.h"
#include "TavrelPage.h"
#include "TemplateForm.h"
#include "UiServices.h"

namespace tavrel {

namespace {

constexpr uint32_t kHelpBase = 0x80990000u;

}  // namespace

QvSignalDialog::QvSignalDialog(QWidget* parent, TavrelPage& owner) : QDialog(parent), m_owner(&owner) {
  setObjectName(QStringLiteral("QvSignalDialog"));
  setWindowTitle(QStringLiteral("Signal Generator"));
  setModal(false);
  if (QvApp* app = TheApp()) m_grabber = app->m_grabber.get();
  TemplateForm form(this, 348, 148);
  form.Group(QStringLiteral("Controls"), 7, 4, 334, 66);
  form.Group(QStringLiteral("Information"), 7, 74, 334, 66);
  const char* labels[3] = {"Delay", "Width", "Granularity"};
  for (int i = 0; i < 3; ++i) {
    form.Label(0, QString::fromLatin1(labels[i]), 14, 18 + 17 * i, 50);
    form.Label(0, QString::fromLatin1(labels[i]), 14, 88 + 17 * i, 50);
  }
  m_delaySlider = form.Slider(1015, 68, 15, 266, 14);
  m_widthSlider = form.Slider(1017, 68, 32, 266, 14);
  m_granularitySlider = form.Slider(1018, 68, 49, 266, 14);
  m_delayField = form.ReadOnlyEdit(1016, 68, 86, 266);
  m_widthField = form.ReadOnlyEdit(1019, 68, 103, 266);
  m_granularityField = form.ReadOnlyEdit(1020, 68, 120, 266);
  for (QSlider* slider : {m_delaySlider, m_widthSlider, m_granularitySlider}) {
    slider->setTickPosition(QSlider::NoTicks);
    // Fires at the end of a drag, not during it or on setValue, so OnInitDialog can place the
    // sliders without writing the device.
    connect(slider, &QSlider::sliderReleased, this, &QvSignalDialog::OnSliderReleased);
  }
  // Each field answers help with its slider's topic.
  for (const auto& [control, id] : std::initializer_list<std::pair<QWidget*, uint32_t>>{
           {m_delaySlider, 1015}, {m_delayField, 1015}, {m_widthSlider, 1017}, {m_widthField, 1017},
           {m_granularitySlider, 1018}, {m_granularityField, 1018}}) {
    // For the delay pair the topic is 0x80990000 + 1015 = 0x809903F7.
    qv::ui::ControlRef(control).SetHelpContextID(kHelpBase + id);
  }
  const QvApp* app = TheApp();
  new qv::ui::ContextHelp(this, app != nullptr ? QString::fromStdString(app->m_helpFilePath) : QString(),
                          qv::ui::UiServices::HELP_CONTEXTPOPUP);
}

QvSignalDialog::~QvSignalDialog() = default;

void QvSignalDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_initialized) return;
  m_initialized = true;
  OnInitDialog();
}

void QvSignalDialog::OnInitDialog() {
  uint16_t delay = 0, width = 0;
  uint8_t granularity = 0;
  if (m_grabber != nullptr) {
    m_grabber->GetDevice().GetPulseGenerator(0, delay, width, granularity, m_periodic, m_levelTriggered);
  }
  // The range goes first because a slider clamps its value to the range it has; a delay of 0
  // therefore sits at position 1.
  m_delaySlider->setRange(1, 65535);
  m_delaySlider->setValue(delay);
  m_widthSlider->setRange(1, 65535);
  m_widthSlider->setValue(width);
  m_granularitySlider->setRange(1, 256);
  // Device values 0 to 255 appear as 1 to 256; the sum is an int, so 255 does not wrap.
  m_granularitySlider->setValue(granularity + 1);
  Refresh();
}

void QvSignalDialog::OnSliderReleased() {
  if (m_grabber == nullptr) return;
  const auto delay = static_cast<uint16_t>(m_delaySlider->value());
  const auto width = static_cast<uint16_t>(m_widthSlider->value());
  const auto granularity = static_cast<uint8_t>(m_granularitySlider->value() - 1);
  // The two flags go back as last read, so moving a slider does not change them.
  m_grabber->GetDevice().SetPulseGenerator(0, delay, width, granularity, m_periodic, m_levelTriggered);
  Refresh();
}

// Asks the device again instead of using the slider positions; the sliders themselves stay where
// they are.
void QvSignalDialog::Refresh() {
  uint16_t delay = 0, width = 0;
  uint8_t granularity = 0;
  if (m_grabber != nullptr) {
    m_grabber->GetDevice().GetPulseGenerator(0, delay, width, granularity, m_periodic, m_levelTriggered);
  }
  const SignalTexts texts = MakeSignalTexts(delay, width, granularity);
  m_delayField->setText(texts.delay);
  m_widthField->setText(texts.width);
  m_granularityField->setText(texts.granularity);
}

// The call is queued so that the page, which deletes this dialog, acts after reject() has
// returned. The captured QPointer turns null if the page goes first, and nothing is called then.
void QvSignalDialog::PostClosed() {
  QPointer<TavrelPage> owner = m_owner;
  QMetaObject::invokeMethod(
      owner, [owner] { if (owner) owner->OnCommand(kClosedNotice); }, Qt::QueuedConnection);
}

// The close box (QDialog's close event rejects) and Escape.
void QvSignalDialog::reject() {
  PostClosed();
  QDialog::reject();
}

}  // namespace tavrel
