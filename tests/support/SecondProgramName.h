// This test program started again, as a child, from a second name of its file: the child may
// replace, remove or move that name (as an upgrade does to a running program) while every other
// test goes on running the program's own file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

namespace halyard {

// Makes `path` a second name of this program (a hard link, else a copy) and starts it with
// `--gtest_filter=<filter>`, the environment of this process and `variables` ("name=value"),
// its output captured.
std::unique_ptr<TChildProcess> StartUnderSecondName(const std::string& path,
                                                    const std::string& filter,
                                                    const std::vector<std::string>& variables);

// In the child: a new file renamed over the running program's file, as an upgrade installs one.
void ReplaceOwnProgramFile();

}  // namespace halyard
