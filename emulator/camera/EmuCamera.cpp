/*
 * Emulates a camera on a serial line: host bytes go in through Receive, the parser makes commands
 * of them, Handle runs the matching handler from the behaviour table, and Schedule queues the
 * reply bytes with due times for TakeDue to hand out. Times are nanoseconds from clock_. settings_
 * is what the camera works with, stored_ what it returns to after a reset. The methods called from
 * outside take mutex_, while helpers such as Pump, Handle, Schedule and Keep run with it already
 * held and must not lock it again.
 */
#include "EmuCamera.h"

#include <fstream>
#include <sstream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "EmuCameraStore.h"

namespace nvi {

namespace {

// How long later commands are flagged kTraceSettling: 50 ms after a sensor-clock word, one second
// after a geometry command. The flag only marks the trace; the commands run as usual.
constexpr int64_t kSettleClockNs = 50 * kNsPerMs;
constexpr int64_t kSettleGeometryNs = 1000 * kNsPerMs;

// Upper-case hexadecimal, `digits` wide, only the rightmost digits kept.
std::string Hex(uint64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) s[static_cast<size_t>(i)] = kDigits[value & 15];
  return s;
}

// The text blank-filled (or cut) to `length` characters.
std::string Padded(std::string text, size_t length) {
  text.resize(length, ' ');
  return text;
}

// Writes the highest byte first and skips bytes that would fall behind the end of out. With
// 0x01020304 and 4 bytes at 44, 01 lands at 44 and 04 at 47.
void PutBe(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    if (at + i < out.size()) out[at + i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

// Six decimal digits of a kHz value as three bytes of packed BCD.
uint32_t PackedBcd(uint32_t value) {
  // One decimal digit goes into one nibble, the last digit lowest: 28375 becomes 0x028375. Digits
  // beyond the sixth are lost, so 1234567 becomes 0x234567.
  uint32_t out = 0;
  for (int i = 0; i < 6; ++i, value /= 10) out |= (value % 10) << (4 * i);
  return out;
}

// Base 0 lets strtoul read 100, 0x64 and 0144 as the same number. Text left over behind the digits
// makes the call fail, and value is written only on success.
bool ParseUnsigned(const std::string& text, uint32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if (*end != '\0') return false;
  value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

// The working and stored settings both start as the row's power-up values. row_ has to be declared
// before settings_, stored_ and memory_, because members are built in declaration order and these
// read it. A null clock is replaced by a default one.
EmuCamera::EmuCamera(EmuCameraRow row, std::shared_ptr<EmuCameraClock> clock)
    : row_(std::move(row)),
      clock_(clock ? std::move(clock) : std::make_shared<EmuCameraClock>()),
      settings_(row_.powerUp),
      stored_(row_.powerUp),
      memory_(row_) {
  // memory_ works on the live settings through this pointer. Resets therefore assign into
  // settings_ in place and must not put another object in its stead.
  memory_.settings = &settings_;
}

// ---- the behaviour table ----

const std::vector<EmuCamera::Behaviour>& EmuCamera::Behaviours() {
  // Handle compares the full command name with this table. REGISTER_SET entries answer only on
  // cameras whose row has the register set, NEWER_SET entries only on the others. Keep names
  // unique, since the last match would win. Store, Query and other shared handlers choose by name
  // again, so a new entry that uses one of them needs its own branch there too.
  static const std::vector<Behaviour> kTable = {
      {"v", ALL, &EmuCamera::Version},      // version text
      {"V", ALL, &EmuCamera::Extended},     // 16 characters, when the camera has them
      {"AN", ALL, &EmuCamera::Nothing},     // no reply
      {"AY", ALL, &EmuCamera::Close},       // no reply, counted
      {"T", ALL, &EmuCamera::Temperature},  // 7 characters, "38.50 C"
      {"N", ALL, &EmuCamera::ReadName},     // 48 bytes
      {"n", ALL, &EmuCamera::WriteName},    // 48 bytes in, no reply
      {"?par", ALL, &EmuCamera::Query},     // 2 hex
      {"?paw", ALL, &EmuCamera::Store},
      {"?s", ALL, &EmuCamera::Store},
      {"?f", ALL, &EmuCamera::Store},
      {"?f?", NEWER_SET, &EmuCamera::Query},  // 6 hex
      {"k", ALL, &EmuCamera::Store},
      {"l", ALL, &EmuCamera::Store},
      {"x", ALL, &EmuCamera::Store},
      {"x?", NEWER_SET, &EmuCamera::Query},  // 2 hex
      {"on", ALL, &EmuCamera::Store},
      {"on?", NEWER_SET, &EmuCamera::Query},  // 1 hex
      {"od", ALL, &EmuCamera::Store},
      {"od?", NEWER_SET, &EmuCamera::Query},  // 2 hex + 6 blanks
      {"pR30", ALL, &EmuCamera::Store},
      {"pr", ALL, &EmuCamera::Store},
      {"pc", ALL, &EmuCamera::Housekeeping},   // store, then busy
      {"fc", ALL, &EmuCamera::Housekeeping},   // factory settings, then busy
      {"c", ALL, &EmuCamera::Housekeeping},    // reset, then busy
      {"pfx", ALL, &EmuCamera::Housekeeping},  // busy
      {"r", ALL, &EmuCamera::Register},
      {"a", ALL, &EmuCamera::Amplifier},
      {"a?", NEWER_SET, &EmuCamera::Query},  // 2 hex
      {"S", REGISTER_SET, &EmuCamera::ClockWord},
      {"F", REGISTER_SET, &EmuCamera::ClockWord},
      {"P", REGISTER_SET, &EmuCamera::ClockWord},
      {"L", REGISTER_SET, &EmuCamera::Query},            // 2 hex
      {"w", REGISTER_SET, &EmuCamera::WorkingSetReply},  // 76, 82 or 128 bytes
      {"Dcs00", REGISTER_SET, &EmuCamera::Correction},   // 2 bytes
      {"Dcr01", ALL, &EmuCamera::Correction},            // 2048 hex characters, 2560 on type 4
      {"Dfr01", ALL, &EmuCamera::Correction},            // 32 hex characters
      {"Dci0", ALL, &EmuCamera::Correction},
      {"Dcl00", ALL, &EmuCamera::Correction},
      {"R1", ALL, &EmuCamera::MemoryRegister},
      {"R2", ALL, &EmuCamera::MemoryRegister},
      {"R3", ALL, &EmuCamera::MemoryRegister},
      {"z1", ALL, &EmuCamera::Status},  // 8 hex each
      {"z2", ALL, &EmuCamera::Status},
      {"z3", ALL, &EmuCamera::Status},
      {"z4", ALL, &EmuCamera::Status},
      {"z6", ALL, &EmuCamera::Status},
      {"i0", ALL, &EmuCamera::InfoWrite},
      {"i1", ALL, &EmuCamera::InfoWrite},
      {"i2", ALL, &EmuCamera::InfoWrite},
      {"i3", ALL, &EmuCamera::InfoWrite},
      {"I0", ALL, &EmuCamera::InfoRead},  // 16 characters each
      {"I1", ALL, &EmuCamera::InfoRead},
      {"I2", ALL, &EmuCamera::InfoRead},
      {"I3", ALL, &EmuCamera::InfoRead},
      {"W", ALL, &EmuCamera::RawWorkingSet},  // 128, 161, 170, 265 or 528 characters
      {"md", ALL, &EmuCamera::MemoryWordCommand},
      {"md?", ALL, &EmuCamera::MemoryWordCommand},  // 8 hex
      {"me?", NEWER_SET, &EmuCamera::Query},        // 8 hex
      {"m", NEWER_SET, &EmuCamera::NewerRegister},
      {"m?", NEWER_SET, &EmuCamera::NewerRegister},  // 8 hex
      {"h1", NEWER_SET, &EmuCamera::Geometry},
      {"h2", NEWER_SET, &EmuCamera::Geometry},
      {"d", NEWER_SET, &EmuCamera::Geometry},
      {"h?", NEWER_SET, &EmuCamera::Query},  // 16 characters
      {"d?", NEWER_SET, &EmuCamera::Query},  // 16 characters
      {"q", NEWER_SET, &EmuCamera::Store},
      {"q?", NEWER_SET, &EmuCamera::Query},  // 6 hex + blank + 9 blanks
      {"t", NEWER_SET, &EmuCamera::Store},
      {"t?", NEWER_SET, &EmuCamera::Query},  // as ":q?"
      {"Q", NEWER_SET, &EmuCamera::Store},
      {"Q?", NEWER_SET, &EmuCamera::Query},  // 4 hex
      {"B", NEWER_SET, &EmuCamera::Store},
      {"B?", NEWER_SET, &EmuCamera::Query},  // 2 hex
      {"j", NEWER_SET, &EmuCamera::Store},
      {"j?", NEWER_SET, &EmuCamera::Query},  // 4 hex
      {"GR", ALL, &EmuCamera::GRegister},    // 2 or 4 hex by the register
      {"GW", ALL, &EmuCamera::GRegister},
      {"ERASEEPCS1", ALL, &EmuCamera::Erase},  // no reply, deaf while erasing
      {"ERASEEPCS2", ALL, &EmuCamera::Erase},
      {"ERASEAPP", ALL, &EmuCamera::Erase},
      {"E", ALL, &EmuCamera::Erase},
  };
  return kTable;
}

// ---- receiving and answering ----

void EmuCamera::Pump(int64_t now) {
  // Runs the commands the parser gives out for the present time, without a new byte arriving.
  // Trace, Mark, Between and InfoText call this first, so that their result includes those
  // commands.
  std::vector<EmuCameraCommand> done;
  parser_.Flush(now, done);
  for (const EmuCameraCommand& cmd : done) Handle(cmd);
}

void EmuCamera::Receive(const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // One time stamp serves the whole call, so its bytes count as having arrived together.
  const int64_t now = clock_->Now();
  EndImageIfSilent(now);
  Pump(now);
  std::vector<EmuCameraCommand> done;
  for (size_t i = 0; i < size; ++i) {
    // Recorded before the byte's fate is decided, so received_ also holds image bytes and bytes
    // dropped while deaf.
    received_.emplace_back(now, data[i]);
    // During an image the bytes bypass both the deaf check and the parser, so a ":" inside the
    // image starts no command.
    if (capturing_) {
      images_.back().bytes.push_back(static_cast<char>(data[i]));
      lastImageByte_ = now;
      continue;
    }
    // Tested for each byte, because a command handled earlier in this loop may have made the
    // camera deaf; the rest of the same call is then dropped.
    if (now < deafUntil_) {
      // Dropped; consecutive deaf bytes share one trace entry.
      if (trace_.empty() || trace_.back().flags != kTraceDeaf || trace_.back().time != now)
        trace_.push_back(EmuCameraTraceEntry{now, "", "", {}, "", kTraceDeaf});
      trace_.back().text.push_back(static_cast<char>(data[i]));
      continue;
    }
    // A ":" may begin an image: the byte after it decides.
    if (colonHeld_) {
      // The held colon outlives the call: a ":" that ends one call and an "e" that begins the next
      // still start an image.
      colonHeld_ = false;
      const char kind = static_cast<char>(data[i]);
      if ((kind == 'e' || kind == 'h') && ImageMayBegin(kind)) {
        images_.push_back(EmuDownloadedImage{kind, std::string(":") + kind, false});
        capturing_ = true;
        lastImageByte_ = now;
        continue;
      }
      // No image after all, so the parser gets the held colon first and then, below, the present
      // byte. Without this the command would reach it without its start.
      done.clear();
      const uint8_t colon = ':';
      parser_.Feed(&colon, 1, now, done);
      for (const EmuCameraCommand& cmd : done) Handle(cmd);
    } else if (data[i] == ':' && (ImageMayBegin('e') || ImageMayBegin('h'))) {
      colonHeld_ = true;
      continue;
    }
    done.clear();
    parser_.Feed(data + i, 1, now, done);
    for (const EmuCameraCommand& cmd : done) Handle(cmd);
  }
}

// These bytes leave only a trace entry: the parser does not see them, received_ does not hold them
// and no reply follows.
void EmuCamera::ReceiveGarbled(const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  trace_.push_back(EmuCameraTraceEntry{
      clock_->Now(), "", std::string(reinterpret_cast<const char*>(data), size), {}, "", kTraceLine});
}

// Takes one command from the parser to the reply queue: check, handler, reply faults, echo, trace,
// schedule. The order matters, because later steps work on the reply the earlier ones left.
void EmuCamera::Handle(const EmuCameraCommand& cmd) {
  EmuCameraTraceEntry entry{cmd.time, cmd.name, cmd.text, cmd.fields, "", 0};
  // Tested before the handler runs, so the command that starts a settling time is not flagged for
  // it, only those that follow.
  if (cmd.time < settlingUntil_) entry.flags |= kTraceSettling;
  if (cmd.status != EmuCameraCommand::OK) {
    // A plain assignment, so a settling flag set above is dropped. A command the parser rejected
    // is traced and gets neither reply nor echo.
    entry.flags = cmd.status == EmuCameraCommand::UNKNOWN ? kTraceUnknown : kTraceMalformed;
    trace_.push_back(std::move(entry));
    return;
  }
  if (cmd.badCheck) entry.flags |= kTraceBadCheck;
  const Behaviour* behaviour = nullptr;
  for (const Behaviour& b : Behaviours())
    if (cmd.name == b.name) behaviour = &b;
  std::string reply;
  if (behaviour == nullptr || (behaviour->family == REGISTER_SET && !row_.RegisterSet()) ||
      (behaviour->family == NEWER_SET && row_.RegisterSet())) {
    // No handler runs and the command changes nothing, yet an echo fault below still sends its
    // text back.
    entry.flags |= kTraceWrongFamily;
  } else {
    (this->*behaviour->handle)(cmd, reply, entry);
    // Only "S" with bit 21 clear starts the settling time. 0x200064 has the bit set, so it is a
    // pixel-clock word and starts none.
    const bool sensorClock = cmd.name == "S" && !cmd.fields.empty() && (cmd.fields[0] & 0x200000u) == 0;
    if (sensorClock) settlingUntil_ = cmd.time + kSettleClockNs;
    if (cmd.name == "h1" || cmd.name == "h2" || cmd.name == "d") settlingUntil_ = cmd.time + kSettleGeometryNs;
  }
  // Rejected commands are left out, so they use up none of a fault's remaining times.
  if (!(entry.flags & (kTraceWrongFamily | kTraceMalformed))) ApplyReplyFaults(cmd.name, reply);
  if (faults_.echo != EmuCameraFaults::Echo::OFF) {
    std::string echo = cmd.text;
    // Flips bit 5 of the last byte, so an echoed "a" (0x61) comes back as "A" (0x41). The echo is
    // added after the reply faults, so a SHORT length counts reply bytes only.
    if (faults_.echo == EmuCameraFaults::Echo::WRONG_BYTE && !echo.empty()) echo.back() ^= 0x20;
    reply = echo + reply;
  }
  // The handler has already run, so a silent camera still carries out its commands; only the
  // answer is missing, in the trace as well.
  if (faults_.silent) reply.clear();
  entry.reply = reply;
  // Has to come before Schedule, which rewrites the reply in trace_.back() when a reset cuts it.
  trace_.push_back(std::move(entry));
  Schedule(reply, cmd.time);  // a reset that cuts the reply corrects the trace's copy
}

// Applies the faults in list order, each to the result of the one before: EXTRA followed by SHORT
// cuts the lengthened reply. times counts down from a positive value, 0 means used up, and a
// negative value never runs out.
void EmuCamera::ApplyReplyFaults(const std::string& name, std::string& reply) {
  if (name == "z1" && faults_.z1Ack) reply.push_back('\x06');
  for (EmuReplyFault& f : faults_.replies) {
    if (f.times == 0) continue;
    // A fault without a command name hits any command that has a reply. One with a name also
    // applies to an empty reply, so EXTRA can make a command answer that normally says nothing.
    if (f.command.empty() ? reply.empty() : f.command != name) continue;
    switch (f.kind) {
      case EmuReplyFault::SHORT:
        if (reply.size() > f.length) reply.resize(f.length);
        break;
      case EmuReplyFault::REPLACE:
        reply = f.bytes;
        break;
      case EmuReplyFault::EXTRA:
        reply += f.bytes;
        break;
    }
    if (f.times > 0) --f.times;
  }
}

void EmuCamera::Schedule(std::string bytes, int64_t time) {
  if (faults_.silent || bytes.empty()) return;
  bool reset = false;
  // Only a reply longer than the limit triggers the reset, and only once, as the limit is then
  // switched off. With a limit of 2, an 8-character status reply shrinks to two characters and the
  // camera resets; a reply of exactly two passes whole.
  if (faults_.resetAfterBytes >= 0 && bytes.size() > static_cast<size_t>(faults_.resetAfterBytes)) {
    bytes.resize(static_cast<size_t>(faults_.resetAfterBytes));
    faults_.resetAfterBytes = -1;
    reset = true;
    if (!trace_.empty()) trace_.back().reply = bytes;
  }
  // Never earlier than the last byte queued before. This keeps pending_ sorted by due time, which
  // NextDue and TakeDue rely on when they look only at its front.
  const int64_t start = std::max(time + faults_.firstByteDelayMs * kNsPerMs, lastDue_);
  int64_t due = start;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The bytes from index gapAfterByte on all come gapMs later. With 3 and 200, bytes 0 to 2 are
    // due at start and the rest 200 ms after it.
    due = start + ((faults_.gapAfterByte >= 0 && i >= static_cast<size_t>(faults_.gapAfterByte))
                       ? static_cast<int64_t>(faults_.gapMs) * kNsPerMs
                       : 0);
    pending_.emplace_back(due, static_cast<uint8_t>(bytes[i]));
  }
  lastDue_ = due;
  // The deaf time counts from the last byte still sent, or from the command itself when the limit
  // was 0 and nothing is left. The settings change at once in both cases.
  if (reset) ResetCamera(bytes.empty() ? time : due);
}

// Goes back to the stored settings, so changes not kept by "pc" are lost, and drops a
// half-received command. pending_ stays, as it may hold the reply that was cut short. std::max
// keeps a longer deaf time already running.
void EmuCamera::ResetCamera(int64_t time) {
  settings_ = stored_;
  parser_.Reset();
  deafUntil_ = std::max(deafUntil_, time + static_cast<int64_t>(row_.busyMs) * kNsPerMs);
}

// Deaf for the row's busy time, like a reset but without touching settings_; Housekeeping has
// already set those as the command asks.
void EmuCamera::Busy(int64_t time) {
  parser_.Reset();
  deafUntil_ = std::max(deafUntil_, time + static_cast<int64_t>(row_.busyMs) * kNsPerMs);
}

// The due time of the front byte, which is the earliest. It may already lie in the past; an empty
// queue gives nullopt.
std::optional<int64_t> EmuCamera::NextDue() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pending_.empty()) return std::nullopt;
  return pending_.front().first;
}

// Appends to out without clearing it and stops at max or at the first byte not yet due. The bytes
// behind that one cannot be due earlier.
size_t EmuCamera::TakeDue(std::string& out, size_t max) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t now = clock_->Now();
  size_t taken = 0;
  while (taken < max && !pending_.empty() && pending_.front().first <= now) {
    out.push_back(static_cast<char>(pending_.front().second));
    pending_.pop_front();
    ++taken;
  }
  return taken;
}

