// The configuration dialog without windows, on emulated interfaces
// (127.0.115.x): which pages the camera makes, in which order, what they are
// loaded with, how their values go back, and what ShowDialog does around the
// sheet's run.

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include "CameraSideRecord.h"
#include "CompareFirmwareVersion.h"
#include "DialogTestSupport.h"
#include "FormatThousands.h"
#include "QvCameraPropertiesPage.h"
#include "QvDevice.h"
#include "QvGPIOLookUp.h"
#include "QvGrabberPage.h"
#include "QvImagePage.h"
#include "QvPulseGeneratorPage.h"
#include "QvResultCode.h"

namespace {

using Captions = std::vector<std::string>;

TEST(FirmwareVersion, ComparesMajorPlusMinorInThousandths) {
  struct Case {
    uint8_t major1, minor1, major2, minor2;
    // The minor number is a count and not a decimal fraction: 3.2 is older than 3.14, since 2 is
    // less than 14. The last row's 999 % 256 is 231, the remainder that fits a byte, and 2.231 is
    // still older than 3.0.
    int expected;
  } cases[] = {{3, 53, 3, 2, 1}, {3, 2, 3, 14, -1}, {3, 14, 3, 52, -1}, {1, 7, 1, 7, 0}, {2, 999 % 256, 3, 0, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CompareFirmwareVersion(c.major1, c.minor1, c.major2, c.minor2), c.expected)
        << int(c.major1) << "." << int(c.minor1) << " vs " << int(c.major2) << "." << int(c.minor2);
  }
}

// The grabber page's settings by firmware, all of them when the version
// cannot be read; the image page's undefined sizes only from a known 3.52.
TEST(FirmwareVersion, GatesOfTheGrabberAndImagePages) {
  // The rows stand on both sides of each limit: waterLevel turns on from 3.13 to 3.14,
  // pixelSettings from 3.15 to 3.16, undefinedSize from 3.51 to 3.52 and sequenceId from 3.52 to
  // 3.53. The 4.0 row makes sure that a higher major number wins over a low minor one.
  struct Case {
    bool known;
    uint8_t major, minor;
    bool sequenceId, waterLevel, pixelSettings, undefinedSize;
  } cases[] = {{false, 0, 0, true, true, true, false},    {true, 3, 13, false, false, false, false},
               {true, 3, 14, false, true, false, false},  {true, 3, 15, false, true, false, false},
               {true, 3, 16, false, true, true, false},   {true, 3, 51, false, true, true, false},
               {true, 3, 52, false, true, true, true},    {true, 3, 53, true, true, true, true},
               {true, 4, 0, true, true, true, true}};
  for (const Case& c : cases) {
    const QvGrabberPage::FirmwareGates gates = QvGrabberPage::GatesFor(c.known, c.major, c.minor);
    const std::string version = c.known ? std::to_string(c.major) + "." + std::to_string(c.minor) : "unknown";
    EXPECT_EQ(gates.sequenceId, c.sequenceId) << version;
    EXPECT_EQ(gates.waterLevel, c.waterLevel) << version;
    EXPECT_EQ(gates.pixelSettings, c.pixelSettings) << version;
    EXPECT_EQ(QvImagePage::UndefinedSizeAvailable(c.known, c.major, c.minor), c.undefinedSize) << version;
  }
}

TEST(Thousands, GroupsOfThreeDigits) {
  EXPECT_EQ(FormatThousands(0), "0");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  // The lower group must keep its leading zeros, giving 1,001 and not 1,1.
  EXPECT_EQ(FormatThousands(1001), "1,001");
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
  // The largest 32-bit value, which also needs three separators.
  EXPECT_EQ(FormatThousands(4294967295u), "4,294,967,295");
}

TEST_F(DialogTest, ACameraWithEveryGroupOffGetsThePropertiesPageAndOpensOnIt) {
  Connect("127.0.115.1");
  SetShowTriggerPage(0);
  DialogCamera& cam = Make(DialogLimits(false, false, false));
  // No script is set, so RunSheet answers 2, and ShowDialog reports anything like that closing
  // without OK as aborted.
  EXPECT_EQ(cam.ShowDialog(nullptr), QV_RESULT_ABORTED);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].captions, (Captions{"Camera Properties", "Serial Free Form"}));
  EXPECT_EQ(runs[0].startPage, 0);
  EXPECT_TRUE(runs[0].callbackAddsHelp);
  cam.SetSerialFreeForm(false);
  cam.ShowDialog(nullptr);
  EXPECT_EQ(runs[1].captions, (Captions{"Camera Properties"}));
  // The pages are gone with the run.
  const CameraSideRecord side = CameraSideRecord::Copy(&cam);
  EXPECT_EQ(side.propertiesPage, nullptr);
  EXPECT_TRUE(side.propertiesPageByRule);
}

