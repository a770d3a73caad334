// The list adapters of repeating fields: the shared base and the members that need no
// identifier kinds (texts, designators, encapsulated data, coded elements, entity identifiers,
// persons).
#include "hl7/HL7ListAdapters.h"

#include "core/Exception.h"
#include "hl7/HL7Contrns.h"
#include "hl7/HL7TypesAssign.h"
#include "hl7/HL7Validators.h"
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

void TGenericListAdapterBase::DeleteItem(std::int32_t index) {
  if (!FDeleteMethod)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), kListNotSupported);
  FDeleteMethod(index);
}

void TGenericListAdapterBase::SwapItems(std::int32_t index1, std::int32_t index2) {
  if (!FSwapMethod)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), FSwapNotSupported);
  FSwapMethod(index1, index2);
}

template <class I>
TRef<I> TGenericItemListAdapter<I>::CastItem(const TRef<IInterface>& value) {
  if (!value) return nullptr;
  TRef<I> item = Supports<I>(value);
  if (!item) throw EInvalidCast("Interface not supported");
  return item;
}

template class TGenericItemListAdapter<IHL7XPN>;
template class TGenericItemListAdapter<IHL7XCN>;
template class TGenericItemListAdapter<IHL7XAD>;
template class TGenericItemListAdapter<IHL7XTN>;
template class TGenericItemListAdapter<IHL7CE>;
template class TGenericItemListAdapter<IHL7CX>;
template class TGenericItemListAdapter<IHL7HD>;
template class TGenericItemListAdapter<IHL7CWE>;
template class TGenericItemListAdapter<IHL7ED>;
template class TGenericItemListAdapter<IHL7EI>;

// ---------------------------------------------------------------------------------------------
// Persons

TGenericXCNListAdapter::TGenericXCNListAdapter(
    TRef<IInterface> parent, TGenericListAdapter_GetCount getCountMethod,
    TGenericListAdapter_GetItem<IHL7XCN> getItemMethod, TGenericListAdapter_Delete deleteMethod,
    TGenericListAdapter_Swap swapMethod)
    : TGenericItemListAdapter(std::move(parent), std::move(getCountMethod), std::move(getItemMethod),
                              std::move(deleteMethod), std::move(swapMethod),
                              kSwapNotSupportedXAD) {}

std::int32_t TGenericXCNListAdapter::GetCount() {
  return CountItems();
}

TRef<IHL7XCN> TGenericXCNListAdapter::GetItem(std::int32_t index) {
  return Item(index);
}

void TGenericXCNListAdapter::Delete(std::int32_t index) {
  DeleteItem(index);
}

void TGenericXCNListAdapter::Delete_Invalid_Items() {
  for (std::int32_t index = CountItems() - 1; index >= 0; --index)
    if (!XCNHasContent(Item(index))) DeleteItem(index);
}

void TGenericXCNListAdapter::Swap(std::int32_t index1, std::int32_t index2) {
  SwapItems(index1, index2);
}

void TGenericXCNListAdapter::SetItem(std::int32_t index, const TRef<IHL7XCN>& value) {
  AssignXCN(value, Item(index), THL7Version::hl7v2_3_1);
}

TRef<IInterface> TGenericXCNListAdapter::GetListItem(std::int32_t index) {
  return Item(index);
}

void TGenericXCNListAdapter::SetListItem(std::int32_t index, const TRef<IInterface>& value) {
  SetItem(index, CastItem(value));
}

// ---------------------------------------------------------------------------------------------
// Coded elements

TGenericCEListAdapter::TGenericCEListAdapter(TRef<IInterface> parent,
                                             TGenericListAdapter_GetCount getCountMethod,
                                             TGenericListAdapter_GetItem<IHL7CE> getItemMethod,
                                             TGenericListAdapter_Delete deleteMethod,
                                             TGenericListAdapter_Swap swapMethod)
    : TGenericItemListAdapter(std::move(parent), std::move(getCountMethod), std::move(getItemMethod),
                              std::move(deleteMethod), std::move(swapMethod),
                              kSwapNotSupportedCE) {}

std::int32_t TGenericCEListAdapter::GetCount() {
  return CountItems();
}

std::int32_t TGenericCEListAdapter::Add(const TRef<IHL7CE>& item) {
  std::int32_t index = CountItems();
  SetItem(index, item);
  return index;
}

TRef<IHL7CE> TGenericCEListAdapter::GetItem(std::int32_t index) {
  return Item(index);
}

void TGenericCEListAdapter::Delete(std::int32_t index) {
  DeleteItem(index);
}

