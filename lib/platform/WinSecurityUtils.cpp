// The process user's account name from the password database.
#include "platform/WinSecurityUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace halyard {
namespace {

constexpr const char* kUnknownUser = "Unknown";

}  // namespace

std::string GetWindowsUserName() {
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  int error;
  while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
    buffer.resize(buffer.size() * 2);
  if (error != 0 || found == nullptr || found->pw_name == nullptr) return {};
  return found->pw_name;
}

std::string GetLoggedOnUserName() {
  std::string name = GetWindowsUserName();
  return name.empty() ? kUnknownUser : name;
}

}  // namespace halyard
