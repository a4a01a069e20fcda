#include "AdapterSelectView.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "ControlRef.h"
#include "SelectionControls.h"
#include "forms/FormRegistry.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;

}  // namespace

AdapterSelectView::AdapterSelectView(Form& form, std::function<void()> unloadLater) : SelectionWindow(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<AdapterSelect>(form, hooks);

  UseDialogFont(*this);
  m_frame = Named(new QGroupBox(this), "fraAdapterList");
  m_installed = Named(new QLabel(m_frame), "lblInstalledAdapers");
  m_grid = Named(new QTableWidget(m_frame), "grdMacIp");
  PrepareGrid(*m_grid);
  m_commands = Named(new QWidget(m_frame), "picCmdTxt");
  m_configuredText = Named(new QLabel(m_commands), "lblConfiguredText");
  m_configuredMac = Named(new QLabel(m_commands), "lblConfiguredMac");
  m_selectText = Named(new QLabel(m_commands), "lblSelectText");
  m_macBox = Named(new QLineEdit(m_commands), "txtMacBox");
  m_configure = Named(new QPushButton(m_commands), "cmdConfigure");
  m_exit = Named(new QPushButton(m_commands), "cmdExit");
  if (Form* main = Forms().Find("frmMain"); main != nullptr && main->Widget() != nullptr)
    setWindowIcon(main->Widget()->windowIcon());

  connect(m_macBox, &QLineEdit::textEdited, this,
          [this](const QString& text) { Run([&] { m_model->SetMacBoxText(text.toStdString()); }); });
  connect(m_configure, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdConfigure_Click(); }); });
  connect(m_exit, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdExit_Click(); }); });
  connect(m_grid, &QTableWidget::cellClicked, this,
          [this](int row, int) { Run([&] { m_model->grdMacIp_Click(row + 1); }); });
  connect(m_grid, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { Run([&] { m_model->grdMacIp_DblClick(row + 1); }); });
  Refresh();
}

AdapterSelectView::~AdapterSelectView() = default;


void AdapterSelectView::Refresh() {
  if (m_refreshing) return;
  m_refreshing = true;
  const AdapterSelect& m = *m_model;
  PlaceControl(*m_frame, m.fraAdapterList);
  ShowControl(*m_installed, m.lblInstalledAdapers);
  ShowGrid(m.grdMacIp, *m_grid);
  PlaceControl(*m_commands, m.picCmdTxt);
  ShowControl(*m_configuredText, m.lblConfiguredText);
  ShowControl(*m_configuredMac, m.lblConfiguredMac);
  ShowControl(*m_selectText, m.lblSelectText);
  ShowControl(*m_macBox, m.txtMacBox);
  ShowControl(*m_configure, m.cmdConfigure);
  ShowControl(*m_exit, m.cmdExit);
  const QSize size(std::max(m.formWidth / kTwips, 1), std::max(m.formHeight / kTwips, 1));
  if (this->size() != size) resize(size);
  m_refreshing = false;
}

