// Small reference-counted lists of segments of one kind held outside any particular message: the
// four appointment resources (which can tell whether an equivalent resource is present), PIDs and
// NTEs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IAIG;
class IAIL;
class IAIP;
class IAIS;
class INTE;
class IPID;

// ---------------------------------------------------------------------------------------------
// Interfaces
// Indexes are 0-based; an index outside the list raises EListError "List index out of bounds
// (<index>)", and a getter whose item is of another kind EInvalidCast "Interface not supported".
// Add appends the segment itself (no copy, no check of its kind or of duplicates) and returns its
// index; Add with null appends a new empty free-standing segment of the list's kind.

class IAISList : public virtual IInterface {
 public:
  virtual std::int32_t Add(const TRef<IInterface>& aix) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual TRef<IAIS> GetAIS(std::int32_t index) = 0;
  virtual void SetAIS(std::int32_t index, const TRef<IAIS>& value) = 0;
  virtual void Delete(std::int32_t index) = 0;
  // The first item whose service identifier is `serviceID_Identifier` (ASCII case ignored), or -1.
  virtual std::int32_t Indexof(const std::string& serviceID_Identifier) = 0;
};

class IAIGList : public virtual IInterface {
 public:
  virtual std::int32_t Add(const TRef<IInterface>& aix) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual TRef<IAIG> GetAIG(std::int32_t index) = 0;
  virtual void SetAIG(std::int32_t index, const TRef<IAIG>& value) = 0;
  virtual void Delete(std::int32_t index) = 0;
  // The first item whose resource ID has `identifier` and whose coding system is `codingScheme`
  // (or, with `subSchemeMatch`, begins with it), ASCII case ignored; -1 when none.
  virtual std::int32_t Indexof(const std::string& identifier, const std::string& codingScheme,
                               bool subSchemeMatch) = 0;
};

class IAILList : public virtual IInterface {
 public:
  virtual std::int32_t Add(const TRef<IInterface>& aix) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual TRef<IAIL> GetAIL(std::int32_t index) = 0;
  virtual void SetAIL(std::int32_t index, const TRef<IAIL>& value) = 0;
  virtual void Delete(std::int32_t index) = 0;
  // The first item whose point of care is `location` (ASCII case ignored), or -1.
  virtual std::int32_t Indexof(const std::string& location) = 0;
};

class IAIPList : public virtual IInterface {
 public:
  virtual std::int32_t Add(const TRef<IInterface>& aix) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual TRef<IAIP> GetAIP(std::int32_t index) = 0;
  virtual void SetAIP(std::int32_t index, const TRef<IAIP>& value) = 0;
  virtual void Delete(std::int32_t index) = 0;
  // The first item whose person has ID number `idNumber` (ASCII case ignored), or -1.
  virtual std::int32_t Indexof(const std::string& idNumber) = 0;
};

class IPIDList : public virtual IInterface {
 public:
  virtual std::int32_t AddPID(const TRef<IInterface>& pid) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual void Delete(std::int32_t index) = 0;
  virtual TRef<IPID> GetPID(std::int32_t index) = 0;
  virtual void SetPID(std::int32_t index, const TRef<IPID>& value) = 0;
};

class INTEList : public virtual IInterface {
 public:
  virtual TRef<INTE> GetNTE(std::int32_t index) = 0;
  // As Add, then the added note's message is made rewritable.
  virtual std::int32_t AddNTE(const TRef<IInterface>& nte) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual void Delete(std::int32_t index) = 0;
  virtual void SetNTE(std::int32_t index, const TRef<INTE>& value) = 0;
};

// ---------------------------------------------------------------------------------------------
// Classes

// The base of the lists: an ordered list of counted references. Made with an optional container,
// to which its reference counting is then passed (the container frees it); without one it is freed
// with its last reference.
class TAIXList : public TebInterfacedObject {
 public:
  explicit TAIXList(IInterface* container = nullptr);
  ~TAIXList() override;

  // The segment ID of the list's kind ("AIS", "PID" ...).
  virtual std::string MySegmentName() = 0;
  // Whether an equivalent resource is in the list, and at which index (-1 when not). The base
  // answers false.
  virtual bool AIXExists(const TRef<IInterface>& aix, std::int32_t& index);

