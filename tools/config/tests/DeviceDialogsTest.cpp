// The multicasting and serial port dialogs offscreen, opened from the Device
// page; the serial bridge against the emulated camera behind the emulated
// interface's first UART, reached through a pseudo-terminal named as COM 16.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>

#include "EmuCamera.h"
#include "EmuCameraClock.h"
#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "EmuSerial.h"
#include "IPAddressEdit.h"
#include "MessageBoxStyle.h"
#include "QvDeviceDlg.h"
#include "QvGrabber.h"
#include "QvMulticastingDialog.h"
#include "QvSerialConfigDialog.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using namespace qv::ui::testing;
using qv::ui::MessageBoxStyle;
using tavrel::testing::TavrelTest;

constexpr const char* kCameraType = "Standard CameraLink Camera";

// The controls carry decimal ids as object names, so the tests look them up as "1027" or "1068". A
// dialog runs inside the click that opens it, which is why each test hands its checks to OnModal
// before that Press; the handler must also press "1" (OK) or "2" (Cancel), or the click would not
// return.
struct DeviceDialogs : TavrelTest {
  // The emulator has to answer before the page is shown, because showing the page with an entry
  // connects to its address.
  void Open(const char* address) {
    StartEmulator(address);
    Start();
    AddEntry("Bench", address, kCameraType);
    Show();
  }
  QvDeviceDlg& Page() const { return *app->GetPages().device; }
  QWidget* Form() const { return app->GetPages().device; }
  static bool Enabled(QDialog& d, const char* name) { return FindAs<QWidget>(&d, QString::fromLatin1(name))->isEnabled(); }
  static bool Checked(QDialog& d, const char* name) {
    return FindAs<QCheckBox>(&d, QString::fromLatin1(name))->isChecked();
  }
};

TEST_F(DeviceDialogs, MulticastingStartsOnItsDefaultGroupWhenTheEntryHasNone) {
  Open("127.0.152.20");
  OnModal(QStringLiteral("QvMulticastingDialog"), [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Multicasting"));
    EXPECT_EQ(Text(&d, "1027"), QStringLiteral("224.64.16.1"));
    EXPECT_FALSE(Checked(d, "1028"));
    EXPECT_FALSE(Checked(d, "1029"));
    EXPECT_FALSE(Checked(d, "1128"));
    EXPECT_FALSE(Enabled(d, "1027"));
    EXPECT_FALSE(Enabled(d, "1029"));
    EXPECT_FALSE(Enabled(d, "1128"));
    // The help is asked for on a control that is disabled at this point, and the call must still
    // arrive.
    WhatsThis(&d, QStringLiteral("1029"));
    EXPECT_FALSE(Screenshot(&d, QStringLiteral("tavrel_multicasting")).isEmpty());
    Press(&d, QStringLiteral("2"));
  });
  Press(Form(), QStringLiteral("1026"));
  // Stops the test here when no help call came, since back() on an empty list is undefined.
  ASSERT_FALSE(ui.HelpCalls().empty());
  EXPECT_EQ(ui.HelpCalls().back().id, 0x808B0405u);
  EXPECT_EQ(ui.HelpCalls().back().command, qv::ui::UiServices::HELP_CONTEXTPOPUP);
  EXPECT_FALSE(Page().m_modified);
}

