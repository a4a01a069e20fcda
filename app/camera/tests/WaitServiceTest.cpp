// The wait services: the Qt one of the program, the steady-clock one and the
// virtual clock of the tests, and the logged sleep.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "AppState.h"
#include "CamState.h"
#include "channel/QtWaitService.h"
#include "channel/WaitService.h"
#include "log/LogFlags.h"
#include "testing/CamFixture.h"
#include "testing/VirtualWaitService.h"

using namespace CamControl;
using Clock = std::chrono::steady_clock;

namespace {

class Waiting : public CamFixture {};

// Lets `service`'s loop run until tmrRX ticked; the wall time since `start`,
// taken before the timer was set (a loaded machine may hold the thread up
// between the two).
std::chrono::milliseconds UntilRxTick(WaitService& service, Clock::time_point start) {
  while (Cam().gRxTimerTicks < 1 && Clock::now() - start < std::chrono::seconds(5)) service.DoEvents();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST_F(Waiting, QtTimersTickThroughTheEventLoopAndStopWhenDisabled) {
  QtWaitService service;
  Cam().gRxTimerTicks = 0;
  const auto set = Clock::now();
  service.SetTimer(WaitService::TMR_RX, 30, true);
  EXPECT_GE(UntilRxTick(service, set).count(), 29);
  EXPECT_GE(Cam().gRxTimerTicks, 1);
  service.SetTimer(WaitService::TMR_RX, 30, false);
  Cam().gRxTimerTicks = 0;
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::milliseconds(80)) service.DoEvents();
  EXPECT_EQ(Cam().gRxTimerTicks, 0);

  service.SetTimer(WaitService::TMR_SERIAL, 10, true);
  service.Sleep(40);  // the thread sleeps: nothing ticks meanwhile
  EXPECT_EQ(Cam().gSerialTimerFired, 0);
  service.DoEvents();
  EXPECT_EQ(Cam().gSerialTimerFired, -1);
}

// The Qt service's clock in these tests: it moves only when a test moves it.
std::atomic<uint64_t> gMicroseconds{1000};
uint64_t TestClock() { return gMicroseconds.load(); }

// Runs `work` on the user-interface thread at its next pass.
void Post(std::function<void()> work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// A call that may block (a serial exchange with a camera that does not
// answer) runs on a thread of its own while the window thread handles its
// events: here the call ends only once an event posted before it has run.
TEST_F(Waiting, AQtBlockingCallRunsOffTheWindowThreadWhileItsEventsRun) {
  QtWaitService service;
  std::mutex lock;
  std::condition_variable changed;
  bool handled = false;
  Post([&] {
    std::lock_guard<std::mutex> hold(lock);
    handled = true;
    changed.notify_all();
  });
  std::thread::id callThread;
  bool sawEvent = false;
  service.RunBlocking([&] {
    callThread = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(lock);
    sawEvent = changed.wait_for(hold, std::chrono::seconds(20), [&] { return handled; });
  });
  EXPECT_TRUE(sawEvent) << "the window thread handled no event while the call ran";
  EXPECT_NE(callThread, std::this_thread::get_id());
  // What the call throws comes out on the caller's thread.
  EXPECT_THROW(service.RunBlocking([] { throw std::runtime_error("no library"); }), std::runtime_error);
  // The other services run it in place.
  SteadyWaitService steady;
  steady.RunBlocking([&] { callThread = std::this_thread::get_id(); });
  EXPECT_EQ(callThread, std::this_thread::get_id());
}

// A gate that a call waits at: the library's call into an interface that
// stopped answering, which returns only once the gate opens.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  std::atomic<bool> entered{false};
  std::atomic<bool> left{false};
  void Pass() {
    entered = true;
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [this] { return open; });
    left = true;
  }
  void Open() {
    std::lock_guard<std::mutex> hold(lock);
    open = true;
    changed.notify_all();
  }
};

