#include "QvDiagnosticPage.h"

#include "TemplateForm.h"

namespace tavrel {

QvDiagnosticPage::QvDiagnosticPage(QvApp& app) : TavrelPage(app, QStringLiteral("Diagnostic"), IDD) {
  setObjectName(QStringLiteral("Diagnostic"));
  TemplateForm form(this, 404, 283);
}

QvDiagnosticPage::~QvDiagnosticPage() = default;

}  // namespace tavrel
