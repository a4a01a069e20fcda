/*
 * Turns the host's adapter records into text entries and finds two addresses with them or beside
 * them: that of the adapter whose MAC is configured, and that of the camera. The adapter lookup
 * runs through GetAdapterList and compares texts, so it depends on the form HardwareText gives a
 * MAC.
 */
#include "GetAdaptesrInfo.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "AppState.h"
#include "CamState.h"
#include "HostAdapters.h"
#include "flat/FlatApis.h"
#include "forms/MessageBox.h"
#include "ini/IniFile.h"
#include "vb/VbText.h"

namespace GetAdaptesrInfo {

namespace {

constexpr const char* kNoCameraAddress = "255.255.255.255";

std::string Dotted(uint32_t networkOrder) {
  in_addr address{};
  address.s_addr = networkOrder;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

// Bytes 0, 27 and 10 become "00-1B-0A"; no bytes give "". The upper-case digits and dashes matter,
// because GetConfiguredAdapterIP matches this text exactly.
std::string HardwareText(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    if (i > 0) text += '-';
    text += pair;
  }
  return text;
}

}  // namespace

int32_t GetAdapterList(std::vector<AdapterListEntry>& list, int32_t& limit) {
  std::vector<qv::platform::HostAdapter> adapters;
  const int error = qv::platform::ReadHostAdapters(adapters);
  if (error != 0) {
    KGRAB::ShowMsgBox("GetAdaptersInfo sizing failed with error " + std::to_string(error), KGRAB::vbOKOnly, "");
    return 0;
  }
  int32_t stored = 0;
  for (const qv::platform::HostAdapter& adapter : adapters) {
    if (stored >= limit) break;
    AdapterListEntry entry;
    entry.Description = TrimAtNull(adapter.name);
    entry.MAC = HardwareText(adapter.hardwareAddress);
    entry.IPAddress = TrimAtNull(Dotted(adapter.address));
    entry.IPMask = TrimAtNull(Dotted(adapter.mask));
    // Grows by one entry only when index `stored` is past the end; a longer list keeps its old
    // entries behind the returned count.
    if (list.size() <= static_cast<size_t>(stored)) list.resize(static_cast<size_t>(stored) + 1);
    list[static_cast<size_t>(stored)] = entry;
    ++stored;
  }
  return stored;
}

std::string GetConfiguredAdapterIP() {
  const std::string configured = IniFile::ReadAdapterMAC();
  if (configured.empty()) return {};
  std::vector<AdapterListEntry> list(ADAPTER_LIST_LIMIT + 1);
  int32_t limit = ADAPTER_LIST_LIMIT;
  const int32_t count = GetAdapterList(list, limit);
  for (int32_t i = 0; i < count; ++i)
    if (list[static_cast<size_t>(i)].MAC == configured) return list[static_cast<size_t>(i)].IPAddress;
  return {};
}

std::string GetCameraIPAddress() {
  char buffer[16] = {};
  // The fallback goes in first, so a request that is skipped or leaves the buffer alone still
  // yields it. Its 15 characters leave the last of the 16 bytes zero.
  std::memcpy(buffer, kNoCameraAddress, std::strlen(kNoCameraAddress));
  if (Cam().gLastSerialError == 0) FlatApis::kgrab_getparam("GetIPAddress", buffer, App().gDeviceNumber);
  // The explicit length bounds the read to 16 bytes even if the answer holds no NUL.
  return TrimAtNull(std::string(buffer, sizeof buffer));
}

std::string TrimAtNull(const std::string& text) { return vb::TrimAtNull(text); }

}  // namespace GetAdaptesrInfo
