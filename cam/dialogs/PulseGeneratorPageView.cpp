/*
 * Edits delay, width, granularity, periodic flag and trigger mode of one pulse generator block at
 * a time, and shows texts computed from what is typed. An edit runs OnEdited, which refreshes
 * these texts and marks the page modified; nothing reaches the model's fields before
 * Exchange(true). OnInitDialog loads block 0, shows it and sets m_initialized late, so that the
 * filling before it does not count as an edit.
 */
#include "PulseGeneratorPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "BlockChoices.h"
#include "PageExchange.h"
#include "QvPulseGeneratorPage.h"
#include "UpDown.h"

using P = QvPulseGeneratorPage;

PulseGeneratorPageView::PulseGeneratorPageView(QvPulseGeneratorPage& model, const CameraDialogContext& context)
    : BlockPageView(model, context, 160), page_(model) {
  MakeSelector(P::IDC_GENERATOR, 7, 7, 100);
  Label(0, QStringLiteral("Delay"), 7, 30, 40, 8);
  delay_ = Edit(P::IDC_DELAY, 55, 28, 45);
  delaySpin_ = UpDownFor(P::IDC_DELAY_SPIN, delay_, P::IDC_DELAY, true, P::IDC_DELAY_SPIN);
  delayText_ = Label(P::IDC_DELAY_TEXT, QString(), 120, 30, 180);
  Label(0, QStringLiteral("Width"), 7, 48, 40, 8);
  width_ = Edit(P::IDC_WIDTH, 55, 46, 45);
  widthSpin_ = UpDownFor(P::IDC_WIDTH_SPIN, width_, P::IDC_WIDTH, true, P::IDC_WIDTH_SPIN);
  widthText_ = Label(P::IDC_WIDTH_TEXT, QString(), 120, 48, 180);
  Label(0, QStringLiteral("Granularity"), 7, 66, 45, 8);
  granularity_ = Edit(P::IDC_GRANULARITY, 55, 64, 45);
  granularitySpin_ =
      UpDownFor(P::IDC_GRANULARITY_SPIN, granularity_, P::IDC_GRANULARITY, true, P::IDC_GRANULARITY_SPIN);
  granularityText_ = Label(P::IDC_GRANULARITY_TEXT, QString(), 120, 66, 180);
  periodic_ = Check(P::IDC_PERIODIC, QStringLiteral("Periodic"), 7, 84, 80, 10);
  Label(0, QStringLiteral("Trigger Mode"), 7, 102, 50, 8);
  triggerMode_ = DropList(P::IDC_TRIGGER_MODE, BlockChoices::TriggerModes(), 60, 100, 160);
  Group(QStringLiteral("Information"), 7, 118, 298, 36);
  period_ = Label(P::IDC_PERIOD_TEXT, QString(), 15, 130, 280);
  frequency_ = Label(P::IDC_FREQUENCY_TEXT, QString(), 15, 142, 280);

  for (QLineEdit* edit : {delay_, width_, granularity_}) {
    connect(edit, &QLineEdit::textChanged, this, &PulseGeneratorPageView::OnEdited);
  }
  connect(triggerMode_, &QComboBox::activated, this, &PulseGeneratorPageView::OnEdited);
  // The check box calls both steps directly and not through OnEdited: clicked comes from the user
  // only, so no Filling() test is needed, and Changed tests m_initialized itself.
  connect(periodic_, &QCheckBox::clicked, this, [this] {
    Refresh();
    Changed();
  });
}

// Ids outside this list, such as those of the period and frequency texts, report no help.
bool PulseGeneratorPageView::HasHelp(uint32_t id) const {
  static const uint32_t ids[] = {P::IDC_GENERATOR,        P::IDC_DELAY,       P::IDC_DELAY_SPIN,
                                 P::IDC_DELAY_TEXT,       P::IDC_WIDTH,       P::IDC_WIDTH_SPIN,
                                 P::IDC_WIDTH_TEXT,       P::IDC_GRANULARITY, P::IDC_GRANULARITY_SPIN,
                                 P::IDC_GRANULARITY_TEXT, P::IDC_PERIODIC,    P::IDC_TRIGGER_MODE};
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The limits are the same as those OnInitDialog gives the up-downs, because a typed number can lie
// outside them: a delay of 0 or a granularity of 257 is refused on reading.
bool PulseGeneratorPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    dx.Unsigned(delay_, page_.m_delay, 1, 65535);
    dx.Unsigned(width_, page_.m_width, 1, 65535);
    dx.Unsigned(granularity_, page_.m_granularity, 1, 256);
    dx.Check(periodic_, page_.m_periodic);
    dx.Index(triggerMode_, page_.m_triggerMode);
  });
  return dx.Ok();
}

uint32_t PulseGeneratorPageView::ShownBlock() const { return page_.ShownIndex(); }

void PulseGeneratorPageView::SwitchBlock(uint32_t index) { page_.SwitchBlock(index); }

// Works from the controls and not from the model, so the texts follow the typing before anything
// is checked or applied. The trigger mode can be chosen only while the periodic box is unchecked.
void PulseGeneratorPageView::Refresh() {
  triggerMode_->setEnabled(!periodic_->isChecked());
  const P::InfoTexts texts =
      P::ComputeTexts(BlockChoices::TypedNumber(delay_->text()), BlockChoices::TypedNumber(width_->text()),
                      BlockChoices::TypedNumber(granularity_->text()));
  delayText_->setText(QString::fromStdString(texts.delay));
  widthText_->setText(QString::fromStdString(texts.width));
  granularityText_->setText(QString::fromStdString(texts.granularity));
  period_->setText(QString::fromStdString(texts.period));
  frequency_->setText(QString::fromStdString(texts.frequency));
}

void PulseGeneratorPageView::Changed() {
  if (page_.m_initialized) SetModified(true);
}

// Showing the model sets the edits one after another; without the Filling() test each of them
// would recompute the texts from a mix of old and new values.
void PulseGeneratorPageView::OnEdited() {
  if (Filling() || !page_.m_initialized) return;
  Refresh();
  Changed();
}

void PulseGeneratorPageView::OnInitDialog() {
  // LoadBlock has to come first, as Exchange(false) shows the fields it loads.
  page_.LoadBlock(0);
  Exchange(false);
  delaySpin_->SetRange(1, 65535);
  widthSpin_->SetRange(1, 65535);
  granularitySpin_->SetRange(1, 256);
  FillSelector(page_.SelectorItems("Pulse Generator "));
  // Called directly because OnEdited does nothing before m_initialized is set, and the texts would
  // otherwise stay empty until the first edit.
  Refresh();
  page_.m_initialized = true;
  // The page counts as modified as soon as it has been shown, even without an edit.
  SetModified(true);
}

bool PulseGeneratorPageView::Apply() {
  if (!Exchange(true)) return false;
  return page_.OnOK();
}
