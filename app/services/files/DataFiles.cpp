/*
 * Puts default files into the data folder and reads their dates. EnsureDataFiles takes each name
 * through EnsureDataFile, which tests for the name and, when it is absent, passes it by
 * CopyDefaultDataFile to CopyFileBinary. The folder texts come from App(), so they have to be set
 * before any of these calls except CopyFileBinary, which takes whole paths.
 */
#include "DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <vector>

#include "AppState.h"
#include "Environment.h"
#include "vb/VbDate.h"
#include "vb/VbError.h"

namespace KGRAB {

// Each name starts with a slash because it is joined to the folder text with nothing in between.
const std::array<const char*, 15> DefaultDataFiles = {
    "/LANG.DAT",       "/CORVA.CAM",    "/PaRecSer.DAT", "/AVIOptsCmp.opt", "/AVIOptsDlg.opt",
    "/BayerWhite.DAT", "/Testmenu.ini", "/PaSave.DAT",   "/PaLoad.DAT",     "/ADConv.ini",
    "/MeConv.ini",     "/testloop.ini", "/AutoSave.ini", "/Filter.ini",     "/hpxgb.ini",
};

namespace {

// The creation date of the file as a general date (its birth time, else
// its last modification); empty when it is missing or cannot be opened.
std::string FileDateText(const std::string& file) {
  std::filesystem::path path = qv::platform::FromStoredPath(file);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct statx sx {};
  time_t when = 0;
  // The empty path with AT_EMPTY_PATH asks about the open descriptor itself, so this call and the
  // fstat below describe the same file.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    // Not every file system records a birth time; stx_mask tells whether the field was really
    // filled in.
    when = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  } else {
    struct stat st {};
    if (::fstat(fd, &st) == 0) when = st.st_mtime;
  }
  ::close(fd);
  std::tm local{};
  localtime_r(&when, &local);
  return vb::GeneralDate(vb::DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                         vb::TimeSerial(local.tm_hour, local.tm_min, local.tm_sec));
}

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }
  // Hands the descriptor to the caller, and the -1 left behind keeps the destructor from closing
  // it a second time.
  int Release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

// Read errors come back as the plain number and write errors with 1000 added, so the caller can
// tell which side failed.
int32_t CopyBytes(int from, int to) {
  std::vector<char> block(64 * 1024);
  for (;;) {
    ssize_t got = ::read(from, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return vb::FileErrorNumber(errno, false);
    if (got == 0) return 0;
    // A write may take only part of the block: with 65536 bytes read and 40000 written, the next
    // pass offers the remaining 25536.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(to, block.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return 1000 + vb::FileErrorNumber(put < 0 ? errno : ENOSPC, true);
      done += put;
    }
  }
}

}  // namespace

void EnsureDataFiles() {
  for (const char* name : DefaultDataFiles) EnsureDataFile(name);
}

void EnsureDataFile(const std::string& name) {
  std::error_code ec;
  std::filesystem::path file = qv::platform::FromStoredPath(App().gstrDataPath + name);
  // symlink_status does not follow links, so even a link whose target is gone counts as present
  // and is left alone.
  if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;
  CopyDefaultDataFile(name);
}

std::string GetDataFileDate(const std::string& name) {
  return FileDateText(App().gstrDataPath + name);
}

int32_t CopyDefaultDataFile(const std::string& name) {
  return CopyFileBinary(App().gstrAppPath + name, App().gstrDataPath + name);
}

int32_t CopyFileBinary(const std::string& source, const std::string& destination) {
  if (source.empty()) return 0;
  std::filesystem::path from = qv::platform::FromStoredPath(source);
  std::filesystem::path to = qv::platform::FromStoredPath(destination);
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) return vb::FileErrorNumber(errno, false);

  // The temporary file sits in the destination's folder, hence on the same file system, which
  // rename needs. mkstemp replaces the X's in this very string, so pattern holds the real name
  // afterwards.
  std::string pattern = to.string() + ".copy-XXXXXX";
  Fd out(::mkstemp(pattern.data()));
  if (out.Get() < 0) return 1000 + vb::FileErrorNumber(errno, true);
  ::fchmod(out.Get(), 0644);
  int32_t result = CopyBytes(in.Get(), out.Get());
  // Closed by hand because a write error can surface only at close; after a failed copy the
  // destructor closes it instead.
  if (result == 0 && ::close(out.Release()) != 0) result = 1000 + vb::FileErrorNumber(errno, true);
  if (result == 0 && ::rename(pattern.c_str(), to.c_str()) != 0) result = 1000 + vb::FileErrorNumber(errno, true);
  if (result != 0) ::unlink(pattern.c_str());
  return result;
}

}  // namespace KGRAB