// Empties the queue whether or not the bytes are due, and leaves the waiting to the caller.
// lastDue_ stays, so later replies are still placed behind the bytes taken here.
std::vector<std::pair<int64_t, uint8_t>> EmuCamera::TakeScheduled() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<int64_t, uint8_t>> out(pending_.begin(), pending_.end());
  pending_.clear();
  return out;
}

size_t EmuCamera::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size();
}

std::string EmuCamera::ScheduledBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  for (const auto& entry : pending_) out.push_back(static_cast<char>(entry.second));
  return out;
}

// ---- handlers ----

void EmuCamera::Version(const EmuCameraCommand&, std::string& reply, EmuCameraTraceEntry&) { reply = VersionReply(); }

void EmuCamera::Extended(const EmuCameraCommand&, std::string& reply, EmuCameraTraceEntry&) { reply = row_.extended; }

void EmuCamera::Nothing(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&) {}

void EmuCamera::Close(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&) { ++closeCount_; }

void EmuCamera::Temperature(const EmuCameraCommand&, std::string& reply, EmuCameraTraceEntry&) {
  // 3850 gives "38.50 C" and 705 gives " 7.05 C", seven characters in both cases.
  char text[16];
  const int t = row_.temperatureCentiC;
  std::snprintf(text, sizeof text, "%2d.%02d C", t / 100, t % 100);
  reply = text;
}

