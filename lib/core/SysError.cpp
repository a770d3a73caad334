// The system's text for an errno value.
#include "core/SysError.h"

#include <system_error>

namespace halyard {

std::string ErrnoText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace halyard
