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

inline constexpr const char* kListNotSupported = "Not Supported";
inline constexpr const char* kSwapNotSupportedXAD = "Swap not supported for this XAD List";
inline constexpr const char* kSwapNotSupportedCE = "Swap not supported for this CE List";
inline constexpr const char* kSwapNotSupportedEI = "Swap not supported for this EI List";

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

  TRef<IInterface> FParent;
  TGenericListAdapter_GetCount FGetCountMethod;
  TGenericListAdapter_Delete FDeleteMethod;
  TGenericListAdapter_Swap FSwapMethod;
  const char* FSwapNotSupported;
};

// An adapter whose items are interfaces I.
template <class I>
class TGenericItemListAdapter : public TGenericListAdapterBase {
 protected:
  TGenericItemListAdapter(TRef<IInterface> parent, TGenericListAdapter_GetCount getCountMethod,
                          TGenericListAdapter_GetItem<I> getItemMethod,
                          TGenericListAdapter_Delete deleteMethod,
                          TGenericListAdapter_Swap swapMethod, const char* swapNotSupported)
      : TGenericListAdapterBase(std::move(parent), std::move(getCountMethod),
                                std::move(deleteMethod), std::move(swapMethod), swapNotSupported),
        FGetItemMethod(std::move(getItemMethod)) {}

  TRef<I> Item(std::int32_t index) const { return FGetItemMethod(index); }
  // `value` as I; raises EInvalidCast when it does not serve I (null stays null).
  static TRef<I> CastItem(const TRef<IInterface>& value);

  TGenericListAdapter_GetItem<I> FGetItemMethod;
};

// The constructor arguments every item adapter takes, in order.
#define HALYARD_LIST_ADAPTER_ARGS(I)                                                           \
  TRef<IInterface> parent, TGenericListAdapter_GetCount getCountMethod,                        \
      TGenericListAdapter_GetItem<I> getItemMethod, TGenericListAdapter_Delete deleteMethod, \
      TGenericListAdapter_Swap swapMethod

// ---------------------------------------------------------------------------------------------
// Person names, persons, addresses, telecom numbers

class TGenericXPNListAdapter : public TGenericItemListAdapter<IHL7XPN>,
                               public virtual IHL7XPNList,
                               public virtual IHL7SortableList {
 public:
  TGenericXPNListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7XPN));
  std::int32_t GetCount() override;
  TRef<IHL7XPN> GetItem(std::int32_t index) override;
  // The first name that fills the kind's slot, else a new repeat prepared for the kind.
  TRef<IHL7XPN> GetSpecificItem(TXPNType xpnType) override;
  void SetSpecificItem(TXPNType xpnType, const TRef<IHL7XPN>& value) override;
  void Delete(std::int32_t index) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  // Deletes, from the last to the first, every name without family or given name.
  void Delete_Invalid_Items() override;
  // Copies `value` into item `index` (index GetCount appends).
  void SetItem(std::int32_t index, const TRef<IHL7XPN>& value);
  TRef<IInterface> GetListItem(std::int32_t index) override;
  void SetListItem(std::int32_t index, const TRef<IInterface>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericXCNListAdapter : public TGenericItemListAdapter<IHL7XCN>,
                               public virtual IHL7XCNList,
                               public virtual IHL7SortableList {
 public:
  TGenericXCNListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7XCN));
  std::int32_t GetCount() override;
  TRef<IHL7XCN> GetItem(std::int32_t index) override;
  void Delete(std::int32_t index) override;
  // Deletes, from the last to the first, every person without ID number, family or given name.
  void Delete_Invalid_Items() override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  void SetItem(std::int32_t index, const TRef<IHL7XCN>& value);
  TRef<IInterface> GetListItem(std::int32_t index) override;
  void SetListItem(std::int32_t index, const TRef<IInterface>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericXADListAdapter : public TGenericItemListAdapter<IHL7XAD>,
                               public virtual IHL7XADList,
                               public virtual IHL7SortableList {
 public:
  TGenericXADListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7XAD));
  std::int32_t GetCount() override;
  TRef<IHL7XAD> GetItem(std::int32_t index) override;
  void Delete(std::int32_t index) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  // The first address that fills the kind's slot; for xadCurrent a non-empty list without one
  // gives item 0; else a new repeat prepared for the kind.
  TRef<IHL7XAD> GetSpecificItem(TXADType xadType) override;
  void SetSpecificItem(TXADType xadType, const TRef<IHL7XAD>& value) override;
  void Delete_Invalid_Items() override;
  void SetItem(std::int32_t index, const TRef<IHL7XAD>& value);
  TRef<IInterface> GetListItem(std::int32_t index) override;
  void SetListItem(std::int32_t index, const TRef<IInterface>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericXTNListAdapter : public TGenericItemListAdapter<IHL7XTN>, public virtual IHL7XTNList {
 public:
  TGenericXTNListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7XTN));
  std::int32_t GetCount() override;
  TRef<IHL7XTN> GetItem(std::int32_t index) override;
  void Delete(std::int32_t index) override;
  // Deletes the first entry of the kind only.
  void Delete(TXTNType xtnType) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  void SetItem(std::int32_t index, const TRef<IHL7XTN>& value) override;
  TRef<IHL7XTN> GetSpecificItem(TXTNType xtnType) override;
  void SetSpecificItem(TXTNType xtnType, const TRef<IHL7XTN>& value) override;
  // Keeps only the entries with a phone number or an e-mail address.
  void Delete_Invalid_Items() override;
  bool ItemExists(TXTNType xtnType) override;
  TRef<IInterface> GetListItem(std::int32_t index);
  void SetListItem(std::int32_t index, const TRef<IInterface>& value);
};