void TGenericCEListAdapter::Swap(std::int32_t index1, std::int32_t index2) {
  SwapItems(index1, index2);
}

void TGenericCEListAdapter::Clear() {
  for (std::int32_t index = CountItems() - 1; index >= 0; --index) DeleteItem(index);
}

void TGenericCEListAdapter::SetItem(std::int32_t index, const TRef<IHL7CE>& value) {
  AssignCE(value, Item(index), THL7Version::hl7v_unknown);
}

TRef<IInterface> TGenericCEListAdapter::GetListItem(std::int32_t index) {
  return Item(index);
}

void TGenericCEListAdapter::SetListItem(std::int32_t index, const TRef<IInterface>& value) {
  SetItem(index, CastItem(value));
}

TGenericCWEListAdapter::TGenericCWEListAdapter(TRef<IInterface> parent,
                                               TGenericListAdapter_GetCount getCountMethod,
                                               TGenericListAdapter_GetItem<IHL7CWE> getItemMethod,
                                               TGenericListAdapter_Delete deleteMethod,
                                               TGenericListAdapter_Swap swapMethod)
    : TGenericItemListAdapter(std::move(parent), std::move(getCountMethod), std::move(getItemMethod),
                              std::move(deleteMethod), std::move(swapMethod),
                              kSwapNotSupportedCE) {}

std::int32_t TGenericCWEListAdapter::GetCount() {
  return CountItems();
}

std::int32_t TGenericCWEListAdapter::Add(const TRef<IHL7CWE>& item) {
  std::int32_t index = CountItems();
  SetItem(index, item);
  return index;
}

TRef<IHL7CWE> TGenericCWEListAdapter::GetItem(std::int32_t index) {
  return Item(index);
}

void TGenericCWEListAdapter::Delete(std::int32_t index) {
  DeleteItem(index);
}

void TGenericCWEListAdapter::Swap(std::int32_t index1, std::int32_t index2) {
  SwapItems(index1, index2);
}

void TGenericCWEListAdapter::SetItem(std::int32_t index, const TRef<IHL7CWE>& value) {
  AssignCE(value, Item(index), THL7Version::hl7v_unknown);
}

TRef<IInterface> TGenericCWEListAdapter::GetListItem(std::int32_t index) {
  return Item(index);
}

