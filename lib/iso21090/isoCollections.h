// The ISO collections: COLL(T) over one held OCL collection, BAG(T), DSET(T) and LIST(T) with
// their operations (BL truth values, INT counts, new generic collections as results), and the
// templates of the generated families: the typed OCL collections Bag(X), Sequence(X), Set(X)
// and the members BAG_X, DSET_X, LIST_X (iso21090/IsoFamiliesGen.h, included at the end).
// Included by iso21090/iso_21090_datatypesImpl.h after ANY, BL and INT.
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "iso21090/isoCast.h"

namespace halyard {

// ----------------------------------------------------------------------------------------------
// COLL(T)

// The common collection: `item` is the held OCL collection, shared with whoever gave it. A value
// without one (made by Create, or the null construction) acts as an empty collection.
class TCOLL_T_ : public TCOLL_T_Gen<TANY, TCOLL_T_> {
 public:
  // A new value of class T holding `item` as it is (null leaves it without one).
  template <class T>
  static TRef<T> Holding(const TRef<IOCLCollection>& item) {
    auto made = MakeRef<T>();
    made->Fitem = item;
    return made;
  }
  static TRef<TCOLL_T_> CreateValued(const TRef<IOCLCollection>& item) { return Holding<TCOLL_T_>(item); }

  // The held collection itself, null when there is none.
  TRef<IOCLCollection> Held();
  // The held collection of `value` when it is one of these collections, else its `Getitem`.
  static TRef<IOCLCollection> HeldBy(IInterface* value);

  // Adds in place; a value without a collection gets a new one of its kind first.
  void Add(const TRef<IOCLAny>& value) override;
  TRef<IINT> size() override;
  TRef<IBL> includes(const TRef<IANY>& o) override;
  TRef<IBL> excludes(const TRef<IANY>& o) override;
  TRef<IINT> count(const TRef<IANY>& o) override;
  TRef<IBL> includesAll(const TRef<IOCLCollection>& other) override;
  TRef<IBL> excludesAll(const TRef<IOCLCollection>& other) override;
  bool Exists(const TRef<IOCLAny>& o) override;
  TRef<IFastIterator> FastIterator() override;
  TRef<IBL> isEmpty() override;
  TRef<IBL> notEmpty() override;

 protected:
  // The held collection, or a new empty one when there is none.
  TRef<IOCLCollection> Items();
  // The held collection seen as I: null without one; the cast failure for another kind.
  template <class I>
  TRef<I> HeldAs() {
    TRef<IOCLCollection> held = Held();
    return held ? IsoCast<I>(held.get()) : nullptr;
  }
  // The collection a value of this class makes when it has none and is added to.
  virtual TRef<IOCLCollection> NewItem();
};

class TBAG_T_ : public TBAG_T_Gen<TCOLL_T_, TBAG_T_> {
 public:
  static TRef<TBAG_T_> CreateValued(const TRef<IOCLCollection>& item) { return Holding<TBAG_T_>(item); }

  // The held collection as an OCL Bag (null without one).
  TRef<IOCLBag> Getitem() override;
  TRef<IBAG_T_> union_(const TRef<IBAG_T_>& other) override;
  // Reads the set's held collection whatever its kind.
  TRef<IBAG_T_> union_(const TRef<IDSET_T_>& other) override;
  TRef<IBAG_T_> intersection(const TRef<IBAG_T_>& other) override;
  TRef<IDSET_T_> intersection(const TRef<IDSET_T_>& other) override;
  TRef<IBAG_T_> including(const TRef<IANY>& o) override;
  TRef<IBAG_T_> including(const TRef<ICOLL_T_>& other) override;
  TRef<IBAG_T_> excluding(const TRef<IANY>& o) override;
  TRef<IBAG_T_> excluding(const TRef<ICOLL_T_>& other) override;
  TRef<IDSET_T_> asSet() override;
  TRef<ILIST_T_> asList() override;

 private:
  // The held Bag, or a new empty one.
  TRef<IOCLBag> Bag();
};

// The discrete set. Its held collection may be any OCL collection (the typed members hold
// Sequences); every DSET it answers holds each element once.
class TDSET_T_ : public TDSET_T_Gen<TCOLL_T_, TDSET_T_> {
 public:
  static TRef<TDSET_T_> CreateValued(const TRef<IOCLCollection>& item) { return Holding<TDSET_T_>(item); }

  // The held collection as an OCL Bag (null without one; the cast failure for a Sequence).
  TRef<IOCLBag> Getitem() override;
  TRef<IDSET_T_> union_(const TRef<IDSET_T_>& other) override;
  TRef<IBAG_T_> union_(const TRef<IBAG_T_>& other) override;
  TRef<IDSET_T_> intersection(const TRef<IDSET_T_>& other) override;
  TRef<IDSET_T_> intersection(const TRef<IBAG_T_>& other) override;
  TRef<IDSET_T_> _MINUS_(const TRef<IDSET_T_>& other) override;
  TRef<IDSET_T_> including(const TRef<IANY>& o) override;
  TRef<IDSET_T_> including(const TRef<IDSET_T_>& other) override;
  TRef<IDSET_T_> excluding(const TRef<IANY>& o) override;
  TRef<IDSET_T_> excluding(const TRef<IDSET_T_>& other) override;
  TRef<IDSET_T_> symmetricDifference(const TRef<IDSET_T_>& other) override;
  TRef<IBAG_T_> asBag() override;
  TRef<ILIST_T_> asList() override;
};

// The ordered list; positions count from 0.
class TLIST_T_ : public TLIST_T_Gen<TCOLL_T_, TLIST_T_> {
 public:
  static TRef<TLIST_T_> CreateValued(const TRef<IOCLCollection>& item) { return Holding<TLIST_T_>(item); }

