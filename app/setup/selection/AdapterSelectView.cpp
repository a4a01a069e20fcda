/*
 * Builds the window's own button beside the controls of MacListWindow, wires it to
 * cmdConfigure_Click and copies the model's state into the widgets on each ShowState.
 */
#include "AdapterSelectView.h"

#include <QPushButton>

#include "forms/FormRegistry.h"

AdapterSelectView::AdapterSelectView(Form& form, std::function<void()> unloadLater)
    : MacListWindow(form, std::move(unloadLater), "fraAdapterList", "lblInstalledAdapers") {
  m_configure = Named(new QPushButton(m_commands), "cmdConfigure");
  AddExit();
  if (Form* main = Forms().Find("frmMain"); main != nullptr && main->Widget() != nullptr)
    setWindowIcon(main->Widget()->windowIcon());

  connect(m_configure, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdConfigure_Click(); }); });
  Refresh();
}

AdapterSelectView::~AdapterSelectView() = default;

void AdapterSelectView::ShowState() {
  const AdapterSelect& m = *m_model;
  ShowList(m.fraAdapterList, m.lblInstalledAdapers);
  ShowControl(*m_configure, m.cmdConfigure);
}

QSize AdapterSelectView::FormSize() const {
  // The model's sizes are 0 until it lays itself out, so each side is kept at one pixel or more.
  return {std::max(m_model->formWidth / kTwips, 1), std::max(m_model->formHeight / kTwips, 1)};
}
