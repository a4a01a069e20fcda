// kgrab_open: the profile and the ini file, the host adapter, discovery of
// the camera by its MAC address, the choice of its IP address, the
// connection, the camera object, the camera string file and the grab
// thread.

#include "KgrabOpen.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "HpxGBit.h"
#include "KgrabAddress.h"
#include "KgrabError.h"
#include "KgrabFiles.h"
#include "KgrabLibrary.h"
#include "KgrabSerial.h"
#include "QvCameraRegistry.h"
#include "QvGateHold.h"
#include "QvResultCode.h"

namespace {

constexpr size_t kSettingsFileMax = 259;
constexpr size_t kSectionMax = 80;
constexpr uint32_t kArpProbeTimeMs = 1000;
constexpr int kArpTries = 3;
constexpr size_t kCamstringBlock = 256;
constexpr const char* kDeviceType = "Standard CameraLink Camera";

// Fills the whole field with zeros and copies at most size - 1 characters, so the text is always
// terminated and a longer one is cut. The size must be at least 1, as size - 1 would wrap.
void CopyText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Dotted texts of the adapter, in host order.
uint32_t HostOrder(uint32_t networkOrder) { return ntohl(networkOrder); }

// The split open text.
struct OpenText {
  std::string settingsFile;
  std::string section;
  std::string iniFile;  // after the second ";"
};

// Needs at least one ";", which Open checks first: without it, first + 1 would wrap to 0 and the
// rest would be the whole text again. For "a.cfg;Live;b.ini" the settings file is "a.cfg" and the
// ini file "b.ini".
OpenText Split(const std::string& text) {
  OpenText parts;
  const size_t first = text.find(';');
  parts.settingsFile = text.substr(0, first);
  const std::string rest = text.substr(first + 1);
  parts.section = rest.substr(0, kSectionMax);
  const size_t second = rest.find(';');
  if (second != std::string::npos) parts.iniFile = rest.substr(second + 1);
  return parts;
}

bool IsNetworkOrBroadcast(uint32_t address, const HostAdapterInfo& adapter) {
  const uint32_t mask = HostOrder(adapter.mask);
  const uint32_t host = address & ~mask;
  const bool sameSubnet = KgrabSameSubnet(address, HostOrder(adapter.address), mask);
  return sameSubnet && mask != 0xFFFFFFFFu && (host == 0 || host == ~mask);
}

// Decides the record's camera IP (step 17): 0 or 1, or -413.
int32_t DecideAddress(KgrabDeviceRecord& record, const QvDeviceFinder::DeviceEntry& entry, QvConfig& configuration) {
  const HostAdapterInfo& adapter = record.adapter;
  const uint32_t adapterAddress = HostOrder(adapter.address);
  const uint32_t mask = HostOrder(adapter.mask);
  int32_t result = KGRAB_OK;
  uint32_t address = 0;
  if (record.cameraIp[0] == '\0') {
    // An entry without an address text carries no address.
    if (entry.ipAddress.size() > 2) {
      CopyText(record.cameraIp, sizeof record.cameraIp, KgrabWithoutBrackets(entry.ipAddress));
      if (KgrabParseAddress(record.cameraIp, address) && KgrabSameSubnet(address, adapterAddress, mask)) {
        KgrabSetConfigAddress(configuration, entry.accessMode, record.cameraIp);
        return KGRAB_OK;
      }
      result = 1;
    }
    QvHostNetwork::Flush(adapter);
    const uint32_t free = KgrabFindFreeIP(adapter);
    if (free == 0) return KGRAB_ERR_NO_FREE_IP;
    CopyText(record.cameraIp, sizeof record.cameraIp, KgrabAddressText(free));
    KgrabSetConfigAddress(configuration, entry.accessMode, record.cameraIp);
    return result;
  }
  QvHostNetwork::Flush(adapter);
  uint8_t answered[6] = {};
  const bool parsed = KgrabParseAddress(record.cameraIp, address);
  // A text that cannot be parsed is not probed; it counts as unanswered but fails the subnet test,
  // so it is replaced.
  const bool nobody = !parsed || KgrabArpProbe(adapter, address, answered, kArpTries) == 1;
  const bool inSubnet = parsed && KgrabSameSubnet(address, adapterAddress, mask);
  // An answer from the camera's own MAC address is no conflict: the camera already uses the wanted
  // address.
  const bool itself = !nobody && QvAdapterID(answered[0], answered[1], answered[2], answered[3], answered[4],
                                             answered[5]) == QvAdapterID(std::string(record.cameraMac));
  if (!(inSubnet && (nobody || itself))) {
    const uint32_t free = KgrabFindFreeIP(adapter);
    if (free == 0) return KGRAB_ERR_NO_FREE_IP;
    CopyText(record.cameraIp, sizeof record.cameraIp, KgrabAddressText(free));
    result = 1;
  }
  KgrabSetConfigAddress(configuration, entry.accessMode, record.cameraIp);
  return result;
}

// Step 20: the camera object through the registry, its geometry and the
// events of the record.
int32_t CreateCamera(KgrabDeviceRecord& record, int32_t device) {
  char type[129] = {};
  record.configuration.GetDeviceType(type, 128);
  QvCameraRegistry registry;
  QvCameraInterface* camera = nullptr;
  if (registry.FindCamera(std::string(type)) != QV_RESULT_OK) return KGRAB_ERR_CAMERA_OBJECT;
  if (registry.CreateCamera(&camera, &record.grabber) != QV_RESULT_OK || camera == nullptr)
    return KGRAB_ERR_CAMERA_OBJECT;
  // From here on the record holds the camera, so kgrab_close can stop, unlink and release it.
  record.camera.reset(camera);
  record.grabber.GetDevice().SetInterPacketDelay(static_cast<uint16_t>(record.networkSettings.InterPacketDelay));
  // The camera keeps its old size when it refuses the profile's (a width
  // beyond its limits or not a multiple of 4): it would not send the frames
  // the buffers are made for, so the open fails and nothing stays open.
  const int32_t geometry = KgrabSetCameraGeometry(*camera, record.profile);
  camera->SetTapQuantity(static_cast<uint8_t>(record.networkSettings.TabQuantity));
  if (geometry != KGRAB_OK) {
    kgrab_close(device);
    return KGRAB_ERR_CONFIGURATION;
  }
  // The close at the start of the open destroyed the old events, and KgrabStartGrabThread refuses
  // to run without new ones.
  if (!KgrabCreateEvents(record)) {
    kgrab_close(device);
    return KGRAB_ERR_OUT_OF_RESOURCES;
  }
  return KGRAB_OK;
}

// Step 22: the camera string file through the serial channel in blocks of
// up to 256 bytes. -122 (the record closed) or -76 (nothing sent) or 0.
int32_t SendCamstring(KgrabDeviceRecord& record, int32_t device) {
  if (record.profile.Camstring[0] == '\0') return KGRAB_OK;
  if (KgrabSerialOpen(record) < 0) {
    kgrab_close(device);
    return KGRAB_ERR_OPEN_COM;
  }
  int32_t result = KGRAB_OK;
  const std::string path = KgrabResolveFile(record.profile.Camstring).string();
  // Only a regular file is read: a FIFO or a device would block the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  // The test uses the opened descriptor, not the path, so the file checked is the file read.
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    result = KGRAB_ERR_CAMERASTRING_FILE;
  } else {
    uint8_t block[kCamstringBlock];
    for (;;) {
      const ssize_t n = ::read(fd, block, sizeof block);
      // End of file and a read error both end the loop with the result unchanged. A file of 600
      // bytes goes out as 256, 256 and 88.
      if (n <= 0) break;
      record.serialState.data = block;
      record.serialState.byteCount = static_cast<uint32_t>(n);
      KgrabSerialWrite(record);
    }
    // The block is local to this branch, so the serial state must not keep pointing at it.
    record.serialState.data = nullptr;
  }
  if (fd >= 0) ::close(fd);
  KgrabSerialResetState(record);
  return result;
}

