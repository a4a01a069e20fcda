#pragma once

#include <cstdint>

#include "QvExport.h"

// Settings of one image reception: which gaps are asked for again, how many
// packets may wait for a resend and the byte-reordering program that places
// the payload. A caller may pass one with a reception; the kernel driver
// receives it as the 272 little-endian bytes of EncodeDataReceiverSetting.
struct QV_EXPORT DataReceiverSetting {
  // Error bits in the trailer's image status do not fail the image.
  static constexpr uint32_t FLAG_PASS_BAD_IMAGES = 0x01;
  // Without resends, a gap in the packet numbers does not fail the image.
  static constexpr uint32_t FLAG_ACCEPT_GAPS = 0x02;
  // A packet of a newer image during reception asks for the missing rest.
  static constexpr uint32_t FLAG_RESEND_ON_NEW_IMAGE = 0x04;
  // Gaps are asked for again.
  static constexpr uint32_t FLAG_RESEND = 0x08;
  // A packet time-out during reception asks for the missing rest.
  static constexpr uint32_t FLAG_RESEND_ON_PACKET_TIMEOUT = 0x10;
  // While waiting for resent packets, the outstanding requests are asked for
  // again when none of them came for a while (a resend that was lost),
  // until the packet time-out passes without a packet of the image.
  static constexpr uint32_t FLAG_REPEAT_RESEND = 0x20;

  static constexpr uint32_t DEFAULT_FLAGS = 0x1C;
  static constexpr uint32_t DEFAULT_RETRY_LIST_SIZE = 512;
  static constexpr uint32_t MIN_RETRY_LIST_SIZE = 2;
  static constexpr uint32_t MAX_RETRY_LIST_SIZE = 4096;
  static constexpr uint32_t MAX_COPY_STEPS = 32;
  static constexpr uint32_t ENCODED_SIZE = 272;

  // Opcodes of the copy program (only the low byte of a step's opcode counts).
  enum CopyOpcode : uint8_t {
    COPY_BYTES = 0,     // copy count bytes
    COPY_BYTE = 1,      // copy one byte (count 1)
    COPY_WORD = 2,      // copy one 16-bit word (count 2)
    COPY_DWORD = 3,     // copy one 32-bit word (count 4)
    COPY_REVERSED = 4,  // write count source bytes backwards in front of the output position
    OUTPUT_BACK = 5,    // move the output position back by count
    OUTPUT_SKIP = 6,    // move the output position forward by count
    LOOP_BEGIN = 7,     // repeat the steps up to LOOP_END count times (one level)
    LOOP_END = 8,       // end of the loop body (count 0)
  };

  struct CopyStep {
    uint32_t opcode;
    uint32_t count;
  };

  uint32_t flags;
  uint32_t reserved;       // not read by the host; handed to the driver as given
  uint32_t retryListSize;  // packets that can wait for a resend (2 ... 4096)
  uint32_t copyStepCount;  // 0: payload copied unchanged; at most 32
  CopyStep copySteps[MAX_COPY_STEPS];

  // The default setting: flags 0x1C plus FLAG_PASS_BAD_IMAGES when asked,
  // retry list size 512, no copy program.
  static DataReceiverSetting Default(bool passBadImages);
};
static_assert(sizeof(DataReceiverSetting) == 272, "DataReceiverSetting is a 272-byte record");

QV_EXPORT void EncodeDataReceiverSetting(const DataReceiverSetting& setting, uint8_t* bytes);
QV_EXPORT void DecodeDataReceiverSetting(const uint8_t* bytes, DataReceiverSetting& setting);
