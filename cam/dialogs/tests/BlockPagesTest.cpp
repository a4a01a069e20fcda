// The timing and counting pages offscreen through ShowDialog, on emulated
// interfaces with their I/O blocks (127.0.119.x): what they show and accept,
// the live values, and what reaches the device.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ControlRef.h"
#include "EmuIo.h"
#include "QvDebouncerPage.h"
#include "QvPropertyPage.h"
#include "QvPulseGeneratorPage.h"
#include "QvRescalerComputationDialog.h"
#include "QvTimestampTriggersPage.h"
#include "SheetTestSupport.h"
#include "UserSettings.h"

namespace {

using namespace qv::ui::testing;
using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(PulseGeneratorTexts, TimesPeriodAndFrequencyOfTheTypedNumbers) {
  // Granularity 2 makes a step of 2 x 30 = 60 ns. The delay counts one step more than typed, (10 +
  // 1) x 60 = 660, the width exactly 20 x 60 = 1,200. The period is their sum, 1,860 ns, and 1e9 /
  // 1,860 gives 537634.409 Hz.
  const QvPulseGeneratorPage::InfoTexts texts = QvPulseGeneratorPage::ComputeTexts(10, 20, 2);
  EXPECT_EQ(texts.delay, "660 nanoseconds");
  EXPECT_EQ(texts.width, "1,200 nanoseconds");
  EXPECT_EQ(texts.granularity, "X Base clock (30 ns) = 60 ns");
  EXPECT_EQ(texts.period, "Period = 1,860 ns");
  EXPECT_EQ(texts.frequency, "Frequency = 537634.409 Hz");
  // A granularity of 0 has no period and so no frequency.
  EXPECT_EQ(QvPulseGeneratorPage::ComputeTexts(10, 20, 0).frequency, "Frequency = N/A");
}

TEST(BlockTexts, DebouncerTimeComputationResultAndTriggerSpin) {
  // 1000 x 16 x 30 = 480,000.
  EXPECT_EQ(QvDebouncerPage::TimeText(1000), "16 clock cycles X 30ns = 480,000 ns");
  EXPECT_EQ(QvDebouncerPage::TimeText(0), "16 clock cycles X 30ns = 0 ns");
  // The flag is shared by the three calls on purpose: the first leaves it true, so the later
  // checks prove that a zero or unreadable factor sets it back to false.
  bool positive = false;
  EXPECT_EQ(QvRescalerComputationDialog::ResultText("100", "2.5", positive), QStringLiteral("250.000"));
  EXPECT_TRUE(positive);
  EXPECT_EQ(QvRescalerComputationDialog::ResultText("0", "2.5", positive), QStringLiteral("0.000"));
  EXPECT_FALSE(positive);
  EXPECT_EQ(QvRescalerComputationDialog::ResultText("speed", "2.5", positive), QStringLiteral("0.000"));
  EXPECT_FALSE(positive);
  // SpinValue subtracts its second argument in 32-bit unsigned arithmetic, so it wraps at both
  // ends: 0 - 1 is 4294967295, and 4294967295 + 1 is 0.
  EXPECT_EQ(QvTimestampTriggersPage::SpinValue(0, 1), 4294967295u);
  EXPECT_EQ(QvTimestampTriggersPage::SpinValue(4294967295u, -1), 0u);
  EXPECT_EQ(QvTimestampTriggersPage::SpinValue(7, -1), 8u);
}

// Shared setup of the page tests. connectInfo is the word by which the emulated device reports its
// blocks, and fifo is the depth of its trigger FIFO. Tests note the length of the write log before
// an action and afterwards compare only what was added.
struct BlockPages : SheetTest {
  void ConnectBlocks(const char* address, uint32_t connectInfo, size_t fifo = 16) {
    nvi::EmuOptions options;
    options.connectInfo = connectInfo;
    Connect(address, options, fifo);
    Make(DialogLimits(false, false, true)).SetSerialFreeForm(false);
  }
  Writes WritesSince(size_t from) const {
    // The log is copied once, so both iterators belong to the same vector. from must be an earlier
    // size of the log, never more than its present length.
    const Writes all = emulator->RegisterWrites();
    return Writes(all.begin() + static_cast<long>(from), all.end());
  }
  // Keeps the order of the log, not that of the address list, so comparisons also check the
  // sequence of the writes. Writes to other registers are dropped.
  static Writes Only(const Writes& writes, std::initializer_list<uint32_t> addresses) {
    Writes out;
    for (const auto& w : writes)
      for (uint32_t a : addresses)
        if (w.first == a) out.push_back(w);
    return out;
  }
};

TEST_F(BlockPages, PulseGeneratorsKeepTheirEditsAcrossTheSelectorAndApplyTogether) {
  ConnectBlocks("127.0.119.1", 0);     // two generators
  // The register holds the granularity less one, so 255 is shown as 256 below.
  emulator->PokeRegister(0x24, 0xFF);  // generator 0: granularity 255
  // The lambda only runs once ShowDialog opens the sheet, so it is registered first. ShowDialog
  // then returns after the lambda has closed the sheet.
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Pulse Generator"));
    EXPECT_EQ(Text(page, QStringLiteral("1059")), QStringLiteral("Pulse Generator 0"));
    EXPECT_EQ(Text(page, QStringLiteral("1040")), QStringLiteral("256"));
    // Apply is enabled before any edit, because the page starts modified.
    EXPECT_TRUE(FindAs<QPushButton>(&dialog, QStringLiteral("ID_APPLY_NOW"))->isEnabled());
    // The same numbers as in the text test, 10, 20 and 2, now typed into the page; the texts must
    // follow without an apply.
    SetText(page, QStringLiteral("1025"), QStringLiteral("10"));
    SetText(page, QStringLiteral("1029"), QStringLiteral("20"));
    SetText(page, QStringLiteral("1040"), QStringLiteral("2"));
    EXPECT_EQ(Text(page, QStringLiteral("1052")), QStringLiteral("660 nanoseconds"));
    EXPECT_EQ(Text(page, QStringLiteral("1074")), QStringLiteral("Period = 1,860 ns"));
    EXPECT_EQ(Text(page, QStringLiteral("1075")), QStringLiteral("Frequency = 537634.409 Hz"));
    Screenshot(&dialog, QStringLiteral("pulse-generator"));
    Choose(page, "1098", QStringLiteral("Triggered on falling edge"));
    // Turning this on disables the trigger list but keeps its choice, which is still written with
    // the apply below.
    Click(page, "1027");
    EXPECT_FALSE(Enabled(page, "1098"));
    // Switching stores generator 0's edits in the page without writing them to the device.
    Choose(page, "1059", QStringLiteral("Pulse Generator 1"));
    SetText(page, QStringLiteral("1025"), QStringLiteral("3"));
    SetText(page, QStringLiteral("1029"), QStringLiteral("4"));
    // Granularity 257 is refused; generator 1 stays shown.
    SetText(page, QStringLiteral("1040"), QStringLiteral("257"));
    ExpectBox(QStringLiteral("Enter a whole number between 1 and 256."), 1);
    // Taken before the refused apply and used again after the good one, so the final comparison
    // covers both.
    const size_t before = emulator->RegisterWrites().size();
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    EXPECT_EQ(emulator->RegisterWrites().size(), before);
    // A granularity of 0 can be typed although an apply would refuse it, so the live texts have to
    // cope with it.
    SetText(page, QStringLiteral("1040"), QStringLiteral("0"));
    EXPECT_EQ(Text(page, QStringLiteral("1075")), QStringLiteral("Frequency = N/A"));
    SetText(page, QStringLiteral("1040"), QStringLiteral("1"));
    // Width goes into the upper half of the word and delay into the lower: 20 and 10 for generator
    // 0, 4 and 3 for generator 1. Generator 1's granularity 1 is stored as 0.
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    // Both generators, in order; generator 0 periodic with its falling-edge
    // mode, granularity 2 - 1.
    EXPECT_EQ(Only(WritesSince(before), {0x20, 0x24, 0x28, 0x2C}),
              (Writes{{0x20, 20u << 16 | 10}, {0x24, 2u << 18 | 1u << 16 | 1}, {0x28, 4u << 16 | 3}, {0x2C, 0}}));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

TEST_F(BlockPages, RescalerFrequenciesDividerRangeAndAComputeTheDeviceCannotSatisfy) {
  // One rescaler of size 4095 (kind 0).
  ConnectBlocks("127.0.119.2", 0x80000000u | 1u << 4);
  emulator->PokeRegister(0xC0, 100u << 16);  // divider 100, x 256, granularity 1, input Q3
  emulator->PokeRegister(0xC8, 4095);        // no period measured
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Rescaler"));
    // The page polls every 500 ms, so live texts are awaited with a limit of 3 seconds instead of
    // being compared at once.
    EXPECT_TRUE(WaitUntil([&] { return Text(page, QStringLiteral("1120")) == "N/A or frequency too low"; }, 3000));
    EXPECT_EQ(Text(page, QStringLiteral("1122")), QStringLiteral("N/A"));
    // Period 100 (333333.333 Hz); "Frequency X 4096" with divider 50:
    // 100 x 50 = 5000 is below 8192.
    emulator->PokeRegister(0xC8, 100);
    Choose(page, "1091", QStringLiteral("Frequency X 4096"));
    SetText(page, QStringLiteral("1092"), QStringLiteral("50"));
    EXPECT_TRUE(WaitUntil([&] { return Text(page, QStringLiteral("1120")) == "333333.333"; }, 3000));
    // 5000 / 4096 is only 1 in whole numbers; the limit of 8192 stands for a quotient of 2.
    EXPECT_EQ(Text(page, QStringLiteral("1122")), QStringLiteral("N/A"));
    // x 256 with divider 100: N = 39, 1e9 / (39 x 30) = 854700.855 Hz.
    Choose(page, "1091", QStringLiteral("Frequency X 256"));
    SetText(page, QStringLiteral("1092"), QStringLiteral("100"));
    // 100 x 100 / 256 is 39.06, cut to N = 39, and 39 x 30 ns makes a period of 1,170 ns.
    EXPECT_TRUE(WaitUntil([&] { return Text(page, QStringLiteral("1122")) == "854700.855"; }, 3000));
    Screenshot(&dialog, QStringLiteral("rescaler"));
    // The backup controls follow "Enabled".
    EXPECT_FALSE(Enabled(page, "1099"));
    // Ids are unique only within a page: 1075 is the "Enabled" box here, a frequency text on the
    // generator page and a mask box on the trigger page. Lookups therefore start from the page,
    // not from the sheet.
    Click(page, "1075");
    EXPECT_TRUE(Enabled(page, "1099"));
    // No settings for a rate that far: the page stays, no message.
    OnModal(QStringLiteral("QvRescalerComputationDialog"), [&](QDialog& compute) {
      EXPECT_EQ(Text(&compute, QStringLiteral("1126")), QStringLiteral("1.000"));
      SetText(&compute, QStringLiteral("1122"), QStringLiteral("0"));
      // A result that is not positive disables the OK button, whose id is 1.
      EXPECT_FALSE(FindAs<QPushButton>(&compute, QStringLiteral("1"))->isEnabled());
      SetText(&compute, QStringLiteral("1122"), QStringLiteral("100"));
      SetText(&compute, QStringLiteral("1123"), QStringLiteral("2.5"));
      EXPECT_EQ(Text(&compute, QStringLiteral("1126")), QStringLiteral("250.000"));
      Screenshot(&compute, QStringLiteral("rescaler-calculation"));
      // 1e15 x 2.5 is far beyond any frequency the rescaler can make, so no settings are found and
      // the divider and multiplicator checked below must be unchanged.
      SetText(&compute, QStringLiteral("1122"), QStringLiteral("1e15"));
      Press(&compute, QStringLiteral("1"));
    });
    // This click opens the computation dialog, so its handler had to be registered above; the
    // click returns when that dialog has closed.
    Click(page, "1121");
    EXPECT_EQ(Text(page, QStringLiteral("1092")), QStringLiteral("100"));
    EXPECT_EQ(Text(page, QStringLiteral("1091")), QStringLiteral("Frequency X 256"));
    // The divider is limited by the device's rescaler size.
    SetText(page, QStringLiteral("1092"), QStringLiteral("4096"));
    // 4096 is one more than the rescaler size of 4095, the first value to be refused.
    ExpectBox(QStringLiteral("Enter a whole number between 1 and 4095."), 1);
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    SetText(page, QStringLiteral("1092"), QStringLiteral("4095"));
    const size_t before = emulator->RegisterWrites().size();
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    // Only the divider is set in this word: x 256, granularity 1 and input Q3 are all coded as
    // zeros, and the backup enabled above leaves no bit in it.
    EXPECT_EQ(Only(WritesSince(before), {0xC0}), (Writes{{0xC0, 4095u << 16}}));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

TEST_F(BlockPages, DelayerCounterAndDebouncerShowAndWriteTheirValues) {
  ConnectBlocks("127.0.119.3", 0x80000000u | 1u << 8 | 1u << 12 | 1u << 16);
  emulator->PokeRegister(0x90, 1u << 16);  // the delayer: delay 1
  emulator->PokeRegister(0xD8, 123456);    // the counter's running value
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    // Unlike the block pages, the debouncers are not modified by being shown.
    QWidget* debouncer = ShowPage(dialog, QStringLiteral("Debouncers"));
    auto* debouncerPage = static_cast<qv::ui::PropertyPage*>(debouncer);
    EXPECT_FALSE(debouncerPage->IsModified());
    SetText(debouncer, QStringLiteral("1115"), QStringLiteral("1000"));
    EXPECT_TRUE(debouncerPage->IsModified());
    QWidget* counter = ShowPage(dialog, QStringLiteral("Counter"));
    EXPECT_TRUE(WaitUntil([&] { return Text(counter, QStringLiteral("1113")) == "123456"; }, 3000));
    Choose(counter, "1107", QStringLiteral("Falling edge"));
    // 4000000000 is above 2147483647, so it would not survive a signed 32-bit conversion on its
    // way to the device.
    SetText(counter, QStringLiteral("1111"), QStringLiteral("4000000000"));
    Screenshot(&dialog, QStringLiteral("counter"));
    ShowPage(dialog, QStringLiteral("Debouncers"));
    // The typed 1000 has outlasted the visit to the counter page, and its time text has followed
    // it.
    EXPECT_EQ(Text(debouncer, QStringLiteral("1117")), QStringLiteral("16 clock cycles X 30ns = 480,000 ns"));
    Screenshot(&dialog, QStringLiteral("debouncers"));
    QWidget* delayer = ShowPage(dialog, QStringLiteral("Delayer"));
    // The delay fills 16 bits and starts at 1, so 0 is just below the range. The refused apply
    // must leave the sheet open for the correction to 7.
    SetText(delayer, QStringLiteral("1101"), QStringLiteral("0"));
    ExpectBox(QStringLiteral("Enter a whole number between 1 and 65535."), 1);
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    SetText(delayer, QStringLiteral("1101"), QStringLiteral("7"));
    Choose(delayer, "1104", QStringLiteral("Camera Frame Valid"));
    Screenshot(&dialog, QStringLiteral("delayer"));
    const size_t before = emulator->RegisterWrites().size();
    Press(&dialog, QStringLiteral("IDOK"));
    // One OK writes all three pages, in the order delayer, counter, debouncer, and not in the
    // order of the visits. The delayer's word holds delay 7 in its upper half and the chosen input
    // as 6 from bit 4.
    EXPECT_EQ(Only(WritesSince(before), {0x90, 0xD0, 0xD4, 0x94}),
              (Writes{{0x90, 7u << 16 | 6u << 4}, {0xD0, 2}, {0xD4, 4000000000u}, {0x94, 1000}}));
  });
  EXPECT_EQ(camera->ShowDialog(nullptr), 0u);
}

TEST_F(BlockPages, TimestampOnApplyActsOnce) {
  ConnectBlocks("127.0.119.4", 0x80000000u);
  emulator->PokeRegister(0xE4, 777);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Timestamp"));
    // Compared without waiting: the page reads the counter once when it is filled, before its
    // timer runs.
    EXPECT_EQ(Text(page, QStringLiteral("1137")), QStringLiteral("777"));
    EXPECT_TRUE(FindAs<QPushButton>(&dialog, QStringLiteral("ID_APPLY_NOW"))->isEnabled());
    // The set input stays disabled until its mode is the rising edge, as shown with the clear
    // input, 1136, below.
    EXPECT_FALSE(Enabled(page, "1132"));
    Choose(page, "1131", QStringLiteral("On Apply"));
    Choose(page, "1135", QStringLiteral("Rising edge input signal"));
    EXPECT_TRUE(Enabled(page, "1136"));
    SetText(page, QStringLiteral("1133"), QStringLiteral("5000"));
    Screenshot(&dialog, QStringLiteral("timestamp"));
    size_t before = emulator->RegisterWrites().size();
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    // The value has to arrive before the control word that makes the device take it. In that word
    // 1 << 3 is the set mode "On Apply" and 2 << 10 the clear mode "Rising edge input signal".
    EXPECT_EQ(Only(WritesSince(before), {0xE0, 0xDC}), (Writes{{0xE0, 5000}, {0xDC, 1u << 3 | 2u << 10}}));
    EXPECT_EQ(Text(page, QStringLiteral("1131")), QStringLiteral("Disabled"));
    before = emulator->RegisterWrites().size();
    Press(&dialog, QStringLiteral("IDOK"));
    // The second apply lacks 1 << 3, so the counter is not set again, while the lasting clear mode
    // is written as before.
    EXPECT_EQ(Only(WritesSince(before), {0xE0, 0xDC}), (Writes{{0xE0, 5000}, {0xDC, 2u << 10}}));
  });
  camera->ShowDialog(nullptr);
}

