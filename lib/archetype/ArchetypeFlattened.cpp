#include "archetype/ArchetypeFlattened.h"

#include "archetype/Archetype.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeGroups.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7DTDecoder.h"

namespace halyard {

namespace {

// A part put in front of a position path ("." between the parts).
void PrependFlattenedPart(std::string& path, const std::string& part) {
  path = path.empty() ? part : part + "." + path;
}

}  // namespace

TRef<IFlattenedView> TFlattenedList::AddItem() {
  TRef<IFlattenedView> row = MakeRef<TFlattenedView>();
  FList.push_back(row);
  return row;
}

TRef<IFlattenedView> TFlattenedList::GetItem(int index) {
  if (index < 0 || index >= count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FList[static_cast<std::size_t>(index)];
}

std::string FlattenedOccurrenceText(int occurrencesLow, int occurrencesHigh) {
  if (occurrencesHigh < 20)
    return OccurrenceBoundText(occurrencesLow, false) + ".." +
           OccurrenceBoundText(occurrencesHigh, true);
  return OccurrenceBoundText(occurrencesLow, false) + "..*";
}

void TADLBase::AddToFlattenedList(IFlattenedList&, const std::string&) {}

void TDataItem::SetFlattenedTerminology(IFlattenedView& row) {
  if (LocalCode().empty()) return;
  row.SetLocalCode(LocalCode());
  row.SetDisplayName(TermDisplayString());
  TRef<IHL7CEList> bindings = MakeRef<TCEDecoder>();
  ExpandTermBindingAllCodeSystems(bindings);
  for (int i = 0; i < bindings->GetCount(); ++i) {
    const TRef<IHL7CE> ce = bindings->GetItem(i);
    const std::string system = ce->GetNameOfCodingSystem();
    if (system == kFlattenedLOINCSystem)
      row.SetLOINCCode(ce->GetIdentifier());
    else if (system == kFlattenedSnomedSystem || system == kFlattenedSCTSystem)
      row.SetSnomedCode(ce->GetIdentifier());
    else if (system == kFlattenedLIMSystem)
      row.SetLIMMapping(ce->GetIdentifier());
    else if (system == kFlattenedHL7V2System)
      row.SetHL7V2Mapping(ce->GetIdentifier());
  }
}

std::string TDataItem::FlattenedSubID(const std::string& parentSubID) const {
  std::string result;
  const TDataItem* parent = TempParent() ? TempParent() : Parent();
  if (OccurrencesHigh() > 1) PrependFlattenedPart(result, kMyPathRepeatOf + DisplayString() + "]");
  // A borrowed group (the stand-in of a reference) has no parent of its own, only a borrowed
  // one; its children still have positions under it.
  if (parent && (parent->Parent() || parent->TempParent())) {
    const int index = parent->IndexOfChild(this);
    PrependFlattenedPart(result, index < 0 ? std::string("1") : std::to_string(index + 1));
  }
  PrependFlattenedPart(result, parentSubID.empty() ? std::string(kRootPathText) : parentSubID);
  return result;
}

void TDataGroup::AddToFlattenedList(IFlattenedList& list, const std::string& parentSubID) {
  // Children of a group without a row of its own are placed under the path this group was given,
  // never under a row that does not exist.
  std::string rowSubID = parentSubID;
  if (!Structural() && !LocalCode().empty() && OccurrencesHigh() > 0) {
    TRef<IFlattenedView> row = list.AddItem();
    SetFlattenedTerminology(*row);
    row->SetOccurrences(FlattenedOccurrenceText(OccurrencesLow(), OccurrencesHigh()));
    row->SetHL7V2Type(kFlattenedGroupHL7Type);
    if (OpenEHRName() == kFlattenedEntry) {
      row->SetDatatype(kFlattenedEntry);
      row->SetHL7V2Type(kFlattenedEntryHL7Type);
      row->SetLOINCCode(kFlattenedEntryLOINC);
      row->SetOccurrences(kFlattenedEntryOccurrences);
    } else if (OccurrencesHigh() < 2) {
      row->SetDatatype(kFlattenedSection);
      row->SetLOINCCode(kFlattenedSectionLOINC);
    } else {
      row->SetDatatype(kFlattenedCollection);
    }
    rowSubID = FlattenedSubID(parentSubID);
    row->SetSubID(rowSubID);
  } else if (!LocalCode().empty() && OccurrencesHigh() > 1) {
    TRef<IFlattenedView> row = list.AddItem();
    SetFlattenedTerminology(*row);
    row->SetOccurrences(FlattenedOccurrenceText(OccurrencesLow(), OccurrencesHigh()));
    row->SetHL7V2Type(kFlattenedStructuralHL7Type);
    row->SetDatatype(kFlattenedStructural);
    row->SetStructural(true);
    rowSubID = FlattenedSubID(parentSubID);
    row->SetSubID(rowSubID);
  }
  if (OccurrencesHigh() <= 0) return;
  for (int i = 0; i < Count(); ++i) {
    TDataItem* node = DataItem(i)->DeReference();
    try {
      node->AddToFlattenedList(list, rowSubID);
    } catch (...) {
      node->SetTempParent(nullptr);
      throw;
    }
    node->SetTempParent(nullptr);
  }
}

void TDataElement::AddToFlattenedList(IFlattenedList& list, const std::string& parentSubID) {
  if (OccurrencesHigh() <= 0) return;
  TRef<IFlattenedView> row = list.AddItem();
  SetFlattenedTerminology(*row);
  row->SetOccurrences(FlattenedOccurrenceText(OccurrencesLow(), OccurrencesHigh()));
  row->SetSubID(FlattenedSubID(parentSubID));
  GetADLMatchType();  // an element without data type gets mtAny
  row->SetHL7V2Type(DomainDataType()->HL7V2dataType());
  row->SetDatatype(DomainDataType()->OCLType());
}

TRef<IFlattenedList> TArchetype::asFlattenedList() {
  TRef<IFlattenedList> list = MakeRef<TFlattenedList>();
  TDataGroup* root = Definition().RootNode();
  if (root && root->Count() > 0) root->DataItem(0)->AddToFlattenedList(*list, "");
  return list;
}

}  // namespace halyard
