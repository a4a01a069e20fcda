/*
 * Keeps device settings in a std::list with an iterator as cursor, and moves them to and from XML.
 * The navigation methods place the cursor, whose end() position stands for no selection; getters
 * and setters reach the entry through Selected() and fail when it gives null. The cursor is
 * mutable, so const methods such as GoNext and FindDeviceByName change the selection too. Copies
 * are rebuilt entry by entry through CopyConfig. LoadFromXML fills the list directly with checks
 * of its own, while SaveToXML first prunes the document and then writes each device.
 */
#include "QvConfig.h"

#include <cstring>

#include "QvResultCode.h"
#include "QvXMLDocument.h"
#include "TextScan.h"

namespace {

constexpr const char* kSource = "QvConfig";

// Indexed by the AccessMode value, so the order must follow the enum: MODE_FILTER is 3 and takes
// the fourth text.
const char* const kModeTexts[4] = {"MODE_DRV", "MODE_UDP", "MODE_TCP", "MODE_FILTER"};

// Null is refused before scanning. The dash form is tried first, and the colon form only when that
// does not give six fields; the scanned numbers themselves are not used.
bool IsMacText(const char* text) {
  if (text == nullptr) return false;
  uint32_t fields[6];
  return qvcom::ScanFields(text, '-', 6, true, 2, fields) == 6 || qvcom::ScanFields(text, ':', 6, true, 2, fields) == 6;
}

}  // namespace

const QvAdapterID QvConfig::DEFAULT_ADAPTER_ID;

QvConfig::QvConfig() : m_cursor(m_devices.end()) {}

// The cursor is not copied from the other object, since that iterator belongs to the other list.
// It starts at this list's own end(), and CopyConfig then selects the matching entry.
QvConfig::QvConfig(const QvConfig& other) : QvErrorInterface(other), m_cursor(m_devices.end()) {
  CopyConfig(other, this);
}

QvConfig& QvConfig::operator=(const QvConfig& other) {
  if (this != &other) {
    QvErrorInterface::operator=(other);
    CopyConfig(other, this);
  }
  return *this;
}

QvConfig::~QvConfig() = default;

// ---- helpers ----

const QvConfig::DeviceSettings* QvConfig::Selected() const {
  return m_cursor == m_devices.end() ? nullptr : &*m_cursor;
}

QvConfig::DeviceSettings* QvConfig::Selected() { return m_cursor == m_devices.end() ? nullptr : &*m_cursor; }

// The line comes from the caller, so that the recorded error points to the method that needed a
// selection and not to this helper.
uint32_t QvConfig::NoSelection(uint32_t line) const {
  return SetErrorInfo("You have to choose a device before accessing it", QV_RESULT_NO_SELECTED_ITEM, kSource, line, 0);
}

// The size must leave room for the terminating zero: a text of 5 characters needs a buffer of at
// least 6. When the text does not fit, nothing is written, not even a shortened text.
uint32_t QvConfig::CopyText(const std::string& text, char* buffer, unsigned int size, const char* message,
                            uint32_t line) const {
  if (buffer == nullptr || text.size() >= size)
    return SetErrorInfo(message, QV_RESULT_BUFFER_TOO_SMALL, kSource, line, 0);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return QV_RESULT_OK;
}

uint32_t QvConfig::Corrupted(const char* message, uint32_t line) {
  return SetErrorInfo(message, QV_RESULT_CORRUPTED_FILE, kSource, line, 0);
}

bool QvConfig::AccessModeToText(AccessMode mode, std::string& text) {
  // The unsigned cast lets one comparison refuse any value outside 0 to 3 before it is used as an
  // array index.
  if (static_cast<uint32_t>(mode) > MODE_FILTER) return false;
  text = kModeTexts[mode];
  return true;
}

// The match is exact, including case. On failure the output mode is left as it was.
bool QvConfig::TextToAccessMode(const std::string& text, AccessMode& mode) {
  for (uint32_t i = 0; i < 4; ++i) {
    if (text == kModeTexts[i]) {
      mode = static_cast<AccessMode>(i);
      return true;
    }
  }
  return false;
}

// ---- list and cursor ----

unsigned int QvConfig::GetCount() const { return static_cast<unsigned int>(m_devices.size()); }

bool QvConfig::IsDeviceSelected() const { return m_cursor != m_devices.end(); }