// While the device's first UART is bridged to a host COM port (a
// pseudo-terminal here, named in the environment, which the device library's
// own copy of the platform layer reads) the terminal page is left out.
TEST_F(DialogTest, ABridgedSerialPortGetsNoTerminalPage) {
  // The number has to match the one in the environment variable's name below, QV_COM9.
  constexpr unsigned short kComPort = 9;
  int master = -1, slave = -1;
  char name[256] = {};
  // openpty fills name with the path of the slave side, which then stands in for the COM port.
  // Both descriptors stay open until the end of the test.
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ::setenv("QV_COM9", name, 1);
  Connect("127.0.115.30");
  Make(DialogLimits(false, false, false));
  QvDevice& device = grabber->GetDevice();
  ASSERT_EQ(device.EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, kComPort, nullptr), 0u) << Message(device);
  camera->ShowDialog(nullptr);
  EXPECT_EQ(runs.back().captions, (Captions{"Camera Properties"}));
  // Ending the bridge brings the terminal page back for the same camera, so the choice is made
  // anew at each ShowDialog.
  device.DisableSystemSerialPort();
  camera->ShowDialog(nullptr);
  EXPECT_EQ(runs.back().captions, (Captions{"Camera Properties", "Serial Free Form"}));
  ::unsetenv("QV_COM9");
  ::close(slave);
  ::close(master);
}

TEST_F(DialogTest, TheBlockPagesFollowTheDevicesBlocksAndSwitches) {
  // No connect info: two pulse generators, no other blocks, no timestamp
  // counter.
  Connect("127.0.115.2");
  // The user setting alone is not enough: the trigger page stays out of the list below because
  // this device reports no triggers.
  SetShowTriggerPage(1);
  Make(DialogLimits(true, true, true));
  EXPECT_EQ(AddedPages(), (Captions{"Grabber Settings", "Image Settings", "GPIO Look-up Table", "GPIO Control Bits",
                                    "Pulse Generator"}));
  // The camera was built on the old grabber's pointer, so it has to go before the grabber is
  // replaced.
  camera.reset();
  grabber = std::make_unique<QvGrabber>();
  nvi::EmuOptions options;
  // Two pulse generators, one rescaler, one delayer and one counter, plus debouncing, triggers and
  // the function select, so that each block page has something to appear for.
  options.connectInfo = kConnectInfoValid | 2 | 1 << 4 | 1 << 8 | 1 << 12 | 1 << 16 | 1 << 18 | 1 << 23;
  Connect("127.0.115.3", options);
  Make(DialogLimits(false, false, true));
  EXPECT_EQ(AddedPages(),
            (Captions{"Rescaler", "Delayer", "Counter", "Debouncers", "Timestamp", "Timestamp Triggers",
                      "GPIO Look-up Table", "GPIO Function Select", "GPIO Control Bits", "Pulse Generator"}));
  // The setting is read each time the pages are made, so the same camera drops the trigger page
  // without being made again.
  SetShowTriggerPage(0);
  EXPECT_EQ(AddedPages(), (Captions{"Rescaler", "Delayer", "Counter", "Debouncers", "Timestamp", "GPIO Look-up Table",
                                    "GPIO Function Select", "GPIO Control Bits", "Pulse Generator"}));
  // The timestamp page does not follow the I/O switch.
  Make(DialogLimits(false, false, false));
  EXPECT_EQ(AddedPages(), (Captions{"Timestamp"}));
}

