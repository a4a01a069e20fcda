/*
 * Builds a small fixed-size dialog in its constructor and runs it from a free function. The box
 * lives on that function's stack, so the modal run has to finish before the function returns and
 * destroys it.
 */
#include "PictorAboutBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "UiServices.h"

PictorAboutBox::PictorAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PictorAboutBox"));
  setWindowTitle(QStringLiteral("About Pictor Control"));
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  auto* version = new QLabel(QStringLiteral("Pictor Control, Version 1.0"), this);
  version->setObjectName(QStringLiteral("version"));
  // The second line carries no text of its own.
  auto* notice = new QLabel(this);
  notice->setObjectName(QStringLiteral("notice"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("IDOK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // These layouts have no parent yet; adding them to the outer layout hands them over to it.
  auto* texts = new QVBoxLayout;
  texts->addWidget(version);
  texts->addWidget(notice);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  row->addWidget(ok, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  // Each dimension is raised separately: a hint of 340 by 70 gives 340 by 90.
  setFixedSize(sizeHint().expandedTo(QSize(300, 90)));
}

void ShowPictorAboutBox(QWidget* owner) {
  PictorAboutBox box(owner);
  qv::ui::Ui().RunModal(box);
}
