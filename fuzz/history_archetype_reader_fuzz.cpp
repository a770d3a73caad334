// Fuzz target: any bytes as an ER7 message through the archetyped message reader into the
// clinical history it carries: every count, entry and section read and every view model built
// (the family history's included) ends without a crash or a hang. An answer to bad input is an
// exception of the program's hierarchy; a blank or non-numeric age or sensitivity never takes
// the family history down.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype/RegisterArchetype.h"
#include "history/model/AlertsIntf.h"
#include "history/family/FamilyHistoryIntf.h"
#include "history/model/ObstetricsIntf.h"
#include "history/model/SocialHistoryIntf.h"
#include "history/model/VitalsHistoryIntf.h"
#include "history/model/ebPastHistory.h"
#include "hl7/RegisterHL7.h"

using namespace halyard;

namespace {

template <class TCount, class TGet>
void ReadEntries(TCount count, TGet get) {
  const std::int32_t entries = count();
  for (std::int32_t index = 0; index <= entries && index < 64; ++index)
    fuzz::Guarded([&] { get(index); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterHL7();
    RegisterArchetype();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  // A reading that fails keeps what it built, as the edit form's does.
  fuzz::Guarded([&] { reader->ReadHL7String(text, 0); });
  const TRef<ICENPatientHistoryv2> history = TCENPastHistory::CreateFoReader(reader);
  ReadEntries([&] { return history->PastHistoryCount(); },
              [&](std::int32_t index) { history->GetPastHistory(index); });
  ReadEntries([&] { return history->SurgicalHistoryCount(); },
              [&](std::int32_t index) { history->GetSurgicalHistory(index); });
  ReadEntries([&] { return history->FamilyHistoryCount(); },
              [&](std::int32_t index) { history->GetFamilyHistory(index); });
  ReadEntries([&] { return history->DrugMisuseCount(); },
              [&](std::int32_t index) { history->GetDrugMisuse(index); });
  fuzz::Guarded([&] { history->GetSocialHistory(); });
  fuzz::Guarded([&] { history->SocialHistoryViewModel(); });
  fuzz::Guarded([&] { history->PregnancyHistoryViewModel(); });
  fuzz::Guarded([&] { history->VitalsHistoryViewModel(); });
  fuzz::Guarded([&] { history->AlertsHistoryViewModel(); });
  try {
    history->GetFamilyHistoryV2()->FamilyHistoryViewModel();
  } catch (const EConvertError&) {
    // The family history reads a number that is no number as absent.
    std::abort();
  } catch (const Exception&) {
  }
  return 0;
}
