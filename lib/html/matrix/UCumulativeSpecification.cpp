// The cumulative display options and their defaults.
#include "html/matrix/UCumulativeSpecification.h"

#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7DTDecoder.h"

namespace halyard {

TCumulativeSpecification::TCumulativeSpecification()
    : FCumulativeCodes(TRef<IHL7CEList>(MakeRef<TCEDecoder>().get())) {}

}  // namespace halyard
