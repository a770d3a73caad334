// Child processes of other users.
#include "support/RunAsUser.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace halyard {

// Forks a child that gives up root before running the caller's code, and turns its exit status
// into a yes or no for the parent.
bool CanRunAsOtherUsers() {
  return ::geteuid() == 0;
}

pid_t RunAsUser(uid_t uid, gid_t gid, const std::string& runtimeFolder,
                const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::mkdir(runtimeFolder.c_str(), 0700);
  // Order matters: changing owner and groups needs root's rights, so the user id, which gives them
  // up, goes last.
  if (::chown(runtimeFolder.c_str(), uid, gid) != 0 ||
      ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1) != 0 || ::setgroups(0, nullptr) != 0 ||
      ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
    ::_exit(3);
  try {
    body();
  } catch (...) {
    ::_exit(2);
  }
  ::_exit(0);
}

bool ChildSucceeded(pid_t child) {
  int status = 0;
  pid_t waited;
  // A signal can interrupt the wait without the child having ended.
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace halyard
