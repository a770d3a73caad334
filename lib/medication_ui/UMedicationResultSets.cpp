// The four searches behind the medicine and allergen boxes.
#include "medication_ui/UMedicationResultSets.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "json/JSONText.h"
#include "medication/UClientREST.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "prescribing/UMedicationUtils.h"

namespace halyard {

// The result is cached in FMaxTextExample, where an empty string means not yet worked out;
// SetFilter empties it when the filter changes. Length is counted in bytes, and the strict
// comparison keeps the earlier of two equally long texts: with "Abc", "Abcde" and "Vwxyz" the
// answer is "Abcde". With no rows the answer is empty, and the next call looks again.
std::string TMedicationResultSetBase::MaxTextExample() {
  if (!FMaxTextExample.empty()) return FMaxTextExample;
  std::string longest;
  const int count = GetCount();
  for (int index = 0; index < count; ++index) {
    std::string text = GetDisplayText(index);
    if (text.size() > longest.size()) longest = std::move(text);
  }
  FMaxTextExample = longest;
  return FMaxTextExample;
}

// The new text is stored before the search runs, because RunSearch takes no filter argument and
// reads FFilter. The unforced search leaves it to the derived class to decide whether the text is
// long enough.
void TMedicationResultSetBase::SetFilter(const std::string& value) {
  if (value == FFilter) return;
  FFilter = value;
  FMaxTextExample.clear();
  RunSearch(false);
}

bool TMedicationResultSetBase::HasDisplayText(const std::string& text) {
  const int count = GetCount();
  for (int index = 0; index < count; ++index)
    if (SameText(GetDisplayText(index), text)) return true;
  return false;
}

// ---- Drug-database look-ups

TMIMSResultSet::TMIMSResultSet() : FVQQ(std::make_unique<TdmVQQ>()) {}
TMIMSResultSet::~TMIMSResultSet() = default;

void TMIMSResultSet::Clear() {
  FVQQ->Clear();
  FRows.clear();
}

// Rows lose their trailing empty fields when they are read, so a missing column is normal and
// answers an empty string: a row trimmed to three fields gives "" for column 5. The row index gets
// no such leniency, since at() throws std::out_of_range for a bad one.
std::string TMIMSResultSet::Column(int index, int column) {
  const std::vector<std::string>& row = FRows.at(static_cast<std::size_t>(index));
  return column < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(column)]
                                               : std::string();
}

std::string TMIMSResultSet::GetConceptID(int index) { return Column(index, IDColumn()); }
std::string TMIMSResultSet::GetDisplayText(int index) { return Column(index, DisplayColumn()); }

// The request must already have been built in FVQQ. Both RunSearch methods call Clear first and
// the builder next, because Clear also empties the query.
void TMIMSResultSet::ExecuteLookup() {
  FVQQ->Execute(THL7MessageType::mtMASTER, kDefaultServerName);
  ReadLookupReply(*FVQQ);
}

// Rows are appended to those already held, so a caller wanting only this reply's rows clears
// first. A negative start index means that there is nothing to read.
int TMIMSResultSet::ReadLookupReply(TdmVQQ& query) {
  if (query.RDTStart() < 0) return 0;
  int added = 0;
  for (std::int32_t at = query.RDTStart(); at <= query.RDTEnd(); ++at) {
    const TRef<IRDT> rdt = query.GetRDT(at);
    if (!rdt) continue;
    std::vector<std::string> row;
    // Eleven fields are read, 0 to 10. Trimming the empty ones from the end can leave a row with
    // no fields at all, which is why both WantedRow versions test for an empty row before looking
    // at its first field.
    for (std::int32_t column = 0; column <= 10; ++column) row.push_back(rdt->GetField_Value(column));
    while (!row.empty() && row.back().empty()) row.pop_back();
    if (!WantedRow(row)) continue;
    FRows.push_back(std::move(row));
    ++added;
  }
  return added;
}

