#pragma once

#include "QvGate.h"

namespace qv::data {

// Holds a gate for a scope: entered on construction, left on every way out.
class GateHold {
 public:
  explicit GateHold(QvGate& gate) : m_gate(gate) { m_gate.Enter(); }
  ~GateHold() { m_gate.Leave(); }
  GateHold(const GateHold&) = delete;
  GateHold& operator=(const GateHold&) = delete;

 private:
  QvGate& m_gate;
};

}  // namespace qv::data
