// Fuzzed drug-database replies through both interaction checkers' readers: the pairs, lines and
// texts they make, and their report pages, which always parse as XHTML; and through the product
// and allergen look-ups' readers, every row's text, code and concept. Only the program's
// exceptions may come out of a reader; no page may fail to parse.
#include <libxml/parser.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "HL7FuzzFramework.h"
#include "hl7/IAL1Gen.h"
#include "hl7/model/Allergies.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "medication/ebQDInteractions.h"
#include "medication_ui/UMedicationResultSets.h"

using namespace halyard;

namespace {

// Packs whose codes the seeds use, and one without a "PK" code.
TRef<TRxPackList> FuzzPacks() {
  TRef<TRxPackList> list = MakeRef<TRxPackList>();
  for (const char* json :
       {R"({"Description":"Alpha","Mappings":[{"SourceId":1,"SourceType":1,"CodeType":"PK","CodedValue":"100:1:1"}]})",
        R"({"Description":"Beta","Mappings":[{"SourceId":1,"SourceType":1,"CodeType":"PK","CodedValue":"200"}]})",
        R"({"Description":"No code"})"})
    list->Add(TRxPack::FromJSON(std::string(json)));
  return list;
}

TRef<IQDAllergies> FuzzAllergies() {
  TRef<IQDAllergies> list = MakeRef<TebAllergies>();
  TRef<IAL1> al1 = Supports<IAL1>(THL7ComboBase::SegmentHolder("AL1"));
  al1->setAllergy_Code_Mnemonic_Description(
      MakeRef<TDefaultCE>("P1", "Penicillin", "MIMS_DRUG", "", "", ""));
  list->AddAL1(al1);
  return list;
}

// Every row of a look-up's reply as the drop-down shows it and as the concept picked from it;
// the concept carries the row's code where the box reads it back.
template <class ResultSet>
void CheckLookupRows(TdmVQQ& query, bool codeIsAlternate) {
  const TRef<ResultSet> rows = MakeRef<ResultSet>();
  fuzz::Guarded([&] {
    const int added = rows->ReadLookupReply(query);
    if (added != rows->GetCount()) __builtin_trap();
    std::size_t longest = 0;
    for (int index = 0; index < added; ++index) {
      const std::string text = rows->GetDisplayText(index);
      longest = std::max(longest, text.size());
      if (!rows->HasDisplayText(text)) __builtin_trap();
      const TRef<IHL7CE> rowConcept = rows->GetConcept(index);
      if (!rowConcept) __builtin_trap();
      const std::string code =
          codeIsAlternate ? rowConcept->GetAlternateIdentifier() : rowConcept->GetIdentifier();
      if (code != rows->GetConceptID(index)) __builtin_trap();
    }
    if (rows->MaxTextExample().size() != longest) __builtin_trap();
  });
}

void CheckPage(const std::string& page) {
  xmlDocPtr doc = xmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) __builtin_trap();
  xmlFreeDoc(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHL7FuzzFramework();
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const TRef<TRxPackList> packs = FuzzPacks();
  static const TRef<IQDAllergies> allergies = FuzzAllergies();
  TdmVQQ query;
  try {
    query.LoadFromString(text);
    query.MarkRDTLocation();
  } catch (const Exception&) {
    return 0;
  }

  TRef<TebMIMSDrugInteractionChecker> drugs =
      TebMIMSDrugInteractionChecker::CreateForDruglist(packs, nullptr, 2, false);
  fuzz::Guarded([&] {
    const std::int32_t found = drugs->ReadInteractionReply(query);
    if (found != drugs->Count() || found > drugs->GetMaxInteractionsCount()) __builtin_trap();
    if (drugs->GetInteractionsList().Count() != found) __builtin_trap();
  });
  drugs->BriefInteractionString();
  CheckPage(drugs->GetasHTML());

  TRef<TebMIMSAllergyInteractionChecker> allergyChecker =
      MakeRef<TebMIMSAllergyInteractionChecker>(packs, nullptr, allergies);
  fuzz::Guarded([&] {
    const std::int32_t found = allergyChecker->ReadAllergyReply(query);
    if (allergyChecker->GetInteractionsList().Count() != found) __builtin_trap();
  });
  allergyChecker->GetInteractionString();
  CheckPage(allergyChecker->GetasHTML());

  CheckLookupRows<TMIMSResultSetDrug>(query, true);
  CheckLookupRows<TMIMSResultSetAllergy>(query, false);
  return 0;
}
