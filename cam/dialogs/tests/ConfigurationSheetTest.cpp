// The configuration sheet offscreen through ShowDialog, on emulated
// interfaces (127.0.115.50 on): its buttons and results, the page it opens
// on, Apply enabled by a change, a failing apply keeping the sheet open.

#include <gtest/gtest.h>

#include <QPushButton>

#include "PropertySheet.h"
#include "QvResultCode.h"
#include "SheetTestSupport.h"

namespace {

using namespace qv::ui::testing;

// Checks how the configuration sheet starts, applies, closes and reports its result. Each test
// connects an emulated interface, makes a camera whose limits decide which pages exist, and
// registers a handler that operates the sheet while ShowDialog blocks. The page to open on is kept
// by the camera between runs, so the first test calls ShowDialog three times on one camera and the
// order of those runs matters.
TEST_F(SheetTest, CloseGivesOneAndKeepsTheFirstPageOkKeepsThePageLeft) {
  Connect("127.0.115.50");
  // The first flag brings the grabber page and the second the image page; the third, off here, is
  // the one the GPIO tests turn on. Switching off the serial free form keeps that page out of the
  // exact caption list below.
  Make(DialogLimits(true, true, false)).SetSerialFreeForm(false);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    auto& sheet = static_cast<qv::ui::PropertySheet&>(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configuration"));
    EXPECT_EQ(Captions(dialog), (QStringList{"Grabber Settings", "Image Settings", "Camera Properties"}));
    EXPECT_EQ(Text(&dialog, QStringLiteral("IDCANCEL")), QStringLiteral("Close"));
    EXPECT_EQ(Text(&dialog, QStringLiteral("ID_APPLY_NOW")), QStringLiteral("A&pply"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(sheet.ActiveIndex(), 1);  // the image page on the first run
    Screenshot(&dialog, QStringLiteral("configuration-image"));
    // Leaving from index 2 makes the check after the run meaningful: the stored index is still 1,
    // so closing did not record the page left.
    ShowPage(dialog, QStringLiteral("Camera Properties"));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  EXPECT_EQ(camera->ShowDialog(nullptr), QV_RESULT_ABORTED);
  EXPECT_EQ(camera->FirstPageIndex(), 1);

  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    EXPECT_EQ(static_cast<qv::ui::PropertySheet&>(dialog).ActiveIndex(), 1);
    // This time the sheet ends with OK from index 0, and that index is stored and used by the
    // third run.
    ShowPage(dialog, QStringLiteral("Grabber Settings"));
    Screenshot(&dialog, QStringLiteral("configuration-grabber"));
    Press(&dialog, QStringLiteral("IDOK"));
  });
  EXPECT_EQ(camera->ShowDialog(nullptr), QV_RESULT_OK);
  EXPECT_EQ(camera->FirstPageIndex(), 0);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    EXPECT_EQ(static_cast<qv::ui::PropertySheet&>(dialog).ActiveIndex(), 0);
    dialog.reject();
  });
  EXPECT_EQ(camera->ShowDialog(nullptr), QV_RESULT_ABORTED);
}

TEST_F(SheetTest, ApplyIsEnabledOnlyAfterAChange) {
  Connect("127.0.115.51");
  Make(DialogLimits(true, false, false)).SetSerialFreeForm(false);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    auto* apply = FindAs<QPushButton>(&dialog, QStringLiteral("ID_APPLY_NOW"));
    EXPECT_FALSE(apply->isEnabled());
    QWidget* page = ShowPage(dialog, QStringLiteral("Grabber Settings"));
    // Showing a page is not a change; only the click below enables the button.
    EXPECT_FALSE(apply->isEnabled());
    Click(page, "1030");
    EXPECT_TRUE(apply->isEnabled());
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    EXPECT_FALSE(apply->isEnabled());
    // Read while the sheet is still open, so the value can only have come from Apply and not from
    // closing.
    EXPECT_TRUE(grabber->GetImageGenerator());
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

TEST_F(SheetTest, APageWhoseApplyFailsKeepsTheSheetOpenOnIt) {
  Connect("127.0.115.52");
  QvCameraLimits limits = DialogLimits(true, true, false);
  // Gives the pixel type list an entry that can be chosen but fails to apply. It has to be in the
  // limits before the camera is made from them.
  limits.AddPixelTypeInfo("Not a pixel type", 0x7777, 1);
  Make(limits).SetSerialFreeForm(false);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    auto& sheet = static_cast<qv::ui::PropertySheet&>(dialog);
    QWidget* image = ShowPage(dialog, QStringLiteral("Image Settings"));
    Choose(image, "1008", QStringLiteral("Not a pixel type"));
    // Moves away from the faulty page, so that index 1 after OK shows the sheet going back to it
    // by itself.
    ShowPage(dialog, QStringLiteral("Grabber Settings"));
    Press(&dialog, QStringLiteral("IDOK"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(sheet.ActiveIndex(), 1);
    // The same sheet takes the correction, and the second OK goes through.
    Choose(image, "1008", QStringLiteral("Grey 12"));
    Press(&dialog, QStringLiteral("IDOK"));
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(camera->ShowDialog(nullptr), QV_RESULT_OK);
  uint32_t pixelType = 0;
  camera->GetPixelType(pixelType);
  EXPECT_EQ(pixelType, 0x10003u);
}

// Help on a control opens the library's help file at the control's id; an
// up-down takes its edit's id.
TEST_F(SheetTest, HelpGoesToTheHookWithTheControlsContextId) {
  Connect("127.0.115.53");
  Make(DialogLimits(true, false, false)).SetSerialFreeForm(false);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Grabber Settings"));
    EXPECT_TRUE(WhatsThis(page, QStringLiteral("1030")));
    EXPECT_TRUE(WhatsThis(page, QStringLiteral("1024")));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
  // Fatal on a mismatch, since the entries are indexed next.
  ASSERT_EQ(ui.HelpCalls().size(), 2u);
  EXPECT_EQ(ui.HelpCalls()[0].id, 0x80000000u + 113u * 65536u + 1030u);
  // Help was asked on 1024 but arrives as 1023, the id of the edit. The control id sits in the low
  // 16 bits: 113 * 65536 is 0x710000 and 1023 is 0x3FF, which gives 0x807103FF.
  EXPECT_EQ(ui.HelpCalls()[1].id, 0x80000000u + 113u * 65536u + 1023u);
  EXPECT_EQ(ui.HelpCalls()[0].command, qv::ui::UiServices::HELP_WM_HELP);
  EXPECT_TRUE(ui.HelpCalls()[0].file.endsWith(QStringLiteral(".hlp")));
}

}  // namespace
