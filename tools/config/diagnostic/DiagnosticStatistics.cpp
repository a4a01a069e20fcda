/*
 * Sorts images by reception result into one of two counter blocks, collects the gaps between
 * successive image ids, and turns the totals into text. Add() takes the images one at a time in
 * the order they were received, because the gap search compares each id with the one before it;
 * Report() reads the totals and changes nothing.
 */
#include "DiagnosticStatistics.h"

#include <cstdio>

#include "QvResultCode.h"

namespace tavrel {

namespace {

constexpr uint32_t kWrapId = 65535;

// The block's lines of the report after its head line.
constexpr const char* kKeys[11] = {
    "\t FrameOverrun         : %lu\n", "\t GrabberFIFOOverrun   : %lu\n", "\t ImageDropped         : %lu\n",
    "\t PartialLineMissing   : %lu\n", "\t FullLineMissing      : %lu\n", "\t ExpectedResendCount  : %lu\n",
    "\t IgnoredPacketCount   : %lu\n", "\t LostPacketCount      : %lu\n", "\t ResendRequestCount   : %lu\n",
    "\t StartPacketCount     : %lu\n", "\t UnexpectedResendCount: %lu\n",
};

void Append(std::string& out, const char* format, unsigned long value) {
  char line[128];
  std::snprintf(line, sizeof line, format, value);
  out += line;
}

void AppendBlock(std::string& out, const char* head, const DiagnosticStatistics::Block& block) {
  Append(out, head, block[0]);
  // The head line has used block[0], so key i belongs to counter i + 1.
  for (size_t i = 0; i < 11; ++i) Append(out, kKeys[i], block[i + 1]);
}

}  // namespace

void DiagnosticStatistics::Add(uint32_t result, const ReceptionRecord& record) {
  Block* block = &good_;
  if (result != 0) {
    ++errors_[result];
    block = &bad_;
  }
  Block& b = *block;
  b[0] += 1;
  // Each set status bit raises its own counter: a status of 5 (bits 0 and 2) adds one to b[1] and
  // b[3].
  for (size_t bit = 0; bit < 5; ++bit) b[1 + bit] += (record.status >> bit) & 1u;
  b[6] += record.expectedResend;
  b[7] += record.ignoredPackets;
  b[8] += record.lostPackets;
  b[9] += record.resendRequests;
  b[10] += record.startPackets;
  b[11] += record.unexpectedResends;
  const uint32_t id = record.imageId;
  // After id 5, id 8 records 6 and 7; an equal or lower id records nothing. No gap is taken before
  // the first image, for id 0, or right after id 65535.
  if (!first_ && id != 0 && lastId_ != kWrapId) {
    for (uint64_t missed = static_cast<uint64_t>(lastId_) + 1; missed < id; ++missed) {
      missed_.push_back(static_cast<uint32_t>(missed));
    }
  }
  first_ = false;
  lastId_ = id;
}

std::string DiagnosticStatistics::Report() const {
  std::string out;
  AppendBlock(out, "Good images: %lu\n", good_);
  out += "\n";
  AppendBlock(out, "Bad images: %lu\n", bad_);
  out += "\n";
  if (!errors_.empty()) {
    out += "Encountered errors:\n";
    for (const auto& [code, count] : errors_) {
      const uint32_t c = code;
      out += std::string("\t") + TavrelStatusMessage(c) + ": " + std::to_string(count) + "\n";
    }
  }
  out += "\n";
  if (!missed_.empty()) {
    out += "Missed Image IDs:\n";
    for (uint32_t id : missed_) Append(out, "\t%lu\n", id);
  }
  out += "\n";
  return out;
}

}  // namespace tavrel
