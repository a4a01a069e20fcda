// The device finder dialogs offscreen, reached through SelectDevice, against
// emulated devices on 127.0.51.N behind a loopback host adapter (and behind
// the fake driver), with every box and dialog answered by script.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "CComLibApp.h"
#include "DeviceFinderDialogEntry.h"
#include "DeviceFinderTexts.h"
#include "DialogUnits.h"
#include "DiscoveryTestSupport.h"
#include "ElidedLabel.h"
#include "EmuDevice.h"
#include "EmuDiscovery.h"
#include "FakeDriver.h"
#include "IPAddressEdit.h"
#include "LinkDrv.h"
#include "MessageBoxStyle.h"
#include "QvComDialogsEntry.h"
#include "QvDeviceFinderDlg.h"
#include "QvResultCode.h"
#include "UiTest.h"
#include "UserSettings.h"
#include "WindowGeometry.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using Entry = QvDeviceFinder::DeviceEntry;
using qv::ui::MessageBoxStyle;
using namespace qv::ui::testing;

// A software root of this test program's own, set before the library forms
// its file paths.
const std::string& Root() {
  // The initialiser runs once per process: mkdtemp replaces the X characters to make a folder of
  // its own, so test programs running side by side do not share a names file.
  static const std::string root = [] {
    char pattern[] = "/tmp/qv-finder-dialog-XXXXXX";
    std::string folder = ::mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/Binaries");
    ::setenv("DRAVENOR_ROOT", folder.c_str(), 1);
    // atexit takes a plain function pointer, so the handler cannot capture the path. The static C
    // copy is not freed and is still valid at exit, when static strings may already be destroyed.
    static const char* removed = ::strdup(folder.c_str());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    return folder;
  }();
  return root;
}
// Calling Root during static initialisation sets the environment variable before main runs; SetUp
// checks the result.
const bool kRootReady = !Root().empty();
std::string NamesFile() { return Root() + "/Binaries/device_names.xml"; }

// A file that cannot be opened reads as empty text, with no error reported.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The BOOTP port of the emulated devices. Use maps port 68 to it, because ports below 1024
// normally need extra rights on Linux.
constexpr uint16_t kBootpPort = 20151;

// The first three fields of every address of the benches: 127.0.51 unless a
// run beside this one holds it, else one of 127.0.62-69 (used by no test).
const std::string& Net() {
  // Chosen once per process, so the benches and the expected texts agree on the prefix.
  static const std::string net = TestLoopbackAddress::Own("127.0.51", "127.0.", 62, 69);
  return net;
}

// A host adapter on 127.0.51.<base> and two emulated devices behind it:
// .<base+1> of version 1.3 (MAC 00-50-C2-10-<id>-21) and .<base+2> of
// version 1.4 (...-22), both device 1, module 4.2, vendor 23, group 1.2.
struct Bench {
  // Takes three addresses in a row: base 10 gives the adapter .10 and the devices .11 and .12. The
  // tests step their bases by at least three and use a different id each, so neither addresses nor
  // MACs overlap, even where a stored name outlives its test. With olderUnassigned the older
  // device is found without an IP address.
  Bench(int base, uint8_t id, bool olderUnassigned = false)
      : base(base), adapter(0x02, 0x00, 0x00, 0x00, 0x51, static_cast<uint8_t>(base)) {
    older = Start(1, 1, 3, id, 0x21);
    newer = Start(2, 1, 4, id, 0x22);
    olderBootp = std::make_unique<nvi::EmuDiscovery>(*older, kBootpPort, olderUnassigned);
    newerBootp = std::make_unique<nvi::EmuDiscovery>(*newer, kBootpPort);
    std::string error;
    EXPECT_TRUE(olderBootp->Start(&error)) << error;
    EXPECT_TRUE(newerBootp->Start(&error)) << error;
  }
  std::string Address(int offset) const { return Net() + "." + std::to_string(base + offset); }
  std::string Mac(uint8_t id, uint8_t last) const {
    // The text is 17 characters and a terminator, well within the buffer; id 4 and last 0x21 give
    // "00-50-C2-10-04-21".
    char text[32];
    std::snprintf(text, sizeof text, "00-50-C2-10-%02X-%02X", id, last);
    return text;
  }
  // Starts one device and notes its MAC text, in olderMac for offset 1 and in newerMac otherwise.
  // A failed start is recorded as a test failure, but the object is still returned, so the
  // pointers are not null.
  std::unique_ptr<nvi::EmuDevice> Start(int offset, uint8_t major, uint8_t minor, uint8_t id, uint8_t last) {
    nvi::EmuOptions o;
    o.address = Address(offset);
    o.interruptPort = false;
    o.identity.deviceId = 1;
    o.identity.moduleId = 4;
    o.identity.subModuleId = 2;
    o.identity.vendorId = 23;
    o.identity.versionMajor = major;
    o.identity.versionMinor = minor;
    const uint8_t mac[6] = {0x00, 0x50, 0xC2, 0x10, id, last};
    std::copy(mac, mac + 6, o.identity.mac);
    o.identity.multicast[0] = 1;
    o.identity.multicast[1] = 2;
    (offset == 1 ? olderMac : newerMac) = Mac(id, last);
    auto e = std::make_unique<nvi::EmuDevice>(o);
    std::string error;
    EXPECT_TRUE(e->Start(&error)) << error;
    e->SetResetFlag(false);
    return e;
  }

