/*
 * Offers the serial line settings and a COM port as five drop-down lists, and keeps the choices as
 * list indices in public members. The first show selects the entries from those indices and OK
 * stores the selection back; Cancel leaves them unchanged. The getters turn the stored indices
 * into real values and never look at the lists, so a caller sees a new choice only after OK.
 */
#include "QvSerialConfigDialog.h"

#include <QComboBox>
#include <QPushButton>
#include <cstdio>

#include "QvApp.h"
#include "TemplateForm.h"
#include "ContextHelp.h"
#include "UiServices.h"

namespace tavrel {

QvSerialConfigDialog::QvSerialConfigDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QvSerialConfigDialog"));
  setWindowTitle(QStringLiteral("Serial Port Configuration"));
  TemplateForm form(this, 232, 116);
  form.Group(QStringLiteral("Device Serial Port Configuration"), 7, 7, 218, 50);
  form.Label(0, QStringLiteral("Baud Rate"), 14, 21, 40);
  // The order of these entries is the meaning of m_baudIndex: GetBaudRate keeps a parallel table,
  // so both must change together.
  m_baud = form.DropList(1103,
                         {QStringLiteral("9600"), QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("28800"),
                          QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")},
                         56, 19, 54);
  form.Label(0, QStringLiteral("Parity"), 122, 21, 30);
  // GetParity maps these positions by number: 0 is None, 1 Odd, 2 Even.
  m_parity = form.DropList(1104, {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")}, 156, 19, 60);
  form.Label(0, QStringLiteral("Bits"), 14, 39, 40);
  m_bits = form.DropList(1105, {QStringLiteral("7"), QStringLiteral("8")}, 56, 37, 54);
  form.Label(0, QStringLiteral("Stop"), 122, 39, 30);
  m_stop = form.DropList(1106, {QStringLiteral("1"), QStringLiteral("2")}, 156, 37, 60);
  form.Group(QStringLiteral("System Serial Port Configuration"), 7, 61, 218, 30);
  form.Label(0, QStringLiteral("Port"), 14, 75, 40);
  QStringList ports;
  // COM 1 sits at index 0, so m_portIndex is one less than the port number: index 3 is COM 4.
  for (int i = 1; i <= 16; ++i) ports << QStringLiteral("COM %1").arg(i);
  m_port = form.DropList(1069, ports, 56, 73, 54);
  QPushButton* ok = form.Button(1, QStringLiteral("OK"), 121, 96, 50);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  QPushButton* cancel = form.Button(2, QStringLiteral("Cancel"), 175, 96, 50);
  connect(ok, &QPushButton::clicked, this, &QvSerialConfigDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QvSerialConfigDialog::reject);
  const QvApp* app = TheApp();
  new qv::ui::ContextHelp(this, app != nullptr ? QString::fromStdString(app->m_helpFilePath) : QString(),
                          qv::ui::UiServices::HELP_CONTEXTPOPUP);
}

QvSerialConfigDialog::~QvSerialConfigDialog() = default;

// The indices are loaded once only, so that a repeated show event does not undo the user's
// selection. Presets have to be in place before the first show.
void QvSerialConfigDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_initialized) return;
  m_initialized = true;
  m_baud->setCurrentIndex(m_baudIndex);
  m_parity->setCurrentIndex(m_parityIndex);
  m_bits->setCurrentIndex(m_bitsIndex);
  m_stop->setCurrentIndex(m_stopIndex);
  m_port->setCurrentIndex(m_portIndex);
}

void QvSerialConfigDialog::accept() {
  m_baudIndex = m_baud->currentIndex();
  m_parityIndex = m_parity->currentIndex();
  m_bitsIndex = m_bits->currentIndex();
  m_stopIndex = m_stop->currentIndex();
  m_portIndex = m_port->currentIndex();
  QDialog::accept();
}

// Index 0 takes the fallback, which equals the table's first entry. An index outside the table,
// such as the -1 a combo box reports when nothing is selected, also gives 9600 and never reads
// past the array.
uint32_t QvSerialConfigDialog::GetBaudRate() const {
  static constexpr uint32_t kRates[] = {9600, 14400, 19200, 28800, 38400, 57600, 115200};
  return m_baudIndex >= 1 && m_baudIndex <= 6 ? kRates[m_baudIndex] : 9600;
}

uint32_t QvSerialConfigDialog::GetDataBits() const { return m_bitsIndex != 0 ? 8 : 7; }

char QvSerialConfigDialog::GetParity() const {
  switch (m_parityIndex) {
    case 1:
      return 'O';
    case 2:
      return 'E';
    default:
      return 'N';
  }
}

// The list holds 1 and 2 in that order, so the value is the index plus one.
uint32_t QvSerialConfigDialog::GetStopBits() const { return static_cast<uint32_t>(m_stopIndex) + 1; }

// The opening indices (0, 1, 0, 0 for baud, bits, parity, stop) give "8N1-9600"; indices 6, 0, 2,
// 1 give "7E2-115200". The buffer has ample room for either.
std::string QvSerialConfigDialog::LineSettings() const {
  char text[32];
  std::snprintf(text, sizeof text, "%u%c%u-%u", GetDataBits(), GetParity(), GetStopBits(), GetBaudRate());
  return text;
}

}  // namespace tavrel
