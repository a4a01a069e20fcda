#pragma once

#include <cstdint>
#include <string>

// The camera's memory status replies (":z1" status word, ":z2" write base,
// ":z4" actual write pointer, ":z6" trailer) read into frame numbers, the
// geometry of a status or address word, and the sequence-count code of the
// address control word. Replies are hexadecimal texts; a reply that is not
// one fails with VbError 13 (the memory requests skip that step). Positions
// are in memory units. User-interface thread only.
namespace CamControl {

// The whole reply as a 32-bit hexadecimal number (8 digits at most; a set
// top bit is negative). VbError 13 for a text that is not hexadecimal, 6 for
// more than 8 digits.
int32_t ParseHexReply(const std::string& reply);

// 1 (recording), 2 (recording the trailer) or 0 from the reply's last digit
// when its bits 8 to 25 are the address word's; otherwise -1 (logged, counter
// 887) when the address word is above 15, else 0.
int32_t ParseStatusZ1(const std::string& reply, int32_t addressWord);
// The memory state of a status reply alone: 1, 2 or 0 from its last digit as
// in ParseStatusZ1 (VbError 13 for a reply that is not hexadecimal).
int32_t StatusZ1State(const std::string& reply);
// Bit 26 (wrapped) and bit 27 (triggered) of a status reply, from its second
// character.
int16_t StatusWrapFlag(const std::string& reply);
int16_t StatusTriggerFlag(const std::string& reply);
// The write base's frame number: 0 below the frame area, else 1 + the
// frames from the area's start; -1 (logged, counter 888) at or above the
// memory size.
int32_t ParseStatusZ2(const std::string& reply, int32_t frameUnits, int32_t startUnits, int32_t memoryUnits);
// The frame count at the actual write pointer over the sequences of the
// layout, and the frame within its sequence; -1 as ParseStatusZ2.
int32_t ParseStatusZ4(const std::string& reply, int32_t frameUnits, int32_t startUnits, int32_t memoryUnits,
                      int32_t& frameInSequence);
// The trailer count of a ":z6" reply in the coding of gMemoryAddressMode; a
// part that cannot be read counts 0.
int32_t ParseStatusZ6(const std::string& reply, int32_t frameUnits);
// The frame geometry of a status or address word (old or new layout of the
// camera), lines times the double-speed factor: units per line, lines, the
// wrap bit of the new layout; returns the frame size in units.
int32_t CalcMemoryValue(int32_t word, int32_t& lineUnits, int32_t& lines, int16_t& wrap);

// 0x80000000 for 2 sequences, 0x90000000 for 4, 0xA0000000 for 8,
// 0xB0000000 for 16, 0xC0000000 for 32, else 0.
int32_t SequenceCountCode(int16_t count);
// The code of `count` into the top 4 bits of CamVers.lngAddressControl;
// returns the code.
int32_t SetSequenceFlags(int16_t count);

}  // namespace CamControl
