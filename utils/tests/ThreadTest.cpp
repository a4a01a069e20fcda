// QvThread and QvCurrentThread: start, stop, suspension, priorities, exit.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "QvCurrentThread.h"
#include "QvEvent.h"
#include "QvMutex.h"
#include "QvResultCode.h"
#include "QvThread.h"
#include "ThreadControl.h"

namespace {

// Small thread bodies derived from QvThread are started, stopped, suspended and waited for, and
// the state seen from outside is compared at each stage. StartThread() runs the overridden Run()
// on a new thread, while StopThread() merely asks: the body has to poll IsStopping() and return.
// Waiting on the thread object means waiting for that end. Worker, Sleeper and MutexHolder wait in
// their destructors, because the body still uses their members until it returns. The last tests
// wrap threads that already run in a QvCurrentThread.
QvErrorInfo Stored(const QvErrorInterface& object) {
  QvErrorInfo info;
  object.GetErrorInfo(&info);
  return info;
}

// Stops stepping once the condition holds. A false return means it had still not come up after the
// last step.
template <typename Step, typename Done>
bool Until(Step step, Done done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Runs until stopped, then waits for `leave` before it returns, so that a
// test can look at the stopping state.
class Worker : public QvThread {
 public:
  // With manual reset, a signal given before the body gets to its final wait is not lost.
  Worker() : leave(true, false) {}
  // Both the stop request and the signal are needed: without the first the body stays in its loop,
  // without the second in its final wait, and the wait here would not end.
  ~Worker() override {
    StopThread();
    leave.Signal();
    WaitUntilSignaled();
  }
  uint32_t Run() override {
    while (!IsStopping()) {
      Sleep(1);
    }
    leave.WaitUntilSignaled();
    return 7;
  }
  // Reads the shared control block directly, because GetExitCode() gives a state error even after
  // the thread has ended.
  uint32_t ExitCodeSeen() const { return m_control->exitCode.load(); }
  QvEvent leave;
};

class Thrower : public QvThread {
 public:
  uint32_t Run() override { throw std::runtime_error("body failed"); }
  uint32_t ExitCodeSeen() const { return m_control->exitCode.load(); }
};

class Sleeper : public QvThread {
 public:
  // A suspended body cannot act on the stop request, so it is resumed before the wait for its end.
  ~Sleeper() override {
    StopThread();
    ResumeThread();
    WaitUntilSignaled();
  }
  uint32_t Run() override {
    // The call returns once another thread has resumed this one, so the flag set next proves the
    // resumption.
    suspendResult = SuspendThread();
    resumed = true;
    return 0;
  }
  std::atomic<uint32_t> suspendResult{99};
  std::atomic<bool> resumed{false};
};

class MutexHolder : public QvThread {
 public:
  // Keeps a reference only, so the mutex has to outlive the holder and its thread.
  explicit MutexHolder(QvMutex& m) : mutex(m) {}
  ~MutexHolder() override { WaitUntilSignaled(); }
  // Returns while still owning the mutex, which is how the test gets an abandoned one.
  uint32_t Run() override { return mutex.WaitUntilSignaled(); }
  QvMutex& mutex;
};

TEST(Thread, StartStopAndEnd) {
  Worker worker;
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(worker.GetThreadID(), 0u);
  EXPECT_EQ(worker.StopThread(), QV_RESULT_THREAD_ERROR);
  EXPECT_EQ(Stored(worker).ResultCode, 0u);  // no message of its own

  EXPECT_EQ(worker.StartThread(), 0u);
  EXPECT_TRUE(worker.IsRunning());
  EXPECT_FALSE(worker.IsStopping());
  EXPECT_NE(worker.GetThreadID(), 0u);
  EXPECT_NE(worker.GetThreadID(), QvThread::GetCurrentThreadID());
  EXPECT_EQ(worker.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
  // A refused second start leaves the running thread as it is, so the checks below still apply to
  // the first one.
  EXPECT_EQ(worker.StartThread(), QV_RESULT_THREAD_ERROR);  // still running
  EXPECT_STREQ(Stored(worker).Message, "Cannot start system thread");

  EXPECT_EQ(worker.StopThread(), 0u);
  EXPECT_TRUE(worker.IsStopping());
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(worker.IsStopping());  // until the body returns
  EXPECT_TRUE(worker.IsRunning());
  worker.leave.Signal();
  EXPECT_EQ(worker.WaitUntilSignaled(), 0u);
  EXPECT_EQ(worker.WaitUntilSignaled(0), 0u);  // stays signalled
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_FALSE(worker.IsStopping());
  EXPECT_EQ(worker.GetThreadID(), 0u);
  EXPECT_EQ(worker.ExitCodeSeen(), 7u);
  EXPECT_EQ(worker.StopThread(), QV_RESULT_THREAD_ERROR);

  // Started again once the previous thread has ended.
  worker.leave.Reset();
  // The signal from the first run would otherwise still be set, and the second body would no
  // longer be held after a stop. The destructor ends this run.
  EXPECT_EQ(worker.StartThread(), 0u);
  EXPECT_TRUE(worker.IsRunning());
}

TEST(Thread, ExitCodeTexts) {
  Worker worker;
  EXPECT_EQ(worker.GetExitCode(), QV_RESULT_STATE_ERROR);
  EXPECT_STREQ(Stored(worker).Message, "Thread does not exist!");
  ASSERT_EQ(worker.StartThread(), 0u);
  EXPECT_EQ(worker.GetExitCode(), QV_RESULT_STATE_ERROR);
  EXPECT_STREQ(Stored(worker).Message, "Thread is still running!");
  worker.StopThread();
  worker.leave.Signal();
  worker.WaitUntilSignaled();
  // The state error is returned before, during and after the run; only the message tells the
  // states apart. Once the body has ended, the thread counts as not existing.
  EXPECT_EQ(worker.GetExitCode(), QV_RESULT_STATE_ERROR);
  EXPECT_STREQ(Stored(worker).Message, "Thread does not exist!");
  EXPECT_EQ(Stored(worker).SystemError, 0u);
}

TEST(Thread, ThrowingBodyEndsWithTwentyNine) {
  Thrower thrower;
  EXPECT_EQ(thrower.StartThread(), 0u);
  // An exception that leaves the body is caught outside Run(): the end is signalled as usual, and
  // the failure shows only in the exit code.
  EXPECT_EQ(thrower.WaitUntilSignaled(), 0u);
  EXPECT_FALSE(thrower.IsRunning());
  EXPECT_EQ(thrower.GetThreadID(), 0u);
  EXPECT_EQ(thrower.ExitCodeSeen(), QV_RESULT_THREAD_ERROR);
}

TEST(Thread, SuspendAndResumeWithoutThread) {
  Worker worker;
  // With no thread there is nothing to suspend or resume, and both calls count that as success.
  EXPECT_EQ(worker.SuspendThread(), 0u);
  EXPECT_EQ(worker.ResumeThread(), 0u);
}

TEST(Thread, ResumeOfARunningThreadFails) {
  Worker worker;
  ASSERT_EQ(worker.StartThread(), 0u);
  EXPECT_EQ(worker.ResumeThread(), QV_RESULT_THREAD_ERROR);
  EXPECT_STREQ(Stored(worker).Message, "Cannot resume system thread");
  EXPECT_EQ(worker.SuspendThread(), QV_RESULT_THREAD_ERROR);  // another thread: refused
  EXPECT_STREQ(Stored(worker).Message, "Cannot suspend system thread");
}

TEST(Thread, SelfSuspensionIsResumedByAnother) {
  Sleeper sleeper;
  ASSERT_EQ(sleeper.StartThread(), 0u);
  EXPECT_FALSE(sleeper.resumed.load());
  // A resume that comes before the thread has suspended itself fails and is not remembered, so it
  // is repeated until the body has moved on.
  ASSERT_TRUE(Until([&] { sleeper.ResumeThread(); }, [&] { return sleeper.resumed.load(); }));
  EXPECT_EQ(sleeper.suspendResult.load(), 0u);
  EXPECT_EQ(sleeper.WaitUntilSignaled(2000), 0u);
  EXPECT_EQ(sleeper.ResumeThread(), 0u);  // ended: no thread
}

TEST(Thread, Priorities) {
  Worker worker;
  EXPECT_EQ(worker.GetPriority(), QvThread::PRIORITY_NORMAL);
  // Without a thread the value is only recorded.
  EXPECT_EQ(worker.SetPriority(QvThread::PRIORITY_TIME_CRITICAL), 0u);
  EXPECT_EQ(worker.GetPriority(), QvThread::PRIORITY_TIME_CRITICAL);
  ASSERT_EQ(worker.StartThread(), 0u);
  // The start does not apply the recorded value: the thread runs at normal
  // (where this process may run threads at normal).
  if (getpriority(PRIO_PROCESS, 0) == 0) {
    EXPECT_EQ(getpriority(PRIO_PROCESS, worker.GetThreadID()), 0);
  }

  EXPECT_EQ(worker.SetPriority(QvThread::PRIORITY_BELOW_NORMAL), 0u);
  // On Linux the thread ID addresses a single thread, and a higher nice value means a lower
  // priority: below normal is 5, idle is 19.
  EXPECT_EQ(getpriority(PRIO_PROCESS, worker.GetThreadID()), 5);
  EXPECT_EQ(worker.GetPriority(), QvThread::PRIORITY_BELOW_NORMAL);
  EXPECT_EQ(worker.SetPriority(QvThread::PRIORITY_IDLE), 0u);
  EXPECT_EQ(getpriority(PRIO_PROCESS, worker.GetThreadID()), 19);
  // Raising needs a right the process may lack; it is best effort.
  EXPECT_EQ(worker.SetPriority(QvThread::PRIORITY_HIGHEST), 0u);
  // The requested value is reported even if the system did not grant it.
  EXPECT_EQ(worker.GetPriority(), QvThread::PRIORITY_HIGHEST);

  // 9 is none of the defined priorities. The call fails and the recorded priority stays at the
  // last accepted one.
  EXPECT_EQ(worker.SetPriority(static_cast<QvThread::Priority>(9)), QV_RESULT_THREAD_ERROR);
  EXPECT_STREQ(Stored(worker).Message, "Cannot set the thread priority");
  EXPECT_EQ(worker.GetPriority(), QvThread::PRIORITY_HIGHEST);
}

TEST(Thread, EndOfAThreadInAListWait) {
  QvEvent stop(true, false);
  Thrower thread;  // ends at once
  QvSynchro::Vector objects;
  objects.AddSynchro(stop);
  objects.AddSynchro(thread);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), QV_RESULT_THREAD_ERROR);  // no thread, no handle
  ASSERT_EQ(thread.StartThread(), 0u);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 2000, false), QvSynchro::OBJECT_0 + 1);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), QvSynchro::OBJECT_0 + 1);  // stays signalled
}

