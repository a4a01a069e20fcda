// The Acquisition page's flow throttle, signal generator and colour
// adjustment dialogs against the emulated interface on 127.0.155.x.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include "ColorAdjustmentDialog.h"
#include "CommandIds.h"
#include "MessageBoxStyle.h"
#include "QvAcquisitionPage.h"
#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "QvInterPacketDelayDialog.h"
#include "QvRGBFilter.h"
#include "QvSignalDialog.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using namespace qv::ui::testing;
using qv::ui::MessageBoxStyle;
using tavrel::testing::TavrelTest;

constexpr const char* kCameraType = "Standard CameraLink Camera";
constexpr uint16_t kWidth = 256;
constexpr uint16_t kHeight = 64;
// Index of the configuration word behind the page's delay box. It counts steps of 30 ns, so 4800
// stands for 144,000 ns.
constexpr uint16_t kDelayWord = 4;
// The delay is in the low 16 bits and the width in the high 16 bits: (3 << 16) | 1 is width 3,
// delay 1.
constexpr uint32_t kPulseTiming = 0x20;
// Bits 0 to 7 hold the granularity less one, bit 16 the periodic flag and bits 18 to 20 the
// trigger mode.
constexpr uint32_t kPulseControl = 0x24;

// Connect brings the program to the Acquisition page; the other members read the page or the
// emulator. An ASSERT that fails inside Connect ends only Connect, and the test body still runs
// on.
struct AcquisitionDialogs : TavrelTest {
  // Connected, a camera of 256 x 64 grey pixels, the Acquisition page shown;
  // `delay` is the device's inter-packet delay before the page opens.
  void Connect(const char* address, uint16_t delay = 0) {
    nvi::EmuOptions options;
    options.connectInfo = 2;  // two pulse generators
    StartEmulator(address, options);
    channel->SetRate(kWidth * kHeight * 100.0);
    // Poked before Start, so that the page finds the delay when it first opens. A poke does not
    // show up in ConfigWrites: the first test pokes 65535 and still expects a count of 0.
    emulator->PokeConfig(kDelayWord, delay);
    Start();
    AddEntry("Bench", address, kCameraType);
    Show();
    ASSERT_NE(app->m_camera, nullptr);
    QvCameraInterface& camera = *app->m_camera;
    ASSERT_EQ(camera.SetSizeX(kWidth), 0u) << Message(camera);
    ASSERT_EQ(camera.SetSizeY(kHeight), 0u) << Message(camera);
    // The sizes have to be in the camera before page 1 is activated, because the activation sizes
    // the image buffer from the camera.
    ASSERT_EQ(camera.UpdateToCamera(false), 0u) << Message(camera);
    ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  }
  QvAcquisitionPage& Page() const { return *app->GetPages().acquisition; }
  QWidget* Form() const { return app->GetPages().acquisition; }
  // Counts writes to the delay word alone; the comparison adds 1 or 0. Tests compare two counts,
  // which also catches a write that repeats the value already there and that PeekConfig could not
  // show.
  size_t DelayWrites() const {
    size_t n = 0;
    for (const auto& [index, value] : emulator->ConfigWrites()) n += index == kDelayWord;
    return n;
  }
  bool Enabled(QWidget* form, const char* name) const { return FindAs<QWidget>(form, QString::fromLatin1(name))->isEnabled(); }
  // Lets the queued notices of the dialogs arrive.
  static void Settle() {
    // Several passes, so that a notice posted while another one is being handled is delivered as
    // well.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
};

// The label is the box's value times 30 ns: 65535 x 30 = 1,966,050. No button is pressed here;
// changing the text alone must bring the value to the device.
TEST_F(AcquisitionDialogs, TheFlowThrottleShowsTheDeviceDelayAndSendsEveryChange) {
  Connect("127.0.155.1", 65535);
  EXPECT_EQ(Text(Form(), "1130"), QStringLiteral("65535"));
  EXPECT_EQ(Text(Form(), "1062"), QStringLiteral("Packet Delay (1,966,050 ns)"));
  EXPECT_EQ(DelayWrites(), 0u) << "opening the page writes nothing";
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1130"), QStringLiteral("0")));
  EXPECT_EQ(emulator->PeekConfig(kDelayWord), 0u);
  EXPECT_EQ(Text(Form(), "1062"), QStringLiteral("Packet Delay (0 ns)"));
  // Above the range: the edit holds the largest delay.
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1130"), QStringLiteral("70000")));
  EXPECT_EQ(Text(Form(), "1130"), QStringLiteral("65535"));
  EXPECT_EQ(emulator->PeekConfig(kDelayWord), 65535u);
  // A page switch and back writes nothing.
  const size_t writes = DelayWrites();
  ASSERT_TRUE(app->m_sheet.SetActivePage(0));
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  EXPECT_EQ(DelayWrites(), writes);
}

// The handler given to OnModal has to be in place before button 1131 is pressed, since the dialog
// lives only during that press. Inside the handler "1" is OK and "2" is Cancel.
TEST_F(AcquisitionDialogs, ComputeSetsTheDelayOnOkAndNothingOnCancel) {
  Connect("127.0.155.2", 100);
  ASSERT_EQ(app->m_config.SetPacketSize(1440), 0u);
  OnModal(QStringLiteral("QvInterPacketDelayDialog"), [](QDialog& d) {
    EXPECT_EQ(Text(&d, "1130"), QStringLiteral("100"));
    EXPECT_EQ(Text(&d, "1126"), QStringLiteral("Wired 100 mbits/s"));
    EXPECT_EQ(Text(&d, "1052"), QStringLiteral("1440"));
    // A packet of 1440 bytes at 5,000,000 bytes a second is due every 288,000 ns, or 3472.22 times
    // a second. The expected figures count ten bit times per byte on the link, so the packet
    // itself takes 144,000 ns at 100 Mbit/s. The other 144,000 ns are the delay: 4800 steps of 30
    // ns.
    SetText(&d, QStringLiteral("1132"), QStringLiteral("5000000"));
    EXPECT_EQ(Text(&d, "1130"), QStringLiteral("4800"));
    EXPECT_EQ(Text(&d, "1055"), QStringLiteral("144000"));
    EXPECT_EQ(Text(&d, "1054"), QStringLiteral("288000"));
    EXPECT_TRUE(Text(&d, "1053").startsWith(QStringLiteral("3472.22")));
    // The frame rate is the data rate over the image size at one byte per pixel: 5,000,000 /
    // 16,384 = 305.17578125.
    EXPECT_EQ(Text(&d, "1134"), QString::number(5000000.0 / (kWidth * kHeight), 'g', 15));
    // An emptied rate keeps every figure.
    SetText(&d, QStringLiteral("1132"), QString());
    EXPECT_EQ(Text(&d, "1130"), QStringLiteral("4800"));
    // At ten bit times per byte the link carries 10,000,000 bytes a second, so twice that rate
    // leaves no delay that would do.
    SetText(&d, QStringLiteral("1132"), QStringLiteral("20000000"));
    EXPECT_EQ(Text(&d, "1130"), QStringLiteral("0, Data rate > link speed!"));
    // Back to a rate the link can carry, because OK hands the computed delay of this last rate to
    // the page.
    SetText(&d, QStringLiteral("1132"), QStringLiteral("5000000"));
    EXPECT_FALSE(Screenshot(&d, QStringLiteral("tavrel_inter_packet_delay")).isEmpty());
    Press(&d, QStringLiteral("1"));
  });
  Press(Form(), QStringLiteral("1131"));
  EXPECT_EQ(Text(Form(), "1130"), QStringLiteral("4800"));
  EXPECT_EQ(emulator->PeekConfig(kDelayWord), 4800u);
  EXPECT_EQ(Text(Form(), "1062"), QStringLiteral("Packet Delay (144,000 ns)"));

  const size_t writes = DelayWrites();
  OnModal(QStringLiteral("QvInterPacketDelayDialog"), [](QDialog& d) {
    SetText(&d, QStringLiteral("1132"), QStringLiteral("10000000"));
    // Exactly the link's capacity: a packet is due every 144,000 ns and takes just as long to
    // send. The delay is 0 without the warning, which marks the boundary to the case above.
    EXPECT_EQ(Text(&d, "1130"), QStringLiteral("0"));
    Press(&d, QStringLiteral("2"));
  });
  Press(Form(), QStringLiteral("1131"));
  EXPECT_EQ(Text(Form(), "1130"), QStringLiteral("4800"));
  EXPECT_EQ(DelayWrites(), writes) << "Cancel writes nothing";

  // A driver-mode entry opens on the gigabit link.
  ASSERT_EQ(app->m_config.SetAccessMode(QvConfig::MODE_DRV), 0u);
  OnModal(QStringLiteral("QvInterPacketDelayDialog"), [](QDialog& d) {
    EXPECT_EQ(Text(&d, "1126"), QStringLiteral("Wired 1000 mbits/s"));
    SetText(&d, QStringLiteral("1132"), QStringLiteral("5000000"));
    // The same packet takes 14,400 ns at 1000 Mbit/s; 288,000 - 14,400 = 273,600 ns, which is 9120
    // steps of 30 ns.
    EXPECT_EQ(Text(&d, "1130"), QStringLiteral("9120"));
    Press(&d, QStringLiteral("2"));
  });
  Press(Form(), QStringLiteral("1131"));
}

// Typed as a user types: the editing keys and a paste pass the digits-only
// boxes, Delete and a paste reach the device and the figures, Return
// presses OK, Esc cancels.
TEST_F(AcquisitionDialogs, TheRateTakesPasteDeleteAndTheEditingKeysReturnIsOkEscIsCancel) {
  Connect("127.0.155.9", 100);
  // The page's delay box sends what a paste and Delete leave in it. On the
  // page Ctrl+V is Save As (its accelerator): the paste is Shift+Insert.
  auto* delay = FindAs<QLineEdit>(Form(), QStringLiteral("1130"));
  delay->setFocus(Qt::TabFocusReason);
  // Selects the old text so that the paste replaces it; otherwise "300" would be added to the
  // "100" already in the box.
  QTest::keyClick(delay, Qt::Key_A, Qt::ControlModifier);
  QApplication::clipboard()->setText(QStringLiteral("300"));
  QTest::keyClick(delay, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(emulator->PeekConfig(kDelayWord), 300u);
  // Home and Delete take the 3 from "300". The "00" left over is sent as 0, and the 1 typed at the
  // cursor, still in front, makes it "100".
  QTest::keyClick(delay, Qt::Key_Home);
  QTest::keyClick(delay, Qt::Key_Delete);
  EXPECT_EQ(delay->text(), QStringLiteral("00"));
  EXPECT_EQ(emulator->PeekConfig(kDelayWord), 0u);
  QTest::keyClicks(delay, QStringLiteral("1"));
  EXPECT_EQ(emulator->PeekConfig(kDelayWord), 100u);
  ASSERT_EQ(app->m_config.SetPacketSize(1440), 0u);
  OnModal(QStringLiteral("QvInterPacketDelayDialog"), [](QDialog& d) {
    auto* rate = FindAs<QLineEdit>(&d, QStringLiteral("1132"));
    rate->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rate, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(QStringLiteral("50000000"));
    QTest::keyClick(rate, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(&d, "1130"), QStringLiteral("0, Data rate > link speed!")) << "the paste was seen";
    // end(false) drops any selection and goes behind the last digit. Left and Delete then remove
    // one zero, which turns 50,000,000 into 5,000,000 and brings the delay back to 4800.
    rate->end(false);
    QTest::keyClick(rate, Qt::Key_Left);
    QTest::keyClick(rate, Qt::Key_Delete);
    QTest::keyClicks(rate, QStringLiteral("x"));  // a letter is refused
    EXPECT_EQ(rate->text(), QStringLiteral("5000000"));
    EXPECT_EQ(Text(&d, "1130"), QStringLiteral("4800")) << "the Delete was seen";
    // A paste is taken whole or not at all: the 4 alone would be valid, yet the selected text must
    // survive untouched.
    QApplication::clipboard()->setText(QStringLiteral("4x"));
    QTest::keyClick(rate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(rate, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rate->text(), QStringLiteral("5000000")) << "what the box would not take is not pasted";
    QTest::keyClick(rate, Qt::Key_Return);
  });
  Press(Form(), QStringLiteral("1131"));
  EXPECT_EQ(emulator->PeekConfig(kDelayWord), 4800u) << "Return was OK";

  const size_t writes = DelayWrites();
  OnModal(QStringLiteral("QvInterPacketDelayDialog"), [](QDialog& d) {
    auto* rate = FindAs<QLineEdit>(&d, QStringLiteral("1132"));
    rate->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rate, Qt::Key_A, Qt::ControlModifier);
    // This rate would give a delay of 0, so the 4800 still on the page shows that Esc dropped it.
    QTest::keyClicks(rate, QStringLiteral("10000000"));
    QTest::keyClick(rate, Qt::Key_Escape);
  });
  Press(Form(), QStringLiteral("1131"));
  EXPECT_EQ(Text(Form(), "1130"), QStringLiteral("4800"));
  EXPECT_EQ(DelayWrites(), writes) << "Esc was Cancel";
}

// The dialog is built directly, with a packet size of 16416, 32 above the upper limit. OK must
// show the message and leave the dialog open, so the handler has to press Cancel as well, or the
// modal run would not end.
TEST_F(AcquisitionDialogs, APacketSizeOutsideTheRangeRefusesOk) {
  Connect("127.0.155.3");
  QvImageBuffer& buffer = app->GetImageBuffer(QvChannel(0, ""));
  QvInterPacketDelayDialog dialog(buffer, 16416, QvConfig::MODE_UDP);
  ExpectBox(QStringLiteral("Please enter an integer between 32 and 16384."), MessageBoxStyle::IDOK);
  OnModal(QStringLiteral("QvInterPacketDelayDialog"), [](QDialog& d) {
    Press(&d, QStringLiteral("1"));
    EXPECT_TRUE(d.isVisible());
    Press(&d, QStringLiteral("2"));
  });
  EXPECT_EQ(qv::ui::Ui().RunModal(dialog), QDialog::Rejected);
}

// Follows the two registers through the dialog. Times are slider units x granularity x 30 ns, and
// the registers are poked before the dialog opens because it reads them then.
TEST_F(AcquisitionDialogs, TheSignalGeneratorWritesPulseGeneratorZeroWhenASliderIsLetGo) {
  Connect("127.0.155.4");
  // Delay 0, width 3, granularity 0; trigger mode 3 and periodic.
  emulator->PokeRegister(kPulseTiming, 3u << 16);
  emulator->PokeRegister(kPulseControl, (3u << 18) | (1u << 16));
  Press(Form(), QStringLiteral("1017"));
  QvSignalDialog* dialog = Page().SignalDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isWindow());
  EXPECT_FALSE(Enabled(Form(), "1017"));
  auto* delay = FindAs<QSlider>(dialog, QStringLiteral("1015"));
  auto* width = FindAs<QSlider>(dialog, QStringLiteral("1017"));
  auto* granularity = FindAs<QSlider>(dialog, QStringLiteral("1018"));
  // The register's delay of 0 lies below the slider's range. The slider stops at 1 while the label
  // still tells the register's 0 ns; the width of 3 gives 3 x 1 x 30 = 90 ns.
  EXPECT_EQ(delay->value(), 1) << "the range's lower end";
  EXPECT_EQ(delay->maximum(), 65535);
  EXPECT_EQ(granularity->minimum(), 1);
  EXPECT_EQ(granularity->maximum(), 256);
  EXPECT_EQ(Text(dialog, "1016"), QStringLiteral("0 nanoseconds"));
  EXPECT_EQ(Text(dialog, "1019"), QStringLiteral("90 nanoseconds"));
  EXPECT_EQ(Text(dialog, "1020"), QStringLiteral("Number of PCI clock cycles (30 ns) = 30 ns"));
  // The keyboard moves a slider without writing.
  const size_t before = emulator->RegisterWrites().size();
  granularity->setFocus();
  QTest::keyClick(granularity, Qt::Key_End);
  EXPECT_EQ(granularity->value(), 256);
  EXPECT_EQ(emulator->RegisterWrites().size(), before);
  // Letting go of a slider writes the three positions.
  emit width->sliderReleased();
  EXPECT_EQ(emulator->PeekRegister(kPulseTiming), (3u << 16) | 1u);
  const uint32_t control = emulator->PeekRegister(kPulseControl);
  // Granularity 256 is stored as 255, which fits the eight bits. One unit is now 256 x 30 = 7,680
  // ns, and a full slider of 65535 units gives 503,308,800 ns.
  EXPECT_EQ(control & 0xFF, 255u);
  EXPECT_EQ(control >> 18 & 7, 0u) << "trigger mode 0";
  EXPECT_EQ(control >> 16 & 1, 1u) << "periodic kept";
  EXPECT_EQ(Text(dialog, "1016"), QStringLiteral("7,680 nanoseconds"));
  EXPECT_EQ(Text(dialog, "1020"), QStringLiteral("Number of PCI clock cycles (30 ns) = 7,680 ns"));
  delay->setValue(65535);
  width->setValue(65535);
  emit delay->sliderReleased();
  EXPECT_EQ(Text(dialog, "1016"), QStringLiteral("503,308,800 nanoseconds"));
  EXPECT_EQ(Text(dialog, "1019"), QStringLiteral("503,308,800 nanoseconds"));
  EXPECT_FALSE(Screenshot(dialog, QStringLiteral("tavrel_signal_generator")).isEmpty());
  // Help: the fields answer with their sliders' topics.
  ASSERT_TRUE(WhatsThis(dialog, QStringLiteral("1016")));
  ASSERT_FALSE(ui.HelpCalls().empty());
  // The low 16 bits of the expected topics are 1015 and 1018 in decimal, the ids of the delay and
  // granularity sliders, although the fields asked are 1016 and 1020.
  EXPECT_EQ(ui.HelpCalls().back().id, 0x809903F7u);
  ASSERT_TRUE(WhatsThis(dialog, QStringLiteral("1020")));
  EXPECT_EQ(ui.HelpCalls().back().id, 0x809903FAu);
  // The close box: the page deletes the dialog and enables the button.
  dialog->close();
  // The page learns of the close through a queued notice, so its pointer and its button change
  // only after events have run.
  Settle();
  EXPECT_EQ(Page().SignalDialog(), nullptr);
  EXPECT_TRUE(Enabled(Form(), "1017"));
}

TEST_F(AcquisitionDialogs, ColourAdjustmentShowsTheFilterValuesAndAppliesNewOnes) {
  Connect("127.0.155.5");
  // A 12-bit filter without recorded values, red gain 2 and offset 10.
  app->m_grabber->SetPixelDepth(12);
  ASSERT_TRUE(app->m_sheet.SetActivePage(0));
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  ASSERT_EQ(Page().Filter()->GetBitSize(), 12u);
  Page().Filter()->SetMultipliers(2.0, 1.0, 1.0, 10, 0, 0);
  app->m_sheet.OnCommand(ID_COLOR_ADJUSTMENT);
  ColorAdjustmentDialog* dialog = Page().ColorDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isWindow());
  EXPECT_EQ(Text(dialog, "1116"), QStringLiteral("2"));
  EXPECT_EQ(Text(dialog, "1120"), QStringLiteral("10"));
  EXPECT_EQ(Text(dialog, "1118"), QStringLiteral("1"));
  // Picked again: the same dialog.
  app->m_sheet.OnCommand(ID_COLOR_ADJUSTMENT);
  EXPECT_EQ(Page().ColorDialog(), dialog);

