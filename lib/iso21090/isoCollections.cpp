// The operations of COLL(T), BAG(T), DSET(T) and LIST(T). Membership is the elements' own
// equality (isEqual), a linear scan in iteration order; results share the elements of their
// sources and never carry a null flavour.
#include "iso21090/iso_21090_datatypesImpl.h"

#include <vector>

namespace halyard {

namespace {

using TElements = std::vector<TRef<IOCLAny>>;

// The elements of `collection` in iteration order (none for null).
TElements ItemElements(const TRef<IOCLCollection>& collection) {
  // The result is a snapshot holding its own references, so callers may build or change
  // collections while they go through it. Advance answers true once the elements are used up,
  // hence the negated test.
  TElements elements;
  if (!collection) return elements;
  TRef<IFastIterator> walk = collection->FastIterator();
  while (!walk->Advance()) elements.push_back(walk->CurrentElement());
  return elements;
}

// A null collection holds nothing, so operations can pass on a missing argument without testing it
// first.
bool ItemHolds(const TRef<IOCLCollection>& collection, const TRef<IOCLAny>& element) {
  return collection && collection->Exists(element);
}

// A new, empty in-memory Bag or Sequence for a built result.
TRef<TOCLCollection> NewBuiltBag() {
  return TRef<TOCLCollection>(MakeRef<TOCLBag>().get());
}
TRef<TOCLCollection> NewBuiltSequence() {
  return TRef<TOCLCollection>(MakeRef<TOCLSequence>().get());
}

// A new empty Bag as the OCL Bag operations of `like` make it (its own class), or a plain Bag
// when `like` is no Bag of this library.
TRef<TOCLCollection> NewBagLike(const TRef<IOCLCollection>& like) {
  // Both tests must pass before NewEmpty is asked for: a typed Bag then yields an empty one of its
  // own class, while a held Sequence falls through to the plain Bag.
  if (like && InterfaceCast<IOCLBag>(like.get()))
    if (TOCLCollection* own = AsOCLCollection(like.get())) return own->NewEmpty();
  return NewBuiltBag();
}

void AddElements(const TRef<TOCLCollection>& target, const TElements& elements) {
  for (const TRef<IOCLAny>& element : elements) target->Add(element);
}

// Adds each element that `target` does not hold yet.
void AddEachOnce(const TRef<TOCLCollection>& target, const TElements& elements) {
  for (const TRef<IOCLAny>& element : elements)
    if (!target->Exists(element)) target->Add(element);
}

// The OCL Bag union: the receiver's elements, then each of other's that the receiver lacks.
TRef<TOCLCollection> BagUnion(const TRef<IOCLCollection>& receiver, const TRef<IOCLCollection>& other) {
  // The test asks the receiver, not the result, so repeats within other survive: {1,1} with
  // {1,2,2} gives 1,1,2,2.
  TRef<TOCLCollection> result = NewBagLike(receiver);
  AddElements(result, ItemElements(receiver));
  for (const TRef<IOCLAny>& element : ItemElements(other))
    if (!ItemHolds(receiver, element)) result->Add(element);
  return result;
}

// The OCL Bag intersection: each of other's elements, in its order, that the receiver holds.
TRef<TOCLCollection> BagIntersection(const TRef<IOCLCollection>& receiver, const TRef<IOCLCollection>& other,
                                     bool once) {
  // How often an element appears follows other, not the receiver: {1,2} with {2,2,3} gives 2,2, or
  // a single 2 when `once` is set, as the DSET results need.
  TRef<TOCLCollection> result = NewBagLike(receiver);
  for (const TRef<IOCLAny>& element : ItemElements(other))
    if (ItemHolds(receiver, element) && !(once && result->Exists(element))) result->Add(element);
  return result;
}

// The elements of `source` that `other` does not hold.
TElements ElementsNotIn(const TElements& source, const TRef<IOCLCollection>& other) {
  // Repeats in source are kept; the set operations drop them afterwards through NewDSETOf.
  TElements kept;
  for (const TRef<IOCLAny>& element : source)
    if (!ItemHolds(other, element)) kept.push_back(element);
  return kept;
}

TRef<IOCLCollection> ItemOf(const TRef<TOCLCollection>& collection) {
  return collection ? collection->AsCollection() : nullptr;
}

// The new value takes `item` itself without copying it, so a later Add on the value changes that
// same collection. The operations therefore pass in a collection built for the result. NewDSET and
// NewLIST work alike.
TRef<IBAG_T_> NewBAG(const TRef<IOCLCollection>& item) {
  return TRef<IBAG_T_>(TBAG_T_::CreateValued(item).get());
}
TRef<IDSET_T_> NewDSET(const TRef<IOCLCollection>& item) {
  return TRef<IDSET_T_>(TDSET_T_::CreateValued(item).get());
}
TRef<ILIST_T_> NewLIST(const TRef<IOCLCollection>& item) {
  return TRef<ILIST_T_>(TLIST_T_::CreateValued(item).get());
}
// A DSET over each element once, in order.
TRef<IDSET_T_> NewDSETOf(const TElements& elements) {
  // The first of several equal elements stays, so 2,1,2 becomes 2,1. The result is a plain Bag
  // even when the source was typed or a Sequence, which lets the new DSET's Getitem succeed.
  TRef<TOCLCollection> built = NewBuiltBag();
  AddEachOnce(built, elements);
  return NewDSET(ItemOf(built));
}

TRef<IINT> CountINT(const TRef<IOCLInteger>& value) {
  return TRef<IINT>(TINT::CreateValued(value).get());
}

// The element as an ISO value: null stays null; the cast failure for another kind.
TRef<IANY> ElementAsISO(const TRef<IOCLAny>& element) {
  // Used by the LIST operations that answer a single element, since an OCL collection may hold
  // values that are not ISO ones.
  return element ? IsoCast<IANY>(element.get()) : nullptr;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// COLL(T)

TRef<IOCLCollection> TCOLL_T_::Held() {
  // Loading has to come before Fitem is read, so the operations reach the collection through here
  // rather than through the field.
  if (!Loaded()) EnsureLoaded();
  return Fitem;
}

TRef<IOCLCollection> TCOLL_T_::HeldBy(IInterface* value) {
  if (!value) return nullptr;
  // The library's own class is tried first because Held hands out a collection of any kind,
  // whereas Getitem of a DSET raises the cast failure over a Sequence. The interface casts below
  // serve other implementations. Anything else gives null, which ItemElements and ItemHolds take
  // as empty.
  if (auto* own = dynamic_cast<TCOLL_T_*>(value)) return own->Held();
  if (auto* bag = InterfaceCast<IBAG_T_>(value)) return TRef<IOCLCollection>(bag->Getitem().get());
  if (auto* set = InterfaceCast<IDSET_T_>(value)) return TRef<IOCLCollection>(set->Getitem().get());
  if (auto* list = InterfaceCast<ILIST_T_>(value)) return TRef<IOCLCollection>(list->Getitem().get());
  return nullptr;
}

TRef<IOCLCollection> TCOLL_T_::Items() {
  TRef<IOCLCollection> held = Held();
  return held ? held : NewItem();
}

// The default kind is a Bag; LIST overrides this, and so do the typed members.
TRef<IOCLCollection> TCOLL_T_::NewItem() {
  return ItemOf(NewBuiltBag());
}

void TCOLL_T_::Add(const TRef<IOCLAny>& value) {
  // Calling Held first makes loading happen before Fitem can be assigned. The new collection is
  // stored here, unlike in Items. When the collection is shared, as after CreateHistory, the
  // addition shows in every value that holds it.
  if (!Held()) Fitem = NewItem();
  Fitem->Add(value);
}

// Counting goes through Items, so a value without a collection is counted as an empty one instead
// of giving null.
TRef<IINT> TCOLL_T_::size() {
  return CountINT(Items()->size());
}

// A null o is handed on as a null element; the held collection decides the answer.
TRef<IBL> TCOLL_T_::includes(const TRef<IANY>& o) {
  return TBL::BooleanValue(Items()->includes(TRef<IOCLAny>(o.get())));
}

TRef<IBL> TCOLL_T_::excludes(const TRef<IANY>& o) {
  return TBL::BooleanValue(Items()->excludes(TRef<IOCLAny>(o.get())));
}

TRef<IINT> TCOLL_T_::count(const TRef<IANY>& o) {
  return CountINT(Items()->_count_(TRef<IOCLAny>(o.get())));
}

TRef<IBL> TCOLL_T_::includesAll(const TRef<IOCLCollection>& other) {
  // A null argument is replaced by an empty collection of this value's own kind, so the held
  // collection is never given null here.
  return TBL::BooleanValue(Items()->includesAll(other ? other : NewItem()));
}

TRef<IBL> TCOLL_T_::excludesAll(const TRef<IOCLCollection>& other) {
  return TBL::BooleanValue(Items()->excludesAll(other ? other : NewItem()));
}

bool TCOLL_T_::Exists(const TRef<IOCLAny>& o) {
  return ItemHolds(Held(), o);
}

TRef<IFastIterator> TCOLL_T_::FastIterator() {
  return Items()->FastIterator();
}

TRef<IBL> TCOLL_T_::isEmpty() {
  return TBL::BooleanValue(Items()->isEmpty());
}

TRef<IBL> TCOLL_T_::notEmpty() {
  return TBL::BooleanValue(Items()->notEmpty());
}

// ----------------------------------------------------------------------------------------------
// BAG(T)

TRef<IOCLBag> TBAG_T_::Getitem() {
  // A held collection that is no Bag raises the cast failure, and so does each operation below
  // that goes through Bag().
  return HeldAs<IOCLBag>();
}

TRef<IOCLBag> TBAG_T_::Bag() {
  TRef<IOCLBag> bag = Getitem();
  // The new Bag is not kept in the value, so it serves for reading and for building results only.
  return bag ? bag : TRef<IOCLBag>(MakeRef<TOCLBag>().get());
}

TRef<IBAG_T_> TBAG_T_::union_(const TRef<IBAG_T_>& other) {
  // A BAG argument is read through Getitem and must hold a Bag, while the DSET overload uses
  // HeldBy and also accepts a Sequence.
  TRef<IOCLBag> theirs = other ? other->Getitem() : nullptr;
  return NewBAG(ItemOf(BagUnion(TRef<IOCLCollection>(Bag().get()), TRef<IOCLCollection>(theirs.get()))));
}

TRef<IBAG_T_> TBAG_T_::union_(const TRef<IDSET_T_>& other) {
  return NewBAG(ItemOf(BagUnion(TRef<IOCLCollection>(Bag().get()), HeldBy(other.get()))));
}

TRef<IBAG_T_> TBAG_T_::intersection(const TRef<IBAG_T_>& other) {
  TRef<IOCLBag> theirs = other ? other->Getitem() : nullptr;
  return NewBAG(ItemOf(BagIntersection(TRef<IOCLCollection>(Bag().get()), TRef<IOCLCollection>(theirs.get()), false)));
}

TRef<IDSET_T_> TBAG_T_::intersection(const TRef<IDSET_T_>& other) {
  // Passing true keeps each common element once, since the answer is a DSET; the BAG overload
  // passes false and keeps repeats.
  return NewDSET(ItemOf(BagIntersection(TRef<IOCLCollection>(Bag().get()), HeldBy(other.get()), true)));
}

TRef<IBAG_T_> TBAG_T_::including(const TRef<IANY>& o) {
  return NewBAG(TRef<IOCLCollection>(Bag()->including(TRef<IOCLAny>(o.get())).get()));
}

TRef<IBAG_T_> TBAG_T_::including(const TRef<ICOLL_T_>& other) {
  // Everything from both sides is added without a membership test, unlike union_: {1} including
  // {1,2} gives 1,1,2, where union_ gives 1,2.
  TRef<TOCLCollection> built = NewBuiltBag();
  AddElements(built, ItemElements(TRef<IOCLCollection>(Bag().get())));
  AddElements(built, ItemElements(HeldBy(other.get())));
  return NewBAG(ItemOf(built));
}

TRef<IBAG_T_> TBAG_T_::excluding(const TRef<IANY>& o) {
  return NewBAG(TRef<IOCLCollection>(Bag()->excluding(TRef<IOCLAny>(o.get())).get()));
}

TRef<IBAG_T_> TBAG_T_::excluding(const TRef<ICOLL_T_>& other) {
  TRef<TOCLCollection> built = NewBuiltBag();
  // Each occurrence of a matching element goes, not just one per element of other: {1,1,2}
  // excluding {1} gives 2. A null other removes nothing.
  for (const TRef<IOCLAny>& element : ItemElements(TRef<IOCLCollection>(Bag().get())))
    if (!(other && other->Exists(element))) built->Add(element);
  return NewBAG(ItemOf(built));
}

TRef<IDSET_T_> TBAG_T_::asSet() {
  return NewDSETOf(ItemElements(TRef<IOCLCollection>(Bag().get())));
}

TRef<ILIST_T_> TBAG_T_::asList() {
  // The elements go into a new Sequence, so adding to the list leaves this bag as it was.
  TRef<TOCLCollection> built = NewBuiltSequence();
  AddElements(built, ItemElements(TRef<IOCLCollection>(Bag().get())));
  return NewLIST(ItemOf(built));
}

// ----------------------------------------------------------------------------------------------
// DSET(T): every operation reads the held collection whatever its kind.

TRef<IOCLBag> TDSET_T_::Getitem() {
  return HeldAs<IOCLBag>();
}

TRef<IDSET_T_> TDSET_T_::union_(const TRef<IDSET_T_>& other) {
  // Own elements come first, then those of other that are new, each once.
  return including(other);
}

TRef<IBAG_T_> TDSET_T_::union_(const TRef<IBAG_T_>& other) {
  TRef<IOCLBag> theirs = other ? other->Getitem() : nullptr;
  // The answer is a BAG, so repeats from the bag that the set lacks stay: {1,2} with {2,3,3} gives
  // 1,2,3,3.
  return NewBAG(ItemOf(BagUnion(Items(), TRef<IOCLCollection>(theirs.get()))));
}

TRef<IDSET_T_> TDSET_T_::intersection(const TRef<IDSET_T_>& other) {
  // The order is that of other: {1,2,3} with {3,1} gives 3,1.
  return NewDSET(ItemOf(BagIntersection(Items(), HeldBy(other.get()), true)));
}

TRef<IDSET_T_> TDSET_T_::intersection(const TRef<IBAG_T_>& other) {
  TRef<IOCLBag> theirs = other ? other->Getitem() : nullptr;
  return NewDSET(ItemOf(BagIntersection(Items(), TRef<IOCLCollection>(theirs.get()), true)));
}

TRef<IDSET_T_> TDSET_T_::_MINUS_(const TRef<IDSET_T_>& other) {
  return excluding(other);
}

TRef<IDSET_T_> TDSET_T_::including(const TRef<IANY>& o) {
  TRef<IOCLCollection> items = Items();
  TRef<TOCLCollection> result = NewBagLike(items);
  // The held collection may contain repeats, as nothing checks it when the value is made; adding
  // its elements one by one drops them before o is tried.
  AddEachOnce(result, ItemElements(items));
  AddEachOnce(result, {TRef<IOCLAny>(o.get())});
  return NewDSET(ItemOf(result));
}

TRef<IDSET_T_> TDSET_T_::including(const TRef<IDSET_T_>& other) {
  TElements elements = ItemElements(Items());
  TElements theirs = ItemElements(HeldBy(other.get()));
  // Own elements go in front, so on equality this set's object is the one kept: 1,2 with 2,3 gives
  // 1,2,3.
  elements.insert(elements.end(), theirs.begin(), theirs.end());
  return NewDSETOf(elements);
}

TRef<IDSET_T_> TDSET_T_::excluding(const TRef<IANY>& o) {
  TRef<IOCLCollection> items = Items();
  TRef<TOCLCollection> result = NewBagLike(items);
  // Two tests work together: the first leaves out what matches o, the second drops repeats from
  // the held collection.
  for (const TRef<IOCLAny>& element : ItemElements(items))
    if (!OCLElementMatches(element, TRef<IOCLAny>(o.get())) && !result->Exists(element)) result->Add(element);
  return NewDSET(ItemOf(result));
}

TRef<IDSET_T_> TDSET_T_::excluding(const TRef<IDSET_T_>& other) {
  return NewDSETOf(ElementsNotIn(ItemElements(Items()), HeldBy(other.get())));
}

TRef<IDSET_T_> TDSET_T_::symmetricDifference(const TRef<IDSET_T_>& other) {
  // Both collections are fetched once and serve as source and as filter in turn. For {1,2,3} and
  // {3,4} the first pass keeps 1,2 and the second 4, giving 1,2,4.
  TRef<IOCLCollection> items = Items();
  TRef<IOCLCollection> theirs = HeldBy(other.get());
  TElements elements = ElementsNotIn(ItemElements(items), theirs);
  TElements second = ElementsNotIn(ItemElements(theirs), items);
  elements.insert(elements.end(), second.begin(), second.end());
  return NewDSETOf(elements);
}

TRef<IBAG_T_> TDSET_T_::asBag() {
  TRef<TOCLCollection> built = NewBuiltBag();
  // This is a straight copy: repeats in the held collection are carried over, not removed.
  AddElements(built, ItemElements(Items()));
  return NewBAG(ItemOf(built));
}

TRef<ILIST_T_> TDSET_T_::asList() {
  TRef<TOCLCollection> built = NewBuiltSequence();
  AddElements(built, ItemElements(Items()));
  return NewLIST(ItemOf(built));
}

// ----------------------------------------------------------------------------------------------
// LIST(T)

TRef<IOCLSequence> TLIST_T_::Getitem() {
  return HeldAs<IOCLSequence>();
}

TRef<IOCLSequence> TLIST_T_::Sequence() {
  TRef<IOCLSequence> sequence = Getitem();
  return sequence ? sequence : TRef<IOCLSequence>(MakeRef<TOCLSequence>().get());
}

// Add stores what this makes, so it has to be a Sequence: with the inherited Bag, the next Getitem
// would raise the cast failure.
TRef<IOCLCollection> TLIST_T_::NewItem() {
  return ItemOf(NewBuiltSequence());
}

TRef<ILIST_T_> TLIST_T_::append(const TRef<ILIST_T_>& other) {
  // Building apart from both sources lets a list be appended to itself: 1,2 becomes 1,2,1,2.
  TRef<TOCLCollection> built = NewBuiltSequence();
  AddElements(built, ItemElements(TRef<IOCLCollection>(Sequence().get())));
  TRef<IOCLSequence> theirs = other ? other->Getitem() : nullptr;
  AddElements(built, ItemElements(TRef<IOCLCollection>(theirs.get())));
  return NewLIST(ItemOf(built));
}

TRef<ILIST_T_> TLIST_T_::append(const TRef<IDSET_T_>& other) {
  TRef<TOCLCollection> built = NewBuiltSequence();
  AddElements(built, ItemElements(TRef<IOCLCollection>(Sequence().get())));
  // The set's elements follow in the order of its held collection, whatever its kind.
  AddElements(built, ItemElements(HeldBy(other.get())));
  return NewLIST(ItemOf(built));
}

TRef<ILIST_T_> TLIST_T_::append(const TRef<IANY>& other) {
  return NewLIST(TRef<IOCLCollection>(Sequence()->append(TRef<IOCLAny>(other.get())).get()));
}

TRef<ILIST_T_> TLIST_T_::prepend(const TRef<IANY>& p1) {
  return NewLIST(TRef<IOCLCollection>(Sequence()->prepend(TRef<IOCLAny>(p1.get())).get()));
}

TRef<ILIST_T_> TLIST_T_::insertAt(const TRef<IANY>& o, const TRef<IOCLInteger>& position) {
  if (!position) return nullptr;
  const std::int64_t at = position->GetasInt64();
  TRef<TOCLCollection> built = NewBuiltSequence();
  std::int64_t index = 0;
  for (const TRef<IOCLAny>& element : ItemElements(TRef<IOCLCollection>(Sequence().get()))) {
    // The test stands before the element is added, so o lands in front of it: for A,B and position
    // 1 the result is A,o,B.
    if (index == at) built->Add(TRef<IOCLAny>(o.get()));
    built->Add(element);
    ++index;
  }
  // After the loop index equals the size, so this is the append case: position 2 in A,B gives
  // A,B,o, while position 3 is beyond the end and gives null.
  if (index == at) built->Add(TRef<IOCLAny>(o.get()));
  if (index < at) return nullptr;
  return NewLIST(ItemOf(built));
}

TRef<ILIST_T_> TLIST_T_::subList(const TRef<IOCLInteger>& p1, const TRef<IOCLInteger>& p2) {
  if (!p1 || !p2) return nullptr;
  const std::int64_t from = p1->GetasInt64();
  const std::int64_t to = p2->GetasInt64();
  // Since both ends are included, a result has at least one element: 1 to 2 of a,b,c,d gives b,c,
  // and 2 to 2 gives c.
  if (from < 0 || to < 0 || from > to) return nullptr;
  TElements elements = ItemElements(TRef<IOCLCollection>(Sequence().get()));
  // Checked before anything is built, so the index in the loop below stays inside the vector. An
  // empty list fails here for every range.
  if (to >= static_cast<std::int64_t>(elements.size())) return nullptr;
  TRef<TOCLCollection> built = NewBuiltSequence();
  for (std::int64_t i = from; i <= to; ++i) built->Add(elements[static_cast<std::size_t>(i)]);
  return NewLIST(ItemOf(built));
}

TRef<IANY> TLIST_T_::at(const TRef<IOCLInteger>& index) {
  if (!index) return nullptr;
  const std::int64_t position = index->GetasInt64();
  TRef<IOCLSequence> sequence = Sequence();
  // The range is tested on the 64-bit value before it is narrowed to int; otherwise a large
  // position such as 4294967296 could wrap round to 0 and find an element.
  if (position < 0 || position >= sequence->GetCount()) return nullptr;
  return ElementAsISO(sequence->GetItems(static_cast<int>(position)));
}

TRef<IOCLInteger> TLIST_T_::indexOf(const TRef<IANY>& o) {
  const TRef<IOCLAny> probe(o.get());
  std::int64_t found = -1;
  std::int64_t position = 0;
  for (const TRef<IOCLAny>& element : ItemElements(TRef<IOCLCollection>(Sequence().get()))) {
    if (OCLElementMatches(element, probe)) {
      // A second match ends the search at once: in a,b,a the position of b is 1, but a gives null.
      if (found >= 0) return nullptr;
      found = position;
    }
    ++position;
  }
  if (found < 0) return nullptr;
  return TRef<IOCLInteger>(MakeRef<TOCLInteger>(found).get());
}

// The choice of element is left to the Sequence; ElementAsISO passes null through and raises the
// cast failure for an element that is no ISO value.
TRef<IANY> TLIST_T_::first() {
  return ElementAsISO(Sequence()->first());
}

TRef<IANY> TLIST_T_::last() {
  return ElementAsISO(Sequence()->last());
}

TRef<ILIST_T_> TLIST_T_::tail() {
  TElements elements = ItemElements(TRef<IOCLCollection>(Sequence().get()));
  // This must come before begin() + 1, which is undefined for an empty vector. A list of one
  // element gives an empty list, not null.
  if (elements.empty()) return nullptr;
  TRef<TOCLCollection> built = NewBuiltSequence();
  AddElements(built, TElements(elements.begin() + 1, elements.end()));
  return NewLIST(ItemOf(built));
}

TRef<ILIST_T_> TLIST_T_::including(const TRef<IANY>& o) {
  return NewLIST(TRef<IOCLCollection>(Sequence()->including(TRef<IOCLAny>(o.get())).get()));
}

TRef<ILIST_T_> TLIST_T_::excluding(const TRef<IANY>& o) {
  return NewLIST(TRef<IOCLCollection>(Sequence()->excluding(TRef<IOCLAny>(o.get())).get()));
}

TRef<IBAG_T_> TLIST_T_::asBag() {
  // Order and repeats are kept here, whereas asSet keeps only the first of equal elements.
  TRef<TOCLCollection> built = NewBuiltBag();
  AddElements(built, ItemElements(TRef<IOCLCollection>(Sequence().get())));
  return NewBAG(ItemOf(built));
}

TRef<IDSET_T_> TLIST_T_::asSet() {
  return NewDSETOf(ItemElements(TRef<IOCLCollection>(Sequence().get())));
}

}  // namespace halyard
