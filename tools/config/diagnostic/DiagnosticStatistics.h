#pragma once

// The statistics of a diagnostic run: every received image classified by
// its reception result into the good block (result 0) or the bad block plus
// the error map, its status bits and packet counters added to the block, and
// the image ids skipped between two images; and the report written from
// them. Widget-free; not locked: the run holds its statistics gate around
// every use.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace tavrel {

// What the processing reads of one image's reception record.
struct ReceptionRecord {
  uint32_t status = 0;  // image status word, bits 0-4
  uint32_t imageId = 0;
  uint32_t expectedResend = 0;
  uint32_t ignoredPackets = 0;
  uint32_t lostPackets = 0;
  uint32_t resendRequests = 0;
  uint32_t startPackets = 0;
  uint32_t unexpectedResends = 0;
};

class DiagnosticStatistics {
 public:
  // Twelve counters wrapping modulo 2^32: images, frame overrun, grabber FIFO
  // overrun, image dropped, partial line missing, full line missing, then the
  // six packet counters in the record's order.
  using Block = std::array<uint32_t, 12>;

  // One image with its reception result.
  void Add(uint32_t result, const ReceptionRecord& record);

  const Block& Good() const { return good_; }
  const Block& Bad() const { return bad_; }
  // Non-zero result codes and their counts, in ascending order of code.
  const std::map<uint32_t, uint32_t>& Errors() const { return errors_; }
  const std::deque<uint32_t>& MissedIds() const { return missed_; }

  // The text report: the good block, the bad block, the errors and the
  // missed ids, each line ending in "\n".
  std::string Report() const;

 private:
  Block good_{};
  Block bad_{};
  std::map<uint32_t, uint32_t> errors_;
  std::deque<uint32_t> missed_;
  bool first_ = true;
  uint32_t lastId_ = 0;
};

}  // namespace tavrel
