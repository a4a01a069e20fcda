// The GPIO pages and the serial terminal offscreen through ShowDialog, on
// emulated interfaces (127.0.118.x and 127.0.120.x): the program edit, the
// function lists of a module, the control bits on the device, and the
// terminal on the emulated UART.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "ComTestEquipment.h"
#include "EmuIo.h"
#include "EmuSerial.h"
#include "MessageBoxStyle.h"
#include "SheetTestSupport.h"

namespace {

using namespace qv::ui::testing;
using Bytes = std::vector<uint8_t>;

// Operates the GPIO pages and the serial terminal on emulated devices and compares what the
// controls show with what reaches the device. Two fixtures prepare the camera: one chooses the
// module and connect information, the other attaches a scripted peer to the emulated UART. The
// handlers registered with OnModal do their work while ShowDialog blocks. Some effects are checked
// during the dialog, because control bits and serial bytes go out at once, and others after OK.
// Tests that redirect the broadcast target set it back at the end.
struct GpioPages : SheetTest {
  // The module and connect information belong to the emulated device's options, so they are
  // settled before connecting. Only the third limit flag is set and the serial page is off, which
  // leaves the GPIO pages to test.
  void Open(const char* address, uint8_t module = 4, uint32_t connectInfo = 0) {
    nvi::EmuOptions options;
    options.identity.moduleId = module;
    options.connectInfo = connectInfo;
    Connect(address, options);
    Make(DialogLimits(false, false, true)).SetSerialFreeForm(false);
  }
};

TEST_F(GpioPages, TheProgramShowsItsLinesAndAnInvalidOneKeepsThePage) {
  Open("127.0.118.1");
  camera->SetParameter("look_up_table", std::string("Q0=I0\nQ1=I1"));
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("GPIO Look-up Table"));
    auto* program = FindAs<QPlainTextEdit>(page, QStringLiteral("1037"));
    EXPECT_EQ(program->blockCount(), 2);
    // Without "gpio.xml": the built-in entries, on the device's sources.
    EXPECT_EQ(Text(page, QStringLiteral("1039")), QStringLiteral("GPIO Input 0"));
    EXPECT_EQ(Text(page, QStringLiteral("1045")), QStringLiteral("Pulse Generator 1 Output"));
    Screenshot(&dialog, QStringLiteral("gpio-look-up-table"));
    // The unclosed parenthesis makes the program invalid. The sheet has to stay open with the text
    // exactly as typed, so the user can correct it.
    program->setPlainText(QStringLiteral("Q0=(I0"));
    // Registered before the press, because the message box appears while the press is still being
    // handled.
    ExpectBox(QStringLiteral("Invalid Look-Up table program!"), 1);
    Press(&dialog, QStringLiteral("IDOK"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(program->toPlainText(), QStringLiteral("Q0=(I0"));
    program->setPlainText(QStringLiteral("Q0=I1\nQ1=I0"));
    Press(&dialog, QStringLiteral("IDOK"));
  });
  EXPECT_EQ(camera->ShowDialog(nullptr), 0u);
  std::string program;
  camera->GetParameter("look_up_table", program);
  // The edit held a bare line feed between the lines; the stored parameter has a carriage return
  // and line feed.
  EXPECT_EQ(program, "Q0=I1\r\nQ1=I0");
  EXPECT_TRUE(io->LutComplete());
}

TEST_F(GpioPages, ModuleTwoOffersFourPinsAndNoLineFunctions) {
  Open("127.0.118.2", 2);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("GPIO Function Select"));
    EXPECT_EQ(FindAs<QComboBox>(page, QStringLiteral("1153"))->count(), 4);
    EXPECT_EQ(FindAs<QComboBox>(page, QStringLiteral("1058"))->itemText(1),
              QStringLiteral("As an output to Q0 in Look-up Table"));
    // With module 2 the line list and its function list are present but disabled, while the pin
    // list has only 0 to 3.
    EXPECT_FALSE(Enabled(page, "1154"));
    EXPECT_FALSE(Enabled(page, "1067"));
    Choose(page, "1153", QStringLiteral("3"));
    Choose(page, "1058", QStringLiteral("As an output to Q0 in Look-up Table"));
    Screenshot(&dialog, QStringLiteral("gpio-function-select"));
    Press(&dialog, QStringLiteral("IDOK"));
  });
  EXPECT_EQ(camera->ShowDialog(nullptr), 0u);
  // The second entry of the function list has value 1, and pin 3 starts at bit 2 * 3 = 6, so the
  // register holds 0x40 and the other pins stay 0.
  EXPECT_EQ(emulator->PeekRegister(0x70), 1u << 6);  // pin 3's selector in bits 6-7
}

