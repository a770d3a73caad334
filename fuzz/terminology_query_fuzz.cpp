// Fuzzed texts through the terminology query reader: only the program's exceptions may come
// out, the reader is free again after every parse, and a query it gives writes a QRD that reads
// back to the same hash.
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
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
    if (TsmQuery::HashFromQRD(qrd) != query->HashValue()) __builtin_trap();
  });
  if (TerminologyStack() != nullptr) __builtin_trap();
  return 0;
}
