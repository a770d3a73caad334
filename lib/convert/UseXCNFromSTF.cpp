// Provider completion from the STF cache.
#include "convert/UseXCNFromSTF.h"

#include <cstdint>

#include "core/Exception.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/types/HL7TypesBase.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {

namespace {

// A null entry is skipped, so callers can hand over a getter's result untested.
void Complete(ISTFCache& cache, const TRef<IHL7XCN>& xcn) {
  if (xcn) cache.CompleteXCN(xcn, false);
}

void CompleteAll(ISTFCache& cache, const TRef<IHL7XCNList>& list) {
  if (!list) return;
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index) Complete(cache, list->GetItem(index));
}

}  // namespace

// Completes providers in place in one pass: the segment objects belong to the given translator,
// and no output message is built. The count is read once, which holds because completing fills
// fields and the loop adds or removes no segments.
void TCompleteXCNFromSTF::FixMessage(THL7Translator* translator) {
  HALYARD_ASSERT(translator != nullptr, "Assertion failure");
  // Fetched once and shared by all segments of the pass.
  TRef<ISTFCache> cache = HL7STFCache();
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator->GetSegmentName(index);
    if (name == "PV1") {
      if (TRef<IPV1> pv1 = Supports<IPV1>(translator->GetSegment(index))) {
        CompleteAll(*cache, pv1->GetAttending_Doctor_List());
        CompleteAll(*cache, pv1->GetReferring_Doctor_List());
        CompleteAll(*cache, pv1->GetConsulting_Doctor_List());
        CompleteAll(*cache, pv1->GetAdmitting_Doctor_List());
      }
    } else if (name == "ORC") {
      // The ordering provider is taken as a single value here, whereas OBR below goes through a
      // list of them.
      if (TRef<IORC> orc = Supports<IORC>(translator->GetSegment(index)))
        Complete(*cache, orc->getOrdering_Provider());
    } else if (name == "OBR") {
      if (TRef<IOBR> obr = Supports<IOBR>(translator->GetSegment(index))) {
        CompleteAll(*cache, obr->GetResult_Copies_To_List());
        CompleteAll(*cache, obr->GetOrdering_Provider_List());
      }
    } else if (name == "PRD") {
      // The whole segment goes to the cache, not a provider field picked out of it as in the other
      // branches.
      if (TRef<IPRD> prd = Supports<IPRD>(translator->GetSegment(index))) cache->CompletePRD(prd);
    }
  }
}

}  // namespace halyard
