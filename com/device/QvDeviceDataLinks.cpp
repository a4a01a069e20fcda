// The device's seam to its data link list: made with the device, filled in
// before the first link of a connection, one link per channel.

#include "DataLink.h"
#include "DataLinkList.h"
#include "QvDevice.h"
#include "QvResultCode.h"

// Turns a failed allocation into false. Other exceptions from the list's constructor pass through
// to the caller.
bool QvDevice::CreateDataLinkList() {
  try {
    m_dataLinks = new DataLinkList();
  } catch (const std::bad_alloc&) {
    m_dataLinks = nullptr;
  }
  return m_dataLinks != nullptr;
}

void QvDevice::DestroyDataLinkList() {
  delete m_dataLinks;
  // The other methods take a null pointer as the sign that there is no list, so it must not be
  // left dangling. A second call is harmless.
  m_dataLinks = nullptr;
}

// The list exists before it is filled in, so the pointer alone is not enough and the ready flag
// must be set too.
bool QvDevice::HasDataLinkList() const { return m_dataLinks != nullptr && m_dataLinkListReady; }

// Copies the device's current settings into the list, which must exist. Changes to these members
// afterwards do not reach the list by themselves.
void QvDevice::ConfigureDataLinks() {
  DataLinkList& list = *m_dataLinks;
  list.SetAccessMode(m_accessMode);
  list.SetAdapter(m_adapterId);
  list.SetAddress(m_address);
  list.SetCommandLink(m_commandLink);
  list.SetFirstPacketTimeout(m_firstPacketTimeout);
  list.SetPacketTimeout(m_packetTimeout);
  list.SetRequestTimeout(m_requestTimeout);
  if (m_multicastEnabled) {
    // The flag is a negative, so it is inverted: with FLAG_MULTICAST_NO_DATA set the second
    // argument is false.
    list.SetMulticast(m_multicastAddress, !(GetCapabilities().connectFlags & FLAG_MULTICAST_NO_DATA));
  } else {
    // Clears the group that an earlier connection may have left in the same list.
    list.ClearMulticast();
  }
}

// Passes true to GetLink, where the data operations pass false to use a link already opened.
void QvDevice::OpenDataLink(unsigned short channel) { m_dataLinks->GetLink(channel, true); }

void QvDevice::RemoveDataLinks() {
  if (m_dataLinks) m_dataLinks->RemoveAll();
}

void QvDevice::ClearDataLinkResetFlags() {
  if (m_dataLinks) m_dataLinks->ClearResetFlags();
}

// Selector 0 is the first-packet timeout, 1 the packet timeout, and any other value the request
// timeout. The list must exist.
uint32_t QvDevice::SetDataLinkTimeout(int which, uint32_t ms) {
  switch (which) {
    case 0:
      return m_dataLinks->SetFirstPacketTimeout(ms);
    case 1:
      return m_dataLinks->SetPacketTimeout(ms);
    default:
      return m_dataLinks->SetRequestTimeout(ms);
  }
}
