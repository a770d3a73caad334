// IHI qualification in PID-3.
#include "convert/QualifyAusIHI.h"

#include <cstdint>

#include "core/Exception.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/NehtaIdentifiers.h"

namespace halyard {

// Scans the current message's segments in order up to the first one named PID, then edits its
// identifiers in place; a message without a PID is left unchanged.
void QualifyAusIHIInCurrentMessage(THL7MsgTranslator& translator) {
  HALYARD_ASSERT(translator.IndividualMessages(), kQualifyIHINeedsIndividualMessages);
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator.GetSegmentName(index) != "PID") continue;
    TRef<IPID> pid = Supports<IPID>(translator.GetSegment(index));
    // A first PID that does not offer IPID ends the search too: later PID segments are not tried
    // in its place.
    if (!pid) return;
    const std::int32_t repetitions = pid->GetInternal_ID_Count();
    for (std::int32_t repetition = 0; repetition < repetitions; ++repetition) {
      TRef<IHL7CX> id = pid->GetInternal_ID(repetition);
      // A missing or non-IHI repetition is passed over, so an IHI in a later one is still reached.
      if (!id || !IsValidIHI(id->GetIDNumber())) continue;
      id->GetAssigningAuthority()->SetNameSpaceID("AUSHIC");
      id->SetIdentifierTypeCode("NI");
    }
    return;
  }
}

}  // namespace halyard