  int base;
  QvAdapterID adapter;
  std::string olderMac, newerMac;
  std::unique_ptr<nvi::EmuDevice> older, newer;
  // Declared after the devices they are built on, so they are destroyed before them.
  std::unique_ptr<nvi::EmuDiscovery> olderBootp, newerBootp;
};

// A fake driver instance that finds devices as the driver does: the query
// goes to each device over loopback from the adapter's address, and every
// answer comes back as a whole frame (42 bytes of headers first).
std::shared_ptr<FakeDriver> RelayDriver(const QvAdapterID& adapter, const std::string& hostAddress,
                                        std::vector<std::string> devices) {
  // The answers of the latest query and the position of the next one to hand out. The handler runs
  // after RelayDriver has returned, so it shares this state through a captured shared_ptr; the
  // mutex covers calls from different threads.
  struct Frames {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> frames;
    size_t next = 0;
  };
  auto state = std::make_shared<Frames>();
  auto driver = std::make_shared<FakeDriver>();
  // A find request works in two stages. One with input sends the query, gathers the answers and
  // returns 0 without data; each following one without input hands out a single frame, until the
  // time-out status says that none is left. With two answers the calls after the query give frame,
  // frame, time-out.
  driver->SetHandler([=](const FakeDriverRequest& r, uint8_t* out, uint32_t& returned, bool&) -> uint32_t {
    // Accepted without effect: these requests succeed but return no data.
    if (r.code == IOCTL_GET_FOUND_DEVICES || r.code == IOCTL_SET_IP) return 0;
    if (r.code != IOCTL_FIND_DEVICES) return DRIVER_STATUS_TIMEOUT;
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!r.input.empty()) {
      // A new query drops what is left of the previous search, so old answers cannot appear in the
      // new one.
      state->frames.clear();
      state->next = 0;
      const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in self{};
      self.sin_family = AF_INET;
      // Binding to the adapter's address makes the query come from there, and the devices answer
      // to it. The port stays 0, so the system picks a free one.
      self.sin_addr.s_addr = inet_addr(hostAddress.c_str());
      ::bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self);
      for (const std::string& device : devices) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(20200);
        to.sin_addr.s_addr = inet_addr(device.c_str());
        ::sendto(fd, r.input.data(), r.input.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
      // Ends after one answer per device, or when a whole second passes without one, so a silent
      // device cannot block the search for good.
      for (size_t answers = 0; answers < devices.size();) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;
        // The header bytes are mere filler; the device's answer starts at offset 42, so an answer
        // of 100 bytes becomes a frame of 142.
        std::vector<uint8_t> frame(42, 0xEE);
        uint8_t buffer[2048];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) continue;
        frame.insert(frame.end(), buffer, buffer + n);
        state->frames.push_back(frame);
        ++answers;
      }
      ::close(fd);
      return 0;
    }
    if (state->next >= state->frames.size()) return DRIVER_STATUS_TIMEOUT;
    const auto& f = state->frames[state->next++];
    std::copy(f.begin(), f.end(), out);
    // The caller learns the frame's length from this value alone; the query stage above leaves it
    // untouched.
    returned = static_cast<uint32_t>(f.size());
    return 0;
  });
  driver->AddInstance(false, adapter, inet_addr(hostAddress.c_str()));
  return driver;
}

// Compares the whole text of top-level items and gives null when none matches, so the name and the
// address in the text have to be exact.
QTreeWidgetItem* DeviceItem(QTreeWidget* tree, const std::string& text) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(0).toStdString() == text) return tree->topLevelItem(i);
  return nullptr;
}

// Gives an empty string for no item and for a device item, so a comparison with a device's text
// fails cleanly instead of following a null pointer.
std::string Parent(QTreeWidgetItem* item) {
  return item != nullptr && item->parent() != nullptr ? item->parent()->text(0).toStdString() : std::string();
}

