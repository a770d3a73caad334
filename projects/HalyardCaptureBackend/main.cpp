// The capture printer's CUPS backend: "halyard-capture job user title copies options [file]",
// or, without arguments, the line CUPS lists the device by.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "HalyardCaptureBackend/HalyardCaptureBackend.h"
#include "capture/RegisterCapture.h"

int main(int argc, char** argv) {
  using namespace halyard;
  if (argc == 1) {
    std::printf("direct %s \"Unknown\" \"Halyard capture printer\"\n", kCaptureBackendScheme);
    return kBackendOk;
  }
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
    return kBackendFailed;
  }
  RegisterCapture();
  TCaptureJob job;
  job.JobId = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  job.User = argv[2];
  job.Title = argv[3];
  job.Copies = std::max(1, std::atoi(argv[4]));
  job.Options = argv[5];
  if (argc == 7) {
    // Opened before the backend leaves root: the spool file is not the job's user's to read.
    const int file = ::open(argv[6], O_RDONLY | O_CLOEXEC);
    if (file < 0 || ::dup2(file, STDIN_FILENO) < 0) {
      std::fprintf(stderr, "ERROR: Halyard capture: cannot read the job\n");
      return kBackendFailed;
    }
    ::close(file);
  } else {
    job.Copies = 1;  // the filters before the backend made the copies already
  }
  std::string reason;
  if (!BecomeJobUser(job.User, reason)) {
    std::fprintf(stderr, "INFO: Halyard capture: %s\n", reason.c_str());
    // The job still goes to the forward queue, but never as root.
    std::string ignored;
    if (::geteuid() == 0 && !BecomeJobUser("lp", ignored)) {
      std::fprintf(stderr, "ERROR: Halyard capture: cannot leave root\n");
      return kBackendFailed;
    }
  }
  const char* uri = std::getenv("DEVICE_URI");
  job.ForwardQueue = ForwardQueueOfURI(uri ? uri : "");
  // A test names its own receiver; the program's is that of the job's user.
  if (const char* target = std::getenv("HALYARD_CAPTURE_TARGET")) job.TargetName = target;
  try {
    return RunCaptureBackend(job, [](const std::string& line) {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    });
  } catch (const std::exception& e) {
    // Memory that ran out on the way: the job fails as a job, never as a crash of the backend.
    std::fprintf(stderr, "ERROR: Halyard capture: %s\n", e.what());
    return kBackendFailed;
  }
}