// Posts `passes` events one after another, each from the one before; the
// last runs `last`. A wait that goes on this long after it was asked to
// end did not end.
void PostChain(int passes, std::function<void()> last) {
  Post([passes, last = std::move(last)]() mutable {
    if (passes <= 1) {
      last();
    } else {
      PostChain(passes - 1, std::move(last));
    }
  });
}

// The loop that waits for a camera exchange is asked to end (Stop) while
// the interface does not answer: the service stops waiting for the call
// and leaves it to its thread. The next exchange waits for that call's end
// (never two on the channel), and one that a loop asked to end would start
// meanwhile is not run at all.
TEST_F(Waiting, AnAbandonedCallIsLeftToItsThreadAndTheNextWaitsForItsEnd) {
  QtWaitService service;
  QCoreApplication::processEvents();
  auto gate = std::make_shared<Gate>();
  bool stop = false;
  const ExchangesAbandonedWhen askedToEnd([&stop] { return stop; });
  EXPECT_FALSE(ExchangeAbandonAsked());
  auto chainEnded = std::make_shared<bool>(false);
  Post([&stop, gate, chainEnded] {
    stop = true;
    // Not abandoned: the call would end only when this chain opens its gate.
    PostChain(50, [gate, chainEnded] {
      gate->Open();
      *chainEnded = true;
    });
  });
  EXPECT_FALSE(service.RunBlocking([gate] { gate->Pass(); }, true)) << "the wait did not end when asked to";
  EXPECT_FALSE(gate->left) << "the call still runs on its thread";
  EXPECT_TRUE(service.AbandonedCallRuns());
  // Asked to end still: the next abandonable exchange is not run.
  bool ranWhileAsked = false;
  EXPECT_FALSE(service.RunBlocking([&ranWhileAsked] { ranWhileAsked = true; }, true));
  EXPECT_FALSE(ranWhileAsked);
  // The next loop's exchange starts only once the given-up call has ended.
  stop = false;
  Post([gate] { gate->Open(); });
  bool startedAfterItsEnd = false;
  EXPECT_TRUE(service.RunBlocking([gate, &startedAfterItsEnd] { startedAfterItsEnd = gate->left.load(); }, true));
  EXPECT_TRUE(startedAfterItsEnd) << "two exchanges at once on the channel";
  EXPECT_FALSE(service.AbandonedCallRuns());
  // A call that may not be abandoned (the grabber's close) is waited for
  // whatever the check says.
  stop = true;
  bool closed = false;
  EXPECT_TRUE(service.RunBlocking([&closed] { closed = true; }));
  EXPECT_TRUE(closed);
  while (!*chainEnded) QCoreApplication::processEvents();  // nothing left for the next test
}

TEST_F(Waiting, AQtYieldRunsWhatIsPendingAndWaitsOnlyWhenCalledAgainAtOnce) {
  QtWaitService service(&TestClock);
  QCoreApplication::processEvents();  // nothing of earlier tests left over
  int ran = 0;
  Post([&ran] { ++ran; });
  service.DoEvents();
  EXPECT_EQ(ran, 1);
  // Straight after a pass that ran something: another pass, no wait.
  service.DoEvents();
  EXPECT_EQ(service.WaitingPasses(), 0u);
  // The caller worked between two yields: nothing was pending, no wait.
  gMicroseconds += QtWaitService::SPIN_MICROSECONDS;
  service.DoEvents();
  EXPECT_EQ(service.WaitingPasses(), 0u);
  // Straight after a pass that found nothing: the caller waits.
  service.DoEvents();
  EXPECT_EQ(service.WaitingPasses(), 1u);
  // What a waiting pass found pending is run as in any pass.
  Post([&ran] { ++ran; });
  service.DoEvents();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(service.WaitingPasses(), 2u);
  // After work, a pass runs at once again.
  gMicroseconds += QtWaitService::SPIN_MICROSECONDS;
  service.DoEvents();
  EXPECT_EQ(service.WaitingPasses(), 2u);
}

