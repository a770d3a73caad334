// The values behind the coded panels.
#include "archetype_ui/models/CodedValueModels.h"

#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsCoded.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "core/StrCase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilMessages.h"
#include "iso21090/IsoTypesGen.h"
#include "vmr/VmrHL7ToISO.h"

namespace halyard {

namespace {

constexpr const char* kLocalOrdinalCodingSystem = "L";

// Gives the model a CE of its own, so a caller that later changes `value` does not change what the
// model holds. A null `value` yields an empty default CE, which keeps the concept members non-null
// for code that calls GetIdentifier on them unchecked.
TRef<IHL7CE> CopyOfCE(const TRef<IHL7CE>& value) {
  TRef<IHL7CE> copy = NewDefaultCE();
  if (value) AssignCE(value, copy, THL7Version::hl7v_unknown);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Coded ordinal

TCodedOrdinalModel::TCodedOrdinalModel() : FItems(NewPanelCEList()) {}

int TCodedOrdinalModel::Count() const { return FItems->GetCount(); }

void TCodedOrdinalModel::SetItemIndex(int value) {
  // Stores -1 for an index outside the list: with 3 items, 2 is kept and 3 becomes -1.
  FItemIndex = value >= 0 && value < Count() ? value : -1;
}

void TCodedOrdinalModel::ReadDataElement(TDataElement* element) {
  FElement = element;
  // Emptied before the type test, so an element without ordinal data leaves no items or choice
  // from the previous element.
  FItems->Clear();
  FItemIndex = -1;
  auto* ordinal = element ? dynamic_cast<TOrdinalData*>(element->DomainDataType()) : nullptr;
  if (!ordinal) return;
  FillOrdinalChoices(*element, *ordinal, FItems);
  // Runs after the fill so that "L" replaces whatever coding system FillOrdinalChoices set.
  for (int index = 0; index < Count(); ++index)
    FItems->GetItem(index)->SetNameOfCodingSystem(kLocalOrdinalCodingSystem);
}

// Callers must pass a valid item index and have a non-null FElement. Items exist only after
// reading an ordinal element, which is why the cast is used unchecked, and the same index
// addresses both FItems and OrdinalList, so the two must stay in step.
int TCodedOrdinalModel::OrdinalValue(int index) const {
  auto* ordinal = dynamic_cast<TOrdinalData*>(FElement->DomainDataType());
  return ordinal->OrdinalList().GetOrdinalItem(index).Value;
}

// The lowest index wins when several items match; a null CE matches none.
int TCodedOrdinalModel::FirstMatch(const TRef<IHL7CE>& ce) const {
  if (!ce) return -1;
  for (int index = 0; index < Count(); ++index)
    if (SameCE(ce, FItems->GetItem(index), false)) return index;
  return -1;
}

TRef<IOCLAny> TCodedOrdinalModel::GetOCLValue() const {
  // An unmatched received code leaves both FItemIndex and FReceivedIndex at -1, so the model still
  // counts as keeping it and rules see that code. This test must precede the next one, which would
  // turn the same state into a null ordinal.
  if (FItemIndex < 0 && KeepsReceivedValue() && FReceived.Coded())
    return TRef<IOCLAny>(HL7_CE_To_ISO_CO(FReceived.Coded()).get());
  if (FItemIndex < 0 || !FElement) return NullOrdinalOCLValue();
  // The binding is expanded into a fresh CE, so the list item itself stays as the combo shows it.
  TRef<IHL7CE> bound = NewDefaultCE();
  FElement->ExpandTermBindingOrdinal(FItems->GetItem(FItemIndex)->GetIdentifier(), bound,
                                     OrdinalValue(FItemIndex), kSNOMEDTerminology);
  return TRef<IOCLAny>(HL7_CE_To_ISO_CO(bound).get());
}

bool TCodedOrdinalModel::SetFromOBX(const TRef<IOBX>& obx) {
  // Tested before anything is stored, so a refused row leaves the choice and any kept value as
  // they were.
  if (obx->GetValue_Type() != "CE") return false;
  const int match = FirstMatch(FirstOBXValueCE(obx));
  FReceived.Take(obx);
  // Remembers which item stood for the received row. If the user picks another item and then
  // returns to this one, the row is again written back as it came.
  FReceivedIndex = match;
  FItemIndex = match;
  return true;
}

bool TCodedOrdinalModel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  TRef<ICD> coded = Supports<ICD>(value);
  if (!coded) return false;
  const int match = FirstMatch(CEFromConcept(coded));
  // A code outside the choices changes nothing; the earlier choice and the received row both stay.
  if (match < 0) return false;
  FItemIndex = match;
  // Without this, a rule that picks the same index as the received row would have the old row
  // written in place of its own value.
  FReceived.Forget();
  return true;
}

void TCodedOrdinalModel::WriteOBX(const TRef<IOBX>& obx) const {
  if (KeepsReceivedValue()) {
    FReceived.Write(obx);
    return;
  }
  // Comes before the no-choice return, so the row is set up as a "CE" even when nothing is chosen.
  TRef<IHL7CE> value = WriteOBXCE(obx);
  if (FItemIndex < 0 || !FElement) return;
  FElement->ExpandTermBindingOrdinal(FItems->GetItem(FItemIndex)->GetIdentifier(), value,
                                     OrdinalValue(FItemIndex), kSNOMEDTerminology);
}

// ---------------------------------------------------------------------------------------------
// Simple SNOMED CT coded

TSimpleSnomedModel::TSimpleSnomedModel() : FConcept(NewDefaultCE()) {}

void TSimpleSnomedModel::ReadDataElement(TDataElement* element) {
  FElement = element;
  // Reset first, so a null element or another data type does not inherit the restriction.
  FProceduresOnly = false;
  if (!element) return;
  if (auto* section = dynamic_cast<TReferenceSectionData*>(element->DomainDataType())) {
    TStringList& choices = section->Choices();
    std::string query;
    // The count is tested before choices[0] is read, and the query is searched only once one was
    // extracted. Lower-casing makes "Procedure" match too.
    if (choices.Count() == 1 && choices[0].rfind("ac", 0) == 0 &&
        element->ExtractTerminologyQuery(choices[0], kSNOMEDTerminology, query) &&
        LowerCase(query).find("procedure") != std::string::npos)
      FProceduresOnly = true;
  }
  if (!element->HasDateField()) FDateShown = false;
}

void TSimpleSnomedModel::SetConcept(const TRef<IHL7CE>& value) { FConcept = CopyOfCE(value); }

bool TSimpleSnomedModel::HasConcept() const { return !FConcept->GetIdentifier().empty(); }

// Compares identifiers only; an empty assumed value never counts as shown.
bool TSimpleSnomedModel::ShowsAssumedValue() const {
  return FElement && !FElement->AssumedValue().empty() && HasConcept() &&
         FConcept->GetIdentifier() == FElement->AssumedValue();
}

TRef<IOCLAny> TSimpleSnomedModel::GetOCLValue() const { return ConceptOCLValue(FConcept); }

bool TSimpleSnomedModel::SetFromOBX(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() == "CE") {
    // A "CE" row without a first value keeps the present concept instead of emptying it.
    if (TRef<IHL7CE> received = FirstOBXValueCE(obx)) SetConcept(received);
  }
  const std::string observed = obx->GetDate_Of_Observation();
  if (!observed.empty()) {
    FDateShown = true;
    FDateValue = RemoveHL7TimeZone(observed);
  }
  return true;
}

bool TSimpleSnomedModel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  TRef<ICD> coded = Supports<ICD>(value);
  if (!coded) return false;
  FConcept = CEFromConcept(coded);
  return true;
}

