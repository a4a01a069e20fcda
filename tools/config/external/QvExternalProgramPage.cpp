#include "QvExternalProgramPage.h"

#include "TemplateForm.h"

namespace tavrel {

QvExternalProgramPage::QvExternalProgramPage(QvApp& app) : TavrelPage(app, QStringLiteral("External Configuration"), IDD) {
  setObjectName(QStringLiteral("External Configuration"));
  TemplateForm form(this, 404, 283);
}

QvExternalProgramPage::~QvExternalProgramPage() = default;

}  // namespace tavrel
