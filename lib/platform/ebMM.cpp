// Memory-manager switches.
#include "platform/ebMM.h"

#include <malloc.h>
#include <sys/resource.h>

#include "core/CharClass.h"
#include "core/StrCase.h"

namespace halyard {

namespace {

// The switch name without its "-" or "/", or empty when the argument is no switch.
std::string SwitchBody(const std::string& arg) {
  if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return std::string();
  return arg.substr(1);
}

std::optional<std::uint64_t> ParseLimit(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 4294967295ull) return std::nullopt;
  return value;
}

}  // namespace

TMemoryManagerSwitches ParseMemoryManagerSwitches(const std::vector<std::string>& params) {
  static const std::string kLimit = "MM_SetMemoryUsageLimit";
  TMemoryManagerSwitches switches;
  for (std::size_t i = 0; i < params.size(); ++i) {
    std::string body = SwitchBody(params[i]);
    if (body.empty()) continue;
    if (SameText(body, "MM_AllocateTopDown")) switches.AllocateTopDown = true;
    if (SameText(body, "MM_EnterDebugMode")) switches.EnterDebugMode = true;
    if (SameText(body, "MM_EraseOnFree")) switches.EraseOnFree = true;
    if (body.size() >= kLimit.size() && SameText(body.substr(0, kLimit.size()), kLimit)) {
      std::string value = body.substr(kLimit.size());
      if (!value.empty() && value[0] == ':') value.erase(0, 1);
      if (value.empty() && i + 1 < params.size()) value = params[i + 1];
      if (auto limit = ParseLimit(value)) switches.MemoryUsageLimit = limit;
    }
  }
  return switches;
}

void ApplyMemoryManagerSwitches(const TMemoryManagerSwitches& switches) {
  if (switches.EraseOnFree) mallopt(M_PERTURB, 0xA5);
  if (switches.MemoryUsageLimit) {
    // A limit of 0 means "no limit": the soft limit goes back up to the hard one.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0) {
      limit.rlim_cur = *switches.MemoryUsageLimit == 0
                           ? limit.rlim_max
                           : static_cast<rlim_t>(*switches.MemoryUsageLimit);
      setrlimit(RLIMIT_AS, &limit);
    }
  }
}

}  // namespace halyard
