// A CUPS backend for tests, "optfile:<path>": it writes each job's bytes to <path> and the job's
// options to <path>.options.
#pragma once

#include <sys/stat.h>

#include <string>

#include "print/PrintTestSupport.h"

namespace halyard::testing {

inline constexpr const char* kOptionsFileBackend =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'direct optfile \"Unknown\" \"Options file\"'; exit 0; fi\n"
    "out=\"${DEVICE_URI#optfile:}\"\n"
    "printf '%s\\n' \"$5\" > \"$out.options\"\n"
    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n";

// Writes the backend into `folder` (made reachable for the server's "lp" user); its path.
inline std::string WriteOptionsFileBackend(const std::string& folder) {
  const std::string backend = folder + "optfile";
  PrintTestWrite(backend, kOptionsFileBackend);
  ::chmod(backend.c_str(), 0755);
  ::chmod(folder.c_str(), 0755);
  return backend;
}

}  // namespace halyard::testing
