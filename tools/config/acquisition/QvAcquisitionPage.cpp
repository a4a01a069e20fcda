#include "QvAcquisitionPage.h"

#include "TemplateForm.h"

namespace tavrel {

QvAcquisitionPage::QvAcquisitionPage(QvApp& app) : TavrelPage(app, QStringLiteral("Acquisition"), IDD) {
  setObjectName(QStringLiteral("Acquisition"));
  TemplateForm form(this, 404, 283);
}

QvAcquisitionPage::~QvAcquisitionPage() = default;

}  // namespace tavrel
