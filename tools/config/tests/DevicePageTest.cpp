// The Device page offscreen: its controls and their enabling, the packet
// size spin and the communication mode, the checks on leaving the page, the
// IP address and IP name, Add, Delete, New and Open, the question when the
// camera configuration was not saved, and Detect against the emulated
// interface on 127.0.151.x.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <fstream>

#include "ComTestEquipment.h"
#include "IPAddressEdit.h"
#include "MessageBoxStyle.h"
#include "QvDeviceDlg.h"
#include "QvGrabber.h"
#include "QvXMLDocument.h"
#include "TavrelFixture.h"
#include "UpDown.h"

namespace {

using namespace tavrel;

// The control the focus is on in its window (the window need not be active).
bool HasFocus(const QWidget* control) { return control != nullptr && control->window()->focusWidget() == control; }
using namespace qv::ui::testing;
using qv::ui::MessageBoxStyle;
using tavrel::testing::TavrelTest;

constexpr const char* kCameraType = "Standard CameraLink Camera";
constexpr const char* kNotSaved = "Camera configuration has changed, but not saved.\nContinue without saving?";

// Page() and Form() return the same object, once with its own type and once as a plain widget for
// the lookup helpers. Both go through app on every call, so they stay right in a test that
// replaces the application.
struct DevicePage : TavrelTest {
  QvDeviceDlg& Page() const { return *app->GetPages().device; }
  QWidget* Form() const { return app->GetPages().device; }
  // A user's choice in a drop-down list.
  void Choose(const char* name, const QString& item) {
    auto* combo = FindAs<QComboBox>(Form(), QString::fromLatin1(name));
    ASSERT_NE(combo, nullptr);
    // Qt sends activated only for a choice made by the user, so it is emitted by hand below to run
    // the page's handler. A failed ASSERT leaves only this method; the calling test goes on.
    ASSERT_TRUE(Select(Form(), QString::fromLatin1(name), item));
    emit combo->activated(combo->currentIndex());
  }
  bool Enabled(const char* name) { return FindAs<QWidget>(Form(), QString::fromLatin1(name))->isEnabled(); }
  // Three entries on the emulator; the last one is current.
  void ThreeEntries(const char* address) {
    // The entry names follow the indexes 0, 1 and 2 that the list shows. All three share one
    // address, so switching between them needs a single emulator.
    StartEmulator(address);
    Start();
    AddEntry("Zero", address, kCameraType);
    AddEntry("One", address, kCameraType);
    AddEntry("Two", address, kCameraType);
    Show();
  }
};

TEST_F(DevicePage, AnEmptyStartEnablesOnlyDetectAndAddAndKeepsThePageShown) {
  Start();
  Show();
  QStringList enabled;
  for (QWidget* control : Form()->findChildren<QWidget*>()) {
    // Keeps the page's own controls, which have a number as name. Labels, read-only edits and
    // widgets nested inside another control are passed over, as their state says nothing about
    // what the user can do.
    bool number = false;
    control->objectName().toInt(&number);
    if (!number || qobject_cast<QLabel*>(control) != nullptr || control->parentWidget() != Form()) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit != nullptr && edit->isReadOnly()) continue;
    if (control->isEnabled()) enabled << control->objectName();
  }
  // The names are sorted as text, which puts "1219" before "5".
  enabled.sort();
  EXPECT_EQ(enabled, (QStringList{"1219", "5"}));
  EXPECT_EQ(Text(Form(), "1107"), QStringLiteral("Not connected..."));
  EXPECT_EQ(Text(Form(), "1068"), QStringLiteral("Enable Serial Port Link..."));
  EXPECT_FALSE(app->m_sheet.MenuItem(32779)->isEnabled());
  EXPECT_FALSE(app->m_sheet.ConfigureButton()->isEnabled());
  // 65535 is the index the page holds while no entry is shown; deleting the only entry brings it
  // back.
  EXPECT_EQ(Page().m_shownIndex, 65535u);
  EXPECT_FALSE(app->m_sheet.SetActivePage(1));
  EXPECT_EQ(app->m_sheet.ActiveIndex(), 0);
  EXPECT_FALSE(Screenshot(&app->m_sheet, QStringLiteral("tavrel_device_page_empty")).isEmpty());
}

