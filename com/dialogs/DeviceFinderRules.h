#pragma once

// What the device finder does on "OK" and on a double-click in the tree, and
// which way to a device it selects after a search. Plain rules over the
// dialog's state, free of widgets; the dialog carries the actions out.

#include <vector>

#include "QvDeviceFinder.h"

class DeviceFinderRules {
 public:
  enum class Action {
    None,               // nothing happens
    EndWithOk,          // the dialog ends with OK and hands out the selected device
    AskDriverQuestion,  // the Yes/No question about the driver without an address
    SetIP,              // the Set IP procedure (posted after "OK", at once after a double-click)
  };

  // "OK" (fromDoubleClick: a double-click accepting the device): nothing
  // while a search runs; the end without a way selected or for a device with
  // an address; for a device reached through the high-performance driver
  // without one the question (the end after a double-click); Set IP for any
  // other device without an address.
  static Action Ok(bool searching, bool waySelected, const QvDeviceFinder::DeviceEntry& selected, bool fromDoubleClick);
  // A double-click: only when no search runs and a way is selected. A device
  // without an address gets Set IP, or the question when it is reached
  // through the high-performance driver; any other device is accepted as by
  // "OK" after a double-click.
  static Action DoubleClick(bool searching, bool waySelected, const QvDeviceFinder::DeviceEntry& selected);
  // The answer to the question: Yes sets the IP, No accepts the device.
  static Action AfterDriverQuestion(bool yes);

  // The index in `table` of the way to select after a search: without an
  // earlier selection the first entry, else the entry equal to `chosen`; -1
  // for none.
  static int SelectionAfterSearch(const std::vector<QvDeviceFinder::DeviceEntry>& table, bool hadSelection,
                                  const QvDeviceFinder::DeviceEntry& chosen);
};
