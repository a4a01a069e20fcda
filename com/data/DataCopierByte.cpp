/*
 * Checks a copy program and runs it over payload that may start at any wire offset. Accepts has to
 * succeed first, because it stores the steps and the totals per cycle on which the other methods
 * rely. Copy lets Locate turn the offset into a Cursor and executes steps from there until the
 * payload is used up or the output limit stops it. The cursor is local to each call, so packets
 * can be placed in any order. GetWireSize and ToOutput scale by the totals of a cycle instead of
 * walking the steps.
 */
#include "DataCopierByte.h"

#include <algorithm>
#include <cstring>

namespace {

// Every value up to COPY_DWORD counts as a copy, so an opcode added in that range would be taken
// to consume payload.
bool IsCopy(uint8_t op) { return op <= DataReceiverSetting::COPY_DWORD || op == DataReceiverSetting::COPY_REVERSED; }

// Output movement of one step.
int64_t AdvanceOf(uint8_t op, uint32_t count) {
  switch (op) {
    case DataReceiverSetting::COPY_BYTES:
    case DataReceiverSetting::COPY_BYTE:
    case DataReceiverSetting::COPY_WORD:
    case DataReceiverSetting::COPY_DWORD:
    case DataReceiverSetting::OUTPUT_SKIP:
      return count;
    case DataReceiverSetting::COPY_REVERSED:
    case DataReceiverSetting::OUTPUT_BACK:
      return -static_cast<int64_t>(count);
    default:
      return 0;
  }
}

}  // namespace

// Steps that only move the output take no payload and count as 0.
uint32_t DataCopierByte::SourceOf(const Step& step) { return IsCopy(step.op) ? step.count : 0; }

// Works on a local array and fills the members only after the last check, so a refused program
// leaves the earlier one in force.
bool DataCopierByte::Accepts(const DataReceiverSetting& setting) {
  using S = DataReceiverSetting;
  uint32_t count = setting.copyStepCount;
  if (count == 0 || count > S::MAX_COPY_STEPS) return false;
  Step steps[S::MAX_COPY_STEPS];
  // An index equal to count means that no such step has been found.
  uint32_t loopBegin = count, loopEnd = count;
  for (uint32_t i = 0; i < count; ++i) {
    steps[i] = {static_cast<uint8_t>(setting.copySteps[i].opcode & 0xFF), setting.copySteps[i].count};
    const Step& s = steps[i];
    switch (s.op) {
      case S::COPY_BYTES:
      case S::OUTPUT_SKIP:
      case S::COPY_REVERSED:
      case S::OUTPUT_BACK:
        if (s.count < 1) return false;
        break;
      case S::COPY_BYTE:
        if (s.count != 1) return false;
        break;
      case S::COPY_WORD:
        if (s.count != 2) return false;
        break;
      case S::COPY_DWORD:
        if (s.count != 4) return false;
        break;
      case S::LOOP_BEGIN:
        // The second condition refuses any further LOOP_BEGIN, nested or following, so a program
        // has at most one loop.
        if (s.count < 1 || loopBegin != count) return false;
        loopBegin = i;
        break;
      case S::LOOP_END:
        if (s.count != 0 || loopBegin == count || loopEnd != count) return false;
        loopEnd = i;
        break;
      default:
        return false;
    }
  }
  if (loopBegin != count && loopEnd == count) return false;  // loop left open

  // Sums of the loop body, then of the whole expanded program. The steps that
  // move the output back must stay within what the cycle has put out so far,
  // in every iteration of the loop: the lowest point lies in the first
  // iteration when the body advances, else in the last.
  uint64_t bodySource = 0;
  int64_t bodyAdvance = 0;
  for (uint32_t i = loopBegin + 1; loopBegin != count && i < loopEnd; ++i) {
    bodySource += SourceOf(steps[i]);
    bodyAdvance += AdvanceOf(steps[i].op, steps[i].count);
  }
  uint64_t source = 0;
  int64_t advance = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const Step& s = steps[i];
    if (i == loopBegin) {
      // Output position at the start of the worst iteration. Example: the output stands at 4 and a
      // body of copy 2, back 3 runs 3 times. The body advances by -1, so the last iteration starts
      // at 4 - 2 = 2, the copy raises it to 4, and going back 3 is allowed. Starting from 2 it
      // would reach only 2, and the program is refused.
      int64_t lowest = advance + (bodyAdvance < 0 ? (static_cast<int64_t>(s.count) - 1) * bodyAdvance : 0);
      for (uint32_t j = i + 1; j < loopEnd; ++j) {
        const Step& b = steps[j];
        if ((b.op == S::COPY_REVERSED || b.op == S::OUTPUT_BACK) && static_cast<int64_t>(b.count) > lowest) {
          return false;
        }
        lowest += AdvanceOf(b.op, b.count);
      }
      source += bodySource * s.count;
      advance += bodyAdvance * static_cast<int64_t>(s.count);
      // The loop has been counted as a whole; the increment then goes on behind LOOP_END.
      i = loopEnd;
      continue;
    }
    if ((s.op == S::COPY_REVERSED || s.op == S::OUTPUT_BACK) && static_cast<int64_t>(s.count) > advance) return false;
    source += SourceOf(s);
    advance += AdvanceOf(s.op, s.count);
    if (source > UINT32_MAX || advance > static_cast<int64_t>(UINT32_MAX)) return false;
  }
  // A cycle must take source bytes and move the output forward; the bounds
  // keep the conversions between wire and output bytes defined.
  if (source == 0 || source > UINT32_MAX || advance <= 0 || advance > static_cast<int64_t>(UINT32_MAX)) return false;

  std::copy(steps, steps + count, m_steps);
  m_stepCount = count;
  m_loopBegin = loopBegin;
  m_loopEnd = loopEnd;
  m_bodySource = bodySource;
  m_bodyAdvance = bodyAdvance;
  m_sourcePerCycle = static_cast<uint32_t>(source);
  m_outputPerCycle = static_cast<uint32_t>(advance);
  return true;
}