TEST_F(DevicePage, ThePacketSizeSpinAndTheCommunicationMode) {
  StartEmulator("127.0.151.1");
  Start();
  AddEntry("Spin", "127.0.151.1", kCameraType);
  Show();
  auto* spin = FindAs<qv::ui::UpDown>(Form(), QStringLiteral("1018"));
  // Both limits are multiples of 32: 16224 is 507 times 32.
  EXPECT_EQ(spin->Minimum(), 32);
  EXPECT_EQ(spin->Maximum(), 16224);
  struct Step {
    const char* text;
    int direction;
    const char* result;
  };
  // A step goes to the next multiple of 32 and not 32 further: 1000 up gives 1024, not 1032. At
  // either limit the value stays, and 0, which lies below the range, comes back to 32.
  for (const Step& s : {Step{"1000", 1, "1024"}, Step{"32", -1, "32"}, Step{"16224", 1, "16224"}, Step{"0", -1, "32"}}) {
    SetText(Form(), "1190", QString::fromLatin1(s.text));
    spin->Step(s.direction);
    EXPECT_EQ(Text(Form(), "1190"), QString::fromLatin1(s.result)) << s.text;
  }
  // The list of adapters follows the mode; the device driver has none here.
  Choose("1160", QStringLiteral("UDP over Windows Stack"));
  auto* adapters = FindAs<QComboBox>(Form(), QStringLiteral("1024"));
  // The number of adapters depends on the machine, so it is remembered for the comparison after
  // switching back and otherwise only required to be above zero.
  const int udpAdapters = adapters->count();
  EXPECT_GT(udpAdapters, 0);
  // 16256 is 508 times 32, one step above the limit. Changing the mode brings it down to 16224
  // without a message, whereas leaving the page with it is refused.
  SetText(Form(), "1190", QStringLiteral("16256"));
  Choose("1160", QStringLiteral("UDP over Device Driver"));
  EXPECT_EQ(Text(Form(), "1190"), QStringLiteral("16224"));
  EXPECT_EQ(adapters->count(), 0);
  EXPECT_TRUE(Page().m_modified);
  Choose("1160", QStringLiteral("UDP over Windows Stack"));
  EXPECT_EQ(adapters->count(), udpAdapters);
  EXPECT_EQ(adapters->currentIndex(), 0);
}

