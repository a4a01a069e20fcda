/*
 * Edits four 16-bit values shown together, each with a spin control and a text derived from what
 * is typed. Typing updates only the texts and the modified mark; the numbers reach page_ in Apply,
 * through Exchange, before OnOK runs.
 */
#include "DebouncerPageView.h"

#include <QLabel>
#include <QLineEdit>

#include "BlockChoices.h"
#include "PageExchange.h"
#include "QvDebouncerPage.h"
#include "UpDown.h"

using P = QvDebouncerPage;

DebouncerPageView::DebouncerPageView(QvDebouncerPage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 150), page_(model) {
  for (int n = 0; n < 4; ++n) {
    const int y = 7 + 35 * n;
    // Each input takes three consecutive ids, for edit, spin and text: input 2 uses IDC_VALUE_0 +
    // 6, + 7 and + 8, and its group starts at y = 77.
    const uint32_t id = P::IDC_VALUE_0 + 3 * n;
    Group(QStringLiteral("Input %1").arg(n), 7, y, 298, 30);
    Label(0, QStringLiteral("Value"), 15, y + 14, 30, 8);
    values_[n] = Edit(id, 50, y + 12, 50);
    spins_[n] = UpDownFor(id + 1, values_[n], id, true);
    texts_[n] = Label(id + 2, QString(), 120, y + 14, 180);
    connect(values_[n], &QLineEdit::textChanged, this, [this] {
      if (Filling() || !page_.m_initialized) return;
      UpdateTexts();
      SetModified(true);
    });
  }
}

bool DebouncerPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    for (int n = 0; n < 4; ++n) dx.Unsigned(values_[n], page_.m_values[n], 0, 65535);
  });
  return dx.Ok();
}

void DebouncerPageView::UpdateTexts() {
  for (int n = 0; n < 4; ++n) {
    // Reads the edit and not page_.m_values, which still holds the last exchanged number while the
    // user types.
    texts_[n]->setText(QString::fromStdString(P::TimeText(BlockChoices::TypedNumber(values_[n]->text()))));
  }
}

void DebouncerPageView::OnInitDialog() {
  Exchange(false);
  for (qv::ui::UpDown* spin : spins_) spin->SetRange(0, 65535);
  UpdateTexts();
  page_.m_initialized = true;
}

bool DebouncerPageView::Apply() {
  if (!Exchange(true)) return false;
  return page_.OnOK();
}
