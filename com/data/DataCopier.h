#pragma once

#include <cstdint>

struct DataReceiverSetting;

// Places packet payload into a request's image memory. The wire side counts
// the bytes the device sends; the output side the bytes written to memory.
class DataCopier {
 public:
  virtual ~DataCopier() = default;

  void Setup(uint8_t* buffer, uint32_t expectedOutputSize, uint32_t bufferSize, const DataReceiverSetting* setting) {
    m_output = buffer;
    m_expectedOutputSize = expectedOutputSize;
    m_bufferSize = bufferSize;
    m_setting = setting;
  }
  uint32_t GetExpectedOutputSize() const { return m_expectedOutputSize; }
  uint8_t* GetOutput() const { return m_output; }

  virtual uint32_t GetBufferSize() const { return m_bufferSize; }
  // Wire bytes that produce the expected output size.
  virtual uint32_t GetWireSize() const = 0;
  // Whether the setting's copy program suits this copier.
  virtual bool Accepts(const DataReceiverSetting& setting) = 0;
  // Sets the expected output size from a wire byte count.
  virtual void SetWireEnd(uint32_t wireBytes) = 0;
  // Output bytes produced by that many wire bytes.
  virtual uint32_t ToOutput(uint32_t wireBytes) const = 0;
  // Places `length` payload bytes that start at `wireOffset`; true when the
  // output is full.
  virtual bool Copy(const uint8_t* source, uint32_t length, uint32_t wireOffset) = 0;

 protected:
  uint32_t OutputLimit() const { return m_expectedOutputSize < m_bufferSize ? m_expectedOutputSize : m_bufferSize; }

  uint8_t* m_output = nullptr;
  uint32_t m_expectedOutputSize = 0;
  uint32_t m_bufferSize = 0;
  const DataReceiverSetting* m_setting = nullptr;
};