// The single click comes first, as with a real mouse, and makes the item current. The item has to
// be visible, since one below a collapsed parent has no valid rectangle to click in.
void DoubleClick(QTreeWidget* tree, QTreeWidgetItem* item) {
  const QPoint at = tree->visualItemRect(item).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// A move with no button held. sendEvent returns after the event was handled, so the information
// line can be read right after this call.
void Hover(QTreeWidget* tree, const QPoint& at) {
  QMouseEvent move(QEvent::MouseMove, at, tree->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &move);
}

// Sends the request straight to the viewport. The reason matters: for a keyboard request the
// finder places the menu by the current item and not by the point given here.
void ContextMenu(QTreeWidget* tree, const QPoint& at, QContextMenuEvent::Reason reason) {
  QContextMenuEvent event(reason, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &event);
}

class DeviceFinderDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(kRootReady);
    // SelectDevice opens the real dialog through this entry; TearDown takes it out again.
    SetDeviceFinderDialogEntry(&QvComDialogsSelectDevice);
  }
  void TearDown() override {
    SetDeviceFinderDialogEntry(nullptr);
    // Adapters, redirects and the driver are set for the whole process, so they are undone here;
    // otherwise the next test would search through this one's network.
    LinkUDP::SetHostAdapterSource(nullptr);
    LinkUDP::ResetBroadcastRedirect();
    SetDriverBackend(nullptr);
    UiTest::TearDown();
  }

  // Discovery and BOOTP go to the bench's devices only.
  void Use(const Bench& bench) {
    // Can be called again in the middle of a test to bring the bench back after its adapters were
    // taken away.
    testsupport::UseAdapters({testsupport::LoopbackAdapter(bench.adapter, bench.Address(0).c_str())});
    testsupport::RedirectBroadcasts({bench.Address(1).c_str(), bench.Address(2).c_str()});
    LinkUDP::SetBroadcastPort(68, kBootpPort);
  }

  // SelectDevice with `script` run on the finder once its first search has
  // ended.
  uint32_t Select(Entry& entry, std::function<void(QvDeviceFinderDlg&, QTreeWidget*)> script) {
    // Registered first, because SelectDevice does not return while the dialog is open; the script
    // has to end the dialog itself. Widgets are found by object name: "1" is OK, "2" Cancel,
    // "1219" Find, "1221" the tree, "1223" the time-out field and "1004" the information line.
    OnModal("QvDeviceFinderDlg", [script](QDialog& d) {
      auto& finder = static_cast<QvDeviceFinderDlg&>(d);
      ASSERT_TRUE(WaitUntil([&] { return !finder.IsSearching(); }));
      script(finder, FindAs<QTreeWidget>(&d, "1221"));
    });
    return QvDeviceFinder().SelectDevice(entry, nullptr);
  }

  static bool SearchAgainAndWait(QvDeviceFinderDlg& d) {
    return WaitUntil([&] { return !d.IsSearching(); });
  }
};

