#pragma once

#include <cstdint>

// The camera memory's address word (CamVers.lngMemoryConfig: configuration
// bits 0 to 7, frame geometry 8 to 25, standby 27) and the unsigned 32-bit
// arithmetic of the memory requests. User-interface thread only.
namespace CamControl {

// Rebuilds the address word for a frame of `lines` lines of `lineLen`
// pixels, in the layout the camera's status reply is decoded with
// (CamControl::CalcMemoryValue): (lines - 1) x 128 + (memory units per line
// - 1) for type 7, and for type 6 from firmware 2.94 (edition 0) or 2.22
// (other editions); (lines - 1) x 256 + (units per line - 1) otherwise. The
// standby bit follows CamVers.bolStandby. Returns the word.
int32_t SetReadAddress(int32_t lines, int32_t lineLen);

// Whether the camera reports its status geometry in the newer layout
// (7 bits of line units from bit 8, the lines from bit 15).
bool UsesNewStatusLayout();

// a + b, a - b, a / b or a x b (op 0 to 3) computed exactly, taken modulo
// 2^32 when above 2147483647 and rounded halves to even; any other op 0.
// VbError 11 for a division by 0, 6 for a result below -2^31.
int32_t WrapLongArithmetic(int32_t op, int32_t a, int32_t b);

int32_t GetValue(int32_t value);
// The address word without, or with, the given bits (it is not changed).
int32_t ClearAddressBits(int32_t value);
int32_t SetAddressBits(int32_t value);

// Procedures without effect that the connection and memory code call.
void DoNothing(int32_t value);
void DoNothing2();

}  // namespace CamControl
