#pragma once

#include "DataCopier.h"

// Copies the payload unchanged: wire and output bytes are the same.
class DataCopierDirect : public DataCopier {
 public:
  uint32_t GetWireSize() const override { return m_expectedOutputSize; }
  bool Accepts(const DataReceiverSetting& setting) override;
  void SetWireEnd(uint32_t wireBytes) override { m_expectedOutputSize = wireBytes; }
  uint32_t ToOutput(uint32_t wireBytes) const override { return wireBytes; }
  bool Copy(const uint8_t* source, uint32_t length, uint32_t wireOffset) override;
};
