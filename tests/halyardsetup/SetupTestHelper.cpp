// A running copy for the setup library's tests. Writes "ready" to the file argv[1] once its
// signal handling is in place, "term" when SIGTERM arrives (then ends with 0), and waits.
// "ignore-term" makes it ignore SIGTERM; "find-self" asks the library for its own executable
// with kill and writes the count instead of waiting.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "EndApplication.h"

namespace {

int MarkerFd = -1;

void WriteMarker(const char* text) {
  ssize_t written = ::write(MarkerFd, text, std::strlen(text));
  (void)written;
}

void OnTerminate(int) {
  WriteMarker("term\n");
  ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  MarkerFd = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (MarkerFd < 0) return 2;
  std::string mode = argc > 2 ? argv[2] : "";
  if (mode == "find-self") {
    char path[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", path, sizeof path - 1) <= 0) return 2;
    WriteMarker((std::to_string(FindProcessAndKill(path, 1)) + "\n").c_str());
    return 0;
  }
  struct sigaction action {};
  action.sa_handler = mode == "ignore-term" ? SIG_IGN : OnTerminate;
  ::sigaction(SIGTERM, &action, nullptr);
  WriteMarker("ready\n");
  for (;;) ::pause();
}
