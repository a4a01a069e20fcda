#pragma once

// Holds a QvGate for the life of the object (entered on construction, left
// on destruction).

#include "QvGate.h"

class GateHold {
 public:
  explicit GateHold(QvGate& gate) : m_gate(gate) { m_gate.Enter(); }
  ~GateHold() { m_gate.Leave(); }
  GateHold(const GateHold&) = delete;
  GateHold& operator=(const GateHold&) = delete;

 private:
  QvGate& m_gate;
};
