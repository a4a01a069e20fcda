/*
 * Models the camera's image memory by arithmetic on time: no frame is stored, and its bytes are
 * made when they are read. Address, base and control words describe a ring of frames, and a rising
 * bit 0 of the address word starts it, as live_ when the ring holds at most one frame and as
 * recording_ otherwise. Queries bring the recording up to the caller's time with Update, then
 * derive frame counts, pointers and time stamps from the start time and frame rate. Trigger fixes
 * the frame at which a sequence ends, and Update then starts the next one or stops.
 */
#include "EmuCameraMemory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace nvi {

namespace {

// Writes the low bytes of value, lowest first. Bytes beyond the end of out are dropped, so a short
// read simply gets a cut-off information field.
void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    if (at + i < out.size()) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Byte 16 of the information field of types 6 and 7: the recording's gain
// factor as 32 per unit above 1 (1.0 gives 0, 3.0 gives 64). Type 7 takes
// its factor straight from the gain register (1024 per unit); type 6 has
// the steps 1.0 to 4.0 by halves, each from its band of register values.
uint32_t GainByte(int type, uint32_t reg) {
  double factor = 1.0;
  if (type == 7) {
    factor = reg / 1024.0;
  } else {
    static constexpr struct {
      uint32_t from;
      double factor;
    } kBands[] = {{4032, 4.0}, {3644, 3.5}, {3388, 3.0}, {3153, 2.5}, {1883, 2.0}, {1473, 1.5}};
    // The bands run from high to low, so the first match is the right one: 3200 misses 3388, meets
    // 3153 and gives 2.5, hence byte 48. Below 1473 the factor stays 1.0.
    for (const auto& band : kBands)
      if (reg >= band.from) {
        factor = band.factor;
        break;
      }
  }
  // Clamped because a type 7 register below 1024 would give a negative value and one above about
  // 9200 would not fit the byte.
  return static_cast<uint32_t>(std::clamp(std::lround(32 * (factor - 1)), 0L, 255L));
}

}  // namespace

EmuCameraMemory::EmuCameraMemory(const EmuCameraRow& row) : row_(row) {
  for (std::string& text : info) text.assign(16, ' ');
}

// The top four bits of the address word code the number of sequences, 0x8 for 2 up to 0xC for 32;
// any other code means a single one.
uint32_t EmuCameraMemory::SequenceCount(uint32_t word) const {
  switch (word >> 28) {
    case 0x8:
      return 2;
    case 0x9:
      return 4;
    case 0xA:
      return 8;
    case 0xB:
      return 16;
    case 0xC:
      return 32;
    default:
      return 1;
  }
}

// Both layouts store each size less one, so a field of 0 means 1. They differ in where the line
// count begins, bit 15 or bit 16.
void EmuCameraMemory::Geometry(uint32_t word, uint32_t& unitsPerLine, uint32_t& lines) const {
  if (row_.newStatusLayout) {
    unitsPerLine = ((word >> 8) & 0x7F) + 1;
    lines = ((word >> 15) & 0x7FF) + 1;
  } else {
    unitsPerLine = ((word >> 8) & 0xFF) + 1;
    lines = ((word >> 16) & 0x3FF) + 1;
  }
}

// Turns the control word into frames after the trigger; EncodeTrailer is the reverse. Coding 0
// counts memory units, not frames: 10 frames of 100 units are stored as 1000 * 8 = 8000, and 8000
// >> 3 divided by 100 gives 10 again.
uint64_t EmuCameraMemory::TrailerFromControl(uint32_t frameUnits) const {
  const uint32_t w = control_ & 0x3FFFFFFFu;
  switch (row_.trailerCoding) {
    case 0:
      return frameUnits ? (w >> 3) / frameUnits : 0;
    case 1:
      return w >> 2;
    default:
      return w >> 3;
  }
}

uint32_t EmuCameraMemory::EncodeTrailer(uint64_t count, uint32_t frameUnits) const {
  switch (row_.trailerCoding) {
    case 0:
      return static_cast<uint32_t>(count * frameUnits * 8);
    case 1:
      return static_cast<uint32_t>(count * 4);
    default:
      return static_cast<uint32_t>(count * 8);
  }
}

