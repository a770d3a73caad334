// The parent process through the platform layer's process facts.
#include "upgrade/ProcessWalk.h"

#include "platform/ProcessInfo.h"

namespace halyard {

std::string ParentProcessExeName() {
  try {
    return ProcessExeName(ParentProcessId());
  } catch (...) {
    return {};
  }
}

}  // namespace halyard
