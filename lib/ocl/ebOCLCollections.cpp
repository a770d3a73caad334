// Bag, Sequence and Set operations and the typed Sequences.
#include "ocl/ebOCLCollections.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/OCLMembership.h"
#include "ocl/OCLRunBudget.h"
#include "ocl/OCLValueWalk.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"

namespace halyard {

namespace {

constexpr const char* kBagFlatten = "TOCLBag.flatten() can't be used outside Gello VM";
constexpr const char* kSequenceFlatten = "TOCLSequence.flatten() can't be used outside Gello VM";
constexpr const char* kSetFlatten = "TOCLSet.flatten() can't be used outside Gello VM";
constexpr const char* kBagEquality = "comparison of OCL Bag is not supported yet.";
constexpr const char* kNullArgument = "%s: argument is null";
constexpr const char* kInterfaceNotSupported = "Interface not supported (%s)";

// An Integer argument as a 32-bit position: clamped, never wrapped.
std::int64_t Position(const TRef<IOCLInteger>& value, const char* operation) {
  // A null position is refused by name: `at` with a null index raises "at: argument is null", so
  // the text tells which operation was called.
  if (!value) throw EOCLNullException(kNullArgument, {operation});
  // The clamp leaves room for the 64-bit arithmetic done later: `subSequence` takes 1 off and
  // `lastN` subtracts from the count, and neither can overflow. An argument of 5000000000 becomes
  // 2147483647, which still reaches the end of a collection counted in an int.
  std::int64_t n = value->GetasInt64();
  return std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
}

template <class I>
TRef<I> As(const TRef<TOCLCollection>& c) {
  // Goes from the implementation class to the interface an operation answers, by way of
  // IOCLCollection. If InterfaceCast finds no I, the result is a null reference.
  return TRef<I>(InterfaceCast<I>(static_cast<IOCLCollection*>(c.get())));
}

// A new empty collection of `like`'s class, or of kind K with that class when `like` is no
// collection of this library.
template <class K>
TRef<TOCLCollection> NewLike(IInterface* like) {
  // The argument makes its own empty copy through the virtual `NewEmpty`, so the result takes the
  // argument's class rather than the receiver's. TOCLBag::intersectionSet and TOCLSet::unionBag
  // need this, because they answer the argument's kind.
  if (TOCLCollection* c = AsOCLCollection(like)) return c->NewEmpty();
  auto* instance = InterfaceCast<IRTTIClassInstance>(like);
  // The new K may be given a null instance type: TOCLBag and TOCLSet then look their class up in
  // the registry when asked for it.
  return TRef<TOCLCollection>(MakeRef<K>(instance ? instance->GetInstanceType() : nullptr).get());
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Bag

const TOCLFactory& TOCLBag::Factory() { return OCLFactoryOf<TOCLBag>("TOCLBag", &IOCLBagDesc); }

TRef<IRTTIClass> TOCLBag::DoGetInstanceType() {
  // A class given at construction wins. Without one the registry is asked at the time of the call,
  // and the answer is null while there is no registry.
  return FInstanceType ? FInstanceType : OCLSystemClass(&TOCLSystemClasses::Bag);
}

// The copy comes from `NewEmpty`, so it keeps the receiver's kind and instance type. Unlike
// TOCLSet::including there is no test for `e` being present: Bag{1} including 1 holds two
// elements.
TRef<IOCLBag> TOCLBag::including(const TRef<IOCLAny>& e) {
  TRef<TOCLCollection> copy = NewEmpty();
  // The comma expression runs Add and then yields true, which tells Walk to go on to the next
  // element.
  Walk([&](const TRef<IOCLAny>& element) { return copy->Add(element), true; });
  copy->Add(e);
  return As<IOCLBag>(copy);
}

TRef<IOCLBag> TOCLBag::excluding(const TRef<IOCLAny>& e) {
  TRef<TOCLCollection> copy = NewEmpty();
  // Drops each match, not just the first: Bag{4, 5, 4} without 4 is Bag{5}. The callback returns
  // true for a dropped element too, since false would end the Walk early.
  Walk([&](const TRef<IOCLAny>& element) {
    if (!OCLElementMatches(element, e)) copy->Add(element);
    return true;
  });
  return As<IOCLBag>(copy);
}

TRef<IOCLBag> TOCLBag::unionBag(const TRef<IOCLBag>& b) {
  // The argument is read into a vector before the copy is begun, so an exception raised while
  // reading it leaves no half-built result behind.
  std::vector<TRef<IOCLAny>> other = OCLElementsOf(b.get());
  TRef<TOCLCollection> copy = NewEmpty();
  Walk([&](const TRef<IOCLAny>& element) { return copy->Add(element), true; });
  // Membership is built over the receiver, not over `copy`, so what the loop adds does not change
  // the test. An element the receiver lacks is added as often as the argument holds it.
  const TOCLMembership mine(static_cast<IOCLCollection*>(this));
  for (const TRef<IOCLAny>& element : other) {
    if (!mine.Contains(element)) copy->Add(element);
  }
  return As<IOCLBag>(copy);
}

// Works as unionBag does, with a Set as the argument, and the result keeps the receiver's class.
TRef<IOCLBag> TOCLBag::unionSet(const TRef<IOCLSet>& s) {
  std::vector<TRef<IOCLAny>> other = OCLElementsOf(s.get());
  TRef<TOCLCollection> copy = NewEmpty();
  Walk([&](const TRef<IOCLAny>& element) { return copy->Add(element), true; });
  const TOCLMembership mine(static_cast<IOCLCollection*>(this));
  for (const TRef<IOCLAny>& element : other) {
    if (!mine.Contains(element)) copy->Add(element);
  }
  return As<IOCLBag>(copy);
}

TRef<IOCLBag> TOCLBag::intersectionBag(const TRef<IOCLBag>& b) {
  TRef<TOCLCollection> copy = NewEmpty();
  const TOCLMembership mine(static_cast<IOCLCollection*>(this));
  // The loop runs over the argument, so the result follows the argument's order while its class is
  // the receiver's.
  for (const TRef<IOCLAny>& element : OCLElementsOf(b.get())) {
    if (mine.Contains(element)) copy->Add(element);
  }
  return As<IOCLBag>(copy);
}

TRef<IOCLSet> TOCLBag::intersectionSet(const TRef<IOCLSet>& s) {
  // The answer is a Set, so its class is taken from the argument `s` and not from this Bag.
  TRef<TOCLCollection> result = NewLike<TOCLSet>(s.get());
  const TOCLMembership mine(static_cast<IOCLCollection*>(this));
  for (const TRef<IOCLAny>& element : OCLElementsOf(s.get())) {
    if (mine.Contains(element)) result->Add(element);
  }
  return As<IOCLSet>(result);
}

TRef<IOCLBag> TOCLBag::flatten() { throw EOCLException(kBagFlatten); }

TRef<IOCLBag> TOCLBag::_COLLECTOP_reject(const TRef<IOCLBoolean>&) {
  return TRef<IOCLBag>(MakeRef<TOCLBag>(GetInstanceType()).get());
}
TRef<IOCLBag> TOCLBag::_COLLECTOP_select(const TRef<IOCLBoolean>&) {
  return TRef<IOCLBag>(MakeRef<TOCLBag>(GetInstanceType()).get());
}
TRef<IOCLBag> TOCLBag::_COLLECTOP_collect(const TRef<IOCLAny>&) {
  return TRef<IOCLBag>(MakeRef<TOCLBag>(GetInstanceType()).get());
}

// Raises instead of answering false. OCLValuesEqual passes the exception on when its first value
// is a Bag and the second is not null.
bool TOCLBag::isEqual(const TRef<IOCLAny>&) { throw EOCLException(kBagEquality); }

// ----------------------------------------------------------------------------------------------
// Sequence

const TOCLFactory& TOCLSequence::Factory() {
  return OCLFactoryOf<TOCLSequence>("TOCLSequence", &IOCLSequenceDesc);
}

TRef<IRTTIClass> TOCLSequence::DoGetInstanceType() {
  return FInstanceType ? FInstanceType : OCLSystemClass(&TOCLSystemClasses::Sequence);
}

TRef<IOCLSequence> TOCLSequence::append(const TRef<IOCLAny>& o) {
  TRef<TOCLCollection> copy = NewEmpty();
  Walk([&](const TRef<IOCLAny>& element) { return copy->Add(element), true; });
  copy->Add(o);
  return As<IOCLSequence>(copy);
}

// A Sequence accepts repeats, so the element goes to the end even if it is already present.
TRef<IOCLSequence> TOCLSequence::including(const TRef<IOCLAny>& e) { return append(e); }

TRef<IOCLSequence> TOCLSequence::prepend(const TRef<IOCLAny>& o) {
  TRef<TOCLCollection> copy = NewEmpty();
  // `o` has to be added before the Walk, because Add order is element order.
  copy->Add(o);
  Walk([&](const TRef<IOCLAny>& element) { return copy->Add(element), true; });
  return As<IOCLSequence>(copy);
}

TRef<IOCLSequence> TOCLSequence::excluding(const TRef<IOCLAny>& e) {
  TRef<TOCLCollection> copy = NewEmpty();
  Walk([&](const TRef<IOCLAny>& element) {
    if (!OCLElementMatches(element, e)) copy->Add(element);
    return true;
  });
  return As<IOCLSequence>(copy);
}

// Plain concatenation without a membership test, so repeats stay: Sequence{1, 2} with Sequence{2,
// 3} gives Sequence{1, 2, 2, 3}.
TRef<IOCLSequence> TOCLSequence::unionSequence(const TRef<IOCLSequence>& b) {
  std::vector<TRef<IOCLAny>> other = OCLElementsOf(b.get());
  TRef<TOCLCollection> copy = NewEmpty();
  Walk([&](const TRef<IOCLAny>& element) { return copy->Add(element), true; });
  for (const TRef<IOCLAny>& element : other) copy->Add(element);
  return As<IOCLSequence>(copy);
}

TRef<IOCLAny> TOCLSequence::at(const TRef<IOCLInteger>& i) {
  std::int64_t position = Position(i, "at");
  // Positions count from 1 and items from 0. In a Sequence of 3, position 3 reads item 2, while 0
  // and 4 answer null instead of raising.
  if (position < 1 || position > GetCount()) return nullptr;
  return GetItems(static_cast<int>(position - 1));
}

TRef<IOCLAny> TOCLSequence::first() {
  // The count is tested first so that an empty Sequence answers null and item 0 is not asked for.
  return GetCount() == 0 ? nullptr : GetItems(0);
}

TRef<IOCLAny> TOCLSequence::last() {
  int count = GetCount();
  return count == 0 ? nullptr : GetItems(count - 1);
}

// Answers the position, counted from 1, of the first match, or 0 when nothing matches. If the
// second and third elements both match, the answer is 2.
TRef<IOCLInteger> TOCLSequence::indexOf(const TRef<IOCLAny>& o) {
  std::int64_t position = 0;
  std::int64_t found = 0;
  Walk([&](const TRef<IOCLAny>& element) {
    ++position;
    if (OCLElementMatches(element, o)) found = position;
    // Returning false as soon as `found` is set ends the Walk; otherwise a later match would
    // overwrite the first.
    return found == 0;
  });
  return OCLNewInteger(found);
}

// Puts `o` in front of the element now at `i`. Inserting X at 2 in A, B, C copies A, then at index
// 2 adds X before B, giving A, X, B, C.
TRef<IOCLSequence> TOCLSequence::insertAt(const TRef<IOCLInteger>& i, const TRef<IOCLAny>& o) {
  std::int64_t position = Position(i, "insertAt");
  TRef<TOCLCollection> copy = NewEmpty();
  std::int64_t index = 0;
  bool inserted = false;
  Walk([&](const TRef<IOCLAny>& element) {
    ++index;
    // `>=` rather than `==` makes a position of 0 or less insert before the first element. The
    // `inserted` flag keeps the later elements, which also pass the comparison, from inserting
    // again.
    if (!inserted && index >= position) {
      copy->Add(o);
      inserted = true;
    }
    copy->Add(element);
    return true;
  });
  // Reached when the position lies beyond the last element or the Sequence is empty: `o` then
  // becomes the last element.
  if (!inserted) copy->Add(o);
  return As<IOCLSequence>(copy);
}

TRef<IOCLSequence> TOCLSequence::reverse() {
  // The elements are gathered in a vector first, because it can be run from back to front.
  std::vector<TRef<IOCLAny>> elements = OCLElementsOf(static_cast<IOCLCollection*>(this));
  TRef<TOCLCollection> copy = NewEmpty();
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) copy->Add(*it);
  return As<IOCLSequence>(copy);
}

TRef<IOCLSequence> TOCLSequence::Range(std::int64_t start, std::int64_t stop) {
  std::int64_t count = GetCount();
  // The order of these clamps gives 0 <= start <= stop <= count, so GetItems below gets valid
  // indexes. With 5 elements, (3, 9) becomes (3, 5) and copies items 3 and 4, (-2, 3) becomes (0,
  // 3), and (7, 2) becomes (5, 5), which is empty.
  start = std::max<std::int64_t>(start, 0);
  if (start >= count) start = count;
  if (stop < start) stop = start;
  if (stop >= count) stop = count;
  TRef<TOCLCollection> copy = NewEmpty();
  for (std::int64_t i = start; i < stop; ++i) copy->Add(GetItems(static_cast<int>(i)));
  return As<IOCLSequence>(copy);
}

TRef<IOCLSequence> TOCLSequence::firstN(const TRef<IOCLInteger>& n) { return Range(0, Position(n, "firstN")); }

TRef<IOCLSequence> TOCLSequence::lastN(const TRef<IOCLInteger>& n) {
  std::int64_t count = GetCount();
  std::int64_t wanted = Position(n, "lastN");
  // No elements for n <= 0, all for n >= size.
  return Range(wanted <= 0 ? count : count - wanted, count);
}

TRef<IOCLSequence> TOCLSequence::subSequence(const TRef<IOCLInteger>& lower, const TRef<IOCLInteger>& upper) {
  // Turns inclusive bounds counted from 1 into a half-open range counted from 0. Only the lower
  // bound moves: (2, 4) becomes Range(1, 4), which copies items 1, 2 and 3, the second to fourth
  // elements.
  return Range(Position(lower, "subSequence") - 1, Position(upper, "subSequence"));
}

TRef<IOCLSequence> TOCLSequence::flatten() { throw EOCLException(kSequenceFlatten); }

TRef<IOCLSequence> TOCLSequence::_COLLECTOP_collect(const TRef<IOCLAny>&) {
  // Makes a TOCLSequence directly instead of calling `NewEmpty`, so a typed Sequence also gets a
  // plain TOCLSequence here, carrying its own instance type.
  return TRef<IOCLSequence>(MakeRef<TOCLSequence>(GetInstanceType()).get());
}
TRef<IOCLSequence> TOCLSequence::_COLLECTOP_reject(const TRef<IOCLBoolean>&) {
  return TRef<IOCLSequence>(MakeRef<TOCLSequence>(GetInstanceType()).get());
}
TRef<IOCLSequence> TOCLSequence::_COLLECTOP_select(const TRef<IOCLBoolean>&) {
  return TRef<IOCLSequence>(MakeRef<TOCLSequence>(GetInstanceType()).get());
}

// The last argument is the one difference from TOCLSet::isEqual, which passes false.
bool TOCLSequence::isEqual(const TRef<IOCLAny>& other) { return OCLWalkEqual(*this, other, true); }

// ----------------------------------------------------------------------------------------------
// Set

const TOCLFactory& TOCLSet::Factory() { return OCLFactoryOf<TOCLSet>("TOCLSet", &IOCLSetDesc); }

TRef<IRTTIClass> TOCLSet::DoGetInstanceType() {
  return FInstanceType ? FInstanceType : OCLSystemClass(&TOCLSystemClasses::Set);
}

TRef<IOCLSet> TOCLSet::including(const TRef<IOCLAny>& e) {
  TRef<TOCLCollection> copy = NewEmpty();
  Walk([&](const TRef<IOCLAny>& element) { return copy->Add(element), true; });
  // Keeps elements unique: Add itself is not relied on to reject a repeat, so the receiver is
  // searched before `e` goes in.
  if (!Exists(e)) copy->Add(e);
  return As<IOCLSet>(copy);
}

TRef<IOCLSet> TOCLSet::excluding(const TRef<IOCLAny>& e) {
  TRef<TOCLCollection> copy = NewEmpty();
  Walk([&](const TRef<IOCLAny>& element) {
    if (!OCLElementMatches(element, e)) copy->Add(element);
    return true;
  });
  return As<IOCLSet>(copy);
}

TRef<IOCLSet> TOCLSet::unionSet(const TRef<IOCLSet>& s) {
  std::vector<TRef<IOCLAny>> other = OCLElementsOf(s.get());
  TRef<TOCLCollection> copy = NewEmpty();
  Walk([&](const TRef<IOCLAny>& element) { return copy->Add(element), true; });
  // Elements of `s` that the receiver already holds are skipped, which keeps the result free of
  // repeats as long as both arguments are proper Sets.
  const TOCLMembership mine(static_cast<IOCLCollection*>(this));
  for (const TRef<IOCLAny>& element : other) {
    if (!mine.Contains(element)) copy->Add(element);
  }
  return As<IOCLSet>(copy);
}

TRef<IOCLBag> TOCLSet::unionBag(const TRef<IOCLBag>& b) {
  std::vector<TRef<IOCLAny>> other = OCLElementsOf(b.get());
  // A Set joined with a Bag answers a Bag, made in the class of `b`. The receiver's elements come
  // first, then those of `b` that the receiver lacks.
  TRef<TOCLCollection> result = NewLike<TOCLBag>(b.get());
  Walk([&](const TRef<IOCLAny>& element) { return result->Add(element), true; });
  const TOCLMembership mine(static_cast<IOCLCollection*>(this));
  for (const TRef<IOCLAny>& element : other) {
    if (!mine.Contains(element)) result->Add(element);
  }
  return As<IOCLBag>(result);
}

TRef<IOCLSet> TOCLSet::intersectionSet(const TRef<IOCLSet>& s) {
  TRef<TOCLCollection> copy = NewEmpty();
  const TOCLMembership mine(static_cast<IOCLCollection*>(this));
  for (const TRef<IOCLAny>& element : OCLElementsOf(s.get())) {
    if (mine.Contains(element)) copy->Add(element);
  }
  return As<IOCLSet>(copy);
}

TRef<IOCLSet> TOCLSet::intersectionBag(const TRef<IOCLBag>& b) {
  TRef<TOCLCollection> copy = NewEmpty();
  const TOCLMembership mine(static_cast<IOCLCollection*>(this));
  // A Bag may repeat an element, but the result is a Set, so `taken` records what has been added.
  // For Set{1, 2} and Bag{2, 2, 3}, the first 2 is added, the second is found in `taken`, and 3 is
  // not in the receiver: the result is Set{2}.
  TOCLMembership taken;
  for (const TRef<IOCLAny>& element : OCLElementsOf(b.get())) {
    if (mine.Contains(element) && !taken.Contains(element)) {
      copy->Add(element);
      taken.Insert(element);
    }
  }
  return As<IOCLSet>(copy);
}

// Two passes, one for each side's own elements. For Set{1, 2, 3} and Set{2, 3, 4} the Walk adds 1
// and the second loop adds 4, giving Set{1, 4}.
TRef<IOCLSet> TOCLSet::symmetricDifference(const TRef<IOCLSet>& s) {
  std::vector<TRef<IOCLAny>> other = OCLElementsOf(s.get());
  TRef<TOCLCollection> copy = NewEmpty();
  // Built from the vector already read, so `s` is read once for both passes.
  const TOCLMembership theirs(other);
  Walk([&](const TRef<IOCLAny>& element) {
    if (!theirs.Contains(element)) copy->Add(element);
    return true;
  });
  const TOCLMembership mine(static_cast<IOCLCollection*>(this));
  for (const TRef<IOCLAny>& element : other) {
    if (!mine.Contains(element)) copy->Add(element);
  }
  return As<IOCLSet>(copy);
}

TRef<IOCLSet> TOCLSet::_SUBTRACT_(const TRef<IOCLSet>& s) {
  auto result = MakeRef<TOCLSet>(GetInstanceType());
  // The argument is put in a membership test before the Walk, so the receiver's elements are
  // checked against it without walking `s` for each one.
  const TOCLMembership theirs(s.get());
  Walk([&](const TRef<IOCLAny>& element) {
    if (!theirs.Contains(element)) result->Add(element);
    return true;
  });
  return TRef<IOCLSet>(result.get());
}

TRef<IOCLSet> TOCLSet::flatten() { throw EOCLException(kSetFlatten); }

TRef<IOCLSet> TOCLSet::_COLLECTOP_select(const TRef<IOCLBoolean>&) {
  return TRef<IOCLSet>(MakeRef<TOCLSet>(GetInstanceType()).get());
}
TRef<IOCLSet> TOCLSet::_COLLECTOP_reject(const TRef<IOCLBoolean>&) {
  return TRef<IOCLSet>(MakeRef<TOCLSet>(GetInstanceType()).get());
}
TRef<IOCLBag> TOCLSet::_COLLECTOP_collect(const TRef<IOCLAny>&) {
  return TRef<IOCLBag>(MakeRef<TOCLBag>(GetInstanceType()).get());
}

bool TOCLSet::isEqual(const TRef<IOCLAny>& other) { return OCLWalkEqual(*this, other, false); }

// ----------------------------------------------------------------------------------------------
// Typed Sequences

const TOCLFactory& TSequence_Any_::Factory() {
  return OCLFactoryOf<TSequence_Any_>("TSequence_Any_", &ISequence_Any_Desc);
}

TRef<IRTTIClass> TSequence_Any_::RegisteredClass(const TNativeInterfaceDesc& intf) {
  // Uses the form that answers null instead of raising, so a typed Sequence can exist without a
  // registry; its class is then null.
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->FindClassByTypeInfo(&intf) : nullptr;
}

TRef<IRTTIClass> TSequence_Any_::DoGetInstanceType() { return RegisteredClass(ISequence_Any_Desc); }

void TSequence_Any_::ThrowElementCast(std::string_view intfName) {
  // Raised by `ItemAs` for a non-null element that lacks the wanted interface. The message carries
  // the interface's name.
  throw EInvalidCast(Format(kInterfaceNotSupported, {std::string(intfName)}));
}

const TOCLFactory& TSequence_String_::Factory() {
  return OCLFactoryOf<TSequence_String_>("TSequence_String_", &ISequence_String_Desc);
}

void TSequence_String_::Add(const std::string& aValue) {
  // Wraps the text in a new string value and hands it to the general Add. The temporary lives
  // until the end of the full expression, by which time the outer TRef has been made from its
  // pointer.
  TOCLCollection::Add(TRef<IOCLAny>(static_cast<IOCLString*>(TOCLString::CreateValued(aValue).get())));
}

void TSequence_String_::SetItems(std::int32_t index, const TRef<IOCLString>& value) {
  TOCLCollection::SetItems(index, TRef<IOCLAny>(value.get()));
}

// Defines the Factory that HALYARD_TYPED_SEQUENCE in the header declares. A Kind added there needs
// a line here as well, or its Factory stays undefined at link time.
#define HALYARD_TYPED_SEQUENCE_FACTORY(Kind)                                                   \
  const TOCLFactory& TSequence_##Kind##_::Factory() {                                          \
    return OCLFactoryOf<TSequence_##Kind##_>("TSequence_" #Kind "_", &ISequence_##Kind##_Desc); \
  }
HALYARD_TYPED_SEQUENCE_FACTORY(Real)
HALYARD_TYPED_SEQUENCE_FACTORY(Integer)
HALYARD_TYPED_SEQUENCE_FACTORY(Boolean)
HALYARD_TYPED_SEQUENCE_FACTORY(Tuple)
#undef HALYARD_TYPED_SEQUENCE_FACTORY

const TOCLGrowableInterfaceList* OCLItemsInPlace(TOCLCollection* collection) {
  // Must come before typeid, which throws std::bad_typeid when applied to a dereferenced null
  // pointer of a polymorphic type.
  if (!collection) return nullptr;
  const std::type_info& kind = typeid(*collection);
  // These comparisons match the exact dynamic type, so a class derived from one of these does not
  // pass by inheritance. It may override GetCount or GetItems, and has to vouch for itself through
  // ServesHeldItems, which is asked last.
  const bool servesHeldItems =
      kind == typeid(TOCLSequence) || kind == typeid(TOCLSet) || kind == typeid(TOCLBag) ||
      kind == typeid(TSequence_Real_) || kind == typeid(TSequence_Any_) ||
      kind == typeid(TSequence_Tuple_) || kind == typeid(TSequence_String_) ||
      kind == typeid(TSequence_Integer_) || kind == typeid(TSequence_Boolean_) ||
      collection->ServesHeldItems();
  // A class that qualifies can still yield null from HeldItemsIfAll, so callers need another way
  // to read the elements.
  return servesHeldItems ? collection->HeldItemsIfAll() : nullptr;
}

}  // namespace halyard
