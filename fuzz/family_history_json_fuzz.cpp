// Fuzz target: the family-history JSON document. Whatever the bytes, reading them either gives a
// family history or raises the JSON reader's error; a family history read then takes identifiers,
// genogram levels, its conditions list and the relationship of every relative without a crash or
// a hang (parent links that form cycles included), and afterwards every person has an identifier.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history/family/RelationshipCalculator.h"
#include "json/RegisterJSON.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterJSON();
    RegisterHL7();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IFamilyHistory> history;
  try {
    history = TFamilyHistory::CreateFromJSON(text);
  } catch (const Exception&) {
    return 0;
  }
  if (!history) std::abort();
  history->FixRelativeIDs();
  history->CalculateGenogramLevels();
  history->AllConditionsList();
  const TRef<TRelationshipCalculator> calculator =
      TRelationshipCalculator::CreateWithFamilyHistory(history);
  const TRef<IRelatives> relatives = history->GetRelatives();
  if (Trim(history->GetRelativeID()).empty()) std::abort();
  for (int index = 0; index < relatives->GetCount(); ++index) {
    const TRef<IRelative> relative = relatives->GetRelative(index);
    if (!relative || Trim(relative->GetRelativeID()).empty()) std::abort();
    TRef<IHL7CE> relationship = MakeRef<TDefaultCE>();
    calculator->CalculateRelationship(history, relative, relationship);
    relative->GetDeceased();
    for (int choice = 0; choice < relative->GetClinicalGenomicChoices()->GetCount(); ++choice) {
      relative->GetClinicalGenomicChoices()->GetChoice(choice)->GetAsString();
      relative->GetClinicalGenomicChoices()->GetChoice(choice)->GetAsHTML();
    }
  }
  return 0;
}