 protected:
  std::int32_t AddItem(const TRef<IInterface>& item);
  void ClearItems() { FInterfaceList.clear(); }
  std::int32_t ItemCount() const { return static_cast<std::int32_t>(FInterfaceList.size()); }
  const TRef<IInterface>& Item(std::int32_t index) const;
  void PutItem(std::int32_t index, const TRef<IInterface>& item);
  void DeleteItem(std::int32_t index);
  // The item at `index` as I; EInvalidCast for an item of another kind.
  template <class I>
  TRef<I> ItemAs(std::int32_t index) const {
    TRef<I> item = Supports<I>(Item(index));
    if (!item) RaiseItemCast();
    return item;
  }
  // The first index whose item, as I, satisfies `matches`; -1 when none.
  template <class I, class Match>
  std::int32_t FirstIndex(Match matches) const {
    for (std::int32_t index = 0; index < ItemCount(); ++index) {
      TRef<I> item = Supports<I>(Item(index));
      if (item && matches(item)) return index;
    }
    return -1;
  }
  // AIXExists of a list of I: false with -1 unless `aix` is an I and some item matches it
  // (`matches(aix, item)`), whose index is then given.
  template <class I, class Match>
  bool ExistsWhere(const TRef<IInterface>& aix, std::int32_t& index, Match matches) const {
    index = -1;
    TRef<I> wanted = Supports<I>(aix);
    if (!wanted) return false;
    index = FirstIndex<I>([&](const TRef<I>& item) { return matches(wanted, item); });
    return index >= 0;
  }

 private:
  [[noreturn]] static void RaiseItemCast();

  std::vector<TRef<IInterface>> FInterfaceList;
};

// The operations every list interface shares, on the base's items.
template <class IList>
class TAIXListOf : public TAIXList, public virtual IList {
 public:
  using TAIXList::TAIXList;
  void Clear() override { ClearItems(); }
  std::int32_t Count() override { return ItemCount(); }
  void Delete(std::int32_t index) override { DeleteItem(index); }
};

// Exists: the same service identifier in all six code and text components.
class TAISList : public TAIXListOf<IAISList> {
 public:
  using TAIXListOf::TAIXListOf;
  std::int32_t Add(const TRef<IInterface>& aix) override { return AddItem(aix); }
  TRef<IAIS> GetAIS(std::int32_t index) override;
  void SetAIS(std::int32_t index, const TRef<IAIS>& value) override;
  std::int32_t Indexof(const std::string& serviceID_Identifier) override;
  std::string MySegmentName() override { return "AIS"; }
  bool AIXExists(const TRef<IInterface>& aix, std::int32_t& index) override;
};

// Exists: the same resource ID, then the same first resource group, each in all six code and
// text components.
class TAIGList : public TAIXListOf<IAIGList> {
 public:
  using TAIXListOf::TAIXListOf;
  std::int32_t Add(const TRef<IInterface>& aix) override { return AddItem(aix); }
  TRef<IAIG> GetAIG(std::int32_t index) override;
  void SetAIG(std::int32_t index, const TRef<IAIG>& value) override;
  std::int32_t Indexof(const std::string& identifier, const std::string& codingScheme,
                       bool subSchemeMatch) override;
  std::string MySegmentName() override { return "AIG"; }
  bool AIXExists(const TRef<IInterface>& aix, std::int32_t& index) override;
};

// Exists: the same point of care (letter case counts), then the same location group in all six
// code and text components.
class TAILList : public TAIXListOf<IAILList> {
 public:
  using TAIXListOf::TAIXListOf;
  std::int32_t Add(const TRef<IInterface>& aix) override { return AddItem(aix); }
  TRef<IAIL> GetAIL(std::int32_t index) override;
  void SetAIL(std::int32_t index, const TRef<IAIL>& value) override;
  std::int32_t Indexof(const std::string& location) override;
  std::string MySegmentName() override { return "AIL"; }
  bool AIXExists(const TRef<IInterface>& aix, std::int32_t& index) override;
};

// Exists: the same person (ID number, family and given name, case ignored), then the same
// resource group in all six code and text components.
class TAIPList : public TAIXListOf<IAIPList> {
 public:
  using TAIXListOf::TAIXListOf;
  std::int32_t Add(const TRef<IInterface>& aix) override { return AddItem(aix); }
  TRef<IAIP> GetAIP(std::int32_t index) override;
  void SetAIP(std::int32_t index, const TRef<IAIP>& value) override;
  std::int32_t Indexof(const std::string& idNumber) override;
  std::string MySegmentName() override { return "AIP"; }
  bool AIXExists(const TRef<IInterface>& aix, std::int32_t& index) override;
};

class TPIDList : public TAIXListOf<IPIDList> {
 public:
  using TAIXListOf::TAIXListOf;
  std::int32_t AddPID(const TRef<IInterface>& pid) override { return AddItem(pid); }
  TRef<IPID> GetPID(std::int32_t index) override;
  void SetPID(std::int32_t index, const TRef<IPID>& value) override;
  std::string MySegmentName() override { return "PID"; }
};

class TNTEList : public TAIXListOf<INTEList> {
 public:
  using TAIXListOf::TAIXListOf;
  TRef<INTE> GetNTE(std::int32_t index) override;
  std::int32_t AddNTE(const TRef<IInterface>& nte) override;
  void SetNTE(std::int32_t index, const TRef<INTE>& value) override;
  std::string MySegmentName() override { return "NTE"; }
};

}  // namespace halyard
