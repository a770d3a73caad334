// Starting, waiting for and reaching the private servers of tests (slapd, cupsd): each step
// bounded in time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace halyard {

// The whole of a file, empty when it cannot be read.
std::string ReadTestFile(const std::string& path);
// The permission bits of a file (0 when it cannot be read).
unsigned TestFileMode(const std::string& path);
// Starts `argv` (a path first) with standard output and error appended to `outFile`, standard
// input from /dev/null, and `extraEnvironment` ("NAME=value") added to this process's
// environment; raises std::runtime_error when it cannot be started.
pid_t SpawnTestProcess(const std::vector<std::string>& argv, const std::string& outFile,
                       const std::vector<std::string>& extraEnvironment = {});
// Waits up to `limit` for `pid`; its exit status, or -1 after killing it when it did not end.
int WaitForTestProcess(pid_t pid, std::chrono::milliseconds limit);
// A port on 127.0.0.1 nobody listens on just now.
int FreeLoopbackPort();
// Whether something accepts connections on 127.0.0.1:`port`.
bool LoopbackPortAccepts(int port);

}  // namespace halyard