// Covers the plain path: two devices, one way each, then the entry of the chosen way copied to the
// caller. Base 1 puts the older device at .2 and the newer one at .3.
TEST_F(DeviceFinderDialogTest, ShowsEachDeviceWithItsWayAndHandsOutTheChosenWay) {
  Bench bench(1, 0x00);
  Use(bench);
  Entry entry;
  const uint32_t result = Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* older = DeviceItem(tree, ("Device (00-50-C2-10-00-21) with IP address [" + Net() + ".2]"));
    QTreeWidgetItem* newer = DeviceItem(tree, ("Device (00-50-C2-10-00-22) with IP address [" + Net() + ".3]"));
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    for (QTreeWidgetItem* device : {older, newer}) {
      EXPECT_TRUE(device->font(0).bold());
      ASSERT_EQ(device->childCount(), 1);
      EXPECT_EQ(device->child(0)->text(0), "Network Adapter [02:00:00:00:51:01]");
      EXPECT_TRUE(device->isExpanded());
    }
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0)->child(0));  // the first way
    EXPECT_TRUE(FindAs<QPushButton>(&d, "1")->isEnabled());

    Hover(tree, tree->visualItemRect(newer->child(0)).center());
    EXPECT_EQ(Text(&d, "1004"), "Version 1.4, Device 1, Module 4.2, Vendor 23, Multicasting [224.64.1.2]");
    Hover(tree, tree->visualItemRect(older).center());  // a device shows the entry that made it
    EXPECT_EQ(Text(&d, "1004"), "Version 1.3, Device 1, Module 4.2, Vendor 23");
    // Five pixels above the lower edge lies below the four rows of the tree, so no item is under
    // the mouse.
    Hover(tree, QPoint(5, tree->viewport()->height() - 5));
    EXPECT_EQ(Text(&d, "1004"), "");

    Hover(tree, tree->visualItemRect(newer->child(0)).center());
    // At the template's width the longer line does not fit: it is cut with
    // "..." and the whole text is its tool tip; wide enough, it shows whole.
    auto* line = FindAs<qv::ui::ElidedLabel>(&d, "1004");
    ASSERT_NE(line, nullptr);
    const QString whole = QStringLiteral("Version 1.4, Device 1, Module 4.2, Vendor 23, Multicasting [224.64.1.2]");
    // grab renders the label at once, so the shown text is read after a paint at the present
    // width; the same is needed after the resize below.
    line->grab();
    EXPECT_TRUE(line->ShownText().endsWith(QChar(0x2026))) << line->ShownText().toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->ShownText()), line->contentsRect().width());
    EXPECT_EQ(line->toolTip(), whole);
    EXPECT_FALSE(Screenshot(&d, "QvDeviceFinderDlg").isEmpty());
    const QSize size = d.size();
    d.resize(size.width() + 200, size.height());
    line->grab();
    EXPECT_EQ(line->ShownText(), whole);
    EXPECT_EQ(line->toolTip(), "");
    EXPECT_FALSE(Screenshot(&d, "QvDeviceFinderDlg-wide").isEmpty());
    d.resize(size);
    // Chosen explicitly, because the way selected at first belongs to whichever device answered
    // first.
    tree->setCurrentItem(newer->child(0));
    Press(&d, "1");
  });
  EXPECT_EQ(result, QV_RESULT_OK);
  EXPECT_EQ(entry.macAddress, "00-50-C2-10-00-22");
  EXPECT_EQ(entry.ipAddress, ("[" + Net() + ".3]"));
  EXPECT_EQ(entry.accessMode, QvConfig::MODE_UDP);
  EXPECT_EQ(entry.adapterID, bench.adapter);
}

TEST_F(DeviceFinderDialogTest, CancelLeavesTheEntryAndADeviceItemSelectsNoWay) {
  Bench bench(4, 0x01);
  Use(bench);
  Entry entry;
  // A marker: if Cancel wrote to the caller's entry, this text would be gone.
  entry.macAddress = "unchanged";
  const uint32_t result = Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    // A device item names no way to reach the device, so OK is disabled and the double click below
    // must not close the dialog.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_FALSE(FindAs<QPushButton>(&d, "1")->isEnabled());
    DoubleClick(tree, tree->topLevelItem(0));  // nothing to accept
    EXPECT_TRUE(d.isVisible());
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    EXPECT_TRUE(FindAs<QPushButton>(&d, "1")->isEnabled());
    Press(&d, "2");
  });
  EXPECT_EQ(result, QV_RESULT_NOT_FOUND);
  EXPECT_EQ(entry.macAddress, "unchanged");
  EXPECT_EQ(entry.ipAddress, "");
}

TEST_F(DeviceFinderDialogTest, WhileSearchingTheDialogCannotBeEnded) {
  Bench bench(7, 0x02);
  Use(bench);
  // Registered directly and not through Select, which would wait for the end of the search before
  // the script could act.
  OnModal("QvDeviceFinderDlg", [&](QDialog& dialog) {
    auto& d = static_cast<QvDeviceFinderDlg&>(dialog);
    ASSERT_TRUE(d.IsSearching());
    for (const char* name : {"1", "2", "1219", "1223"})
      EXPECT_FALSE(qobject_cast<QWidget*>(Find(&d, name))->isEnabled()) << name;
    // Escape, the close box, done and reject are tried in turn; all of them have to be refused
    // while the worker runs.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.close());
    d.done(QDialog::Accepted);
    d.reject();
    EXPECT_TRUE(d.isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !d.IsSearching(); }));
    // OK is left out here, since after a search it depends on whether a way is selected.
    for (const char* name : {"2", "1219", "1223"})
      EXPECT_TRUE(qobject_cast<QWidget*>(Find(&d, name))->isEnabled()) << name;
    // F5 in the tree searches again.
    const size_t queries = bench.older->Received(20200).size();
    QTest::keyClick(FindAs<QTreeWidget>(&d, "1221"), Qt::Key_F5);
    EXPECT_TRUE(d.IsSearching());
    ASSERT_TRUE(WaitUntil([&] { return !d.IsSearching(); }));
    // One search through one adapter sends this device a single query, so the count grows by
    // exactly one.
    EXPECT_EQ(bench.older->Received(20200).size(), queries + 1);
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  Entry entry;
  EXPECT_EQ(QvDeviceFinder().SelectDevice(entry, nullptr), QV_RESULT_NOT_FOUND);
}

