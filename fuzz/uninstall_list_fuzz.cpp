// Fuzzed uninstall lists through the list reader: every name is a non-empty line without its
// line end, and the names written back one a line read back as the same names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/InstallServices.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = ParseUninstallList(text);
  std::size_t length = 0;
  std::string written;
  for (const std::string& name : names) {
    if (name.empty() || name.find('\n') != std::string::npos || name.back() == '\r') std::abort();
    length += name.size();
    written += name + "\n";
  }
  if (length > size) std::abort();
  if (ParseUninstallList(written) != names) std::abort();
  return 0;
}
