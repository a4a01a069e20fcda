#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The lookup-table fill of grey and colour displays: to[i] = table[from[i]]
// over a run of bytes. A plain version and one for processors with AVX-512
// byte permutes (VBMI: 64 bytes looked up in four table registers at a
// time); the caller's set is chosen once at run time by the processor's
// feature bits (no multi-target clones). Pure functions.
enum class PictorTableMapSet { Plain = 0, Vbmi = 1 };

bool PictorTableMapAvailable(PictorTableMapSet set);
// to[i] = table[from[i]] for i < count, with the widest set available (or
// the one named, when available; else the plain one). `from` and `to` may be
// the same run, not otherwise overlapping.
void PictorMapBytes(const uint8_t* from, uint8_t* to, size_t count, const std::array<uint8_t, 256>& table);
void PictorMapBytes(PictorTableMapSet set, const uint8_t* from, uint8_t* to, size_t count,
                    const std::array<uint8_t, 256>& table);