double EmuCameraMemory::FrameRate() const {
  double fps = row_.frameRate;
  if (settings && row_.type >= 6 && settings->frameRate > 0) fps = settings->frameRate;
  if (settings && (row_.type == 4 || row_.type == 5))
    fps = static_cast<double>(row_.oscillatorHz) / ((settings->r38 & 0x3FFFFFFFu) + 1);
  // Never 0, since FrameTime divides by it.
  return fps > 0 ? fps : 1;
}

// Times saturate far beyond any test (about 127 years), so that a huge
// trailer or a tiny frame rate cannot overflow.
constexpr int64_t kFar = 4000000000000000000LL;

// The time from a sequence's start until that many frames are complete. It is rounded up so that
// FramesAt already counts the last frame at this time: at 3 frames per second, frame 1 is complete
// at 333333334 ns.
int64_t EmuCameraMemory::FrameTime(const Recording& r, uint64_t frames) const {
  const long double t = std::ceil(static_cast<long double>(frames) * 1e9L / r.fps);
  return t >= static_cast<long double>(kFar) ? kFar : static_cast<int64_t>(t);
}

// Counts the complete frames of a sequence at time t. Once the recording has stopped, time stands
// still at r.stop, and an earlier sequence stays at its endFrames.
uint64_t EmuCameraMemory::FramesAt(const Recording& r, const Sequence& s, int64_t t) const {
  if (!s.started) return 0;
  if (!r.running) t = std::min(t, r.stop);
  if (t <= s.start) return 0;
  // The small addend makes up for rounding in the division, which could otherwise lose a frame
  // that is just complete; the upper limit keeps the cast in range.
  const long double f = std::min(static_cast<long double>(t - s.start) * r.fps / 1e9L + 1e-9L, 1e18L);
  return std::min<uint64_t>(static_cast<uint64_t>(f), s.endFrames);
}

// Carries the recording forward to now. It loops because several sequences may have ended since
// the last call, and each next one starts at the exact end of the one before, not at now.
void EmuCameraMemory::Update(Recording& r, int64_t now) {
  while (r.running) {
    Sequence& s = r.seqs[r.current];
    // A trigger set in advance by frame number applies to every sequence. With triggerAt_ 10 and a
    // trailer of 5, each ends after 15 frames, which is 15 ms at 1000 frames per second.
    if (!r.isLive && s.trigger == 0 && triggerAt_ > 0) {
      s.trigger = triggerAt_;
      s.trailer = r.trailerControl;
      s.endFrames = s.trigger + s.trailer;
    }
    if (s.endFrames == UINT64_MAX) return;
    const int64_t end = std::min(kFar, s.start + FrameTime(r, s.endFrames));
    if (end > now) return;
    if (r.current + 1 < r.seqs.size()) {
      Sequence& next = r.seqs[r.current + 1];
      next.start = end;
      next.started = true;
      // Frame counters run on across sequences: after 15 frames in the first, the second begins at
      // 16.
      next.firstCounter = s.firstCounter + static_cast<uint32_t>(s.endFrames);
      ++r.current;
      continue;
    }
    r.running = false;
    r.stop = end;
  }
}

// Takes a snapshot of the registers. Later writes to the bases, the control word or the frame rate
// do not change a recording that is under way.
void EmuCameraMemory::Start(Recording& r, int64_t now) {
  const bool live = &r == &live_;
  r = Recording{};
  r.isLive = live;
  r.exists = true;
  r.running = true;
  r.address = address_;
  r.writeBase = BaseValue(0);
  r.ringUnits = BaseValue(2);
  // At least 1 here and for ringFrames, because both are used as divisors later.
  r.frameUnits = std::max<uint32_t>(1, BaseValue(3));
  r.ringFrames = std::max<uint32_t>(1, r.ringUnits / r.frameUnits);
  r.seqs.resize(live ? 1 : SequenceCount(address_));
  r.stride = row_.memoryUnits / static_cast<uint32_t>(r.seqs.size());
  uint32_t units = 0, lines = 0;
  Geometry(address_, units, lines);
  // An address word without geometry bits means full sensor width.
  r.lineLength = (address_ & 0x03FFFF00u) ? units * row_.pixelsPerUnit : row_.sensorWidth;
  r.fps = FrameRate();
  r.trailerControl = static_cast<uint32_t>(TrailerFromControl(r.frameUnits));
  r.seqs[0].start = now;
  r.seqs[0].started = true;
}