// The driver reaches only the newer device, the adapter reaches both. The newer device must
// therefore get a second way below its one item and not a second item, which leaves two devices at
// the top.
TEST_F(DeviceFinderDialogTest, ADeviceFoundThroughTheDriverAndAnAdapterHasOneItemWithTwoWays) {
  Bench bench(10, 0x03);
  Use(bench);
  const QvAdapterID driverAdapter(0x02, 0x00, 0x00, 0x00, 0x51, 0xD0);
  SetDriverBackend(RelayDriver(driverAdapter, bench.Address(0), {bench.Address(2)}));
  Entry entry;
  Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    QTreeWidgetItem* newer = DeviceItem(tree, ("Device (00-50-C2-10-03-22) with IP address [" + Net() + ".12]"));
    ASSERT_NE(newer, nullptr);
    ASSERT_EQ(newer->childCount(), 2);
    EXPECT_EQ(newer->child(0)->text(0), "High-Performance Driver [02:00:00:00:51:D0]");
    EXPECT_EQ(newer->child(1)->text(0), "Network Adapter [02:00:00:00:51:0A]");
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    Press(&d, "2");
  });
}

TEST_F(DeviceFinderDialogTest, ADeviceWithoutAnAddressGetsOneAndIsSelectedAgain) {
  Bench bench(13, 0x04, true);
  Use(bench);
  const std::string before = "Device (00-50-C2-10-04-21)";
  const std::string after = ("Device (00-50-C2-10-04-21) with IP address [" + Net() + ".254]");
  // Registered before the finder opens, because the double click on the way below runs this dialog
  // modally from within the finder's script.
  OnModal("QvSetIPDialog", [&](QDialog& s) {
    auto* ip = FindAs<qv::ui::IPAddressEdit>(&s, "1227");
    EXPECT_EQ(ip->Text().toStdString(), Net() + ".254");  // the adapter's address with 254
    EXPECT_EQ(s.focusWidget(), ip->FieldEdit(3));
    EXPECT_EQ(Text(&s, "1228").toStdString(), bench.olderMac);
    EXPECT_FALSE(Screenshot(&s, "QvSetIPDialog").isEmpty());
    // The first field must be 1 to 254, so 0 is refused before anything is sent.
    ip->FieldEdit(0)->setText("0");
    ExpectBox(DeviceFinderTexts::ONLY_VALUES_1_TO_254, MessageBoxStyle::IDOK);
    Press(&s, "1");
    EXPECT_TRUE(s.isVisible());
    // Leaves time for a datagram sent by mistake to arrive; checked at once, the list could be
    // empty merely because it was still under way.
    QTest::qWait(100);
    EXPECT_TRUE(bench.olderBootp->BootpDatagrams().empty());
    // Makes the address valid again, so that the next failure comes from sending and not from the
    // check.
    ip->FieldEdit(0)->setText("127");
    // The adapter gone: the address cannot go out.
    testsupport::UseAdapters({});
    ExpectBox(DeviceFinderTexts::CANNOT_SET_IP, MessageBoxStyle::IDOK);
    Press(&s, "1");
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(ip->isAncestorOf(s.focusWidget()));
    // With the adapter back, the same address goes out and the dialog closes.
    Use(bench);
    Press(&s, "1");
  });
  Entry entry;
  Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    QTreeWidgetItem* device = DeviceItem(tree, before);
    ASSERT_NE(device, nullptr);
    DoubleClick(tree, device->child(0));
    ASSERT_TRUE(bench.olderBootp->WaitForBootp(1, 2000));
    const std::vector<uint8_t> bootp = bench.olderBootp->BootpDatagrams()[0];
    ASSERT_EQ(bootp.size(), 300u);
    // Bytes 16 to 19 of a BOOTP message hold the address given to the client, here the proposal
    // ending in 254.
    EXPECT_EQ(std::vector<uint8_t>(bootp.begin() + 16, bootp.begin() + 20),
              TestLoopbackAddress::Octets(Net() + ".254"));
    ASSERT_TRUE(WaitUntil([&] { return !d.IsSearching(); }));
    // The device takes the address on its own time (no answer is awaited):
    // a search that asked before it did still lists it without one, so
    // nothing equals the chosen device and nothing is selected; the next
    // search finds it with the address and, with nothing selected before
    // it, selects the first device that answered.
    if (DeviceItem(tree, after) == nullptr) {
      // Accepts no current item or a device item; both mean that no way is selected.
      EXPECT_EQ(tree->currentItem() == nullptr ? nullptr : tree->currentItem()->parent(), nullptr);
      // Searching again before the device has taken the address could list it without one a second
      // time.
      ASSERT_TRUE(WaitUntil([&] { return bench.olderBootp->Assigned(); }));
      Press(&d, "1219");
      ASSERT_TRUE(WaitUntil([&] { return !d.IsSearching(); }));
      ASSERT_NE(DeviceItem(tree, after), nullptr);
      ASSERT_NE(tree->currentItem(), nullptr);
      EXPECT_EQ(tree->currentItem()->parent(), tree->topLevelItem(0));
    } else {
      EXPECT_EQ(Parent(tree->currentItem()), after);
    }
    Press(&d, "2");
  });
}

