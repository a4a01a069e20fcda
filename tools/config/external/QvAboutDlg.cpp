/*
 * Builds the about box from template coordinates and fills it while it is being constructed, so it
 * is complete before it is shown. The constructor creates the labels and the list, and
 * OnInitDialog then sets the remaining texts and adds one row per installed file. The folder is
 * read on the UI thread at that moment and not again, so the list is a snapshot.
 */
#include "QvAboutDlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "InstalledFiles.h"
#include "Messages.h"
#include "TemplateForm.h"

namespace tavrel {

QvAboutDlg::QvAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QvAboutDlg"));
  setWindowTitle(QStringLiteral("About Camera Interface Application"));
  TemplateForm form(this, 270, 190);
  form.Label(0, QString::fromLatin1(kAppName), 40, 10, 200, 8);
  m_versionText = form.Label(1089, QString(), 40, 22, 200, 8);
  form.Label(0, QStringLiteral("Configuration and acquisition for the network video interface."), 40, 34, 225, 8);
  m_fixedText = form.Label(1082, QString(), 40, 46, 225, 8);
  m_rootText = form.Label(1083, QString(), 7, 62, 256, 8);
  m_files = form.ListView(1088, 7, 74, 256, 90);
  QPushButton* ok = form.Button(1, QStringLiteral("OK"), 110, 170, 50, 14);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // Has to come after the form calls above: it writes through the label and list pointers, which
  // are null until then.
  OnInitDialog();
}

QvAboutDlg::~QvAboutDlg() = default;

void QvAboutDlg::OnInitDialog() {
  m_versionText->setText(QStringLiteral("Version 2.1.4 build 20050"));
  m_fixedText->setText(QStringLiteral("The programs and libraries installed:"));
  m_files->setColumnCount(2);
  m_files->setHeaderLabels({QStringLiteral("Library"), QStringLiteral("Version")});
  m_files->header()->setSectionsClickable(false);
  m_files->header()->setStretchLastSection(false);
  m_files->setColumnWidth(0, 230);
  m_files->setColumnWidth(1, 120);
  m_files->setSelectionMode(QAbstractItemView::SingleSelection);
  const auto [folder, rootText] = SoftwareFolder();
  m_rootText->setText(QString::fromStdString(rootText));
  for (const InstalledFile& file : ListInstalledFiles(folder)) {
    // The tree passed as parent appends the row and owns it, so nothing here deletes it.
    auto* row = new QTreeWidgetItem(m_files);
    row->setText(0, QString::fromStdString(file.name));
    row->setText(1, QString::fromStdString(file.version));
  }
}

}  // namespace tavrel
