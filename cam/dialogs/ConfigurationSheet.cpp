/*
 * Builds a property sheet window from a sheet model: a view for each model page in the model's
 * order, then the start page, then an optional help button. The model is held by reference and
 * written to in done, so it has to outlive the window.
 */
#include "ConfigurationSheet.h"

#include <QPushButton>

#include "CameraPageView.h"
#include "ContextHelp.h"
#include "PageViewFactory.h"
#include "QvPropertyPage.h"
#include "QvPropertySheet.h"
#include "UiServices.h"

ConfigurationSheet::ConfigurationSheet(QvPropertySheet& model, const CameraDialogContext& context, QWidget* parent)
    : PropertySheet(QString::fromStdString(model.GetCaption()), parent), model_(model) {
  setObjectName(QStringLiteral("QvPropertySheet"));
  setFont(CameraPageView::TemplateFont());
  CancelButton()->setText(QStringLiteral("Close"));
  ApplyButton()->setText(QStringLiteral("A&pply"));
  for (int i = 0; i < model.GetPageCount(); ++i) AddPage(MakePageView(*model.GetPage(i), context));
  SetStartPage(model.GetStartPage());
  // The callback gets a zeroed style word and answers by setting bits in it; help is created only
  // if it sets WS_EX_CONTEXTHELP.
  if ((model.m_dwFlags & QvPropertySheet::PSH_USECALLBACK) && model.m_pfnCallback != nullptr) {
    uint32_t style = 0;
    model.m_pfnCallback(&style, QvPropertySheet::PSCB_INITIALIZED, 0);
    if (style & QvPropertySheet::WS_EX_CONTEXTHELP) {
      new qv::ui::ContextHelp(this, QString::fromStdString(context.helpFile), qv::ui::UiServices::HELP_WM_HELP);
    }
  }
}

void ConfigurationSheet::done(int result) {
  model_.SetLastActivePage(ActiveIndex());
  PropertySheet::done(result);
}