uint32_t QvConfig::GoFirst() const {
  // The cursor is a non-const iterator so that setters can write through it, but begin() and end()
  // of a const list give const iterators; hence the cast in the const navigation methods.
  auto& list = const_cast<List&>(m_devices);
  if (list.empty()) {
    return SetErrorInfo("The configuration does not contain any device", QV_RESULT_EMPTY_SEQUENCE, kSource, __LINE__,
                        0);
  }
  m_cursor = list.begin();
  return QV_RESULT_OK;
}

uint32_t QvConfig::GoLast() const {
  auto& list = const_cast<List&>(m_devices);
  m_cursor = list.end();
  if (list.empty()) {
    return SetErrorInfo("The configuration does not contain any device", QV_RESULT_EMPTY_SEQUENCE, kSource, __LINE__,
                        0);
  }
  m_cursor = std::prev(list.end());
  return QV_RESULT_OK;
}

uint32_t QvConfig::GoNext() const {
  auto& list = const_cast<List&>(m_devices);
  if (m_cursor == list.end()) return NoSelection(__LINE__);
  // Stepping past the last entry clears the selection. The first such call reports that there are
  // no more devices; a further one reports that nothing is selected.
  ++m_cursor;
  if (m_cursor == list.end()) return SetErrorInfo("No more devices", QV_RESULT_NO_MORE_ITEM, kSource, __LINE__, 0);
  return QV_RESULT_OK;
}

uint32_t QvConfig::GoPrevious() const {
  auto& list = const_cast<List&>(m_devices);
  if (m_cursor == list.end()) return NoSelection(__LINE__);
  // Decrementing begin() is undefined, so a step back from the first entry clears the selection
  // instead, matching what GoNext does at the other end.
  if (m_cursor == list.begin()) {
    m_cursor = list.end();
    return SetErrorInfo("No more devices", QV_RESULT_NO_MORE_ITEM, kSource, __LINE__, 0);
  }
  --m_cursor;
  return QV_RESULT_OK;
}

int QvConfig::GetIndex() const {
  if (m_cursor == m_devices.end()) return -1;
  int index = 0;
  // Entries are compared by address, not by content, so two devices with equal settings still have
  // different positions. The walk takes time in proportion to the position.
  for (auto it = m_devices.begin(); it != m_devices.end(); ++it, ++index)
    if (&*it == &*m_cursor) return index;
  return -1;
}

// Walks there with GoFirst and GoNext, so an index that is too large ends with no selection and an
// error. With 3 devices, index 3 reaches the last entry after two steps and the third step fails.
uint32_t QvConfig::SetIndex(unsigned int index) const {
  uint32_t result = GoFirst();
  for (unsigned int i = 0; result == QV_RESULT_OK && i < index; ++i) result = GoNext();
  return result;
}

// The search moves the cursor: a hit stays selected, and a miss clears any earlier selection. A
// null name is looked up as the empty name.
uint32_t QvConfig::FindDeviceByName(const char* name) const {
  const std::string wanted = name ? name : "";
  for (uint32_t r = GoFirst(); r == QV_RESULT_OK; r = GoNext())
    if (m_cursor->name == wanted) return QV_RESULT_OK;
  m_cursor = const_cast<List&>(m_devices).end();
  return SetErrorInfo("Device not found", QV_RESULT_NOT_FOUND, kSource, __LINE__, 0);
}

uint32_t QvConfig::AddDevice() {
  DeviceSettings entry;
  // Takes the lowest free number, so gaps are filled again: with "New Device 1" and "New Device 3"
  // present, the new entry becomes "New Device 2". The list is finite, so the loop ends.
  for (unsigned n = 1;; ++n) {
    const std::string name = "New Device " + std::to_string(n);
    bool taken = false;
    for (const DeviceSettings& d : m_devices) taken = taken || d.name == name;
    if (!taken) {
      entry.name = name;
      break;
    }
  }
  m_devices.push_back(entry);
  // The new entry is selected at once, so the caller can go on with the setters; CopyConfig
  // depends on this.
  m_cursor = std::prev(m_devices.end());
  return QV_RESULT_OK;
}

