// What a test program takes from the suite's run as it starts (TestRun.cpp).
#pragma once

#include <string>
#include <vector>

namespace halyard {

// The variables ("NAME=value") that give a program a test starts with an environment of its own
// the run's temporary folder and this test program's runtime folder, so that what it makes there
// goes with the run; those unset here are left out.
std::vector<std::string> TestRunVariables();

}  // namespace halyard