void EmuCameraMemory::Stop(Recording& r, int64_t now) {
  // Sequences that ended before now must be closed first, or the stop would cut off the wrong one.
  // A recording that had already ended by itself keeps its earlier stop time.
  Update(r, now);
  if (!r.running) return;
  Sequence& s = r.seqs[r.current];
  s.endFrames = FramesAt(r, s, now);
  r.running = false;
  r.stop = now;
}

// Only a change of bit 0 acts: falling stops both rings, rising starts one, and otherwise the word
// is just stored. Gives true when a start's geometry does not match the frame size in base 3.
bool EmuCameraMemory::WriteAddress(uint32_t word, int64_t now) {
  const uint32_t previous = address_;
  address_ = word;
  if ((previous & 1) && !(word & 1)) {
    Stop(live_, now);
    Stop(recording_, now);
    return false;
  }
  if ((previous & 1) || !(word & 1)) return false;
  const uint32_t frameUnits = BaseValue(3);
  // A ring of at most one frame is live. It leaves recording_ untouched, so earlier frames can be
  // read again after live ends.
  const bool live = frameUnits == 0 || BaseValue(2) / frameUnits <= 1;
  if (live) {
    Start(live_, now);
  } else {
    Stop(recording_, now);
    Start(recording_, now);
  }
  if (!(word & 0x03FFFF00u) || frameUnits == 0) return false;
  uint32_t units = 0, lines = 0;
  Geometry(word, units, lines);
  return units * lines != frameUnits;
}

// The top two bits of the word pick the register, which is why the words built below carry
// 0x40000000, 0x80000000 or 0xC0000000.
void EmuCameraMemory::WriteBase(uint32_t word) { bases_[word >> 30] = word; }

void EmuCameraMemory::WriteControl(uint32_t word, int64_t now) {
  control_ = word;
  // Low bits 01 ask a live ring for a single frame, and StatusZ1 reports writing until it is
  // complete. With no live ring they mark the start of a read-out, which VideoFrame looks at.
  if ((word & 3u) == 1u && live_.running) liveShotEnd_ = now + FrameTime(live_, 1);
  if ((word & 3u) == 1u && !live_.running) readOutStarted_ = true;
}

// The reverse of Geometry, without the run bit. The line length must be at least one unit, or the
// subtraction wraps.
uint32_t EmuCameraMemory::GeometryWord(uint32_t lineLength, uint32_t lines) const {
  const uint32_t units = lineLength / row_.pixelsPerUnit - 1;
  return ((row_.newStatusLayout ? (lines - 1) << 15 : (lines - 1) << 16) | units << 8) & 0x03FFFF00u;
}

void EmuCameraMemory::StartRunning(int64_t now) {
  const uint32_t u = row_.pixelsPerUnit;
  const uint32_t frame = row_.sensorWidth * row_.sensorHeight / u;
  const uint32_t start = row_.infoFieldUnits ? 2 * row_.infoFieldUnits : frame;
  // Rounded down to whole frames so that no frame is split at the end of the ring.
  const uint32_t ring = (row_.memoryUnits - start) / frame * frame;
  bases_[0] = start;
  bases_[2] = 0x80000000u | ring;
  bases_[3] = 0xC0000000u | frame;
  // Stored without bit 0 first, so that WriteAddress sees the bit rise and starts.
  address_ = GeometryWord(row_.sensorWidth, row_.sensorHeight);
  WriteAddress(address_ | 1, now);
}

