#include "CameraSelectView.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "ControlRef.h"
#include "SelectionControls.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;
// The part of a form's height that its caption and borders take.
constexpr int32_t kCaptionAndBorders = 405;

}  // namespace

CameraSelectView::CameraSelectView(Form& form, std::function<void()> unloadLater) : SelectionWindow(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<CameraSelect>(form, hooks);

  UseDialogFont(*this);
  m_frame = Named(new QGroupBox(this), "fraCameraList");
  m_installed = Named(new QLabel(m_frame), "lblInstalledCameras");
  m_grid = Named(new QTableWidget(m_frame), "grdMacIp");
  PrepareGrid(*m_grid);
  m_commands = Named(new QWidget(m_frame), "picCmdTxt");
  m_configuredText = Named(new QLabel(m_commands), "lblConfiguredText");
  m_configuredMac = Named(new QLabel(m_commands), "lblConfiguredMac");
  m_selectText = Named(new QLabel(m_commands), "lblSelectText");
  m_macBox = Named(new QLineEdit(m_commands), "txtMacBox");
  m_description = Named(new QLineEdit(m_commands), "txtDescription");
  m_scan = Named(new QPushButton(m_commands), "cmdGetGrabList");
  m_setName = Named(new QPushButton(m_commands), "cmdSetCameraName");
  m_select = Named(new QPushButton(m_commands), "cmdSelect");
  m_exit = Named(new QPushButton(m_commands), "cmdExit");
  m_info = Named(new QLabel(m_commands), "lblInfo");
  m_info->setWordWrap(true);
  m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_progress = Named(new QProgressBar(m_frame), "pgbProgress");
  m_progress->setTextVisible(false);
  m_timer = Named(new QTimer(this), "tmrProgress");

  connect(m_macBox, &QLineEdit::textEdited, this,
          [this](const QString& text) { Run([&] { m_model->SetMacBoxText(text.toStdString()); }); });
  connect(m_description, &QLineEdit::textEdited, this,
          [this](const QString& text) { Run([&] { m_model->SetDescriptionText(text.toStdString()); }); });
  connect(m_scan, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdGetGrabList_Click(); }); });
  connect(m_setName, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdSetCameraName_Click(); }); });
  connect(m_select, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdSelect_Click(); }); });
  connect(m_exit, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdExit_Click(); }); });
  connect(m_grid, &QTableWidget::cellClicked, this,
          [this](int row, int) { Run([&] { m_model->grdMacIp_Click(row + 1); }); });
  connect(m_grid, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { Run([&] { m_model->grdMacIp_DblClick(row + 1); }); });
  connect(m_timer, &QTimer::timeout, this, [this] { Run([this] { m_model->tmrProgress_Timer(); }); });
  Refresh();
}

CameraSelectView::~CameraSelectView() = default;


void CameraSelectView::Refresh() {
  if (m_refreshing) return;
  m_refreshing = true;
  const CameraSelect& m = *m_model;
  PlaceControl(*m_frame, m.fraCameraList);
  ShowControl(*m_installed, m.lblInstalledCameras);
  ShowGrid(m.grdMacIp, *m_grid);
  PlaceControl(*m_commands, m.picCmdTxt);
  ShowControl(*m_configuredText, m.lblConfiguredText);
  ShowControl(*m_configuredMac, m.lblConfiguredMac);
  ShowControl(*m_selectText, m.lblSelectText);
  ShowControl(*m_macBox, m.txtMacBox);
  ShowControl(*m_description, m.txtDescription);
  ShowControl(*m_scan, m.cmdGetGrabList);
  ShowControl(*m_setName, m.cmdSetCameraName);
  ShowControl(*m_select, m.cmdSelect);
  ShowControl(*m_exit, m.cmdExit);
  ShowControl(*m_info, m.lblInfo);
  m_progress->setRange(m.pgbProgress.min, m.pgbProgress.max);
  m_progress->setValue(m.pgbProgress.value);
  PlaceControl(*m_progress, m.pgbProgress.rect);
  m_progress->setVisible(m.pgbProgress.visible);
  if (!m.tmrProgress.enabled) {
    m_timer->stop();
  } else if (!m_timer->isActive() || m_timer->interval() != m.tmrProgress.interval) {
    m_timer->start(m.tmrProgress.interval);
  }
  const QSize size(m.formWidth / kTwips, std::max(m.formHeight - kCaptionAndBorders, 1) / kTwips);
  if (this->size() != size) resize(size);
  m_refreshing = false;
}

