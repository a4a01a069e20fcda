/*
 * Asks for a movie path and a compressor and keeps OK in step with both. Typed or browsed text
 * reaches m_moviePath through the path field's textChanged signal, while a compressor choice goes
 * into m_choice and comes back as a name through ShowCodecName. The handle in m_choice is closed
 * by the destructor unless TakeCompressorChoice has handed it on.
 */
#include "QvMovieSelectionDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "AviCalls.h"
#include "FileDialogRequest.h"
#include "QvVideoCompressor.h"
#include "TemplateForm.h"
#include "UiServices.h"

namespace tavrel {

using qv::avi::COMPVARS;

QvMovieSelectionDialog::QvMovieSelectionDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QvMovieSelectionDialog"));
  setWindowTitle(QStringLiteral("Save movie to..."));
  TemplateForm form(this, 236, 74);
  form.Label(0, QStringLiteral("Save movie to:"), 7, 7, 100);
  m_pathEdit = form.Edit(IDC_PATH, 7, 17, 200);
  QPushButton* browse = form.Button(IDC_BROWSE, QStringLiteral("..."), 211, 16, 18);
  form.Label(0, QStringLiteral("Codec:"), 7, 33, 100);
  m_codecEdit = form.ReadOnlyEdit(IDC_CODEC, 7, 43, 200);
  QPushButton* choose = form.Button(IDC_CHOOSE, QStringLiteral("..."), 211, 42, 18);
  m_ok = form.Button(1, QStringLiteral("OK"), 125, 56, 50);
  m_ok->setDefault(true);
  m_ok->setAutoDefault(true);
  QPushButton* cancel = form.Button(2, QStringLiteral("Cancel"), 179, 56, 50);
  connect(m_ok, &QPushButton::clicked, this, &QvMovieSelectionDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QvMovieSelectionDialog::reject);
  connect(browse, &QPushButton::clicked, this, &QvMovieSelectionDialog::OnBrowse);
  connect(choose, &QPushButton::clicked, this, &QvMovieSelectionDialog::OnChooseCompressor);
  connect(m_pathEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_moviePath = text;
    SetOkButton();
  });
  SetOkButton();
}

QvMovieSelectionDialog::~QvMovieSelectionDialog() {
  if (m_choice.hic != nullptr) AviCalls::Current().close(m_choice.hic);
}

// The copy's handle is replaced by a newly opened one, so dialog and caller each close their own.
// A choice without a handle stays without one.
void QvMovieSelectionDialog::SetCompressorChoice(const COMPVARS& choice) {
  const AviCalls& calls = AviCalls::Current();
  if (m_choice.hic != nullptr) calls.close(m_choice.hic);
  m_choice = choice;
  if (choice.hic != nullptr) m_choice.hic = calls.open(choice.fccType, choice.fccHandler, qv::avi::ICMODE_COMPRESS);
}

// Only the handle is cleared, which makes the destructor skip its close; the type and handler stay
// readable through CompressorChoice.
COMPVARS QvMovieSelectionDialog::TakeCompressorChoice() {
  const COMPVARS taken = m_choice;
  m_choice.hic = nullptr;
  return taken;
}

void QvMovieSelectionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The presets are applied at the first show only, so showing the dialog again keeps what the
  // operator entered.
  if (m_initialized) return;
  m_initialized = true;
  m_pathEdit->setText(m_moviePath);
  // This preset name survives only if the lookup in ShowCodecName fails. A choice without a codec
  // gives an empty name, which clears the field and disables OK.
  m_codecEdit->setText(m_codecName);
  ShowCodecName();
}

void QvMovieSelectionDialog::accept() {
  m_moviePath = m_pathEdit->text();
  QDialog::accept();
}

void QvMovieSelectionDialog::OnBrowse() {
  qv::ui::FileDialogRequest request;
  request.defaultExtension = QStringLiteral("avi");
  request.filter = QStringLiteral("Movie files (*.avi)|*.avi|All Files (*.*)|*.*||");
  request.flags = qv::ui::FileDialogRequest::HIDE_READ_ONLY | qv::ui::FileDialogRequest::OVERWRITE_PROMPT;
  const qv::ui::FileDialogResult result = qv::ui::Ui().GetOpenFileName(this, request);
  if (!result.accepted) return;
  // A changed text also updates m_moviePath through the textChanged handler.
  m_pathEdit->setText(result.path);
  SetOkButton();
}

void QvMovieSelectionDialog::OnChooseCompressor() {
  if (QvVideoCompressor::ChooseCompressor(m_choice, this) == 0) ShowCodecName();
}

void QvMovieSelectionDialog::ShowCodecName() {
  std::string name;
  if (QvVideoCompressor::GetCompressorName(m_choice, name) != 0) return;
  m_codecName = QString::fromStdString(name);
  m_codecEdit->setText(m_codecName);
  SetOkButton();
}

void QvMovieSelectionDialog::SetOkButton() {
  m_ok->setEnabled(!m_pathEdit->text().isEmpty() && !m_codecEdit->text().isEmpty());
}

}  // namespace tavrel
