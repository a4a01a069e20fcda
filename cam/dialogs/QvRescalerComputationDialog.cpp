/*
 * Lets the user type a speed and a resolution and shows their product live. Each text change runs
 * UpdateResult, which hands both texts to the static ResultText and switches OK by its verdict. On
 * OK, accept reads the two numbers into the public fields; the product itself is not stored, so
 * the caller multiplies them again.
 */
#include "QvRescalerComputationDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "CameraPageView.h"
#include "DataExchange.h"
#include "PageExchange.h"

QvRescalerComputationDialog::QvRescalerComputationDialog(const QString& title, QWidget* parent)
    : QDialog(parent), title_(title) {
  setObjectName(QStringLiteral("QvRescalerComputationDialog"));
  setWindowTitle(QStringLiteral("Rescaler calculation"));
  const QFont font = CameraPageView::TemplateFont();
  const qv::ui::DialogUnits du(font);
  setFont(font);
  setFixedSize(du.Size(186, 90));
  auto* group = new QGroupBox(QStringLiteral("Target rate"), this);
  group->setGeometry(du.Rect(7, 7, 172, 58));
  auto* speedLabel = new QLabel(QStringLiteral("Speed (units/s)"), this);
  speedLabel->setGeometry(du.Rect(14, 20, 90, 8));
  speed_ = new QLineEdit(this);
  speed_->setObjectName(QString::number(IDC_SPEED));
  speed_->setGeometry(du.Rect(108, 18, 64, 12));
  auto* resolutionLabel = new QLabel(QStringLiteral("Resolution (count/unit)"), this);
  resolutionLabel->setGeometry(du.Rect(14, 35, 90, 8));
  resolution_ = new QLineEdit(this);
  resolution_->setObjectName(QString::number(IDC_RESOLUTION));
  resolution_->setGeometry(du.Rect(108, 33, 64, 12));
  auto* resultLabel = new QLabel(QStringLiteral("Result (counts/s)"), this);
  resultLabel->setGeometry(du.Rect(14, 50, 90, 8));
  result_ = new QLabel(this);
  result_->setObjectName(QString::number(IDC_RESULT));
  result_->setGeometry(du.Rect(108, 50, 64, 8));
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setDefault(true);
  ok_->setGeometry(du.Rect(36, 70, 50, 14));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setGeometry(du.Rect(100, 70, 50, 14));
  connect(ok_, &QPushButton::clicked, this, &QvRescalerComputationDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QvRescalerComputationDialog::reject);
  // The fields are read here once, so their defaults of 1.0 are what the dialog opens with. The
  // texts are set before the signals are connected; the single UpdateResult call then shows 1.000
  // and enables OK.
  speed_->setText(qv::ui::DataExchange::DoubleText(m_speed));
  resolution_->setText(qv::ui::DataExchange::DoubleText(m_resolution));
  connect(speed_, &QLineEdit::textChanged, this, &QvRescalerComputationDialog::UpdateResult);
  connect(resolution_, &QLineEdit::textChanged, this, &QvRescalerComputationDialog::UpdateResult);
  UpdateResult();
}

QString QvRescalerComputationDialog::ResultText(const QString& speed, const QString& resolution, bool& positive) {
  double s = 0, r = 0;
  // A failed parse counts as 0, which makes the product 0 and turns OK off.
  if (!qv::ui::DataExchange::ParseDouble(speed, s)) s = 0;
  if (!qv::ui::DataExchange::ParseDouble(resolution, r)) r = 0;
  const double product = s * r;
  // Tested before rounding: 0.0001 times 1 shows as 0.000 but still counts as above 0. For 2 times
  // 500 the text is 1000.000.
  positive = product > 0;
  return QString::asprintf("%.3f", product);
}

void QvRescalerComputationDialog::UpdateResult() {
  bool positive = false;
  result_->setText(ResultText(speed_->text(), resolution_->text(), positive));
  ok_->setEnabled(positive);
}

void QvRescalerComputationDialog::accept() {
  PageExchange dx(this, title_, true);
  // The negative of max() is the lowest finite double, so the range refuses no finite number;
  // min() would be a tiny positive one.
  const double any = std::numeric_limits<double>::max();
  dx.Double(speed_, m_speed, -any, any);
  dx.Double(resolution_, m_resolution, -any, any);
  // A failed exchange keeps the dialog open for correction.
  if (dx.Ok()) QDialog::accept();
}