void EmuCameraMemory::StartLive(int64_t now) {
  const uint32_t frame = row_.sensorWidth * row_.sensorHeight / row_.pixelsPerUnit;
  // A running ring must be stopped first, or WriteAddress would see no rising edge and ignore the
  // new setup.
  if (address_ & 1) WriteAddress(address_ & ~1u, now);
  bases_[0] = 0;
  bases_[1] = 0x40000000u;
  // Ring and frame sizes are equal, which makes WriteAddress choose live_.
  bases_[2] = 0x80000000u | frame;
  bases_[3] = 0xC0000000u | frame;
  control_ = 0;
  WriteAddress(GeometryWord(row_.sensorWidth, row_.sensorHeight) | 1, now);
}

void EmuCameraMemory::StartScripted(uint32_t lineLength, uint32_t lines, uint32_t sequences, uint32_t ringFrames,
                                    uint32_t trailer, int64_t now) {
  if (lineLength == 0) lineLength = row_.sensorWidth;
  if (lines == 0) lines = row_.sensorHeight;
  const uint32_t frame = std::max<uint32_t>(1, lineLength * lines / row_.pixelsPerUnit);
  const uint32_t start = row_.infoFieldUnits ? 2 * row_.infoFieldUnits : row_.sensorWidth * row_.sensorHeight /
                                                                             row_.pixelsPerUnit;
  uint32_t code = 0;
  // Finds the code that SequenceCount reads back: 8 sequences give 0xA. A count that is not in the
  // table leaves 0, a single sequence.
  for (uint32_t n = 2, c = 0x8; n <= 32; n *= 2, ++c)
    if (sequences == n) code = c;
  const uint32_t share = row_.memoryUnits / std::max<uint32_t>(1, sequences);
  // Every sequence is shifted by start, so the ring must be that much shorter than its share. With
  // 1000 units, 4 sequences, start 20 and frames of 10, the ring has 230 units, and the last one
  // runs from 770 to 1000.
  const uint32_t ring = ringFrames != 0 ? ringFrames * frame : (share - start) / frame * frame;
  if (address_ & 1) WriteAddress(address_ & ~1u, now);
  bases_[0] = start;
  bases_[1] = 0x40000000u | start;
  bases_[2] = 0x80000000u | (ring & 0x3FFFFFFFu);
  bases_[3] = 0xC0000000u | frame;
  control_ = EncodeTrailer(trailer, frame) & 0x3FFFFFFFu;
  WriteAddress(code << 28 | GeometryWord(lineLength, lines) | 0x0D, now);
}

EmuCameraMemory::Recording& EmuCameraMemory::Active() { return live_.running ? live_ : recording_; }

// Frames written after the trigger frame itself, up to the trailer; 0 while that frame is not
// complete.
uint64_t EmuCameraMemory::AfterTrigger(const Recording& r, const Sequence& s, int64_t now) const {
  const uint64_t written = FramesAt(r, s, now);
  if (s.trigger == 0 || written < s.trigger) return 0;
  return std::min<uint64_t>(written - s.trigger, s.trailer);
}

uint32_t EmuCameraMemory::SequencePointer(const Recording& r, size_t s, int64_t now, bool* wrapped) {
  const Sequence& seq = r.seqs[s];
  if (wrapped) *wrapped = false;
  if (!seq.started) return 0;
  const uint64_t written = FramesAt(r, seq, now);
  // A ring filled exactly once does not count as wrapped, though its pointer is back at the start:
  // with 100 slots, 100 frames give slot 0 unwrapped and 250 give slot 50 wrapped.
  if (wrapped) *wrapped = written > r.ringFrames;
  const uint32_t start = r.writeBase + static_cast<uint32_t>(s) * r.stride;
  return start + static_cast<uint32_t>(written % r.ringFrames) * r.frameUnits;
}

bool EmuCameraMemory::IsRecording(int64_t now) {
  Update(live_, now);
  Update(recording_, now);
  return live_.running || recording_.running;
}

uint64_t EmuCameraMemory::FramesWritten(int64_t now) {
  Recording& r = Active();
  Update(r, now);
  return r.exists ? FramesAt(r, r.seqs[r.current], now) : 0;
}

int EmuCameraMemory::CurrentSequence(int64_t now) {
  Recording& r = Active();
  Update(r, now);
  return static_cast<int>(r.current);
}

