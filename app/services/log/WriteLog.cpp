/*
 * Builds log lines stamped with the running time and sends them to the log window and the log
 * file. The stopwatch in the application state supplies the time; it starts at its first use and
 * reads either the steady clock or an installed counter. For the file, a line passes through
 * rotation, conversion to code page 1252 and an append, and the outcome goes to the write failure
 * reports. The file is opened and closed for each line, so no handle is held between calls.
 */
#include "WriteLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "AppState.h"
#include "Environment.h"
#include "TextCodec.h"
#include "log/WriteFailures.h"
#include "vb/VbDate.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"

namespace modWritelog {

namespace {

struct CounterSource {
  std::function<int64_t()> counter;
  int64_t frequency = 0;
};

// A function-local static is created at its first use, so the counter source is ready even for a
// call made during program start.
CounterSource& Source() {
  static CounterSource source;
  return source;
}

// The performance counter: the steady clock in nanoseconds unless a test
// set a counter of its own.
int64_t QueryCounter() {
  if (Source().counter) return Source().counter();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t Frequency() { return Source().counter ? Source().frequency : 1000000000; }

// Leaves out leading units that are zero: 5250 ms gives "5,250", 83250 ms gives "1:23,250" and
// 3723004 ms gives "1:02:03,004".
std::string TimeText(int32_t ms) {
  int32_t hours = ms / 3600000;
  int32_t minutes = (ms / 60000) % 60;
  int32_t seconds = (ms / 1000) % 60;
  std::string text;
  if (hours >= 1) {
    text = std::to_string(hours) + ":" + vb::Format(minutes, "00") + ":" + vb::Format(seconds, "00") + ",";
  } else if (minutes < 1) {
    text = std::to_string(seconds) + ",";
  } else {
    text = std::to_string(minutes) + ":" + vb::Format(seconds, "00") + ",";
  }
  return text + vb::Format(ms % 1000, "000");
}

// Renames the log file to its ".old" name once it is above the limit; the
// steps ignore their errors (a missing file is simply created later).
void RotateIfFull(const std::filesystem::path& file, int32_t maxSize) {
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  // A file exactly at the limit stays. A negative limit counts as 0, so a file with any content is
  // then rotated.
  if (ec || size <= static_cast<uintmax_t>(std::max<int32_t>(maxSize, 0))) return;
  std::filesystem::path old = file;
  old += ".old";
  std::filesystem::remove(old, ec);
  std::filesystem::rename(file, old, ec);
}

// Appends one line; an error gives the system's description.
bool AppendLine(const std::filesystem::path& file, const std::string& line, std::string& error) {
  std::string bytes = qv::platform::Utf8ToCp1252(line) + "\r\n";
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  // write may take only part of the bytes, so the loop goes on from the first byte not yet
  // written.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::strerror(n < 0 ? errno : EIO);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

void SetCounterSource(std::function<int64_t()> counter, int64_t frequency) {
  Source().counter = std::move(counter);
  // ElapsedTime divides by the frequency, so it is kept at 1 or more. The stopwatch is reset
  // because a start count from the old counter means nothing to the new one.
  Source().frequency = frequency > 0 ? frequency : 1;
  App().stopwatch = {};
}

double ElapsedTime(bool bolMicroSeconds) {
  auto& sw = App().stopwatch;
  if (!sw.started) {
    sw.started = true;
    sw.startCount = QueryCounter();
  }
  sw.currentCount = QueryCounter();
  double factor = bolMicroSeconds ? 1000000.0 : 1000.0;
  // Counts are divided by counts per unit: 1500000000 ns / (1000000000 / 1000) gives 1500 ms.
  return static_cast<double>(sw.currentCount - sw.startCount) / (static_cast<double>(Frequency()) / factor);
}

// The 32-bit result has room for about 24.8 days of milliseconds, but for less than 36 minutes of
// microseconds.
int32_t ElapsedMs(bool bolMicroSeconds) { return vb::CLng(ElapsedTime(bolMicroSeconds)); }

std::string FormatElapsed(double microseconds) {
  std::string sign;
  if (microseconds < 0) {
    sign = "-";
    microseconds = -microseconds;
  }
  // Rounding before the split lets a carry run through: 59999960 us become 600000 units, so 60
  // whole seconds, and the text is "1:00,0000" instead of a fraction with too many digits. The
  // sign was taken off earlier, so -30 us still reads "-0,0000[s]".
  int64_t tenths = static_cast<int64_t>(vb::Round(microseconds / 100.0));  // units of 100 us
  int64_t fraction = tenths % 10000;
  int64_t totalSeconds = tenths / 10000;
  int64_t hours = totalSeconds / 3600;
  int64_t minutes = (totalSeconds / 60) % 60;
  int64_t seconds = totalSeconds % 60;
  std::string text, unit;
  if (hours >= 1) {
    text = std::to_string(hours) + ":" + vb::Format(static_cast<double>(minutes), "00") + ":" +
           vb::Format(static_cast<double>(seconds), "00") + ",";
  } else if (minutes < 1) {
    text = std::to_string(seconds) + ",";
    unit = "[s]";
  } else {
    text = std::to_string(minutes) + ":" + vb::Format(static_cast<double>(seconds), "00") + ",";
  }
  return sign + text + vb::Format(static_cast<double>(fraction), "0000") + unit;
}

std::string WriteLog(const std::string& text, int32_t counter, const std::string& logFile, int32_t maxSize) {
  AppState& app = App();
  std::string line;
  try {
    line = TimeText(ElapsedMs(false)) + "  ";
  } catch (const std::exception&) {
    line = "  ";  // a failed time computation still logs the text
  }
  if (counter != 0) line += "(" + vb::Format(counter, "000") + ") ";
  line += text;

  // The window gets the line before the file is tried, so a failed write does not lose it there.
  if (app.gbolLogFormLoaded) app.frmLog.AddLine(line);

  if (!logFile.empty()) {
    std::filesystem::path file = qv::platform::FromStoredPath(logFile);
    std::string prefix = vb::GeneralDate(vb::Now()) + " ";
    // The size is checked before the append, so the file may end up above the limit by the last
    // line and is moved away at the next call.
    RotateIfFull(file, maxSize);
    std::string error;
    if (AppendLine(file, prefix + line, error)) {
      KGRAB::NoteWriteSuccess(logFile);
    } else {
      // One box for a log that cannot be written; the lines then reach the
      // window alone until the file takes one again.
      KGRAB::ReportWriteFailure(logFile, error + " while opening " + logFile);
    }
  }
  return line;
}

}  // namespace modWritelog