TEST_F(DialogTest, AFailingGpioConfigurationReadStopsThePages) {
  nvi::EmuOptions options;
  // Two pulse generators and the function select but no other blocks, which keeps the list of
  // expected pages short.
  options.connectInfo = kConnectInfoValid | 2 | 1 << 23;
  Connect("127.0.115.4", options);
  Make(DialogLimits(true, false, true));
  emulator->ErrorRegister(0x78);
  uint32_t result = 0;
  // The timestamp page is made before the GPIO configuration is read, so it survives the failure;
  // the pulse generator page would come later and is missing.
  EXPECT_EQ(AddedPages(&result), (Captions{"Grabber Settings", "Timestamp"}));
  EXPECT_NE(result, 0u);
  // The same code is both returned and kept as the camera's last error.
  EXPECT_EQ(camera->GetErrorInfo(nullptr), result);
  // ShowDialog still runs the sheet with what was made, and its own pages.
  camera->ShowDialog(nullptr);
  EXPECT_EQ(runs.back().captions, (Captions{"Grabber Settings", "Timestamp", "Camera Properties", "Serial Free Form"}));
  // A failing read of the function select ends the pages after the
  // look-up-table page.
  emulator->ErrorRegister(0x78, 0);
  // The fault moves from the GPIO configuration, whose error was just switched off, to the
  // function select.
  emulator->ErrorRegister(0x70);
  // Cleared so that the code left from the first failure cannot satisfy the check below.
  result = 0;
  EXPECT_EQ(AddedPages(&result), (Captions{"Grabber Settings", "Timestamp", "GPIO Look-up Table"}));
  EXPECT_NE(result, 0u);
  EXPECT_EQ(camera->GetErrorInfo(nullptr), result);
}

TEST_F(DialogTest, AFailingPulseGeneratorReadLoadsItsPresetRecord) {
  Connect("127.0.115.5");
  Make(DialogLimits(false, false, true));
  emulator->PokeRegister(0x20, 20u << 16 | 10);  // generator 0: delay 10, width 20
  emulator->ErrorRegister(0x28);                 // generator 1's timing cannot be read
  OwnedSheet sheet;
  camera->AddPropertyPage(&sheet);
  // The pulse generator page is added last, after the other I/O pages.
  auto* page = dynamic_cast<QvPulseGeneratorPage*>(sheet.GetPage(sheet.GetPageCount() - 1));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Records().size(), 2u);
  EXPECT_EQ(page->Records()[0].delay, 10);
  EXPECT_EQ(page->Records()[0].width, 20);
  // These are preset values and not the device's. Generator 0 above still shows what was read, so
  // one failing read does not affect the other record.
  EXPECT_EQ(page->Records()[1].delay, 1024);
  EXPECT_EQ(page->Records()[1].width, 4096);
  EXPECT_EQ(page->Records()[1].granularity, 0);
}

