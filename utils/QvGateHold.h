#pragma once

// Holds a QvGate from construction to destruction, so that the gate is left on
// every way out of a scope, exceptions included.

#include "QvGate.h"

class QvGateHold {
 public:
  explicit QvGateHold(QvGate& gate) : m_gate(gate) { m_gate.Enter(); }
  ~QvGateHold() { m_gate.Leave(); }
  QvGateHold(const QvGateHold&) = delete;
  QvGateHold& operator=(const QvGateHold&) = delete;

 private:
  QvGate& m_gate;
};