// With no host adapter, the driver is the one way to the device. Answering No to the question
// takes the device as it is, so SelectDevice succeeds with an empty IP address.
TEST_F(DeviceFinderDialogTest, OkOnADriverWayWithoutAnAddressAsksAndNoTakesIt) {
  Bench bench(16, 0x05, true);
  testsupport::UseAdapters({});  // through the driver alone
  const QvAdapterID driverAdapter(0x02, 0x00, 0x00, 0x00, 0x51, 0xD1);
  SetDriverBackend(RelayDriver(driverAdapter, bench.Address(0), {bench.Address(1)}));
  ExpectBox(DeviceFinderTexts::DRIVER_QUESTION, MessageBoxStyle::IDNO);
  Entry entry;
  const uint32_t result = Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    EXPECT_EQ(Parent(tree->currentItem()), "Device (00-50-C2-10-05-21)");
    Press(&d, "1");
  });
  EXPECT_EQ(result, QV_RESULT_OK);
  EXPECT_EQ(entry.accessMode, QvConfig::MODE_DRV);
  EXPECT_EQ(entry.macAddress, bench.olderMac);
  EXPECT_EQ(entry.ipAddress, "");
  EXPECT_EQ(entry.adapterID, driverAdapter);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  // 52 is 4 + 48, the Yes/No buttons with the exclamation icon.
  EXPECT_EQ(ui.Boxes()[0].style, 52u);
  EXPECT_EQ(ui.Boxes()[0].title, "Tavrel Communication Library");
}

TEST_F(DeviceFinderDialogTest, ATimeoutOutOfRangeStartsNoSearch) {
  Bench bench(19, 0x06);
  Use(bench);
  Entry entry;
  Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget*) {
    // Counted after the first search, so the comparison below sees just the queries caused by
    // pressing Find.
    const size_t queries = bench.older->Received(20200).size();
    // Above the limit of 60000: the box appears, no search starts and the focus returns to the
    // field for a correction.
    SetText(&d, "1223", "70000");
    ExpectBox("Please enter an integer between 0 and 60000.", MessageBoxStyle::IDOK);
    Press(&d, "1219");
    EXPECT_FALSE(d.IsSearching());
    QTest::qWait(200);
    EXPECT_EQ(bench.older->Received(20200).size(), queries);
    EXPECT_EQ(d.focusWidget(), Find(&d, "1223"));
    Press(&d, "2");
  });
  ASSERT_EQ(ui.Boxes().size(), 1u);
  // 48 is the exclamation icon with a plain OK button, whose own value is 0.
  EXPECT_EQ(ui.Boxes()[0].style, 48u);
}

TEST_F(DeviceFinderDialogTest, ANameIsStoredAndTheSameWaySelectedAgain) {
  Bench bench(22, 0x07);
  Use(bench);
  const std::string named = ("Device Camera A with IP address [" + Net() + ".23]");
  const std::string plain = ("Device (00-50-C2-10-07-21) with IP address [" + Net() + ".23]");
  // The two scripts for this dialog serve its two openings in order: the first finds no name and
  // sets one, the second finds that name and clears it.
  OnModal("QvSetNameDialog", [&](QDialog& n) {
    EXPECT_EQ(Text(&n, "1228").toStdString(), bench.olderMac);
    EXPECT_EQ(Text(&n, "1000"), "");
    SetText(&n, "1000", "Camera A");
    EXPECT_FALSE(Screenshot(&n, "QvSetNameDialog").isEmpty());
    Press(&n, "1");
  });
  OnModal("QvSetNameDialog", [&](QDialog& n) {
    EXPECT_EQ(Text(&n, "1000"), "Camera A");
    SetText(&n, "1000", "");
    Press(&n, "1");
  });
  Entry entry;
  Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    tree->setCurrentItem(DeviceItem(tree, plain)->child(0));
    ASSERT_TRUE(Trigger(&d, "40001"));
    ASSERT_TRUE(WaitUntil([&] { return !d.IsSearching(); }));
    const std::string file = ReadFile(NamesFile());
    EXPECT_NE(file.find("MAC=\"" + bench.olderMac + "\""), std::string::npos);
    EXPECT_NE(file.find("Camera A"), std::string::npos);
    // The new search rebuilds the tree under the new name, yet the same way has to be current
    // again, so the selection cannot depend on the device's text.
    EXPECT_EQ(Parent(tree->currentItem()), named);

    ASSERT_TRUE(Trigger(&d, "40001"));
    ASSERT_TRUE(WaitUntil([&] { return !d.IsSearching(); }));
    // An empty name removes the device from the file, and the tree falls back to the MAC text.
    EXPECT_EQ(ReadFile(NamesFile()).find(bench.olderMac), std::string::npos);
    EXPECT_EQ(Parent(tree->currentItem()), plain);
    Press(&d, "2");
  });
}

