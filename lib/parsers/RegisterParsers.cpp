#include "parsers/RegisterParsers.h"

#include "parsers/DateEditParser.h"

namespace halyard {

void RegisterParsers() { RegisterDateEditParser(); }

}  // namespace halyard