TEST_F(Waiting, AQtWaitForATimerBlocksInsteadOfSpinning) {
  QtWaitService service(&TestClock);
  Cam().gRxTimerTicks = 0;
  service.SetTimer(WaitService::TMR_RX, 20, true);
  uint64_t passes = 0;
  while (Cam().gRxTimerTicks < 1) {
    service.DoEvents();
    ++passes;
  }
  service.SetTimer(WaitService::TMR_RX, 20, false);
  // The first pass, and the one that found nothing after it, ran at once;
  // every later one waited for the next event (on a busy machine the tick
  // may come before the second pass).
  EXPECT_LE(passes - service.WaitingPasses(), 2u);
}

// A wait for what no event announces (here: nothing at all) still comes
// back to its caller: a waiting pass ends by itself. Should it not, the
// guard thread ends the wait after a long while, and the test fails.
TEST_F(Waiting, AQtWaitingPassEndsWithoutAnyEvent) {
  QtWaitService service(&TestClock);
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::atomic<bool> rescued{false};
  std::thread guard([&] {
    std::unique_lock<std::mutex> hold(mutex);
    if (!done.wait_for(hold, std::chrono::seconds(20), [&] { return finished; })) {
      Post([&rescued] { rescued = true; });
    }
  });
  while (!rescued && service.WaitingPasses() < 5) service.DoEvents();
  {
    std::lock_guard<std::mutex> hold(mutex);
    finished = true;
  }
  done.notify_one();
  guard.join();
  QCoreApplication::processEvents();
  EXPECT_FALSE(rescued);
  EXPECT_EQ(service.WaitingPasses(), 5u);
}

TEST_F(Waiting, SteadyTimersTickOnceHoweverLongTheLoopWasAway) {
  SteadyWaitService service;
  Cam().gTestRxTicks = 0;
  service.SetTimer(WaitService::TMR_TEST_RX, 10, true);
  service.Sleep(50);
  service.DoEvents();
  EXPECT_EQ(Cam().gTestRxTicks, 1);
  Cam().gRxTimerTicks = 0;
  const auto set = Clock::now();
  service.SetTimer(WaitService::TMR_RX, 25, true);
  EXPECT_GE(UntilRxTick(service, set).count(), 24);
}

TEST_F(Waiting, TheVirtualClockMovesByStepsAndRunsScriptedActions) {
  VirtualWaitService service(2);
  EXPECT_EQ(&Waits(), &service);
  int ran = 0;
  service.AtDoEvents(3, [&ran] { ran = Cam().gRxTimerTicks + 1; });
  Cam().gRxTimerTicks = 0;
  service.SetTimer(WaitService::TMR_RX, 7, true);
  while (Cam().gRxTimerTicks < 1) service.DoEvents();
  EXPECT_EQ(service.NowMs(), 8);
  EXPECT_EQ(service.DoEventsCount(), 4);
  EXPECT_EQ(ran, 1);  // inside the third pass, before the tick
  service.Sleep(250);
  EXPECT_EQ(service.NowMs(), 258);
  EXPECT_EQ(service.Sleeps(), std::vector<uint32_t>{250});
}

TEST_F(Waiting, TheLoggedSleepWaitsThenSaysSo) {
  VirtualWaitService service;
  App().gstrLogFile = (root / "qktest.log").string();
  KGRAB::SleepLogged(50);
  EXPECT_EQ(service.Sleeps(), std::vector<uint32_t>{50});
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Sleep( 50)"});
  EXPECT_EQ(ReadFile(App().gstrLogFile), "");  // the window only
  App().gLogFlags = LOG_GRAB;
  KGRAB::SleepLogged(200);
  EXPECT_NE(ReadFile(App().gstrLogFile).find("Sleep( 200)"), std::string::npos);
}

}  // namespace
