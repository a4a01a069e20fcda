/*
 * Turns a typed data rate and a chosen link speed into an inter-packet delay, recomputed as the
 * operator edits. The constructor lays out the controls, the first show fills them from the public
 * fields, and later changes run through ComputeDelay, which stores the new figures and has Fill
 * write them back. The m_filling counter keeps that writing from starting another computation.
 */
#include "QvInterPacketDelayDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "DataExchange.h"
#include "DeviceRules.h"
#include "InterPacketDelay.h"
#include "Messages.h"
#include "QvImageBuffer.h"
#include "TemplateForm.h"

namespace tavrel {

namespace {

// Fifteen significant digits are what a double carries reliably, so 0.1 shows as 0.1 without
// binary noise behind it.
QString Decimal(double value) { return QString::number(value, 'g', 15); }

}  // namespace

QvInterPacketDelayDialog::QvInterPacketDelayDialog(QvImageBuffer& buffer, uint32_t packetSize,
                                                   QvConfig::AccessMode mode, QWidget* parent)
    : QDialog(parent),
      m_packetSize(packetSize),
      m_linkSpeed(mode == QvConfig::MODE_DRV ? LINK_1000_MBITS : LINK_100_MBITS),
      m_buffer(&buffer) {
  setObjectName(QStringLiteral("QvInterPacketDelayDialog"));
  setWindowTitle(QStringLiteral("Compute Inter-Packet Delay"));
  TemplateForm form(this, 236, 170);
  form.Group(QStringLiteral("Settings"), 7, 4, 222, 60);
  form.Label(0, QStringLiteral("Link Speed"), 14, 19, 100);
  // The position in this list is the link speed itself: Fill selects by m_linkSpeed and
  // ComputeDelay takes the index back, so the order of the items must stay in step with the LINK_
  // constants.
  m_linkSpeedList = form.DropList(1126,
                                  {QStringLiteral("Wired 10 mbits/s"), QStringLiteral("Wired 100 mbits/s"),
                                   QStringLiteral("Wired 1000 mbits/s")},
                                  120, 17, 102);
  form.Label(0, QStringLiteral("Total Data Rate (bytes/s)"), 14, 35, 100);
  m_dataRateEdit = form.NumberEdit(1132, 120, 33, 102);
  form.Label(0, QStringLiteral("Inter-Packet Delay"), 14, 51, 100);
  m_delayEdit = form.ReadOnlyEdit(1130, 120, 49, 102);
  form.Group(QStringLiteral("Information"), 7, 68, 222, 78);
  const std::pair<int, const char*> figures[] = {{1134, "Frames per second"},
                                                 {1052, "Packet Size (bytes)"},
                                                 {1055, "Packet transmit time (ns)"},
                                                 {1053, "Packets per second"},
                                                 {1054, "Time per packet (ns)"}};
  // Paired with figures by position, so both arrays must keep the same order.
  QLineEdit** fields[] = {&m_framesEdit, &m_packetSizeEdit, &m_transmitEdit, &m_packetsEdit, &m_timePerPacketEdit};
  for (int i = 0; i < 5; ++i) {
    const int y = 81 + 13 * i;
    form.Label(0, QString::fromLatin1(figures[i].second), 14, y + 2, 100);
    *fields[i] = form.ReadOnlyEdit(figures[i].first, 120, y, 102);
  }
  QPushButton* ok = form.Button(1, QStringLiteral("OK"), 125, 151, 50);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  QPushButton* cancel = form.Button(2, QStringLiteral("Cancel"), 179, 151, 50);
  connect(ok, &QPushButton::clicked, this, &QvInterPacketDelayDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QvInterPacketDelayDialog::reject);
  // Fill does not touch this control, so recomputing while the operator types leaves the text and
  // cursor alone.
  connect(m_dataRateEdit, &QLineEdit::textChanged, this, [this] {
    if (m_filling == 0) ComputeDelay();
  });
  connect(m_linkSpeedList, &QComboBox::currentIndexChanged, this, [this] {
    if (m_filling == 0) ComputeDelay();
  });
}

QvInterPacketDelayDialog::~QvInterPacketDelayDialog() = default;

void QvInterPacketDelayDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A second show keeps the current values; waiting for the first one lets the caller preset
  // m_interPacketDelay after construction.
  if (m_initialized) return;
  m_initialized = true;
  OnInitDialog();
}

void QvInterPacketDelayDialog::Fill() {
  ++m_filling;
  // An index of -1 clears the selection when the speed lies outside the list.
  m_linkSpeedList->setCurrentIndex(m_linkSpeed >= 0 && m_linkSpeed < m_linkSpeedList->count() ? m_linkSpeed : -1);
  m_framesEdit->setText(Decimal(m_framesPerSecond));
  m_packetSizeEdit->setText(QString::number(m_packetSize));
  m_transmitEdit->setText(Decimal(m_packetTransmitTime));
  m_packetsEdit->setText(Decimal(m_packetsPerSecond));
  m_timePerPacketEdit->setText(Decimal(m_timePerPacket));
  --m_filling;
}

void QvInterPacketDelayDialog::OnInitDialog() {
  Fill();
  m_delayEdit->setText(QString::number(m_interPacketDelay));
}

void QvInterPacketDelayDialog::ComputeDelay() {
  if (!m_initialized) return;
  const uint32_t rate = NumberOf(m_dataRateEdit->text().toStdString());
  m_linkSpeed = m_linkSpeedList->currentIndex();
  const std::optional<DelayFigures> f = ComputeInterPacketDelay(rate, m_buffer->GetCapacity(), m_linkSpeed, m_packetSize);
  // Without a result the earlier figures and delay stay on show.
  if (!f) return;
  m_framesPerSecond = f->framesPerSecond;
  m_packetTransmitTime = f->packetTransmitTime;
  m_packetsPerSecond = f->packetsPerSecond;
  m_timePerPacket = f->timePerPacket;
  m_interPacketDelay = f->delay;
  m_delayEdit->setText(f->delayText);
  Fill();
}

// Closes the dialog only if the packet size passes its checks; an early return leaves it open. The
// delay is not set here, since ComputeDelay has already stored it, and Cancel does not restore the
// old one.
void QvInterPacketDelayDialog::accept() {
  qv::ui::DataExchange dx(this, QString::fromLatin1(kAppName), true);
  uint32_t packetSize = 0;
  if (!dx.Unsigned(m_packetSizeEdit, packetSize) || !dx.MinMaxUnsigned(m_packetSizeEdit, packetSize, 32, 16384)) return;
  m_packetSize = packetSize;
  m_linkSpeed = m_linkSpeedList->currentIndex();
  QDialog::accept();
}

}  // namespace tavrel
