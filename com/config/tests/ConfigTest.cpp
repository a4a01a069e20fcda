/*
 * Drives QvConfig through its public calls and reads the results back through its getters, cursor
 * position and error messages. The Config tests work in memory, while the ConfigXml tests write a
 * temporary file, parse it with QvXMLDocument and pass that document to LoadFromXML or SaveToXML.
 * The setters and getters act on the selected entry, so the order of calls matters: AddDevice
 * selects the entry it creates, and a failed cursor move or search leaves nothing selected.
 * Message and Name shorten the checks of error texts and of the selected entry.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "QvConfig.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "QvXMLDocument.h"

namespace {

// Returns the message the object holds at that moment. A failing call that sets none leaves the
// earlier text in place, so read it directly after the call under test.
std::string Message(const QvErrorInterface& object) {
  QvErrorInfo info;
  object.GetErrorInfo(&info);
  return info.Message;
}

// Uses EXPECT because the ASSERT macros work only in functions that return void. After a failure
// the text returned is whatever the zeroed buffer holds.
std::string Name(const QvConfig& c) {
  char buffer[64] = {};
  EXPECT_EQ(c.GetName(buffer, sizeof buffer), 0u);
  return buffer;
}

TEST(Config, AddDeviceTakesTheSmallestFreeNumber) {
  QvConfig c;
  EXPECT_EQ(c.GetIndex(), -1);
  EXPECT_FALSE(c.IsDeviceSelected());
  c.AddDevice();
  EXPECT_EQ(Name(c), "New Device 1");
  c.AddDevice();
  c.AddDevice();
  EXPECT_EQ(c.GetIndex(), 2);
  EXPECT_EQ(Name(c), "New Device 3");
  c.SetIndex(1);
  c.DeleteDevice();                    // New Device 1 and New Device 3 remain
  EXPECT_EQ(Name(c), "New Device 3");  // the entry after the deleted one
  // Numbers 1 and 3 are taken, so the name fills the gap with 2, yet the entry itself goes to the
  // end, at index 2.
  c.AddDevice();
  EXPECT_EQ(Name(c), "New Device 2");
  EXPECT_EQ(c.GetIndex(), 2);
  EXPECT_EQ(c.GetCount(), 3u);

  // Defaults of a new entry.
  uint32_t v = 0;
  // The mode and the two multicast flags start with values other than the expected ones, so a
  // getter that writes nothing would fail the check.
  QvConfig::AccessMode mode = QvConfig::MODE_DRV;
  c.GetAnswerTimeOut(&v);
  EXPECT_EQ(v, 1000u);
  c.GetPacketTimeOut(&v);
  EXPECT_EQ(v, 500u);
  c.GetRequestTimeOut(&v);
  EXPECT_EQ(v, 5000u);
  // v still holds 5000 here, so the zero must come from this getter.
  c.GetFirstPacketTimeOut(&v);
  EXPECT_EQ(v, 0u);
  c.GetPacketSize(&v);
  EXPECT_EQ(v, 1440u);
  c.GetAccessMode(&mode);
  EXPECT_EQ(mode, QvConfig::MODE_UDP);
  QvAdapterID id(1, 2, 3, 4, 5, 6);
  c.GetAdapterID(&id);
  EXPECT_EQ(id, QvConfig::DEFAULT_ADAPTER_ID);
  bool enabled = true, master = true;
  c.GetMulticast(&enabled, &master);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(master);
}

// Separates three refusals: no entries at all, entries or none but nothing selected, and a move
// beyond either end.
TEST(Config, CursorResultCodes) {
  QvConfig c;
  EXPECT_EQ(c.GoFirst(), QV_RESULT_EMPTY_SEQUENCE);
  EXPECT_EQ(Message(c), "The configuration does not contain any device");
  EXPECT_EQ(c.GoLast(), QV_RESULT_EMPTY_SEQUENCE);
  EXPECT_EQ(c.SetIndex(0), QV_RESULT_EMPTY_SEQUENCE);
  uint32_t v = 0;
  EXPECT_EQ(c.GetAnswerTimeOut(&v), QV_RESULT_NO_SELECTED_ITEM);
  EXPECT_EQ(Message(c), "You have to choose a device before accessing it");
  EXPECT_EQ(c.GoNext(), QV_RESULT_NO_SELECTED_ITEM);
  EXPECT_EQ(c.DeleteDevice(), QV_RESULT_NO_SELECTED_ITEM);

  // Each AddDevice moves the selection to its new entry, so the loop ends at index 2, the last
  // one.
  for (int i = 0; i < 3; ++i) c.AddDevice();
  EXPECT_EQ(c.GoNext(), QV_RESULT_NO_MORE_ITEM);  // on the last entry
  EXPECT_EQ(Message(c), "No more devices");
  EXPECT_FALSE(c.IsDeviceSelected());
  EXPECT_EQ(c.GetAnswerTimeOut(&v), QV_RESULT_NO_SELECTED_ITEM);
  EXPECT_EQ(c.GoFirst(), 0u);
  // Stepping back from index 0 also drops the selection; the cursor does not stay on the first
  // entry.
  EXPECT_EQ(c.GoPrevious(), QV_RESULT_NO_MORE_ITEM);
  EXPECT_EQ(c.GetIndex(), -1);
  // Valid indexes are 0 to 2. With entries present, an index out of range gives the same code as
  // running off the end, not the one for an empty list.
  EXPECT_EQ(c.SetIndex(5), QV_RESULT_NO_MORE_ITEM);
  EXPECT_FALSE(c.IsDeviceSelected());
  // The refused moves left nothing selected, so an index has to be set before GoPrevious can work.
  EXPECT_EQ(c.SetIndex(2), 0u);
  EXPECT_EQ(c.GoPrevious(), 0u);
  EXPECT_EQ(c.GetIndex(), 1);
  EXPECT_EQ(c.GoLast(), 0u);
  EXPECT_EQ(c.GetIndex(), 2);

  EXPECT_EQ(c.FindDeviceByName("New Device 2"), 0u);
  EXPECT_EQ(c.GetIndex(), 1);
  // A failed search does not keep the entry found before: index 1 was selected and is given up.
  EXPECT_EQ(c.FindDeviceByName("new device 2"), QV_RESULT_NOT_FOUND);  // case-sensitive
  EXPECT_EQ(Message(c), "Device not found");
  EXPECT_FALSE(c.IsDeviceSelected());
}

TEST(Config, NamesAndTextsAndTheirBuffers) {
  QvConfig c;
  c.AddDevice();
  c.AddDevice();
  // The check for duplicates must leave out the selected entry, or storing an unchanged name would
  // fail.
  EXPECT_EQ(c.SetName("New Device 2"), 0u);  // its own name
  EXPECT_EQ(c.SetName("New Device 1"), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(c), "Name already exist");
  EXPECT_EQ(Name(c), "New Device 2");
  c.SetName("Cam");
  // The marker characters make it visible if a failing GetName touches the buffer.
  char buffer[8] = {'x', 'x', 'x', 'x', 0};
  // The terminator counts too: "Cam" needs 4 bytes, so 3 are refused and 4 suffice.
  EXPECT_EQ(c.GetName(buffer, 3), QV_RESULT_BUFFER_TOO_SMALL);  // size = length
  EXPECT_EQ(Message(c), "The name is longer than the output buffer");
  EXPECT_EQ(buffer[0], 'x');  // nothing written on failure
  EXPECT_EQ(c.GetName(buffer, 4), 0u);
  EXPECT_STREQ(buffer, "Cam");
  // This text has 14 characters, the device type below 9 and the multicast address 11, so none of
  // them fits into 8 bytes. Each getter has its own message.
  c.SetAddress("[192.168.2.20]");
  EXPECT_EQ(c.GetAddress(buffer, 8), QV_RESULT_BUFFER_TOO_SMALL);
  EXPECT_EQ(Message(c), "The address is longer than the output buffer");
  c.SetDeviceType("HighSpeed");
  EXPECT_EQ(c.GetDeviceType(buffer, 8), QV_RESULT_BUFFER_TOO_SMALL);
  EXPECT_EQ(Message(c), "The device type is longer than the output buffer");
  c.SetMulticastAddress("[239.1.2.3]");
  EXPECT_EQ(c.GetMulticastAddress(buffer, 8), QV_RESULT_BUFFER_TOO_SMALL);
  EXPECT_EQ(Message(c), "The multicast address is longer than the output buffer");
}

TEST(Config, MacAccessModeAndPacketSizeValidation) {
  QvConfig c;
  c.AddDevice();
  char buffer[32];
  EXPECT_EQ(c.SetMACAddress("00:11:22:33:44:55"), 0u);
  c.GetMACAddress(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "00:11:22:33:44:55");  // stored as given
  // Groups of one hexadecimal digit are accepted, as are both colons and hyphens as separators.
  EXPECT_EQ(c.SetMACAddress("0-1b-2-3-4-5"), 0u);
  // The refused forms are three dotted groups, an empty text, five groups instead of six, and a
  // group of three digits.
  for (const char* bad : {"0011.2233.4455", "", "00-11-22-33-44", "001-11-22-33-44-55"}) {
    EXPECT_EQ(c.SetMACAddress(bad), QV_RESULT_INVALID_ARGUMENT) << bad;
    EXPECT_EQ(Message(c), "Invalid format for MAC address, must be AA-BB-CC-DD-EE-FF");
  }
  // The four refused values must have left the last accepted one in place.
  c.GetMACAddress(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "0-1b-2-3-4-5");
  QvConfig::AccessMode mode;
  EXPECT_EQ(c.SetAccessMode(QvConfig::MODE_DRV), 0u);
  EXPECT_EQ(c.SetAccessMode(QvConfig::MODE_TCP), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(c), "Invalid access mode, TCP is not supported.");
  // The cast brings in the value 4, which gets the general message, while TCP has one of its own.
  EXPECT_EQ(c.SetAccessMode(static_cast<QvConfig::AccessMode>(4)), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(c), "Invalid access mode");
  // Both refusals above must leave the mode at MODE_DRV.
  c.GetAccessMode(&mode);
  EXPECT_EQ(mode, QvConfig::MODE_DRV);
  // The message checked next is still the one from SetAccessMode, so this step depends on the
  // refusal before it.
  EXPECT_EQ(c.SetPacketSize(31), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(c), "Invalid access mode");  // no message of its own
  // 16224 is the largest size accepted. The refused 16225 must not replace it, as the last check
  // shows.
  EXPECT_EQ(c.SetPacketSize(16224), 0u);
  EXPECT_EQ(c.SetPacketSize(16225), QV_RESULT_INVALID_ARGUMENT);
  uint32_t size = 0;
  c.GetPacketSize(&size);
  EXPECT_EQ(size, 16224u);
}

TEST(Config, CopyKeepsOrderSettingsAndSelection) {
  QvConfig source;
  source.AddDevice();
  source.SetName("Twin");
  source.SetMACAddress("00-11-22-33-44-55");
  source.SetPacketSize(8128);
  source.AddDevice();
  source.SetName("Other");
  source.AddDevice();
  source.SetName("Twin2");
  source.SetIndex(1);
  QvConfig target;
  // The entry already in the target must vanish: the copy gives 3 entries, not 4.
  target.AddDevice();
  QvConfig::CopyConfig(source, &target);
  EXPECT_EQ(target.GetCount(), 3u);
  // Must be checked before GoFirst, which moves the selection.
  EXPECT_EQ(target.GetIndex(), 1);
  target.GoFirst();
  EXPECT_EQ(Name(target), "Twin");
  uint32_t size = 0;
  target.GetPacketSize(&size);
  EXPECT_EQ(size, 8128u);
  char mac[32];
  target.GetMACAddress(mac, sizeof mac);
  EXPECT_STREQ(mac, "00-11-22-33-44-55");

  QvConfig nothing;
  nothing.AddDevice();
  // Stepping on from the only entry fails and clears the selection, which is the state to be
  // copied.
  nothing.GoNext();  // nothing selected
  // The target still has three entries and a selection, so both the count of 1 and the missing
  // selection must come from the copy.
  QvConfig::CopyConfig(nothing, &target);
  EXPECT_EQ(target.GetCount(), 1u);
  EXPECT_FALSE(target.IsDeviceSelected());
}

// Owns a file path in the temporary directory and removes the file at the end of the scope. The
// name is built from the process number, so parallel test processes do not collide, but two
// objects alive in one process would share a file.
struct TempFile {
  TempFile() : path(std::filesystem::temp_directory_path() / ("qvconfig-" + std::to_string(::getpid()) + ".xml")) {}
  ~TempFile() { std::filesystem::remove(path); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a document loads it. Earlier content is replaced.
  void Write(const std::string& text) { std::ofstream(path) << text; }
  std::filesystem::path path;
};

// Inserts both texts unescaped, so they must already be valid XML. The empty mac loads without
// error, although SetMACAddress refuses an empty text.
std::string Camera(const std::string& name, const std::string& connectivity) {
  return "<camera name=\"" + name + "\" type=\"T\" mac=\"\"><connectivity>" + connectivity + "</connectivity></camera>";
}

// A set of connectivity elements that LoadFromXML accepts. It leaves out multicast, so that tests
// can check the defaults or append an element of their own.
const std::string kGoodConnectivity =
    "<mode>MODE_UDP</mode><address>[127.0.10.60]</address><packet_size>1440</packet_size>"
    "<adapter_id>00:11:22:33:44:55</adapter_id>"
    "<timeouts><answer>1000</answer><first_packet>0</first_packet><packet>0</packet><request>5000</request></timeouts>";

// SetName refuses a name already in use, but a file can bring in two equal ones. In the copy the
// second entry then bears the name of a newly added device, with number 1 still free.
TEST(ConfigXml, DuplicateNamesFromAFileAndCopyRenamesTheSecond) {
  TempFile file;
  file.Write("<root>" + Camera("Twin", kGoodConnectivity) + Camera("Twin", kGoodConnectivity) + "</root>");
  QvXMLDocument doc(file.path.string());
  ASSERT_EQ(doc.LoadDocument(), 0u);
  QvConfig c;
  ASSERT_EQ(c.LoadFromXML(doc), 0u);
  EXPECT_EQ(c.GetCount(), 2u);
  EXPECT_FALSE(c.IsDeviceSelected());
  QvConfig copy;
  QvConfig::CopyConfig(c, &copy);
  copy.GoFirst();
  EXPECT_EQ(Name(copy), "Twin");
  copy.GoNext();
  EXPECT_EQ(Name(copy), "New Device 1");
  // No multicast element: enabled false, master true.
  bool enabled = true, master = false;
  // Both flags start opposite to the expected values. A loaded entry without the element has
  // master true, while AddDevice gives false.
  copy.GetMulticast(&enabled, &master);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(master);
}

// Most cases get one step further than the one before, so the table also fixes the order of the
// checks: mode, packet size, answer, first packet and request time-outs. Moving a check in the
// loader can change which message appears. The size 16256 lies above the limit of 16224.
TEST(ConfigXml, LoadRefusals) {
  struct Case {
    std::string connectivity;
    uint32_t code;
    const char* message;
  } cases[] = {
      {"<packet_size>1440</packet_size>", 9, "Access mode is not available"},
      {"<mode>MODE_udp</mode>", 9, "Invalid Access mode"},
      {"<mode>MODE_TCP</mode>", 9, "Invalid access mode, TCP is not supported."},
      {"<mode>MODE_UDP</mode><packet_size>1k</packet_size>", 9, "Packet size is not available"},
      {"<mode>MODE_DRV</mode><packet_size>16256</packet_size>", 9, "Invalid packet size"},
      {"<mode>MODE_UDP</mode><packet_size>1440</packet_size>", 9, "Timeouts section is not available"},
      {"<mode>MODE_UDP</mode><packet_size>1440</packet_size><timeouts><answer>0</answer></timeouts>", 9,
       "Invalid answer time-out"},
      {"<mode>MODE_UDP</mode><packet_size>1440</packet_size><timeouts><answer>5</answer></timeouts>", 9,
       "First Packet time-out is not available"},
      {"<mode>MODE_UDP</mode><packet_size>1440</packet_size><timeouts><answer>5</answer><first_packet>0</"
       "first_packet><packet>0</packet><request>0</request></timeouts>",
       9, "Invalid request time-out"},
      {kGoodConnectivity + "<multicast master=\"true\">[239.1.2.3]</multicast>", 18,
       nullptr},  // the document's own message about the Boolean value
  };
  for (const Case& c : cases) {
    TempFile file;
    // The unknown element in front must be passed over, and the good camera must come before the
    // bad one for the count of 1 below to hold.
    file.Write("<root><other/>" + Camera("Good", kGoodConnectivity) + Camera("Bad", c.connectivity) + "</root>");
    QvXMLDocument doc(file.path.string());
    ASSERT_EQ(doc.LoadDocument(), 0u);
    QvConfig config;
    EXPECT_EQ(config.LoadFromXML(doc), c.code) << c.connectivity;
    // A null message means that only the result code is compared.
    if (c.message) {
      EXPECT_EQ(Message(config), c.message);
    }
    EXPECT_EQ(config.GetCount(), 1u);  // the entry read before the failure stays
  }
}

TEST(ConfigXml, SaveAndLoadGiveTheSameEntriesInOrder) {
  TempFile file;
  // The file already holds camera B with a child that the configuration does not know, a camera
  // without a matching entry and an unrelated element. Saving must keep the first and drop the
  // other two.
  file.Write(
      "<root><camera name=\"B\"><notes>keep me</notes><connectivity><mode>MODE_DRV</mode></connectivity></camera>"
      "<camera name=\"Nobody\"/><foreign/></root>");
  QvConfig c;
  c.AddDevice();
  c.SetName("A");
  c.SetAddress("[127.0.10.61]");
  c.SetMACAddress("00-11-22-33-44-55");
  c.SetAdapterID(QvAdapterID(0, 0x50, 0xC2, 1, 2, 3));
  c.SetAccessMode(QvConfig::MODE_FILTER);
  c.SetPacketSize(8160);
  c.SetAnswerTimeOut(32767);
  c.SetFirstPacketTimeOut(600000000);
  c.SetPacketTimeOut(0);
  c.SetRequestTimeOut(1);
  c.SetMulticast(true, false);
  c.SetMulticastAddress("[239.1.2.3]");
  c.AddDevice();
  c.SetName("B");
  c.SetDeviceType("HighSpeed");
  // AddDevice left index 1 selected; choosing 0 shows that saving restores the selection it found,
  // not the last entry.
  c.SetIndex(0);

  QvXMLDocument doc(file.path.string());
  ASSERT_EQ(doc.LoadDocument(), 0u);
  ASSERT_EQ(c.SaveToXML(doc), 0u);
  EXPECT_EQ(c.GetIndex(), 0);  // the selection is put back
  // SaveToXML changes only the document in memory; this call puts it on disk for the second
  // document to read.
  ASSERT_EQ(doc.WriteToFile(), 0u);

  QvXMLDocument again(file.path.string());
  ASSERT_EQ(again.LoadDocument(), 0u);
  // The foreign children are gone; B kept its other child.
  EXPECT_EQ(again.GotoElement("foreign"), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(again.GotoElement("camera", "name", "Nobody"), QV_RESULT_NOT_FOUND);
  std::string notes;
  EXPECT_EQ(again.GetValue("notes", notes), 0u);
  EXPECT_EQ(notes, "keep me");
  std::string channel;
  ASSERT_EQ(again.GotoElement("channel"), 0u);
  again.GetAttribute("name", channel);
  EXPECT_EQ(channel, "Channel 0");
  again.GotoParentElement();
  // Climbs until no parent is left, undoing the descent to the channel element before the
  // configuration is loaded.
  while (again.GotoParentElement() == 0) {
  }

  QvConfig loaded;
  ASSERT_EQ(loaded.LoadFromXML(again), 0u);
  EXPECT_FALSE(loaded.IsDeviceSelected());
  ASSERT_EQ(loaded.GetCount(), 2u);
  // Loading leaves nothing selected, so the getters need this move first.
  loaded.GoFirst();
  EXPECT_EQ(Name(loaded), "B");  // B stood in the file first
  char type[32];
  loaded.GetDeviceType(type, sizeof type);
  EXPECT_STREQ(type, "HighSpeed");
  // A was new to the file and was appended after B, so the order in the file differs from the
  // order in c.
  loaded.GoNext();
  EXPECT_EQ(Name(loaded), "A");
  QvConfig::AccessMode mode;
  loaded.GetAccessMode(&mode);
  EXPECT_EQ(mode, QvConfig::MODE_FILTER);
  uint32_t v = 0;
  loaded.GetPacketSize(&v);
  EXPECT_EQ(v, 8160u);
  loaded.GetAnswerTimeOut(&v);
  EXPECT_EQ(v, 32767u);
  loaded.GetFirstPacketTimeOut(&v);
  EXPECT_EQ(v, 600000000u);
  loaded.GetRequestTimeOut(&v);
  EXPECT_EQ(v, 1u);
  QvAdapterID id;
  loaded.GetAdapterID(&id);
  EXPECT_EQ(id, QvAdapterID(0, 0x50, 0xC2, 1, 2, 3));
  // Both flags start opposite to the saved values, so the load must have supplied them.
  bool enabled = false, master = true;
  loaded.GetMulticast(&enabled, &master);
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(master);
  char text[32];
  loaded.GetMulticastAddress(text, sizeof text);
  EXPECT_STREQ(text, "[239.1.2.3]");
  loaded.GetMACAddress(text, sizeof text);
  EXPECT_STREQ(text, "00-11-22-33-44-55");
  loaded.GetAddress(text, sizeof text);
  EXPECT_STREQ(text, "[127.0.10.61]");
}

// With the second argument true, SaveToXML writes an adapter number in place of the adapter_id
// element. The document is checked in memory, without writing the file.
TEST(ConfigXml, AdapterNumberForm) {
  TempFile file;
  file.Write("<root/>");
  QvConfig c;
  c.AddDevice();
  c.SetAdapterID(QvAdapterID(9, 9, 9, 9, 9, 9));  // not a host adapter: number 0
  QvXMLDocument doc(file.path.string());
  ASSERT_EQ(doc.LoadDocument(), 0u);
  ASSERT_EQ(c.SaveToXML(doc, true), 0u);
  // Starts at 7 so that the expected 0 can only come from the document.
  unsigned long number = 7;
  EXPECT_EQ(doc.GetValue("adapter", number), 0u);
  EXPECT_EQ(number, 0ul);
  EXPECT_EQ(doc.GotoElement("adapter_id"), QV_RESULT_NOT_FOUND);
}

}  // namespace
