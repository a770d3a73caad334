// The process-wide mark of a program that is ending.
#include "core/ApplicationEnd.h"

#include <atomic>

namespace halyard {

namespace {

std::atomic<bool>& EndingMark() {
  static std::atomic<bool> mark{false};
  return mark;
}

}  // namespace

void MarkApplicationEnding() { EndingMark().store(true); }

bool ApplicationEnding() { return EndingMark().load(); }

void ClearApplicationEnding() { EndingMark().store(false); }

}  // namespace halyard