uint32_t EmuCameraMemory::StatusZ1(int64_t now) {
  Recording& r = Active();
  Update(r, now);
  // The geometry bits end at bit 25, so the status bits 26 and 27 and the low run bits can be
  // added without overlap.
  uint32_t word = address_ & 0x03FFFF00u;
  if (!r.exists) return word;
  const Sequence& s = r.seqs[r.current];
  const uint64_t written = FramesAt(r, s, now);
  const bool triggered = s.trigger != 0 && written >= s.trigger;
  // A live ring written one frame at a time writes only until that frame is
  // complete.
  const bool writing = r.running && !(r.isLive && (control_ & 3u) == 1u && now >= liveShotEnd_);
  if (writing) word |= triggered ? 3u : 1u;
  if (written > r.ringFrames) word |= 1u << 26;
  if (triggered) word |= 1u << 27;
  return word;
}

uint32_t EmuCameraMemory::WritePointer(int64_t now) {
  Recording& r = Active();
  Update(r, now);
  if (!r.exists) return BaseValue(0);
  return SequencePointer(r, r.current, now, nullptr);
}

uint32_t EmuCameraMemory::TrailerWord(int64_t now) {
  Recording& r = Active();
  Update(r, now);
  if (!r.exists) return 0;
  return EncodeTrailer(AfterTrigger(r, r.seqs[r.current], now), r.frameUnits);
}

void EmuCameraMemory::Trigger(int64_t now) {
  Recording& r = recording_;
  Update(r, now);
  if (!r.running) return;
  Sequence& s = r.seqs[r.current];
  if (s.trigger != 0) return;
  // Frames are numbered from 1 and 0 means no trigger, so this is the frame now being taken. With
  // 100 written and a trailer of 50, the trigger is frame 101 and the sequence ends after 151.
  s.trigger = FramesAt(r, s, now) + 1;
  s.trailer = r.trailerControl;
  s.endFrames = s.trigger + s.trailer;
}

uint64_t EmuCameraMemory::TimeStampCount64(int64_t t) const {
  return static_cast<uint64_t>(static_cast<long double>(t) / (row_.timerBasisUs * 1000.0L));
}

// Keeps the low 32 bits, so the count wraps as time goes on.
uint32_t EmuCameraMemory::TimeStampCount(int64_t t) const { return static_cast<uint32_t>(TimeStampCount64(t)); }

// Finds which frame an address holds now. The address must be the exact start of a slot in a
// started sequence, and the slot must have been written; otherwise written is not set.
EmuCameraMemory::Frame EmuCameraMemory::FrameAt(uint32_t address, int64_t now) {
  Frame f;
  f.address = address;
  Recording& r = recording_;
  if (!r.exists) return f;
  Update(r, now);
  for (size_t s = 0; s < r.seqs.size(); ++s) {
    const Sequence& seq = r.seqs[s];
    const uint32_t start = r.writeBase + static_cast<uint32_t>(s) * r.stride;
    if (!seq.started || address < start) continue;
    const uint64_t offset = address - start;
    if (offset >= static_cast<uint64_t>(r.ringFrames) * r.frameUnits || offset % r.frameUnits) continue;
    const uint64_t slot = offset / r.frameUnits;
    const uint64_t written = FramesAt(r, seq, now);
    if (slot >= written) return f;
    // The newest frame in this slot, as older ones were overwritten. With 100 slots and 250
    // frames, slot 30 holds index 230, but slot 60 still holds index 160.
    const uint64_t index = slot + r.ringFrames * ((written - 1 - slot) / r.ringFrames);  // 0-based
    f.written = true;
    f.counter = seq.firstCounter + static_cast<uint32_t>(index + 1);
    // A frame is stamped with the time it was completed, not when it began.
    f.timeStamp = TimeStampCount(seq.start + FrameTime(r, index + 1));
    if (const auto shift = picture.stampShift.find(f.counter); shift != picture.stampShift.end())
      f.timeStamp += static_cast<uint32_t>(shift->second);
    f.lineLength = r.lineLength;
    f.triggerFrame = seq.trigger == index + 1;
    return f;
  }
  return f;
}