uint32_t QvConfig::DeleteDevice() {
  if (m_cursor == m_devices.end()) return NoSelection(__LINE__);
  // erase() returns the following entry, so that one becomes selected. After deletion of the last
  // entry the result is end(), meaning no selection.
  m_cursor = m_devices.erase(m_cursor);
  return QV_RESULT_OK;
}

void QvConfig::CopyConfig(const QvConfig& source, QvConfig* target) {
  // Copying onto itself must stop here, because the target is emptied before the source is read.
  if (target == nullptr || target == &source) return;
  while (target->GoLast() == QV_RESULT_OK) target->DeleteDevice();
  for (const DeviceSettings& d : source.m_devices) {
    if (target->AddDevice() != QV_RESULT_OK) continue;
    // The setters work on the entry that AddDevice has just selected. Their results are not
    // examined: a refused value leaves what AddDevice set up, so an entry whose MAC text is
    // refused keeps an empty one.
    target->SetName(d.name.c_str());
    target->SetAddress(d.address.c_str());
    target->SetDeviceType(d.deviceType.c_str());
    target->SetAdapterID(d.adapterId);
    target->SetAnswerTimeOut(d.answerTimeout);
    target->SetFirstPacketTimeOut(d.firstPacketTimeout);
    target->SetPacketTimeOut(d.packetTimeout);
    target->SetRequestTimeOut(d.requestTimeout);
    target->SetAccessMode(d.accessMode);
    target->SetPacketSize(d.packetSize);
    target->SetMulticast(d.multicastEnabled, d.multicastMaster);
    target->SetMulticastAddress(d.multicastAddress.c_str());
    target->SetMACAddress(d.macAddress.c_str());
  }
  // The selection is carried over by position, since an iterator into the source list means
  // nothing in the target. An index of -1 becomes no selection.
  const int index = source.GetIndex();
  if (index < 0)
    target->m_cursor = target->m_devices.end();
  else
    target->SetIndex(static_cast<unsigned int>(index));
}

// ---- getters ----

#define QV_SELECTED_OR_FAIL(d)          \
  const DeviceSettings* d = Selected(); \
  if (d == nullptr) return NoSelection(__LINE__)

// The macro declares d and returns from the calling method when nothing is selected, so the code
// after it may use d without a check. It expands to two statements and therefore cannot stand
// under an if without braces.
uint32_t QvConfig::GetName(char* buffer, unsigned int size) const {
  QV_SELECTED_OR_FAIL(d);
  return CopyText(d->name, buffer, size, "The name is longer than the output buffer", __LINE__);
}

uint32_t QvConfig::GetAddress(char* buffer, unsigned int size) const {
  QV_SELECTED_OR_FAIL(d);
  return CopyText(d->address, buffer, size, "The address is longer than the output buffer", __LINE__);
}

uint32_t QvConfig::GetDeviceType(char* buffer, unsigned int size) const {
  QV_SELECTED_OR_FAIL(d);
  return CopyText(d->deviceType, buffer, size, "The device type is longer than the output buffer", __LINE__);
}

uint32_t QvConfig::GetMACAddress(char* buffer, unsigned int size) const {
  QV_SELECTED_OR_FAIL(d);
  return CopyText(d->macAddress, buffer, size, "The MAC address is longer than the output buffer", __LINE__);
}

uint32_t QvConfig::GetMulticastAddress(char* buffer, unsigned int size) const {
  QV_SELECTED_OR_FAIL(d);
  return CopyText(d->multicastAddress, buffer, size, "The multicast address is longer than the output buffer",
                  __LINE__);
}

uint32_t QvConfig::GetAdapterID(QvAdapterID* id) const {
  QV_SELECTED_OR_FAIL(d);
  // A null output pointer is skipped and the call still succeeds, so the result then only tells
  // whether a device is selected. The numeric getters below follow the same rule.
  if (id) *id = d->adapterId;
  return QV_RESULT_OK;
}

uint32_t QvConfig::GetAccessMode(AccessMode* mode) const {
  QV_SELECTED_OR_FAIL(d);
  if (mode) *mode = d->accessMode;
  return QV_RESULT_OK;
}

uint32_t QvConfig::GetAnswerTimeOut(uint32_t* value) const {
  QV_SELECTED_OR_FAIL(d);
  if (value) *value = d->answerTimeout;
  return QV_RESULT_OK;
}