TEST_F(DeviceFinderDialogTest, ANameThatCannotBeStoredIsShownAndTheOldOneKept) {
  Bench bench(25, 0x08);
  Use(bench);
  // Stored before the finder opens, so its first search already shows "Left". The entry stays in
  // the file, but this MAC belongs to no other test.
  ASSERT_EQ(QvDeviceFinder().SetName(bench.olderMac, "Left"), QV_RESULT_OK);
  // Read-only for an ordinary user, so "Right" cannot be saved; the mode is put back after the
  // dialog has closed.
  ASSERT_EQ(::chmod(NamesFile().c_str(), 0444), 0);
  OnModal("QvSetNameDialog", [&](QDialog& n) {
    SetText(&n, "1000", "Right");
    Press(&n, "1");
  });
  ExpectBox(DeviceFinderTexts::CANNOT_SET_NAME, MessageBoxStyle::IDOK);
  Entry entry;
  const uint32_t result = Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    const std::string named = ("Device Left with IP address [" + Net() + ".26]");
    ASSERT_NE(DeviceItem(tree, named), nullptr);
    tree->setCurrentItem(DeviceItem(tree, named)->child(0));
    ASSERT_TRUE(Trigger(&d, "40001"));
    ASSERT_TRUE(WaitUntil([&] { return !d.IsSearching(); }));
    // After the failed save the device still appears under its old name with the same way
    // selected, and OK hands that name out.
    EXPECT_EQ(Parent(tree->currentItem()), named);
    Press(&d, "1");
  });
  ::chmod(NamesFile().c_str(), 0644);
  EXPECT_EQ(result, QV_RESULT_OK);
  EXPECT_EQ(entry.name, "Left");
  EXPECT_EQ(entry.macAddress, bench.olderMac);
}

TEST_F(DeviceFinderDialogTest, ReopeningRestoresTheFrame) {
  Bench bench(28, 0x09);
  Use(bench);
  const qv::ui::DialogUnits units(qv::ui::DialogUnits::TemplateFont("MS Sans Serif", 8));
  Entry entry;
  int rightMargin = 0;
  int okFromCentre = 0;
  Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    EXPECT_EQ(d.size(), units.Size(300, 215));  // nothing stored: the template's size
    // Both distances are noted at the template's size and compared at 500 x 400: the tree has to
    // keep its margin to the right edge, and OK its distance from the centre line.
    rightMargin = d.width() - tree->geometry().right();
    okFromCentre = qobject_cast<QWidget*>(Find(&d, "1"))->geometry().center().x() - d.width() / 2;
    qv::ui::WindowGeometry::ApplyFrame(d, QRect(100, 120, 500, 400));
    Press(&d, "2");
  });
  const auto settings = CComLibApp::Instance().Settings();
  // The default of -1 differs from the expected values, so a setting that was not stored shows up
  // as a failure.
  EXPECT_EQ(settings.ReadInt("", "Detect Pos X", -1), 100);
  EXPECT_EQ(settings.ReadInt("", "Detect Pos Y", -1), 120);
  EXPECT_EQ(settings.ReadInt("", "Detect Size X", -1), 500);
  EXPECT_EQ(settings.ReadInt("", "Detect Size Y", -1), 400);
  Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    EXPECT_EQ(d.frameGeometry(), QRect(100, 120, 500, 400));
    EXPECT_EQ(d.width() - tree->geometry().right(), rightMargin);
    // Halving an odd or an even width rounds differently, hence the tolerance of one pixel.
    EXPECT_NEAR(qobject_cast<QWidget*>(Find(&d, "1"))->geometry().center().x() - d.width() / 2, okFromCentre, 1);
    Press(&d, "2");
  });
}