uint32_t DataCopierByte::ToOutput(uint32_t wireBytes) const {
  if (m_sourcePerCycle == 0) return 0;
  // The 64-bit product cannot overflow, and the result is rounded down. With copy 3, skip 1 a
  // cycle takes 3 bytes and advances 4, so 300 wire bytes give 400 and 4 give 5.
  uint64_t out = static_cast<uint64_t>(wireBytes) * m_outputPerCycle / m_sourcePerCycle;
  return static_cast<uint32_t>(std::min<uint64_t>(out, UINT32_MAX));
}

uint32_t DataCopierByte::GetWireSize() const {
  if (m_outputPerCycle == 0) return 0;
  uint64_t wire = static_cast<uint64_t>(m_expectedOutputSize) * m_sourcePerCycle / m_outputPerCycle;
  return static_cast<uint32_t>(std::min<uint64_t>(wire, UINT32_MAX));
}

void DataCopierByte::SetWireEnd(uint32_t wireBytes) { m_expectedOutputSize = ToOutput(wireBytes); }

// Needs an accepted program, since it divides by the source bytes per cycle. With copy 3, skip 1
// and offset 7, two full cycles put the output at 8 and leave 1 byte, so the cursor stands 1 byte
// into the copy at output 9. The walk ends because the rest is smaller than what one cycle takes.
DataCopierByte::Cursor DataCopierByte::Locate(uint32_t wireOffset) const {
  uint32_t cycles = wireOffset / m_sourcePerCycle;
  uint64_t rest = wireOffset % m_sourcePerCycle;
  Cursor c{0, 0, 0, static_cast<int64_t>(cycles) * m_outputPerCycle};
  // Walk the program until the first step that still has source bytes to take.
  for (;;) {
    const Step& s = m_steps[c.step];
    if (s.op == DataReceiverSetting::LOOP_BEGIN) {
      // Jumps over whole iterations by division. If some remain, the rest is less than one body
      // takes, so the walk stops inside the body. A body that takes no payload is passed in full.
      uint64_t skip = m_bodySource ? std::min<uint64_t>(s.count, rest / m_bodySource) : s.count;
      c.output += static_cast<int64_t>(skip) * m_bodyAdvance;
      rest -= skip * m_bodySource;
      if (skip == s.count) {
        c.step = m_loopEnd + 1;
      } else {
        c.loopLeft = s.count - static_cast<uint32_t>(skip);
        c.step++;
      }
      continue;
    }
    if (s.op == DataReceiverSetting::LOOP_END) {
      if (--c.loopLeft > 0) {
        c.step = m_loopBegin + 1;
      } else {
        c.step++;
      }
      continue;
    }
    uint32_t take = SourceOf(s);
    if (take > rest) {
      c.consumed = static_cast<uint32_t>(rest);
      // A reversed copy moves the output down as it takes payload, so a start inside it lies below
      // the step's first position.
      c.output += s.op == DataReceiverSetting::COPY_REVERSED ? -static_cast<int64_t>(rest) : static_cast<int64_t>(rest);
      return c;
    }
    rest -= take;
    c.output += AdvanceOf(s.op, s.count);
    c.step++;
  }
}

