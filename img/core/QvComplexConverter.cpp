/*
 * Runs two converters back to back through one buffer, for a frame, a line or a single pixel. Each
 * form takes the chain's gate, grows the buffer to what the first step writes or the second reads,
 * whichever is larger, and starts the second step only if the first returned QV_RESULT_OK. The
 * frame form passes the filter to the steps as an argument; the line and pixel forms write it into
 * the steps' own state, so they hold the steps' gates too and clear the filter on the way out.
 */
#include "QvComplexConverter.h"

#include <algorithm>
#include <new>

#include "QvGateHold.h"
#include "QvResultCode.h"

QvComplexConverter::QvComplexConverter(QvPixelConverter* first, QvPixelConverter* second)
    : QvComplexConverter(first, second, true) {}

// Neither pointer may be null, as both are read here to build the base: source type and size come
// from the first converter, destination type and size from the second.
QvComplexConverter::QvComplexConverter(QvPixelConverter* first, QvPixelConverter* second, bool owns)
    : QvPixelConverter(first->GetSourceType(), second->GetDestinationType(), first->GetSourceByteSize(),
                       second->GetDestinationByteSize(),
                       CombineSizes(first->GetPipeliningSize(), second->GetPipeliningSize()),
                       CombineSizes(first->GetLinesPerConvert(), second->GetLinesPerConvert())),
      m_first(first),
      m_second(second),
      m_owns(owns) {}

QvComplexConverter::~QvComplexConverter() {
  if (m_owns) {
    delete m_second;
    delete m_first;
  }
}

uint32_t QvComplexConverter::CombineSizes(uint32_t a, uint32_t b) {
  // A zero yields to the other size (0 and 4 give 4), which also keeps zero out of the remainders
  // below.
  if (a == 0 || b == 0) {
    return std::max(a, b);
  }
  const uint32_t larger = std::max(a, b);
  return larger % a == 0 && larger % b == 0 ? larger : a * b;
}

uint32_t QvComplexConverter::GetSourceByteSize(uint32_t pixelCount) const {
  return m_first->GetSourceByteSize(pixelCount);
}

uint32_t QvComplexConverter::GetDestinationByteSize(uint32_t pixelCount) const {
  return m_second->GetDestinationByteSize(pixelCount);
}

bool QvComplexConverter::Reserve(uint64_t bytes) const {
  if (bytes <= m_capacity) {
    return true;
  }
  // The capacity is stored in 32 bits, so a larger request is refused and the present buffer is
  // kept.
  if (bytes > UINT32_MAX) {
    return false;
  }
  // The old block goes before the new one is requested, so the two never take memory together. Its
  // contents are lost, and the capacity is 0 until the allocation succeeds, so a failure leaves
  // size and pointer in agreement.
  m_buffer.reset();
  m_capacity = 0;
  m_buffer.reset(new (std::nothrow) unsigned char[bytes]);
  if (!m_buffer) {
    return false;
  }
  m_capacity = static_cast<uint32_t>(bytes);
  return true;
}

uint32_t QvComplexConverter::RunStage(const QvPixelConverter& stage, const unsigned char* source, uint32_t sourceWidth,
                                      uint32_t sourceHeight, unsigned char* destination, uint32_t destinationWidth,
                                      uint32_t destinationHeight, uint32_t width, uint32_t height, uint32_t flags,
                                      uint32_t destinationPadding) const {
  if (m_state->filter != nullptr) {
    return stage.Convert(*m_state->filter, source, sourceWidth, sourceHeight, destination, destinationWidth,
                         destinationHeight, width, height, flags, destinationPadding);
  }
  return stage.Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight, width,
                       height, flags, destinationPadding);
}

uint32_t QvComplexConverter::Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                     unsigned char* destination, uint32_t destinationWidth, uint32_t destinationHeight,
                                     uint32_t width, uint32_t height, uint32_t flags,
                                     uint32_t destinationPadding) const {
  QvGateHold hold(GetGate());
  struct Clear {
    ConvertState& state;
    // Declared after the hold, so the filter is dropped on each return while the gate is still
    // held, and a later call cannot pick up this call's pointer.
    ~Clear() { state.filter = nullptr; }
  } clear{*m_state};

  // The buffer holds the whole source frame as the first converter writes it,
  // and never less than the second converter reads from it.
  const uint64_t pixels = uint64_t{sourceWidth} * sourceHeight;
  // The products are formed in 64 bits: 65536 by 65536 pixels would wrap to 0 in 32 bits, and
  // Reserve could not refuse them.
  const uint64_t needed = std::max<uint64_t>(uint64_t{m_first->GetDestinationByteSize()} * pixels,
                                             uint64_t{m_second->GetSourceByteSize(sourceWidth)} * sourceHeight);
  if (!Reserve(needed)) {
    return QV_RESULT_NOT_ENOUGH_MEMORY;
  }
  uint32_t result = RunStage(*m_first, source, sourceWidth, sourceHeight, m_buffer.get(), sourceWidth, sourceHeight,
                             sourceWidth, sourceHeight, flags, 0);
  if (result != QV_RESULT_OK) {
    return result;
  }
  return RunStage(*m_second, m_buffer.get(), sourceWidth, sourceHeight, destination, destinationWidth,
                  destinationHeight, width, height, flags, destinationPadding);
}

