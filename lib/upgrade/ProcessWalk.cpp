// The parent process through the platform layer's process facts.
#include "upgrade/ProcessWalk.h"

#include "platform/ProcessInfo.h"
#include "core/Exception.h"

namespace halyard {

std::string ParentProcessExeName() {
  try {
    return ProcessExeName(ParentProcessId());
  } catch (...) {
    PassOnOutOfMemory();
    return {};
  }
}

}  // namespace halyard