TEST_F(DevicePage, LeavingThePageChecksTheFieldsInOrder) {
  StartEmulator("127.0.151.2");
  Start();
  AddEntry("Checked", "127.0.151.2", kCameraType);
  Show();
  // What to type into which field, the message this must raise and the control that must then have
  // the focus.
  struct Case {
    const char* field;
    const char* text;
    const char* message;
    const char* focus;
  };
  // Each value breaks one rule only: 1000 is in range but no multiple of 32, while 16256 is a
  // multiple of 32 but out of range.
  const Case cases[] = {
      {"1186", "0", "Please enter an integer between 1 and 32767.", "1186"},
      {"1190", "1000", "Packet size must be a multiple of 32", "1190"},
      {"1190", "16256", "Please enter an integer between 32 and 16224.", "1190"},
      {"1166", "", "Invalid Device Name", "1166"},
  };
  for (const Case& c : cases) {
    // The valid text is put back at the end of each round; otherwise the earlier field would be
    // refused again and hide the message of the next case.
    const QString before = Text(Form(), c.field);
    SetText(Form(), c.field, QString::fromLatin1(c.text));
    ExpectBox(QString::fromLatin1(c.message), MessageBoxStyle::IDOK);
    EXPECT_FALSE(app->m_sheet.SetActivePage(1)) << c.field;
    EXPECT_EQ(app->m_sheet.ActiveIndex(), 0);
    EXPECT_TRUE(HasFocus(FindAs<QWidget>(Form(), QString::fromLatin1(c.focus)))) << c.field;
    SetText(Form(), c.field, before);
  }
  // MAC fields: one empty among them is refused with the focus on it; six
  // empty ones are accepted.
  const char* mac[] = {"00", "11", "", "33", "44", "55"};
  for (int i = 0; i < 6; ++i) SetText(Form(), QString::number(QvDeviceDlg::kMacIds[i]), QString::fromLatin1(mac[i]));
  ExpectBox(QStringLiteral("Invalid Device MAC address"), MessageBoxStyle::IDOK);
  // Passing true reads the controls into the page, and the result is false when a field is
  // refused. The blank field has index 2, so the focus belongs on the third MAC field, 1159.
  EXPECT_FALSE(Page().DoDataExchange(true));
  EXPECT_TRUE(HasFocus(FindAs<QWidget>(Form(), QStringLiteral("1159"))));
  for (int i = 0; i < 6; ++i) SetText(Form(), QString::number(QvDeviceDlg::kMacIds[i]), QString());
  EXPECT_TRUE(Page().DoDataExchange(true));
  // Six FF fields: no MAC text, so no forced IP address.
  for (int i = 0; i < 6; ++i) SetText(Form(), QString::number(QvDeviceDlg::kMacIds[i]), QStringLiteral("FF"));
  // Six FF fields count as no address at all. Changing just the last one to FE makes it a real
  // one, and 1115 follows that at once.
  EXPECT_EQ(Page().GetMACText(), "");
  EXPECT_FALSE(Enabled("1115"));
  SetText(Form(), "1163", QStringLiteral("FE"));
  EXPECT_EQ(Page().GetMACText(), "FF:FF:FF:FF:FF:FE");
  EXPECT_TRUE(Enabled("1115"));
}

TEST_F(DevicePage, IpAddressAndIpNameExcludeEachOther) {
  StartEmulator("127.0.151.3");
  Start();
  AddEntry("Name", "127.0.151.3", kCameraType);
  // Changes the entry just added, which is the current one. A host name is stored bare and an IP
  // address in brackets, and this form decides which of the two controls the page fills.
  app->m_config.SetAddress("camhost");
  AddEntry("Address", "127.0.151.3", kCameraType);
  app->m_config.SetAddress("[192.168.1.20]");
  Page().m_applyOnSelect = false;  // no connection to that address
  Show();
  EXPECT_EQ(Text(Form(), "1168"), QStringLiteral("192.168.1.20"));
  EXPECT_EQ(Text(Form(), "1155"), QString());
  EXPECT_FALSE(Enabled("1155"));
  // Emptied address: the name can be typed, which disables the address and
  // the MAC fields; deleting it enables them again.
  FindAs<qv::ui::IPAddressEdit>(Form(), QStringLiteral("1168"))->Clear();
  EXPECT_TRUE(Enabled("1155"));
  SetText(Form(), "1155", QStringLiteral("camhost"));
  EXPECT_FALSE(Enabled("1168"));
  // The MAC ids are integers, while the controls are looked up by the same number as text.
  for (int id : QvDeviceDlg::kMacIds) EXPECT_FALSE(Enabled(std::to_string(id).c_str()));
  SetText(Form(), "1155", QString());
  EXPECT_TRUE(Enabled("1168"));
  // Typing an address field disables the name.
  FindAs<qv::ui::IPAddressEdit>(Form(), QStringLiteral("1168"))->SetText(QStringLiteral("10.0.0.1"));
  // The rule works in both directions: whichever of the two has content disables the other, and
  // emptying it frees both.
  EXPECT_FALSE(Enabled("1155"));
  // An entry whose address is a host name.
  Page().m_applyOnSelect = false;
  Choose("1001", QStringLiteral("0"));
  EXPECT_EQ(Text(Form(), "1155"), QStringLiteral("camhost"));
  EXPECT_EQ(Text(Form(), "1168"), QStringLiteral("0.0.0.0"));
  EXPECT_TRUE(FindAs<qv::ui::IPAddressEdit>(Form(), QStringLiteral("1168"))->IsBlank(0));
  EXPECT_FALSE(Enabled("1168"));
}

