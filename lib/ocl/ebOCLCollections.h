// The three kinds of collection, Bag, Sequence and Set, and the typed Sequences of the System
// package. Every operation leaves its receiver and argument unchanged and answers a new value.
#pragma once

#include "ocl/IOCLBagGen.h"
#include "ocl/IOCLSequenceGen.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLRealGen.h"
#include "ocl/IOCLSetGen.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/ISequence_Any_Gen.h"
#include "ocl/ISequence_Boolean_Gen.h"
#include "ocl/ISequence_Integer_Gen.h"
#include "ocl/ISequence_Real_Gen.h"
#include "ocl/ISequence_String_Gen.h"
#include "ocl/ISequence_Tuple_Gen.h"
#include "ocl/ebOCLCollection.h"

namespace halyard {

// A collection that keeps repeats. The operations build their results from copies, and when the
// other operand is a Set the two differ: `unionSet` answers a Bag, `intersectionSet` a Set.
class TOCLBag : public TOCLCollection, public virtual IOCLBag {
 public:
  static const TOCLFactory& Factory();
  using TOCLCollection::TOCLCollection;
  // Passes on the stored FInstanceType, which may be null, rather than the looked-up class. A copy
  // of a Bag without its own class therefore goes on asking the registry.
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<TOCLBag>(FInstanceType); }

  TRef<IOCLBag> excluding(const TRef<IOCLAny>& e) override;
  TRef<IOCLBag> flatten() override;
  TRef<IOCLBag> including(const TRef<IOCLAny>& e) override;
  TRef<IOCLSet> intersectionSet(const TRef<IOCLSet>& s) override;
  TRef<IOCLBag> intersectionBag(const TRef<IOCLBag>& b) override;
  TRef<IOCLBag> unionSet(const TRef<IOCLSet>& s) override;
  TRef<IOCLBag> unionBag(const TRef<IOCLBag>& b) override;
  TRef<IOCLBag> _COLLECTOP_reject(const TRef<IOCLBoolean>& e) override;
  TRef<IOCLBag> _COLLECTOP_select(const TRef<IOCLBoolean>& e) override;
  TRef<IOCLBag> _COLLECTOP_collect(const TRef<IOCLAny>& e) override;

  std::string GetasString() override { return KindText("Bag{"); }
  // Raises for a Bag; Sequence and Set do compare.
  bool isEqual(const TRef<IOCLAny>& other) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
};

// An ordered collection whose positions count from 1 in the public operations and from 0 in
// GetItems and `Range`. `firstN`, `lastN` and `subSequence` all reduce to `Range`, which does the
// clamping. The typed Sequences derive from this class and get their own kind of result through
// the virtual `NewEmpty`.
class TOCLSequence : public TOCLCollection, public virtual IOCLSequence {
 public:
  static const TOCLFactory& Factory();
  using TOCLCollection::TOCLCollection;
  // The copying operations start here, so a derived class that does not override it would get
  // plain TOCLSequence results.
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<TOCLSequence>(FInstanceType); }

  TRef<IOCLSequence> append(const TRef<IOCLAny>& o) override;
  TRef<IOCLSequence> prepend(const TRef<IOCLAny>& o) override;
  // Answers null outside 1 to the count, so a null result can also stand for a null element at a
  // valid position.
  TRef<IOCLAny> at(const TRef<IOCLInteger>& i) override;
  TRef<IOCLSequence> subSequence(const TRef<IOCLInteger>& lower, const TRef<IOCLInteger>& upper) override;
  TRef<IOCLSequence> excluding(const TRef<IOCLAny>& e) override;
  TRef<IOCLAny> first() override;
  TRef<IOCLAny> last() override;
  TRef<IOCLSequence> flatten() override;
  TRef<IOCLSequence> including(const TRef<IOCLAny>& e) override;
  // Answers 0, which is no valid position, when there is no match.
  TRef<IOCLInteger> indexOf(const TRef<IOCLAny>& o) override;
  TRef<IOCLSequence> insertAt(const TRef<IOCLInteger>& i, const TRef<IOCLAny>& o) override;
  TRef<IOCLSequence> reverse() override;
  TRef<IOCLSequence> firstN(const TRef<IOCLInteger>& n) override;
  TRef<IOCLSequence> lastN(const TRef<IOCLInteger>& n) override;
  TRef<IOCLSequence> unionSequence(const TRef<IOCLSequence>& b) override;
  TRef<IOCLSequence> _COLLECTOP_collect(const TRef<IOCLAny>& e) override;
  TRef<IOCLSequence> _COLLECTOP_reject(const TRef<IOCLBoolean>& e) override;
  TRef<IOCLSequence> _COLLECTOP_select(const TRef<IOCLBoolean>& e) override;

  std::string GetasString() override { return KindText("Sequence{"); }
  bool isEqual(const TRef<IOCLAny>& other) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;

 private:
  // The elements at start .. stop-1 (from 0), both clamped to the Sequence.
  TRef<IOCLSequence> Range(std::int64_t start, std::int64_t stop);
};

