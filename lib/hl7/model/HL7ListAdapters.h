// List views of repeating fields: each adapter holds no items, only the owning object (which
// keeps the segment and its message alive) and that field's count, item, delete and swap
// operations. Indexes are 0-based and address repeat index + 1.
//
// The item getter of a composite field hands out the field's one child object moved to the
// repeat asked for, so every item interface of a list is the same object; operations needing two
// items at once copy one into a free-standing value first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

inline constexpr const char kListNotSupported[] = "Not Supported";
inline constexpr const char kSwapNotSupportedXAD[] = "Swap not supported for this XAD List";
inline constexpr const char kSwapNotSupportedCE[] = "Swap not supported for this CE List";
inline constexpr const char kSwapNotSupportedEI[] = "Swap not supported for this EI List";

using TGenericListAdapter_GetCount = std::function<std::int32_t()>;
using TGenericListAdapter_Delete = std::function<void(std::int32_t index)>;
using TGenericListAdapter_Swap = std::function<void(std::int32_t index1, std::int32_t index2)>;
template <class I>
using TGenericListAdapter_GetItem = std::function<TRef<I>(std::int32_t index)>;
using TGenericStringListAdapter_GetItem = std::function<std::string(std::int32_t index)>;
using TGenericStringListAdapter_SetItem =
    std::function<void(std::int32_t index, const std::string& newValue)>;

// What every adapter keeps. Delete and swap may be missing: the list then raises
// EHL7FailedMethod ("Not Supported", or the member's swap text).
class TGenericListAdapterBase : public TebInterfacedObject {
 protected:
  TGenericListAdapterBase(TRef<IInterface> parent, TGenericListAdapter_GetCount getCountMethod,
                          TGenericListAdapter_Delete deleteMethod,
                          TGenericListAdapter_Swap swapMethod, const char* swapNotSupported);

  std::int32_t CountItems() const { return FGetCountMethod(); }
  void DeleteItem(std::int32_t index);
  void SwapItems(std::int32_t index1, std::int32_t index2);
  // Raises EInvalidCast "Interface not supported".
  [[noreturn]] static void RaiseItemCast();

  TRef<IInterface> FParent;
  TGenericListAdapter_GetCount FGetCountMethod;
  TGenericListAdapter_Delete FDeleteMethod;
  TGenericListAdapter_Swap FSwapMethod;
  const char* FSwapNotSupported;
};

// An adapter whose items are interfaces I, serving the list interfaces `Lists`: the members
// below serve every one of them that declares them (so a list and the sortable list share one
// GetCount, Delete and Swap). `SwapNotSupported` is the member's text for a missing swap.
template <class I, const char* SwapNotSupported, class... Lists>
class TGenericItemListAdapter : public TGenericListAdapterBase, public virtual Lists... {
 public:
  TGenericItemListAdapter(TRef<IInterface> parent, TGenericListAdapter_GetCount getCountMethod,
                          TGenericListAdapter_GetItem<I> getItemMethod,
                          TGenericListAdapter_Delete deleteMethod = nullptr,
                          TGenericListAdapter_Swap swapMethod = nullptr)
      : TGenericListAdapterBase(std::move(parent), std::move(getCountMethod),
                                std::move(deleteMethod), std::move(swapMethod), SwapNotSupported),
        FGetItemMethod(std::move(getItemMethod)) {}

  std::int32_t GetCount() { return CountItems(); }
  TRef<I> GetItem(std::int32_t index) { return FGetItemMethod(index); }
  void Delete(std::int32_t index) { DeleteItem(index); }
  void Swap(std::int32_t index1, std::int32_t index2) { SwapItems(index1, index2); }
  // Copies `value` into item `index` with the member's copy routine; index GetCount appends.
  virtual void SetItem(std::int32_t index, const TRef<I>& value) = 0;
  TRef<IInterface> GetListItem(std::int32_t index) { return FGetItemMethod(index); }
  // Raises EInvalidCast when `value` does not serve I (null is copied as null).
  void SetListItem(std::int32_t index, const TRef<IInterface>& value) {
    TRef<I> item = Supports<I>(value);
    if (value && !item) RaiseItemCast();
    SetItem(index, item);
  }

