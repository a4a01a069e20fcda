#pragma once

// What the data-path benchmarks share about the device library's bare data
// path: the command and data links to one emulated interface, and the
// writer loop a device runs, arming one image reception after the other
// into a buffer.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "CmdLinkUDP.h"
#include "DataLinkUDP.h"
#include "QvAdapterID.h"
#include "QvBuffer.h"
#include "QvPerfMonitor.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"

// A command link to the interface at `address` (answers awaited 200 ms) and
// its data link of channel 0 with the time-outs given (ms) and the reset
// flag cleared. The buffer the data link receives into must outlive it.
struct BareDataLinks {
  BareDataLinks(const char* address, uint32_t firstPacketMs, uint32_t packetMs, uint32_t requestMs)
      : text(std::string("[") + address + "]") {
    command.Connect(QvAdapterID(), text.c_str());
    command.SetAnswerTimeout(200);
    data.emplace(0, &command);
    data->Connect(QvAdapterID(), text.c_str());
    data->SetFirstPacketTimeout(firstPacketMs);
    data->SetPacketTimeout(packetMs);
    data->SetRequestTimeout(requestMs);
    data->ClearResetFlag();
  }
  DataLinkUDP& Link() { return *data; }

  std::string text;
  CmdLinkUDP command;
  std::optional<DataLinkUDP> data;
};

// The writer: receptions of `size`-byte images into `buffer` one after the
// other until `stop`; a reception that throws signals its image aborted.
inline void ArmReceptions(QvBuffer& buffer, DataLinkUDP& link, uint32_t size, QvPerfMonitor& monitor,
                          const std::atomic<bool>& stop) {
  while (!stop) {
    void* data = nullptr;
    QvResultEvent* event = nullptr;
    uint32_t handle = 0;
    if (buffer.LockForWrite(&data, &event, &handle, 0, &monitor) != QV_RESULT_OK) continue;
    try {
      link.ReceiveImage(data, size, event, buffer.GetSharedMemory(handle), false, false, nullptr);
    } catch (...) {
      event->Signal(QV_RESULT_ABORTED);
    }
  }
}