TEST_F(DevicePage, DeleteRemovesTheLastEntryAndShowsTheOneBeforeWithoutApplying) {
  ThreeEntries("127.0.151.4");
  EXPECT_EQ(Text(Form(), "1166"), QStringLiteral("Two"));
  // The message counts from 1, so the entry with index 2 is number 3. Answering No must leave both
  // the configuration and the page as they were.
  ExpectBox(QStringLiteral("Deleting last camera (number 3)"), MessageBoxStyle::IDNO);
  Press(Form(), QStringLiteral("4"));
  EXPECT_EQ(app->m_config.GetCount(), 3u);
  EXPECT_EQ(Text(Form(), "1166"), QStringLiteral("Two"));
  ExpectBox(QStringLiteral("Deleting last camera (number 3)"), MessageBoxStyle::IDYES);
  Press(Form(), QStringLiteral("4"));
  EXPECT_EQ(app->m_config.GetCount(), 2u);
  // The list, the shown index and the name must agree after the deletion: two entries remain and
  // index 1 is "One".
  EXPECT_EQ(FindAs<QComboBox>(Form(), QStringLiteral("1001"))->count(), 2);
  EXPECT_EQ(FindAs<QComboBox>(Form(), QStringLiteral("1001"))->currentIndex(), 1);
  EXPECT_EQ(Text(Form(), "1166"), QStringLiteral("One"));
  EXPECT_EQ(Page().m_shownIndex, 1u);
  // The page now shows an entry that is not applied, so it counts as modified and Apply stays
  // available.
  EXPECT_TRUE(Page().m_modified) << "shown without an apply";
  EXPECT_TRUE(app->m_sheet.ApplyButton()->isEnabled());
}

TEST_F(DevicePage, DeletingTheLastEntryEmptiesThePage) {
  StartEmulator("127.0.151.5");
  Start();
  AddEntry("Only", "127.0.151.5", kCameraType);
  Show();
  ExpectBox(QStringLiteral("Deleting last camera (number 1)"), MessageBoxStyle::IDYES);
  Press(Form(), QStringLiteral("4"));
  EXPECT_EQ(app->m_config.GetCount(), 0u);
  EXPECT_EQ(Text(Form(), "1166"), QString());
  EXPECT_EQ(Page().m_shownIndex, 65535u);
  EXPECT_EQ(app->m_sheet.windowTitle(), QStringLiteral("Camera Interface Application"));
  // With the last entry gone the camera and the connection go too. Detect stays enabled, as it is
  // a way to get a new entry.
  EXPECT_EQ(app->m_camera, nullptr);
  EXPECT_FALSE(app->m_grabber->IsConnected());
  EXPECT_FALSE(Enabled("1001"));
  EXPECT_TRUE(Enabled("1219"));
}

TEST_F(DevicePage, CancellingTheUnsavedQuestionReturnsToTheEntryShownInTheListAndTheConfiguration) {
  ThreeEntries("127.0.151.6");
  EXPECT_EQ(Page().m_shownIndex, 2u);
  // Set by hand, which raises the question without changing any camera setting.
  app->m_cameraConfigModified = true;
  ExpectBox(QString::fromLatin1(kNotSaved), MessageBoxStyle::IDCANCEL);
  Choose("1001", QStringLiteral("0"));
  // The list had already moved to 0 when the question appeared, so Cancel has to put it back to 2,
  // together with the configuration's index.
  EXPECT_EQ(FindAs<QComboBox>(Form(), QStringLiteral("1001"))->currentIndex(), 2);
  EXPECT_EQ(app->m_config.GetIndex(), 2) << "the configuration's entry is the one shown";
  EXPECT_TRUE(app->m_cameraConfigModified);
  EXPECT_EQ(Text(Form(), "1166"), QStringLiteral("Two"));
  // Yes goes on without saving.
  ExpectBox(QString::fromLatin1(kNotSaved), MessageBoxStyle::IDYES);
  Choose("1001", QStringLiteral("0"));
  EXPECT_EQ(app->m_config.GetIndex(), 0);
  EXPECT_EQ(Text(Form(), "1166"), QStringLiteral("Zero"));
  // Going on without saving drops the flag, so the same change is not asked about again.
  EXPECT_FALSE(app->m_cameraConfigModified);
}

