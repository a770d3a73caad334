// The three-valued answer to whether a party can be reached: yes, no, or not known because the
// check failed.
#pragma once

#include <cstdint>

namespace halyard {

enum class TisOnline : std::uint8_t { onTrue, onFalse, onUnknown };

}  // namespace halyard
