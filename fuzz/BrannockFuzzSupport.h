// What the download client's fuzz targets share: a log that writes nothing, a stand-in PIT
// converter, and the check that every file a run wrote lies where it may.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/ebLogBase.h"
#include "routing/EMailConnections.h"

namespace halyard::fuzz {

class TQuietBrannockLog : public TebConsoleLog {
 public:
  TQuietBrannockLog() : TebConsoleLog(llNone) {}

 protected:
  void WriteLine(int, const std::string&) override {}
};

class TBrannockFuzzPIT : public TebInterfacedObject, public virtual IHL72PIT {
 public:
  std::string Convert(const std::string& message, std::string&, const std::string&) override {
    return "PIT\r\n" + message.substr(0, 64);
  }
};

// Traps unless every file under `scratch` lies directly in one of `folders` or anywhere under
// `base` (the acknowledgement manager and archive keep their own files there).
inline void TrapUnlessBrannockFilesContained(const std::string& scratch,
                                             const std::vector<std::string>& folders,
                                             const std::string& base) {
  namespace fs = std::filesystem;
  std::vector<fs::path> allowed;
  for (const std::string& folder : folders) allowed.push_back(fs::weakly_canonical(folder));
  const fs::path baseFolder = fs::weakly_canonical(base);
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    if (!entry.is_regular_file()) continue;
    const fs::path parent = fs::weakly_canonical(entry.path().parent_path());
    bool inside = false;
    for (const fs::path& folder : allowed) inside = inside || parent == folder;
    const std::string relative = parent.lexically_relative(baseFolder).string();
    inside = inside || (!relative.empty() && relative.rfind("..", 0) != 0);
    if (!inside) __builtin_trap();
  }
}

}  // namespace halyard::fuzz
