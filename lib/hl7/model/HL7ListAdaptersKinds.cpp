// The list adapters that look items up by kind (identifiers, person names, addresses, telecom
// numbers) and the comparisons of the sortable lists.
#include "hl7/model/HL7ListAdapters.h"

#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/types/HL7Validators.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Comparisons: item index1 is copied out first, since every item of a list is one object.

std::int32_t TGenericXPNListAdapter::CompareWith(std::int32_t index1, std::int32_t index2,
                                                 std::int32_t orderBy) {
  // Without this free-standing copy both arguments of CompareXPN would be one object. For
  // CompareWith(0, 3), fetching item 3 would move it off item 0, and name 3 would be compared with
  // itself.
  TRef<IHL7XPN> first = MakeRef<TDefaultXPN>();
  AssignXPN(Item(index1), first);
  // orderBy is reduced to a flag: 0 gives false, and other values, negative ones included, give
  // true.
  return CompareXPN(first, Item(index2), orderBy != 0);
}

std::int32_t TGenericXCNListAdapter::CompareWith(std::int32_t index1, std::int32_t index2,
                                                 std::int32_t orderBy) {
  TRef<IHL7XCN> first = MakeRef<TDefaultXCN>();
  // The copy must be finished before Item(index2) is fetched in the next statement. It uses the
  // same version as SetItem, so the temporary holds what a stored person would.
  AssignXCN(Item(index1), first, THL7Version::hl7v2_3_1);
  return CompareXCN(first, Item(index2), orderBy != 0);
}

std::int32_t TGenericXADListAdapter::CompareWith(std::int32_t index1, std::int32_t index2,
                                                 std::int32_t orderBy) {
  TRef<IHL7XAD> first = MakeRef<TDefaultXAD>();
  AssignXAD(Item(index1), first, THL7Version::hl7v2_3_1);
  return CompareXAD(first, Item(index2), orderBy != 0);
}

std::int32_t TGenericCEListAdapter::CompareWith(std::int32_t index1, std::int32_t index2,
                                                std::int32_t orderBy) {
  TRef<IHL7CE> first = MakeRef<TDefaultCE>();
  AssignCE(Item(index1), first, THL7Version::hl7v_unknown);
  return CompareCE(first, Item(index2), orderBy != 0);
}

std::int32_t TGenericCWEListAdapter::CompareWith(std::int32_t index1, std::int32_t index2,
                                                 std::int32_t orderBy) {
  TRef<IHL7CWE> first = MakeRef<TDefaultCWE>();
  // The temporary is filled by AssignCEToCWE, not by the AssignCE call that SetItem uses; a
  // component added to the comparison has to be carried by this routine as well.
  AssignCEToCWE(Item(index1), first, THL7Version::hl7v_unknown);
  return CompareCWE(first, Item(index2), orderBy != 0);
}

std::int32_t TGenericEIListAdapter::CompareWith(std::int32_t index1, std::int32_t index2,
                                                std::int32_t orderBy) {
  TRef<IHL7EI> first = MakeRef<TDefaultEI>();
  AssignEI(Item(index1), first, THL7Version::hl7v2_3_1);
  return CompareEI(first, Item(index2), orderBy != 0);
}

// ---------------------------------------------------------------------------------------------
// Person names

TRef<IHL7XPN> TGenericXPNListAdapter::GetSpecificItem(TXPNType xpnType) {
  // A miss is not a pure lookup: it writes a new repeat into the segment. The match is fetched
  // again for the return, which leaves the shared object on the matching repeat.
  std::int32_t count = CountItems();
  for (std::int32_t index = 0; index < count; ++index)
    if (XPNFillsSlot(Item(index), xpnType)) return Item(index);
  // The count is one past the last index, so with two names this addresses index 2, repeat 3.
  TRef<IHL7XPN> item = Item(count);
  AssignXPN(MakeRef<TSpecificXPN>(xpnType), item);
  return item;
}

// The target is found or created before the copy runs, so an existing name of the kind is
// overwritten in place and a missing one is appended.
void TGenericXPNListAdapter::SetSpecificItem(TXPNType xpnType, const TRef<IHL7XPN>& value) {
  AssignXPN(value, GetSpecificItem(xpnType));
}