TEST(Thread, MutexHeldAtTheEndOfTheBodyIsAbandoned) {
  QvMutex mutex;
  {
    MutexHolder holder(mutex);
    ASSERT_EQ(holder.StartThread(), 0u);
    EXPECT_EQ(holder.WaitUntilSignaled(), 0u);
    // The end of the thread is signalled after its mutexes are abandoned.
    EXPECT_EQ(mutex.WaitUntilSignaled(0), QV_RESULT_THREAD_ERROR);
  }
  // The wait that reported the abandonment also made this thread the owner, so it has to release
  // the mutex.
  EXPECT_EQ(mutex.Release(), 0u);
}

TEST(CurrentThread, WrapsTheCallingThread) {
  // A thread of its own is used because setting the priority changes the calling thread, which
  // would otherwise be the one running the tests.
  std::thread([] {
    setpriority(PRIO_PROCESS, 0, 0);
    if (getpriority(PRIO_PROCESS, 0) != 0) {
      return;  // cannot run at normal priority here
    }
    QvCurrentThread current;
    EXPECT_EQ(current.GetPriority(), QvThread::PRIORITY_NORMAL);
    EXPECT_TRUE(current.IsRunning());
    EXPECT_EQ(current.GetThreadID(), QvThread::GetCurrentThreadID());
    EXPECT_EQ(current.StartThread(), QV_RESULT_NOT_SUPPORTED);
    EXPECT_STREQ(Stored(current).Message, "Cannot start thread of QvCurrentThread");
    EXPECT_EQ(current.StopThread(), QV_RESULT_NOT_SUPPORTED);
    EXPECT_STREQ(Stored(current).Message, "Cannot stop thread of QvCurrentThread");
    EXPECT_EQ(current.Run(), QV_RESULT_NOT_SUPPORTED);
    EXPECT_STREQ(Stored(current).Message, "Cannot use Run() of QvCurrentThread");
    EXPECT_EQ(Stored(current).SystemError, 0u);
    // The object is signalled when its thread ends, so a thread that waits on its own wrapper can
    // only time out.
    EXPECT_EQ(current.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);  // this thread runs
  }).join();
}

TEST(CurrentThread, OthersWaitForItsEndAndResumeIt) {
  // The wrapper is made on the heap because it has to outlive the thread it wraps: the test still
  // waits on it after that thread has ended.
  QvCurrentThread* wrapped = nullptr;
  std::atomic<bool> ready{false}, resumed{false};
  std::thread thread([&] {
    wrapped = new QvCurrentThread;
    // The pointer is written before this atomic flag, so a thread that sees true also sees the
    // finished wrapper.
    ready = true;
    EXPECT_EQ(wrapped->SuspendThread(), 0u);
    resumed = true;
  });
  ASSERT_TRUE(Until([] {}, [&] { return ready.load(); }));
  EXPECT_EQ(wrapped->SuspendThread(), QV_RESULT_THREAD_ERROR);  // not this thread
  ASSERT_TRUE(Until([&] { wrapped->ResumeThread(); }, [&] { return resumed.load(); }));
  EXPECT_EQ(wrapped->WaitUntilSignaled(2000), 0u);  // the thread has ended
  thread.join();
  // Deleted only after the join, since the wrapped thread uses the object until its suspension
  // returns.
  delete wrapped;
}

}  // namespace
