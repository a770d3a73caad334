// What every test program does as it starts: it takes a runtime folder of its own, removed as it
// ends (the user's runtime folder is where the real program's sockets and named locks live).
#include "support/TestRun.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/ScopedFolder.h"

namespace halyard {

namespace {

// Set for the programs a test program starts: a test program among them shares its folder, and
// one given a runtime folder of its own by a test (another user's) keeps that.
constexpr const char* kRunRuntimeVariable = "HALYARD_TEST_RUNTIME";

void TakeRuntimeFolder() {
  const char* shared = std::getenv(kRunRuntimeVariable);
  if (shared && *shared) return;
  // Named with the process id, which tells a folder one left (ended by a signal) as its own. The
  // name is kept short: the sockets inside must fit a socket address.
  std::string folder = MakeProcessFolder("halyard-runtime-" + std::to_string(::getpid()));
  folder.pop_back();  // the trailing separator
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  ::setenv(kRunRuntimeVariable, folder.c_str(), 1);
}

[[maybe_unused]] const bool kRunStarted = (TakeRuntimeFolder(), true);

}  // namespace

std::vector<std::string> TestRunVariables() {
  std::vector<std::string> variables;
  for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR", kRunRuntimeVariable}) {
    const char* value = std::getenv(name);
    if (value && *value) variables.push_back(std::string(name) + "=" + value);
  }
  return variables;
}

}  // namespace halyard
