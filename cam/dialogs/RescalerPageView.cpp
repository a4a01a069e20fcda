/*
 * Shows one rescaler block at a time and carries its settings between the controls and the model
 * page. OnInitDialog loads block 0, Exchange moves values in either direction, and Apply saves the
 * controls before the model's OnOK runs. User edits go through OnEdited, which updates the enabled
 * state and marks the page modified. A timer refreshes the two frequency texts from what is typed,
 * and the compute dialog can fill in granularity, multiplicator and divider.
 */
#include "RescalerPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "BlockChoices.h"
#include "PageExchange.h"
#include "QvRescalerComputationDialog.h"
#include "QvRescalerPage.h"
#include "UiServices.h"
#include "UpDown.h"

using P = QvRescalerPage;

RescalerPageView::RescalerPageView(QvRescalerPage& model, const CameraDialogContext& context)
    : BlockPageView(model, context, 190), page_(model) {
  MakeSelector(P::IDC_RESCALER, 7, 7, 100);
  granularity_ = ListRow(QStringLiteral("Granularity"), 55, P::IDC_GRANULARITY, BlockChoices::RescalerGranularities(),
                         65, 28, 120);
  multiplicator_ =
      ListRow(QStringLiteral("Multiplicator"), 55, P::IDC_MULTIPLICATOR, BlockChoices::Multiplicators(), 65, 44, 120);
  divider_ = EditRow(QStringLiteral("Divider"), 55, P::IDC_DIVIDER, 65, 60, 50);
  dividerSpin_ = UpDownFor(P::IDC_DIVIDER_SPIN, divider_, P::IDC_DIVIDER, true);
  input_ = ListRow(QStringLiteral("Input"), 55, P::IDC_INPUT, BlockChoices::SignalInputs(), 65, 76, 60);
  auto* compute = Button(P::IDC_COMPUTE, QStringLiteral("Compute values..."), 210, 28, 90);
  Group(QStringLiteral("Information"), 7, 94, 298, 38);
  Label(0, QStringLiteral("Input Freq. (Hz)"), 15, 106, 80, 8);
  inputFrequency_ = ReadOnlyEdit(P::IDC_INPUT_FREQUENCY, 100, 104, 120);
  Label(0, QStringLiteral("Rescaled Freq. (Hz)"), 15, 118, 80, 8);
  rescaledFrequency_ = ReadOnlyEdit(P::IDC_RESCALED_FREQUENCY, 100, 116, 120);
  Group(QStringLiteral("Backup Source"), 7, 136, 298, 48);
  backupEnabled_ = Check(P::IDC_BACKUP_ENABLED, QStringLiteral("Enabled"), 15, 148, 60, 10);
  Label(0, QStringLiteral("Window"), 15, 164, 40, 8);
  backupWindow_ = Edit(P::IDC_BACKUP_WINDOW, 55, 162, 45);
  backupWindowSpin_ = UpDownFor(P::IDC_BACKUP_WINDOW_SPIN, backupWindow_, P::IDC_BACKUP_WINDOW, true);
  Label(0, QStringLiteral("Number of clock cycles (30ns per cycle)."), 115, 164, 150);
  Label(0, QStringLiteral("Input"), 160, 148, 30, 8);
  backupInput_ = DropList(P::IDC_BACKUP_INPUT, BlockChoices::BackupInputs(), 190, 146, 100);
  timer_ = new QTimer(this);
  timer_->setInterval(500);

  for (QComboBox* list : {granularity_, multiplicator_, input_, backupInput_}) {
    connect(list, &QComboBox::activated, this, &RescalerPageView::OnEdited);
  }
  // Unlike the activated signal of the lists, textChanged also fires when code sets the text,
  // which is why OnEdited has to check Filling().
  for (QLineEdit* edit : {divider_, backupWindow_}) {
    connect(edit, &QLineEdit::textChanged, this, &RescalerPageView::OnEdited);
  }
  connect(backupEnabled_, &QCheckBox::clicked, this, &RescalerPageView::OnEdited);
  connect(compute, &QPushButton::clicked, this, &RescalerPageView::OnComputeValues);
  connect(timer_, &QTimer::timeout, this, &RescalerPageView::OnTimer);
}

