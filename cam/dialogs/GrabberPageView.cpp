/*
 * Edits grabber settings for one channel at a time, beside a group for all channels. LoadChannel
 * puts a channel's values into page_, Exchange(false) shows them, and Exchange(true) brings edits
 * back before OnOK. OnSettingChanged sets the page's modified mark, which OnSelchangeChannel
 * consults before it replaces the shown channel. m_initialised holds that mark back until
 * OnInitDialog is done.
 */
#include "GrabberPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "MessageBoxStyle.h"
#include "PageExchange.h"
#include "QvGrabberPage.h"
#include "UiServices.h"
#include "UpDown.h"

using P = QvGrabberPage;
using qv::ui::MessageBoxStyle;

GrabberPageView::GrabberPageView(QvGrabberPage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 170), page_(model) {
  Group(QString(), 7, 7, 298, 76);
  channel_ = DropList(P::IDC_CHANNEL, {}, 12, 2, 70);
  forceSingleShot_ = Check(P::IDC_FORCE_SINGLE_SHOT, QStringLiteral("Force Single Shot"), 15, 22, 120, 10);
  Label(0, QStringLiteral("Frames to skip"), 15, 39, 60, 8);
  framesToSkip_ = Edit(P::IDC_FRAMES_TO_SKIP, 80, 37, 40);
  framesSpin_ = UpDownFor(P::IDC_FRAMES_TO_SKIP_SPIN, framesToSkip_, P::IDC_FRAMES_TO_SKIP, true);
  autoRetrigger_ = Check(P::IDC_AUTO_RETRIGGER, QStringLiteral("Automatic Internal Retrigger"), 160, 22, 140, 10);
  gpioTrigger_ = Check(P::IDC_GPIO_TRIGGER, QStringLiteral("GPIO Triggerable"), 160, 38, 140, 10);
  Label(0, QStringLiteral("Continous Pipe Count"), 15, 60, 80, 8);
  // Exchange passes these lists by row, so the order of the entries is part of the stored value:
  // "Two (default)" is row 2. The same goes for water level, pixel shifting and port mapping.
  pipeCount_ = DropList(P::IDC_PIPE_COUNT,
                        {QStringLiteral("Continuous (WARNING: onboard memory may overflow)"), QStringLiteral("One"),
                         QStringLiteral("Two (default)")},
                        100, 58, 198);
  Group(QStringLiteral("All channels"), 7, 88, 298, 76);
  testPattern_ = Check(P::IDC_TEST_PATTERN, QStringLiteral("Test Pattern"), 15, 102, 130, 10);
  sequenceId_ = Check(P::IDC_SEQUENCE_ID, QStringLiteral("Insert Image sequence ID in data"), 15, 118, 140, 10);
  invert_ = Check(P::IDC_INVERT, QStringLiteral("Invert pixel data"), 15, 134, 130, 10);
  Label(0, QStringLiteral("Memory Water Level"), 160, 103, 72, 8);
  waterLevel_ = DropList(
      P::IDC_WATER_LEVEL,
      {QStringLiteral("50 %"), QStringLiteral("75 %"), QStringLiteral("87.5%"), QStringLiteral("100%")}, 235, 101, 64);
  Label(0, QStringLiteral("Pixel Shifting"), 160, 119, 72, 8);
  pixelShifting_ = DropList(P::IDC_PIXEL_SHIFTING,
                            {QStringLiteral("No shifting"), QStringLiteral("Shift by 2 bits"),
                             QStringLiteral("Shift by 4 bits"), QStringLiteral("Shift By 6 bits")},
                            235, 117, 64);
  Label(0, QStringLiteral("Data Port Mapping"), 160, 135, 72, 8);
  portMapping_ = DropList(P::IDC_PORT_MAPPING,
                          {QStringLiteral("C B A (default)"), QStringLiteral("C A B"), QStringLiteral("B C A"),
                           QStringLiteral("B A C"), QStringLiteral("A C B"), QStringLiteral("A B C")},
                          235, 133, 64);
  // The channel list at y = 2 overlaps the top edge of the untitled group at y = 7; raising it
  // keeps the frame from covering it.
  channel_->raise();

  for (QCheckBox* box : {forceSingleShot_, testPattern_, gpioTrigger_, autoRetrigger_, invert_, sequenceId_}) {
    connect(box, &QCheckBox::clicked, this, &GrabberPageView::OnSettingChanged);
  }
  // Unlike clicked and activated, textChanged also fires when the program sets the text, which is
  // why OnSettingChanged tests Filling.
  connect(framesToSkip_, &QLineEdit::textChanged, this, &GrabberPageView::OnSettingChanged);
  for (QComboBox* list : {pipeCount_, waterLevel_, pixelShifting_, portMapping_}) {
    connect(list, &QComboBox::activated, this, &GrabberPageView::OnSettingChanged);
  }
  connect(channel_, &QComboBox::activated, this, &GrabberPageView::OnSelchangeChannel);
}

