#pragma once

// Starting the external camera configuration program: the command line text
// kept for the record, the arguments split into words by shell quoting
// rules (quotes and backslashes, no expansion of any kind), and the start
// itself without a shell: the path is the program as it stands, the child
// gets this process's environment, the starting directory as its current
// one (empty: this process's own) and no descriptor above 2; it is reaped
// without anyone waiting for it. Widget-free; any thread.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrel {

// The path, one blank, the arguments, as typed.
std::string ExternalCommandLine(const std::string& path, const std::string& arguments);

// The words of `arguments`; none when a quote is left open or a backslash
// ends the text.
std::optional<std::vector<std::string>> SplitArguments(const std::string& arguments);

// Starts the program; 0 with the child's id in `child`, else the error
// number (EINVAL for arguments that do not split).
int LaunchExternalProgram(const std::string& path, const std::string& arguments, const std::string& directory,
                          pid_t* child = nullptr);

}  // namespace tavrel
