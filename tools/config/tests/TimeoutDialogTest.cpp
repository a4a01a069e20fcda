// The time-out calculator offscreen, opened from the Device page: its
// presets, its results while typing, the checks of OK, context help and the
// page's fields after OK.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "ContextHelp.h"
#include "MessageBoxStyle.h"
#include "QvDeviceDlg.h"
#include "QvTimeoutDialog.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;

// The control the focus is on in its window (the window need not be active).
bool HasFocus(const QWidget* control) { return control != nullptr && control->window()->focusWidget() == control; }
using namespace qv::ui::testing;
using qv::ui::MessageBoxStyle;
using tavrel::testing::TavrelTest;

TEST_F(TavrelTest, TheTimeoutCalculatorComputesWhileTypingAndChecksAtOk) {
  StartEmulator("127.0.151.40");
  Start();
  AddEntry("Timed", "127.0.151.40", "Standard CameraLink Camera");
  Show();
  QWidget* page = app->GetPages().device;
  SetText(page, "1189", QStringLiteral("5000"));
  SetText(page, "1190", QStringLiteral("1440"));
  OnModal(QStringLiteral("QvTimeoutDialog"), [&](QDialog& dialog) {
    auto& d = static_cast<QvTimeoutDialog&>(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Timeout Calculator"));
    // "UDP over Windows Stack" opens on the fast link.
    EXPECT_EQ(Text(&dialog, "1044"), QStringLiteral("Fast Ethernet (10 MB/s)"));
    EXPECT_EQ(Text(&dialog, "1045"), QString()) << "emptied";
    EXPECT_EQ(Text(&dialog, "1052"), QStringLiteral("1440"));
    EXPECT_EQ(Text(&dialog, "1047"), QStringLiteral("5000"));
    EXPECT_FALSE(FindAs<QWidget>(&dialog, "1055")->isEnabled());
    EXPECT_FALSE(FindAs<QWidget>(&dialog, "1057")->isEnabled());
    // OK at once: the image size is missing.
    ExpectBox(QStringLiteral("Please enter a positive integer."), MessageBoxStyle::IDOK);
    Press(&dialog, QStringLiteral("1"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(HasFocus(FindAs<QWidget>(&dialog, "1045")));
    SetText(&dialog, "1045", QStringLiteral("1048576"));
    EXPECT_EQ(Text(&dialog, "1049"), QStringLiteral("4895"));
    EXPECT_EQ(Text(&dialog, "1051"), QStringLiteral("60"));
    EXPECT_EQ(Text(&dialog, "1050"), QStringLiteral("5000"));
    ASSERT_TRUE(Select(&dialog, "1044", QStringLiteral("Gigabit Ethernet (100 MB/s)")));
    EXPECT_EQ(Text(&dialog, "1049"), QStringLiteral("4989"));
    EXPECT_EQ(Text(&dialog, "1051"), QStringLiteral("20"));
    // Line scan: the lines field comes alive; emptied, one line counts.
    Press(&dialog, QStringLiteral("1054"));
    EXPECT_TRUE(FindAs<QWidget>(&dialog, "1055")->isEnabled());
    SetText(&dialog, "1055", QStringLiteral("1024"));
    EXPECT_EQ(d.m_lines, 1024u);
    EXPECT_EQ(Text(&dialog, "1051"), QStringLiteral("20"));
    SetText(&dialog, "1047", QStringLiteral("500000"));
    EXPECT_EQ(Text(&dialog, "1051"), QStringLiteral("963"));
    SetText(&dialog, "1047", QStringLiteral("5000"));
    Press(&dialog, QStringLiteral("1054"));
    EXPECT_FALSE(FindAs<QWidget>(&dialog, "1055")->isEnabled());
    EXPECT_EQ(Text(&dialog, "1055"), QStringLiteral("1024")) << "kept";
    // The multiples.
    SetText(&dialog, "1045", QStringLiteral("998"));
    ExpectBox(QStringLiteral("Image size must be a multiple of 4!"), MessageBoxStyle::IDOK);
    Press(&dialog, QStringLiteral("1"));
    SetText(&dialog, "1045", QStringLiteral("1048576"));
    for (const char* size : {"1000", "1456"}) {  // the second a multiple of 16 only
      SetText(&dialog, "1052", QString::fromLatin1(size));
      ExpectBox(QStringLiteral("Packet size must be a multiple of 32!"), MessageBoxStyle::IDOK);
      Press(&dialog, QStringLiteral("1"));
      EXPECT_TRUE(dialog.isVisible()) << size;
      EXPECT_TRUE(HasFocus(FindAs<QWidget>(&dialog, "1052"))) << size;
    }
    SetText(&dialog, "1052", QStringLiteral("1440"));
    // Help of a spin is that of its edit.
    WhatsThis(&dialog, QStringLiteral("1046"));
    EXPECT_FALSE(Screenshot(&dialog, QStringLiteral("tavrel_timeout_calculator")).isEmpty());
    Press(&dialog, QStringLiteral("1"));
  });
  Press(page, QStringLiteral("1043"));
  ASSERT_FALSE(ui.HelpCalls().empty());
  EXPECT_EQ(ui.HelpCalls().back().id, 0x808D0415u);
  EXPECT_EQ(ui.HelpCalls().back().command, qv::ui::UiServices::HELP_CONTEXTPOPUP);
  EXPECT_EQ(Text(page, "1187"), QStringLiteral("4989"));
  EXPECT_EQ(Text(page, "1188"), QStringLiteral("20"));
  EXPECT_EQ(Text(page, "1189"), QStringLiteral("5000"));
  EXPECT_TRUE(app->GetPages().device->m_modified);

  // Cancelled: the page is unchanged.
  OnModal(QStringLiteral("QvTimeoutDialog"), [&](QDialog& dialog) {
    SetText(&dialog, "1045", QStringLiteral("32"));
    Press(&dialog, QStringLiteral("2"));
  });
  Press(page, QStringLiteral("1043"));
  EXPECT_EQ(Text(page, "1187"), QStringLiteral("4989"));
}

}  // namespace
