#pragma once

#include "DataCopier.h"
#include "DataReceiverSetting.h"

// Places the payload through a byte-reordering program: a cycle of copy and
// output-moving steps (with one level of loops) run over the wire bytes again
// and again. A packet may start inside any step: its wire offset is turned
// into a position in the program and in the output.
class DataCopierByte : public DataCopier {
 public:
  uint32_t GetWireSize() const override;
  // Validates the setting's program and keeps it when valid.
  bool Accepts(const DataReceiverSetting& setting) override;
  void SetWireEnd(uint32_t wireBytes) override;
  uint32_t ToOutput(uint32_t wireBytes) const override;
  bool Copy(const uint8_t* source, uint32_t length, uint32_t wireOffset) override;

  uint32_t GetSourceBytesPerCycle() const { return m_sourcePerCycle; }
  uint32_t GetOutputAdvancePerCycle() const { return m_outputPerCycle; }

 private:
  struct Step {
    uint8_t op;
    uint32_t count;
  };
  // A position inside the program: the step, how far into it, the loop
  // iterations left and the output position.
  struct Cursor {
    uint32_t step;
    uint32_t consumed;
    uint32_t loopLeft;
    int64_t output;
  };

  static uint32_t SourceOf(const Step& step);
  Cursor Locate(uint32_t wireOffset) const;

  Step m_steps[DataReceiverSetting::MAX_COPY_STEPS] = {};
  uint32_t m_stepCount = 0;
  uint32_t m_loopBegin = 0;  // index of the LOOP_BEGIN step, or m_stepCount without a loop
  uint32_t m_loopEnd = 0;
  uint64_t m_bodySource = 0;
  int64_t m_bodyAdvance = 0;
  uint32_t m_sourcePerCycle = 0;
  uint32_t m_outputPerCycle = 0;
};