// The finder's frame is never smaller than 320 x 240.
TEST_F(DeviceFinderDialogTest, TheFrameHasASmallestSize) {
  Bench bench(40, 0x0D);
  Use(bench);
  Entry entry;
  Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget*) {
    // Both sides are too small here; the two calls below shrink one side at a time, to show that
    // the limits work independently.
    d.resize(100, 60);
    EXPECT_EQ(d.frameGeometry().size(), QSize(320, 240));
    d.resize(100, 500);  // each side on its own
    EXPECT_EQ(d.frameGeometry().width(), 320);
    d.resize(600, 60);
    EXPECT_EQ(d.frameGeometry().height(), 240);
    Press(&d, "2");
  });
}

TEST_F(DeviceFinderDialogTest, ContextHelpIdsOfTheFinderAndOfSetIP) {
  Bench bench(31, 0x0A);
  Use(bench);
  // Opened by the action "32781" below, after the finder's own four controls were asked, which
  // puts its two ids last in the list.
  OnModal("QvSetIPDialog", [&](QDialog& s) {
    WhatsThis(&s, "1228");
    WhatsThis(&s, "1227");
    Press(&s, "2");
  });
  Entry entry;
  Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget*) {
    for (const char* name : {"1221", "1223", "1219", "1004"}) WhatsThis(&d, name);
    ASSERT_TRUE(Trigger(&d, "32781"));
    Press(&d, "2");
  });
  std::vector<uint32_t> ids;
  for (const auto& call : ui.HelpCalls()) {
    ids.push_back(call.id);
    EXPECT_EQ(call.file.toStdString(), CComLibApp::Instance().GetHelpFilePath());
  }
  // An id is 0x80000000 + dialog template * 65536 + control. For the tree that is 2147483648 + 172
  // * 65536 + 1221 = 2158757061; for the MAC field of template 174 it is 2158888140.
  EXPECT_EQ(ids, std::vector<uint32_t>({2158757061u, 2158757063u, 2158757059u, 2158756844u, 2158888140u, 2158888139u}));
}

TEST_F(DeviceFinderDialogTest, TheContextMenuSelectsTheItemUnderTheMouseFirst) {
  Bench bench(34, 0x0B);
  Use(bench);
  Entry entry;
  Select(entry, [&](QvDeviceFinderDlg& d, QTreeWidget* tree) {
    auto* menu = FindAs<QMenu>(&d, "175");
    ASSERT_NE(menu, nullptr);
    // The search selects the first device's way, so a way of the second device shows that the
    // request itself moved the selection.
    QTreeWidgetItem* way = tree->topLevelItem(1)->child(0);
    const QRect rect = tree->visualItemRect(way);
    ContextMenu(tree, rect.center(), QContextMenuEvent::Mouse);
    EXPECT_EQ(tree->currentItem(), way);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), tree->viewport()->mapToGlobal(rect.center()));
    menu->hide();
    // The point (1, 1) lies in another row, but a keyboard request keeps the current item and
    // opens the menu at its top left corner.
    ContextMenu(tree, QPoint(1, 1), QContextMenuEvent::Keyboard);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), tree->viewport()->mapToGlobal(rect.topLeft()));
    menu->hide();
    ContextMenu(tree, tree->visualItemRect(tree->topLevelItem(0)).center(), QContextMenuEvent::Mouse);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_FALSE(menu->isVisible());  // a device item has no menu
    Press(&d, "2");
  });
}

TEST_F(DeviceFinderDialogTest, AnOwnerDestroyedDuringASearchTakesTheDialogSafely) {
  Bench bench(37, 0x0C);
  Use(bench);
  // Owned by a raw pointer, because the script deletes it while SelectDevice is still running with
  // it as the parent.
  auto* owner = new QWidget;
  owner->show();
  OnModal("QvDeviceFinderDlg", [&](QDialog& dialog) {
    EXPECT_TRUE(static_cast<QvDeviceFinderDlg&>(dialog).IsSearching());
    // The window's thread stays busy until the worker waits in a call to it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Takes the dialog along as its child, in the middle of its own modal loop; neither the dialog
    // nor the owner may be touched after this.
    delete owner;
  });
  Entry entry;
  entry.macAddress = "unchanged";
  // A dialog that was destroyed counts as one without a choice, so the caller's entry has to stay
  // as it was.
  EXPECT_EQ(QvDeviceFinder().SelectDevice(entry, owner), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(entry.macAddress, "unchanged");
}

}  // namespace