TEST_F(DevicePage, AddAsksBeforeASecondEntryAndNewEmptiesTheConfiguration) {
  StartEmulator("127.0.151.7");
  Start();
  Show();
  Press(Form(), QStringLiteral("5"));  // the first entry is made without a question
  EXPECT_EQ(app->m_config.GetCount(), 1u);
  // The list names the entries by index, so the first one reads "0".
  EXPECT_EQ(Text(Form(), "1001"), QStringLiteral("0"));
  EXPECT_TRUE(Text(Form(), "1166").startsWith(QStringLiteral("New Device ")));
  EXPECT_TRUE(Enabled("1001"));
  ExpectBox(QStringLiteral("Do you want to create a new camera entry?"), MessageBoxStyle::IDNO);
  Press(Form(), QStringLiteral("5"));
  EXPECT_EQ(app->m_config.GetCount(), 1u);
  ExpectBox(QStringLiteral("Do you want to create a new camera entry?"), MessageBoxStyle::IDYES);
  Press(Form(), QStringLiteral("5"));
  EXPECT_EQ(app->m_config.GetCount(), 2u);
  EXPECT_EQ(Page().m_shownIndex, 1u);

  // The path and the title are set as if a file were open, which gives New something to clear.
  // Since the answer is No, the file must not come into being.
  app->m_configPath = File("kept.xml").string();
  app->m_sheet.setWindowTitle(QStringLiteral("x - Camera Interface Application"));
  ExpectBox(QStringLiteral("All your current settings will be lost!\nSave?"), MessageBoxStyle::IDNO);
  app->m_sheet.MenuItem(57600)->trigger();
  EXPECT_EQ(app->m_config.GetCount(), 0u);
  EXPECT_TRUE(app->m_configPath.empty());
  EXPECT_EQ(app->m_sheet.windowTitle(), QStringLiteral("Camera Interface Application"));
  EXPECT_EQ(FindAs<QComboBox>(Form(), QStringLiteral("1001"))->count(), 0);
  EXPECT_FALSE(std::filesystem::exists(File("kept.xml")));
  EXPECT_FALSE(Enabled("1166"));
}

