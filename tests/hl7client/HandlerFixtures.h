// The message fixtures of the handler tests.
#pragma once

#include <string>

namespace halyard {

// The ER7 text of tests/hl7client/data/<name>: one segment a line in the file.
std::string HandlerFixture(const std::string& name);
// Lines joined into ER7: each "\n" becomes the segment separator.
std::string ER7(std::string lines);

}  // namespace halyard