TEST_F(BlockPages, TriggerFailuresShowTheDevicesStatusAndMessage) {
  // The sheet has the trigger page only with this user setting, so it is written before the dialog
  // is made.
  qv::platform::UserSettings("Dravenor GmbH", "Tavrel Camera Library").WriteInt("", "ShowTriggerPage", 1);
  // A FIFO of depth 2 is full after two triggers, which lets the third show the overflow message.
  ConnectBlocks("127.0.119.5", 0x80000000u | 1u << 18, 2);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Timestamp Triggers"));
    EXPECT_TRUE(Checked(page, "1075"));
    EXPECT_TRUE(WaitUntil([&] { return Checked(page, "1142"); }, 3000));  // FIFO empty
    // Mask box 0 was the only one ticked, so the mask is now 0 and the device refuses the trigger.
    Click(page, "1075");
    ExpectBox(QStringLiteral("QV_RESULT_INVALID_ARGUMENT: Invalid bit mask, must be between 0x0001 and 0x000f"), 1);
    Click(page, "1145");
    // Box 1 alone gives the mask 1 << 1 = 2 that is checked below.
    Click(page, "1076");
    SetText(page, QStringLiteral("1140"), QStringLiteral("0"));
    // -1 is the down arrow, which takes 0 round to 4294967295.
    Spin(page, "1147", -1);
    EXPECT_EQ(Text(page, QStringLiteral("1140")), QStringLiteral("4294967295"));
    Click(page, "1145");
    // An ASSERT, because the next lines index the first trigger and must not run on an empty list.
    ASSERT_EQ(io->Triggers().size(), 1u);
    EXPECT_EQ(io->Triggers()[0].mask, 2);
    EXPECT_EQ(io->Triggers()[0].value, 4294967295u);
    // The FIFO still holds a trigger on the timestamp counter, so a trigger on another counter is
    // refused until it is empty.
    Choose(page, "1139", QStringLiteral("GPIO Counter"));
    ExpectBox(QStringLiteral("QV_RESULT_STATE_ERROR: New trigger must be using the same counter as other triggers in "
                             "FIFO!  Can change counter when FIFO is empty!"),
              1);
    Click(page, "1145");
    Choose(page, "1139", QStringLiteral("Timestamp counter"));
    Click(page, "1145");
    EXPECT_TRUE(WaitUntil([&] { return Checked(page, "1143"); }, 3000));  // FIFO full
    Screenshot(&dialog, QStringLiteral("timestamp-triggers"));
    ExpectBox(QStringLiteral("QV_RESULT_STATE_ERROR: Timestamp trigger FIFO is full!"), 1);
    Click(page, "1145");
    // Clear acts on the device at once, so the emulator's list is checked without an apply.
    Click(page, "1141");
    EXPECT_TRUE(io->Triggers().empty());
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
  // The expected texts were matched as each box appeared; this adds the title of the last one.
  const auto boxes = ui.Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().title, QStringLiteral("Error"));
}

