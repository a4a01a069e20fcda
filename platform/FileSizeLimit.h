#pragma once

namespace qv::platform {

// Called first by each program that saves files: a write past the process's
// file-size limit (ulimit -f) then fails with EFBIG, which the savers report
// as a full disk, instead of the limit's signal (SIGXFSZ) ending the process
// in the middle of a save. Programs started from it inherit the ignored
// signal.
void IgnoreFileSizeSignal();

}  // namespace qv::platform