TEST_F(GpioPages, OtherModulesOfferTwelvePinsAndTheLineFunctions) {
  // The shift binds tighter than the bitwise or, so the value passed is 0x80800000.
  Open("127.0.118.4", 4, 0x80000000u | 1u << 23);  // function select
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("GPIO Function Select"));
    auto* pins = FindAs<QComboBox>(page, QStringLiteral("1153"));
    EXPECT_EQ(pins->count(), 12);
    EXPECT_EQ(pins->itemText(11), QStringLiteral("11"));
    EXPECT_EQ(FindAs<QComboBox>(page, QStringLiteral("1058"))->count(), 4);
    EXPECT_EQ(FindAs<QComboBox>(page, QStringLiteral("1058"))->itemText(3), QStringLiteral("3"));
    // Lines are numbered from 1, so index 3 shows "4", whereas pins count from 0.
    EXPECT_EQ(FindAs<QComboBox>(page, QStringLiteral("1154"))->itemText(3), QStringLiteral("4"));
    EXPECT_TRUE(Enabled(page, "1154"));
    EXPECT_TRUE(Enabled(page, "1067"));
    Choose(page, "1153", QStringLiteral("11"));
    Choose(page, "1058", QStringLiteral("3"));
    Choose(page, "1154", QStringLiteral("4"));
    Choose(page, "1067", QStringLiteral("2"));
    // Another pin shows its own function.
    Choose(page, "1153", QStringLiteral("0"));
    // Pin 0 still shows its own value, and pin 11's choice is not lost by the switch: the register
    // checked after OK contains it.
    EXPECT_EQ(Text(page, QStringLiteral("1058")), QStringLiteral("0"));
    Press(&dialog, QStringLiteral("IDOK"));
  });
  EXPECT_EQ(camera->ShowDialog(nullptr), 0u);
  // Two bits a selector: pin 11 in bits 22-23, line 4 (selector 15) in 30-31.
  EXPECT_EQ(emulator->PeekRegister(0x70), 3u << 22 | 2u << 30);
}

TEST_F(GpioPages, ControlBitsAreWrittenAtOnceAndInputsShownWhileActive) {
  Open("127.0.118.3");
  in_addr target{};
  ::inet_pton(AF_INET, Own("127.0.118.3").c_str(), &target);
  // Broadcasts now go to the emulated device itself, so a write with the Broadcast box set can be
  // seen there. The setting is global to the process and takes the address in network byte order.
  QvComSetBroadcastTarget(target.s_addr);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("GPIO Control Bits"));
    EXPECT_TRUE(Enabled(page, "1110"));
    EXPECT_FALSE(Enabled(page, "1123"));
    Click(page, "1154");  // Broadcast
    Click(page, "1109");  // bit 2
    EXPECT_TRUE(WaitUntil([&] { return io->GpioControlBits() == 4; }, 3000));
    // Setting bit n writes 1 << (n + 16), so bit 2 gives 0x00040000; the lower half of the word is
    // for clearing. The history is searched because the write is a command, while the control bits
    // show only its outcome.
    bool written = false;
    for (const auto& w : emulator->RegisterWrites())
      written = written || w == std::pair<uint32_t, uint32_t>{0x64, 0x00040000};
    EXPECT_TRUE(written);
    // 0x0005 sets inputs 0 and 2, which are boxes 1075 and 1077. Input 1, box 1076, must stay
    // clear.
    io->SetGpioInputs(0x0005);
    EXPECT_TRUE(
        WaitUntil([&] { return Checked(page, "1075") && Checked(page, "1077") && Checked(page, "1093"); }, 3000));
    EXPECT_FALSE(Checked(page, "1076"));
    Screenshot(&dialog, QStringLiteral("gpio-control-bits"));
    Click(page, "1109");  // cleared again
    EXPECT_TRUE(WaitUntil([&] { return io->GpioControlBits() == 0; }, 3000));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
  // Restores the default for later tests in the same process. The constant has all bits set, so it
  // needs no byte order conversion.
  QvComSetBroadcastTarget(INADDR_BROADCAST);
}