// Help on the pulse generator's and the rescaler's listed controls opens
// the help at the control's own id; the timestamp page has no help ids.
TEST_F(BlockPages, ContextHelpOfTheListedControlsOnly) {
  ConnectBlocks("127.0.119.6", 0x80000000u | 1u << 4 | 2);  // a rescaler, two generators, the timestamp
  const auto help = [](QWidget* page, uint32_t id) {
    return qv::ui::ControlRef(FindAs<QWidget>(page, QString::number(id))).HelpContextID();
  };
  // The generators' and the rescaler's values as loaded do not validate:
  // those pages are shown last.
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* timestamp = ShowPage(dialog, QStringLiteral("Timestamp"));
    for (uint32_t id : {1129, 1130, 1137, 1154, 1131, 1132, 1133, 1135, 1136})
      EXPECT_EQ(help(timestamp, id), 0u) << id;
    QWidget* generator = ShowPage(dialog, QStringLiteral("Pulse Generator"));
    for (uint32_t id : {1059, 1025, 1046, 1052, 1029, 1047, 1053, 1040, 1048, 1056, 1027, 1098})
      EXPECT_EQ(help(generator, id), QvPropertyPage::HelpId(156, id)) << id;
    for (uint32_t id : {1074, 1075}) EXPECT_EQ(help(generator, id), 0u) << id;
    // Leaving a page validates it. A delay and a width of 1 are enough for the sheet to go on to
    // the rescaler.
    SetText(generator, QStringLiteral("1025"), QStringLiteral("1"));
    SetText(generator, QStringLiteral("1029"), QStringLiteral("1"));
    QWidget* rescaler = ShowPage(dialog, QStringLiteral("Rescaler"));
    for (uint32_t id : {1089, 1090, 1091, 1092}) EXPECT_EQ(help(rescaler, id), QvPropertyPage::HelpId(158, id)) << id;
    for (uint32_t id : {1095, 1121, 1120, 1122, 1075, 1099, 1100, 1096}) EXPECT_EQ(help(rescaler, id), 0u) << id;
    // The rescaler still holds values that do not validate, so the sheet is rejected and not
    // confirmed.
    dialog.reject();
  });
  camera->ShowDialog(nullptr);
}

}  // namespace
