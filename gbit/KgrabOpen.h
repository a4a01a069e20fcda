#pragma once

// The steps of kgrab_open that the camera list shares or that tests reach:
// discovery and its filter, the host adapter, the ARP probes and the walk
// for a free address, and the configuration of a record.

#include <cstdint>
#include <list>

#include "KgrabDeviceRecord.h"
#include "QvDeviceFinder.h"

using KgrabDeviceList = std::list<QvDeviceFinder::DeviceEntry>;

// Appends what a fresh device finder finds in the access mode within the
// time; nothing when the search could not be made. The number appended.
size_t KgrabFindDevices(QvConfig::AccessMode mode, KgrabDeviceList& list, uint32_t timeoutMs);
// Keeps the entries found through the adapter, and of entries with the same
// MAC text the first (driver entries come first). The count left.
size_t KgrabFilterDevices(KgrabDeviceList& list, const QvAdapterID& adapter);
// The first host adapter with the identity: its position, or -1.
int KgrabFindAdapter(const QvAdapterID& adapter, HostAdapterInfo& found);
// 0 with the MAC of the host that answered for the address (host order)
// within `tries` probes; 1 when nobody did.
int KgrabArpProbe(const HostAdapterInfo& adapter, uint32_t address, uint8_t mac[6], int tries);
// The first address from the adapter's own upward that nobody answers for,
// skipping addresses ending in 0 and the subnet's network and broadcast
// addresses; 0 when the walk ends without one.
uint32_t KgrabFindFreeIP(const HostAdapterInfo& adapter);
// The configuration's address: "" for the driver, else "[address]".
void KgrabSetConfigAddress(QvConfig& configuration, QvConfig::AccessMode mode, const char* address);
int32_t KgrabConnectGrabber(KgrabDeviceRecord& record);
// The record's configuration with its one entry "CameraNN" selected.
QvConfig& KgrabGetConfig(KgrabDeviceRecord& record, int32_t device);
