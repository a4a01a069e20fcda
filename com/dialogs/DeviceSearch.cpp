/*
 * Runs one search per thread: Run calls Find for three access modes in turn, and Filter passes
 * each entry to `add_` until a stop is asked for.
 */
#include "DeviceSearch.h"

#include <list>

#include "QvResultCode.h"

DeviceSearch::DeviceSearch(unsigned int timeoutMs, Add add, std::function<void()> done)
    : QvThread(PRIORITY_NORMAL), timeoutMs_(timeoutMs), add_(std::move(add)), done_(std::move(done)) {}

DeviceSearch::~DeviceSearch() {
  // The wait belongs here, because the worker uses add_ and done_, which are destroyed right after
  // this body.
  StopThread();
  WaitUntilSignaled();
}

bool DeviceSearch::Filter(const QvDeviceFinder::DeviceEntry& entry, void* context) {
  auto* search = static_cast<DeviceSearch*>(context);
  return !search->IsStopping() && search->add_(entry);
}

uint32_t DeviceSearch::Run() {
  QvDeviceFinder finder;
  std::list<QvDeviceFinder::DeviceEntry> found;
  // Their results are not looked at: what was found went to `add`.
  for (QvConfig::AccessMode mode : {QvConfig::MODE_DRV, QvConfig::MODE_UDP, QvConfig::MODE_FILTER}) {
    if (IsStopping()) break;
    finder.Find(mode, found, timeoutMs_, true, &Filter, this);
  }
  if (!IsStopping()) done_();
  return QV_RESULT_OK;
}