 protected:
  TRef<I> Item(std::int32_t index) const { return FGetItemMethod(index); }
  // SetItem at the count; returns the new index.
  std::int32_t Append(const TRef<I>& value) {
    std::int32_t index = CountItems();
    SetItem(index, value);
    return index;
  }
  // Deletes every item, from the last index to the first.
  void DeleteAll() {
    for (std::int32_t index = CountItems() - 1; index >= 0; --index) DeleteItem(index);
  }
  // Deletes, from the last index to the first, every item `invalid` accepts.
  template <class Predicate>
  void DeleteItemsWhere(Predicate invalid) {
    for (std::int32_t index = CountItems() - 1; index >= 0; --index)
      if (invalid(Item(index))) DeleteItem(index);
  }

  TGenericListAdapter_GetItem<I> FGetItemMethod;
};

// ---------------------------------------------------------------------------------------------
// Person names, persons, addresses, telecom numbers

class TGenericXPNListAdapter
    : public TGenericItemListAdapter<IHL7XPN, kSwapNotSupportedXAD, IHL7XPNList, IHL7SortableList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  // The first name that fills the kind's slot, else a new repeat prepared for the kind.
  TRef<IHL7XPN> GetSpecificItem(TXPNType xpnType) override;
  void SetSpecificItem(TXPNType xpnType, const TRef<IHL7XPN>& value) override;
  // Deletes, from the last to the first, every name without family or given name.
  void Delete_Invalid_Items() override;
  void SetItem(std::int32_t index, const TRef<IHL7XPN>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericXCNListAdapter
    : public TGenericItemListAdapter<IHL7XCN, kSwapNotSupportedXAD, IHL7XCNList, IHL7SortableList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  // Deletes, from the last to the first, every person without ID number, family or given name.
  void Delete_Invalid_Items() override;
  void SetItem(std::int32_t index, const TRef<IHL7XCN>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericXADListAdapter
    : public TGenericItemListAdapter<IHL7XAD, kSwapNotSupportedXAD, IHL7XADList, IHL7SortableList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  // The first address that fills the kind's slot; for xadCurrent a non-empty list without one
  // gives item 0; else a new repeat prepared for the kind.
  TRef<IHL7XAD> GetSpecificItem(TXADType xadType) override;
  void SetSpecificItem(TXADType xadType, const TRef<IHL7XAD>& value) override;
  void Delete_Invalid_Items() override;
  void SetItem(std::int32_t index, const TRef<IHL7XAD>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericXTNListAdapter
    : public TGenericItemListAdapter<IHL7XTN, kSwapNotSupportedXAD, IHL7XTNList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  using TGenericItemListAdapter::Delete;
  // Deletes the first entry of the kind only.
  void Delete(TXTNType xtnType) override;
  void SetItem(std::int32_t index, const TRef<IHL7XTN>& value) override;
  TRef<IHL7XTN> GetSpecificItem(TXTNType xtnType) override;
  void SetSpecificItem(TXTNType xtnType, const TRef<IHL7XTN>& value) override;
  // Keeps only the entries with a phone number or an e-mail address.
  void Delete_Invalid_Items() override;
  bool ItemExists(TXTNType xtnType) override;
};

// ---------------------------------------------------------------------------------------------
// Coded elements, identifiers, texts, designators, encapsulated data

class TGenericCEListAdapter
    : public TGenericItemListAdapter<IHL7CE, kSwapNotSupportedCE, IHL7CEList, IHL7SortableList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  // Appends a copy; returns its index.
  std::int32_t Add(const TRef<IHL7CE>& item) override { return Append(item); }
  // Deletes every item, from the last to the first.
  void Clear() override { DeleteAll(); }
  void SetItem(std::int32_t index, const TRef<IHL7CE>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericCXListAdapter
    : public TGenericItemListAdapter<IHL7CX, kSwapNotSupportedXAD, IHL7CXList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  std::int32_t Add(const TRef<IHL7CX>& item) override { return Append(item); }
  // The compatible identifier nearest the end, or null.
  TRef<IHL7CX> FindCompatibleItem(TCXType cxType) override;
  bool FindCompatibleItem(TCXType cxType, TRef<IHL7CX>& cx) override;
  // Deletes every compatible identifier, from the last to the first.
  void DeleteSpecificItem(TCXType cxType) override;
  // The first identifier that fills the kind's slot (so a second call finds what the first
  // appended), else a new repeat prepared for the kind.
  TRef<IHL7CX> GetSpecificItem(TCXType cxType) override;
  void SetSpecificItem(TCXType cxType, const TRef<IHL7CX>& value) override;
  void Delete_Invalid_Items() override;
  // The provider number, else the last own provider identifier, else the last valid own
  // identifier.
  bool GetProviderID(std::string& idNumber, TCXType& idType) override;
  bool ItemExists(TCXType cxType) override;
  void SetItem(std::int32_t index, const TRef<IHL7CX>& value) override;
};

// A repeating text field; SetItem calls the field's item setter.
class TGenericStringListAdapter : public TGenericListAdapterBase, public virtual IHL7StringList {
 public:
  TGenericStringListAdapter(TRef<IInterface> segment, TGenericListAdapter_GetCount getCountMethod,
                            TGenericStringListAdapter_GetItem getItemMethod,
                            TGenericStringListAdapter_SetItem setItemMethod,
                            TGenericListAdapter_Delete deleteMethod,
                            TGenericListAdapter_Swap swapMethod);
  std::int32_t GetCount() override;
  std::string GetItem(std::int32_t index) override;
  void SetItem(std::int32_t index, const std::string& newValue) override;
  void Delete(std::int32_t index) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;

 private:
  TGenericStringListAdapter_GetItem FGetItemMethod;
  TGenericStringListAdapter_SetItem FSetItemMethod;
};

// A list of designators over a repeating field.
class TGenericHDListAdapter
    : public TGenericItemListAdapter<IHL7HD, kSwapNotSupportedXAD, IHL7HDList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  std::int32_t Add(const TRef<IHL7HD>& hd) override { return Append(hd); }
  // Deletes, from the last to the first, every HD that IsValidHD rejects.
  void Delete_Invalid_Items() override;
  void SetItem(std::int32_t index, const TRef<IHL7HD>& value) override;
};

class TGenericCWEListAdapter
    : public TGenericItemListAdapter<IHL7CWE, kSwapNotSupportedCE, IHL7CWEList, IHL7SortableList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  std::int32_t Add(const TRef<IHL7CWE>& item) override { return Append(item); }
  // Copies the nine CE components.
  void SetItem(std::int32_t index, const TRef<IHL7CWE>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericEDListAdapter
    : public TGenericItemListAdapter<IHL7ED, kSwapNotSupportedXAD, IHL7EDList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  // Appends a copy (the source application copied part by part); returns its index.
  std::int32_t Add(const TRef<IHL7ED>& item) override { return Append(item); }
  void SetItem(std::int32_t index, const TRef<IHL7ED>& value) override;
};

class TGenericEIListAdapter
    : public TGenericItemListAdapter<IHL7EI, kSwapNotSupportedEI, IHL7EIList, IHL7SortableList> {
 public:
  using TGenericItemListAdapter::TGenericItemListAdapter;
  void Clear() override { DeleteAll(); }
  // Deletes, from the last to the first, every item whose HD part IsValidHD rejects.
  void Delete_Invalid_Items() override;
  std::int32_t Getcount() override { return CountItems(); }
  std::int32_t Add(const TRef<IHL7EI>& item) override { return Append(item); }
  // Appends an item with `hd` as its HD part and `identifier` as its entity identifier.
  std::int32_t Add(const std::string& identifier, const TRef<IHL7HD>& hd) override;
  void SetItem(std::int32_t index, const TRef<IHL7EI>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

}  // namespace halyard