// Runs from cheap checks of the text through the ini file, discovery and connection to the camera,
// buffers and grab thread. Each step relies on the ones before it, and openFlag is set last.
int32_t Open(const char* text, int32_t device) {
  // Comes before any check, so even a null text closes the device. A number out of range is
  // ignored here and reported below.
  kgrab_close(device); 
  if (text == nullptr || text[0] == '\0') return KGRAB_ERR_DESCRIPTION_FILE;
  const int32_t index = KgrabDeviceIndex(device);
  if (index < 0) return KGRAB_ERR_NOT_FOUND;
  KgrabLibrary& library = TheLibrary();
  KgrabDeviceRecord& record = library.records[index];
  record.deviceNumber = device;
  const std::string whole(text);
  if (whole.find(';') == std::string::npos) return KGRAB_ERR_DESCRIPTION_SECTION;
  const OpenText parts = Split(whole);
  if (parts.settingsFile.size() > kSettingsFileMax) return KGRAB_ERR_DESCRIPTION_FILE;
  // Held to the end of the open, discovery included, so opens of other devices wait. kgrab_close
  // may be called under it, since it takes the record's own gate and not this one.
  QvGateHold openHold(library.openGate);

  KgrabNetworkSettings settings = KgrabDefaultNetworkSettings();
  KgrabProfile scratch = KgrabBuiltInProfile();
  if (KgrabReadProfile(record.profile, scratch, parts.settingsFile, parts.section) < 0)
    return KGRAB_ERR_DESCRIPTION_SECTION;

  const std::filesystem::path named = parts.iniFile.empty() ? std::filesystem::path() : KgrabResolveFile(parts.iniFile);
  // A missing file is stored as an empty path. That also clears the name left by an earlier open
  // and sends KgrabLocateIniFile on to the program and Windows folders.
  library.SetNamedIniFile(KgrabFileExists(named) ? named : std::filesystem::path());
  const std::filesystem::path iniFile = KgrabLocateIniFile();
  // Set before KgrabReadTorvikParams receives the settings, so whatever that writes there wins
  // over the profile's timeout.
  settings.RequestTimeOut = settings.AnswerTimeOut = static_cast<uint32_t>(record.profile.Timeout);
  if (iniFile.empty()) return KGRAB_ERR_INI_NOT_FOUND;

  KgrabCameraRelEntry entry;
  entry.device = device;
  KgrabReadCameraRel(iniFile, entry);
  if (entry.adapterMac.empty()) return KGRAB_ERR_NO_ADAPTER_MAC;
  if (!KgrabIsValidMac(entry.adapterMac)) return KGRAB_ERR_ADAPTER_MAC;
  const QvAdapterID adapterId(entry.adapterMac);
  CopyText(record.adapterMac, sizeof record.adapterMac, adapterId.GetIdentifier());
  // An address already in the record wins over the ini file. kgrab_close does not clear it, so it
  // also serves the next open of this device; the same goes for the IP address below.
  if (record.cameraMac[0] == '\0') CopyText(record.cameraMac, sizeof record.cameraMac, entry.cameraMac);
  if (record.cameraMac[0] == '\0') return KGRAB_ERR_NO_CAMERA_MAC;
  if (!KgrabIsValidMac(record.cameraMac)) return KGRAB_ERR_CAMERA_MAC;
  if (record.cameraIp[0] == '\0') CopyText(record.cameraIp, sizeof record.cameraIp, entry.cameraIp);

  // The template is read, changed and stored in separate steps; the open gate keeps two opens from
  // mixing theirs.
  KgrabUartState serialTemplate = library.SerialTemplate();
  KgrabReadTorvikParams(iniFile, settings, serialTemplate);
  library.SetSerialTemplate(serialTemplate);
  record.networkSettings = settings;

  if (KgrabFindAdapter(adapterId, record.adapter) < 0) return KGRAB_ERR_ADAPTER_MAC;
  if (record.adapter.address == 0 || record.adapter.address == INADDR_NONE) return KGRAB_ERR_IP_ADDRESS;
  // A size of 0 would equal the frameSize of a closed record: KgrabPrepareFrameBuffers would
  // allocate nothing, and grabs would end with KGRAB_ERR_NOT_READY.
  if (KgrabFrameSize(record.profile) == 0) return KGRAB_ERR_BAD_VALUE;
  // The close of the first step could not disconnect it.
  if (record.grabber.IsConnected()) return KGRAB_ERR_CONNECT;

  KgrabDeviceList found;
  // This order matters: KgrabFilterDevices keeps the first entry of each MAC address, so a camera
  // found both ways is used in MODE_DRV.
  KgrabFindDevices(QvConfig::MODE_DRV, found, library.discoveryTimeMs);
  KgrabFindDevices(QvConfig::MODE_UDP, found, library.discoveryTimeMs);
  if (KgrabFilterDevices(found, adapterId) == 0) return KGRAB_ERR_NOT_FOUND;
  auto camera = std::find_if(found.begin(), found.end(), [&](const QvDeviceFinder::DeviceEntry& e) {
    // KgrabMacEqual returns 0 for a match.
    return KgrabMacEqual(e.macAddress, record.cameraMac) == 0;
  });
  if (camera == found.end()) return KGRAB_ERR_CAMERA_MAC;

  QvConfig& configuration = KgrabGetConfig(record, device);
  configuration.SetDeviceType(kDeviceType);
  configuration.SetAccessMode(camera->accessMode);
  configuration.SetAdapterID(adapterId);
  configuration.SetAnswerTimeOut(settings.AnswerTimeOut);
  configuration.SetFirstPacketTimeOut(settings.FirstPacketTimeOut);
  configuration.SetPacketTimeOut(settings.PacketTimeOut);
  configuration.SetRequestTimeOut(settings.RequestTimeOut);
  configuration.SetMulticast(false, false);
  configuration.SetMulticastAddress("");
  configuration.SetPacketSize(settings.PacketSize);
  configuration.SetMACAddress(camera->macAddress.c_str());

  const int32_t decided = DecideAddress(record, *camera, configuration);
  if (decided < 0) return decided;
  uint32_t cameraAddress = 0;
  // KgrabFindFreeIP counts upward without testing the subnet, so an address beyond its end is
  // turned down here, before the connection.
  if (!KgrabParseAddress(record.cameraIp, cameraAddress) ||
      !KgrabSameSubnet(cameraAddress, HostOrder(record.adapter.address), HostOrder(record.adapter.mask)))
    return KGRAB_ERR_SUBNET;
  if (KgrabConnectGrabber(record) != KGRAB_OK) return KGRAB_ERR_CONNECT;
  if (int32_t r = CreateCamera(record, device); r != KGRAB_OK) return r;
  // Follows CreateCamera because it also sends the frame size to the record's camera, and precedes
  // the grab thread, which writes into these buffers.
  if (int32_t r = KgrabPrepareFrameBuffers(record); r != KGRAB_OK) {
    kgrab_close(device);
    return r;
  }
  // Starts as 0 or as 1 for a replaced address, and both count as success.
  int32_t result = decided;
  if (int32_t r = SendCamstring(record, device); r != KGRAB_OK) {
    // SendCamstring has already closed the record in this case. A missing camera string file does
    // not stop the open: the caller gets -76, yet the device is open and can grab.
    if (r == KGRAB_ERR_OPEN_COM) return r;
    result = r;
  }
  if (!KgrabStartGrabThread(record)) {
    kgrab_close(device);
    return KGRAB_ERR_READ_THREAD;
  }
  // Set only now, because kgrab_grab takes this flag as proof that events and buffers exist.
  record.openFlag = 1;
  library.CloseAtExit();
  return result;
}

}  // namespace

