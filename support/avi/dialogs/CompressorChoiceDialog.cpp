/*
 * Lets the user pick a compressor and a quality, and gives both back to the caller after the
 * window closes. List rows are added in the order of the compressor vector, so a row number is
 * also the index of its entry; sorting the list would break that. The vector is held by reference
 * and must outlive the dialog. Quality is 0 to 10000 outside and 0 to 100 on the slider.
 */
#include "CompressorChoiceDialog.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

using qv::avi::CompressorInfo;
using qv::avi::FOURCC;

namespace {

// The code as its four characters.
QString CodeText(FOURCC code) {
  QString text;
  for (int i = 0; i < 4; ++i) {
    // The first character is in the lowest byte. Bytes outside printable ASCII show as a question
    // mark.
    const char c = static_cast<char>(code >> (8 * i));
    text += (c >= 0x20 && c < 0x7F) ? QChar(c) : QChar('?');
  }
  return text;
}

}  // namespace

CompressorChoiceDialog::CompressorChoiceDialog(const std::vector<CompressorInfo>& compressors, FOURCC handler,
                                               int32_t quality, const QString& title, QWidget* parent)
    : QDialog(parent), m_compressors(compressors) {
  setObjectName(QStringLiteral("CompressorChoiceDialog"));
  setWindowTitle(title.isEmpty() ? QStringLiteral("Video Compression") : title);
  auto* layout = new QGridLayout(this);
  auto* caption = new QLabel(QStringLiteral("Compressor:"), this);
  caption->setObjectName(QStringLiteral("lblCompressor"));
  layout->addWidget(caption, 0, 0, 1, 3);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("lstCompressor"));
  m_list->setMinimumSize(420, 160);
  for (const CompressorInfo& entry : compressors)
    m_list->addItem(QString::fromStdString(entry.description) + QStringLiteral(" (") +
                    CodeText(entry.handler) + QStringLiteral(")"));
  layout->addWidget(m_list, 1, 0, 1, 3);
  auto* qualityCaption = new QLabel(QStringLiteral("Compression quality:"), this);
  qualityCaption->setObjectName(QStringLiteral("lblQualityCaption"));
  layout->addWidget(qualityCaption, 2, 0);
  m_quality = new QSlider(Qt::Horizontal, this);
  m_quality->setObjectName(QStringLiteral("sldQuality"));
  m_quality->setRange(0, 100);
  // Hundredths are dropped: 7550 shows as 75 and comes back from Quality as 7500.
  m_quality->setValue(std::clamp(quality, 0, 10000) / 100);
  layout->addWidget(m_quality, 2, 1);
  m_qualityText = new QLabel(this);
  m_qualityText->setObjectName(QStringLiteral("lblQuality"));
  m_qualityText->setMinimumWidth(32);
  layout->addWidget(m_qualityText, 2, 2);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 3, 0, 1, 3);
  m_ok = ok;

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_list, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(m_quality, &QSlider::valueChanged, this,
          [this](int value) { m_qualityText->setText(QString::number(value)); });
  // The slider got its value before the signal was connected, so the first text is set by hand.
  m_qualityText->setText(QString::number(m_quality->value()));

  // An unlisted code falls back to the first row; if a code is listed twice, the last one wins.
  int current = -1;
  for (size_t i = 0; i < compressors.size(); ++i)
    if (compressors[i].handler == handler) current = static_cast<int>(i);
  m_list->setCurrentRow(current >= 0 ? current : 0);
  // Needed for an empty list, where no row change is signalled and OK must still be disabled.
  SelectionChanged();
}

void CompressorChoiceDialog::SelectionChanged() {
  const int row = m_list->currentRow();
  const bool valid = row >= 0 && row < static_cast<int>(m_compressors.size());
  m_ok->setEnabled(valid);
  // The validity test comes first because row is -1 without a selection and must not index the
  // vector.
  m_quality->setEnabled(valid && m_compressors[row].quality != qv::avi::QualityKind::kNone);
}

// Returns 0 without a valid row, which QvAviDialogsChooseCompressor treats like a cancel even if
// the dialog was accepted.
FOURCC CompressorChoiceDialog::Handler() const {
  const int row = m_list->currentRow();
  return row >= 0 && row < static_cast<int>(m_compressors.size()) ? m_compressors[row].handler : 0;
}

int32_t CompressorChoiceDialog::Quality() const { return m_quality->value() * 100; }