  // Refused values reach nothing.
  const std::shared_ptr<QvRGBFilter> before = Page().Filter();
  ASSERT_TRUE(SetText(dialog, QStringLiteral("1116"), QStringLiteral("0")));
  ExpectBox(QStringLiteral("Please enter a number between 0.0001 and 1000000."), MessageBoxStyle::IDOK);
  Press(dialog, QStringLiteral("1121"));
  EXPECT_EQ(Page().Filter(), before);
  // The gain is made valid first, so that the second message can only come from the offset of
  // 70000.
  ASSERT_TRUE(SetText(dialog, QStringLiteral("1116"), QStringLiteral("1.5")));
  ASSERT_TRUE(SetText(dialog, QStringLiteral("1122"), QStringLiteral("70000")));
  ExpectBox(QStringLiteral("Please enter an integer between 0 and 65535."), MessageBoxStyle::IDOK);
  Press(dialog, QStringLiteral("1121"));
  EXPECT_EQ(Page().Filter(), before);

  // Apply: a new 12-bit filter with the values, kept over a page switch.
  ASSERT_TRUE(SetText(dialog, QStringLiteral("1122"), QStringLiteral("4")));
  Press(dialog, QStringLiteral("1121"));
  ASSERT_NE(Page().Filter(), before);
  EXPECT_EQ(Page().Filter()->GetBitSize(), 12u);
  // Gain 1.5 and offset 10 give 100 x 1.5 + 10 = 160. Green has gain 1 and offset 4, so its entry
  // 0 is 4.
  EXPECT_EQ(Page().Filter()->GetRedValue16(100), 160u);
  EXPECT_EQ(Page().Filter()->GetGreenValue16(0), 4u);
  ASSERT_TRUE(app->m_sheet.SetActivePage(0));
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  EXPECT_EQ(Page().Filter()->GetRedValue16(100), 160u);

