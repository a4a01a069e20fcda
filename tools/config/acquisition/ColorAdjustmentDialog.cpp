/*
 * Edits three gains and three offsets, sends them to the owning page, and derives suggested gains
 * from one buffered frame. The values live in the member fields; DoDataExchange writes them to the
 * controls or, after its checks, reads them back. An analysis changes only the suggestions and the
 * results text. Taking the suggestions over copies them into the fields and then follows the same
 * checked path as Apply.
 */
#include "ColorAdjustmentDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <new>

#include "DataExchange.h"
#include "Messages.h"
#include "QvAcquisitionPage.h"
#include "QvImageBuffer.h"
#include "QvPixelConverter.h"
#include "QvPixelType.h"
#include "QvRGB24.h"
#include "QvRGBFilter.h"
#include "TemplateForm.h"
#include "WhiteBalance.h"

namespace tavrel {

namespace {

// Fifteen significant digits show a gain of 0.1 as "0.1" and not with its binary rounding error.
QString Decimal(double value) { return QString::number(value, 'g', 15); }

// The image buffer's queue size for the time of one analysis.
class QueueSizeHold {
 public:
  // A queue shorter than 2 is raised to 2 and a longer one is left alone. The destructor puts the
  // noted size back however the scope is left.
  explicit QueueSizeHold(QvImageBuffer& buffer) : buffer_(buffer), noted_(buffer.GetQueueSize()) {
    if (noted_ < 2) buffer_.SetQueueSize(2);
  }
  ~QueueSizeHold() { buffer_.SetQueueSize(noted_); }
  QueueSizeHold(const QueueSizeHold&) = delete;
  QueueSizeHold& operator=(const QueueSizeHold&) = delete;

 private:
  QvImageBuffer& buffer_;
  uint32_t noted_;
};

}  // namespace

// The buffer is kept as a plain pointer and must outlive the dialog; the owner is a QPointer,
// which turns null when the page is destroyed.
ColorAdjustmentDialog::ColorAdjustmentDialog(QWidget* parent, QvAcquisitionPage& owner, QvImageBuffer& buffer,
                                             uint32_t flags)
    : QDialog(parent), m_owner(&owner), m_buffer(&buffer), m_flags(flags) {
  setObjectName(QStringLiteral("ColorAdjustmentDialog"));
  setWindowTitle(QStringLiteral("Color Adjustments"));
  setModal(false);
  FilterValues values;
  // Recorded values come first because they are exactly what was applied. Reading a filter's
  // tables is the second choice, as saturated entries lose part of the gain. With neither, gains
  // are 1 and offsets 0.
  if (owner.RecordedFilterValues()) {
    values = *owner.RecordedFilterValues();
  } else if (owner.Filter()) {
    values = FilterValues::ReadBack(*owner.Filter());
  }
  m_redGain = values.gain[0];
  m_greenGain = values.gain[1];
  m_blueGain = values.gain[2];
  m_redOffset = values.offset[0];
  m_greenOffset = values.offset[1];
  m_blueOffset = values.offset[2];

  TemplateForm form(this, 206, 176);
  form.Group(QStringLiteral("Gains && Offsets"), 7, 4, 192, 90);
  form.Label(0, QStringLiteral("Gains"), 50, 15, 60);
  form.Label(0, QStringLiteral("Offsets"), 120, 15, 60);
  const char* colours[3] = {"Red", "Green", "Blue"};
  QLineEdit** gains[3] = {&m_redGainEdit, &m_greenGainEdit, &m_blueGainEdit};
  QLineEdit** offsets[3] = {&m_redOffsetEdit, &m_greenOffsetEdit, &m_blueOffsetEdit};
  const int gainIds[3] = {1116, 1118, 1119};
  const int offsetIds[3] = {1120, 1122, 1123};
  for (int i = 0; i < 3; ++i) {
    // The rows lie 15 units apart, at y = 26, 41 and 56.
    const int y = 26 + 15 * i;
    form.Label(0, QString::fromLatin1(colours[i]), 14, y + 2, 34);
    *gains[i] = form.Edit(gainIds[i], 50, y, 64);
    *offsets[i] = form.NumberEdit(offsetIds[i], 120, y, 64);
  }
  QPushButton* apply = form.Button(1121, QStringLiteral("A&pply"), 50, 73, 64);
  QPushButton* reset = form.Button(1124, QStringLiteral("&Reset"), 120, 73, 64);
  form.Group(QStringLiteral("White Balancing (Must be in continuous grabbing)"), 7, 98, 192, 72);
  QPushButton* analyze = form.Button(1108, QStringLiteral("Anal&yze"), 14, 111, 64);
  QPushButton* applyResults = form.Button(1112, QStringLiteral("&Apply results"), 128, 111, 64);
  m_results = form.Label(1111, QString(), 14, 130, 178, 34);
  m_results->setWordWrap(true);
  m_results->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Buttons in a QDialog are auto-default, and a focused one would take Enter as a click. With
  // that off, the key reaches keyPressEvent.
  for (QPushButton* button : {apply, reset, analyze, applyResults}) button->setAutoDefault(false);
  connect(apply, &QPushButton::clicked, this, &ColorAdjustmentDialog::OnApply);
  connect(reset, &QPushButton::clicked, this, &ColorAdjustmentDialog::OnReset);
  connect(analyze, &QPushButton::clicked, this, &ColorAdjustmentDialog::OnAnalyze);
  connect(applyResults, &QPushButton::clicked, this, &ColorAdjustmentDialog::OnApplyResults);
}

ColorAdjustmentDialog::~ColorAdjustmentDialog() = default;

// Fills the controls on the first show only, so hiding and showing the dialog again keeps what was
// typed.
void ColorAdjustmentDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_initialized) return;
  m_initialized = true;
  DoDataExchange(false);
}

