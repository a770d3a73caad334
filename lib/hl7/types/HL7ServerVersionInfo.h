// The version values a server reports at the end of the universal identifier of its sending
// application: name=value pairs, separated by ";", in braces ("QD.SERVER{DBV=52;BUILD=7}").
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL7HD;

// The value that `hd`'s version block gives for `name` (compared without regard to case, the
// first pair of that name winning; the text after its first "=", possibly empty), or
// `defaultValue`. A universal identifier without "{" or not ending with "}" has no block and
// gives `defaultValue`. `hd` must be assigned.
std::string GetServerVersionInfoValue(const TRef<IHL7HD>& hd, const std::string& name,
                                      const std::string& defaultValue);

}  // namespace halyard