// "Broadcast" decides where a click's write goes: with the broadcast target
// on a bystander, a plain write reaches the device only, a broadcast the
// bystander only (its answer comes from another address and is not taken,
// so the write ends unanswered and the device's links are closed: last).
TEST_F(GpioPages, BroadcastWritesGoToTheBroadcastTargetAndPlainOnesToTheDevice) {
  Open("127.0.118.6");
  nvi::EmuOptions other;
  other.address = Own("127.0.118.7");
  // A second emulated device at its own address, which the camera never connects to. It makes the
  // path of a broadcast distinguishable from that of a plain write.
  nvi::EmuDevice bystander(other);
  std::string error;
  ASSERT_TRUE(bystander.Start(&error)) << error;
  in_addr target{};
  ::inet_pton(AF_INET, other.address.c_str(), &target);
  QvComSetBroadcastTarget(target.s_addr);
  // Tells whether a device received this exact value at register 0x64. It reads the whole write
  // history, so a write is found however long ago it arrived.
  const auto wrote = [](const nvi::EmuDevice& device, uint32_t value) {
    for (const auto& w : device.RegisterWrites())
      if (w == std::pair<uint32_t, uint32_t>{0x64, value}) return true;
    return false;
  };
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("GPIO Control Bits"));
    Click(page, "1108");  // bit 1 set, plain
    EXPECT_TRUE(WaitUntil([&] { return wrote(*emulator, 0x00020000); }, 3000));
    Click(page, "1154");  // Broadcast
    // Clearing bit 1 uses the lower half of the word, 1 << 1 = 0x00000002; setting it above used 1
    // << 17 = 0x00020000. The two values tell the clicks apart.
    Click(page, "1108");  // bit 1 cleared
    EXPECT_TRUE(WaitUntil([&] { return wrote(bystander, 0x00000002); }, 3000));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
  QvComSetBroadcastTarget(INADDR_BROADCAST);
  // The negative checks come after the dialog has closed, so they cover everything both clicks
  // sent.
  EXPECT_FALSE(wrote(bystander, 0x00020000));
  EXPECT_FALSE(wrote(*emulator, 0x00000002));
}

// The inputs are shown only while the page is active; the write boxes start
// as the device's control bits.
TEST_F(GpioPages, TheControlBitsAreReadAtStartAndPolledOnlyWhileActive) {
  Open("127.0.118.5");
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("GPIO Control Bits"));
    EXPECT_FALSE(Checked(page, "1110"));
    Click(page, "1110");  // bit 3
    EXPECT_TRUE(WaitUntil([&] { return io->GpioControlBits() == 8; }, 3000));
    ShowPage(dialog, QStringLiteral("GPIO Look-up Table"));
    io->SetGpioInputs(0x0002);
    // That something does not happen cannot be awaited with a condition, so the test lets a fixed
    // time pass. qWait keeps processing events, which gives a poll that was still running the
    // chance to check the box.
    QTest::qWait(600);
    EXPECT_FALSE(Checked(page, "1076"));
    ShowPage(dialog, QStringLiteral("GPIO Control Bits"));
    // The input was changed while the page was hidden, and it shows up once the page is active
    // again.
    EXPECT_TRUE(WaitUntil([&] { return Checked(page, "1076"); }, 3000));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("GPIO Control Bits"));
    // Bit 3 survived although the first sheet was cancelled: the click had already written it, and
    // Cancel does not take it back. The new sheet reads it from the device.
    EXPECT_TRUE(Checked(page, "1110"));
    EXPECT_FALSE(Checked(page, "1109"));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