bool ColorAdjustmentDialog::DoDataExchange(bool save) {
  QLineEdit* gainEdits[3] = {m_redGainEdit, m_greenGainEdit, m_blueGainEdit};
  QLineEdit* offsetEdits[3] = {m_redOffsetEdit, m_greenOffsetEdit, m_blueOffsetEdit};
  double* gains[3] = {&m_redGain, &m_greenGain, &m_blueGain};
  uint32_t* offsets[3] = {&m_redOffset, &m_greenOffset, &m_blueOffset};
  if (!save) {
    for (int i = 0; i < 3; ++i) {
      gainEdits[i]->setText(Decimal(*gains[i]));
      offsetEdits[i]->setText(QString::number(*offsets[i]));
    }
    return true;
  }
  // The controls in the template's order; nothing is taken over unless all
  // pass.
  qv::ui::DataExchange dx(this, QString::fromLatin1(kAppName), true);
  double g[3] = {0, 0, 0};
  uint32_t o[3] = {0, 0, 0};
  // The first refused control ends the check: with a bad blue gain and a bad red gain, only the
  // blue one is reached.
  const int order[3] = {2, 1, 0};  // blue, green, red
  for (int i : order) {
    if (!dx.Double(gainEdits[i], g[i]) || !dx.MinMaxDouble(gainEdits[i], g[i], 0.0001, 1000000)) return false;
    // The upper limit is the largest uint16_t, so the casts in Apply lose nothing.
    if (!dx.Unsigned(offsetEdits[i], o[i]) || !dx.MinMaxUnsigned(offsetEdits[i], o[i], 0, 65535)) return false;
  }
  for (int i = 0; i < 3; ++i) {
    *gains[i] = g[i];
    *offsets[i] = o[i];
  }
  return true;
}

// Sends the fields as they stand, without reading the controls, so callers must bring the fields
// up to date first.
void ColorAdjustmentDialog::Apply() {
  if (!m_owner) return;
  FilterValues values;
  values.gain = {m_redGain, m_greenGain, m_blueGain};
  values.offset = {static_cast<uint16_t>(m_redOffset), static_cast<uint16_t>(m_greenOffset),
                   static_cast<uint16_t>(m_blueOffset)};
  m_owner->ApplyFilterValues(values);
}

void ColorAdjustmentDialog::OnApply() {
  if (DoDataExchange(true)) Apply();
}

// The fixed values are within the limits, so they go straight to the page, and typed text, valid
// or not, is overwritten.
void ColorAdjustmentDialog::OnReset() {
  m_redGain = m_greenGain = m_blueGain = 1.0;
  m_redOffset = m_greenOffset = m_blueOffset = 0;
  DoDataExchange(false);
  Apply();
}