void EmuCamera::ReadName(const EmuCameraCommand&, std::string& reply, EmuCameraTraceEntry&) {
  reply.assign(settings_.nameBlock.begin(), settings_.nameBlock.end());
}

void EmuCamera::WriteName(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry&) {
  // Copies without a length check, so the parser must not deliver more data than nameBlock holds.
  std::copy(cmd.data.begin(), cmd.data.end(), settings_.nameBlock.begin());
}

// Serves the commands that only set a value. None of them replies; the host reads the values back
// through Query or the working set.
void EmuCamera::Store(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry&) {
  const std::string& n = cmd.name;
  // Commands without a parameter, such as "pR30", have no fields, so the first one must not be
  // read blindly.
  const uint32_t v = cmd.fields.empty() ? 0 : cmd.fields[0];
  EmuCameraSettings& s = settings_;
  if (n == "?paw") s.portA = v;
  if (n == "?s") {
    s.sdWriting = true;
    // GRegister measures from here when the writing is set to end after some time.
    sdStart_ = cmd.time;
  }
  // Shifts bind tighter than "&": 0x123456 is split into 12, 34 and 56, and "?f?" joins them again
  // in that order.
  if (n == "?f") s.sensorParams = {v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF};
  if (n == "k") s.k = v;
  if (n == "l") s.l = v;
  if (n == "x") s.powerOnRecording = v;
  if (n == "on") s.slopeCount = v;
  if (n == "od") s.slopeValue = v;
  if (n == "pR30") s.profile = 0x30;
  if (n == "pr") s.profile = v;
  if (n == "q") s.frameRate = v;
  if (n == "t") s.exposure = v;
  if (n == "Q") s.gain = v;
  if (n == "B") s.black = v;
  if (n == "j") s.burst = v;
}