uint32_t QvConfig::GetFirstPacketTimeOut(uint32_t* value) const {
  QV_SELECTED_OR_FAIL(d);
  if (value) *value = d->firstPacketTimeout;
  return QV_RESULT_OK;
}

uint32_t QvConfig::GetPacketTimeOut(uint32_t* value) const {
  QV_SELECTED_OR_FAIL(d);
  if (value) *value = d->packetTimeout;
  return QV_RESULT_OK;
}

uint32_t QvConfig::GetRequestTimeOut(uint32_t* value) const {
  QV_SELECTED_OR_FAIL(d);
  if (value) *value = d->requestTimeout;
  return QV_RESULT_OK;
}

uint32_t QvConfig::GetPacketSize(uint32_t* value) const {
  QV_SELECTED_OR_FAIL(d);
  if (value) *value = d->packetSize;
  return QV_RESULT_OK;
}

uint32_t QvConfig::GetMulticast(bool* enabled, bool* master) const {
  QV_SELECTED_OR_FAIL(d);
  // Each pointer is tested on its own, so a caller may ask for just one of the two flags.
  if (enabled) *enabled = d->multicastEnabled;
  if (master) *master = d->multicastMaster;
  return QV_RESULT_OK;
}

#undef QV_SELECTED_OR_FAIL

// ---- setters ----

#define QV_SELECTED_OR_FAIL(d)    \
  DeviceSettings* d = Selected(); \
  if (d == nullptr) return NoSelection(__LINE__)

