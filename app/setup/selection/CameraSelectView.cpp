/*
 * Puts the camera selection's own widgets beside the shared list controls and keeps them in step
 * with the model. Widget signals and timer ticks go through Run into the model's handlers, and
 * ShowState copies the model's captions, progress and timer settings back to the widgets.
 */
#include "CameraSelectView.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// The part of a form's height that its caption and borders take.
constexpr int32_t kCaptionAndBorders = 405;

}  // namespace

CameraSelectView::CameraSelectView(Form& form, std::function<void()> unloadLater)
    : MacListWindow(form, std::move(unloadLater), "fraCameraList", "lblInstalledCameras") {
  m_description = Named(new QLineEdit(m_commands), "txtDescription");
  m_scan = Named(new QPushButton(m_commands), "cmdGetGrabList");
  m_setName = Named(new QPushButton(m_commands), "cmdSetCameraName");
  m_select = Named(new QPushButton(m_commands), "cmdSelect");
  // ShowList dereferences m_exit, which stays null until this call, so it must come before
  // ShowState first runs.
  AddExit();
  m_info = Named(new QLabel(m_commands), "lblInfo");
  m_info->setWordWrap(true);
  m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_progress = Named(new QProgressBar(m_frame), "pgbProgress");
  m_progress->setTextVisible(false);
  m_timer = Named(new QTimer(this), "tmrProgress");

  // textEdited reports only the operator's typing; text set by code does not come back here as an
  // edit.
  connect(m_description, &QLineEdit::textEdited, this,
          [this](const QString& text) { Run([&] { m_model->SetDescriptionText(text.toStdString()); }); });
  connect(m_scan, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdGetGrabList_Click(); }); });
  connect(m_setName, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdSetCameraName_Click(); }); });
  connect(m_select, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdSelect_Click(); }); });
  connect(m_timer, &QTimer::timeout, this, [this] { Run([this] { m_model->tmrProgress_Timer(); }); });
  Refresh();
}

CameraSelectView::~CameraSelectView() = default;

void CameraSelectView::ShowState() {
  const CameraSelect& m = *m_model;
  ShowList(m.fraCameraList, m.lblInstalledCameras);
  ShowControl(*m_description, m.txtDescription);
  ShowControl(*m_scan, m.cmdGetGrabList);
  ShowControl(*m_setName, m.cmdSetCameraName);
  ShowControl(*m_select, m.cmdSelect);
  ShowControl(*m_info, m.lblInfo);
  m_progress->setRange(m.pgbProgress.min, m.pgbProgress.max);
  m_progress->setValue(m.pgbProgress.value);
  PlaceControl(*m_progress, m.pgbProgress.rect);
  m_progress->setVisible(m.pgbProgress.visible);
  // A running timer is restarted only when its interval changes: start() begins the wait anew, so
  // calling it on every refresh would keep pushing the tick back.
  if (!m.tmrProgress.enabled) {
    m_timer->stop();
  } else if (!m_timer->isActive() || m_timer->interval() != m.tmrProgress.interval) {
    m_timer->start(m.tmrProgress.interval);
  }
}

// A form height of 0 gives 1 twip rather than -405 before the division into pixels, so the height
// never turns negative.
QSize CameraSelectView::FormSize() const {
  return {m_model->formWidth / kTwips, std::max(m_model->formHeight - kCaptionAndBorders, 1) / kTwips};
}