  // Reset: identity tables.
  Press(dialog, QStringLiteral("1124"));
  EXPECT_EQ(Text(dialog, "1116"), QStringLiteral("1"));
  EXPECT_EQ(Text(dialog, "1122"), QStringLiteral("0"));
  // Both ends of the 12-bit table, 0 and 4095, with 255 as the last value eight bits can hold.
  for (uint32_t i : {0u, 1u, 255u, 4095u}) {
    EXPECT_EQ(Page().Filter()->GetRedValue16(i), i);
    EXPECT_EQ(Page().Filter()->GetBlueValue16(i), i);
  }

  // Enter closes without applying what was typed.
  ASSERT_TRUE(SetText(dialog, QStringLiteral("1116"), QStringLiteral("3")));
  const std::shared_ptr<QvRGBFilter> reset = Page().Filter();
  QTest::keyClick(dialog, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Page().ColorDialog(), nullptr);
  EXPECT_EQ(Page().Filter(), reset);
  EXPECT_EQ(Page().Filter()->GetRedValue16(100), 100u);
  // A new dialog shows the recorded values.
  app->m_sheet.OnCommand(ID_COLOR_ADJUSTMENT);
  ASSERT_NE(Page().ColorDialog(), nullptr);
  EXPECT_EQ(Text(Page().ColorDialog(), "1116"), QStringLiteral("1"));
  Page().ColorDialog()->close();
  Settle();
  EXPECT_EQ(Page().ColorDialog(), nullptr);
}

