/*
 * Compares a requested picture with a stored reference, segment by segment. The buffers come
 * first, from NewReference and NewRequest; StoreReference then copies the request and clears the
 * maxima, CompareSequence raises them picture by picture, and Suggest turns them into a threshold
 * and a percentage. Releases judges the present request alone and needs no sequence. Buffers are
 * indexed through At, so one that is too short ends in a fault.
 */
#include "GlintraComparison.h"

#include <algorithm>
#include <cstdlib>

#include "GlintraArithmetic.h"

namespace {

template <typename Buffer>
auto& At(Buffer& buffer, int64_t index) {
  if (index < 0 || index >= int64_t(buffer.size())) throw GlintraFault{glintra::kSubscriptOutOfRange};
  return buffer[size_t(index)];
}

}  // namespace

void GlintraComparison::NewReference(int32_t size) {
  m_reference.assign(size_t(size) + 1, 0);
  m_referenceStored = false;
}

uint8_t* GlintraComparison::NewRequest(int32_t size) {
  m_bufferSize = size;
  m_request.assign(size_t(size) + 1, 0);
  return m_request.data();
}

int32_t GlintraComparison::Difference(int32_t segmentWidth, int32_t k) const {
  int32_t largest = 0;
  for (int32_t j = 0; j < segmentWidth; ++j) {
    const int64_t i = int64_t(k) * segmentWidth + j;
    largest = std::max(largest, std::abs(int32_t(At(m_reference, i)) - int32_t(At(m_request, i))));
  }
  return largest;
}

void GlintraComparison::StoreReference(int32_t segmentWidth) {
  // A reference too short for the request faults here, before it is marked as stored.
  for (int64_t i = 0; i < m_bufferSize; ++i) At(m_reference, i) = At(m_request, i);
  m_referenceStored = true;
  m_computedThreshold = 0;
  m_maxima.assign(size_t(glintra::IntDiv(m_bufferSize, segmentWidth)) + 1, 0);
  m_sequenceCount = 0;
}

void GlintraComparison::CompareSequence(int32_t segmentWidth) {
  const int32_t segments = glintra::IntDiv(m_bufferSize, segmentWidth);
  for (int32_t k = 0; k < segments; ++k) {
    const int32_t d = Difference(segmentWidth, k);
    int16_t& stored = At(m_maxima, k);
    // Byte differences reach 255 at the most, so the cast keeps them.
    if (stored < d) stored = int16_t(d);
  }
  m_sequenceCount = glintra::Long(int64_t(m_sequenceCount) + 1);
}

GlintraComparison::Suggestion GlintraComparison::Suggest(int32_t segmentWidth, int32_t minimumThreshold) const {
  const int32_t segments = glintra::IntDiv(m_bufferSize, segmentWidth);
  double t = 40;
  int32_t c = 0;
  int32_t over = 1;
  if (m_sequenceCount > 0) {
    double sum = 0;
    for (int32_t k = 0; k < segments; ++k) sum += At(m_maxima, k);
    t = glintra::Div(sum, segments);
    for (int32_t k = 0; k < segments; ++k) {
      // Maxima 10, 20 and 60 have the mean 30; one of three reaches it, which gives 33 percent.
      if (At(m_maxima, k) >= t) ++c;
    }
    c = std::max(c, 1);
    over = segments;
  }
  if (t < minimumThreshold) t = minimumThreshold;
  if (t > 255) t = 255;
  return Suggestion{t, glintra::CLng(glintra::Div(c, over) * 100)};
}

bool GlintraComparison::Releases(int32_t segmentWidth, int32_t threshold, int32_t releasePercent) const {
  if (segmentWidth == 0) throw GlintraFault{glintra::kDivisionByZero};
  // A request that is not a whole number of segments is refused as an overflow.
  if (m_bufferSize % segmentWidth != 0) throw GlintraFault{glintra::kOverflow};
  const int32_t segments = glintra::IntDiv(m_bufferSize, segmentWidth);
  int32_t reached = 0;
  for (int32_t k = 0; k < segments; ++k) {
    if (Difference(segmentWidth, k) >= threshold) ++reached;
  }
  // 50 percent of 8 segments needs 4 that reach the threshold.
  return releasePercent / 100.0 * segments <= reached;
}