// Names must differ between entries because FindDeviceByName and SaveToXML identify devices by
// name. The entry itself is left out of the comparison by address, so setting its present name
// again succeeds. Null counts as the empty name. From here on the macro gives a writable d.
uint32_t QvConfig::SetName(const char* name) {
  QV_SELECTED_OR_FAIL(d);
  const std::string text = name ? name : "";
  for (const DeviceSettings& other : m_devices)
    if (&other != d && other.name == text)
      return SetErrorInfo("Name already exist", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  d->name = text;
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetAddress(const char* text) {
  QV_SELECTED_OR_FAIL(d);
  d->address = text ? text : "";
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetDeviceType(const char* text) {
  QV_SELECTED_OR_FAIL(d);
  d->deviceType = text ? text : "";
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetMACAddress(const char* text) {
  QV_SELECTED_OR_FAIL(d);
  // This check also refuses null, which the assignment below could not take. An accepted text is
  // stored as given, with its own separators.
  if (!IsMacText(text)) {
    return SetErrorInfo("Invalid format for MAC address, must be AA-BB-CC-DD-EE-FF", QV_RESULT_INVALID_ARGUMENT,
                        kSource, __LINE__, 0);
  }
  d->macAddress = text;
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetMulticastAddress(const char* text) {
  QV_SELECTED_OR_FAIL(d);
  d->multicastAddress = text ? text : "";
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetAdapterID(const QvAdapterID& id) {
  QV_SELECTED_OR_FAIL(d);
  d->adapterId = id;
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetAccessMode(AccessMode mode) {
  QV_SELECTED_OR_FAIL(d);
  if (static_cast<uint32_t>(mode) > MODE_FILTER)
    return SetErrorInfo("Invalid access mode", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  // TCP has an enum value and a text, so it passes the range check and needs a refusal of its own;
  // LoadFromXML refuses it as well.
  if (mode == MODE_TCP)
    return SetErrorInfo("Invalid access mode, TCP is not supported.", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  d->accessMode = mode;
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetPacketSize(uint32_t size) {
  QV_SELECTED_OR_FAIL(d);
  // Both limits are inclusive: 32 and 16224 are accepted, 31 and 16225 are not.
  if (size < MIN_PACKET_SIZE || size > MAX_PACKET_SIZE_UDP) return QV_RESULT_INVALID_ARGUMENT;
  d->packetSize = size;
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetAnswerTimeOut(uint32_t value) {
  QV_SELECTED_OR_FAIL(d);
  d->answerTimeout = value;
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetFirstPacketTimeOut(uint32_t value) {
  QV_SELECTED_OR_FAIL(d);
  d->firstPacketTimeout = value;
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetPacketTimeOut(uint32_t value) {
  QV_SELECTED_OR_FAIL(d);
  d->packetTimeout = value;
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetRequestTimeOut(uint32_t value) {
  QV_SELECTED_OR_FAIL(d);
  d->requestTimeout = value;
  return QV_RESULT_OK;
}

uint32_t QvConfig::SetMulticast(bool enabled, bool master) {
  QV_SELECTED_OR_FAIL(d);
  d->multicastEnabled = enabled;
  d->multicastMaster = master;
  return QV_RESULT_OK;
}

#undef QV_SELECTED_OR_FAIL

// ---- XML ----

uint32_t QvConfig::LoadFromXML(QvXMLDocument& document) {
  // The old list is dropped before anything is read. If a later camera is faulty, the call fails
  // with the cameras before it already in the list. The cursor is reset because its entry may just
  // have been destroyed.
  m_devices.clear();
  m_cursor = m_devices.end();
  // An element without children counts as an empty configuration, not as an error.
  if (document.GotoFirstChild() != QV_RESULT_OK) return QV_RESULT_OK;
  do {
    std::string element;
    // In a do-while loop, continue goes to the condition, so a skipped element still moves on to
    // its next sibling. Skipping is only correct while the document cursor is on the child itself.
    if (document.GetName(element) != QV_RESULT_OK || element != "camera") continue;
    DeviceSettings entry;
    std::string name, type;
    // A camera without a name or type is passed over, whereas a missing mode, packet size or
    // timeout further down ends the whole load with an error.
    if (document.GetAttribute("name", name) != QV_RESULT_OK || document.GetAttribute("type", type) != QV_RESULT_OK)
      continue;
    entry.name = name;
    entry.deviceType = type;
    std::string mac;
    if (document.GetAttribute("mac", mac) == QV_RESULT_OK) entry.macAddress = mac;

    std::string modeText;
    if (document.GetValue("mode", modeText) != QV_RESULT_OK) return Corrupted("Access mode is not available", __LINE__);
    AccessMode mode;
    if (!TextToAccessMode(modeText, mode)) return Corrupted("Invalid Access mode", __LINE__);
    if (mode == MODE_TCP) return Corrupted("Invalid access mode, TCP is not supported.", __LINE__);
    entry.accessMode = mode;

    std::string adapterText;
    // The textual adapter_id takes precedence. Without it, the number in adapter is taken as a
    // position among the adapters of this access mode and translated to an identifier, which is
    // why the mode must be read first. If that fails too, the text stays empty.
    if (document.GetValue("adapter_id", adapterText) != QV_RESULT_OK) {
      adapterText.clear();
      unsigned long number = 0;
      QvAdapterID found;
      if (document.GetValue("adapter", number) == QV_RESULT_OK && QvAdapterID::GetIdentifier(mode, number, found))
        adapterText = found.GetIdentifier();
    }
    entry.adapterId = QvAdapterID(adapterText);

    std::string address;
    if (document.GetValue("address", address) == QV_RESULT_OK) entry.address = address;

    unsigned long packetSize = 0;
    if (document.GetValue("packet_size", packetSize) != QV_RESULT_OK)
      return Corrupted("Packet size is not available", __LINE__);
    // The range is checked on the unsigned long, before the cast. Where that type has 64 bits,
    // 4294968736 would otherwise be cut down to 1440 and pass.
    if (packetSize < MIN_PACKET_SIZE || packetSize > MAX_PACKET_SIZE_UDP)
      return Corrupted("Invalid packet size", __LINE__);
    entry.packetSize = static_cast<uint32_t>(packetSize);

    if (document.GotoElement("timeouts") != QV_RESULT_OK)
      return Corrupted("Timeouts section is not available", __LINE__);
    // One row for each timeout, with its messages, inclusive limits and destination. The pointers
    // refer to this round's entry, so the table has to be built inside the loop. The limits
    // differ: 0 is refused for answer and request but accepted for first_packet and packet.
    struct Timeout {
      const char* element;
      const char* missing;
      const char* invalid;
      uint32_t minimum, maximum;
      uint32_t* field;
    } timeouts[] = {
        {"answer", "Answer time-out is not available", "Invalid answer time-out", MIN_ANSWER_TIMEOUT,
         MAX_ANSWER_TIMEOUT, &entry.answerTimeout},
        {"first_packet", "First Packet time-out is not available", "Invalid first packet time-out",
         MIN_FIRST_PACKET_TIMEOUT, MAX_FIRST_PACKET_TIMEOUT, &entry.firstPacketTimeout},
        {"packet", "Packet time-out is not available", "Invalid packet time-out", MIN_PACKET_TIMEOUT,
         MAX_PACKET_TIMEOUT, &entry.packetTimeout},
        {"request", "Request time-out is not available", "Invalid request time-out", MIN_REQUEST_TIMEOUT,
         MAX_REQUEST_TIMEOUT, &entry.requestTimeout},
    };
    for (const Timeout& t : timeouts) {
      unsigned long value = 0;
      if (document.GetValue(t.element, value) != QV_RESULT_OK) return Corrupted(t.missing, __LINE__);
      if (value < t.minimum || value > t.maximum) return Corrupted(t.invalid, __LINE__);
      *t.field = static_cast<uint32_t>(value);
    }
    if (document.GotoParentElement() != QV_RESULT_OK)
      return SetErrorInfo("XML document error", document.GetErrorInfo(nullptr), kSource, __LINE__, 0);

    // Without a multicast section the entry does not simply keep its defaults: master becomes true
    // here, while DeviceSettings starts with false.
    if (document.GotoElement("multicast") != QV_RESULT_OK) {
      entry.multicastEnabled = false;
      entry.multicastMaster = true;
      entry.multicastAddress.clear();
    } else {
      bool enabled = false, master = false;
      // Once the section exists, both attributes are required. Only the group address may be
      // missing, and is then stored as empty.
      if (document.GetAttribute("enabled", enabled) != QV_RESULT_OK) return SetErrorInfo(document);
      if (document.GetAttribute("master", master) != QV_RESULT_OK) return SetErrorInfo(document);
      std::string group;
      if (document.GetValue(group) != QV_RESULT_OK) group.clear();
      entry.multicastEnabled = enabled;
      entry.multicastMaster = master;
      entry.multicastAddress = group;
      if (document.GotoParentElement() != QV_RESULT_OK)
        return SetErrorInfo("XML document error", document.GetErrorInfo(nullptr), kSource, __LINE__, 0);
    }
    // In the layout that SaveToXML writes, timeouts and multicast lie inside connectivity, so
    // leaving them ends there. This further step returns to camera, from where GotoNextElement can
    // reach the next device.
    if (document.GotoParentElement() != QV_RESULT_OK)
      return SetErrorInfo("XML document error", document.GetErrorInfo(nullptr), kSource, __LINE__, 0);
    // The entry joins the list only after all its parts have been read and checked, so a half-read
    // device never appears in it.
    m_devices.push_back(entry);
  } while (document.GotoNextElement() == QV_RESULT_OK);
  m_cursor = m_devices.end();
  // Undoes the GotoFirstChild above, so that on success the caller finds the document cursor on
  // the element it passed in.
  if (document.GotoParentElement() != QV_RESULT_OK)
    return SetErrorInfo("XML document error", document.GetErrorInfo(nullptr), kSource, __LINE__, 0);
  return QV_RESULT_OK;
}

uint32_t QvConfig::SaveToXML(QvXMLDocument& document) const { return SaveToXML(document, false); }

uint32_t QvConfig::SaveToXML(QvXMLDocument& document, bool writeAdapterNumber) const {
  // Pruning and writing both use the device cursor, so the caller's selection is remembered as a
  // position and put back by restore().
  const int remembered = GetIndex();
  auto restore = [&] {
    if (remembered < 0)
      m_cursor = const_cast<List&>(m_devices).end();
    else
      SetIndex(static_cast<unsigned int>(remembered));
  };
  // Only children that name a configured device survive.
  bool again = true;
  // After a deletion the walk starts again at the first child instead of going on from a removed
  // element. With children A, X and B, where X is not configured, pass one keeps A and deletes X;
  // pass two keeps A and B, returns to the parent and ends the loop.
  while (again) {
    again = false;
    if (document.GotoFirstChild() != QV_RESULT_OK) break;
    for (;;) {
      std::string name;
      // A child without a name is looked up under the empty name, so it is deleted unless a
      // configured device has an empty name.
      if (document.GetAttribute("name", name) != QV_RESULT_OK) name.clear();
      if (FindDeviceByName(name.c_str()) != QV_RESULT_OK) {
        if (document.DeleteElement() != QV_RESULT_OK) return SetErrorInfo(document);
        again = true;
        break;
      }
      if (document.GotoNextElement() != QV_RESULT_OK) {
        if (document.GotoParentElement() != QV_RESULT_OK) return SetErrorInfo(document);
        break;
      }
    }
  }
  if (m_devices.empty()) {
    restore();
    return QV_RESULT_OK;
  }
// Returns from SaveToXML with the document's error as soon as a call fails. It expands to an if
// without an else, so an else written after it would attach to that inner if.
#define QV_DOC(call) \
  if ((call) != QV_RESULT_OK) return SetErrorInfo(document)
  for (uint32_t r = GoFirst(); r == QV_RESULT_OK; r = GoNext()) {
    const DeviceSettings& d = *m_cursor;
    // An existing camera of this name is reused, so content of it that is not rewritten below is
    // kept. Only a device that is new to the document gets a new element.
    if (document.GotoElement("camera", "name", d.name) != QV_RESULT_OK) QV_DOC(document.CreateElement("camera"));
    QV_DOC(document.SetAttribute("name", d.name));
    QV_DOC(document.SetAttribute("type", d.deviceType));
    QV_DOC(document.SetAttribute("mac", d.macAddress));
    // The old connectivity section is removed and built anew; adding to it would leave a second
    // mode, address and so on beside the old ones.
    if (document.GotoElement("connectivity") == QV_RESULT_OK) QV_DOC(document.DeleteElement());
    QV_DOC(document.CreateElement("connectivity"));
    std::string modeText;
    if (!AccessModeToText(d.accessMode, modeText))
      return SetErrorInfo("Invalid Access mode", QV_RESULT_CORRUPTED_FILE, kSource, __LINE__, 0);
    QV_DOC(document.CreateElement("mode", modeText));
    QV_DOC(document.CreateElement("address", d.address));
    QV_DOC(document.CreateElement("packet_size", static_cast<unsigned long>(d.packetSize)));
    if (writeAdapterNumber) {
      unsigned long number = 0;
      QvAdapterID id;
      bool matched = false;
      // Counts through the adapters of this access mode until one equals the stored identifier or
      // GetIdentifier reports no more. A match on the third adapter writes 2, the position that
      // LoadFromXML translates back; without a match 0 is written.
      for (unsigned long n = 0; QvAdapterID::GetIdentifier(d.accessMode, n, id); ++n) {
        if (id == d.adapterId) {
          number = n;
          matched = true;
          break;
        }
      }
      QV_DOC(document.CreateElement("adapter", matched ? number : 0ul));
    } else {
      QV_DOC(document.CreateElement("adapter_id", d.adapterId.GetIdentifier()));
    }
    QV_DOC(document.CreateElement("timeouts"));
    QV_DOC(document.CreateElement("answer", static_cast<unsigned long>(d.answerTimeout)));
    QV_DOC(document.CreateElement("first_packet", static_cast<unsigned long>(d.firstPacketTimeout)));
    QV_DOC(document.CreateElement("packet", static_cast<unsigned long>(d.packetTimeout)));
    QV_DOC(document.CreateElement("request", static_cast<unsigned long>(d.requestTimeout)));
    QV_DOC(document.GotoParentElement());
    QV_DOC(document.CreateElement("multicast", d.multicastAddress));
    // Creating an element with a value leaves the cursor on the parent, unlike creating one
    // without a value. The new element must therefore be entered before its attributes can be set.
    QV_DOC(document.GotoElement("multicast"));
    QV_DOC(document.SetAttribute("enabled", d.multicastEnabled));
    QV_DOC(document.SetAttribute("master", d.multicastMaster));
    QV_DOC(document.GotoParentElement());
    QV_DOC(document.CreateElement("channels"));
    // Each device gets the same single channel entry; LoadFromXML does not read it.
    QV_DOC(document.CreateElement("channel"));
    QV_DOC(document.SetAttribute("id", 0));
    QV_DOC(document.SetAttribute("name", "Channel 0"));
    // Four levels up: from channel to channels, connectivity, camera and then the element that
    // holds the cameras, where the next round looks for its own camera. Another nesting level
    // above would need another step here.
    for (int i = 0; i < 4; ++i) QV_DOC(document.GotoParentElement());
  }
#undef QV_DOC
  // The loop ended with GoNext running off the list, which cleared the selection.
  restore();
  return QV_RESULT_OK;
}
