/*
 * Lays out the three text fields with their buttons and carries the texts between the fields and
 * the profile. OnInitDialog reads the profile into the fields, the browse handlers change only the
 * fields, and OnLaunch hands the fields to LaunchExternalProgram and stores them once that has
 * returned 0. Edits that never led to a started program are therefore not stored by this page.
 */
#include "QvExternalProgramPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "DesktopKeys.h"
#include "ExternalLaunch.h"
#include "FileDialogRequest.h"
#include "MessageBoxStyle.h"
#include "QvApp.h"
#include "TemplateForm.h"
#include "UiServices.h"

namespace tavrel {

namespace {

// These keys are read in OnInitDialog and written in OnLaunch; after renaming one, the page no
// longer finds the value stored under the old name.
constexpr const char* kPathValue = "ExternalProgramPath";
constexpr const char* kDirectoryValue = "ExternalProgramDirectory";
constexpr const char* kArgumentsValue = "ExternalProgramArguments";

void ErrorBox(QWidget* owner, const QString& text) {
  qv::ui::Ui().MessageBox(owner, text, QStringLiteral("Error"),
                          qv::ui::MessageBoxStyle::MB_OK | qv::ui::MessageBoxStyle::MB_ICONINFORMATION);
}

}  // namespace

QvExternalProgramPage::QvExternalProgramPage(QvApp& app) : TavrelPage(app, QStringLiteral("External Configuration"), IDD) {
  setObjectName(QStringLiteral("External Configuration"));
  TemplateForm form(this, 404, 283);
  form.Label(0, QStringLiteral("Path to external camera configuration"), 14, 14, 300);
  m_path = form.Edit(1181, 14, 26, 318);
  QPushButton* browsePath = form.Button(1184, QStringLiteral("Browse..."), 338, 25, 56);
  form.Label(0, QStringLiteral("Starting directory for configuration program"), 14, 46, 300);
  m_directory = form.Edit(1183, 14, 58, 318);
  QPushButton* browseDirectory = form.Button(1185, QStringLiteral("Browse..."), 338, 57, 56);
  form.Label(0, QStringLiteral("Arguments for external camera configuration"), 14, 78, 300);
  m_arguments = form.Edit(1182, 14, 90, 380);
  m_launch = form.Button(1180, QStringLiteral("Launch..."), 14, 112, 70);
  qv::ui::MarkDefaultButton(*m_launch);
  form.Group(QStringLiteral("Notes"), 7, 136, 390, 140);
  form.Label(1051, QString(), 14, 150, 376, 120);
  connect(m_launch, &QPushButton::clicked, this, &QvExternalProgramPage::OnLaunch);
  connect(browsePath, &QPushButton::clicked, this, &QvExternalProgramPage::OnBrowsePath);
  connect(browseDirectory, &QPushButton::clicked, this, &QvExternalProgramPage::OnBrowseDirectory);
}

QvExternalProgramPage::~QvExternalProgramPage() = default;

void QvExternalProgramPage::OnInitDialog() {
  const qv::platform::UserSettings& profile = App().Profile();
  m_path->setText(QString::fromStdString(profile.ReadString("", kPathValue, "")));
  m_directory->setText(QString::fromStdString(profile.ReadString("", kDirectoryValue, "")));
  m_arguments->setText(QString::fromStdString(profile.ReadString("", kArgumentsValue, "")));
}

void QvExternalProgramPage::OnLaunch() {
  // The fields are read once up front, so the recorded, the started and the stored texts are the
  // same.
  const std::string path = m_path->text().toStdString();
  const std::string arguments = m_arguments->text().toStdString();
  const std::string directory = m_directory->text().toStdString();
  // Set before the start, so that a failed attempt is on record as well.
  m_lastCommandLine = ExternalCommandLine(path, arguments);
  // A nonzero result is an errno value, either EINVAL from arguments that do not split, such as an
  // open quote, or the error of the spawn steps; strerror turns it into the text of the box.
  // Returning here leaves the three profile values as they were.
  if (const int error = LaunchExternalProgram(path, arguments, directory)) {
    ErrorBox(this, QString::fromLocal8Bit(std::strerror(error)));
    return;
  }
  const qv::platform::UserSettings& profile = App().Profile();
  profile.WriteString("", kPathValue, path);
  profile.WriteString("", kDirectoryValue, directory);
  profile.WriteString("", kArgumentsValue, arguments);
}

void QvExternalProgramPage::OnBrowsePath() {
  qv::ui::FileDialogRequest request;
  request.title = QStringLiteral("Browse for a camera configuration program");
  // Linux programs have no ".exe": every file may be chosen as well.
  request.filter = QStringLiteral("Executable File (*.exe)|*.exe|All files (*)|*");
  request.defaultExtension = QStringLiteral("exe");
  // Only the name preset in the dialog is cut, to 259 characters; the field keeps its full text
  // unless a file is chosen.
  request.fileName = m_path->text().left(259);
  request.flags = qv::ui::FileDialogRequest::PATH_MUST_EXIST | qv::ui::FileDialogRequest::FILE_MUST_EXIST;
  const qv::ui::FileDialogResult chosen = qv::ui::Ui().GetOpenFileName(this, request);
  if (chosen.accepted) m_path->setText(chosen.path);
}

void QvExternalProgramPage::OnBrowseDirectory() {
  QString folder;
  // The result goes through a local string and reaches the field only when the call returns true,
  // so a cancelled dialog does not wipe the typed directory.
  if (qv::ui::Ui().GetFolderName(this, QStringLiteral("Browse for folder"), m_directory->text().left(260), folder)) {
    m_directory->setText(folder);
  }
}

}  // namespace tavrel