TEST_F(DeviceDialogs, MulticastingShowsTheGroupIn224Dot64AndReturnsWhatWasChosen) {
  // The group's last field (30) gives the data port the Apply binds: when
  // another run beside this one holds that group, one of 31 to 60.
  const std::string last = TestLoopbackAddress::Own("224.64.20.30", "224.64.20.", 31, 60).substr(10);
  const auto group = [&](const char* first) { return std::string(first) + last; };
  Open("127.0.152.21");
  Page().m_multicastEnabled = true;
  Page().m_multicastMaster = true;
  Page().m_multicastNoJoin = true;
  Page().m_multicastAddress = "[" + group("239.1.20.") + "]";
  OnModal(QStringLiteral("QvMulticastingDialog"), [&](QDialog& d) {
    EXPECT_EQ(Text(&d, "1027"), QString::fromStdString(group("224.64.20.")));
    EXPECT_TRUE(Enabled(d, "1128"));
    // Unchecking master disables "Do not join group" but keeps its check.
    Press(&d, QStringLiteral("1029"));
    EXPECT_FALSE(Enabled(d, "1128"));
    EXPECT_TRUE(Checked(d, "1128"));
    Press(&d, QStringLiteral("1"));
  });
  Press(Form(), QStringLiteral("1026"));
  // OK writes the converted group back although the address itself was not edited. The no-join
  // choice survives as true even with master off.
  EXPECT_EQ(Page().m_multicastAddress, "[" + group("224.64.20.") + "]");
  EXPECT_TRUE(Page().m_multicastEnabled);
  EXPECT_FALSE(Page().m_multicastMaster);
  EXPECT_TRUE(Page().m_multicastNoJoin);
  EXPECT_TRUE(Page().m_modified);
  // A blank third field reads 0.
  OnModal(QStringLiteral("QvMulticastingDialog"), [](QDialog& d) {
    FindAs<qv::ui::IPAddressEdit>(&d, QStringLiteral("1027"))->FieldEdit(2)->clear();
    Press(&d, QStringLiteral("1"));
  });
  Press(Form(), QStringLiteral("1026"));
  EXPECT_EQ(Page().m_multicastAddress, "[" + group("224.64.0.") + "]");
  // Numbers are taken modulo 256.
  Page().m_multicastAddress = "[" + group("224.64.276.") + "]";
  OnModal(QStringLiteral("QvMulticastingDialog"), [&](QDialog& d) {
    // 276 modulo 256 is 20. The dialog is then cancelled, so the page keeps the text with 276 in
    // it.
    EXPECT_EQ(Text(&d, "1027"), QString::fromStdString(group("224.64.20.")));
    Press(&d, QStringLiteral("2"));
  });
  Press(Form(), QStringLiteral("1026"));
  // Applied: the entry keeps enabled, master and the group.
  Press(&app->m_sheet, QStringLiteral("ID_APPLY_NOW"));
  // Both start as the opposite of what is expected, so a GetMulticast that left them untouched
  // would fail the checks.
  bool enabled = false, master = true;
  app->m_config.GetMulticast(&enabled, &master);
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(master);
  char chosen[64] = {};
  app->m_config.GetMulticastAddress(chosen, sizeof chosen);
  // The reduction to 20 happened only in the cancelled dialog; Apply stores the page's text as it
  // stands, with 276.
  EXPECT_EQ(std::string(chosen), "[" + group("224.64.276.") + "]");
}

TEST_F(DeviceDialogs, AnEntryWhoseGroupIsNotFourNumbersIsReportedAndNoDialogOpens) {
  Open("127.0.152.22");
  Page().m_multicastEnabled = true;
  Page().m_multicastAddress = "[224.64]";
  // No OnModal handler is set, as the message box takes the dialog's place. The text has two
  // numbers where four are needed, and it stays on the page unchanged.
  ExpectBox(QStringLiteral("Invalid multicasting address in QvConfig"), MessageBoxStyle::IDOK);
  Press(Form(), QStringLiteral("1026"));
  EXPECT_EQ(Page().m_multicastAddress, "[224.64]");
}

TEST(SerialLineSettings, TheLineSettingsText) {
  QvSerialConfigDialog dialog;
  EXPECT_EQ(dialog.LineSettings(), "8N1-9600");
  // The text is built from the indexes as data bits, parity letter, stop bits, a dash and the baud
  // rate. Here bits 0 gives 7, parity 2 gives E, stop 1 gives 2 and baud 6 gives 115200.
  dialog.m_baudIndex = 6;
  dialog.m_parityIndex = 2;
  dialog.m_bitsIndex = 0;
  dialog.m_stopIndex = 1;
  EXPECT_EQ(dialog.LineSettings(), "7E2-115200");
  // Indexes past the end of their lists fall back to the defaults 9600, N and 8. The stop index is
  // still 1 from above, hence 8N2 and not 8N1.
  dialog.m_baudIndex = 9;
  dialog.m_parityIndex = 5;
  dialog.m_bitsIndex = 3;
  EXPECT_EQ(dialog.LineSettings(), "8N2-9600");
  dialog.m_parityIndex = 1;
  EXPECT_EQ(dialog.GetParity(), 'O');
}

