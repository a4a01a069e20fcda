#pragma once

// The list of network video interface devices an application knows, with the
// connection settings of each, and a cursor that selects one entry: every
// per-entry getter and setter acts on the selected entry. The list is kept in
// XML files through LoadFromXML and SaveToXML.
//
// SaveToXML writes the devices as the children of the document's cursor
// element and DELETES every other child of that element whose name attribute
// names no configured device. Give it an element of its own.

#include <cstdint>
#include <list>
#include <string>

#include "QvAdapterID.h"
#include "QvErrorInterface.h"
#include "QvExport.h"

class QvXMLDocument;

class QV_EXPORT QvConfig : public QvErrorInterface {
 public:
  enum AccessMode : uint32_t { MODE_DRV = 0, MODE_UDP = 1, MODE_TCP = 2, MODE_FILTER = 3 };

  static constexpr uint32_t MIN_ANSWER_TIMEOUT = 1;
  static constexpr uint32_t MAX_ANSWER_TIMEOUT = 32767;
  static constexpr uint32_t DEFAULT_ANSWER_TIMEOUT = 1000;
  static constexpr uint32_t MIN_FIRST_PACKET_TIMEOUT = 0;
  static constexpr uint32_t MAX_FIRST_PACKET_TIMEOUT = 600000000;
  static constexpr uint32_t DEFAULT_FIRST_PACKET_TIMEOUT = 0;
  static constexpr uint32_t MIN_PACKET_TIMEOUT = 0;
  static constexpr uint32_t MAX_PACKET_TIMEOUT = 60000000;
  static constexpr uint32_t DEFAULT_PACKET_TIMEOUT = 500;
  static constexpr uint32_t MIN_REQUEST_TIMEOUT = 1;
  static constexpr uint32_t MAX_REQUEST_TIMEOUT = 600000000;
  static constexpr uint32_t DEFAULT_REQUEST_TIMEOUT = 5000;
  static constexpr uint32_t TIMEOUT_AUTO = 0;
  static constexpr uint32_t MIN_PACKET_SIZE = 32;
  static constexpr uint32_t MAX_PACKET_SIZE_UDP = 16224;
  // The driver command link itself refuses sizes above 8128.
  static constexpr uint32_t MAX_PACKET_SIZE_DRV = 16224;
  static constexpr uint32_t DEFAULT_PACKET_SIZE_UDP = 1440;
  static constexpr uint32_t DEFAULT_PACKET_SIZE_DRV = 8128;
  static const QvAdapterID DEFAULT_ADAPTER_ID;

  // The settings of one device.
  struct DeviceSettings {
    std::string name = "NewName";
    std::string address;
    std::string deviceType;
    QvAdapterID adapterId;
    uint32_t answerTimeout = DEFAULT_ANSWER_TIMEOUT;
    uint32_t firstPacketTimeout = DEFAULT_FIRST_PACKET_TIMEOUT;
    uint32_t packetTimeout = DEFAULT_PACKET_TIMEOUT;
    uint32_t requestTimeout = DEFAULT_REQUEST_TIMEOUT;
    uint32_t packetSize = DEFAULT_PACKET_SIZE_UDP;
    AccessMode accessMode = MODE_UDP;
    bool multicastEnabled = false;
    bool multicastMaster = false;
    std::string multicastAddress;
    std::string macAddress;
  };

  QvConfig();
  QvConfig(const QvConfig& other);
  QvConfig& operator=(const QvConfig& other);
  ~QvConfig() override;

  // List and cursor.
  unsigned int GetCount() const;
  bool IsDeviceSelected() const;
  uint32_t GoFirst() const;
  uint32_t GoLast() const;
  uint32_t GoNext() const;
  uint32_t GoPrevious() const;
  int GetIndex() const;
  uint32_t SetIndex(unsigned int index) const;
  uint32_t FindDeviceByName(const char* name) const;
  uint32_t AddDevice();
  uint32_t DeleteDevice();
  static void CopyConfig(const QvConfig& source, QvConfig* target);

  // Getters of the selected entry (results written only on success).
  uint32_t GetName(char* buffer, unsigned int size) const;
  uint32_t GetAddress(char* buffer, unsigned int size) const;
  uint32_t GetDeviceType(char* buffer, unsigned int size) const;
  uint32_t GetMACAddress(char* buffer, unsigned int size) const;
  uint32_t GetMulticastAddress(char* buffer, unsigned int size) const;
  uint32_t GetAdapterID(QvAdapterID* id) const;
  uint32_t GetAccessMode(AccessMode* mode) const;
  uint32_t GetAnswerTimeOut(uint32_t* value) const;
  uint32_t GetFirstPacketTimeOut(uint32_t* value) const;
  uint32_t GetPacketTimeOut(uint32_t* value) const;
  uint32_t GetRequestTimeOut(uint32_t* value) const;
  uint32_t GetPacketSize(uint32_t* value) const;
  uint32_t GetMulticast(bool* enabled, bool* master) const;

  // Setters of the selected entry.
  uint32_t SetName(const char* name);
  uint32_t SetAddress(const char* text);
  uint32_t SetDeviceType(const char* text);
  uint32_t SetMACAddress(const char* text);
  uint32_t SetMulticastAddress(const char* text);
  uint32_t SetAdapterID(const QvAdapterID& id);
  uint32_t SetAccessMode(AccessMode mode);
  uint32_t SetPacketSize(uint32_t size);
  uint32_t SetAnswerTimeOut(uint32_t value);
  uint32_t SetFirstPacketTimeOut(uint32_t value);
  uint32_t SetPacketTimeOut(uint32_t value);
  uint32_t SetRequestTimeOut(uint32_t value);
  uint32_t SetMulticast(bool enabled, bool master);

  // XML.
  uint32_t LoadFromXML(QvXMLDocument& document);
  uint32_t SaveToXML(QvXMLDocument& document) const;
  uint32_t SaveToXML(QvXMLDocument& document, bool writeAdapterNumber) const;

  static bool AccessModeToText(AccessMode mode, std::string& text);
  static bool TextToAccessMode(const std::string& text, AccessMode& mode);

 private:
  using List = std::list<DeviceSettings>;
  const DeviceSettings* Selected() const;
  DeviceSettings* Selected();
  uint32_t NoSelection(uint32_t line) const;
  uint32_t CopyText(const std::string& text, char* buffer, unsigned int size, const char* message, uint32_t line) const;
  uint32_t Corrupted(const char* message, uint32_t line);

  List m_devices;
  mutable List::iterator m_cursor;
};