// Until an analysis has succeeded the suggestions are all 1.0. Refilling the controls also puts
// the offsets back to the field values, and OnApply then runs the usual range checks on the
// suggested gains.
void ColorAdjustmentDialog::OnApplyResults() {
  m_redGain = m_suggestedRed;
  m_greenGain = m_suggestedGreen;
  m_blueGain = m_suggestedBlue;
  DoDataExchange(false);
  OnApply();
}

// Locks one frame, converts it to a private RGB copy, releases it and computes the gains from the
// copy. A failure is only noted inside the block and shown after it; earlier suggestions and
// results text then stay as they were.
void ColorAdjustmentDialog::OnAnalyze() {
  QvImageBuffer& buffer = *m_buffer;
  WhiteBalance balance;
  const char* failure = nullptr;
  {
    // The queue size is back before any message shows.
    QueueSizeHold queue(buffer);
    void* data = nullptr;
    uint32_t size = 0;
    uint32_t handle = 0;
    const QvRGB24 rgb;
    const QvPixelType& source = buffer.GetFormat();
    const uint32_t sizeX = buffer.GetSizeX();
    const uint32_t sizeY = buffer.GetSizeY();
    std::unique_ptr<uint8_t[]> destination;
    const bool locked =
        buffer.LockForRead(&data, &size, &handle, QvBuffer::FLAG_ERROR_IF_EMPTY | QvBuffer::FLAG_NO_WAIT) == 0;
    if (!locked) {
      failure = "Could not obtain frame from source.  Acquisition must be in continuous mode.";
    } else if (!source.HasConverterTo(rgb)) {
      failure = "There is no conversion available from the actual pixel type";
    } else {
      // With nothrow a failed allocation gives a null pointer, which the next test reports as a
      // failed conversion.
      destination.reset(new (std::nothrow) uint8_t[static_cast<size_t>(rgb.GetBufferSizeFor(sizeX, sizeY)) + 1]);
      if (!destination ||
          source.GetConverterTo(rgb).Convert(static_cast<const unsigned char*>(data), sizeX, sizeY, destination.get(),
                                             sizeX, sizeY, sizeX, sizeY, m_flags, 0) != 0) {
        failure = "Could not convert acquired data to RGB 24-bit";
      }
    }
    // Only a successful lock is paired with a release, and the release waits until the conversion
    // has finished reading the frame's data.
    if (locked) buffer.SignalReadEnd(handle);
    // The cast makes the pixel count a size_t product, where two 32-bit sizes would be multiplied
    // in 32 bits.
    if (failure == nullptr) balance = WhiteBalance::Analyze(destination.get(), static_cast<size_t>(sizeX) * sizeY);
  }
  if (failure != nullptr) {
    AppMessageBox(QString::fromLatin1(failure), qv::ui::MessageBoxStyle::MB_OK, this);
    return;
  }
  m_suggestedRed = balance.gain[0];
  m_suggestedGreen = balance.gain[1];
  m_suggestedBlue = balance.gain[2];
  m_results->setText(balance.Text());
}

// The notice is queued because the page deletes this dialog on receiving it; a direct call would
// destroy the dialog inside its own method. The lambda captures a QPointer to the page and nothing
// of the dialog.
void ColorAdjustmentDialog::PostClosed() {
  QPointer<QvAcquisitionPage> owner = m_owner;
  QMetaObject::invokeMethod(
      owner, [owner] { if (owner) owner->OnCommand(kClosedNotice); }, Qt::QueuedConnection);
}

// Enter: the values are read back and checked, but nothing is applied.
void ColorAdjustmentDialog::accept() {
  PostClosed();
  if (!DoDataExchange(true)) return;
  QDialog::accept();
}

// Enter on the numeric keypad carries KeypadModifier, so that counts as unmodified. Combinations
// such as Ctrl+Enter go on to QDialog.
void ColorAdjustmentDialog::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

// Escape and the close box.
void ColorAdjustmentDialog::reject() {
  PostClosed();
  QDialog::reject();
}

}  // namespace tavrel