  // The held collection as an OCL Sequence (null without one).
  TRef<IOCLSequence> Getitem() override;
  TRef<ILIST_T_> append(const TRef<ILIST_T_>& other) override;
  TRef<ILIST_T_> append(const TRef<IDSET_T_>& other) override;
  TRef<ILIST_T_> append(const TRef<IANY>& other) override;
  TRef<ILIST_T_> prepend(const TRef<IANY>& p1) override;
  // o before the element at `position`; at the end when it equals the size; null beyond; a
  // copy without o for a negative position.
  TRef<ILIST_T_> insertAt(const TRef<IANY>& o, const TRef<IOCLInteger>& position) override;
  // Positions p1 to p2 inclusive; null for a negative bound, p2 not below the size or p1 > p2.
  TRef<ILIST_T_> subList(const TRef<IOCLInteger>& p1, const TRef<IOCLInteger>& p2) override;
  // Null outside the list; the cast failure for an element that is no ISO value.
  TRef<IANY> at(const TRef<IOCLInteger>& index) override;
  // The position of the one element equal to o; null for none or more than one.
  TRef<IOCLInteger> indexOf(const TRef<IANY>& o) override;
  TRef<IANY> first() override;
  TRef<IANY> last() override;
  // Null for an empty list.
  TRef<ILIST_T_> tail() override;
  TRef<ILIST_T_> including(const TRef<IANY>& o) override;
  TRef<ILIST_T_> excluding(const TRef<IANY>& o) override;
  TRef<IBAG_T_> asBag() override;
  TRef<IDSET_T_> asSet() override;

 protected:
  TRef<IOCLCollection> NewItem() override;

 private:
  // The held Sequence, or a new empty one.
  TRef<IOCLSequence> Sequence();
};

// ----------------------------------------------------------------------------------------------
// The templates of the generated families

// A typed OCL collection of the package: Root (TOCLBag, TOCLSequence or TOCLSet) under the
// interface Intf, whose elements are Element values. It answers its registered class whatever
// class it was made with, and its copies are of its own class.
template <class Root, class Self, class Intf, class Element>
class TIsoTypedCollection : public Root, public virtual Intf {
 public:
  using Root::Root;
  // The class the package registration bound to Intf; null before it ran.
  static TRef<IRTTIClass>& RegisteredClass() {
    static TRef<IRTTIClass> registered;
    return registered;
  }
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<Self>(); }
  // The element at `index` (from 0) as an Element: null for a null element, the cast failure
  // for an element of another kind.
  TRef<Element> GetItemsTyped(std::int32_t index) override {
    TRef<IOCLAny> element = this->GetItems(index);
    return element ? IsoCast<Element>(element.get()) : nullptr;
  }
  void SetItemsTyped(std::int32_t index, const TRef<Element>& value) override {
    this->SetItems(index, TRef<IOCLAny>(value.get()));
  }
  // A typed sequence over a plain collection serves its elements as the plain one does, unless
  // its class writes its count, items or iterator itself, or a class below it is the object's.
  bool ServesHeldItems() const override {
    constexpr bool plainRoot = std::is_same_v<Root, TOCLSequence> || std::is_same_v<Root, TOCLSet> ||
                               std::is_same_v<Root, TOCLBag>;
    constexpr bool rootsItems =
        std::is_same_v<decltype(&Self::GetItems), decltype(&Root::GetItems)> &&
        std::is_same_v<decltype(&Self::GetCount), decltype(&Root::GetCount)> &&
        std::is_same_v<decltype(&Self::FastIterator), decltype(&Root::FastIterator)>;
    return plainRoot && rootsItems && typeid(*this) == typeid(Self);
  }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return RegisteredClass(); }
};

// A member of BAG, DSET or LIST for one element type: Base is its generated base over TBAG_T_,
// TDSET_T_ or TLIST_T_; `item` is the held collection under the typed interface Item, whose
// class ItemImpl it makes when it is added to without one.
template <class Base, class Self, class Item, class ItemImpl>
class TIsoCollectionMember : public Base {
 public:
  static TRef<Self> CreateValued(const TRef<Item>& value) {
    return TCOLL_T_::Holding<Self>(TRef<IOCLCollection>(value.get()));
  }
  // A new value over `ancestor`'s own collection, shared, not copied (none when it holds none);
  // null flavour "NI" when there is no ancestor.
  template <class Intf>
  static TRef<Self> CreateHistory(const TRef<Intf>& ancestor) {
    if (!ancestor) return Self::CreateNullFlavor(kNullFlavorNI);
    return CreateValued(ancestor->GetitemTyped());
  }
  // Null without a collection; the cast failure when it lacks the typed interface (the value
  // keeps its collection).
  TRef<Item> GetitemTyped() override { return this->template HeldAs<Item>(); }
  void Setitem(const TRef<Item>& value) override { this->Fitem = TRef<IOCLCollection>(value.get()); }

 protected:
  TRef<IOCLCollection> NewItem() override { return TRef<IOCLCollection>(MakeRef<ItemImpl>().get()); }
};

}  // namespace halyard

#include "iso21090/IsoFamiliesGen.h"
