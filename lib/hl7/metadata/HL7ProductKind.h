// Whether the running program is the application server: the patient paths give the EHR's past
// history only there. The application shell installs the answer once it knows the product kind
// (from the executable's name, else from the configuration); until then the answer is false.
#pragma once

#include <functional>

namespace halyard {

bool IsApplicationServerProduct();
// Installs the shell's answer; an empty function restores "false".
void SetApplicationServerProductAnswer(std::function<bool()> answer);

}  // namespace halyard
