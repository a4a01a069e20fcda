// Events, result events, mutexes, semaphores and waits on lists of them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "QvEvent.h"
#include "QvMutex.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "QvSemaphore.h"

namespace {

// The tests drive waits on events, semaphores, mutexes and lists of them, first from one thread
// and then against a second one. Calls return a result code, and the object keeps an error record
// that Stored() reads, so the record has to be read before the next call on that object. A
// successful wait usually changes what it waited for: it takes an automatic event's signal, a
// semaphore count or ownership of a mutex. The order of calls within a test is therefore part of
// what is tested.
const char* const kNoHandle = "The constructor of object failed or application try to access deleted object";

// A later call on the same object can overwrite its record, even a successful one, so call this
// directly after the operation under test.
QvErrorInfo Stored(const QvErrorInterface& object) {
  QvErrorInfo info;
  object.GetErrorInfo(&info);
  return info;
}

// Repeats `step` until `done` holds (for handing a signal to a thread that
// may not be waiting yet); at most about two seconds.
template <typename Step, typename Done>
bool Until(Step step, Done done) {
  // The condition is asked before the step, so no further signal is given once its effect has been
  // seen.
  for (int i = 0; i < 2000 && !done(); ++i) {
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Asked once more because the last step may have had its effect after the loop's last check.
  return done();
}

TEST(Event, TimeOutThenSuccessClearsTheRecord) {
  QvEvent event(false, false);
  EXPECT_EQ(event.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
  EXPECT_STREQ(Stored(event).Message, "Wait returned because of a time-out");
  EXPECT_EQ(Stored(event).ResultCode, 30u);
  EXPECT_EQ(event.WaitUntilSignaled(15), QV_RESULT_TIMEOUT);

  EXPECT_EQ(event.Signal(), 0u);
  // Success has to reset code, message and system error; otherwise the earlier time-out would
  // still be read as the outcome of this wait.
  EXPECT_EQ(event.WaitUntilSignaled(0), 0u);
  QvErrorInfo info = Stored(event);
  EXPECT_EQ(info.ResultCode, 0u);
  EXPECT_STREQ(info.Message, "");
  EXPECT_EQ(info.SystemError, 0u);
}

TEST(Event, AutomaticResetIsConsumedManualResetStays) {
  // The first argument chooses manual reset, the second the initial state: this event starts
  // signalled and loses its signal to the first wait.
  QvEvent automatic(false, true);
  EXPECT_EQ(automatic.WaitUntilSignaled(0), 0u);
  EXPECT_EQ(automatic.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);

  QvEvent manual(true, true);
  EXPECT_EQ(manual.WaitUntilSignaled(0), 0u);
  EXPECT_EQ(manual.WaitUntilSignaled(), 0u);
  EXPECT_EQ(manual.Reset(), 0u);
  EXPECT_EQ(manual.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
}

TEST(Event, IsSignaledKeepsTheSignal) {
  QvEvent event(false, true);
  EXPECT_TRUE(event.IsSignaled());
  EXPECT_TRUE(event.IsSignaled());
  EXPECT_EQ(event.WaitUntilSignaled(0), 0u);
  // The wait above took the signal and cleared the record. A false answer then writes the time-out
  // code 30 into it, so this query replaces whatever record was there.
  EXPECT_FALSE(event.IsSignaled());
  EXPECT_EQ(Stored(event).ResultCode, 30u);
}

TEST(Event, OneSignalReleasesOneWaiterOrAll) {
  for (bool manual : {false, true}) {
    QvEvent event(manual, false);
    std::atomic<int> released{0};
    auto waiter = [&] {
      if (event.WaitUntilSignaled(3000) == 0) ++released;
    };
    std::thread a(waiter), b(waiter);
    // The pause makes it likely that both threads are already waiting. The counts do not depend on
    // it, since a signal without a waiter stays with the event.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(event.Signal(), 0u);
    ASSERT_TRUE(Until([] {}, [&] { return released.load() >= (manual ? 2 : 1); }));
    // Gives a second waiter, wrongly released by an automatic event, time to show up in the count
    // before it is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(released.load(), manual ? 2 : 1) << manual;
    if (!manual) {
      // Without this signal the remaining waiter would run into its 3000 ms time-out and the count
      // would stay at 1.
      EXPECT_EQ(event.Signal(), 0u);  // the second signal goes to the other waiter
    }
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
    // The two waiters used up both signals of the automatic event, while the manual one is still
    // set from its single signal.
    EXPECT_EQ(event.WaitUntilSignaled(0), manual ? 0u : QV_RESULT_TIMEOUT);
  }
}

TEST(Event, PulseReleasesWaitersAndLeavesNoSignal) {
  for (bool manual : {true, false}) {
    QvEvent event(manual, false);
    EXPECT_EQ(event.Pulse(), 0u);  // nobody waits: nothing remains
    EXPECT_EQ(event.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);

    std::atomic<bool> released{false};
    std::thread waiter([&] { released = event.WaitUntilSignaled(2000) == 0; });
    // A pulse reaches only a thread that is waiting at that moment, so a single one could come too
    // early and be lost. It is repeated until the waiter reports its release.
    EXPECT_TRUE(Until([&] { event.Pulse(); }, [&] { return released.load(); }));
    waiter.join();
    // Extra pulses may have come between the release and the flag being seen; they must not leave
    // a signal either.
    EXPECT_EQ(event.WaitUntilSignaled(0), QV_RESULT_TIMEOUT) << manual;
  }
}

TEST(Event, EnterWaitsLeaveSignals) {
  // Automatic reset with an initial signal lets the event work as a simple lock: Enter() takes the
  // signal and Leave() gives it back.
  QvEvent event(false, true);
  EXPECT_EQ(event.Enter(), 0u);
  EXPECT_EQ(event.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
  EXPECT_EQ(event.Leave(), 0u);
  EXPECT_EQ(event.WaitUntilSignaled(0), 0u);
  // The wait just above took the signal and nothing sets it again, so Lock() returning 0 shows
  // that it does not wait for the signal as Enter() does.
  EXPECT_EQ(event.Lock(), 0u);
  EXPECT_EQ(event.Unlock(), 0u);
}

TEST(Event, FailedConstructionReportsEight) {
  // The constructor that takes only a name opens an existing event and does not create one, so an
  // unknown name fails with 5 in the record.
  QvEvent missing(std::string("qv-test-event-that-does-not-exist"));
  EXPECT_EQ(Stored(missing).ResultCode, 5u);
  EXPECT_STREQ(Stored(missing).Message, "Cannot create system event");
  // The four calls run from left to right before the loop body starts, so the message checked
  // after the loop comes from the last one, the wait.
  for (uint32_t result : {missing.Signal(), missing.Reset(), missing.Pulse(), missing.WaitUntilSignaled(0)}) {
    EXPECT_EQ(result, 8u);
  }
  EXPECT_STREQ(Stored(missing).Message, kNoHandle);
  EXPECT_FALSE(missing.IsSignaled());
}

TEST(Event, NamedEventsShareTheirState) {
  QvEvent created("qv-test-named-event", true, false);
  QvEvent again("qv-test-named-event", false, true);  // opens: the settings are the first one's
  QvEvent opened(std::string("qv-test-named-event"));
  EXPECT_EQ(Stored(opened).ResultCode, 0u);
  // This object asked for an initial signal but was joined to the existing event, which is not
  // signalled.
  EXPECT_EQ(again.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
  EXPECT_EQ(opened.Signal(), 0u);
  EXPECT_EQ(created.WaitUntilSignaled(0), 0u);
  // It also asked for automatic reset. The wait through the first object would then have taken the
  // signal, and this one would time out.
  EXPECT_EQ(again.WaitUntilSignaled(0), 0u);  // manual reset

  // A name belongs to one kind of object: while the event exists, a semaphore cannot be made under
  // the same name.
  QvSemaphore clash("qv-test-named-event", 1, 1);
  EXPECT_EQ(Stored(clash).ResultCode, 5u);
  EXPECT_STREQ(Stored(clash).Message, "Cannot create system semaphore");
}

TEST(ResultEvent, CarriesTheSignalledResult) {
  QvResultEvent event(false, false);
  // Until it is signalled the event holds the result 17; one constructed as signalled holds 0.
  EXPECT_EQ(event.GetResult(), 17u);
  EXPECT_EQ(QvResultEvent(false, true).GetResult(), 0u);

  EXPECT_EQ(event.Signal(0), 0u);
  EXPECT_EQ(event.WaitUntilSignaled(), 0u);

  EXPECT_EQ(event.Signal(19), 0u);
  // The wait hands on the signalled value, so a code other than 0 does not mean that the wait
  // itself failed. The record gets the same 19 with a general message and no system error.
  EXPECT_EQ(event.WaitUntilSignaled(100), 19u);
  QvErrorInfo info = Stored(event);
  EXPECT_STREQ(info.Message, "Error");
  EXPECT_EQ(info.ResultCode, 19u);
  EXPECT_EQ(info.SystemError, 0u);

  EXPECT_EQ(event.Abort(), 0u);
  EXPECT_EQ(event.WaitUntilSignaled(), QV_RESULT_ABORTED);

  // Reset() does more than clear the signal: it also puts the result back to 17, so the aborted
  // code does not remain.
  EXPECT_EQ(event.Reset(), 0u);
  EXPECT_EQ(event.GetResult(), 17u);
  EXPECT_EQ(event.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
}

TEST(ResultEvent, EnterReturnsTheResultLeaveKeepsIt) {
  QvResultEvent event(false, false);
  event.Signal(13);
  EXPECT_EQ(event.Enter(), 13u);
  // Leave() signals without giving a result, so the 13 from the earlier Signal() is kept and the
  // next Enter() returns it again.
  EXPECT_EQ(event.Leave(), 0u);
  EXPECT_EQ(event.GetResult(), 13u);
  EXPECT_EQ(event.Enter(), 13u);
  // The result is replaced even though no thread is waiting for the pulse.
  event.Pulse(4);
  EXPECT_EQ(event.GetResult(), 4u);
}

TEST(ResultEvent, SignalFromAnotherThread) {
  QvResultEvent event(false, false);
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    event.Signal(QV_RESULT_MISSING_PACKETS);
  });
  // Whether the signal comes before or during the wait makes no difference, since it stays set
  // until a wait takes it.
  EXPECT_EQ(event.WaitUntilSignaled(2000), QV_RESULT_MISSING_PACKETS);
  signaller.join();
}

TEST(ResultEvent, BoundOperationGivesItsStatus) {
  QvResultEvent event(false, false);
  int file = 0;

  // Without a status word: the operation's system error.
  void* overlapped = event.GetOverlapped(&file);
  ASSERT_NE(overlapped, nullptr);
  // The operation is not complete and no status word is bound, so the result is the calling
  // thread's current errno.
  EXPECT_EQ(event.GetResult(), static_cast<uint32_t>(errno));
  // The arguments after the record are the system error and the byte count: the waiter gets 121 as
  // its result, and the 64 is stored in the record.
  std::thread completer([&] { QvEvent::CompleteOverlapped(overlapped, 121, 64); });
  EXPECT_EQ(event.WaitUntilSignaled(2000), 121u);
  completer.join();
  EXPECT_EQ(static_cast<QvOverlapped*>(overlapped)->BytesTransferred, 64u);

  // Success.
  overlapped = event.GetOverlapped(&file);
  QvEvent::CompleteOverlapped(overlapped, 0, 8);
  EXPECT_EQ(event.WaitUntilSignaled(0), 0u);
  EXPECT_EQ(event.GetResult(), 0u);

  // With a status word the word wins.
  uint32_t word = 0;
  overlapped = event.GetOverlapped(&file, &word);
  // With a word bound, GetResult() reads it even before completion, here its initial 0. The event
  // refers to the caller's variable, which must therefore live as long as it is bound.
  EXPECT_EQ(event.GetResult(), 0u);
  // The word is written before the completion, because the completion may release a waiter that
  // reads it at once. Its value is returned although the operation completes with system error 0.
  word = QV_RESULT_CORRUPTED_IMAGE;
  QvEvent::CompleteOverlapped(overlapped, 0, 0);
  EXPECT_EQ(event.WaitUntilSignaled(0), QV_RESULT_CORRUPTED_IMAGE);

  // An abort unbinds: the waiter sees 1, not the operation.
  overlapped = event.GetOverlapped(&file, &word);
  // Binding does not clear the word, so the code left by the previous operation shows until the
  // caller writes a new one.
  EXPECT_EQ(event.GetResult(), QV_RESULT_CORRUPTED_IMAGE);
  event.Abort();
  EXPECT_EQ(event.WaitUntilSignaled(0), QV_RESULT_ABORTED);
}

TEST(ResultEvent, NamedEventHasNoOverlappedRecord) {
  QvEvent named("qv-test-no-record", false, false);
  int file = 0;
  // Callers have to check for null before they pass the record to an operation.
  EXPECT_EQ(named.GetOverlapped(&file), nullptr);
}

TEST(Semaphore, CountsAndOverRelease) {
  QvSemaphore full(1, 1);
  // The count starts at its maximum of 1, so there is no room for another until a wait has taken
  // one.
  EXPECT_EQ(full.Release(1), QV_RESULT_CANNOT_SET_EVENT);
  EXPECT_STREQ(Stored(full).Message, "Cannot release the semaphore");
  EXPECT_EQ(full.WaitUntilSignaled(0), 0u);
  EXPECT_EQ(full.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
  EXPECT_EQ(full.Release(1), 0u);

  QvSemaphore counting(0, 5);
  EXPECT_EQ(counting.Release(3), 0u);
  EXPECT_EQ(counting.Release(3), QV_RESULT_CANNOT_SET_EVENT);  // 6 > 5: nothing added
  // Exactly three counts are there: the refused release did not top the semaphore up to its
  // maximum of 5.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(counting.WaitUntilSignaled(0), 0u);
  EXPECT_EQ(counting.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
}

TEST(Semaphore, InvalidCountsFailConstruction) {
  struct {
    uint32_t initial, maximum;
  } cases[] = {{0, 0}, {2, 1}, {0, 0x80000000u}};
  for (const auto& c : cases) {
    QvSemaphore semaphore(c.initial, c.maximum);
    EXPECT_EQ(Stored(semaphore).ResultCode, 5u);
    EXPECT_STREQ(Stored(semaphore).Message, "Cannot create system semaphore");
    EXPECT_EQ(semaphore.Release(1), 8u);
    EXPECT_STREQ(Stored(semaphore).Message, kNoHandle);
  }
}

TEST(Semaphore, EveryReleasedCountIsTakenOnce) {
  // The maximum of 1000 leaves room for all 500 counts, so a release cannot fail even if the
  // consumers have not started to take them.
  QvSemaphore work(0, 1000);
  std::atomic<int> taken{0};
  std::vector<std::thread> consumers;
  for (int i = 0; i < 4; ++i) {
    // A consumer ends when no count has come for 200 ms, so the joins need no stop signal. A lost
    // count would make the total smaller than 500, one taken twice would make it larger.
    consumers.emplace_back([&] {
      while (work.WaitUntilSignaled(200) == 0) ++taken;
    });
  }
  for (int i = 0; i < 500; ++i) ASSERT_EQ(work.Release(1), 0u);
  for (auto& t : consumers) t.join();
  EXPECT_EQ(taken.load(), 500);
}

// A signal that comes as a wait times out goes either to the waiter or stays
// with the event, never to both and never lost.
TEST(Event, ASignalAtTheTimeOutIsTakenOnceOrKept) {
  QvEvent event(false, false);
  int taken = 0;
  int kept = 0;
  for (int round = 0; round < 300; ++round) {
    // The flag shows only that the thread has started, not that it is inside the wait already. The
    // pauses below allow for that.
    std::atomic<bool> waiting{false};
    uint32_t result = 0;
    std::thread waiter([&] {
      waiting = true;
      result = event.WaitUntilSignaled(1);
    });
    while (!waiting) std::this_thread::yield();
    // Against a time-out of 1 ms these microseconds place the signal before, near and after its
    // end. The three take turns, 100 rounds each.
    const int pause[] = {0, 1000, 3000};
    std::this_thread::sleep_for(std::chrono::microseconds(pause[round % 3]));
    ASSERT_EQ(event.Signal(), 0u);
    waiter.join();
    // This poll also takes a signal that was left over, so nothing is carried into the next round.
    const bool stillSet = event.WaitUntilSignaled(0) == 0;
    // Exactly one of the two must hold: both true would mean a signal taken twice, both false a
    // lost one.
    ASSERT_NE(result == 0, stillSet) << "round " << round;
    (result == 0 ? taken : kept)++;
  }
  // Both outcomes came up, or the rounds did not test the race.
  EXPECT_GT(taken, 0);
  EXPECT_GT(kept, 0);
}

TEST(Mutex, OwnershipRecursionAndRelease) {
  QvMutex mutex;
  EXPECT_EQ(mutex.Release(), QV_RESULT_CANNOT_SET_EVENT);  // not owned
  EXPECT_STREQ(Stored(mutex).Message, "Cannot release the mutex");
  EXPECT_EQ(mutex.Enter(), 0u);
  // The mutex is now held twice, by Enter() and by this wait, and needs two releases before
  // another thread can have it.
  EXPECT_EQ(mutex.WaitUntilSignaled(0), 0u);  // the owner enters again

  uint32_t other = 0;
  std::thread([&] { other = mutex.WaitUntilSignaled(0); }).join();
  EXPECT_EQ(other, QV_RESULT_TIMEOUT);
  // Owning is a matter of the calling thread: a release from elsewhere is refused and leaves the
  // owner's two entries in place.
  std::thread([&] { other = mutex.Release(); }).join();
  EXPECT_EQ(other, QV_RESULT_CANNOT_SET_EVENT);

  EXPECT_EQ(mutex.Leave(), 0u);
  std::thread([&] { other = mutex.WaitUntilSignaled(0); }).join();
  EXPECT_EQ(other, QV_RESULT_TIMEOUT);  // still held once
  EXPECT_EQ(mutex.Release(), 0u);

  // The flag makes the constructing thread the owner from the start, without a wait.
  QvMutex owned(true);
  std::thread([&] { other = owned.WaitUntilSignaled(0); }).join();
  EXPECT_EQ(other, QV_RESULT_TIMEOUT);
}

TEST(Mutex, AbandonedByAnEndedThread) {
  QvMutex mutex;
  // The thread ends without a release, which leaves the mutex abandoned. A caller that took the
  // code below for a plain failure would keep the mutex without knowing it.
  std::thread([&] { ASSERT_EQ(mutex.WaitUntilSignaled(), 0u); }).join();
  EXPECT_EQ(mutex.WaitUntilSignaled(100), QV_RESULT_THREAD_ERROR);
  EXPECT_STREQ(Stored(mutex).Message, "Wait returned because the object was abandonned");
  // The abandoned wait still made this thread the owner; the report is once.
  EXPECT_EQ(mutex.Release(), 0u);
  EXPECT_EQ(mutex.WaitUntilSignaled(0), 0u);
  EXPECT_EQ(mutex.Release(), 0u);
}

TEST(Mutex, AbandonedInAVectorAtIndexTwo) {
  QvEvent stop(true, false);
  QvSemaphore work(0, 10);
  QvMutex mutex;
  std::thread([&] { mutex.WaitUntilSignaled(); }).join();
  QvSynchro::Vector objects;
  objects.AddSynchro(stop);
  objects.AddSynchro(work);
  objects.AddSynchro(mutex);
  // The base value tells that the object was abandoned and the added 2 is its place in the list.
  // The event and the semaphore are never signalled, so no other index can come up.
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 100, false), QvSynchro::ABANDONNED_0 + 2);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), QvSynchro::OBJECT_0 + 2);  // owned now
}

TEST(Mutex, WaiterGetsItWhenTheOwnerReleases) {
  QvMutex mutex(true);
  // 99 is no expected code, so a result that was never written cannot pass as success.
  std::atomic<uint32_t> result{99};
  std::thread waiter([&] {
    result = mutex.WaitUntilSignaled(2000);
    // The waiter has to release what it got, since a thread that ends as owner leaves the mutex
    // abandoned.
    if (result == 0) mutex.Release();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(mutex.Release(), 0u);
  waiter.join();
  EXPECT_EQ(result.load(), 0u);
}

TEST(Mutex, FailedConstructionReleaseUsesTheCreationText) {
  QvMutex missing("qv-test-mutex-that-does-not-exist");
  EXPECT_EQ(Stored(missing).ResultCode, 5u);
  EXPECT_EQ(missing.Release(), 8u);
  // Release() and the wait both return 8 but record different texts, and the one recorded here
  // speaks of an event although the object is a mutex.
  EXPECT_STREQ(Stored(missing).Message, "Cannot create system event");
  EXPECT_EQ(missing.WaitUntilSignaled(0), 8u);
  EXPECT_STREQ(Stored(missing).Message, kNoHandle);
}

TEST(Mutex, NamedMutexIsOneObject) {
  QvMutex first("qv-test-named-mutex", true);
  QvMutex second("qv-test-named-mutex", true);  // exists: not owned by this call
  QvMutex opened(std::string("qv-test-named-mutex"));
  uint32_t other = 0;
  std::thread([&] { other = opened.WaitUntilSignaled(0); }).join();
  EXPECT_EQ(other, QV_RESULT_TIMEOUT);
  // Ownership belongs to the thread and not to the object it was gained through, so either object
  // can release it. Had the second constructor entered the mutex too, the release after this one
  // would still succeed.
  EXPECT_EQ(second.Release(), 0u);  // the same mutex, owned once
  EXPECT_EQ(first.Release(), QV_RESULT_CANNOT_SET_EVENT);
}

TEST(Vector, WaitAnyGivesTheIndex) {
  QvEvent stop(false, false);
  QvSemaphore work(0, 10);
  QvSynchro::Vector objects;
  objects.AddSynchro(stop);
  objects.AddSynchro(work);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), QV_RESULT_TIMEOUT);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 10, false), QV_RESULT_TIMEOUT);

  stop.Signal();
  // This overload has no time-out; its flag selects waiting for all objects, and false means that
  // one is enough.
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, false), QvSynchro::OBJECT_0);
  work.Release(1);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 100, false), QvSynchro::OBJECT_0 + 1);

  // Both ready: the lower index wins and only it is taken.
  stop.Signal();
  work.Release(1);
  // OBJECT_0 is 1040. The event at index 0 gives 1040 and leaves the semaphore's count alone,
  // which the next wait takes as 1041; the third finds nothing and returns 30.
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), 1040u);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), 1041u);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), 30u);
}

