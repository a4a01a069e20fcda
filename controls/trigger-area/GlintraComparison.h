#pragma once

#include <cstdint>
#include <vector>

// The comparison of pictures behind the image-trigger area control: the
// request buffer the host fills with the area's pixels, the reference
// picture kept from it, and per comparison segment (a run of
// `segmentWidth` pixels) the largest difference seen over a sequence of
// pictures. From those maxima it suggests a threshold and a release
// condition, and it tells whether one picture would release the trigger.
// An index beyond a buffer or a zero segment width is a GlintraFault;
// what was stored before it stays. Plain state of one control.
class GlintraComparison {
 public:
  // A suggested threshold (its mean segment maximum, within the minimum
  // and 255) and release condition in percent of the segments.
  struct Suggestion {
    double threshold = 0;
    int32_t percent = 0;
  };

  // A reference of `size` pixels for a new area, not stored.
  void NewReference(int32_t size);
  // A request buffer of `size` pixels (one spare), zeroed, for the host.
  uint8_t* NewRequest(int32_t size);

  // The request becomes the reference; the sequence starts anew.
  void StoreReference(int32_t segmentWidth);
  // The request is one picture of the sequence: each segment's maximum
  // grows to its difference from the reference.
  void CompareSequence(int32_t segmentWidth);
  // The suggestion from the sequence so far: 40 over one segment's share
  // when it held no picture.
  Suggestion Suggest(int32_t segmentWidth, int32_t minimumThreshold) const;
  // Whether the request releases the trigger: its segments that reach
  // `threshold` are at least `releasePercent` of all. The maxima stay.
  bool Releases(int32_t segmentWidth, int32_t threshold, int32_t releasePercent) const;

  void SetComputedThreshold(double threshold) { m_computedThreshold = threshold; }

  bool ReferenceStored() const { return m_referenceStored; }
  const std::vector<uint8_t>& Reference() const { return m_reference; }
  const std::vector<int16_t>& Maxima() const { return m_maxima; }
  int32_t SequenceCount() const { return m_sequenceCount; }
  double ComputedThreshold() const { return m_computedThreshold; }

 private:
  // The largest difference between reference and request over segment k.
  int32_t Difference(int32_t segmentWidth, int32_t k) const;

  std::vector<uint8_t> m_request;
  std::vector<uint8_t> m_reference;
  std::vector<int16_t> m_maxima;
  bool m_referenceStored = false;
  int32_t m_bufferSize = 0;
  int32_t m_sequenceCount = 0;
  double m_computedThreshold = 0;
};
