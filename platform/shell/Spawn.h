#pragma once
// Starting programs: posix_spawnp with an argument vector, never through a
// shell. A working folder applies to the child only, so a worker thread that
// starts a program never moves the whole process.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Starts `program` (searched in PATH when it holds no '/') with argv[0] the
// program and then `arguments`, each one argument. With `wait`, waits for the
// child and stores its exit code (128 + the signal when a signal ended it);
// otherwise the child is reaped in the background and the exit code is 0.
// Returns 0 on success, else the error number of the failed start; `pid`
// receives the child's process id.
int SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& workingFolder, bool wait, int& exitCode, int* pid = nullptr);

// Starts a program as SpawnProgram does without waiting, but hands the
// child to the caller, who reaps it (or ends right after): nothing reaps it
// in the background. Same results; `pid` receives the child's process id.
int SpawnOwnedProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder, int& pid);

// Runs a program as SpawnProgram does with `wait`, and hands back the first
// line it writes to its standard output (newline kept; at most
// kFirstLineLimit bytes). Its further output is not read. Same results.
constexpr size_t kFirstLineLimit = 4096;
int SpawnProgramFirstLine(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingFolder, std::string& firstLine, int& exitCode);

// Hands a document, folder or web address to the desktop's default handler
// (xdg-open, with the target as its one argument). A target that names no
// existing file and has no scheme fails with ENOENT before anything starts; a
// relative file name is taken in the working folder when one is given.
// Same results as SpawnProgram.
int OpenWithDefaultHandler(const std::string& target, const std::string& workingFolder, bool wait,
                           int& exitCode);

} // namespace platform