// Puts a scripted peer behind UART 0 of the emulated device, so a test can read what the terminal
// sent and have chosen bytes answered. The serial page is left on, unlike in the GPIO fixture.
struct Terminal : SheetTest {
  void Open(const char* address) {
    Connect(address);
    // The serial emulation is built on the emulator that Connect has just created, so it cannot
    // come earlier.
    serial = std::make_unique<nvi::EmuSerial>(*emulator);
    peer = std::make_shared<nvi::EmuScriptedPeer>();
    serial->AttachPeer(0, peer);
    Make(DialogLimits(false, false, false));
  }
  void TearDown() override {
    // Torn down in reverse order of use: the camera first, then the serial emulation that refers
    // to the emulator, and then what the base fixture holds.
    camera.reset();
    serial.reset();
    SheetTest::TearDown();
  }
  // Accumulates over the whole test and is not reset by a send, so callers compare the full
  // history or remember the size before a send.
  Bytes Sent() const { return serial->Transmitted(0); }
  // Sends the text with the boxes given, in ASCII or hexadecimal.
  static void SendText(QWidget* page, const QString& text) {
    SetText(page, QStringLiteral("1083"), text);
    Click(page, "1022");
  }
  std::unique_ptr<nvi::EmuSerial> serial;
  std::shared_ptr<nvi::EmuScriptedPeer> peer;
};

