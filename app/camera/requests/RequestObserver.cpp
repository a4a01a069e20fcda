/*
 * Keeps one callback in a function-local static, created on first use, and passes it each call
 * record; while it is empty, telling does nothing.
 */
#include "requests/RequestObserver.h"

namespace CamControl {

namespace {

std::function<void(const ObservedRequest&)>& Observer() {
  static std::function<void(const ObservedRequest&)> observer;
  return observer;
}

}  // namespace

void SetRequestObserverForTest(std::function<void(const ObservedRequest&)> observer) {
  Observer() = std::move(observer);
}

void TellRequestObserver(const ObservedRequest& call) {
  if (Observer()) Observer()(call);
}

}  // namespace CamControl
