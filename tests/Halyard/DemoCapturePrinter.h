// The demo's capture printer for a walk: a private cupsd whose jobs reach the program of a demo
// profile (its runtime folder), a file queue "Forward", and the capture queue "HalyardCapture"
// that packaging/cups/install-halyard-capture.sh installs into it (the server named by its
// folders and CUPS_SERVER, nothing of the system's touched).
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/Cupsd.h"

namespace halyard {

// The printer for the profile whose runtime folder is `runtimeFolder`; a fatal failure of the
// calling test when a queue cannot be set up.
inline void StartDemoCapturePrinter(const std::string& runtimeFolder,
                                    std::unique_ptr<TCupsd>& cupsd) {
  std::ifstream policy(HALYARD_CAPTURE_POLICY);
  TCupsd::TOptions options;
  options.JobEnvironment = {"XDG_RUNTIME_DIR=" + runtimeFolder};
  options.Configuration =
      "DefaultAuthType Basic\n" + std::string(std::istreambuf_iterator<char>(policy), {});
  cupsd = std::make_unique<TCupsd>(std::vector<std::pair<std::string, std::string>>{}, options);
  std::string output;
  ASSERT_EQ(cupsd->RunTool({"/usr/sbin/lpadmin", "-p", "Forward", "-E", "-v",
                            "file://" + cupsd->File("spool/tmp/forward.pdf"), "-P",
                            HALYARD_CAPTURE_PPD},
                           output),
            0)
      << output;
  ASSERT_EQ(cupsd->RunTool({"/bin/sh", HALYARD_INSTALL_CAPTURE, "--server-root",
                            cupsd->File("conf"), "--server-bin", cupsd->File("bin"), "Forward",
                            HALYARD_CAPTURE_BACKEND},
                           output),
            0)
      << output;
}

}  // namespace halyard