// ---------------------------------------------------------------------------------------------
// Coded elements, identifiers, texts, designators, encapsulated data

class TGenericCEListAdapter : public TGenericItemListAdapter<IHL7CE>,
                              public virtual IHL7CEList,
                              public virtual IHL7SortableList {
 public:
  TGenericCEListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7CE));
  std::int32_t GetCount() override;
  // Appends a copy; returns its index.
  std::int32_t Add(const TRef<IHL7CE>& item) override;
  TRef<IHL7CE> GetItem(std::int32_t index) override;
  void Delete(std::int32_t index) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  // Deletes every item, from the last to the first.
  void Clear() override;
  void SetItem(std::int32_t index, const TRef<IHL7CE>& value);
  TRef<IInterface> GetListItem(std::int32_t index) override;
  void SetListItem(std::int32_t index, const TRef<IInterface>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericCXListAdapter : public TGenericItemListAdapter<IHL7CX>, public virtual IHL7CXList {
 public:
  TGenericCXListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7CX));
  std::int32_t Add(const TRef<IHL7CX>& item) override;
  std::int32_t GetCount() override;
  TRef<IHL7CX> GetItem(std::int32_t index) override;
  // The compatible identifier nearest the end, or null.
  TRef<IHL7CX> FindCompatibleItem(TCXType cxType) override;
  bool FindCompatibleItem(TCXType cxType, TRef<IHL7CX>& cx) override;
  void Delete(std::int32_t index) override;
  // Deletes every compatible identifier, from the last to the first.
  void DeleteSpecificItem(TCXType cxType) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  // The first identifier that fills the kind's slot (so a second call finds what the first
  // appended), else a new repeat prepared for the kind.
  TRef<IHL7CX> GetSpecificItem(TCXType cxType) override;
  void SetSpecificItem(TCXType cxType, const TRef<IHL7CX>& value) override;
  void Delete_Invalid_Items() override;
  // The provider number, else the last own provider identifier, else the last valid own
  // identifier.
  bool GetProviderID(std::string& idNumber, TCXType& idType) override;
  bool ItemExists(TCXType cxType) override;
  void SetItem(std::int32_t index, const TRef<IHL7CX>& value);
  TRef<IInterface> GetListItem(std::int32_t index);
  void SetListItem(std::int32_t index, const TRef<IInterface>& value);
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

class TGenericHDListAdapter : public TGenericItemListAdapter<IHL7HD>, public virtual IHL7HDList {
 public:
  TGenericHDListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7HD));
  std::int32_t GetCount() override;
  TRef<IHL7HD> GetItem(std::int32_t index) override;
  std::int32_t Add(const TRef<IHL7HD>& hd) override;
  void Delete(std::int32_t index) override;
  // The designator list interface (collections/HDValue.h) has neither of these two; callers
  // that hold the adapter itself reach them.
  void Swap(std::int32_t index1, std::int32_t index2);
  // Deletes, from the last to the first, every HD that IsValidHD rejects.
  void Delete_Invalid_Items();
  void SetItem(std::int32_t index, const TRef<IHL7HD>& value);
  TRef<IInterface> GetListItem(std::int32_t index);
  void SetListItem(std::int32_t index, const TRef<IInterface>& value);
};

class TGenericCWEListAdapter : public TGenericItemListAdapter<IHL7CWE>,
                               public virtual IHL7CWEList,
                               public virtual IHL7SortableList {
 public:
  TGenericCWEListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7CWE));
  std::int32_t GetCount() override;
  std::int32_t Add(const TRef<IHL7CWE>& item) override;
  TRef<IHL7CWE> GetItem(std::int32_t index) override;
  void Delete(std::int32_t index) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  void SetItem(std::int32_t index, const TRef<IHL7CWE>& value);
  TRef<IInterface> GetListItem(std::int32_t index) override;
  void SetListItem(std::int32_t index, const TRef<IInterface>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

class TGenericEDListAdapter : public TGenericItemListAdapter<IHL7ED>, public virtual IHL7EDList {
 public:
  TGenericEDListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7ED));
  std::int32_t GetCount() override;
  // Appends a copy (the source application copied part by part); returns its index.
  std::int32_t Add(const TRef<IHL7ED>& item) override;
  TRef<IHL7ED> GetItem(std::int32_t index) override;
  void Delete(std::int32_t index) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  void SetItem(std::int32_t index, const TRef<IHL7ED>& value);
  TRef<IInterface> GetListItem(std::int32_t index);
  void SetListItem(std::int32_t index, const TRef<IInterface>& value);
};

class TGenericEIListAdapter : public TGenericItemListAdapter<IHL7EI>,
                              public virtual IHL7EIList,
                              public virtual IHL7SortableList {
 public:
  TGenericEIListAdapter(HALYARD_LIST_ADAPTER_ARGS(IHL7EI));
  TRef<IHL7EI> GetItem(std::int32_t index) override;
  void Clear() override;
  void Delete(std::int32_t index) override;
  // Deletes, from the last to the first, every item whose HD part IsValidHD rejects.
  void Delete_Invalid_Items() override;
  std::int32_t Getcount() override;
  std::int32_t GetCount() override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  std::int32_t Add(const TRef<IHL7EI>& item) override;
  // Appends an item with `hd` as its HD part and `identifier` as its entity identifier.
  std::int32_t Add(const std::string& identifier, const TRef<IHL7HD>& hd) override;
  void SetItem(std::int32_t index, const TRef<IHL7EI>& value);
  TRef<IInterface> GetListItem(std::int32_t index) override;
  void SetListItem(std::int32_t index, const TRef<IInterface>& value) override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy) override;
};

#undef HALYARD_LIST_ADAPTER_ARGS

}  // namespace halyard
