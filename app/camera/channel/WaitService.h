#pragma once

#include <cstdint>
#include <functional>

// Every wait of the camera control that lets the message loop run goes
// through one service: the main window's timers tmrRX, tmrTestRx and
// tmrSerial, the message loop's DoEvents, and the whole thread's Sleep. The
// program installs the Qt one (QtWaitService); without one the steady-clock
// service below answers, and tests install a virtual clock. A timer's tick
// runs CamControl::OnTimerTick. User-interface thread only.
class WaitService {
 public:
  // The camera control's tick sources, then the main window's timers and
  // the information window's tmrInfo, whose ticks run the handler each
  // window installs (CamControl::SetTimerHandler).
  enum Timer : int {
    TMR_RX = 0,
    TMR_TEST_RX = 1,
    TMR_SERIAL = 2,
    TMR_RECORD_ACTION = 3,
    TMR_RECORD = 4,
    TMR_CAMERA_TEMP = 5,
    TMR_TIMER1 = 6,
    TMR_INFO = 7,
  };
  static constexpr int TIMER_COUNT = 8;

  virtual ~WaitService() = default;

  // The timer's Interval (ms) and Enabled: enabling starts its interval
  // anew; a disabled timer does not tick.
  virtual void SetTimer(Timer timer, int32_t intervalMs, bool enabled) = 0;
  // Lets the message loop run once: the timers that are due tick (once each,
  // however many intervals passed).
  virtual void DoEvents() = 0;
  // The whole thread sleeps: nothing ticks meanwhile.
  virtual void Sleep(uint32_t milliseconds) = 0;
  // Runs a call that may block for as long as its library's own time-outs
  // (a serial exchange with a camera that does not answer). Here on the
  // calling thread; the program's service runs it on a thread of its own
  // and lets the message loop run until it has returned, so that the
  // window answers meanwhile. The call touches nothing but what it is
  // given; an exception it throws comes out here. True when the call ran
  // to its end.
  //
  // One call at a time reaches the camera: a call waits (the message loop
  // running) until the one before it has ended, also one that its caller
  // no longer waits for. An `abandonable` call owns all it touches (it
  // holds copies and shared results, nothing of its caller's frame): the
  // program's service stops waiting for it once the abandon check in force
  // answers true (ExchangesAbandonedWhen), leaves it to end on its thread
  // and gives false; so it does for an abandonable call that is still
  // waiting for the one before it, which then never runs.
  virtual bool RunBlocking(const std::function<void()>& call, bool abandonable = false) {
    (void)abandonable;
    call();
    return true;
  }
  // A call of RunBlocking has not ended yet (it runs, or was given up and
  // still runs on its thread). The grabber library serialises its grab
  // calls with the camera's serial calls: a grab call made meanwhile would
  // hold the window thread until the serial call returns.
  virtual bool CallInFlight() const { return false; }
};

// Timers on the steady clock and a message loop of its own that only runs
// them; DoEvents idles for about a millisecond so that bytes can arrive.
class SteadyWaitService : public WaitService {
 public:
  void SetTimer(Timer timer, int32_t intervalMs, bool enabled) override;
  void DoEvents() override;
  void Sleep(uint32_t milliseconds) override;

 private:
  struct State {
    bool enabled = false;
    int32_t interval = 0;
    uint64_t due = 0;  // microseconds of the monotonic clock
  };
  State timers_[TIMER_COUNT];
};

namespace CamControl {

// The installed wait service (never null: without one, a steady-clock one).
WaitService& Waits();
// Installs a service; the caller keeps it alive while installed; nullptr
// gives back the steady-clock one.
void InstallWaitService(WaitService* service);

// While one lives, `check` says whether the loop that waits for the camera
// has been asked to end (Stop, the window closed): its abandonable
// exchanges are then given up (WaitService::RunBlocking). The check in
// force before it comes back at its end. User-interface thread only.
class ExchangesAbandonedWhen {
 public:
  explicit ExchangesAbandonedWhen(std::function<bool()> check);
  ~ExchangesAbandonedWhen();
  ExchangesAbandonedWhen(const ExchangesAbandonedWhen&) = delete;
  ExchangesAbandonedWhen& operator=(const ExchangesAbandonedWhen&) = delete;

 private:
  std::function<bool()> previous_;
};
// The check in force answers true (false without one).
bool ExchangeAbandonAsked();

// The timer handlers: tmrRX adds 1 to gRxTimerTicks, tmrTestRx to
// gTestRxTicks, tmrSerial sets gSerialTimerFired; the others run the handler
// set for them (none: the tick does nothing).
void OnTimerTick(WaitService::Timer timer);
void SetTimerHandler(WaitService::Timer timer, std::function<void()> handler);

}  // namespace CamControl

namespace KGRAB {

// Waits the milliseconds with the whole thread asleep, then logs
// "Sleep(" + Str(ms) + ")" (category LOG_GRAB when that flag is set, else
// the window only).
void SleepLogged(int32_t milliseconds);

}  // namespace KGRAB
