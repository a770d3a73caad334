// Process facts for the logging chain, read from the kernel and the C library.
#include "platform/ProcessInfo.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace halyard {

namespace {

// Lines "Name:   1234 kB" of a /proc file, the value in bytes; 0 when absent.
std::uint64_t ProcValue(const std::string& content, const std::string& name) {
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, name.size(), name) != 0 || line.size() <= name.size() ||
        line[name.size()] != ':')
      continue;
    std::istringstream fields(line.substr(name.size() + 1));
    std::uint64_t value = 0;
    std::string unit;
    fields >> value >> unit;
    return unit == "kB" ? value * 1024 : value;
  }
  return 0;
}

std::string ReadProcFile(const char* path) {
  std::ifstream file(path);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// The user-space address range of a 64-bit x86 or ARM process (47 bits).
constexpr std::uint64_t kUserAddressSpace = 1ull << 47;

}  // namespace

std::uint32_t CurrentProcessId() {
  return static_cast<std::uint32_t>(::getpid());
}

std::uint32_t ParentProcessId() {
  // "pid (comm) state ppid ...": the command may hold blanks and parentheses, so the fields are
  // counted from the last ")".
  const std::string stat = ReadProcFile("/proc/self/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  std::uint32_t parent = 0;
  if (!(fields >> state >> parent)) return 0;
  return parent;
}

std::string ProcessExeName(std::uint32_t processId) {
  if (processId == 0) return {};
  const std::string link = "/proc/" + std::to_string(processId) + "/exe";
  char target[4096];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) return {};
  std::string path(target, static_cast<std::size_t>(length));
  // The kernel marks an executable replaced or removed since the start.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(),
                                                    kDeleted.size(), kDeleted) == 0)
    path.resize(path.size() - kDeleted.size());
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

TSystemMemoryStatus SystemMemoryStatus() {
  TSystemMemoryStatus status;
  const std::string meminfo = ReadProcFile("/proc/meminfo");
  status.TotalPhys = ProcValue(meminfo, "MemTotal");
  status.AvailPhys = ProcValue(meminfo, "MemAvailable");
  if (status.AvailPhys == 0) status.AvailPhys = ProcValue(meminfo, "MemFree");
  if (status.TotalPhys > 0 && status.AvailPhys <= status.TotalPhys)
    status.MemoryLoad =
        static_cast<std::uint32_t>((status.TotalPhys - status.AvailPhys) * 100 / status.TotalPhys);
  status.TotalPageFile = ProcValue(meminfo, "SwapTotal");
  status.AvailPageFile = ProcValue(meminfo, "SwapFree");

  status.TotalVirtual = kUserAddressSpace;
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < status.TotalVirtual)
    status.TotalVirtual = limit.rlim_cur;
  const std::uint64_t used = ProcValue(ReadProcFile("/proc/self/status"), "VmSize");
  status.AvailVirtual = used < status.TotalVirtual ? status.TotalVirtual - used : 0;
  return status;
}

THeapMemoryStatus HeapMemoryStatus() {
  const struct mallinfo2 info = ::mallinfo2();
  THeapMemoryStatus status;
  status.Arena = info.arena;
  status.Mapped = info.hblkhd;
  status.Allocated = info.uordblks + info.hblkhd;
  status.Free = info.fordblks;
  status.FreeSmall = info.fsmblks;
  status.Releasable = info.keepcost;
  return status;
}

}  // namespace halyard
