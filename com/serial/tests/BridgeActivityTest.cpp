// What a teardown learns of a bridge thread: it waits until the thread is out
// of its port operation, however long the operation takes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "BridgeActivity.h"
#include "QvThread.h"

namespace {

// Stands for the bridge thread object; never started.
class IdleThread : public QvThread {
 protected:
  uint32_t Run() override { return 0; }
};

TEST(BridgeActivity, TheTeardownWaitsForAPortOperationLongerThanAnyFixedBound) {
  IdleThread owner;
  BridgeActivity activity(owner);
  std::atomic<bool> inside{false}, release{false}, finishing{false};
  std::thread bridge([&] {
    BridgeActivity::SetCurrent(&activity);
    {
      BridgeActivity::Busy busy;
      inside = true;
      // A port operation that nothing cuts short (an exchange through the
      // driver with a silent device lasts up to three answer time-outs).
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      finishing = true;
    }
    BridgeActivity::SetCurrent(nullptr);
  });
  while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::atomic<bool> returned{false}, busyAtReturn{true};
  std::thread teardown([&] {
    activity.WaitIdle();
    busyAtReturn = !finishing;
    returned = true;
  });
  // Longer than three one-second time-outs: the wait has not given up.
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));
  EXPECT_FALSE(returned);
  release = true;
  bridge.join();
  teardown.join();
  EXPECT_FALSE(busyAtReturn);
}

TEST(BridgeActivity, OnlyTheBridgeThreadsOwnOperationsCountAndAPauseLiftsTheMark) {
  IdleThread owner;
  BridgeActivity activity(owner);
  {
    BridgeActivity::Busy notABridgeThread;  // no activity on this thread
    EXPECT_FALSE(notABridgeThread.Stopping());
    activity.WaitIdle();  // returns at once
  }
  std::atomic<bool> paused{false}, resume{false}, done{false};
  std::thread bridge([&] {
    BridgeActivity::SetCurrent(&activity);
    BridgeActivity::Busy busy;
    {
      BridgeActivity::Pause pause;  // waits for something the teardown holds
      paused = true;
      while (!resume) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
    BridgeActivity::SetCurrent(nullptr);
  });
  while (!paused) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  activity.WaitIdle();  // returns during the pause
  EXPECT_FALSE(done);
  resume = true;
  bridge.join();
}

}  // namespace
