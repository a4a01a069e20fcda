/*
 * Shows eight source lists and a program text and carries them to and from the model in page_.
 * OnInitDialog has the model read its description, shows the fields, then replaces the list items
 * if labels were loaded. Line ends are LF in the edit and CR LF in the model, converted on each
 * crossing.
 */
#include "LookUpPageView.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include "MessageBoxStyle.h"
#include "PageExchange.h"
#include "QvGPIOLookUp.h"

using P = QvGPIOLookUp;

namespace {

QStringList Items(const std::vector<std::string>& texts) {
  QStringList items;
  for (const std::string& text : texts) items << QString::fromStdString(text);
  return items;
}

// The edit shows lines; the program keeps carriage return and line feed.
QString Shown(const std::string& program) {
  return QString::fromStdString(program).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
std::string Kept(const QString& shown) { return P::ToCrLf(shown.toStdString()); }

}  // namespace

LookUpPageView::LookUpPageView(QvGPIOLookUp& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 172), page_(model) {
  Group(QStringLiteral("Look-up Table Configuration"), 7, 7, 298, 72);
  // Inputs 0 to 3 fill the left column and 4 to 7 the right one. Input 5 gets x = 160 and y = 20 +
  // 14 * 1 = 34.
  for (int n = 0; n < 8; ++n) {
    const int x = n < 4 ? 15 : 160;
    const int y = 20 + 14 * (n % 4);
    Label(0, QStringLiteral("Input %1").arg(n), x, y + 2, 30, 8);
    sources_[n] = DropList(P::IDC_SOURCE_0 + n, Items(P::BuiltInEntries(n)), x + 32, y, 105);
    connect(sources_[n], &QComboBox::activated, this, [this] { SetModified(true); });
  }
  Group(QStringLiteral("Look-up Table"), 7, 84, 298, 82);
  program_ = MultiLine(P::IDC_PROGRAM, 14, 96, 284, 64);
  // Unlike activated, this signal also fires for setPlainText, hence the Filling() test.
  connect(program_, &QPlainTextEdit::textChanged, this, [this] {
    if (!Filling()) SetModified(true);
  });
}

// Relies on the eight source ids being consecutive, as does the constructor with IDC_SOURCE_0 + n.
bool LookUpPageView::HasHelp(uint32_t id) const {
  return id == P::IDC_PROGRAM || (id >= P::IDC_SOURCE_0 && id < P::IDC_SOURCE_0 + 8);
}

bool LookUpPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    if (save) {
      page_.m_program = Kept(program_->toPlainText());
    } else {
      program_->setPlainText(Shown(page_.m_program));
    }
    for (int n = 0; n < 8; ++n) dx.Index(sources_[n], page_.m_selected[n]);
  });
  // The text is already in m_program when it is parsed; a refusal fails the exchange, so Apply
  // does not go on to OnOK.
  if (save && dx.Ok() && !P::IsValidProgram(page_.m_program)) {
    dx.Fail(program_, QStringLiteral("Invalid Look-Up table program!"), Title());
  }
  return dx.Ok();
}

void LookUpPageView::OnInitDialog() {
  page_.ReadDescription();
  page_.m_program = P::ToCrLf(page_.m_program);
  Exchange(false);
  Fill([&] {
    for (int n = 0; n < 8; ++n) {
      if (page_.m_names.labelsLoaded) {
        sources_[n]->clear();
        sources_[n]->addItems(Items(page_.ListItems(n)));
      }
      // Selected after the items are in place, because clear() drops the selection that
      // Exchange(false) made.
      sources_[n]->setCurrentIndex(page_.InitialSelection(n));
    }
  });
}

bool LookUpPageView::Apply() {
  if (!Exchange(true)) return false;
  return page_.OnOK();
}
