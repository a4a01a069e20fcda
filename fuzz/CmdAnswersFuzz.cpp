// The command link's checks on arbitrary answers: the input is split into
// datagrams (a length byte, then that many bytes), which a link without a
// socket hands to the transaction one by one, for a read of two registers, a
// configuration read and a write.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CmdLink.h"
#include "QvErrorInfo.h"

namespace {

class ScriptedLink : public CmdLink {
 public:
  ScriptedLink(const uint8_t* data, size_t size) {
    size_t i = 0;
    while (i < size) {
      const size_t n = data[i++];
      const size_t take = n < size - i ? n : size - i;
      m_datagrams.emplace_back(data + i, data + i + take);
      i += take;
    }
  }
  uint32_t SetPacketSize(uint32_t) override { return 0; }
  void SetMulticast(const char*, bool) override {}
  void Connect(const QvAdapterID&, const char*) override {}
  void Disconnect() override {}
  void FlushAnswers() override {}
  void Receive(void* buffer, uint32_t& size) override {
    if (m_next >= m_datagrams.size()) {
      size = 0;
      return;
    }
    const std::vector<uint8_t>& d = m_datagrams[m_next++];
    const uint32_t n = d.size() < size ? static_cast<uint32_t>(d.size()) : size;
    if (n) std::memcpy(buffer, d.data(), n);
    size = n;
  }
  void Send(const void*, uint32_t, bool) override {}

 private:
  std::vector<std::vector<uint8_t>> m_datagrams;
  size_t m_next = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int kind = 0; kind < 3; ++kind) {
    ScriptedLink link(data, size);
    try {
      if (kind == 0) {
        uint32_t values[2];
        link.ReadRegisters(0x20, values, 2, size > 0 && (data[0] & 1) ? 0x10000000 : 0);
      } else if (kind == 1) {
        uint16_t words[16];
        link.ReadConfigs(4, words, 16, 0);
      } else {
        link.WriteRegister(0x08, 1440, 0);
      }
    } catch (const QvErrorInfo&) {
    }
  }
  return 0;
}
