// Test equipment: a program that writes its arguments, its working folder
// and its open descriptors, one per line, into the file named by the
// environment variable TAVREL_PROBE_OUT.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("TAVREL_PROBE_OUT");
  if (out == nullptr) return 2;
  // The descriptors first, before the report's own file is opened.
  std::string fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      if (std::atoi(entry->d_name) == own) continue;
      fds += std::string("fd ") + entry->d_name + "\n";
    }
    closedir(dir);
  }
  std::FILE* file = std::fopen(out, "w");
  if (file == nullptr) return 3;
  for (int i = 0; i < argc; ++i) std::fprintf(file, "arg %s\n", argv[i]);
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr) std::fprintf(file, "cwd %s\n", cwd);
  std::fputs(fds.c_str(), file);
  std::fputs("end\n", file);
  std::fclose(file);
  return 0;
}