// Formats values in the fixed widths the replies have, with blanks behind where a reply is longer
// than its digits. A frame rate of 500 is 0x1F4, so "q?" answers "0001F4" and ten blanks.
void EmuCamera::Query(const EmuCameraCommand& cmd, std::string& reply, EmuCameraTraceEntry& entry) {
  const std::string& n = cmd.name;
  const EmuCameraSettings& s = settings_;
  if (n == "?par") reply = Hex(s.portA, 2);
  if (n == "?f?") reply = Hex(s.sensorParams[0], 2) + Hex(s.sensorParams[1], 2) + Hex(s.sensorParams[2], 2);
  if (n == "x?") reply = Hex(s.powerOnRecording, 2);
  if (n == "on?") reply = Hex(s.slopeCount, 1);
  if (n == "od?") reply = Padded(Hex(s.slopeValue, 2), 8);
  if (n == "q?") reply = Padded(Hex(s.frameRate, 6), 16);
  if (n == "t?") reply = Padded(Hex(s.exposure, 6), 16);
  if (n == "Q?") reply = Hex(s.gain, 4);
  if (n == "B?") reply = Hex(s.black, 2);
  if (n == "j?") reply = Hex(s.burst, 4);
  if (n == "L") reply = Hex(s.reg[9] & 0xFF, 2);
  if (n == "h?") reply = Padded(std::string(1, static_cast<char>('0' + s.geometryMode)), 16);
  // Four values of three digits and three blanks make 15 characters, filled to 16: width 0x400 and
  // height 0x300 at the origin read "000 000 400 300 ".
  if (n == "d?")
    reply = Padded(Hex(s.left, 3) + " " + Hex(s.top, 3) + " " + Hex(s.width, 3) + " " + Hex(s.height, 3), 16);
  if (n == "a?") {
    const uint32_t index = cmd.fields[0];
    // Amplifier numbers run from 1 to 8, which are also the indices used in amp. Any other number
    // gets no reply, and the malformed flag keeps Handle from applying reply faults to it.
    if (index < 1 || index > 8) {
      entry.flags |= kTraceMalformed;
      return;
    }
    reply = Hex(s.amp[index], 2);
  }
  if (n == "me?") {
    uint32_t status = 0;
    // Each poll uses up one busy answer: with 2 set, the host reads 00000038 twice and then
    // 00000000.
    if (faults_.meBusyPolls > 0) {
      --faults_.meBusyPolls;
      status = 0x38;
    }
    reply = Hex(status, 8);
  }
}