// The old rows go before the length test, so shortening the filter empties the list. The limit
// counts bytes: "ab" does not search and "abc" does, while Refresh passes force and searches with
// either.
void TMIMSResultSetDrug::RunSearch(bool force) {
  Clear();
  if (!force && FFilter.size() <= 2) return;
  FVQQ->Build_Mims_Lookup_By_Product_Name(FFilter, false, TMIMSLookupType::mimsltAbbrevFormDat,
                                          FMaxMatches);
  ExecuteLookup();
}

bool TMIMSResultSetDrug::WantedRow(const std::vector<std::string>& row) const {
  return !row.empty() && row[0] == kMIMSProductRowTag;
}

// The SNOMED code takes the primary place and the drug-database code the alternate one. Without a
// SNOMED code the primary coding system is left blank too, so no system is named for an absent
// code; the alternate half still identifies the product.
TRef<IHL7CE> TMIMSResultSetDrug::GetConcept(int index) {
  const std::string snomed = Column(index, 7);
  return MakeRef<TDefaultCE>(snomed, "", snomed.empty() ? "" : kSCTCodingSystem,
                             Column(index, 5), Column(index, 2), kMIMSCodingSystem);
}

// The same order and length limit hold as for the drug look-up, with FFilterType passed on as a
// further argument to the builder.
void TMIMSResultSetAllergy::RunSearch(bool force) {
  Clear();
  if (!force && FFilter.size() <= 2) return;
  FVQQ->Build_Mims_Lookup_Allergy(FFilter, FFilterType, FMaxMatches);
  ExecuteLookup();
}

bool TMIMSResultSetAllergy::WantedRow(const std::vector<std::string>& row) const {
  // The reply's header row is not an allergen.
  return !row.empty() && row[0] != kMIMSHeaderRowTag && row[0] != kMIMSProductRowTag;
}

// The order is the reverse of the drug look-up: the database's own code is primary and SNOMED the
// alternate. Column 1 becomes part of the coding system, so a value of "X" there gives "MIMS_X".
// The alternate three are filled together or left blank together.
TRef<IHL7CE> TMIMSResultSetAllergy::GetConcept(int index) {
  const std::string name = Column(index, 3);
  const std::string snomed = Column(index, 4);
  return MakeRef<TDefaultCE>(Column(index, 2), name,
                             std::string(kMIMSAllergyCodingSystemPrefix) + Column(index, 1),
                             snomed, snomed.empty() ? "" : name,
                             snomed.empty() ? "" : kSCTCodingSystem);
}

// ---- Catalogue searches

EQDException CreateRESTException(IClientREST& call) {
  // The general message is built first, as the answer for each path below that finds no usable
  // error text.
  const EQDException formatted(kServerReturnedOnREST, {call.GetResponseNo(), call.GetURL()});
  if (call.GetResponseType() != kJSONResponseType) return formatted;
  try {
    // Each step passes a null on to the next, so a body without a root, without an object at the
    // root or without an "error" member falls through to the general message.
    const TRef<IJSONText> json = TJSONText::CreateFromString(call.GetResponse());
    const TRef<IJSONValue> root = json ? json->GetRoot() : nullptr;
    const TRef<IJSONObject> object = root ? root->GetasObject() : nullptr;
    const TRef<IJSONValue> error = object ? object->GetMember("error") : nullptr;
    if (error) return EQDException(error->GetasString());
  } catch (const Exception&) {
    // A body that is not the expected object reads as no error member.
  }
  return formatted;
}

namespace {

// The ingredients follow the name in square brackets for one term type, compared without regard to
// case: a TPUU pack "Name" with ingredients "A, B" reads "Name [A, B]". Other types, and packs
// without an ingredient text, show the name alone.
std::string MedicationPackDisplayText(const TRef<TRxPack>& pack) {
  if (!pack) return {};
  std::string text = pack->ProductPackName();
  const std::string ingredients = pack->IngredientDescription();
  if (SameText(pack->TermType(), "TPUU") && !ingredients.empty())
    text += " [" + ingredients + "]";
  return text;
}

std::string PrescribableDisplayText(const TRef<IPrescribableItem>& item) {
  if (!item) return {};
  std::string text = item->GetDisplayField();
  if (SameText(item->GetTermType(), "MPUU")) text += " (generic)";
  return text;
}

}  // namespace