TEST_F(DialogTest, GrabberPageFirmwareGatesTheTriggerSettings) {
  // The cases sit on both sides of two limits: the GPIO trigger appears from 1.7 and the internal
  // retrigger from 3.2.
  struct Case {
    uint8_t major, minor;
    bool gpio, retrigger;
  } cases[] = {{1, 6, false, false}, {1, 7, true, false}, {3, 1, true, false}, {3, 2, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    camera.reset();
    grabber = std::make_unique<QvGrabber>();
    nvi::EmuOptions options;
    options.identity.versionMajor = c.major;
    options.identity.versionMinor = c.minor;
    // Each case gets an interface of its own, with the last number running from 10 to 13.
    const std::string address = "127.0.115." + std::to_string(10 + n++);
    Connect(address.c_str(), options);
    const QvChannel channel0(0, "");
    // Both settings are switched on in the grabber before the page exists, so that finding them
    // off later can only come from the apply.
    grabber->SetGPIOTrigger(true, channel0);
    grabber->SetAutoInternalRetrigger(true, channel0);
    Make(DialogLimits(true, false, false));
    OwnedSheet sheet;
    camera->AddPropertyPage(&sheet);
    auto* page = dynamic_cast<QvGrabberPage*>(sheet.GetPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_gpioTriggerAvailable != 0, c.gpio) << int(c.major) << "." << int(c.minor);
    EXPECT_EQ(page->m_retriggerAvailable != 0, c.retrigger) << int(c.major) << "." << int(c.minor);
    EXPECT_EQ(page->Slot(0).gpioTriggerable != 0, c.gpio);
    // An unavailable setting is applied as false.
    EXPECT_EQ(camera->OnApply(page), 0u);
    // With firmware 1.6 both read false although they were set to true above; with 3.2 both stay
    // true.
    EXPECT_EQ(grabber->GetGPIOTrigger(channel0), c.gpio);
    EXPECT_EQ(grabber->GetAutoInternalRetrigger(channel0), c.retrigger);
  }
}

TEST_F(DialogTest, AMulticastSlaveShowsItsIoPagesButAppliesNothing) {
  // The device refuses a slave's reads of its function select, which would
  // end the pages there: a device without it.
  nvi::EmuOptions options;
  options.connectInfo = kConnectInfoValid | 2 | 1 << 4 | 1 << 8 | 1 << 12 | 1 << 16;
  ConnectSlave("127.0.115.20", 71, options);
  Make(DialogLimits(false, false, true));
  OwnedSheet sheet;
  // Making the pages succeeds on a slave; only applying them has no effect.
  ASSERT_EQ(camera->AddPropertyPage(&sheet), 0u) << Message(*camera);
  Captions captions;
  for (int i = 0; i < sheet.GetPageCount(); ++i) captions.push_back(sheet.GetPage(i)->GetCaption());
  EXPECT_EQ(captions, (Captions{"Rescaler", "Delayer", "Counter", "Debouncers", "Timestamp", "GPIO Look-up Table",
                                "Pulse Generator"}));
  const size_t writes = emulator->RegisterWrites().size();
  // Each apply reports success and not an error, so the unchanged write count below is what shows
  // that nothing was sent.
  for (int i = 0; i < sheet.GetPageCount(); ++i) EXPECT_EQ(camera->OnApply(sheet.GetPage(i)), 0u) << captions[i];
  EXPECT_EQ(emulator->RegisterWrites().size(), writes);
}

TEST_F(DialogTest, IoPagesWriteTheirBlocksInOrderAndStopAtADeviceFailure) {
  Connect("127.0.115.21");
  Make(DialogLimits(false, false, true));
  OwnedSheet sheet;
  camera->AddPropertyPage(&sheet);
  auto* page = dynamic_cast<QvPulseGeneratorPage*>(sheet.GetPage(sheet.GetPageCount() - 1));
  ASSERT_NE(page, nullptr);
  // Every field is nonzero so that its place in the register words checked below can be seen.
  page->Records()[0] = PulseGeneratorRecord{5, 6, 1, 1, 2};
  page->Records()[1] = PulseGeneratorRecord{7, 8, 0, 0, 4};
  emulator->ErrorRegister(0x28);  // generator 1's timing is refused
  // Marks where the apply's own writes begin; what came before is cut off when made is filled.
  const size_t before = emulator->RegisterWrites().size();
  const uint32_t result = camera->OnApply(page);
  EXPECT_NE(result, 0u);
  EXPECT_EQ(camera->GetErrorInfo(nullptr), result);
  const auto writes = emulator->RegisterWrites();
  std::vector<std::pair<uint32_t, uint32_t>> made(writes.begin() + static_cast<long>(before), writes.end());
  // Generator 0 (timing, control), then the refused timing of generator 1.
  ASSERT_EQ(made.size(), 3u);
  // The width takes the upper half and the delay the lower one: 6 << 16 | 5 is 0x60005.
  EXPECT_EQ(made[0], (std::pair<uint32_t, uint32_t>{0x20, 6u << 16 | 5}));
  // The record's last field, 2, starts at bit 18, so the whole word is 0x90001.
  EXPECT_EQ(made[1], (std::pair<uint32_t, uint32_t>{0x24, 2u << 18 | 1u << 16 | 1}));
  EXPECT_EQ(made[2].first, 0x28u);
}

// The camera keeps the page's program only when the device took both the
// input selections and the program.
TEST_F(DialogTest, TheLookUpTableTextChangesOnlyAfterBothWrites) {
  Connect("127.0.115.31");
  Make(DialogLimits(false, false, true));
  // Gives the camera a known program, so that both an unwanted change and the final one can be
  // told apart from it.
  camera->SetParameter("look_up_table", std::string("Q0=I0"));
  OwnedSheet sheet;
  camera->AddPropertyPage(&sheet);
  QvGPIOLookUp* page = nullptr;
  for (int i = 0; i < sheet.GetPageCount() && page == nullptr; ++i) page = dynamic_cast<QvGPIOLookUp*>(sheet.GetPage(i));
  ASSERT_NE(page, nullptr);
  for (int32_t& source : page->m_selected) source = 0;
  page->m_program = "Q0=I1";
  // Asks the camera afresh at each call, since the text is compared after every apply.
  const auto program = [&] {
    std::string text;
    camera->GetParameter("look_up_table", text);
    return text;
  };
  // The second round is the harder one: the input selections are accepted, and the text must still
  // stay as it was when only the program is refused.
  for (uint32_t refused : {0x78u, 0x74u}) {  // the input selections, the program
    emulator->ErrorRegister(refused, 1);
    const uint32_t result = camera->OnApply(page);
    EXPECT_NE(result, 0u) << std::hex << refused;
    EXPECT_EQ(camera->GetErrorInfo(nullptr), result);
    EXPECT_EQ(program(), "Q0=I0") << std::hex << refused;
    // The device may no longer be connected after a refused write, and the next apply needs it, so
    // the connection is made again.
    if (!grabber->GetDevice().IsConnected()) {
      ASSERT_EQ(grabber->GetDevice().Connect(Config("127.0.115.31"), 0), 0u);
    }
  }
  // The same page goes through once nothing is refused, so the earlier failures did not use up or
  // alter its values.
  EXPECT_EQ(camera->OnApply(page), 0u) << Message(*camera);
  EXPECT_EQ(program(), "Q0=I1");
}

TEST_F(DialogTest, AnImageApplyStopsAtTheFirstFailingSetter) {
  Connect("127.0.115.22");
  Make(DialogLimits(false, true, false));
  OwnedSheet sheet;
  camera->AddPropertyPage(&sheet);
  auto* page = dynamic_cast<QvImagePage*>(sheet.GetPage(0));
  ASSERT_NE(page, nullptr);
  // 642 leaves 2 when divided by 4. The height of 100 is valid, and serves to show whether the
  // apply went on after the width failed.
  page->m_width.value = 642;  // not a multiple of 4
  page->m_height.value = 100;
  EXPECT_EQ(camera->OnApply(page), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Image Width must be a multiple of 4");
  uint16_t width = 0, height = 0;
  camera->GetSizeX(width);
  camera->GetSizeY(height);
  EXPECT_EQ(width, 640);
  // Still the old height: the width is set first, and its failure kept the valid 100 from being
  // tried.
  EXPECT_EQ(height, 480);
  // 644 is 4 * 161, so the same page now applies in full, including the height.
  page->m_width.value = 644;
  EXPECT_EQ(camera->OnApply(page), 0u);
  camera->GetSizeY(height);
  EXPECT_EQ(height, 100);
}

// Ranges that let a divisor through as 0 give no division by zero.
TEST(ImageGeometry, ZeroDivisorsCountAsOne) {
  // The check works on the page's own values, so no camera is needed here.
  QvImagePage page(nullptr);
  page.m_width = {1000, 0, 4096};
  page.m_binningX = {0, 0, 4};
  page.m_decimationX = {0, 0, 4};
  page.m_decimationBlockX = 0;
  EXPECT_FALSE(page.CheckGeometry().has_value());
  // 1000 passed as a multiple of 4, while 1002 leaves 2. Zero divisors therefore do not switch the
  // check off; they only drop out of it.
  page.m_width.value = 1002;
  // Must stop the test when there is no problem to report, because the next line dereferences the
  // result.
  ASSERT_TRUE(page.CheckGeometry().has_value());
  EXPECT_EQ(page.CheckGeometry()->focus, QvImagePage::IDC_WIDTH);
}

TEST_F(DialogTest, ThePropertiesPagePushesOnApplyButNotOnOk) {
  Connect("127.0.115.23");
  Make(DialogLimits(false, false, false));
  camera->SetSerialFreeForm(false);
  // Changes only the camera's stored offset; the grabber keeps its own until the camera pushes its
  // settings.
  camera->SetOffsetX(8);
  const uint16_t before = grabber->GetOffsetX();
  // If the grabber already held 8, the two applies below could not be told apart.
  ASSERT_NE(before, 8);
  std::vector<uint16_t> offsets;
  script = [&](QvPropertySheet& sheet) {
    // The page groups are off and the terminal page is too, so the properties page is the only
    // one, at index 0.
    QvPropertyPage* page = sheet.GetPage(0);
    // The same page is applied twice, first as part of OK and then by the Apply button; this flag
    // on the sheet is the only difference.
    sheet.SetApplyByOK(true);
    EXPECT_EQ(camera->OnApply(page), 0u);
    offsets.push_back(grabber->GetOffsetX());
    sheet.SetApplyByOK(false);
    EXPECT_EQ(camera->OnApply(page), 0u);
    offsets.push_back(grabber->GetOffsetX());
    return 2u;
  };
  camera->ShowDialog(nullptr);
  // The first apply left the grabber's offset alone and the second one brought it to 8.
  EXPECT_EQ(offsets, (std::vector<uint16_t>{before, 8}));
}

TEST_F(DialogTest, OkKeepsThePageLeftAsTheFirstPageAndCloseKeepsThePreviousOne) {
  Connect("127.0.115.24");
  Make(DialogLimits(true, true, false));
  camera->SetSerialFreeForm(false);
  // The first run opens on the image page.
  script = [](QvPropertySheet& sheet) {
    // The sheet holds the grabber, image and properties pages, so index 2 is the properties page.
    sheet.SetLastActivePage(2);
    return 2u;
  };
  EXPECT_EQ(camera->ShowDialog(nullptr), QV_RESULT_ABORTED);
  EXPECT_EQ(runs.back().startPage, 1);
  // The run was closed without OK, so the page it was left on is dropped and the index stays at 1.
  EXPECT_EQ(camera->FirstPageIndex(), 1);
  script = [](QvPropertySheet& sheet) {
    sheet.SetLastActivePage(2);
    // 1 stands for OK, which is what makes the camera remember page 2.
    return 1u;
  };
  EXPECT_EQ(camera->ShowDialog(nullptr), QV_RESULT_OK);
  EXPECT_EQ(camera->FirstPageIndex(), 2);
  // Without a script the run ends as closed, and the sheet still opens on the page kept from the
  // OK before.
  script = nullptr;
  camera->ShowDialog(nullptr);
  EXPECT_EQ(runs.back().startPage, 2);
  // Without a window to show, the sheet is not run: 1.
  SetCameraDialogEntries(nullptr, nullptr);
  EXPECT_EQ(camera->ShowDialog(nullptr), QV_RESULT_ABORTED);
}

}  // namespace