TEST(Vector, WaitAnyWokenFromAnotherThread) {
  QvEvent stop(false, false);
  QvSemaphore work(0, 10);
  QvSynchro::Vector objects;
  objects.AddSynchro(stop);
  objects.AddSynchro(work);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    work.Release(1);
  });
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 2000, false), 1041u);
  releaser.join();
}

TEST(Vector, WaitAllNeedsEveryObject) {
  QvEvent a(false, false);
  QvSemaphore b(0, 10);
  QvSynchro::Vector objects;
  objects.AddSynchro(a);
  objects.AddSynchro(b);
  a.Signal();
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, true), QV_RESULT_TIMEOUT);
  EXPECT_EQ(a.WaitUntilSignaled(0), 0u);  // a partial wait for all takes nothing
  // The separate wait above took the signal, so the event needs a new one before both objects can
  // be ready.
  a.Signal();

  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    b.Release(1);
  });
  // A wait for all has no single index to report and returns the base value. The polls after it
  // show that it took from both objects.
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 2000, true), QvSynchro::OBJECT_0);
  releaser.join();
  EXPECT_EQ(a.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
  EXPECT_EQ(b.WaitUntilSignaled(0), QV_RESULT_TIMEOUT);
}

TEST(Vector, RemoveTakesTheFirstEntryOnly) {
  QvEvent a(true, false);
  QvEvent b(true, true);
  QvSynchro::Vector objects;
  objects.AddSynchro(a);
  objects.AddSynchro(b);
  objects.AddSynchro(a);
  // The list goes from [a, b, a] to [a, a].
  objects.RemoveSynchro(b);
  objects.RemoveSynchro(b);  // not listed any more: nothing
  a.Signal();
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), 1040u);
  objects.RemoveSynchro(a);  // [a]
  // Had the removal dropped both entries, the list would be empty and the wait would fail as it
  // does below. The event has manual reset, so its signal survives the wait before.
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), 1040u);
  objects.RemoveSynchro(a);  // []
  // With no object in the list the wait returns an error at once, not a time-out.
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(objects, 0, false), QV_RESULT_THREAD_ERROR);
}

TEST(Vector, WaitsThatCannotBeMade) {
  QvEvent good(true, true);
  QvEvent broken(std::string("qv-test-absent"));
  QvSynchro::Vector withBroken;
  withBroken.AddSynchro(good);
  withBroken.AddSynchro(broken);
  // The first object is signalled, yet one object without a handle makes the whole wait fail.
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(withBroken, 0, false), QV_RESULT_THREAD_ERROR);
  QvSynchro::Vector twice;
  twice.AddSynchro(good);
  twice.AddSynchro(good);
  // The same object twice is refused when waiting for all, but accepted when one is enough, where
  // the lower index is reported.
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(twice, 0, true), QV_RESULT_THREAD_ERROR);
  EXPECT_EQ(QvSynchro::WaitUntilSignaled(twice, 0, false), 1040u);
}

}  // namespace