// The bridge on COM 16, a pseudo-terminal whose far end the test holds, to
// the emulated camera behind the interface's first UART.
struct SerialBridge : DeviceDialogs {
  // The application goes first, so that the bridge no longer uses the terminal when its
  // descriptors are closed. The serial object was built on the emulator and is released before the
  // base fixture's own teardown.
  void TearDown() override {
    app.reset();
    serial.reset();
    ::unsetenv("QV_COM16");
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
    DeviceDialogs::TearDown();
  }
  // Collects what arrives at the far end until count bytes are there or five seconds have passed.
  // After a timeout the result is short, and it can be longer than count because one read takes up
  // to 256 bytes.
  std::string ReadMaster(size_t count) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.size() < count && std::chrono::steady_clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      // Waiting in slices of 20 ms brings the loop back to its deadline even when nothing arrives.
      if (::poll(&p, 1, 20) <= 0) continue;
      char b[256];
      const ssize_t n = ::read(master, b, sizeof b);
      if (n > 0) out.append(b, static_cast<size_t>(n));
    }
    return out;
  }
  int master = -1;
  // Stays open in the test, so the master end does not see a hangup when the bridge closes its own
  // descriptor. -1 marks an end that was not opened.
  int slave = -1;
  std::unique_ptr<nvi::EmuSerial> serial;
};

TEST_F(SerialBridge, TheDialogsSettingsStartTheBridgeAndASecondClickStopsIt) {
  char name[256] = {};
  // openpty writes the path of the slave end into name; the variable that stands for COM 16 must
  // hold it before the bridge is started.
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ::setenv("QV_COM16", name, 1);
  StartEmulator("127.0.152.23");
  serial = std::make_unique<nvi::EmuSerial>(*emulator);
  auto camera = std::make_shared<nvi::EmuCamera>(
      *nvi::EmuCameraModel::Find("2"), std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
  nvi::EmuCameraUart::Attach(*serial, camera);
  Start();
  AddEntry("Bench", "127.0.152.23", kCameraType);
  Show();
  ASSERT_TRUE(app->m_grabber->IsConnected());
  OnModal(QStringLiteral("QvSerialConfigDialog"), [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Serial Port Configuration"));
    EXPECT_EQ(Text(&d, "1103"), QStringLiteral("9600"));
    EXPECT_EQ(Text(&d, "1104"), QStringLiteral("None"));
    EXPECT_EQ(Text(&d, "1105"), QStringLiteral("8"));
    EXPECT_EQ(Text(&d, "1106"), QStringLiteral("1"));
    EXPECT_EQ(Text(&d, "1069"), QStringLiteral("COM 1"));
    EXPECT_EQ(FindAs<QComboBox>(&d, QStringLiteral("1069"))->count(), 16);
    ASSERT_TRUE(Select(&d, QStringLiteral("1103"), QStringLiteral("115200")));
    ASSERT_TRUE(Select(&d, QStringLiteral("1104"), QStringLiteral("Even")));
    ASSERT_TRUE(Select(&d, QStringLiteral("1105"), QStringLiteral("7")));
    ASSERT_TRUE(Select(&d, QStringLiteral("1106"), QStringLiteral("2")));
    ASSERT_TRUE(Select(&d, QStringLiteral("1069"), QStringLiteral("COM 16")));
    EXPECT_FALSE(Screenshot(&d, QStringLiteral("tavrel_serial_port")).isEmpty());
    Press(&d, QStringLiteral("1"));
  });
  Press(Form(), QStringLiteral("1068"));
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ui.Boxes().empty()) << ui.BoxTexts().front().toStdString();
  QvDevice& device = app->m_grabber->GetDevice();
  ASSERT_TRUE(device.IsSystemSerialPortEnabled());
  EXPECT_EQ(Text(Form(), "1068"), QStringLiteral("Disable Serial Port Link"));
  // ":v" at the far end of COM 16 reaches the camera; its version comes back.
  ASSERT_EQ(::write(master, ":v", 2), 2);
  // The expected answer is exactly 34 characters long, so the read ends as soon as it is complete
  // instead of waiting for the timeout.
  EXPECT_EQ(ReadMaster(34), "V123453000-B1.21-V1.89-F2.70--1.78");
  // A second click stops the bridge without the dialog.
  Press(Form(), QStringLiteral("1068"));
  EXPECT_FALSE(device.IsSystemSerialPortEnabled());
  EXPECT_EQ(Text(Form(), "1068"), QStringLiteral("Enable Serial Port Link..."));
}

}  // namespace