void EmuCameraMemory::PutInfoField(std::vector<uint8_t>& out, uint32_t counter, uint32_t timeStamp,
                                   bool trigger) const {
  PutLe(out, 0, kImageMarker, 4);
  // Only the low 16 bits of the counter fit, so it wraps after 65535.
  PutLe(out, 4, counter, 2);
  PutLe(out, 7, trigger ? 0x04 : 0, 1);
  PutLe(out, 8, timeStamp, 4);
  if (row_.type >= 6) {
    PutLe(out, 16, GainByte(row_.type, settings ? settings->gain : 1024), 1);
    PutLe(out, 17, static_cast<uint32_t>(FrameRate()), 3);
    if (settings) {
      PutLe(out, 20, settings->left, 2);
      PutLe(out, 22, settings->top, 2);
    }
  } else {
    PutLe(out, 16, kImageMarker, 4);
  }
}

void EmuCameraMemory::PutPattern(std::vector<uint8_t>& out, uint32_t counter, uint32_t lineLength) const {
  if (picture.flat) {
    for (size_t o = kInfoFieldBytes; o < out.size(); ++o) out[o] = picture.level;
    for (uint32_t o : picture.hotPixels)
      if (o >= kInfoFieldBytes && o < out.size()) out[o] = 255;
    return;
  }
  const uint32_t w = lineLength ? lineLength : row_.sensorWidth;
  // Byte o is o % w + 3 * (o / w) + 29 * counter (modulo 256), made row by
  // row: the emulator makes every frame it sends, and a division per byte
  // took it more time than sending the frame.
  // A row is a run of the bytes 0 .. 255 that starts at its first byte's
  // value: copied from a ramp of two such runs.
  static const std::array<uint8_t, 512> ramp = [] {
    std::array<uint8_t, 512> r{};
    for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(i);
    return r;
  }();
  for (size_t rowStart = 0, y = 0; rowStart < out.size(); rowStart += w, ++y) {
    const auto base = static_cast<uint8_t>(3 * y + 29 * counter);
    const size_t end = std::min(out.size(), rowStart + w);
    // The information field is skipped, but the column is still counted from rowStart, so the
    // pattern does not shift.
    for (size_t o = std::max(rowStart, size_t{kInfoFieldBytes}); o < end;) {
      const size_t length = std::min<size_t>(256, end - o);
      // The start in the ramp is at most 255 and the length at most 256, so the copy stays within
      // its 512 bytes. Counter 2, row 5, column 10 gives 58 + 15 + 10 = 83.
      std::memcpy(out.data() + o, ramp.data() + static_cast<uint8_t>(base + (o - rowStart)), length);
      o += length;
    }
  }
}

std::vector<uint8_t> EmuCameraMemory::Bytes(uint32_t address, uint32_t size, int64_t now, uint32_t frame0Counter) {
  std::vector<uint8_t> out(size, 0);
  // This address holds a description of the whole recording instead of a picture. A row with
  // infoFieldUnits 0 has no such frame.
  if (row_.infoFieldUnits && address == row_.infoFieldUnits) {
    Recording& r = recording_;
    Update(r, now);
    const uint32_t start = r.exists ? TimeStampCount(r.seqs[0].start) : 0;
    PutInfoField(out, frame0Counter, start, false);
    if (r.exists) {
      uint64_t trailer = 0;
      for (size_t s = 0; s < r.seqs.size(); ++s) {
        bool wrapped = false;
        const uint32_t pointer = SequencePointer(r, s, now, &wrapped);
        // The table has room for 16 pointers, bytes 32 to 95; a 17th would overwrite the address
        // word at 96. The top bit tells that the ring has wrapped.
        if (s < 16) PutLe(out, 32 + 4 * s, pointer | (wrapped ? 0x80000000u : 0), 4);
        trailer = std::max(trailer, AfterTrigger(r, r.seqs[s], now));
      }
      PutLe(out, 96, r.address, 4);
      PutLe(out, 100, r.ringUnits, 4);
      PutLe(out, 104, EncodeTrailer(trailer, r.frameUnits), 4);
    }
    PutPattern(out, 0, r.exists ? r.lineLength : 0);
    return out;
  }
  const Frame f = FrameAt(address, now);
  // A slot not yet written reads as zeros.
  if (!f.written) return out;
  PutInfoField(out, f.counter, f.timeStamp, f.triggerFrame);
  // Must follow PutInfoField, which writes the normal marker to the same bytes.
  if (const auto marker = picture.marker.find(f.counter); marker != picture.marker.end())
    PutLe(out, 0, marker->second, 4);
  PutPattern(out, f.counter, f.lineLength);
  return out;
}

