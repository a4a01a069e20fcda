/*
 * Gives pages their default behaviour: they decline every command, pass declined accelerator
 * commands to the sheet, and request help by dialog id.
 */
#include "TavrelPage.h"

#include "QvApp.h"
#include "QvPropertySheet.h"
#include "UiServices.h"

namespace tavrel {

TavrelPage::TavrelPage(QvApp& app, QString caption, int dialogId)
    : PropertyPage(std::move(caption)), app_(app), dialogId_(dialogId) {}

bool TavrelPage::OnCommand(int) { return false; }

void TavrelPage::OnAcceleratorCommand(int id) {
  // OnCommand is virtual, so a derived page gets the first say.
  if (OnCommand(id)) return;
  app_.m_sheet.OnCommandFromPage(id);
}

void TavrelPage::OnHelp() {
  qv::ui::Ui().ShowHelp(QString::fromStdString(app_.m_helpFilePath), qv::ui::UiServices::HELP_CONTEXT,
                        static_cast<uint32_t>(dialogId_));
}

}  // namespace tavrel