// Returns true when the output is full or the program cannot go on within it, and false while more
// payload is wanted.
bool DataCopierByte::Copy(const uint8_t* source, uint32_t length, uint32_t wireOffset) {
  using S = DataReceiverSetting;
  if (m_stepCount == 0) return true;
  const int64_t limit = OutputLimit();
  Cursor c = Locate(wireOffset);
  uint32_t left = length;
  while (left > 0) {
    // A new cycle keeps the output position and resets everything else.
    if (c.step >= m_stepCount) c = Cursor{0, 0, 0, c.output};  // the next cycle
    const Step& s = m_steps[c.step];
    switch (s.op) {
      case S::LOOP_BEGIN:
        c.loopLeft = s.count;
        c.step++;
        continue;
      case S::LOOP_END:
        c.step = --c.loopLeft > 0 ? m_loopBegin + 1 : c.step + 1;
        continue;
      case S::OUTPUT_SKIP:
        if (c.output + s.count > limit) return true;
        c.output += s.count;
        c.step++;
        continue;
      case S::OUTPUT_BACK:
        if (c.output < static_cast<int64_t>(s.count)) return true;
        c.output -= s.count;
        c.step++;
        continue;
      case S::COPY_REVERSED: {
        // The step may have been entered part way or the payload may end within it, so only the
        // smaller remainder is handled.
        uint32_t n = std::min(s.count - c.consumed, left);
        for (uint32_t j = 0; j < n; ++j) {
          if (c.output <= 0 || c.output > limit) return true;
          // The output points one past the next target, hence the decrement first. Skip 2,
          // reversed 2, skip 2 from position 0 writes the first byte to index 1 and the second to
          // index 0, then stands at 2.
          m_output[--c.output] = *source++;
        }
        left -= n;
        c.consumed += n;
        break;
      }
      default: {  // forward copies
        uint32_t n = std::min(s.count - c.consumed, left);
        if (c.output < 0) return true;
        // Equality belongs here too: a piece that ends exactly at the limit fills the output and
        // must report it.
        if (c.output + n >= limit) {
          if (c.output < limit) std::memcpy(m_output + c.output, source, static_cast<size_t>(limit - c.output));
          return true;
        }
        std::memcpy(m_output + c.output, source, n);
        source += n;
        c.output += n;
        left -= n;
        c.consumed += n;
        break;
      }
    }
    // Only copy steps get here; the others continue the loop above. A step cut short by the end of
    // the payload stays unfinished, and the next packet finds its place through its own offset.
    if (c.consumed == s.count) {
      c.consumed = 0;
      c.step++;
    }
  }
  // The last payload need not bring the output to the limit. With copy 3, skip 1 and 400 bytes
  // expected, wire byte 300 ends at output 399, so the wire count has to tell that the image is
  // complete.
  uint32_t wireSize = GetWireSize();
  return wireSize > 0 && static_cast<uint64_t>(wireOffset) + length >= wireSize;
}
