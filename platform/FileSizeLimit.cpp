/*
 * Sets SIGXFSZ to be ignored for the whole process through sigaction.
 */
#include "FileSizeLimit.h"

#include <csignal>

namespace qv::platform {

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace qv::platform
