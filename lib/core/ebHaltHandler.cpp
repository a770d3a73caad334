// The fatal path and its crash report.
#include "core/ebHaltHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/Thread.h"

namespace halyard {

namespace {

// Ends the process after writing one crash report to standard error and to a new file in the
// report folder. RaiseAsFatal just forwards to FatalErrorHandler, which builds the text, writes it
// to both places and exits, so neither returns. The folder is the shared state here: it is read
// and set under one mutex, and both are function-local statics, so they can be used while other
// units are still initialising.
std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}

std::string& FolderValue() {
  static std::string folder;
  return folder;
}

std::string StackText() {
  void* frames[64];
  int count = backtrace(frames, 64);
  // This can return null when it cannot allocate; each frame is then listed as "?".
  char** symbols = backtrace_symbols(frames, count);
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "  ";
    text += symbols ? symbols[i] : "?";
    text += '\n';
  }
  std::free(symbols);
  return text;
}

void WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = RetryOnEintr([&] { return ::write(fd, data, left); });
    // An error ends the write quietly: the process is about to end and has nowhere else to report
    // it.
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void SetFatalReportFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(FolderLock());
  FolderValue() = folder;
}

std::string FatalReportFolder() {
  std::lock_guard<std::mutex> guard(FolderLock());
  if (!FolderValue().empty()) return FolderValue();
  const char* tmp = std::getenv("TMPDIR");
  return (tmp && *tmp) ? tmp : "/tmp";
}

std::string BuildFatalReport(const Exception& error) {
  std::string report;
  report += kFatalReportTitle;
  report += "\n\n";
  report += kFatalReportText;
  report += "\n\nprocess id: " + std::to_string(::getpid());
  report += "\nthread id: " + std::to_string(CurrentThreadId());
  int depth = 0;
  for (const Exception* e = &error; e; e = e->InnerException(), ++depth) {
    report += depth == 0 ? "\nexception class: " : "\ninner exception class: ";
    report += e->ClassName();
    report += depth == 0 ? "\nexception message: " : "\ninner exception message: ";
    report += e->Message();
  }
  report += "\n\ncall stack:\n";
  report += StackText();
  return report;
}

void FatalErrorHandler(const Exception& error) {
  std::string report;
  try {
    report = BuildFatalReport(error);
  } catch (...) {
    // Building the full text can itself raise; this shorter report leaves out the inner exceptions
    // and the stack.
    report = std::string(kFatalReportTitle) + "\n" + error.Message() + "\n";
  }
  WriteAll(STDERR_FILENO, report);
  auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::string path = FatalReportFolder() + "/crash-" + std::to_string(::getpid()) + "-" +
                     std::to_string(stamp) + ".txt";
  // O_EXCL makes the open fail rather than reuse an existing file; standard error already has the
  // report by then.
  if (TScopedFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)); file) {
    WriteAll(file.Get(), report);
    ::fsync(file.Get());
  }
  // _Exit runs no destructors or exit handlers, so no more of the failed program's code runs.
  std::_Exit(kFatalExitCode);
}

void RaiseAsFatal(const Exception& error) {
  FatalErrorHandler(error);
}

}  // namespace halyard