namespace {

// Clears the filters handed to the two steps on every way out of a line or
// pixel conversion.
struct StepFiltersClear {
  QvPixelConverter::ConvertState& first;
  QvPixelConverter::ConvertState& second;
  ~StepFiltersClear() {
    first.filter = nullptr;
    second.filter = nullptr;
  }
};

}  // namespace

uint32_t QvComplexConverter::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                     uint32_t pixelCount) const {
  QvGateHold hold(GetGate());
  // One call may cover several lines, so the buffer is sized for all of them; a count of 0 is
  // taken as 1.
  const uint32_t lines = std::max<uint32_t>(GetLinesPerConvert(), 1);
  const uint64_t needed = std::max<uint64_t>(uint64_t{m_first->GetDestinationByteSize()} * pixelCount * lines,
                                             uint64_t{m_second->GetSourceByteSize(pixelCount)} * lines);
  if (!Reserve(needed)) {
    return QV_RESULT_NOT_ENOUGH_MEMORY;
  }
  // The steps' state is overwritten below, and a non-owned step may also be used on its own, so
  // both gates stay held until return.
  QvGateHold holdFirst(m_first->m_gate);
  QvGateHold holdSecond(m_second->m_gate);
  ConvertState& first = *m_first->m_state;
  ConvertState& second = *m_second->m_state;
  const ConvertState& own = *m_state;

  first.sourceLineSize = own.sourceLineSize;
  first.sourceHeight = own.sourceHeight;
  first.destinationHeight = own.destinationHeight;
  // The two sides facing the buffer get line sizes worked out from pixelCount; the outer sides
  // keep the chain's own.
  first.destinationLineSize = m_first->GetDestinationByteSize(pixelCount);
  second.sourceLineSize = m_second->GetSourceByteSize(pixelCount);
  second.sourceHeight = own.sourceHeight;
  second.destinationLineSize = own.destinationLineSize;
  second.destinationHeight = own.destinationHeight;
  // The steps also see the call's flags, line and planes; each reads the
  // chain's filter, or its own default when the chain has none.
  for (ConvertState* step : {&first, &second}) {
    step->flags = own.flags;
    step->currentLine = own.currentLine;
    step->filter = own.filter;
  }
  // Only the second step receives the plane offsets, since it writes the caller's destination
  // while the first writes the buffer.
  std::copy(std::begin(own.planeOffset), std::end(own.planeOffset), std::begin(second.planeOffset));
  // Built after the two holds and so destroyed before them: the filters are cleared while both
  // gates are still held.
  const StepFiltersClear clear{first, second};

  const uint32_t result = m_first->Convert(sourceLine, m_buffer.get(), pixelCount);
  if (result != QV_RESULT_OK) {
    return result;
  }
  return m_second->Convert(m_buffer.get(), destinationLine, pixelCount);
}

uint32_t QvComplexConverter::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  QvGateHold hold(GetGate());
  const uint64_t needed = std::max<uint64_t>(m_first->GetDestinationByteSize(1), m_second->GetSourceByteSize(1));
  if (!Reserve(needed)) {
    return QV_RESULT_NOT_ENOUGH_MEMORY;
  }
  QvGateHold holdFirst(m_first->m_gate);
  QvGateHold holdSecond(m_second->m_gate);
  const StepFiltersClear clear{*m_first->m_state, *m_second->m_state};
  // A null filter is passed on as well, replacing whatever the step's state held before.
  m_first->m_state->filter = m_state->filter;
  m_second->m_state->filter = m_state->filter;
  const uint32_t result = m_first->Convert(sourcePixel, m_buffer.get());
  if (result != QV_RESULT_OK) {
    return result;
  }
  return m_second->Convert(m_buffer.get(), destinationPixel);
}
