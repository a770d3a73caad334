// Whether a debugger is attached: the tracer of /proc/self/status.
#include "platform/DebuggerPresent.h"

#include <fstream>
#include <sstream>
#include <string>

namespace halyard {

bool StatusShowsTracer(std::string_view status) {
  constexpr std::string_view kField = "TracerPid:";
  std::size_t at = status.find(kField);
  if (at == std::string_view::npos || (at > 0 && status[at - 1] != '\n')) return false;
  at += kField.size();
  while (at < status.size() && (status[at] == ' ' || status[at] == '\t')) ++at;
  std::size_t end = at;
  while (end < status.size() && status[end] >= '0' && status[end] <= '9') ++end;
  return end > at && status.substr(at, end - at).find_first_not_of('0') != std::string_view::npos;
}

bool UnderDebugger() {
  std::ifstream file("/proc/self/status");
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  return StatusShowsTracer(text.str());
}

}  // namespace halyard
