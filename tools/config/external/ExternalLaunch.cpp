/*
 * Splits a typed argument text into words by shell-like quoting and starts a program with them
 * through posix_spawn. A launch goes from splitting to the argument vector, the file actions and
 * the spawn, and a step that reports an error ends it with that error number. After a successful
 * spawn a detached thread collects the exit status, so the caller does not block on the program.
 */
#include "ExternalLaunch.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tavrel {

std::string ExternalCommandLine(const std::string& path, const std::string& arguments) {
  return path + " " + arguments;
}

std::optional<std::vector<std::string>> SplitArguments(const std::string& arguments) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word.empty() so that an empty pair of quotes still counts as a word: a '' b
  // gives three words, the middle one empty.
  bool inWord = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const char c = arguments[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      // The character after a backslash is taken literally, blanks and quotes included; a
      // backslash before a newline drops both.
      if (++i == arguments.size()) return std::nullopt;
      if (arguments[i] != '\n') word += arguments[i];
    } else if (c == '\'') {
      // Nothing is special before the closing quote. i lands on that quote and the loop steps past
      // it, so text that follows without a blank joins the same word: 'a b'c gives the one word "a
      // bc".
      const size_t end = arguments.find('\'', i + 1);
      if (end == std::string::npos) return std::nullopt;
      word.append(arguments, i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i == arguments.size()) return std::nullopt;
        const char d = arguments[i];
        if (d == '"') break;
        // Inside double quotes a backslash escapes only these.
        if (d == '\\' && i + 1 < arguments.size() &&
            (arguments[i + 1] == '"' || arguments[i + 1] == '\\' || arguments[i + 1] == '$' ||
             arguments[i + 1] == '`' || arguments[i + 1] == '\n')) {
          if (arguments[++i] != '\n') word += arguments[i];
        } else {
          word += d;
        }
      }
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

namespace {

// Spawn attributes and file actions for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  // A copy would destroy the same actions and attributes twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t* Actions() { return &actions_; }
  posix_spawnattr_t* Attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

int LaunchExternalProgram(const std::string& path, const std::string& arguments, const std::string& directory,
                          pid_t* child) {
  const std::optional<std::vector<std::string>> words = SplitArguments(arguments);
  if (!words) return EINVAL;
  std::vector<char*> argv;
  std::string program = path;
  argv.push_back(program.data());
  // argv points into these strings, so they must not change or go away until posix_spawn has
  // returned.
  std::vector<std::string> held = *words;
  for (std::string& word : held) argv.push_back(word.data());
  argv.push_back(nullptr);
  SpawnSetup setup;
  if (!directory.empty()) {
    if (int error = posix_spawn_file_actions_addchdir_np(setup.Actions(), directory.c_str())) return error;
  }
  // Sockets, files and the serial bridge of this process stay out of it.
  if (int error = posix_spawn_file_actions_addclosefrom_np(setup.Actions(), 3)) return error;
  pid_t pid = 0;
  // The file actions run in the child before the program is loaded, so a relative path is looked
  // up from the starting directory. PATH is not searched.
  if (int error = posix_spawn(&pid, program.c_str(), setup.Actions(), setup.Attributes(), argv.data(), environ)) {
    return error;
  }
  // The caller must not wait on this id: the thread below does, and afterwards the system may
  // reuse the number.
  if (child != nullptr) *child = pid;
  // Nobody waits for the program; a thread of its own reaps it when it ends.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

}  // namespace tavrel
