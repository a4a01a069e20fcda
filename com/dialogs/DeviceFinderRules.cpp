/*
 * Turns the state of the dialog into one Action or an index and keeps nothing between calls. The
 * state is the search flag, whether a way is selected, and the selected entry; DoubleClick settles
 * the cases of its own and leaves the rest to Ok.
 */
#include "DeviceFinderRules.h"

#include <algorithm>

namespace {

bool ThroughDriverWithoutAddress(const QvDeviceFinder::DeviceEntry& e) {
  return e.accessMode == QvConfig::MODE_DRV && e.ipAddress.empty();
}

}  // namespace

DeviceFinderRules::Action DeviceFinderRules::Ok(bool searching, bool waySelected,
                                                const QvDeviceFinder::DeviceEntry& selected, bool fromDoubleClick) {
  if (searching) return Action::None;
  // Without a way selected the entry is not looked at, so an old one left in `selected` has no
  // effect.
  if (!waySelected || !selected.ipAddress.empty()) return Action::EndWithOk;
  if (ThroughDriverWithoutAddress(selected)) return fromDoubleClick ? Action::EndWithOk : Action::AskDriverQuestion;
  return Action::SetIP;
}

DeviceFinderRules::Action DeviceFinderRules::DoubleClick(bool searching, bool waySelected,
                                                         const QvDeviceFinder::DeviceEntry& selected) {
  if (searching || !waySelected) return Action::None;
  if (ThroughDriverWithoutAddress(selected)) return Action::AskDriverQuestion;
  if (selected.ipAddress.empty()) return Action::SetIP;
  // The address is known to be set here, so Ok answers EndWithOk.
  return Ok(searching, waySelected, selected, true);
}

DeviceFinderRules::Action DeviceFinderRules::AfterDriverQuestion(bool yes) {
  return yes ? Action::SetIP : Action::EndWithOk;
}

int DeviceFinderRules::SelectionAfterSearch(const std::vector<QvDeviceFinder::DeviceEntry>& table, bool hadSelection,
                                            const QvDeviceFinder::DeviceEntry& chosen) {
  if (!hadSelection) return table.empty() ? -1 : 0;
  const auto found = std::find(table.begin(), table.end(), chosen);
  // A match in the third entry gives 2.
  return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}
