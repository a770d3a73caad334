// What every test program does as it starts: it takes a runtime folder of its own, removed as it
// ends (the user's runtime folder is where the real program's sockets and named locks live),
// named with the suite run's mark where the run gives one, so that the runner can tell a folder of
// this run's from one another process made in the system's temporary folder (scripts/test.sh).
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
// The suite run's mark (scripts/leftovers.sh): random, held by this run's programs alone.
constexpr const char* kRunMarkVariable = "HALYARD_TEST_RUN_MARK";

void TakeRuntimeFolder() {
  const char* shared = std::getenv(kRunRuntimeVariable);
  if (shared && *shared) return;
  // Named with the process id, which tells a folder one left (ended by a signal) as its own, and
  // with the run's mark.
  std::string prefix = "halyard-runtime-" + std::to_string(::getpid());
  const char* mark = std::getenv(kRunMarkVariable);
  if (mark && *mark) prefix += std::string("-") + mark;
  std::string folder = MakeProcessFolder(prefix);
  folder.pop_back();  // the trailing separator
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  ::setenv(kRunRuntimeVariable, folder.c_str(), 1);
}

[[maybe_unused]] const bool kRunStarted = (TakeRuntimeFolder(), true);

}  // namespace

std::vector<std::string> TestRunVariables() {
  std::vector<std::string> variables;
  for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR", kRunRuntimeVariable, kRunMarkVariable}) {
    const char* value = std::getenv(name);
    if (value && *value) variables.push_back(std::string(name) + "=" + value);
  }
  return variables;
}

}  // namespace halyard
