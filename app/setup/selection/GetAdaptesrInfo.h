#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AdapterListEntry.h"

// What the selection dialogs and the about box need of the host's network
// adapters and of the camera's address: the adapter list (the host adapter
// walk shared with the device library), the configured adapter's address
// and the camera's address as the grabber library reports it.
// User-interface thread only.
namespace GetAdaptesrInfo {

// The callers hold the list in 6 entries and pass this limit.
constexpr int32_t ADAPTER_LIST_LIMIT = 5;

// Stores up to `limit` adapters from index 0 on, in the order the host
// reports them; the number stored, 0 when the list cannot be read (a
// message box names the error number then). The list grows when it is
// shorter than the number stored.
int32_t GetAdapterList(std::vector<AdapterListEntry>& list, int32_t& limit);

// The IP address of the first of the listed adapters (limit 5) whose MAC
// text equals AdapterMAC exactly; "" when none does or AdapterMAC is empty.
std::string GetConfiguredAdapterIP();

// The camera's IP address as four zero-padded fields ("192.168.002.002"),
// asked of the grabber library for gDeviceNumber unless the last serial
// transfer failed; "255.255.255.255" when it was not asked or not answered.
std::string GetCameraIPAddress();

// The text before its first NUL; the whole text when it has none.
std::string TrimAtNull(const std::string& text);

}  // namespace GetAdaptesrInfo
