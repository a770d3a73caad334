// The segment lists of the appointment model.
#include "hl7/model/HL7AIXLists.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/segments/HL7SchedulingMessageObjects.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/THL7NTEGen.h"
#include "hl7/THL7PIDGen.h"

namespace halyard {

namespace {

[[noreturn]] void RaiseAIXListIndex(std::int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// An empty prefix matches every text.
bool StartsWithText(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TAIXList

TAIXList::TAIXList(IInterface* container) { SetContainer(container); }

TAIXList::~TAIXList() = default;

// The index is set even though nothing is searched, so a caller never reads a stale value. The PID
// and NTE lists keep this answer.
bool TAIXList::AIXExists(const TRef<IInterface>&, std::int32_t& index) {
  index = -1;
  return false;
}

// MySegmentName is virtual, so the derived list decides which kind of empty segment a null item
// becomes: TPIDList gives a "PID".
std::int32_t TAIXList::AddItem(const TRef<IInterface>& item) {
  // A null item stands for a new empty segment of the list's kind, which the caller fills through
  // the index returned.
  FInterfaceList.push_back(item ? item : THL7ComboBase::SegmentHolder(MySegmentName()));
  return ItemCount() - 1;
}

// The reference points into the vector itself, so it must not be kept across a call that adds,
// deletes or clears items.
const TRef<IInterface>& TAIXList::Item(std::int32_t index) const {
  if (index < 0 || index >= ItemCount()) RaiseAIXListIndex(index);
  return FInterfaceList[static_cast<std::size_t>(index)];
}

// Unlike AddItem, a null item is stored as null here and no empty segment is made for it.
void TAIXList::PutItem(std::int32_t index, const TRef<IInterface>& item) {
  if (index < 0 || index >= ItemCount()) RaiseAIXListIndex(index);
  FInterfaceList[static_cast<std::size_t>(index)] = item;
}

// Later items move down by one: after deleting index 1 of three, the former item 2 is at 1. A loop
// that deletes several should run from the end.
void TAIXList::DeleteItem(std::int32_t index) {
  if (index < 0 || index >= ItemCount()) RaiseAIXListIndex(index);
  FInterfaceList.erase(FInterfaceList.begin() + index);
}

void TAIXList::RaiseItemCast() { throw EInvalidCast("Interface not supported"); }

// ---------------------------------------------------------------------------------------------
// Resource lists
// In the existence tests the resource asked about comes first in every comparison.

TRef<IAIS> TAISList::GetAIS(std::int32_t index) { return ItemAs<IAIS>(index); }

void TAISList::SetAIS(std::int32_t index, const TRef<IAIS>& value) { PutItem(index, value); }

// Compares the identifier alone, so a service with the same identifier but another text or coding
// system is found here, though AIXExists may reject it.
std::int32_t TAISList::Indexof(const std::string& serviceID_Identifier) {
  return FirstIndex<IAIS>([&](const TRef<IAIS>& item) {
    return SameText(item->GetUniversal_Service_Identifier()->GetIdentifier(),
                    serviceID_Identifier);
  });
}

bool TAISList::AIXExists(const TRef<IInterface>& aix, std::int32_t& index) {
  return ExistsWhere<IAIS>(aix, index, [](const TRef<IAIS>& wanted, const TRef<IAIS>& item) {
    return SameCE(wanted->GetUniversal_Service_Identifier(),
                  item->GetUniversal_Service_Identifier(), true);
  });
}

TRef<IAIG> TAIGList::GetAIG(std::int32_t index) { return ItemAs<IAIG>(index); }

void TAIGList::SetAIG(std::int32_t index, const TRef<IAIG>& value) { PutItem(index, value); }

std::int32_t TAIGList::Indexof(const std::string& identifier, const std::string& codingScheme,
                               bool subSchemeMatch) {
  // The coding system is looked at only once the identifier matches, and the search goes on past
  // items that match in the identifier alone.
  return FirstIndex<IAIG>([&](const TRef<IAIG>& item) {
    TRef<IHL7CE> resource = item->GetResource_ID();
    if (!SameText(resource->GetIdentifier(), identifier)) return false;
    const std::string system = resource->GetNameOfCodingSystem();
    // For the scheme "LOC", a system "LOC-A" matches only with subSchemeMatch. With subSchemeMatch
    // an empty scheme accepts any system.
    return subSchemeMatch ? StartsWithText(system, codingScheme) : SameText(system, codingScheme);
  });
}

bool TAIGList::AIXExists(const TRef<IInterface>& aix, std::int32_t& index) {
  return ExistsWhere<IAIG>(aix, index, [](const TRef<IAIG>& wanted, const TRef<IAIG>& item) {
    // Only the first resource group takes part; two resources that differ in a later repetition
    // count as the same.
    return SameCE(wanted->GetResource_ID(), item->GetResource_ID(), true) &&
           SameCE(wanted->getResource_Group(0), item->getResource_Group(0), true);
  });
}

TRef<IAIL> TAILList::GetAIL(std::int32_t index) { return ItemAs<IAIL>(index); }

void TAILList::SetAIL(std::int32_t index, const TRef<IAIL>& value) { PutItem(index, value); }

// Ignores letter case and the location group: "icu" finds an item at "ICU", which AIXExists would
// not take as the same resource.
std::int32_t TAILList::Indexof(const std::string& location) {
  return FirstIndex<IAIL>([&](const TRef<IAIL>& item) {
    return SameText(item->GetLocation_Resource_ID()->GetPointOfCare(), location);
  });
}

bool TAILList::AIXExists(const TRef<IInterface>& aix, std::int32_t& index) {
  return ExistsWhere<IAIL>(aix, index, [](const TRef<IAIL>& wanted, const TRef<IAIL>& item) {
    // A plain string comparison, unlike the SameText used in Indexof, so the two searches can
    // disagree on the same location.
    return wanted->GetLocation_Resource_ID()->GetPointOfCare() ==
               item->GetLocation_Resource_ID()->GetPointOfCare() &&
           SameCE(wanted->GetLocation_Group(), item->GetLocation_Group(), true);
  });
}

TRef<IAIP> TAIPList::GetAIP(std::int32_t index) { return ItemAs<IAIP>(index); }

void TAIPList::SetAIP(std::int32_t index, const TRef<IAIP>& value) { PutItem(index, value); }

// Gives the first item with the ID number whatever its resource group. One person may be listed
// under several groups, and AIXExists tells those entries apart.
std::int32_t TAIPList::Indexof(const std::string& idNumber) {
  return FirstIndex<IAIP>([&](const TRef<IAIP>& item) {
    return SameText(item->GetPersonnel_Resource_ID()->GetIDNumber(), idNumber);
  });
}

bool TAIPList::AIXExists(const TRef<IInterface>& aix, std::int32_t& index) {
  return ExistsWhere<IAIP>(aix, index, [](const TRef<IAIP>& wanted, const TRef<IAIP>& item) {
    // The person and the group must both match, so the same person in another group is not
    // reported as present.
    return SameXCN(wanted->GetPersonnel_Resource_ID(), item->GetPersonnel_Resource_ID(), false) &&
           SameCE(wanted->GetResource_Group(), item->GetResource_Group(), true);
  });
}

// ---------------------------------------------------------------------------------------------
// Patients and notes

TRef<IPID> TPIDList::GetPID(std::int32_t index) { return ItemAs<IPID>(index); }

void TPIDList::SetPID(std::int32_t index, const TRef<IPID>& value) { PutItem(index, value); }

TRef<INTE> TNTEList::GetNTE(std::int32_t index) { return ItemAs<INTE>(index); }

std::int32_t TNTEList::AddNTE(const TRef<IInterface>& nte) {
  // The item is read back by its index below, because for a null note the segment exists only
  // inside the list.
  const std::int32_t index = AddItem(nte);
  // A null note was made empty here; like a given one, its message takes empty writes.
  if (TRef<IHL7Segment> segment = Supports<IHL7Segment>(Item(index))) {
    // The list stores the given segment itself, so this changes the message of the caller's own
    // note too.
    segment->HL7Message()->SetRewritable(true);
  }
  return index;
}

// Replaces the item only; the rewritable flag that AddNTE sets is left as it is on the new note's
// message.
void TNTEList::SetNTE(std::int32_t index, const TRef<INTE>& value) { PutItem(index, value); }

}  // namespace halyard
