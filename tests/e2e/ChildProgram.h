#pragma once
// The built program as a child process: started with posix_spawn with only
// the environment the test gives it, its stdout and stderr caught in files,
// and waited for up to a deadline that only guards against a hang (a child
// still running then is killed and the result says so).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

struct ChildResult {
    int exitCode = -1; // the exit status, -1 when the child did not exit
    int signal = 0;    // the signal that ended it, 0 when it exited
    bool hung = false; // still running at the deadline, then killed
    std::string out, err;
    // "exit 0" or "signal 9", the stderr and a hung mark, for messages.
    std::string Describe() const;
};

class ChildProgram {
public:
    // Starts program with the arguments (after its own path) and exactly
    // that environment; output files go to outputFolder.
    ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& outputFolder);
    // Kills and reaps a child still running.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t Pid() const { return pid_; }
    // True while the child has not ended (reaps it when it has).
    bool Running();
    // Waits for the end; past the deadline the child is killed.
    ChildResult Wait(std::chrono::seconds deadline = std::chrono::seconds(180));
    // SIGKILL, then reaps.
    ChildResult Kill();

private:
    ChildResult Collect();

    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    bool hung_ = false;
    std::string outFile_, errFile_;
};

} // namespace e2e