TEST_F(DevicePage, OpenAndDropLoadAFileAndShowItsDefaultEntry) {
  StartEmulator("127.0.151.8");
  Start();
  AddEntry("First", "127.0.151.8", kCameraType);
  AddEntry("Default", "127.0.151.8", kCameraType);
  // Saved while "Default" is connected, with its camera's settings.
  app->m_configPath = File("two.xml").string();
  Show();
  // Without a connected camera the file would be saved without its settings, so the test stops
  // here in that case.
  ASSERT_NE(app->m_camera, nullptr);
  app->OnFileSave();
  // Emptied so that the path found after Open can only come from the file dialog's answer.
  app->m_configPath.clear();
  ui.ExpectOpenFile({true, QString::fromStdString(File("two.xml").string()), 1});
  app->m_sheet.MenuItem(57601)->trigger();
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  EXPECT_EQ(ui.FileRequests()[0].request.defaultExtension, QStringLiteral("XML"));
  EXPECT_EQ(ui.FileRequests()[0].request.filter,
            QStringLiteral("Configuration Files (*.xml)|*.xml|All files (*.*)|*.*||"));
  EXPECT_EQ(app->m_configPath, File("two.xml").string());
  EXPECT_EQ(app->m_config.GetCount(), 2u);
  // "Default" is the second of the two entries, so this shows that the entry current at saving is
  // chosen and not simply the first.
  EXPECT_EQ(Text(Form(), "1166"), QStringLiteral("Default"));
  EXPECT_EQ(FindAs<QComboBox>(Form(), QStringLiteral("1001"))->count(), 2);
  // A dropped file that is not a document: its error, the path unchanged.
  std::ofstream(File("broken.xml")) << "no xml";
  // Loads the broken file once by itself to get the message the page must show, so the parser's
  // wording is not written into the test. A result of 0 would mean that the file was loaded.
  QvXMLDocument probe(File("broken.xml").string());
  ASSERT_NE(probe.LoadDocument(), 0u);
  ExpectBox(QString::fromStdString(Message(probe)), MessageBoxStyle::IDOK);
  Page().OnDropFiles(QString::fromStdString(File("broken.xml").string()));
  EXPECT_EQ(app->m_configPath, File("two.xml").string());
  // A dropped document becomes the configuration file.
  std::filesystem::copy_file(File("two.xml"), File("dropped.xml"));
  // The content equals that of two.xml, so only the path can show that the dropped file was taken.
  Page().OnDropFiles(QString::fromStdString(File("dropped.xml").string()));
  EXPECT_EQ(app->m_configPath, File("dropped.xml").string());
  EXPECT_EQ(Text(Form(), "1166"), QStringLiteral("Default"));
}

// Detect: the finder dialog is run, its search aimed at the emulator.
struct Detect : DevicePage {
  // The search target is not part of the application object and would outlast it, so it is set
  // back to broadcast for the tests that follow.
  void TearDown() override {
    QvComSetBroadcastTarget(INADDR_BROADCAST);
    DevicePage::TearDown();
  }
  // Starts an emulator with the given firmware version, aims the search at it, then presses Detect
  // and picks the device found. The version and the target must be set before the search runs, and
  // the dialog's handler before the press. When it returns, the page shows the detected device.
  void Run(const char* address, uint8_t major, uint8_t minor) {
    nvi::EmuOptions options;
    options.identity.versionMajor = major;
    options.identity.versionMinor = minor;
    // The last two fields of the device's group, which make 224.64.20.30. Both firmware versions
    // report them, so the tests differ only in whether the page uses them.
    options.identity.multicast[0] = 20;
    options.identity.multicast[1] = 30;
    StartEmulator(address, options);
    emulator->SetResetFlag(false);
    QvComSetBroadcastTarget(inet_addr(Address(address).c_str()));
    Start();
    Show();
    OnModal(QStringLiteral("QvDeviceFinderDlg"), [](QDialog& dialog) {
      auto* tree = FindAs<QTreeWidget>(&dialog, QStringLiteral("1221"));
      auto* ok = FindAs<QPushButton>(&dialog, QStringLiteral("1"));
      // The search has ended when OK can be pressed.
      ASSERT_TRUE(WaitUntil([&] { return ok->isEnabled() && tree->topLevelItemCount() > 0; }));
      // The devices are children of the top rows, so the first child is selected. The count is
      // checked first because child(0) gives null when there is none.
      ASSERT_GT(tree->topLevelItem(0)->childCount(), 0);
      tree->setCurrentItem(tree->topLevelItem(0)->child(0));
      Press(&dialog, QStringLiteral("1"));
    });
    Press(Form(), QStringLiteral("1219"));
  }
};

