#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>

#include "ControlRef.h"
#include "DesktopKeys.h"
#include "DialogSupport.h"
#include "SelectionControls.h"

class Form;

// The window of a selection dialog that lists MAC and IP addresses
// (frmAdapterSelect, frmCameraSelect, as `Dialog`): makes the dialog's code
// on its form and the controls both dialogs show their list with, under the
// names the code uses (the list's frame and its label, grdMacIp, picCmdTxt
// with lblConfiguredText, lblConfiguredMac, lblSelectText, txtMacBox and
// cmdExit), hands the operator's typing, grid clicks and Exit to the code
// and shows their state. User-interface thread only.
template <typename Dialog>
class MacListWindow : public SelectionWindow {
 public:
  Dialog& Model() { return *m_model; }

 protected:
  static constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;

  // The frame and its label carry the dialog's own names.
  MacListWindow(Form& form, std::function<void()> unloadLater, const char* frameName, const char* labelName)
      : SelectionWindow(std::move(unloadLater)) {
    DialogHooks hooks;
    hooks.changed = [this] { Refresh(); };
    hooks.unload = [this] { UnloadLater(); };
    m_model = std::make_unique<Dialog>(form, hooks);

    UseDialogFont(*this);
    m_frame = Named(new QGroupBox(this), frameName);
    m_installed = Named(new QLabel(m_frame), labelName);
    m_grid = Named(new QTableWidget(m_frame), "grdMacIp");
    PrepareGrid(*m_grid);
    m_commands = Named(new QWidget(m_frame), "picCmdTxt");
    m_configuredText = Named(new QLabel(m_commands), "lblConfiguredText");
    m_configuredMac = Named(new QLabel(m_commands), "lblConfiguredMac");
    m_selectText = Named(new QLabel(m_commands), "lblSelectText");
    m_macBox = Named(new QLineEdit(m_commands), "txtMacBox");

    connect(m_macBox, &QLineEdit::textEdited, this,
            [this](const QString& text) { Run([&] { m_model->SetMacBoxText(text.toStdString()); }); });
    connect(m_grid, &QTableWidget::cellClicked, this,
            [this](int row, int) { Run([&] { m_model->grdMacIp_Click(row + 1); }); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { Run([&] { m_model->grdMacIp_DblClick(row + 1); }); });
    ConnectGridKeys(
        *m_grid, [this](int row) { Run([&] { m_model->grdMacIp_Click(row); }); },
        [this](int row) { Run([&] { m_model->grdMacIp_DblClick(row); }); });
  }

  // Makes cmdExit, after the dialog's own commands.
  void AddExit() {
    m_exit = Named(new QPushButton(m_commands), "cmdExit");
    qv::ui::MarkCancelButton(*m_exit);  // Esc leaves the dialog as Exit does
    connect(m_exit, &QPushButton::clicked, this, [this] { Run([this] { m_model->cmdExit_Click(); }); });
  }

  // Shows the shared controls; `frame` and `label` are the dialog's own.
  void ShowList(const TwipsRect& frame, const ControlState& label) {
    const Dialog& m = *m_model;
    PlaceControl(*m_frame, frame);
    ShowControl(*m_installed, label);
    ShowGrid(m.grdMacIp, *m_grid);
    PlaceControl(*m_commands, m.picCmdTxt);
    ShowControl(*m_configuredText, m.lblConfiguredText);
    ShowControl(*m_configuredMac, m.lblConfiguredMac);
    ShowControl(*m_selectText, m.lblSelectText);
    ShowControl(*m_macBox, m.txtMacBox);
    ShowControl(*m_exit, m.cmdExit);
  }

  std::unique_ptr<Dialog> m_model;
  QGroupBox* m_frame;
  QLabel* m_installed;
  QTableWidget* m_grid;
  QWidget* m_commands;
  QLabel* m_configuredText;
  QLabel* m_configuredMac;
  QLabel* m_selectText;
  QLineEdit* m_macBox;
  QPushButton* m_exit = nullptr;
};
