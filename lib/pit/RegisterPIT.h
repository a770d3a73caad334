// The PIT library's one registration call.
#pragma once

namespace halyard {

// Installs the HL7 to PIT converter behind routing's CreateHL72PIT and the known result kinds'
// layouts behind the result pages' SpecificFormatting; safe to call more than once.
void RegisterPIT();

}  // namespace halyard