TEST_F(Terminal, AsciiSendsWithWhatIsAppendedAndEchoesIt) {
  Open("127.0.120.1");
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Serial Free Form"));
    Click(page, "1173");
    Click(page, "1174");
    SendText(page, QStringLiteral("AT"));
    // Box 1173 appends 0x0D and 1174 appends 0x0A. The echo below shows the text with one line
    // break, not the bytes themselves.
    EXPECT_EQ(Sent(), (Bytes{0x41, 0x54, 0x0D, 0x0A}));
    EXPECT_EQ(Text(page, QStringLiteral("1016")), QStringLiteral("> AT\n"));
    Click(page, "1175");
    SendText(page, QStringLiteral("AT"));
    // The second send adds a zero byte after the line feed, and the echo does not show it.
    EXPECT_EQ(Sent(), (Bytes{0x41, 0x54, 0x0D, 0x0A, 0x41, 0x54, 0x0D, 0x0A, 0x00}));
    EXPECT_EQ(Text(page, QStringLiteral("1016")), QStringLiteral("> AT\n> AT\n"));
    Click(page, "1175");
    Click(page, "1177");
    SetText(page, QStringLiteral("1176"), QStringLiteral("1B"));
    SendText(page, QString());
    const Bytes sent = Sent();
    ASSERT_GE(sent.size(), 3u);
    // Empty text still sends what is appended. The other character comes before the carriage
    // return and line feed.
    EXPECT_EQ(Bytes(sent.end() - 3, sent.end()), (Bytes{0x1B, 0x0D, 0x0A}));
    const size_t before = Sent().size();
    // "ZZ" is not hexadecimal. The check precedes the sending, so not even the valid text "AT"
    // goes out.
    SetText(page, QStringLiteral("1176"), QStringLiteral("ZZ"));
    ExpectBox(QStringLiteral("Invalid other character! because QV_RESULT_INVALID_ARGUMENT"), 1);
    SendText(page, QStringLiteral("AT"));
    EXPECT_EQ(Sent().size(), before);
    // With its box off, the invalid character left in the edit no longer blocks a send.
    Click(page, "1177");
    Click(page, "1174");
    SendText(page, QString());  // CR alone
    EXPECT_EQ(Sent().back(), 0x0D);
    Screenshot(&dialog, QStringLiteral("serial-free-form"));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

TEST_F(Terminal, HexadecimalSendsTwoDigitGroupsSeparatedBySingleBlanks) {
  Open("127.0.120.2");
  // Groups of two digits with one blank between them are sent. "1 2" and "0102" have no such group
  // and send nothing, "01  02" ends at the double blank after 1, and "GG 01" drops the bad group
  // but still sends 1.
  struct Case {
    const char* text;
    Bytes sent;
  } cases[] = {{"01 02 03", {1, 2, 3}}, {"1 2", {}}, {"0102", {}}, {"01  02", {1}}, {"GG 01", {1}}, {"", {}}};
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Serial Free Form"));
    Click(page, "1082");
    EXPECT_FALSE(Enabled(page, "1173"));
    EXPECT_FALSE(Enabled(page, "1176"));
    for (const Case& c : cases) {
      // The history grows from case to case, so only the bytes after this position belong to the
      // current one.
      const size_t before = Sent().size();
      SendText(page, QString::fromLatin1(c.text));
      const Bytes sent = Sent();
      EXPECT_EQ(Bytes(sent.begin() + static_cast<long>(before), sent.end()), c.sent) << c.text;
    }
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

TEST_F(Terminal, ThePortSettingGoesOutAtTheNextSendAndAnswersAreLogged) {
  Open("127.0.120.3");
  // Each 'Q' is answered with 06 41, which lets a test see that the terminal is still receiving.
  peer->OnBytes({'Q'}, {0x06, 0x41});
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Serial Free Form"));
    SendText(page, QStringLiteral("X"));
    EXPECT_EQ(serial->UartBaud(0), 9600u);
    // Registered from inside the sheet's handler, since the port dialog opens on top of the sheet.
    // It must be in place before the click that opens it.
    OnModal(QStringLiteral("QvFreeFormSerialDialog"), [](QDialog& config) {
      EXPECT_EQ(Text(&config, QStringLiteral("1103")), QStringLiteral("9600"));
      EXPECT_FALSE(Enabled(&config, "1105"));
      Select(&config, QStringLiteral("1103"), QStringLiteral("19200"));
      Press(&config, QStringLiteral("2"));
    });
    Click(page, "1015");
    OnModal(QStringLiteral("QvFreeFormSerialDialog"), [](QDialog& config) {
      EXPECT_EQ(Text(&config, QStringLiteral("1103")), QStringLiteral("9600"));  // Cancel kept it
      Select(&config, QStringLiteral("1103"), QStringLiteral("19200"));
      Screenshot(&config, QStringLiteral("serial-port-configuration"));
      Press(&config, QStringLiteral("1"));
    });
    Click(page, "1015");
    EXPECT_EQ(serial->UartBaud(0), 9600u);  // not before the next send
    Click(page, "1078");                    // receive as hexadecimal
    SendText(page, QStringLiteral("Q"));
    // The setting accepted earlier is applied by this send.
    EXPECT_EQ(serial->UartBaud(0), 19200u);
    // In hexadecimal mode a blank follows each received byte, hence the one at the end.
    EXPECT_TRUE(WaitUntil([&] { return Text(page, QStringLiteral("1016")).endsWith(QStringLiteral("06 41 ")); }, 3000))
        << Text(page, QStringLiteral("1016")).toStdString();
    Click(page, "1079");
    EXPECT_TRUE(Text(page, QStringLiteral("1016")).isEmpty());
    // Enter in the send text sends and keeps the sheet open, the reader
    // running.
    auto* edit = FindAs<QLineEdit>(page, QStringLiteral("1083"));
    edit->setFocus();
    edit->setText(QStringLiteral("Q"));
    // Return in a dialog normally triggers its default button, which would close the sheet; here
    // it must only send. The answer shows that reception goes on as well.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(WaitUntil([&] { return Text(page, QStringLiteral("1016")).endsWith(QStringLiteral("06 41 ")); }, 3000));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

// The byte delay goes after every byte, with the log gate held: an answer
// to the first byte is logged only after the echo of the whole send.
TEST_F(Terminal, TheByteDelayHoldsTheLogUntilTheSendHasEnded) {
  Open("127.0.120.6");
  // The answer is triggered by the first byte, so it arrives while the remaining four are still
  // being sent.
  peer->OnBytes({'A'}, {'!'});
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Serial Free Form"));
    SetText(page, QStringLiteral("1085"), QStringLiteral("100"));
    QElapsedTimer sending;
    sending.start();
    SendText(page, QStringLiteral("ABCDE"));
    // Five bytes with 100 ms after each give at least 500 ms. A delay only between bytes would
    // give 400, so the bound also covers the one after the last byte. It relies on the click
    // returning only when the send has ended.
    EXPECT_GE(sending.elapsed(), 500);
    EXPECT_EQ(Sent(), (Bytes{'A', 'B', 'C', 'D', 'E'}));
    // Nothing is appended in this test, so the echo has no line break and the answer follows it
    // directly.
    EXPECT_TRUE(WaitUntil([&] { return Text(page, QStringLiteral("1016")) == QStringLiteral("> ABCDE!"); }, 3000))
        << Text(page, QStringLiteral("1016")).toStdString();
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

// A port setting the device refused (which closes its links) is given again
// at the next send once the device is connected again; a send whose
// controls do not validate sends nothing.
TEST_F(Terminal, ARefusedPortSettingIsRetriedAndAnInvalidDelayStopsTheSend) {
  Open("127.0.120.5");
  emulator->ErrorRegister(0x48, 1);
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Serial Free Form"));
    ExpectBox(QStringLiteral("Not connected because QV_RESULT_NOT_CONNECTED"), 1);
    SendText(page, QStringLiteral("A"));
    // Counts the port settings the device took, by adding up the comparison with register 0x48.
    const auto configured = [&] {
      size_t n = 0;
      for (const auto& w : emulator->RegisterWrites()) n += w.first == 0x48;
      return n;
    };
    // The refused write is not in the device's history, so the count is still 0.
    EXPECT_EQ(configured(), 0u);
    // Only the device is connected again; the camera and the open sheet stay, and so does the
    // setting still to be sent.
    ASSERT_EQ(grabber->GetDevice().Connect(Config("127.0.120.5"), 0), 0u);
    SendText(page, QStringLiteral("B"));
    EXPECT_EQ(configured(), 1u);
    SendText(page, QStringLiteral("C"));
    // Once the device has taken the setting, further sends do not repeat it.
    EXPECT_EQ(configured(), 1u);
    const size_t before = Sent().size();
    // One above the upper limit of 10000, so validation stops the send before any byte leaves.
    SetText(page, QStringLiteral("1085"), QStringLiteral("10001"));
    ExpectBox(QStringLiteral("Enter a whole number between 0 and 10000."), 1);
    SendText(page, QStringLiteral("D"));
    EXPECT_EQ(Sent().size(), before);
    SetText(page, QStringLiteral("1085"), QStringLiteral("0"));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

TEST_F(Terminal, AMulticastSlaveCannotUseTheTerminal) {
  nvi::EmuOptions options;
  options.address = Own("127.0.120.4");
  options.interruptRepeatMs = 50;
  // Built by hand rather than with Open, because the connection needs its own multicast
  // configuration. The serial emulation and peer stay null in this test, so Sent must not be
  // called here.
  emulator = std::make_unique<nvi::EmuDevice>(options);
  std::string error;
  ASSERT_TRUE(emulator->Start(&error)) << error;
  emulator->SetResetFlag(false);
  QvConfig config = Config("127.0.120.4");
  // The group gives the port every local address binds: the one named unless
  // a run beside this one holds it.
  config.SetMulticastAddress(
      ("[" + TestLoopbackAddress::Own("239.255.120.72", "239.255.120.", 200, 254) + "]").c_str());
  config.SetMulticast(true, false);
  ASSERT_EQ(grabber->Connect(config, QvDevice::FLAG_MULTICAST_NO_DATA), 0u);
  Make(DialogLimits(false, false, false));
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Serial Free Form"));
    // The list covers the log and the byte delay as well as the send controls; the id is printed
    // to name the one that fails.
    for (const char* id : {"1081", "1082", "1015", "1083", "1022", "1173", "1174", "1175", "1177", "1176", "1077",
                           "1078", "1079", "1016", "1085"})
      EXPECT_FALSE(Enabled(page, id)) << id;
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  camera->ShowDialog(nullptr);
}

}  // namespace