bool GrabberPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    dx.Check(forceSingleShot_, page_.m_forceSingleShot);
    dx.Check(testPattern_, page_.m_testPattern);
    dx.Unsigned(framesToSkip_, page_.m_framesToSkip, 0, P::MAX_FRAMES_TO_SKIP);
    dx.Check(gpioTrigger_, page_.m_gpioTriggerable);
    dx.Check(autoRetrigger_, page_.m_autoRetrigger);
    dx.Index(pipeCount_, page_.m_pipeCount);
    dx.Index(waterLevel_, page_.m_waterLevel);
    dx.Index(pixelShifting_, page_.m_pixelShifting);
    dx.Check(invert_, page_.m_invertPixelData);
    dx.Index(portMapping_, page_.m_portMapping);
    dx.Check(sequenceId_, page_.m_imageSequenceInData);
  });
  return dx.Ok();
}

void GrabberPageView::OnInitDialog() {
  // The channel has to be loaded before Exchange(false), which would otherwise show members not
  // yet filled from it.
  page_.LoadChannel(0);
  Exchange(false);
  framesSpin_->SetRange(0, P::MAX_FRAMES_TO_SKIP);
  gpioTrigger_->setEnabled(page_.m_gpioTriggerAvailable != 0);
  autoRetrigger_->setEnabled(page_.m_retriggerAvailable != 0);
  channel_->clear();
  for (uint32_t i = 0; i < page_.m_channelCount; ++i) channel_->addItem(QStringLiteral("Channel %1").arg(i));
  channel_->setCurrentIndex(page_.m_currentChannel);
  pipeCount_->setEnabled(page_.PipeCountEnabled());
  // Each gate enables the settings that depend on it; pixel shifting, inversion and port mapping
  // share a single one.
  const P::FirmwareGates gates = page_.DeviceGates();
  sequenceId_->setEnabled(gates.sequenceId);
  waterLevel_->setEnabled(gates.waterLevel);
  pixelShifting_->setEnabled(gates.pixelSettings);
  invert_->setEnabled(gates.pixelSettings);
  portMapping_->setEnabled(gates.pixelSettings);
  page_.m_initialised = true;
}

void GrabberPageView::OnSettingChanged() {
  if (Filling()) return;
  if (page_.m_initialised) page_.MarkModified(true);
  // The pipe count can be chosen only while Force Single Shot is off, so the list follows that
  // box.
  pipeCount_->setEnabled(!forceSingleShot_->isChecked());
}

void GrabberPageView::OnSelchangeChannel() {
  const int32_t chosen = channel_->currentIndex();
  // activated also fires when the row already shown is chosen again; returning here keeps
  // unapplied edits from being overwritten by a reload.
  if (chosen == page_.m_currentChannel || chosen < 0) return;
  if (page_.IsModified()) {
    const int answer =
        qv::ui::Ui().MessageBox(this, QStringLiteral("Settings have been modified for this channel.  Apply now?"),
                                QString(), MessageBoxStyle::MB_YESNOCANCEL);
    // A channel whose values could not be applied stays shown with them.
    if (answer == MessageBoxStyle::IDCANCEL || (answer == MessageBoxStyle::IDYES && !Apply())) {
      // With channel 0 shown and edited, choosing 1 and then Cancel puts the list back to 0 and
      // leaves the edits in the controls. setCurrentIndex does not emit activated, so this method
      // is not entered again.
      channel_->setCurrentIndex(page_.m_currentChannel);
      return;
    }
  }
  // After No the edits are dropped: the new channel is loaded into page_ and Exchange(false)
  // overwrites the controls.
  page_.LoadChannel(chosen);
  Exchange(false);
}

bool GrabberPageView::Apply() {
  // OnSelchangeChannel calls this before LoadChannel, while page_ still stands on the old channel,
  // so the edits go to the channel they were made for.
  if (!Exchange(true)) return false;
  return page_.OnOK();
}