// SetMultipliers goes past the page, so no values are recorded and the dialog has to work them out
// from the table. With gain 2 and offset 10 the top entry would be 520 but stops at 255, which
// leaves (255 - 10) / 255, about 0.96, as the gain read back.
TEST_F(AcquisitionDialogs, AnEightBitFilterReadsBackItsSaturatedGain) {
  Connect("127.0.155.6");
  ASSERT_EQ(Page().Filter()->GetBitSize(), 8u);
  Page().Filter()->SetMultipliers(2.0, 1.0, 1.0, 10, 0, 0);
  app->m_sheet.OnCommand(ID_COLOR_ADJUSTMENT);
  ASSERT_NE(Page().ColorDialog(), nullptr);
  EXPECT_EQ(Text(Page().ColorDialog(), "1116"), QString::number((255.0 - 10.0) / 255.0, 'g', 15));
  EXPECT_EQ(Text(Page().ColorDialog(), "1120"), QStringLiteral("10"));
  QTest::keyClick(Page().ColorDialog(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(Page().ColorDialog(), nullptr);
}

// The analysis must leave the buffer's queue size as it found it, also when it fails. Sizes 1 and
// 16 are both tried, so that putting back one fixed size would be noticed.
TEST_F(AcquisitionDialogs, TheAnalysisTakesOneFrameOfTheRunningAcquisition) {
  Connect("127.0.155.7");
  QvImageBuffer& buffer = app->GetImageBuffer(QvChannel(0, ""));
  ASSERT_EQ(buffer.SetQueueSize(1), 0u);
  app->m_sheet.OnCommand(ID_COLOR_ADJUSTMENT);
  ColorAdjustmentDialog* dialog = Page().ColorDialog();
  ASSERT_NE(dialog, nullptr);
  // Stopped: no frame, the queue as it was.
  ExpectBox(QStringLiteral("Could not obtain frame from source.  Acquisition must be in continuous mode."),
            MessageBoxStyle::IDOK);
  Press(dialog, QStringLiteral("1108"));
  EXPECT_EQ(buffer.GetQueueSize(), 1u);
  EXPECT_EQ(ui.Boxes().size(), 1u);
  // Grabbing continuously without display: a grey frame suggests 1.000.
  Press(Form(), QStringLiteral("1059"));
  Press(Form(), QStringLiteral("1036"));
  // A received image waits in the buffer: nothing displays it.
  ASSERT_TRUE(WaitUntil([&] { return !Text(Form(), "1011").startsWith(QStringLiteral("Image: 0000000000")); }, 3000))
      << Text(Form(), "1011").toStdString();
  Press(dialog, QStringLiteral("1108"));
  EXPECT_EQ(buffer.GetQueueSize(), 1u);
  // The mean depends on which frame was caught and is not compared. The gains do not depend on it:
  // a grey frame has equal means in all three colours.
  const bool analysed = Text(dialog, "1111").startsWith(QStringLiteral("Mean RGB value = ("));
  ASSERT_TRUE(analysed);
  EXPECT_TRUE(Text(dialog, "1111").endsWith(QStringLiteral("),\nSuggested RGB gain = (1.000, 1.000, 1.000)")))
      << Text(dialog, "1111").toStdString();
  EXPECT_FALSE(Screenshot(dialog, QStringLiteral("tavrel_color_adjustment")).isEmpty());
  ASSERT_EQ(buffer.SetQueueSize(16), 0u);
  Press(dialog, QStringLiteral("1108"));
  EXPECT_EQ(buffer.GetQueueSize(), 16u);
  Press(dialog, QStringLiteral("1112"));
  EXPECT_EQ(Text(dialog, "1116"), QStringLiteral("1"));
  Press(Form(), QStringLiteral("1037"));
}

}  // namespace
