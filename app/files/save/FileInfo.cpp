/*
 * Reads a file's creation date as text and, on the way, keeps gdblLastRecFileSize current for the
 * file named in gstrLastRecFile.
 */
#include "save/FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "Environment.h"
#include "FilesState.h"
#include "vb/VbDate.h"
#include "vb/VbText.h"

namespace DeclaretionsMod {

std::string GetFileDateCreated(const std::string& fileName) {
  FilesState& st = FilesMod();
  const std::string path = qv::platform::LocalPath(fileName).string();
  int fd = fileName.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct statx sx {};
  // AT_EMPTY_PATH with an empty name asks about the open descriptor itself.
  const bool known = fd >= 0 && ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME | STATX_SIZE, &sx) == 0;
  if (fd >= 0) ::close(fd);
  if (!known) {
    // Reset for whichever file fails, not just the last .rec file.
    st.gdblLastRecFileSize = 0;
    return {};
  }
  if (fileName == st.gstrLastRecFile) st.gdblLastRecFileSize = static_cast<double>(sx.stx_size);
  // The mask tells whether a birth time was really supplied.
  const time_t seconds = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  struct tm local {};
  localtime_r(&seconds, &local);
  return vb::GeneralDate(vb::DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                         vb::TimeSerial(local.tm_hour, local.tm_min, local.tm_sec));
}

}  // namespace DeclaretionsMod
