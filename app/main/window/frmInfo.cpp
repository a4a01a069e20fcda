/*
 * Runs the information window's life cycle: loading makes the view and decides whether the window
 * stays hidden, and unloading drops the borrowed view pointer, after which Sync does nothing.
 */
#include "window/frmInfo.h"

#include "AppState.h"
#include "forms/PlaceForm.h"
#include "texts/ToolTips.h"
#include "window/InfoFormView.h"

frmInfo::frmInfo() : WidgetForm("frmInfo") {}

frmInfo::~frmInfo() = default;

std::unique_ptr<QWidget> frmInfo::CreateWidget() {
  auto view = std::make_unique<InfoFormView>(m_model);
  m_view = view.get();
  return view;
}

void frmInfo::OnLoad() {
  const AppState& app = App();
  m_keptHidden = app.gbolFormNonVisible != 0 || app.gbolFormMinimized != 0;
  if (!m_keptHidden) KGRAB::PlaceForm(*this, PLACE_NUMBER);
  m_model.TakeTexts();
  Sync();
  KGRAB::SetToolTips(TOOL_TIP_FORM);
}

void frmInfo::OnUnload() { m_view = nullptr; }

void frmInfo::Sync() {
  if (m_view != nullptr && IsLoaded()) m_view->Sync();
}

// Load comes first because OnLoad sets m_keptHidden; the flag then holds until the next load.
void frmInfo::Show(Form* owner) {
  Load();
  if (m_keptHidden) return;
  WidgetForm::Show(owner);
}
