// QvGate: re-entry by its owner, exclusion of other threads; QvGateHold: the
// gate held for a scope.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "QvGate.h"
#include "QvGateHold.h"

namespace {

TEST(Gate, NestedEntryAndHandOver) {
  QvGate gate;
  EXPECT_EQ(gate.GetOwner(), 0u);
  EXPECT_EQ(gate.GetLockCount(), 0u);
  gate.Enter();
  gate.Enter();
  EXPECT_EQ(gate.GetLockCount(), 2u);
  uint32_t me = gate.GetOwner();
  EXPECT_NE(me, 0u);

  std::atomic<bool> entered{false};
  std::thread other([&] {
    gate.Enter();
    entered = true;
    EXPECT_NE(gate.GetOwner(), me);
    gate.Leave();
  });
  gate.Leave();
  EXPECT_EQ(gate.GetLockCount(), 1u);
  EXPECT_EQ(gate.GetOwner(), me);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load());  // still held once
  gate.Leave();
  other.join();
  EXPECT_TRUE(entered.load());
  EXPECT_EQ(gate.GetOwner(), 0u);
  EXPECT_EQ(gate.GetLockCount(), 0u);
}

TEST(Gate, SerialisesCounters) {
  QvGate gate;
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 10000; ++i) {
      gate.Enter();
      gate.Enter();
      ++counter;
      gate.Leave();
      gate.Leave();
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 20000);
}

// A hold enters on construction, nests with its owner's other entries and
// leaves once on every way out of its scope, a throw included.
TEST(GateHold, LeavesOnEveryWayOut) {
  QvGate gate;
  {
    QvGateHold outer(gate);
    EXPECT_EQ(gate.GetLockCount(), 1u);
    EXPECT_NE(gate.GetOwner(), 0u);
    {
      QvGateHold inner(gate);
      EXPECT_EQ(gate.GetLockCount(), 2u);
    }
    EXPECT_EQ(gate.GetLockCount(), 1u);
  }
  EXPECT_EQ(gate.GetLockCount(), 0u);
  EXPECT_EQ(gate.GetOwner(), 0u);

  EXPECT_THROW(
      {
        QvGateHold hold(gate);
        throw std::runtime_error("out");
      },
      std::runtime_error);
  EXPECT_EQ(gate.GetLockCount(), 0u);
  EXPECT_EQ(gate.GetOwner(), 0u);

  // Free again, so another thread gets in at once.
  std::thread other([&] { QvGateHold hold(gate); });
  other.join();
  EXPECT_EQ(gate.GetOwner(), 0u);
}

}  // namespace
