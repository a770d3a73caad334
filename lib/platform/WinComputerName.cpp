// The computer's name from the kernel's host name.
#include "platform/WinComputerName.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/Exception.h"

namespace halyard {

std::string GetWindowsComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name) != 0) {
    int error = errno;
    throw EOSError("Cannot read the computer name. " +
                   std::error_code(error, std::generic_category()).message());
  }
  name[HOST_NAME_MAX] = '\0';
  return name;
}

}  // namespace halyard
