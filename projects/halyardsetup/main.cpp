// halyardsetup find|kill NAME: the installer's routines from a shell, for scripts of the Linux
// packages. Log lines go to standard error, the count to standard output.
#include <cstdio>
#include <cstring>

#include "EndApplication.h"

namespace {

void LogToStandardError(const char* text) { std::fprintf(stderr, "%s\n", text); }

int Usage() {
  std::fprintf(stderr, "usage: halyardsetup find|kill NAME\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  bool kill = std::strcmp(argv[1], "kill") == 0;
  if (!kill && std::strcmp(argv[1], "find") != 0) return Usage();
  InstallLogProc(LogToStandardError);
  if (kill) AcquireDebugPrivilege();
  int count = FindProcessAndKill(argv[2], kill ? 1 : 0);
  UnInstallLogProc();
  std::printf("%d\n", count);
  return 0;
}
