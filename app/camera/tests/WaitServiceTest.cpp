// The wait services: the Qt one of the program, the steady-clock one and the
// virtual clock of the tests, and the logged sleep.

#include <gtest/gtest.h>

#include <chrono>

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