// A collection meant to hold an element once. Uniqueness is kept by the operations, which test
// membership before they add, so code that calls Add directly has to do its own check.
class TOCLSet : public TOCLCollection, public virtual IOCLSet {
 public:
  static const TOCLFactory& Factory();
  using TOCLCollection::TOCLCollection;
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<TOCLSet>(FInstanceType); }

  TRef<IOCLSet> _COLLECTOP_select(const TRef<IOCLBoolean>& e) override;
  TRef<IOCLSet> _COLLECTOP_reject(const TRef<IOCLBoolean>& e) override;
  TRef<IOCLSet> including(const TRef<IOCLAny>& e) override;
  TRef<IOCLSet> excluding(const TRef<IOCLAny>& e) override;
  TRef<IOCLSet> flatten() override;
  // Answers a Bag, since `b` may hold repeats, whereas `intersectionBag` answers a Set and drops
  // them.
  TRef<IOCLBag> unionBag(const TRef<IOCLBag>& b) override;
  TRef<IOCLSet> unionSet(const TRef<IOCLSet>& s) override;
  TRef<IOCLSet> intersectionBag(const TRef<IOCLBag>& b) override;
  TRef<IOCLSet> intersectionSet(const TRef<IOCLSet>& s) override;
  TRef<IOCLSet> symmetricDifference(const TRef<IOCLSet>& s) override;
  TRef<IOCLBag> _COLLECTOP_collect(const TRef<IOCLAny>& e) override;
  TRef<IOCLSet> _SUBTRACT_(const TRef<IOCLSet>& s) override;

  std::string GetasString() override { return KindText("Set{"); }
  bool isEqual(const TRef<IOCLAny>& other) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
};

// A Sequence of the System package with a fixed class, whatever class it is given.
class TSequence_Any_ : public TOCLSequence, public virtual ISequence_Any_ {
 public:
  static const TOCLFactory& Factory();
  // The inherited constructors of TOCLSequence are not brought in here, so no instance type can be
  // passed. The class comes from `DoGetInstanceType`, which each typed Sequence overrides with its
  // own interface.
  TSequence_Any_() = default;
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<TSequence_Any_>(); }

 protected:
  // Leaves FInstanceType aside and looks up the registered class of the interface on each call.
  TRef<IRTTIClass> DoGetInstanceType() override;
  // The registered class of `intf`.
  static TRef<IRTTIClass> RegisteredClass(const TNativeInterfaceDesc& intf);
  // Element `index` seen as E: null for a null element; EIntfCastError for another kind.
  template <class E>
  TRef<E> ItemAs(int index) {
    // The null test comes before the cast so that a null element stays a valid answer, while a
    // failed cast of a real element raises.
    TRef<IOCLAny> element = GetItems(index);
    if (!element) return nullptr;
    E* typed = InterfaceCast<E>(element.get());
    if (!typed) ThrowElementCast(E::kInterfaceName);
    return TRef<E>(typed);
  }

 private:
  // Defined in the source file, so the template needs only this declaration. Being [[noreturn]],
  // it tells the compiler that `typed` is not null after the test in `ItemAs`.
  [[noreturn]] static void ThrowElementCast(std::string_view intfName);
};

// Written out by hand instead of with the macro below, because it also has an Add that takes plain
// text.
class TSequence_String_ : public TSequence_Any_, public virtual ISequence_String_ {
 public:
  static const TOCLFactory& Factory();
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<TSequence_String_>(); }
  using TOCLCollection::Add;
  // Wraps the text in an OCL string value, so callers need not make one.
  void Add(const std::string& aValue) override;
  TRef<IOCLString> GetItemsString(std::int32_t index) override { return ItemAs<IOCLString>(index); }
  using TOCLCollection::SetItems;
  void SetItems(std::int32_t index, const TRef<IOCLString>& value) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return RegisteredClass(ISequence_String_Desc); }
};

// Produces a typed Sequence: the reader goes through `ItemAs`, which checks the kind of the
// element, and the writer takes an Element reference, so the compiler checks it. The
// using-declaration keeps the general SetItems visible beside the typed one. Elements put in
// through the general Add or SetItems are checked when read, not when stored.
#define HALYARD_TYPED_SEQUENCE(Kind, Element)                                                  \
  class TSequence_##Kind##_ : public TSequence_Any_, public virtual ISequence_##Kind##_ {       \
   public:                                                                                     \
    static const TOCLFactory& Factory();                                                       \
    TRef<TOCLCollection> NewEmpty() override { return MakeRef<TSequence_##Kind##_>(); }         \
    TRef<Element> GetItems##Kind(std::int32_t index) override { return ItemAs<Element>(index); } \
    using TOCLCollection::SetItems;                                                            \
    void SetItems(std::int32_t index, const TRef<Element>& value) override {                  \
      TOCLCollection::SetItems(index, TRef<IOCLAny>(value.get()));                             \
    }                                                                                          \
                                                                                               \
   protected:                                                                                  \
    TRef<IRTTIClass> DoGetInstanceType() override { return RegisteredClass(ISequence_##Kind##_Desc); } \
  };
// For Real this makes TSequence_Real_ with GetItemsReal, bound to ISequence_Real_Desc. The same
// Kind names have to be listed for HALYARD_TYPED_SEQUENCE_FACTORY in the source file.
HALYARD_TYPED_SEQUENCE(Real, IOCLReal)
HALYARD_TYPED_SEQUENCE(Integer, IOCLInteger)
HALYARD_TYPED_SEQUENCE(Boolean, IOCLBoolean)
HALYARD_TYPED_SEQUENCE(Tuple, IOCLTuple)
#undef HALYARD_TYPED_SEQUENCE

// The held items of `collection` when they are all it serves: a plain Set, Sequence or Bag, or
// a typed System Sequence (classes that keep GetCount and GetItems of the item list), or a class
// that says it serves them so (ServesHeldItems), in memory without a lazy loader; else null.
// Loops read them in place.
const TOCLGrowableInterfaceList* OCLItemsInPlace(TOCLCollection* collection);

}  // namespace halyard
