// Registration of the HL7 library. Its units register nothing yet: the HL7 exception classes are
// those of util/ebCommon.h, registered with the exception factory there; segment classes add
// their registration here when they come.
#include "hl7/RegisterHL7.h"

namespace halyard {

void RegisterHL7() {}

}  // namespace halyard
