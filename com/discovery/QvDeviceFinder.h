#pragma once

// Finds the devices that can be reached: asks on every host network adapter
// (a broadcast of the module identity query) or through every driver
// instance who answers, and gives one entry per answering device. Also gives
// a device without an address its IP address (a BOOTP reply), and keeps
// user-given device names in device_names.xml.
//
// Discovery and address assignment are not authenticated by the device
// protocol: any host that answers the query is listed, and a BOOTP reply
// re-addresses whichever device has the MAC address it names.

#include <cstdint>
#include <list>
#include <string>

#include "QvAdapterID.h"
#include "QvConfig.h"
#include "QvErrorInterface.h"
#include "QvExport.h"

class LinkDrv;

class QV_EXPORT QvDeviceFinder : public QvErrorInterface {
 public:
  // One discovered device.
  struct QV_EXPORT DeviceEntry {
    DeviceEntry();
    DeviceEntry(const DeviceEntry& other);
    DeviceEntry& operator=(const DeviceEntry& other);
    bool operator==(const DeviceEntry& other) const;

    QvConfig::AccessMode accessMode;
    QvAdapterID adapterID;
    std::string ipAddress;   // "[a.b.c.d]", empty when the device has none
    std::string macAddress;  // "00-50-C2-10-00-01"
    uint8_t deviceID;
    uint8_t moduleID;
    uint8_t subModuleID;
    uint8_t vendorID;
    uint8_t versionMajor;
    uint8_t versionMinor;
    std::string multicastAddress;  // "[224.64.x.y]" or empty
    std::string name;              // from device_names.xml, or empty
  };

  // Called for every new entry; false ends the listening on the current
  // adapter or driver instance (the entry is listed all the same).
  using Filter = bool (*)(const DeviceEntry& entry, void* context);

  QvDeviceFinder();
  ~QvDeviceFinder() override;

  // Runs the device finder dialog; 0 with the chosen device, else 25.
  virtual uint32_t SelectDevice(DeviceEntry& entry, void* ownerWindow);
  // MODE_UDP: every host adapter; MODE_DRV, MODE_FILTER: every driver
  // instance. 0 when the list is not empty afterwards, else 20; 26 for any
  // other mode.
  virtual uint32_t Find(QvConfig::AccessMode mode, std::list<DeviceEntry>& list, unsigned int timeoutMs, bool clear,
                        Filter filter, void* context) const;
  // Gives the device of the MAC text the IP text ("[a.b.c.d]"), through the
  // adapter. No answer of the device is awaited.
  virtual uint32_t SetIP(QvConfig::AccessMode mode, const QvAdapterID& adapter, const std::string& mac,
                         const std::string& ip);
  // Stores the name for the device; an empty name removes its entry.
  virtual uint32_t SetName(const std::string& mac, const std::string& name) const;
  // The stored name; 25 when the device has none.
  virtual uint32_t GetName(const std::string& mac, std::string& name) const;
  virtual uint32_t FindOnAdapterUDP(QvConfig::AccessMode mode, std::list<DeviceEntry>& list, unsigned int timeoutMs,
                                    Filter filter, void* context) const;
  virtual uint32_t FindThroughDriver(QvConfig::AccessMode mode, std::list<DeviceEntry>& list, unsigned int timeoutMs,
                                     Filter filter, void* context) const;

 private:
  // Checks one answer and lists it; false when the filter said stop.
  bool TakeAnswer(QvConfig::AccessMode mode, const QvAdapterID& adapter, const uint8_t* data, size_t size,
                  std::list<DeviceEntry>& list, Filter filter, void* context) const;
};

// The dialog behind SelectDevice: fills the entry and returns true when the
// user confirmed a device. The dialogs are a library of their own, loaded by
// name (DeviceFinderDialogEntry.h); false when it is missing or cannot show
// a window.
bool RunDeviceFinderDialog(QvDeviceFinder& finder, QvDeviceFinder::DeviceEntry& entry, void* ownerWindow);