void TGenericXPNListAdapter::Delete_Invalid_Items() {
  DeleteItemsWhere([](const TRef<IHL7XPN>& item) { return !IsXPNAssigned(item); });
}

void TGenericXPNListAdapter::SetItem(std::int32_t index, const TRef<IHL7XPN>& value) {
  AssignXPN(value, Item(index));
}

// ---------------------------------------------------------------------------------------------
// Addresses

TRef<IHL7XAD> TGenericXADListAdapter::GetSpecificItem(TXADType xadType) {
  std::int32_t count = CountItems();
  for (std::int32_t index = 0; index < count; ++index)
    if (XADFillsSlot(Item(index), xadType)) return Item(index);
  // Must follow the scan, so that a real match wins over the fallback. With one address of another
  // kind, asking for xadCurrent returns item 0, and SetSpecificItem then overwrites that address;
  // an empty list goes on to append.
  if (xadType == TXADType::xadCurrent && count > 0) return Item(0);
  TRef<IHL7XAD> item = Item(count);
  AssignXAD(MakeRef<TSpecificXAD>(xadType), item, THL7Version::hl7v2_3_1);
  return item;
}

void TGenericXADListAdapter::SetSpecificItem(TXADType xadType, const TRef<IHL7XAD>& value) {
  AssignXAD(value, GetSpecificItem(xadType), THL7Version::hl7v2_3_1);
}

void TGenericXADListAdapter::Delete_Invalid_Items() {
  DeleteItemsWhere([](const TRef<IHL7XAD>& item) { return !IsXADAssigned(item); });
}

void TGenericXADListAdapter::SetItem(std::int32_t index, const TRef<IHL7XAD>& value) {
  AssignXAD(value, Item(index), THL7Version::hl7v2_3_1);
}

// ---------------------------------------------------------------------------------------------
// Telecom numbers

void TGenericXTNListAdapter::Delete(TXTNType xtnType) {
  // Matching uses isCompatibleXTN, as ItemExists does, whereas GetSpecificItem picks its entry
  // with XTNFillsSlot.
  std::int32_t count = CountItems();
  for (std::int32_t index = 0; index < count; ++index) {
    if (TDefaultXTN::isCompatibleXTN(Item(index), xtnType)) {
      DeleteItem(index);
      // Leaving at once also keeps the loop from running on with a count that the deletion has
      // made stale. Further entries of the kind remain, so ItemExists can still be true
      // afterwards.
      return;
    }
  }
}

void TGenericXTNListAdapter::SetItem(std::int32_t index, const TRef<IHL7XTN>& value) {
  AssignXTN(value, Item(index));
}

TRef<IHL7XTN> TGenericXTNListAdapter::GetSpecificItem(TXTNType xtnType) {
  std::int32_t count = CountItems();
  for (std::int32_t index = 0; index < count; ++index)
    if (XTNFillsSlot(Item(index), xtnType)) return Item(index);
  TRef<IHL7XTN> item = Item(count);
  AssignXTN(TDefaultXTN::CreateSpecific(xtnType), item);
  return item;
}

void TGenericXTNListAdapter::SetSpecificItem(TXTNType xtnType, const TRef<IHL7XTN>& value) {
  AssignXTN(value, GetSpecificItem(xtnType));
}

void TGenericXTNListAdapter::Delete_Invalid_Items() {
  DeleteItemsWhere([](const TRef<IHL7XTN>& item) {
    return item->GetPhoneNumber().empty() && item->GetEmailAddress().empty();
  });
}