size_t KgrabFindDevices(QvConfig::AccessMode mode, KgrabDeviceList& list, uint32_t timeoutMs) {
  QvDeviceFinder finder;
  KgrabDeviceList found;
  if (finder.Find(mode, found, timeoutMs, true, nullptr, nullptr) == QV_RESULT_NETWORK_ERROR) return 0;
  // Counted before the splice, which moves the entries out and leaves found empty. A network error
  // adds nothing to the list.
  const size_t count = found.size();
  list.splice(list.end(), found);
  return count;
}

// Drops the entries of other adapters, then each later entry whose MAC text equals an earlier one
// exactly, so the order of the list decides which one stays.
size_t KgrabFilterDevices(KgrabDeviceList& list, const QvAdapterID& adapter) {
  list.remove_if([&](const QvDeviceFinder::DeviceEntry& e) { return e.adapterID != adapter; });
  for (auto it = list.begin(); it != list.end(); ++it) {
    const std::string mac = it->macAddress;
    list.erase(std::remove_if(std::next(it), list.end(),
                              [&](const QvDeviceFinder::DeviceEntry& e) { return e.macAddress == mac; }),
               list.end());
  }
  return list.size();
}

// Gives the adapter's index in the host's list, or -1 with found left untouched.
int KgrabFindAdapter(const QvAdapterID& adapter, HostAdapterInfo& found) {
  const std::vector<HostAdapterInfo> adapters = QvHostNetwork::ListAdapters();
  for (size_t i = 0; i < adapters.size(); ++i) {
    if (adapters[i].id == adapter) {
      found = adapters[i];
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Returns 0 as soon as one try is answered and 1 when none is. The address comes in host order and
// is turned to network order for the call.
int KgrabArpProbe(const HostAdapterInfo& adapter, uint32_t address, uint8_t mac[6], int tries) {
  for (int i = 0; i < tries; ++i) {
    if (QvHostNetwork::Resolve(adapter, htonl(address), kArpProbeTimeMs, mac)) return 0;
  }
  return 1;
}

uint32_t KgrabFindFreeIP(const HostAdapterInfo& adapter) {
  const int64_t n = int64_t{~HostOrder(adapter.mask)} - 1;
  uint32_t current = HostOrder(adapter.address);
  for (int64_t i = 1; i < n; ++i) {
    uint8_t mac[6];
    if (!IsNetworkOrBroadcast(current, adapter) && KgrabArpProbe(adapter, current, mac, kArpTries) == 1)
      return current;
    ++current;
    if ((current & 0xFF) == 0) {
      ++current;
      ++i;
    }
  }
  return 0;
}

void KgrabSetConfigAddress(QvConfig& configuration, QvConfig::AccessMode mode, const char* address) {
  if (mode == QvConfig::MODE_DRV) {
    configuration.SetAddress("");
    return;
  }
  char text[20];
  // The longest dotted address has 15 characters; with brackets and terminator it needs 18 of the
  // 20 bytes.
  std::snprintf(text, sizeof text, "[%.15s]", address);
  configuration.SetAddress(text);
}

int32_t KgrabConnectGrabber(KgrabDeviceRecord& record) {
  // The flag has the connect set the camera's IP address, so the configuration must already hold
  // the address chosen by DecideAddress.
  if (record.grabber.Connect(record.configuration, QvDevice::FLAG_SET_IP_ON_CONNECT) != QV_RESULT_OK) {
    record.grabber.Disconnect();
    return KGRAB_ERR_CONNECT;
  }
  return KGRAB_OK;
}

QvConfig& KgrabGetConfig(KgrabDeviceRecord& record, int32_t device) {
  QvConfig& configuration = record.configuration;
  // The configuration outlives a close, so a second open reuses its single entry. Device 7 is
  // named "Camera07".
  if (configuration.GetCount() == 0) {
    configuration.AddDevice();
    configuration.GoLast();
    if (device >= 0 && device <= 99) {
      char name[16];
      std::snprintf(name, sizeof name, "Camera%2.2u", static_cast<unsigned>(device));
      configuration.SetName(name);
    }
  }
  configuration.SetIndex(0);
  return configuration;
}

extern "C" int32_t kgrab_open(const char* text, int32_t device) {
  // No exception may cross the C interface; whatever is thrown during the open becomes this one
  // code.
  try {
    return Open(text, device);
  } catch (...) {
    return KGRAB_ERR_OUT_OF_RESOURCES;
  }
}
