/*
 * Writes settings files and keeps the user from being shown the same write trouble repeatedly. The
 * set failingWrites in the application state remembers files whose last reported write failed, and
 * comparisons go by folder as well as by file. A failure adds to the set, and a success removes
 * the entries of the whole folder.
 */
#include "log/WriteFailures.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>

#include "AppState.h"
#include "Environment.h"
#include "forms/MessageBox.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"

namespace KGRAB {

namespace {

std::string Folder(const std::string& file) {
  return qv::platform::FromStoredPath(file).lexically_normal().parent_path().string();
}

}  // namespace

bool ReportWriteFailure(const std::string& file, const std::string& box) {
  // A write without a file name has no file to name: it is logged only.
  if (file.empty()) return false;
  AppState& app = App();
  const std::string folder = Folder(file);
  // Looked up before the insert below, since afterwards the file would match itself and no box
  // would ever appear.
  const bool reported = std::any_of(app.failingWrites.begin(), app.failingWrites.end(),
                                    [&](const std::string& failing) { return failing == file || Folder(failing) == folder; });
  app.failingWrites.insert(file);
  if (reported) return false;
  ShowMsgBox(box, 0, app.gstrMsgTitle);
  return true;
}

void NoteWriteSuccess(const std::string& file) {
  // The folder takes writes again: its files' next failures are reported.
  std::set<std::string>& failing = App().failingWrites;
  if (failing.empty()) return;
  const std::string folder = Folder(file);
  for (auto it = failing.begin(); it != failing.end();) it = Folder(*it) == folder ? failing.erase(it) : std::next(it);
}

bool WriteSettingsBytes(const std::string& file, const std::string& bytes) {
  const std::filesystem::path path = qv::platform::FromStoredPath(file);
  int error = 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno;
  } else {
    for (size_t done = 0; done < bytes.size() && error == 0;) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      // An interrupted write is simply repeated. A result of 0 counts as EIO, because otherwise
      // the loop would never advance or end.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : EIO;
      } else {
        done += static_cast<size_t>(n);
      }
    }
    // Closing can still report a failed write, but an earlier error is the real cause and is kept.
    if (::close(fd) != 0 && error == 0) error = errno;
  }
  if (error == 0) {
    NoteWriteSuccess(file);
    return true;
  }
  // Copied at once, because later calls may overwrite the text strerror points to.
  const std::string reason = std::strerror(error);
  WriteLogEntry("could not write " + file + " (" + reason + ")", LOG_ALWAYS);
  ReportWriteFailure(file, reason + " while writing " + file);
  return false;
}

}  // namespace KGRAB