// Use this to test for a kind without side effects; GetSpecificItem would append an entry on a
// miss.
bool TGenericXTNListAdapter::ItemExists(TXTNType xtnType) {
  std::int32_t count = CountItems();
  for (std::int32_t index = 0; index < count; ++index)
    if (TDefaultXTN::isCompatibleXTN(Item(index), xtnType)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Identifiers

TRef<IHL7CX> TGenericCXListAdapter::FindCompatibleItem(TCXType cxType) {
  // Scanning from the end decides between duplicates: with compatible identifiers at 1 and 4, item
  // 4 is returned. The result is the shared child object, so fetching another item of the list
  // moves it.
  for (std::int32_t index = CountItems() - 1; index >= 0; --index)
    if (TSpecificCX::isCompatibleCX(Item(index), cxType)) return Item(index);
  return nullptr;
}

// cx is overwritten on a miss too, and is then null.
bool TGenericCXListAdapter::FindCompatibleItem(TCXType cxType, TRef<IHL7CX>& cx) {
  cx = FindCompatibleItem(cxType);
  return static_cast<bool>(cx);
}

// Unlike the telecom list's Delete by kind, this removes duplicates as well.
void TGenericCXListAdapter::DeleteSpecificItem(TCXType cxType) {
  DeleteItemsWhere(
      [cxType](const TRef<IHL7CX>& item) { return TSpecificCX::isCompatibleCX(item, cxType); });
}

// Scans from the front and with CXFillsSlot, so it may settle on a different identifier than
// FindCompatibleItem, which scans from the back with isCompatibleCX.
TRef<IHL7CX> TGenericCXListAdapter::GetSpecificItem(TCXType cxType) {
  std::int32_t count = CountItems();
  for (std::int32_t index = 0; index < count; ++index)
    if (CXFillsSlot(Item(index), cxType)) return Item(index);
  TRef<IHL7CX> item = Item(count);
  AssignCX(MakeRef<TSpecificCX>(cxType), item);
  return item;
}

void TGenericCXListAdapter::SetSpecificItem(TCXType cxType, const TRef<IHL7CX>& value) {
  AssignCX(value, GetSpecificItem(cxType));
}

void TGenericCXListAdapter::Delete_Invalid_Items() {
  DeleteItemsWhere([](const TRef<IHL7CX>& item) { return !IsValidCX(item); });
}

// The outputs are reset first, so a false result leaves an empty number and cxNone. The loop
// remembers indexes, not items, because references kept from earlier rounds would all show the
// repeat fetched last.
bool TGenericCXListAdapter::GetProviderID(std::string& idNumber, TCXType& idType) {
  idNumber.clear();
  idType = TCXType::cxNone;
  std::int32_t providerNumber = -1;
  std::int32_t ownProvider = -1;
  std::int32_t ownValid = -1;
  std::int32_t count = CountItems();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CX> item = Item(index);
    std::string number = item->GetIDNumber();
    const TCXType kind = GetCXType(item);
    if (kind == TCXType::cxProviderNumber) {
      providerNumber = index;
      // A provider number outranks the other candidates, so the first one ends the search.
      break;
    }
    if (kind == TCXType::cxQuandrel) {
      // One number may pass both tests and set both indexes. Later matches replace earlier ones,
      // which is why the last of each sort wins.
      if (IsProviderIdentifier(number)) ownProvider = index;
      if (IsValidQuandrelID(number, false)) ownValid = index;
    }
  }
  // -1 means none found. With an own provider identifier at 0, a merely valid one at 1 and no
  // provider number, the indexes are -1, 0, 1 and item 0 is chosen; a provider number at 2 would
  // be chosen instead.
  std::int32_t found = providerNumber >= 0 ? providerNumber : ownProvider >= 0 ? ownProvider : ownValid;
  if (found < 0) return false;
  // Fetched again because the loop may have left the shared object on a later repeat.
  idNumber = Item(found)->GetIDNumber();
  // found is at least 0 here, so it cannot equal a providerNumber of -1 by accident.
  idType = found == providerNumber ? TCXType::cxProviderNumber : TCXType::cxQuandrel;
  return true;
}

// Shares the search of FindCompatibleItem, so a true result means that call will find an item;
// nothing is appended on a miss.
bool TGenericCXListAdapter::ItemExists(TCXType cxType) {
  return static_cast<bool>(FindCompatibleItem(cxType));
}

// Also the write behind Add, which passes the count as index and so fills a new repeat.
void TGenericCXListAdapter::SetItem(std::int32_t index, const TRef<IHL7CX>& value) {
  AssignCX(value, Item(index));
}

}  // namespace halyard