// "fc" and "c" change only the working settings; stored_ changes only with "pc". A "c" after "fc"
// therefore brings back the stored values unless "pc" came between. "pfx" changes nothing, but
// makes the camera busy like the others.
void EmuCamera::Housekeeping(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry&) {
  if (cmd.name == "pc") Keep(settings_);
  if (cmd.name == "fc") settings_ = row_.powerUp;
  if (cmd.name == "c") settings_ = stored_;
  Busy(cmd.time);
}

void EmuCamera::Register(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry&) {
  const uint32_t index = cmd.fields[0], value = cmd.fields[1];
  settings_.reg[index & 15] = static_cast<uint16_t>(value);
  // The next write to register 8 replaces the value in reg, so words with bit 8 or 9 set are also
  // collected here in the order they came.
  if (index == 8 && (value & 0x300)) settings_.correctionWords.push_back(static_cast<uint16_t>(value));
}

void EmuCamera::Amplifier(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry& entry) {
  const uint32_t index = cmd.fields[0];
  if (index < 1 || index > 8) {
    entry.flags |= kTraceMalformed;
    return;
  }
  settings_.amp[index] = static_cast<uint8_t>(cmd.fields[1]);
}

void EmuCamera::ClockWord(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry&) {
  // "P" sets clock1 and "F" sets clock2; "S" serves both and needs the word itself to tell which
  // is meant.
  const uint32_t v = cmd.fields[0];
  if (cmd.name == "S") {
    // The pixel-clock word carries bit 21; the sensor-clock word does not.
    ((v & 0x200000u) ? settings_.clock1 : settings_.clock2) = v;
  } else {
    (cmd.name == "P" ? settings_.clock1 : settings_.clock2) = v;
  }
}

// Builds the block the host reads back, high bytes first: amplifiers 1 to 8 at 0, the two clocks
// at 8 and 11, registers 1 to 15 at 14 to 43, the memory address word at 44 and eight memory words
// at 48 to 79.
std::vector<uint8_t> EmuCamera::WorkingSet(size_t length) const {
  // At least 80 bytes while building, so that the amplifier writes and all fields fit; the final
  // resize cuts to the asked length. At 76 bytes the last word, r3c, falls away, and beyond 80
  // zeros follow.
  std::vector<uint8_t> block(std::max<size_t>(length, 80), 0);
  for (int n = 1; n <= 8; ++n) block[static_cast<size_t>(n - 1)] = settings_.amp[static_cast<size_t>(n)];
  // Type group 1 reports its clocks as decimal digits: 28375 is sent as 02 83 75, elsewhere as 00
  // 6E D7.
  const bool bcd = row_.TypeGroup1();
  PutBe(block, 8, bcd ? PackedBcd(settings_.clock1) : settings_.clock1, 3);
  PutBe(block, 11, bcd ? PackedBcd(settings_.clock2) : settings_.clock2, 3);
  for (int n = 1; n <= 15; ++n) PutBe(block, static_cast<size_t>(12 + 2 * n), settings_.reg[static_cast<size_t>(n)], 2);
  PutBe(block, 44, memory_.Address(), 4);
  const uint32_t memory[8] = {memory_.BaseWord(0), memory_.BaseWord(1), memory_.BaseWord(2), memory_.BaseWord(3),
                              memory_.Control(),   settings_.r34,       settings_.r38,       settings_.r3c};
  for (int i = 0; i < 8; ++i) PutBe(block, static_cast<size_t>(48 + 4 * i), memory[i], 4);
  block.resize(length);
  return block;
}

void EmuCamera::WorkingSetReply(const EmuCameraCommand&, std::string& reply, EmuCameraTraceEntry&) {
  const std::vector<uint8_t> block = WorkingSet(row_.workingSetLength);
  reply.assign(block.begin(), block.end());
}

void EmuCamera::RawWorkingSet(const EmuCameraCommand&, std::string& reply, EmuCameraTraceEntry&) {
  std::vector<uint8_t> block;
  // Register-set cameras give 128 bytes, which is 256 characters; the others give their sixteen m
  // registers, which is 128. The result is then cut or filled with "0" to rawLength, so a length
  // of 265 adds nine zeros.
  if (row_.RegisterSet()) {
    block = WorkingSet(128);
  } else {
    block.resize(64);
    for (size_t i = 0; i < 16; ++i) PutBe(block, 4 * i, settings_.m[i], 4);
  }
  for (uint8_t b : block) reply += Hex(b, 2);
  reply.resize(row_.rawLength, '0');
}

void EmuCamera::Correction(const EmuCameraCommand& cmd, std::string& reply, EmuCameraTraceEntry&) {
  const std::string& n = cmd.name;
  // Built from a list of characters, because a string literal would end at the leading zero byte.
  // Only bit 0 is reported, although "Dci0" keeps two bits.
  if (n == "Dcs00") reply = std::string{'\0', static_cast<char>(settings_.correctionSwitch & 1)};
  if (n == "Dcr01") {
    // The reply length follows the row and not the loaded table; entries the table lacks are sent
    // as 00.
    for (size_t i = 0; i < row_.columnTableBytes; ++i)
      reply += Hex(i < settings_.columnTable.size() ? settings_.columnTable[i] : 0, 2);
  }
  if (n == "Dfr01")
    for (uint8_t b : settings_.exchange) reply += Hex(b, 2);
  if (n == "Dci0") settings_.correctionSwitch = static_cast<uint8_t>(cmd.fields[0] & 3);
  if (n == "Dcl00") {
    // The table grows when needed but never shrinks here: a shorter block replaces the start and
    // leaves the rest as it was.
    if (settings_.columnTable.size() < cmd.data.size()) settings_.columnTable.resize(cmd.data.size());
    std::copy(cmd.data.begin(), cmd.data.end(), settings_.columnTable.begin());
  }
}

