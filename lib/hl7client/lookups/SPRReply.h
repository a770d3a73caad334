// What the two stored-procedure components share: the walk of a one-message reply that notes
// its RDF and rows, the rows by number, and the writing of one QIP parameter into the SPR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

class IRDF;
class THL7ComboBase;

struct TSPRReplyIndex {
  std::int32_t RDF_Index = -1;
  std::int32_t RDT_Count = 0;
  std::int32_t RDT_Start = -1;
  std::vector<std::int32_t> RDT_Positions;

  void Clear();
  // Exactly one message, else EHL7ValidationError; from position 2 an ERR raises at once; a QAK
  // whose status is not exactly "OK" raises EHL7FailedMethod at once (`rejectAtOnce`) or after
  // the walk. The RDF position is kept from an earlier walk when the reply has none.
  void Walk(THL7ComboBase& reply, bool rejectAtOnce);
  TRef<IRDF> RDF(THL7ComboBase& reply) const;
  // Row `index`: the index-th RDT of the reply.
  TRef<IRDT> Row(THL7ComboBase& reply, std::int32_t index) const;
};

// Writes repetition `repeat` of SPR-4 (the SPR at position 1): the name in component 1 when
// given, the values in component 2 (one value whole, several as sub-components).
void WriteSPRParameter(THL7ComboBase& request, std::int32_t repeat, const std::string& fieldName,
                       const std::vector<std::string>& values);

}  // namespace halyard
