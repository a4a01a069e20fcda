#pragma once

#include <cstdint>
#include <string>

// The per-sequence entries of a recording being saved, and the sequence
// table of a .rec file opened for play-back. User-interface thread only.
namespace DeclaretionsMod {

// Fills entry `sequence` of gaSeqHeaderWork (date and time from the
// camera's info text slot 0 when `infoText` is empty, the reference time of
// the layout's sequence being saved, frames, trigger frame) and copies it
// into RawHeader's sequence table.
void FillSequenceHeader(int16_t sequence, std::string infoText, int32_t frames, double referenceTime,
                        int32_t triggerFrame);

// Copies RawHeader's sequences into gaRecFileSequences; a frame geometry of
// 0 is reported in status panel 3 as `text` + " - file header: invalid
// frame geometry!".
void CheckHeaderGeometry(const std::string& text);

}  // namespace DeclaretionsMod