void EmuCamera::MemoryRegister(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry& entry) {
  const uint32_t word = cmd.fields[0];
  if (cmd.name == "R1") {
    // A camera that keeps writing takes the word with its running bit.
    const uint32_t running = faults_.keepWriting ? memory_.Address() & 1u : 0u;
    // With the keep-writing fault a word that clears bit 0 cannot stop a running memory, as the
    // bit is put back before the word is written.
    if (memory_.WriteAddress(word | running, cmd.time)) entry.flags |= kTraceGeometry;
  } else if (cmd.name == "R2") {
    memory_.WriteBase(word);
  } else {
    // The top two bits of an "R3" word choose its target: 0x40000000 goes to r34, 0x80000000 to
    // r38 and 0xC0000000 to r3c. The word is stored with these bits and appears that way in the
    // working set.
    if ((word >> 30) != 0) entry.flags |= kTraceSubRegister;
    switch (word >> 30) {
      case 0:
        memory_.WriteControl(word, cmd.time);
        break;
      case 1:
        settings_.r34 = word;
        break;
      case 2:
        settings_.r38 = word;
        break;
      default:
        settings_.r3c = word;
    }
  }
}

void EmuCamera::Status(const EmuCameraCommand& cmd, std::string& reply, EmuCameraTraceEntry&) {
  const std::string& n = cmd.name;
  uint32_t v = 0;
  if (n == "z1") {
    v = memory_.StatusZ1(cmd.time);
    // Forces the two lowest bits to 01 while the memory is live, so a status ending in 2 reads as
    // ending in 1; the other bits stay.
    if (faults_.liveWriteBusy && memory_.Live()) v = (v & ~3u) | 1u;
  }
  // The fault reports the row's memory size value instead of the pointer; "z4" below does the same
  // for the write pointer.
  if (n == "z2") v = faults_.z2High ? row_.memoryUnits : memory_.WriteBasePointer();
  if (n == "z3") v = memory_.ReadAddress();
  if (n == "z4") v = faults_.z4High ? row_.memoryUnits : memory_.WritePointer(cmd.time);
  if (n == "z6") v = memory_.TrailerWord(cmd.time);
  reply = Hex(v, 8);
}

void EmuCamera::InfoWrite(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry&) {
  // The digit in the name is the index. The behaviour table lists only "i0" to "i3", which keeps
  // it in range; a new name there needs room in info.
  memory_.info[cmd.name[1] - '0'] = cmd.data;
}

void EmuCamera::InfoRead(const EmuCameraCommand& cmd, std::string& reply, EmuCameraTraceEntry&) {
  // Only the reply is filled or cut to 16 characters; info keeps the text as written, and InfoText
  // returns it that way.
  reply = Padded(memory_.info[cmd.name[1] - '0'], 16);
}

// Addresses 0 and 1 hold the low and high half of the 64-bit time-stamp count: 0x100000002 reads
// as 2 and 1. The host fetches them with separate commands, each with its own time, so the count
// may move on in between. Other addresses read as 0.
uint32_t EmuCamera::MemoryWord(uint32_t address, int64_t now) {
  const uint64_t count = memory_.TimeStampCount64(now);
  if (address == 0) return static_cast<uint32_t>(count);
  if (address == 1) return static_cast<uint32_t>(count >> 32);
  return 0;
}

void EmuCamera::MemoryWordCommand(const EmuCameraCommand& cmd, std::string& reply, EmuCameraTraceEntry&) {
  if (cmd.name == "md")
    memory_.memoryWordAddress = cmd.fields[0];
  else
    reply = Hex(MemoryWord(memory_.memoryWordAddress, cmd.time), 8);
}

void EmuCamera::NewerRegister(const EmuCameraCommand& cmd, std::string& reply, EmuCameraTraceEntry&) {
  // The mask keeps the index within the sixteen registers; 16 reaches register 0 again.
  const uint32_t index = cmd.fields[0] & 15;
  if (cmd.name == "m")
    settings_.m[index] = cmd.fields[1];
  else
    reply = Hex(settings_.m[index], 8);
}

void EmuCamera::Geometry(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry&) {
  // "d" sets mode 0. The mode also decides later whether WriteCardImage marks the recording as
  // compressed.
  settings_.geometryMode = cmd.name == "h1" ? 1 : cmd.name == "h2" ? 2 : 0;
  settings_.left = cmd.fields[0];
  settings_.top = cmd.fields[1];
  settings_.width = cmd.fields[2];
  settings_.height = cmd.fields[3];
}

void EmuCamera::GRegister(const EmuCameraCommand& cmd, std::string& reply, EmuCameraTraceEntry& entry) {
  const uint32_t address = cmd.fields[0];
  if (cmd.name == "GW") {
    // A write to this address ends the SD writing and is not stored as a register value.
    if (address == 0x0D28)
      settings_.sdWriting = false;
    else
      settings_.gRegisters[address] = cmd.fields[1];
    return;
  }
  // The register decides how many hex digits the reply has. One without a width gets no reply and
  // is traced as malformed.
  const int width = EmuCameraParser::GRegisterWidth(address);
  if (width <= 0) {
    entry.flags |= kTraceMalformed;
    return;
  }
  // SD writing set to take a while ends by itself.
  if (address == 0x07B8 && settings_.sdWriting && sdWriteMs_ > 0 &&
      cmd.time - sdStart_ >= static_cast<int64_t>(sdWriteMs_) * kNsPerMs) {
    // No timer runs: the writing ends when the host reads 0x07B8 after the set time, and that same
    // read already answers 0. Clearing the flag also ensures one card image per writing. With a
    // time of 0 the writing lasts until the host ends it.
    settings_.sdWriting = false;
    WriteCardImage(cmd.time);
  }
  const uint32_t value = address == 0x07B8 ? (settings_.sdWriting ? 1u : 0u) : settings_.gRegisters[address];
  reply = Hex(value, width);
}

// ---- video ----

std::vector<uint8_t> EmuCamera::VideoFrame(uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.VideoFrame(size, clock_->Now(), faults_.frame0CounterChanges);
}

uint32_t EmuCamera::VideoLineLength() {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.VideoLineLength(clock_->Now());
}

