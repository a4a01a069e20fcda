// Test equipment, compiled into every test program: the program runs in a
// runtime folder of its own, a fresh folder made inside the user's
// ($XDG_RUNTIME_DIR, else /tmp) before main and removed when it ends. The
// locks, pipes and other names that the code under test makes in its
// runtime folder so never meet those of another run of the suite, or of the
// programs the user runs meanwhile; the processes a test starts inherit it.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class QvTestRuntimeFolder {
 public:
  QvTestRuntimeFolder() {
    const char* outer = ::getenv("XDG_RUNTIME_DIR");
    std::string pattern = std::string(outer != nullptr && *outer != '\0' ? outer : "/tmp") + "/qv-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;  // the user's folder, then
    m_folder = pattern;
    m_owner = ::getpid();
    ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
  }
  ~QvTestRuntimeFolder() {
    // Not by a forked child that ends through exit(): the folder is the
    // parent's.
    if (m_folder.empty() || ::getpid() != m_owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  QvTestRuntimeFolder(const QvTestRuntimeFolder&) = delete;
  QvTestRuntimeFolder& operator=(const QvTestRuntimeFolder&) = delete;

 private:
  std::string m_folder;
  pid_t m_owner = 0;
};

const QvTestRuntimeFolder qvTestRuntimeFolder;

}  // namespace