EmuCameraMemory::Copy EmuCameraMemory::RecordingCopy(int64_t now) {
  Copy copy;
  Recording& r = recording_;
  if (!r.exists) return copy;
  Update(r, now);
  copy.exists = true;
  copy.lineLength = r.lineLength;
  copy.frameBytes = r.frameUnits * row_.pixelsPerUnit;
  copy.lines = r.lineLength ? copy.frameBytes / r.lineLength : 0;
  copy.fps = r.fps;
  for (size_t s = 0; s < r.seqs.size(); ++s) {
    const Sequence& seq = r.seqs[s];
    // Sequences start in order, so none after this one has frames.
    if (!seq.started) break;
    const uint64_t written = FramesAt(r, seq, now);
    const uint64_t kept = std::min<uint64_t>(written, r.ringFrames);
    // With 250 written and 100 slots, indices 150 to 249 are kept; the addresses then run from
    // slot 50 to 99 and on from 0 to 49, oldest first.
    const uint64_t oldest = written - kept;  // 0-based index of the first frame kept
    const uint32_t start = r.writeBase + static_cast<uint32_t>(s) * r.stride;
    CopiedSequence out;
    for (uint64_t i = oldest; i < written; ++i)
      out.addresses.push_back(start + static_cast<uint32_t>(i % r.ringFrames) * r.frameUnits);
    // The index counts from 1 within the kept frames: trigger frame 200 with oldest 150 gives 50.
    // If that frame was overwritten or never written, the time is that of the oldest kept frame.
    if (seq.trigger > oldest && seq.trigger <= written) out.triggerIndex = static_cast<uint32_t>(seq.trigger - oldest);
    const uint64_t timed = out.triggerIndex ? seq.trigger : oldest + 1;
    out.triggerTimeUs = static_cast<double>(seq.start + FrameTime(r, timed)) / 1000.0;
    copy.sequences.push_back(std::move(out));
  }
  return copy;
}

bool EmuCameraMemory::Live() const { return live_.running; }

std::vector<uint8_t> EmuCameraMemory::LiveFrame(uint32_t size, int64_t now) {
  std::vector<uint8_t> out(size, 0);
  // Each read makes a new live frame with its own counter, stamped with the time of the read,
  // whatever the frame rate.
  ++liveCounter_;
  PutInfoField(out, liveCounter_, TimeStampCount(now), false);
  PutPattern(out, liveCounter_, live_.lineLength);
  return out;
}

// Must choose between live, description and recorded frame in the same order as VideoFrame, so
// that the line length fits the bytes sent.
uint32_t EmuCameraMemory::VideoLineLength(int64_t now) {
  uint32_t line = 0;
  if (Live()) {
    line = live_.lineLength;
  } else if (const uint32_t address = ReadAddress(); row_.infoFieldUnits && address == row_.infoFieldUnits) {
    line = recording_.exists ? recording_.lineLength : 0;
  } else {
    line = FrameAt(address, now).lineLength;
  }
  return line ? line : row_.sensorWidth;
}

std::vector<uint8_t> EmuCameraMemory::VideoFrame(uint32_t size, int64_t now, bool frame0CounterChanges) {
  if (Live()) return LiveFrame(size, now);
  const uint32_t address = ReadAddress();
  uint32_t counter0 = 0;
  if (row_.infoFieldUnits && address == row_.infoFieldUnits) {
    if (frame0CounterChanges) counter0 = frame0Reads;
    // Counted on every read, even when the counter is not shown, so switching frame0CounterChanges
    // on later continues from the true number of reads.
    ++frame0Reads;
  } else if (!readOutStarted_ && !FrameAt(address, now).written) {
    return {};
  }
  return Bytes(address, size, now, counter0);
}

}  // namespace nvi