std::vector<uint8_t> EmuCamera::Bytes(uint32_t address, uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.Bytes(address, size, clock_->Now(), 0);
}

// ---- knobs ----

void EmuCamera::SetFaults(const EmuCameraFaults& faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = faults;
  // memory_ keeps its own copy of the trigger frame, so both have to be set together.
  memory_.SetTriggerAtFrame(faults.triggerAtFrame);
}

EmuCameraFaults EmuCamera::Faults() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_;
}

void EmuCamera::SetSdWritingTime(uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  sdWriteMs_ = ms;
}

void EmuCamera::SetSdCardFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  sdFolder_ = folder;
}

bool EmuCamera::SetStoreFile(const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  storeFile_ = path;
  // A file that does not exist yet is no error: the camera keeps its power-up settings, and the
  // first "pc" creates the file.
  if (!std::ifstream(path)) return true;
  if (!EmuCameraStore::Load(path, stored_, error)) return false;
  // The camera powers up with what was stored. This happens only after a successful load.
  settings_ = stored_;
  return true;
}

// Runs inside a command that has no reply, so a failed save can only be printed. stored_ is
// updated even then and serves resets in this run.
void EmuCamera::Keep(const EmuCameraSettings& settings) {
  stored_ = settings;
  std::string error;
  if (!storeFile_.empty() && !EmuCameraStore::Save(storeFile_, stored_, &error))
    std::fprintf(stderr, "emulated camera: %s\n", error.c_str());
}

// Writes the recording as two files: frames.raw with the frames of all sequences back to back, and
// card.ini describing them. Without a folder or a recording nothing is written.
void EmuCamera::WriteCardImage(int64_t now) {
  if (sdFolder_.empty()) return;
  const EmuCameraMemory::Copy copy = memory_.RecordingCopy(now);
  if (!copy.exists) return;
  std::ofstream frames(sdFolder_ + "/frames.raw", std::ios::binary | std::ios::trunc);
  std::ostringstream ini;
  const bool compressed = settings_.geometryMode != 0;
  ini << "[Card]\r\n"
      << "KestraType=Emulated Kestra" << row_.type << "\r\n"
      << "FrameWidth=" << copy.lineLength << "\r\n"
      << "FrameHeight=" << copy.lines << "\r\n"
      << "FrameRate=" << copy.fps << "\r\n"
      << "IrigBEnabled=0\r\n"
      << "AbsoluteTimerBasis_us=" << row_.timerBasisUs << "\r\n"
      << "CompressionMode=" << (compressed ? 1 : 0) << "\r\n"
      << "Gain=" << settings_.gain << "\r\n"
      << "ColorMode=0\r\n"
      << "NumberofSequences=" << copy.sequences.size() << "\r\n";
  // Frames in the sequences already written. TriggerFrame counts through the whole file: with 100
  // frames in the first sequence, a trigger index of 5 in the second gives 105. An index of 0
  // means no trigger and stays 0.
  uint32_t before = 0;
  for (size_t s = 0; s < copy.sequences.size(); ++s) {
    const EmuCameraMemory::CopiedSequence& seq = copy.sequences[s];
    ini << "[Sequence" << s << "]\r\n"
        << "Frames=" << seq.addresses.size() << "\r\n"
        << "RefTime=" << seq.triggerTimeUs << "\r\n"
        << "TriggerFrame=" << (seq.triggerIndex ? before + seq.triggerIndex : 0) << "\r\n";
    for (uint32_t address : seq.addresses) {
      const std::vector<uint8_t> bytes = memory_.Bytes(address, copy.frameBytes, now, 0);
      frames.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    before += static_cast<uint32_t>(seq.addresses.size());
  }
  std::ofstream(sdFolder_ + "/card.ini", std::ios::binary | std::ios::trunc) << ini.str();
}

void EmuCamera::SetColumnTable(const std::vector<uint8_t>& table) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.columnTable = table;
}

void EmuCamera::SetPicture(const EmuPictureKnobs& knobs) {
  std::lock_guard<std::mutex> lock(mutex_);
  memory_.picture = knobs;
}

// Makes the camera drop incoming bytes for ms milliseconds from now, along with any command half
// received. A longer deaf time already running is kept.
void EmuCamera::BeDeaf(uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t now = clock_->Now();
  parser_.Reset();
  deafUntil_ = std::max(deafUntil_, now + static_cast<int64_t>(ms) * kNsPerMs);
}

void EmuCamera::Trigger() {
  std::lock_guard<std::mutex> lock(mutex_);
  memory_.Trigger(clock_->Now());
}

void EmuCamera::StartRecordingAtConnect() {
  std::lock_guard<std::mutex> lock(mutex_);
  memory_.StartRunning(clock_->Now());
}

void EmuCamera::StartLiveAtConnect() {
  std::lock_guard<std::mutex> lock(mutex_);
  memory_.StartLive(clock_->Now());
}

void EmuCamera::StartScriptedRecording(const EmuRecordingScript& script) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept in faults_ as well, because ApplyFault writes a copy of the faults back through SetFaults
  // and would otherwise set memory_ to the old trigger frame.
  faults_.triggerAtFrame = script.triggerAtFrame;
  memory_.SetTriggerAtFrame(script.triggerAtFrame);
  memory_.StartScripted(script.lineLength, script.lines, script.sequences, script.ringFrames, script.trailer,
                        clock_->Now());
}

void EmuCamera::SetInfoText(int index, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  memory_.info[index & 3] = text;
}

std::string EmuCamera::FaultHelp() {
  return "silent | short=CMD:N | replace=CMD:TEXT | extra=CMD:TEXT | z1-ack | echo | echo-wrong | deaf=MS |\n"
         "me-busy=N | reset-after=K | first-delay=MS | gap=I:MS | z2-high | z4-high | frame0-counter |\n"
         "trigger-at=N | recording-at-connect | live-at-connect | info=I:TEXT | lib-result=CODE | lib-zero-count | "
         "live-busy |\n"
         "keep-writing";
}