// Unlike the drug-database look-ups, this search clears nothing beforehand. The packs are replaced
// only after a reply of 200, so a short filter or a failed call leaves the previous rows in place.
void TMedicationResultSet::RunSearch(bool force) {
  if (!force && FFilter.size() <= 2) return;
  const TRef<TClientPrescribableRESTViaHL7> call = MakeRef<TClientPrescribableRESTViaHL7>();
  call->SetURL(kProductPackSearchURL);
  call->SetParameters("Concept", FFilter);
  call->Execute();
  if (call->GetResponseNo() != 200)
    throw EQDException(kUnableToPerformLookup, {call->GetURL(), call->GetResponseNo()});
  FProductPacks = TRxPackList::FromJSON(call->GetResponse());
}

// A missing list counts as no rows. The row methods below use the list without testing it, so
// callers must keep the index below this count.
int TMedicationResultSet::GetCount() { return FProductPacks ? FProductPacks->GetCount() : 0; }

std::string TMedicationResultSet::GetDisplayText(int index) {
  return MedicationPackDisplayText(FProductPacks->GetRxPack(index));
}

std::string TMedicationResultSet::GetConceptID(int index) {
  const TRef<TRxPack> pack = FProductPacks->GetRxPack(index);
  return pack ? pack->SourcePrimaryKey() : std::string();
}

TRef<IHL7CE> TMedicationResultSet::GetConcept(int index) {
  return PackToConcept(FProductPacks->GetRxPack(index));
}

// The force flag is ignored and no length limit applies, so even a one-letter or empty filter is
// sent. The search type decides what is asked for.
void TPrescribingMedicationResultSet::RunSearch(bool) {
  const TRef<TClientPrescribableRESTViaHL7> call = MakeRef<TClientPrescribableRESTViaHL7>();
  call->SetURL(kPrescribableSearchURL);
  call->SetParameters("Concept", FFilter);
  switch (FSearchType) {
    // The base class starts with this type, so nothing is sent until SetSearchType has chosen
    // another one. The return leaves the present list as it is.
    case TPrescribingMedicationSearchType::mstCustom:
      return;
    case TPrescribingMedicationSearchType::mstProduct:
      call->SetParameters("searchType", "product");
      break;
    case TPrescribingMedicationSearchType::mstGeneric:
      call->SetParameters("searchType", "generic");
      break;
    case TPrescribingMedicationSearchType::mstBoth:
      call->SetParameters("searchType", "any");
      break;
  }
  call->Execute();
  // Here the server's own error text is preferred, while the pack search above reports just the
  // URL and the response number. Throwing before the assignment keeps the previous list.
  if (call->GetResponseNo() != 200) throw CreateRESTException(*call);
  FPrescribableList = TPrescribableList::FromJSON(call->GetResponse());
}

int TPrescribingMedicationResultSet::GetCount() {
  return FPrescribableList ? FPrescribableList->GetCount() : 0;
}

std::string TPrescribingMedicationResultSet::GetDisplayText(int index) {
  return PrescribableDisplayText(FPrescribableList->GetPrescribableItem(index));
}

std::string TPrescribingMedicationResultSet::GetConceptID(int index) {
  const TRef<IPrescribableItem> item = FPrescribableList->GetPrescribableItem(index);
  return item ? std::to_string(item->GetID()) : std::string();
}

// A missing item gives an empty concept, not a null reference. For a present one the catalogue's
// numeric ID is written in decimal as the identifier, so it matches what GetConceptID answers for
// the same row.
TRef<IHL7CE> TPrescribingMedicationResultSet::GetConcept(int index) {
  const TRef<IPrescribableItem> item = FPrescribableList->GetPrescribableItem(index);
  if (!item) return MakeRef<TDefaultCE>();
  return MakeRef<TDefaultCE>(std::to_string(item->GetID()), item->GetDisplayField(),
                             kMIMSCodingSystem, "", "", "");
}

}  // namespace halyard