void TSimpleSnomedModel::WriteOBX(const TRef<IOBX>& obx) const {
  AssignCE(FConcept, WriteOBXCE(obx), THL7Version::hl7v_unknown);
}

void TSimpleSnomedModel::WriteDate(const TRef<IOBX>& obx) const {
  // Without a date, OBX-14 stays as the earlier write step left it. The zone is removed here as
  // well because SetDateValue stores its text unchanged.
  if (!FDateValue.empty()) obx->SetDate_Of_Observation(RemoveHL7TimeZone(FDateValue));
}

// ---------------------------------------------------------------------------------------------
// Coded text group

TCodedTextModel::TCodedTextModel() : FCodes(NewPanelCEList()), FConcept(NewDefaultCE()) {}

void TCodedTextModel::ReadDataElement(TDataElement* element) {
  // Only the codes and their index are reset; the looked-up concept stays.
  FCodes->Clear();
  FCodeIndex = -1;
  auto* section = element ? dynamic_cast<TReferenceSectionData*>(element->DomainDataType()) : nullptr;
  if (!section) return;
  element->ExpandTermBindingList(section->Choices(), FCodes, kSNOMEDTerminology);
}

void TCodedTextModel::SetCodeIndex(int value) {
  FCodeIndex = value >= 0 && value < FCodes->GetCount() ? value : -1;
}

void TCodedTextModel::SetConcept(const TRef<IHL7CE>& value) { FConcept = CopyOfCE(value); }

// Needs both the chosen code and the concept, although WriteOBX sends the concept alone.
bool TCodedTextModel::HaveData() const {
  return FCodeIndex >= 0 && !FConcept->GetIdentifier().empty();
}

void TCodedTextModel::WriteOBX(const TRef<IOBX>& obx) const {
  AssignCE(FConcept, WriteOBXCE(obx), THL7Version::hl7v_unknown);
}

}  // namespace halyard