// Takes KEY or KEY=VALUE and splits the value at its first ":", so "replace=z1:ab" gives the
// command "z1" and the text "ab". Faults add to those already set. mutex_ must not be held here,
// since the methods called below lock it themselves.
bool EmuCamera::ApplyFault(const std::string& text, std::string* error) {
  const size_t eq = text.find('=');
  const std::string key = text.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : text.substr(eq + 1);
  const size_t colon = value.find(':');
  const std::string first = value.substr(0, colon);
  const std::string second = colon == std::string::npos ? "" : value.substr(colon + 1);
  EmuCameraFaults f = Faults();
  uint32_t n = 0, m = 0;
  bool ok = true;
  if (key == "silent") {
    f.silent = true;
  } else if (key == "short" && ParseUnsigned(second, n)) {
    // The -1 keeps the fault active without end. An empty command name is allowed: "short=:3" cuts
    // any reply longer than three bytes.
    f.replies.push_back({EmuReplyFault::SHORT, first, n, "", -1});
  } else if ((key == "replace" || key == "extra") && colon != std::string::npos) {
    f.replies.push_back({key == "replace" ? EmuReplyFault::REPLACE : EmuReplyFault::EXTRA, first, 0, second, -1});
  } else if (key == "z1-ack") {
    f.z1Ack = true;
  } else if (key == "echo") {
    f.echo = EmuCameraFaults::Echo::VERBATIM;
  } else if (key == "echo-wrong") {
    f.echo = EmuCameraFaults::Echo::WRONG_BYTE;
  } else if (key == "deaf" && ParseUnsigned(value, n)) {
    // Acts at once and sets nothing in f, as do the two at-connect keys and "info".
    BeDeaf(n);
  } else if (key == "me-busy" && ParseUnsigned(value, n)) {
    f.meBusyPolls = n;
  } else if (key == "reset-after" && ParseUnsigned(value, n)) {
    f.resetAfterBytes = static_cast<int>(n);
  } else if (key == "first-delay" && ParseUnsigned(value, n)) {
    f.firstByteDelayMs = n;
  } else if (key == "gap" && ParseUnsigned(first, n) && ParseUnsigned(second, m)) {
    f.gapAfterByte = static_cast<int>(n);
    f.gapMs = m;
  } else if (key == "z2-high") {
    f.z2High = true;
  } else if (key == "z4-high") {
    f.z4High = true;
  } else if (key == "frame0-counter") {
    f.frame0CounterChanges = true;
  } else if (key == "trigger-at" && ParseUnsigned(value, n)) {
    f.triggerAtFrame = n;
  } else if (key == "recording-at-connect") {
    StartRecordingAtConnect();
  } else if (key == "live-at-connect") {
    StartLiveAtConnect();
  } else if (key == "info" && ParseUnsigned(first, n) && n <= 3 && colon != std::string::npos) {
    SetInfoText(static_cast<int>(n), second);
  } else if (key == "lib-result" && !value.empty()) {
    f.libraryReadResult = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 0));
  } else if (key == "lib-zero-count") {
    f.libraryZeroCount = true;
  } else if (key == "live-busy") {
    f.liveWriteBusy = true;
  } else if (key == "keep-writing") {
    f.keepWriting = true;
  } else {
    // A known key with a missing or unreadable number also ends here, because the parsing is part
    // of its condition.
    ok = false;
  }
  if (!ok) {
    if (error) *error = "unknown fault \"" + text + "\"; faults: " + FaultHelp();
    return false;
  }
  SetFaults(f);
  return true;
}

// ---- what happened ----

std::vector<EmuCameraTraceEntry> EmuCamera::Trace() {
  std::lock_guard<std::mutex> lock(mutex_);
  Pump(clock_->Now());
  return trace_;
}

void EmuCamera::ClearTrace() {
  std::lock_guard<std::mutex> lock(mutex_);
  trace_.clear();
}

EmuCameraMark EmuCamera::Mark() {
  std::lock_guard<std::mutex> lock(mutex_);
  Pump(clock_->Now());
  // The position in the trace together with the time. ClearTrace starts the positions again at 0,
  // so marks taken before it no longer fit.
  return EmuCameraMark{trace_.size(), clock_->Now()};
}

std::vector<EmuCameraTraceStep> EmuCamera::Between(const EmuCameraMark& from, const EmuCameraMark& to) {
  std::lock_guard<std::mutex> lock(mutex_);
  Pump(clock_->Now());
  std::vector<EmuCameraTraceStep> steps;
  int64_t before = from.time;
  // Takes entries from the first mark up to, but not including, the second. A step's interval
  // counts from the entry before it, the first from the mark: with a mark at 100 and commands at
  // 130 and 180, the intervals are 30 and 50.
  for (size_t i = from.index; i < to.index && i < trace_.size(); ++i) {
    const EmuCameraTraceEntry& e = trace_[i];
    steps.push_back(EmuCameraTraceStep{e.text, e.command, e.time - before, e.time, e.flags, e.reply});
    before = e.time;
  }
  return steps;
}

// Mark has released the lock by the time Between takes it, so the two do not block each other.
std::vector<EmuCameraTraceStep> EmuCamera::Since(const EmuCameraMark& from) { return Between(from, Mark()); }

std::vector<std::string> EmuCamera::Texts(const std::vector<EmuCameraTraceStep>& steps) {
  std::vector<std::string> texts;
  for (const EmuCameraTraceStep& step : steps) texts.push_back(step.text);
  return texts;
}

// A copy, safe to read while commands go on. It runs no Pump, so a command the parser has yet to
// give out is not reflected.
EmuCameraSettings EmuCamera::Settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

EmuCameraSettings EmuCamera::StoredSettings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stored_;
}

std::string EmuCamera::InfoText(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  Pump(clock_->Now());
  return memory_.info[index & 3];
}

int EmuCamera::CloseCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closeCount_;
}

uint32_t EmuCamera::StatusZ1() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The memory's own status, without the change that the live-busy fault makes to the "z1" reply.
  return memory_.StatusZ1(clock_->Now());
}

uint64_t EmuCamera::FramesWritten() {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.FramesWritten(clock_->Now());
}

int EmuCamera::CurrentSequence() {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.CurrentSequence(clock_->Now());
}

bool EmuCamera::IsRecording() {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.IsRecording(clock_->Now());
}

uint32_t EmuCamera::MemoryAddressWord() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.Address();
}

uint32_t EmuCamera::BaseWord(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.BaseWord(index);
}

uint32_t EmuCamera::ControlWord() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.Control();
}

}  // namespace nvi
