// "Grabber Settings" and "Image Settings" offscreen through ShowDialog, on
// emulated interfaces of several firmware versions (127.0.117.x): channel
// slots and the question on a channel change, ranges, firmware gates, the
// geometry checks and the field-mode items.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "MessageBoxStyle.h"
#include "SheetTestSupport.h"

namespace {

using namespace qv::ui::testing;
using qv::ui::MessageBoxStyle;

// The question expected when the channel is changed on an edited page; the first test answers it
// with No, Cancel and Yes in turn.
const QString kApplyNow = QStringLiteral("Settings have been modified for this channel.  Apply now?");

// Each test calls Open before OnPage, because the sheet runs on the camera that Open has made. The
// script gets the running sheet and the wanted page, so its checks see the controls live.
struct GrabberImage : SheetTest {
  // Connect discards the previous camera and replaces the grabber and emulator, so the camera is
  // made last, on the new grabber.
  void Open(const char* address, uint8_t major, uint8_t minor, uint8_t channels = 1) {
    nvi::EmuOptions options;
    options.identity.versionMajor = major;
    options.identity.versionMinor = minor;
    options.identity.channelCount = channels;
    Connect(address, options);
    Make(DialogLimits(true, true, false)).SetSerialFreeForm(false);
  }
  // Runs the sheet with `script` on the page of that caption.
  void OnPage(const QString& caption, std::function<void(QDialog&, QWidget*)> script) {
    // The script has to be registered before ShowDialog, which runs the sheet modally and returns
    // once it is closed.
    OnModal(QStringLiteral("QvPropertySheet"), [caption, script](QDialog& dialog) {
      QWidget* page = ShowPage(dialog, caption);
      script(dialog, page);
      // A failed ASSERT returns from the inner script only, so control still gets here and the
      // sheet is cancelled; otherwise ShowDialog would keep waiting. A script that has closed the
      // sheet itself gets no second button press.
      if (dialog.isVisible()) Press(&dialog, QStringLiteral("IDCANCEL"));
    });
    camera->ShowDialog(nullptr);
  }
};

TEST_F(GrabberImage, ChannelEditsAreKeptAppliedOrDroppedAsAnswered) {
  Open("127.0.117.1", 3, 15, 4);
  const QvChannel channel1(1, "");
  OnPage(QStringLiteral("Grabber Settings"), [&](QDialog& dialog, QWidget* page) {
    auto* channel = FindAs<QComboBox>(page, QStringLiteral("1096"));
    // The four entries come from the channel count given to Open; they are numbered from 0, so the
    // last is Channel 3.
    ASSERT_EQ(channel->count(), 4);
    EXPECT_EQ(channel->itemText(0), QStringLiteral("Channel 0"));
    EXPECT_EQ(channel->itemText(3), QStringLiteral("Channel 3"));
    // Firmware 3.15: the water level from 3.14, not the pixel settings of 3.16.
    EXPECT_TRUE(Enabled(page, "1114"));
    EXPECT_FALSE(Enabled(page, "1127"));
    EXPECT_FALSE(Enabled(page, "1165"));
    Screenshot(&dialog, QStringLiteral("grabber-settings"));
    // Unmodified: no question.
    Choose(page, "1096", QStringLiteral("Channel 1"));
    // No: channel 1's slot keeps its old values.
    Click(page, "1032");
    // The answer is queued before the choice, because the box opens and is answered inside Choose.
    ExpectBox(kApplyNow, MessageBoxStyle::IDNO);
    Choose(page, "1096", QStringLiteral("Channel 2"));
    EXPECT_FALSE(Checked(page, "1032"));
    // The question is expected again although channel 2 was not edited: No drops the values but
    // leaves the page marked as modified.
    ExpectBox(kApplyNow, MessageBoxStyle::IDNO);
    Choose(page, "1096", QStringLiteral("Channel 1"));
    EXPECT_FALSE(Checked(page, "1032"));
    // Cancel: channel 1 again, with the edits.
    SetText(page, QStringLiteral("1023"), QStringLiteral("7"));
    ExpectBox(kApplyNow, MessageBoxStyle::IDCANCEL);
    Choose(page, "1096", QStringLiteral("Channel 2"));
    // The list had already moved to Channel 2 when the question came, so Cancel has to set it back
    // as well as keep the 7.
    EXPECT_EQ(Text(page, QStringLiteral("1096")), QStringLiteral("Channel 1"));
    EXPECT_EQ(Text(page, QStringLiteral("1023")), QStringLiteral("7"));
    // Yes: stored and applied.
    Click(page, "1032");
    ExpectBox(kApplyNow, MessageBoxStyle::IDYES);
    Choose(page, "1096", QStringLiteral("Channel 2"));
    // Read from the grabber rather than the page, to show that Yes wrote the values. The 7 is the
    // edit that survived the Cancel above.
    EXPECT_TRUE(grabber->GetForceSingleShot(channel1));
    EXPECT_EQ(grabber->GetFrameSkip(channel1), 7);
    EXPECT_EQ(Text(page, QStringLiteral("1096")), QStringLiteral("Channel 2"));
    // Yes with values that do not validate: the channel stays, with them.
    SetText(page, QStringLiteral("1023"), QStringLiteral("4096"));
    ExpectBox(kApplyNow, MessageBoxStyle::IDYES);
    // Two boxes in this order: Yes to the question starts the validation, which then refuses 4096,
    // one above the limit.
    ExpectBox(QStringLiteral("Enter a whole number between 0 and 4095."), 1);
    Choose(page, "1096", QStringLiteral("Channel 3"));
    EXPECT_EQ(Text(page, QStringLiteral("1096")), QStringLiteral("Channel 2"));
    EXPECT_EQ(Text(page, QStringLiteral("1023")), QStringLiteral("4096"));
    // Puts a valid value back before OnPage closes the sheet.
    SetText(page, QStringLiteral("1023"), QStringLiteral("0"));
  });
}

TEST_F(GrabberImage, ForceSingleShotTogglesThePipeCountAndFramesToSkipHasItsRange) {
  Open("127.0.117.2", 3, 53);
  OnPage(QStringLiteral("Grabber Settings"), [&](QDialog& dialog, QWidget* page) {
    EXPECT_TRUE(Enabled(page, "1098"));
    EXPECT_TRUE(Enabled(page, "1127"));
    EXPECT_TRUE(Enabled(page, "1165"));
    Click(page, "1032");
    // Checked, the box locks the pipe count; the second click has to release it again, without an
    // Apply between them.
    EXPECT_FALSE(Enabled(page, "1098"));
    Click(page, "1032");
    EXPECT_TRUE(Enabled(page, "1098"));
    SetText(page, QStringLiteral("1023"), QStringLiteral("4096"));
    ExpectBox(QStringLiteral("Enter a whole number between 0 and 4095."), 1);
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    // The upper limit itself is accepted, and Apply writes it while the sheet stays open.
    SetText(page, QStringLiteral("1023"), QStringLiteral("4095"));
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    EXPECT_EQ(grabber->GetFrameSkip(QvChannel(0, "")), 4095);
  });
}

TEST_F(GrabberImage, UndefinedSizesFromFirmware352) {
  Open("127.0.117.3", 3, 51);
  grabber->SetUndefinedSizeX(true);
  grabber->SetUndefinedSizeY(true);
  // Replaces the camera made by Open, so that the sheet runs on one constructed after both flags
  // were set.
  Make(DialogLimits(true, true, false)).SetSerialFreeForm(false);
  OnPage(QStringLiteral("Image Settings"), [&](QDialog&, QWidget* page) {
    // On 3.51 the boxes stay unchecked although the grabber's flags were set to true just before.
    EXPECT_FALSE(Enabled(page, "1162"));
    EXPECT_FALSE(Checked(page, "1162"));
    EXPECT_FALSE(Checked(page, "1165"));
  });
  // The camera was built on the grabber's raw pointer, so it goes before the grabber is replaced.
  // The new grabber starts without the flags set above.
  camera.reset();
  grabber = std::make_unique<QvGrabber>();
  Open("127.0.117.4", 3, 52);
  OnPage(QStringLiteral("Image Settings"), [&](QDialog& dialog, QWidget* page) {
    EXPECT_TRUE(Enabled(page, "1162"));
    EXPECT_EQ(Text(page, QStringLiteral("1163")), QStringLiteral("Width"));
    Click(page, "1162");
    // The caption follows the check box at once, before any Apply.
    EXPECT_EQ(Text(page, QStringLiteral("1163")), QStringLiteral("Buffer width"));
    EXPECT_EQ(FindAs<qv::ui::UpDown>(page, QStringLiteral("1004"))->Maximum(), 65535);
    // 65532 = 4 x 16383 is the largest multiple of 4 within the arrows' maximum of 65535.
    SetText(page, QStringLiteral("1016"), QStringLiteral("65532"));  // above the maximum width 4096
    Screenshot(&dialog, QStringLiteral("image-settings"));
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    EXPECT_TRUE(grabber->GetUndefinedSizeX());
  });
}

TEST_F(GrabberImage, GeometryChecksNameTheEditAtFault) {
  Open("127.0.117.5", 3, 0);
  // One row per Apply; an empty message means the values are accepted. 1000 is a multiple of 4 but
  // leaves 1 when divided by block size 3; 1002 leaves 2 when divided by 4; 1004 = 4 x 251 passes.
  struct Case {
    const char *width, *binning, *decimation, *block;
    QString message;
  } cases[] = {
      {"1000", "1", "2", "3",
       "Invalid horizontal decimation block size, size must be divisible by block size (after binning)!"},
      {"1002", "1", "1", "1", "Image width (after binning) must be a multiple of 4!"},
      {"1004", "1", "1", "1", QString()},
  };
  OnPage(QStringLiteral("Image Settings"), [&](QDialog& dialog, QWidget* page) {
    // Each row sets all four edits, so nothing refused in one row carries over to the next. The
    // valid row comes last, because its width is read back below.
    for (const Case& c : cases) {
      SetText(page, QStringLiteral("1016"), QString::fromLatin1(c.width));
      SetText(page, QStringLiteral("1017"), QString::fromLatin1(c.binning));
      SetText(page, QStringLiteral("1019"), QString::fromLatin1(c.decimation));
      SetText(page, QStringLiteral("1022"), QString::fromLatin1(c.block));
      if (!c.message.isEmpty()) ExpectBox(c.message, 1);
      Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    }
    // Two refused rows, two boxes: the accepted row must not have raised one.
    EXPECT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes().front().title, QStringLiteral("Invalid value"));
    uint16_t width = 0;
    camera->GetSizeX(width);
    EXPECT_EQ(width, 1004);
  });
}

TEST_F(GrabberImage, AnInterlacedPixelTypeChangesTheFieldModesKeepingTheIndex) {
  Open("127.0.117.6", 3, 0);
  OnPage(QStringLiteral("Image Settings"), [&](QDialog&, QWidget* page) {
    auto* modes = FindAs<QComboBox>(page, QStringLiteral("1088"));
    EXPECT_EQ(modes->itemText(0), QStringLiteral("Grab the next field"));
    Choose(page, "1088", QStringLiteral("Grab the next field 1 (according to ITU 656 standard)"));
    Choose(page, "1008", QStringLiteral("Grey 12 interlaced"));
    EXPECT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->itemText(0), QStringLiteral("Start grabbing on field 0 (according to ITU 656 standard)"));
    // The position is kept, not the meaning: the item chosen as "next field 1" is now the one that
    // starts on the next field.
    EXPECT_EQ(modes->currentText(), QStringLiteral("Start grabbing on next field"));
  });
}

}  // namespace
