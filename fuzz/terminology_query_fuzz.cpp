// Fuzzed texts through the terminology query reader: only the program's exceptions may come
// out, the reader is free again after every parse, and a query it gives writes a QRD that reads
// back to the same query: the same QRD written again, and the same hash where the QRD carries
// everything the hash holds (the long form, a search text in lower case).
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "core/StrCase.h"
#include "hl7/IQRDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/ebSMQueries.h"
#include "terminology/ebTerminologyParser.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::StartSecurityFuzzFramework(), RegisterTerminology(), true);
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    TRef<ISMQuery> query = TerminologyReader()->ParseTerminologyQuery(text);
    if (!query) __builtin_trap();
    TRef<IQRD> qrd = Supports<IQRD>(THL7ComboBase::SegmentHolder("QRD"));
    query->WriteToQRD(qrd);
    TRef<TsmQuery> read = MakeRef<TsmQuery>(qrd);
    TRef<IQRD> again = Supports<IQRD>(THL7ComboBase::SegmentHolder("QRD"));
    read->WriteToQRD(again);
    if (THL7ComboBase::SegmentString("QRD", again) != THL7ComboBase::SegmentString("QRD", qrd))
      __builtin_trap();
    if (query->GetDescriptionTypes().Count() == 0 &&
        query->GetSearchString() == LowerCase(query->GetSearchString()) &&
        TsmQuery::HashFromQRD(qrd) != query->HashValue())
      __builtin_trap();
  });
  if (TerminologyStack() != nullptr) __builtin_trap();
  return 0;
}
