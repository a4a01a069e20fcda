#pragma once

// What the device's port operations know of the COM-port bridge thread that
// calls them: whether it has been asked to stop, and whether it is inside a
// port operation. A teardown of the links waits until the bridge
// threads are outside their port operations before it deletes the links,
// so that a bridge thread never uses a link that is being deleted.

#include <atomic>
#include <cstdint>

#include "QvThread.h"

class BridgeActivity {
 public:
  explicit BridgeActivity(const QvThread& thread) : m_thread(thread) {}
  BridgeActivity(const BridgeActivity&) = delete;
  BridgeActivity& operator=(const BridgeActivity&) = delete;

  // The bridge thread running on the calling thread; null on other threads.
  static BridgeActivity* Current();
  // Called by a bridge thread at the start and the end of its body.
  static void SetCurrent(BridgeActivity* activity);

  bool IsStopping() const { return m_thread.IsStopping(); }
  // Waits until the thread is outside port operations.
  void WaitIdle() const;

  // Marks the calling bridge thread (if any) as inside a port operation for
  // the scope's life; Pause lifts the mark while the operation waits for
  // something the teardown may hold (the device's gate).
  class Busy {
   public:
    Busy() : m_activity(Current()) { Set(true); }
    ~Busy() { Set(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    // The bridge thread has been asked to stop: the operation must not start.
    // (Marked first and asked second, so that a teardown either sees the
    // mark and waits, or the thread sees the request.)
    bool Stopping() const { return m_activity && m_activity->IsStopping(); }

   private:
    void Set(bool busy) {
      if (m_activity) m_activity->m_busy = busy;
    }

    BridgeActivity* m_activity;
  };
  // Inside a Busy scope: lifts the mark for its own life.
  class Pause {
   public:
    Pause() : m_activity(Current()) {
      if (m_activity) m_activity->m_busy = false;
    }
    ~Pause() {
      if (m_activity) m_activity->m_busy = true;
    }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    BridgeActivity* m_activity;
  };

 private:
  const QvThread& m_thread;
  std::atomic<bool> m_busy{false};
};