bool RescalerPageView::HasHelp(uint32_t id) const {
  return id == P::IDC_RESCALER || id == P::IDC_GRANULARITY || id == P::IDC_MULTIPLICATOR || id == P::IDC_DIVIDER;
}

bool RescalerPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  // The same calls serve loading and saving, with the direction held in dx. Fill keeps the text
  // changes of a load from being taken for edits.
  Fill([&] {
    dx.Index(granularity_, page_.m_granularity);
    dx.Index(multiplicator_, page_.m_multiplicator);
    dx.Unsigned(divider_, page_.m_divider, 1, page_.DividerMaximum());
    dx.Index(input_, page_.m_input);
    dx.Check(backupEnabled_, page_.m_backupEnabled);
    dx.Unsigned(backupWindow_, page_.m_backupWindow, 0, 65535);
    dx.Index(backupInput_, page_.m_backupInput);
  });
  return dx.Ok();
}

uint32_t RescalerPageView::ShownBlock() const { return page_.ShownIndex(); }

void RescalerPageView::SwitchBlock(uint32_t index) { page_.SwitchBlock(index); }

void RescalerPageView::Refresh() {
  const bool backup = backupEnabled_->isChecked();
  backupWindow_->setEnabled(backup);
  backupWindowSpin_->setEnabled(backup);
  backupInput_->setEnabled(backup);
}

void RescalerPageView::Changed() {
  if (page_.m_initialized) SetModified(true);
}

void RescalerPageView::OnEdited() {
  // Until OnInitDialog has set m_initialized, signals come from setup and must not mark the page.
  if (Filling() || !page_.m_initialized) return;
  Refresh();
  Changed();
}

void RescalerPageView::OnInitDialog() {
  // The block is loaded before the exchange, or the controls would show what the fields held
  // earlier.
  page_.LoadBlock(0);
  Exchange(false);
  dividerSpin_->SetRange(1, 65535);
  backupWindowSpin_->SetRange(1, 65535);
  FillSelector(page_.SelectorItems("Rescaler "));
  Refresh();
  // Set after the controls are filled, so that nothing above reports a change; the page is then
  // marked modified outright, before the first edit.
  page_.m_initialized = true;
  SetModified(true);
}

// The timer runs from the first activation for as long as the page's window.
bool RescalerPageView::OnSetActive() {
  // Calling start() on a running QTimer restarts its interval, so a repeated activation leaves it
  // alone.
  if (!timer_->isActive()) timer_->start();
  return true;
}

void RescalerPageView::OnTimer() {
  // Takes the present contents of the controls and not the page's fields, which lag behind until a
  // save, so unsaved edits show in the frequencies within about half a second.
  const auto [input, rescaled] = page_.FrequencyTexts(BlockChoices::TypedNumber(divider_->text()),
                                                      multiplicator_->currentIndex(), granularity_->currentIndex());
  inputFrequency_->setText(QString::fromStdString(input));
  rescaledFrequency_->setText(QString::fromStdString(rescaled));
}

void RescalerPageView::OnComputeValues() {
  QvRescalerComputationDialog dialog(Title(), this);
  if (qv::ui::Ui().RunModal(dialog) != QDialog::Accepted) return;
  // A speed of 2 and a resolution of 500 ask for a rate of 1000; when ComputeValues returns false
  // the controls stay as they are.
  if (!page_.ComputeValues(dialog.m_speed * dialog.m_resolution)) return;
  // Only the three results go into their controls; other edits stay.
  Fill([&] {
    granularity_->setCurrentIndex(page_.m_granularity);
    multiplicator_->setCurrentIndex(page_.m_multiplicator);
    divider_->setText(QString::number(page_.m_divider));
  });
  // OnEdited returns early during Fill, so the change is reported by hand.
  Changed();
}

bool RescalerPageView::Apply() {
  // An input that fails its check stops here, before OnOK works with the fields.
  if (!Exchange(true)) return false;
  return page_.OnOK();
}
