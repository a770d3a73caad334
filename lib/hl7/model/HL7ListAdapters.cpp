// The list adapters of repeating fields: the shared base and the members that need no
// identifier kinds (texts, designators, encapsulated data, coded elements, entity identifiers,
// persons).
#include "hl7/model/HL7ListAdapters.h"

#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "util/ebCommon.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Base

TGenericListAdapterBase::TGenericListAdapterBase(TRef<IInterface> parent,
                                                 TGenericListAdapter_GetCount getCountMethod,
                                                 TGenericListAdapter_Delete deleteMethod,
                                                 TGenericListAdapter_Swap swapMethod,
                                                 const char* swapNotSupported)
    : FParent(std::move(parent)),
      FGetCountMethod(std::move(getCountMethod)),
      FDeleteMethod(std::move(deleteMethod)),
      FSwapMethod(std::move(swapMethod)),
      FSwapNotSupported(swapNotSupported) {}

// An empty std::function is tested before the call: calling it would throw std::bad_function_call,
// and users of the list would miss the EHL7FailedMethod they can expect from a field without this
// operation.
void TGenericListAdapterBase::DeleteItem(std::int32_t index) {
  if (!FDeleteMethod)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), kListNotSupported);
  FDeleteMethod(index);
}

// Same test as in DeleteItem, but the message comes from FSwapNotSupported, which the concrete
// adapter hands to the constructor; a coded-element list and an entity-identifier list thus report
// different texts.
void TGenericListAdapterBase::SwapItems(std::int32_t index1, std::int32_t index2) {
  if (!FSwapMethod)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), FSwapNotSupported);
  FSwapMethod(index1, index2);
}

// Reached from SetListItem when a non-null value does not serve the item interface. Being defined
// outside the template, it lets the header do without core/Exception.h.
void TGenericListAdapterBase::RaiseItemCast() {
  throw EInvalidCast("Interface not supported");
}

// ---------------------------------------------------------------------------------------------
// Persons

void TGenericXCNListAdapter::Delete_Invalid_Items() {
  // DeleteItemsWhere walks backwards, so a deletion cannot shift an item that is still to be
  // tested. With items 0, 1, 2 and the last two without content, it deletes 2, then 1, then tests
  // 0.
  DeleteItemsWhere([](const TRef<IHL7XCN>& item) { return !XCNHasContent(item); });
}

// No setter operation is needed: Item(index) returns the field's child object placed on that
// repeat, and the copy writes through it into the segment. Append relies on this too, passing the
// count as index.
void TGenericXCNListAdapter::SetItem(std::int32_t index, const TRef<IHL7XCN>& value) {
  AssignXCN(value, Item(index), THL7Version::hl7v2_3_1);
}

// ---------------------------------------------------------------------------------------------
// Coded elements

void TGenericCEListAdapter::SetItem(std::int32_t index, const TRef<IHL7CE>& value) {
  AssignCE(value, Item(index), THL7Version::hl7v_unknown);
}

// The CWE goes through the same copy routine and version argument as a plain CE, so a change to
// AssignCE affects both lists.
void TGenericCWEListAdapter::SetItem(std::int32_t index, const TRef<IHL7CWE>& value) {
  AssignCE(value, Item(index), THL7Version::hl7v_unknown);
}

// ---------------------------------------------------------------------------------------------
// Texts

TGenericStringListAdapter::TGenericStringListAdapter(
    TRef<IInterface> segment, TGenericListAdapter_GetCount getCountMethod,
    TGenericStringListAdapter_GetItem getItemMethod, TGenericStringListAdapter_SetItem setItemMethod,
    TGenericListAdapter_Delete deleteMethod, TGenericListAdapter_Swap swapMethod)
    : TGenericListAdapterBase(std::move(segment), std::move(getCountMethod), std::move(deleteMethod),
                              std::move(swapMethod), kSwapNotSupportedXAD),
      FGetItemMethod(std::move(getItemMethod)),
      FSetItemMethod(std::move(setItemMethod)) {}

// The count is asked from the field at each call and not cached, so it stays right after repeats
// are added or deleted by another route.
std::int32_t TGenericStringListAdapter::GetCount() {
  return CountItems();
}

std::string TGenericStringListAdapter::GetItem(std::int32_t index) {
  return FGetItemMethod(index);
}

// Text items are returned as plain strings, which cannot write back to the segment as the
// interface items do; this list therefore carries a setter operation of its own.
void TGenericStringListAdapter::SetItem(std::int32_t index, const std::string& newValue) {
  FSetItemMethod(index, newValue);
}

// Goes through the base so that a missing delete operation raises EHL7FailedMethod.
void TGenericStringListAdapter::Delete(std::int32_t index) {
  DeleteItem(index);
}

void TGenericStringListAdapter::Swap(std::int32_t index1, std::int32_t index2) {
  SwapItems(index1, index2);
}

// ---------------------------------------------------------------------------------------------
// Designators and encapsulated data

void TGenericHDListAdapter::Delete_Invalid_Items() {
  DeleteItemsWhere([](const TRef<IHL7HD>& item) { return !IsValidHD(item); });
}

void TGenericHDListAdapter::SetItem(std::int32_t index, const TRef<IHL7HD>& value) {
  AssignHD(value, Item(index), THL7Version::hl7v_unknown);
}

void TGenericEDListAdapter::SetItem(std::int32_t index, const TRef<IHL7ED>& value) {
  AssignEDCopyingHD(value, Item(index));
}

// ---------------------------------------------------------------------------------------------
// Entity identifiers

void TGenericEIListAdapter::Delete_Invalid_Items() {
  // The HD part alone decides; the entity identifier is not looked at.
  DeleteItemsWhere([](const TRef<IHL7EI>& item) { return !IsValidHD(TRef<IHL7HD>(item)); });
}

// The index is taken before anything is written, because it is both the place of the new item and
// the result. In a list of two, index 2 addresses repeat 3, and 2 is returned.
std::int32_t TGenericEIListAdapter::Add(const std::string& identifier, const TRef<IHL7HD>& hd) {
  std::int32_t index = CountItems();
  TRef<IHL7EI> item = Item(index);
  // The HD part and the entity identifier are written through the same item reference; no other
  // item may be fetched in between, as that would move the shared child object to another repeat.
  AssignHDToInterface(hd, item, THL7Version::hl7v_unknown);
  item->SetEntityIdentifier(identifier);
  return index;
}

// The version argument is the one CompareWith uses for its temporary copy, so storing and
// comparing treat an identifier alike.
void TGenericEIListAdapter::SetItem(std::int32_t index, const TRef<IHL7EI>& value) {
  AssignEI(value, Item(index), THL7Version::hl7v2_3_1);
}

}  // namespace halyard