void TGenericCWEListAdapter::SetListItem(std::int32_t index, const TRef<IInterface>& value) {
  SetItem(index, CastItem(value));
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

std::int32_t TGenericStringListAdapter::GetCount() {
  return CountItems();
}

std::string TGenericStringListAdapter::GetItem(std::int32_t index) {
  return FGetItemMethod(index);
}

void TGenericStringListAdapter::SetItem(std::int32_t index, const std::string& newValue) {
  FSetItemMethod(index, newValue);
}

void TGenericStringListAdapter::Delete(std::int32_t index) {
  DeleteItem(index);
}

void TGenericStringListAdapter::Swap(std::int32_t index1, std::int32_t index2) {
  SwapItems(index1, index2);
}

// ---------------------------------------------------------------------------------------------
// Designators

TGenericHDListAdapter::TGenericHDListAdapter(TRef<IInterface> parent,
                                             TGenericListAdapter_GetCount getCountMethod,
                                             TGenericListAdapter_GetItem<IHL7HD> getItemMethod,
                                             TGenericListAdapter_Delete deleteMethod,
                                             TGenericListAdapter_Swap swapMethod)
    : TGenericItemListAdapter(std::move(parent), std::move(getCountMethod), std::move(getItemMethod),
                              std::move(deleteMethod), std::move(swapMethod),
                              kSwapNotSupportedXAD) {}

std::int32_t TGenericHDListAdapter::GetCount() {
  return CountItems();
}

TRef<IHL7HD> TGenericHDListAdapter::GetItem(std::int32_t index) {
  return Item(index);
}

std::int32_t TGenericHDListAdapter::Add(const TRef<IHL7HD>& hd) {
  std::int32_t index = CountItems();
  SetItem(index, hd);
  return index;
}

void TGenericHDListAdapter::Delete(std::int32_t index) {
  DeleteItem(index);
}

void TGenericHDListAdapter::Swap(std::int32_t index1, std::int32_t index2) {
  SwapItems(index1, index2);
}

void TGenericHDListAdapter::Delete_Invalid_Items() {
  for (std::int32_t index = CountItems() - 1; index >= 0; --index)
    if (!IsValidHD(Item(index))) DeleteItem(index);
}

void TGenericHDListAdapter::SetItem(std::int32_t index, const TRef<IHL7HD>& value) {
  AssignHD(value, Item(index), THL7Version::hl7v_unknown);
}

TRef<IInterface> TGenericHDListAdapter::GetListItem(std::int32_t index) {
  return Item(index);
}

void TGenericHDListAdapter::SetListItem(std::int32_t index, const TRef<IInterface>& value) {
  SetItem(index, CastItem(value));
}

// ---------------------------------------------------------------------------------------------
// Encapsulated data

TGenericEDListAdapter::TGenericEDListAdapter(TRef<IInterface> parent,
                                             TGenericListAdapter_GetCount getCountMethod,
                                             TGenericListAdapter_GetItem<IHL7ED> getItemMethod,
                                             TGenericListAdapter_Delete deleteMethod,
                                             TGenericListAdapter_Swap swapMethod)
    : TGenericItemListAdapter(std::move(parent), std::move(getCountMethod), std::move(getItemMethod),
                              std::move(deleteMethod), std::move(swapMethod),
                              kSwapNotSupportedXAD) {}

std::int32_t TGenericEDListAdapter::GetCount() {
  return CountItems();
}

std::int32_t TGenericEDListAdapter::Add(const TRef<IHL7ED>& item) {
  std::int32_t index = CountItems();
  SetItem(index, item);
  return index;
}

TRef<IHL7ED> TGenericEDListAdapter::GetItem(std::int32_t index) {
  return Item(index);
}

void TGenericEDListAdapter::Delete(std::int32_t index) {
  DeleteItem(index);
}

void TGenericEDListAdapter::Swap(std::int32_t index1, std::int32_t index2) {
  SwapItems(index1, index2);
}

void TGenericEDListAdapter::SetItem(std::int32_t index, const TRef<IHL7ED>& value) {
  AssignEDCopyingHD(value, Item(index));
}

TRef<IInterface> TGenericEDListAdapter::GetListItem(std::int32_t index) {
  return Item(index);
}

void TGenericEDListAdapter::SetListItem(std::int32_t index, const TRef<IInterface>& value) {
  SetItem(index, CastItem(value));
}

// ---------------------------------------------------------------------------------------------
// Entity identifiers

TGenericEIListAdapter::TGenericEIListAdapter(TRef<IInterface> parent,
                                             TGenericListAdapter_GetCount getCountMethod,
                                             TGenericListAdapter_GetItem<IHL7EI> getItemMethod,
                                             TGenericListAdapter_Delete deleteMethod,
                                             TGenericListAdapter_Swap swapMethod)
    : TGenericItemListAdapter(std::move(parent), std::move(getCountMethod), std::move(getItemMethod),
                              std::move(deleteMethod), std::move(swapMethod),
                              kSwapNotSupportedEI) {}

TRef<IHL7EI> TGenericEIListAdapter::GetItem(std::int32_t index) {
  return Item(index);
}

void TGenericEIListAdapter::Clear() {
  for (std::int32_t index = CountItems() - 1; index >= 0; --index) DeleteItem(index);
}

void TGenericEIListAdapter::Delete(std::int32_t index) {
  DeleteItem(index);
}

void TGenericEIListAdapter::Delete_Invalid_Items() {
  // The HD part alone decides; the entity identifier is not looked at.
  for (std::int32_t index = CountItems() - 1; index >= 0; --index)
    if (!IsValidHD(TRef<IHL7HD>(Item(index)))) DeleteItem(index);
}

std::int32_t TGenericEIListAdapter::Getcount() {
  return CountItems();
}

std::int32_t TGenericEIListAdapter::GetCount() {
  return CountItems();
}

void TGenericEIListAdapter::Swap(std::int32_t index1, std::int32_t index2) {
  SwapItems(index1, index2);
}

std::int32_t TGenericEIListAdapter::Add(const TRef<IHL7EI>& item) {
  std::int32_t index = CountItems();
  SetItem(index, item);
  return index;
}

std::int32_t TGenericEIListAdapter::Add(const std::string& identifier, const TRef<IHL7HD>& hd) {
  std::int32_t index = CountItems();
  TRef<IHL7EI> item = Item(index);
  AssignHDToInterface(hd, item, THL7Version::hl7v_unknown);
  item->SetEntityIdentifier(identifier);
  return index;
}

void TGenericEIListAdapter::SetItem(std::int32_t index, const TRef<IHL7EI>& value) {
  AssignEI(value, Item(index), THL7Version::hl7v2_3_1);
}

TRef<IInterface> TGenericEIListAdapter::GetListItem(std::int32_t index) {
  return Item(index);
}

void TGenericEIListAdapter::SetListItem(std::int32_t index, const TRef<IInterface>& value) {
  SetItem(index, CastItem(value));
}

}  // namespace halyard
