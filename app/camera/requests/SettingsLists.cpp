#include "requests/RequestCall.h"

namespace CamControl {

// The settings lists are not part of this program yet: every settings
// request sends nothing and returns 0.
bool BuildSettingsList(RequestCall&) { return false; }

}  // namespace CamControl