TEST_F(Detect, ADeviceOfFirmware13KeepsMulticastingOffAndTheDefaultsAreTaken) {
  // The fixture has already made an application. It is replaced so that the new one starts with
  // the 300 in the profile, which the detected entry must show as its answer timeout.
  app.reset();
  SetProfile("DefaultAnswerTimeout", "300");
  app = std::make_unique<QvApp>();
  Run("127.0.151.20", 1, 3);
  EXPECT_EQ(app->m_config.GetCount(), 1u) << "an entry was made";
  // The device reports the group 20.30 here as well, but with firmware 1.3 it is left aside and
  // the address stays empty.
  EXPECT_FALSE(Page().m_multicastEnabled);
  EXPECT_EQ(Page().m_multicastAddress, "");
  EXPECT_EQ(Text(Form(), "1168"), QString::fromStdString(Address("127.0.151.20")));
  EXPECT_EQ(Page().GetMACText(), "00:50:C2:10:00:01");
  EXPECT_EQ(Text(Form(), "1160"), QStringLiteral("UDP over Windows Stack"));
  // No devices file is set up in this test, so the text is put together from the bare numbers.
  EXPECT_EQ(Text(Form(), "1157"), QStringLiteral("Device 1, Module 4, Sub-Module 0"));
  EXPECT_EQ(Text(Form(), "1186"), QStringLiteral("300"));
  // Both sizes are multiples of 32, 254 and 45 times, so the lowered value still passes the check
  // on leaving the page.
  EXPECT_EQ(Text(Form(), "1190"), QStringLiteral("1440")) << "8128 is held to 1440 for UDP";
  EXPECT_EQ(Page().m_moduleId, 4);
  EXPECT_TRUE(Page().m_modified);
  // The focus leads through the remaining steps: first to the camera selection and, once a type is
  // chosen, to Apply.
  EXPECT_TRUE(HasFocus(FindAs<QWidget>(Form(), QStringLiteral("1006"))));
  EXPECT_FALSE(Screenshot(&app->m_sheet, QStringLiteral("tavrel_device_page_detected")).isEmpty());
  // Module 4: the camera selection offers every type.
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [](QDialog& dialog) {
    auto* list = FindAs<QListWidget>(&dialog, QStringLiteral("1014"));
    EXPECT_FALSE(list->findItems(QString::fromLatin1(kCameraType), Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(list->findItems(QStringLiteral("LVDS Camera"), Qt::MatchExactly).isEmpty());
    ASSERT_TRUE(Select(&dialog, QStringLiteral("1014"), QString::fromLatin1(kCameraType)));
    Press(&dialog, QStringLiteral("1"));
  });
  Press(Form(), QStringLiteral("1006"));
  EXPECT_EQ(Text(Form(), "1003"), QString::fromLatin1(kCameraType));
  EXPECT_TRUE(HasFocus(app->m_sheet.ApplyButton()));
}

TEST_F(Detect, ADeviceOfFirmware14WithAGroupTurnsMulticastingOnAndTheDevicesFileNamesIt) {
  const std::filesystem::path root = folder / "root";
  std::filesystem::create_directories(root / "Binaries");
  // The ids match what the emulated device reports: device 1, module 4 and sub-module 0. Each name
  // replaces one part of the numbered text seen in the test before.
  std::ofstream(root / "Binaries" / "devices.xml")
      << "<?xml version=\"1.0\"?>\n<catalog>\n  <device id=\"1\"><name>Network video interface</name></device>\n"
         "  <module id=\"4\"><name>Camera Link module</name><sub id=\"0\"><name>Base</name></sub></module>\n"
         "</catalog>\n";
  ::setenv("DRAVENOR_ROOT", root.c_str(), 1);
  // The variable must be set while the application starts and detects. It is removed right
  // afterwards so that it does not reach other tests; the text on the page is already made by
  // then.
  Run("127.0.151.21", 1, 4);
  ::unsetenv("DRAVENOR_ROOT");
  EXPECT_TRUE(Page().m_multicastEnabled);
  // 224.64 is fixed and the device supplies 20 and 30. Detection turns multicasting on but does
  // not make this side the master.
  EXPECT_EQ(Page().m_multicastAddress, "[224.64.20.30]");
  EXPECT_FALSE(Page().m_multicastMaster);
  EXPECT_EQ(Text(Form(), "1157"), QStringLiteral("Network video interface, Camera Link module, Base"));
}

}  // namespace
