// The collection instructions: iteration with thunk or fast bodies, the optimised select and
// collect that hand the work to a lazy loader or to the collection, flatten, the conversions
// and the element added while a collection literal is built.
#include "gello/GelloVMInstructionsCollections.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/ebLogIntf.h"
#include "gello/GelloBuiltCopy.h"
#include "gello/GelloFailed.h"
#include "gello/GelloRange.h"
#include "gello/GelloVM.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/OCLMembership.h"
#include "ocl/OCLRunBudget.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollection.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "rtti/values/RTTIInstanceBase.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {

namespace {

const TInterfaceID* ElementInterfaceOf(const TRef<IRTTIClass>& collectionClass) {
  return collectionClass ? GetOCLClassInterfaceGUID(collectionClass->GetElementType()) : nullptr;
}

const TRTTIInstanceFactory* ImplementationOf(const TRef<IRTTIClass>& aClass) {
  return aClass ? aClass->GetInstanceImpl() : nullptr;
}

std::string WithFastExpr(std::string text, const std::unique_ptr<TFastExpr>& fast) {
  if (fast) text += " optimised -> " + fast->print();
  return text;
}

std::string PrintIteratorExpr(const TRef<IRTTIValue>& expr) {
  return expr ? expr->Print(style_gello, false, 0) : std::string();
}

// The raising interface cast of a collection operand: null stays null, a value that is no
// collection fails the instruction.
TRef<IOCLCollection> GelloCollectionOrRaise(const TRef<IInterface>& value) {
  if (!value) return nullptr;
  TRef<IOCLCollection> collection = Supports<IOCLCollection>(value);
  if (!collection) throw EInvalidCast("Interface not supported");
  return collection;
}

// A new, empty collection of `aClass` made by `impl` (by the class's kind when it has none).
TRef<IOCLCollection> NewGelloResultCollection(const TRTTIInstanceFactory* impl,
                                              const TRef<IRTTIClass>& aClass) {
  if (!impl) {
    const TRTTIClassKind kind = aClass ? aClass->GetClassKind() : rtti_undefined;
    impl = kind == rtti_set        ? &TOCLSet::Factory()
           : kind == rtti_sequence ? &TOCLSequence::Factory()
                                   : &TOCLBag::Factory();
  }
  TRef<IInterface> made;
  if (const auto* factory = dynamic_cast<const TOCLFactory*>(impl)) {
    TRef<TOCLAny> instance = factory->Make();
    if (instance) {
      instance->SetInstanceType(aClass);
      made = TRef<IInterface>(static_cast<IOCLAny*>(instance.get()));
    }
  } else {
    made = TRef<IInterface>(impl->CreateFromClass(aClass).get());
  }
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(made);
  if (!collection) throw EInvalidCast("Interface not supported");
  return collection;
}

// The result as the interface of its class, when that class names one.
TRef<IOCLAny> GelloResultAs(const TRef<IOCLCollection>& result, const TRef<IRTTIClass>& aClass) {
  const TInterfaceID* intf = aClass ? aClass->GetInstanceIntf() : nullptr;
  if (!intf || IsNullGUID(intf->Guid)) return TRef<IOCLAny>(result.get());
  return Supports<IOCLAny>(QueryOCLInterface(TRef<IInterface>(result.get()), *intf));
}

// The element as the body sees it: queried for the element interface (null when it lacks it).
TRef<IOCLAny> PreparedGelloElement(const TRef<IOCLAny>& element, const TInterfaceID* intf) {
  if (!element || !intf || IsNullGUID(intf->Guid)) return element;
  // An element the run could not compute is met by the body as it is (made for a class of its
  // own, it may not answer the element interface): passed over as a null, its limit would be lost.
  if (OCLValueFailed(element)) return element;
  return Supports<IOCLAny>(QueryOCLInterface(TRef<IInterface>(element.get()), *intf));
}

// PreparedGelloElement for the elements of one loop: an element whose class answered the
// interface with the element itself (which depends only on the class) is passed on as it is.
class TGelloElementView {
 public:
  explicit TGelloElementView(const TInterfaceID* intf)
      : FIntf(intf), FQueries(intf && !IsNullGUID(intf->Guid)) {}
  // The element as the body sees it: `item`, or a value held in `hold`, or null.
  const TRef<IOCLAny>& Prepare(const TRef<IOCLAny>& item, TRef<IOCLAny>& hold) {
    if (!item || !FQueries) return item;
    IOCLAny& object = *item;
    const std::type_info& type = typeid(object);
    if (&type == FSameClass) return item;
    hold = PreparedGelloElement(item, FIntf);
    if (hold.get() != item.get()) return hold;
    FSameClass = &type;
    return item;
  }

 private:
  const TInterfaceID* FIntf;
  // Whether the element interface is one to query for.
  bool FQueries;
  const std::type_info* FSameClass = nullptr;
};

// Visits the elements in index order over the count taken at the start, while the machine runs
// (each visit a tick of the run's clock); `visit` answers false to stop. With `inPlace` (a fast
// body, which never changes the collection it walks) a held element is passed as the
// collection's own reference, without a count of its own.
template <class F>
void ForEachGelloElement(TGelloVM& vm, const TRef<IOCLCollection>& collection, bool inPlace, F visit) {
  // A collection whose items are all held (OCLItemsInPlace): read them in place, one counted
  // reference per element instead of the iterator's three, none for a fast body (the count is
  // re-read, so a body that changed the collection is not walked past its end).
  TOCLCollection* object = AsOCLCollection(collection.get());
  if (OCLItemsInPlace(object)) {
    const int count = collection->GetCount();
    // While one element is visited, the one this many places ahead is asked for.
    constexpr int kAhead = 8;
    for (int index = 0; index < count && vm.running(); ++index) {
      // Its class serves its held items; whether it still holds them all is asked again.
      const TOCLGrowableInterfaceList* items = object->HeldItemsIfAll();
      if (!items || index >= items->Count()) return;
      vm.Tick();
      if (index + kAhead < items->Count())
        OCLPrefetchValue(items->Place(index + kAhead).ValueIfMade());
      if (inPlace) {
        if (!visit(TBorrowedRef<IOCLAny>(items->GetItems(index)).get())) return;
        continue;
      }
      TRef<IOCLAny> element = items->GetItems(index);
      if (!visit(element)) return;
    }
    return;
  }
  TRef<IFastIterator> walk = collection->FastIterator();
  while (vm.running() && !walk->Advance()) {
    vm.Tick();
    if (!visit(walk->CurrentElement())) return;
  }
}

template <class F>
void ForEachGelloElement(TGelloVM& vm, const TRef<IOCLCollection>& collection, F visit) {
  ForEachGelloElement(vm, collection, false, visit);
}

// A counted reference to a fast body's value, taken over from `hold` when it holds it.
TRef<IOCLAny> FastOwnedValue(IOCLAny* value, TRef<IOCLAny>& hold) {
  if (hold.get() == value) return std::move(hold);
  return TRef<IOCLAny>(value);
}

// An element into a collection the run builds: counted against the run's element limit first.
void AddMadeElement(TGelloVM& vm, const TRef<IOCLCollection>& collection, const TRef<IOCLAny>& element) {
  vm.CountElements(1);
  collection->Add(element);
}

// The body's value for an element: the fast form on it, or the thunk with the element stored
// at the iteration variable's frame position.
TRef<IOCLAny> GelloThunkBody(TGelloVM& vm, std::int32_t thunkAddress, std::int32_t iteratorOffset,
                             const TRef<IOCLAny>& element) {
  vm.Setframe(iteratorOffset, element);
  return vm.RunThunk(thunkAddress);
}

// The undefined result of a collection operation that failed as a whole; with `failure`, a limit
// made it undefined (TOCLAny::AddFailure), and what depends on it has no answer either.
// A collection class gives an (empty) collection of its kind carrying the message, so that the
// operations after it take it as the collection it stands for, and answer undefined in turn.
TRef<IOCLAny> UndefinedGelloCollection(const TRef<IRTTIClass>& aClass, const std::string& message,
                                       bool failure) {
  const TRTTIClassKind kind = aClass ? aClass->GetClassKind() : rtti_undefined;
  if (kind == rtti_set || kind == rtti_sequence || kind == rtti_bag) {
    TRef<IOCLCollection> made = NewGelloResultCollection(ImplementationOf(aClass), aClass);
    if (auto* any = dynamic_cast<TOCLAny*>(made.get())) {
      if (failure)
        any->AddFailure(message);
      else
        any->AddException(message);
      if (TRef<IOCLAny> typed = GelloResultAs(made, aClass)) return typed;
    }
  }
  if (failure) return GelloFailedAnswer(aClass, message);
  TRef<IOCLAny> undefined = MakeUndefined(aClass, message);
  return undefined ? undefined : TRef<IOCLAny>(TOCLAny::CreateNull(message));
}

// The collection a limit left without an answer: a failed value of `aClass` with `failed`'s message.
TRef<IOCLAny> FailedGelloCollection(const TRef<IRTTIClass>& aClass, IOCLAny* failed) {
  return UndefinedGelloCollection(aClass, failed->GetExceptionMessage(), true);
}

// An undefined source (a limit reached while it was made, such as a range past the range limit)
// gives no answer: the operation's result is undefined too, of `resultClass` and with the
// source's message, never one computed over no elements. True when it was.
bool LeftUndefined(TGelloVM& vm, const TRef<IRTTIClass>& resultClass) {
  const TRef<IOCLAny>& source = vm.top();
  if (!source || !source->unDefined()) return false;
  vm.Settop(UndefinedGelloCollection(resultClass, source->GetExceptionMessage(), OCLValueFailed(source)));
  return true;
}

// Runs `work`, which leaves the instruction's answer on the top; an element it had to compare
// that the run could not compute (EOCLFailedOperand) makes the answer undefined instead, of
// `resultClass` and with that element's message.
template <class F>
void AnswerUnlessFailed(TGelloVM& vm, const TRef<IRTTIClass>& resultClass, F work) {
  try {
    work();
  } catch (const EOCLFailedOperand& failed) {
    vm.Settop(UndefinedGelloCollection(resultClass, failed.Message(), true));
  }
}

TRTTIExtendedBoolean GelloBodyTruth(IOCLAny* value) {
  auto* truth = InterfaceCast<IOCLBoolean>(value);
  return truth ? static_cast<TRTTIExtendedBoolean>(truth->GetasExtendedBoolean()) : rtti_unknown;
}

// A body for an element: the fast form on it, else the thunk (the element already in its frame
// slot). A decided truth of the fast form is answered as such; otherwise Other, with the value
// in `value` (held by `hold` when made, or by what the fast form read it from).
TFastTruth GelloBodyOf(TGelloVM& vm, TFastExpr* fast, std::int32_t thunkAddress, IOCLAny* element,
                       TRef<IOCLAny>& hold, IOCLAny*& value) {
  if (fast) return fast->EvaluateTruth(element, hold, value);
  hold = vm.RunThunk(thunkAddress);
  value = hold.get();
  return TFastTruth::Other;
}

// A Boolean body's truth for an element. A body the run could not compute (a failed value) is
// unknown, with its value in `failed`.
TRTTIExtendedBoolean GelloBodyTruthOf(TGelloVM& vm, TFastExpr* fast, std::int32_t thunkAddress,
                                      IOCLAny* element, TRef<IOCLAny>& failed) {
  TRef<IOCLAny> hold;
  IOCLAny* value = nullptr;
  switch (GelloBodyOf(vm, fast, thunkAddress, element, hold, value)) {
    case TFastTruth::True: return rtti_true;
    case TFastTruth::False: return rtti_false;
    case TFastTruth::Other: break;
  }
  if (OCLValueFailed(value)) {
    failed = FastOwnedValue(value, hold);
    return rtti_unknown;
  }
  return GelloBodyTruth(value);
}

// How a body that needs a decided Boolean (reject's, forAll's) came out for an element: a
// decided false; anything else, passed over (an unknown raises as its Boolean is read; a value
// that is no Boolean); or a value the run could not compute, in `failed`.
enum class TGelloBodyFalse { False, NotFalse, Failed };
TGelloBodyFalse GelloBodyFalseOf(TGelloVM& vm, TFastExpr* fast, std::int32_t thunkAddress,
                                 IOCLAny* element, TRef<IOCLAny>& failed) {
  TRef<IOCLAny> hold;
  IOCLAny* value = nullptr;
  switch (GelloBodyOf(vm, fast, thunkAddress, element, hold, value)) {
    case TFastTruth::True: return TGelloBodyFalse::NotFalse;
    case TFastTruth::False: return TGelloBodyFalse::False;
    case TFastTruth::Other: break;
  }
  if (OCLValueFailed(value)) {
    failed = FastOwnedValue(value, hold);
    return TGelloBodyFalse::Failed;
  }
  // The Boolean face of the body's value is borrowed.
  IOCLBoolean* body = value ? InterfaceCast<IOCLBoolean>(value) : nullptr;
  return body && !body->GetasBoolean() ? TGelloBodyFalse::False : TGelloBodyFalse::NotFalse;
}

// ----------------------------------------------------------------------------------------------
// Lazy paths

// A literal, or a tuple member's value reached through a reference to it; else null.
TRef<IRTTILiteral> ResolveStringLiteral(const TRef<IRTTIValue>& value) {
  // A chain of tuple members referring to each other ends on a literal or on nothing; the bound
  // keeps a member that refers to itself from looping.
  TRef<IRTTIValue> at = value;
  for (int step = 0; at && step < 64; ++step) {
    if (TRef<IRTTILiteral> literal = Supports<IRTTILiteral>(at)) return literal;
    TRef<IRTTIPropertyRef> ref = Supports<IRTTIPropertyRef>(at);
    TRef<IRTTITupleValue> tuple = ref ? Supports<IRTTITupleValue>(ref->Getclassref()) : nullptr;
    TRef<IRTTIElementList> values = tuple ? tuple->GetValues() : nullptr;
    if (!values) return nullptr;
    TRef<IRTTIElement> entry = values->GetItemByName(ref->GetName());
    if (!entry) return nullptr;
    TRef<IRTTIProperty> member = Supports<IRTTIProperty>(entry);
    if (!member) throw EInvalidCast("Interface not supported");
    at = member->GetPropertyValue();
  }
  return nullptr;
}

}  // namespace

TRef<IOCLAny> GelloCopyAs(const TRef<IOCLAny>& copy, const TRef<IRTTIClass>& aClass) {
  auto* collection = InterfaceCast<IOCLCollection>(copy.get());
  if (!collection || !aClass || copy->unDefined() || copy->GetInstanceType() == aClass) return copy;
  // The elements pass from the copy to the collection of the class: the copy's count stands for
  // them, and the copy is dropped.
  TRef<IOCLCollection> result = NewGelloResultCollection(ImplementationOf(aClass), aClass);
  TRef<IFastIterator> walk = collection->FastIterator();
  while (!walk->Advance()) {
    OCLBudgetVisit();
    result->Add(walk->CurrentElement());
  }
  return GelloResultAs(result, aClass);
}

void AppendLazyPath(TLazyLoadPath& path, const std::string& step) { path.push_back(step); }

void BuildLazyPath(const TRef<IRTTIValue>& expr, TLazyLoadPath& path, std::string* match) {
  if (!expr) return;
  if (TRef<IRTTIPropertyRef> ref = Supports<IRTTIPropertyRef>(expr)) {
    const std::string name = ref->GetName();
    // Variables the compiler made ("$ITERATOR$1") end the path.
    if (!name.empty() && name[0] == '$') return;
    BuildLazyPath(ref->Getclassref(), path, match);
    AppendLazyPath(path, name);
    return;
  }
  TRef<IRTTIMethodCall> call = Supports<IRTTIMethodCall>(expr);
  if (!call) return;
  TRef<IRTTIElementList> params = call->Getparams();
  TRef<IRTTIValue> first =
      params && params->GetCount() > 0 ? Supports<IRTTIValue>(params->GetItems(0)) : nullptr;
  if (call->GetName() == "=" && match) {
    TRef<IRTTILiteral> literal = ResolveStringLiteral(first);
    TRef<IRTTIClass> type = literal ? literal->GetValueType() : nullptr;
    if (type && type->GetClassKind() == rtti_string) {
      BuildLazyPath(call->Getclassref(), path, match);
      *match = literal->GetasString();
    } else {
      QDLogger().SendFmtMsg(kGelloUnsupportedSelectParameter,
                            {first ? first->GetName() : std::string()});
    }
    return;
  }
  if (call->GetName() == "oclAsType") {
    TRef<IRTTIClassLiteral> cls = Supports<IRTTIClassLiteral>(first);
    TRef<IRTTIClass> type = cls ? cls->GetValueType() : nullptr;
    if (!type) return;
    BuildLazyPath(call->Getclassref(), path, match);
    AppendLazyPath(path, "#type:" + type->GetName());
  }
}

// ----------------------------------------------------------------------------------------------
// iterate

std::string T_ITERATE::emit() const {
  return WithFastExpr("ITERATE " + std::to_string(thunk_address), fast_iterator_expr);
}

void T_ITERATE::execute(TGelloVM& vm) {
  // An initial value a limit made undefined is the answer over a collection the record lacks
  // (null, or undefined by the record): a limit is never lost to data the record lacks.
  const TRef<IOCLAny>& source = vm.top();
  if ((!source || (source->unDefined() && !OCLValueFailed(source))) && OCLValueFailed(vm.frame(accum_offset))) {
    vm.Settop(vm.frame(accum_offset));
    return;
  }
  if (LeftUndefined(vm, nullptr)) return;
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  if (fast_iterator_expr && fast_accumulator) {
    IterateFast(vm, collection);
    return;
  }
  ForEachGelloElement(vm, collection, [&](const TRef<IOCLAny>& element) {
    vm.Setframe(accum_offset, GelloThunkBody(vm, thunk_address, iterator_offset,
                                             PreparedGelloElement(element, element_intf)));
    return true;
  });
  // The accumulator holds the last body's value, or its initial value when no element was
  // visited.
  vm.Settop(vm.frame(accum_offset));
}

// The fast body on every element with the accumulator kept here, as a plain number while the
// body's arithmetic gives one (an Integer's while it is an Integer, and Integer arithmetic gives
// one; boxed as the arithmetic would have when it is read as a value or stored); an element whose
// conditional is undecided runs the machine's code with the accumulator in its frame.
void T_ITERATE::IterateFast(TGelloVM& vm, const TRef<IOCLCollection>& collection) {
  TFastAccumulatorSlot& slot = *fast_accumulator;
  TRef<IOCLAny> accumulator = vm.frame(accum_offset);
  double number = 0;
  bool isNumber = false, isInteger = false;
  auto read = [&] {
    isInteger = FastPlainIntegerNumber(accumulator.get(), number);
    isNumber = isInteger || FastPlainNumber(accumulator.get(), number);
  };
  read();
  auto boxed = [&]() -> const TRef<IOCLAny>& {
    if (!accumulator && isInteger) {
      TRef<IOCLAny> hold;
      FastBoxedInteger(number, hold);
      accumulator = std::move(hold);
    } else if (!accumulator && isNumber) {
      accumulator = OCLNewReal(number);
    }
    return accumulator;
  };
  TGelloElementView view(element_intf);
  ForEachGelloElement(vm, collection, true, [&](const TRef<IOCLAny>& item) {
    TRef<IOCLAny> held;
    const TRef<IOCLAny>& element = view.Prepare(item, held);
    // The slot is set for every element: the machine's code of an undecided one may run this
    // instruction again (a method that iterates calling itself).
    slot.value = accumulator.get();
    slot.number = number;
    slot.isNumber = isNumber;
    slot.isInteger = isInteger;
    TRef<IOCLAny> hold;
    IOCLAny* value = nullptr;
    double result = 0;
    bool resultIsNumber = false;
    // An Integer accumulator is asked for an Integer: its arithmetic then makes none.
    const bool askInteger = isInteger;
    try {
      resultIsNumber = askInteger
                           ? fast_iterator_expr->EvaluateInteger(element.get(), hold, value, result)
                           : fast_iterator_expr->EvaluateNumber(element.get(), hold, value, result);
    } catch (const TFastUndecided&) {
      vm.Setframe(accum_offset, boxed());
      accumulator = GelloThunkBody(vm, thunk_address, iterator_offset, element);
      read();
      return true;
    }
    if (value != accumulator.get()) accumulator = value ? FastOwnedValue(value, hold) : nullptr;
    if (askInteger && !resultIsNumber) {
      // Not an Integer: read as any other value.
      read();
      return true;
    }
    isInteger = askInteger;
    isNumber = resultIsNumber;
    if (isNumber) number = result;
    return true;
  });
  vm.Setframe(accum_offset, boxed());
  vm.Settop(vm.frame(accum_offset));
}

// ----------------------------------------------------------------------------------------------
// The enclosing variables a fast body reads

namespace {

// Loads the slots of a fast body's reads of enclosing variables from the frame for the time of
// a loop (the frame holds them while it runs: a fast body sets no variable), and puts back what
// they held before, for a loop the same instruction runs within its own.
class TFastOuterBinding {
 public:
  TFastOuterBinding(TGelloVM& vm, TFastOuterReads* reads) : FReads(reads) {
    if (!reads) return;
    FHeld.reserve(reads->slots.size());
    FBefore.reserve(reads->slots.size());
    for (const std::unique_ptr<TFastOuterSlot>& slot : reads->slots) {
      FHeld.push_back(vm.frame(slot->address));
      FBefore.push_back(slot->value);
      slot->value = FHeld.back().get();
    }
  }
  ~TFastOuterBinding() {
    if (!FReads) return;
    for (std::size_t k = 0; k < FBefore.size(); ++k) FReads->slots[k]->value = FBefore[k];
  }
  TFastOuterBinding(const TFastOuterBinding&) = delete;
  TFastOuterBinding& operator=(const TFastOuterBinding&) = delete;

 private:
  TFastOuterReads* FReads;
  std::vector<TRef<IOCLAny>> FHeld;
  std::vector<IOCLAny*> FBefore;
};

}  // namespace

// ----------------------------------------------------------------------------------------------
// select, reject, exists, forAll

T_SELECT::T_SELECT(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                   TRef<IRTTIClass> collectionClass, std::unique_ptr<TFastExpr> fastIteratorExpr)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      collection_class(std::move(collectionClass)), fast_iterator_expr(std::move(fastIteratorExpr)) {
  element_intf = ElementInterfaceOf(collection_class);
  OCLClass = ImplementationOf(collection_class);
}

std::string T_SELECT::emit() const {
  return WithFastExpr("SELECT " + std::to_string(thunk_address), fast_iterator_expr);
}

namespace {

// The elements of `collection` the select's body keeps, in order, each counted against the run's
// element limit (as its result counts them) and then passed to `keep`. A body the run could not
// compute for an element leaves the select without an answer: the walk stops there and that
// body's value is answered (null when every body was computed).
template <class F>
TRef<IOCLAny> ForEachSelected(TGelloVM& vm, const T_SELECT& select,
                              const TRef<IOCLCollection>& collection, F keep) {
  TFastExpr* fast = select.fast_iterator_expr.get();
  TGelloElementView view(select.element_intf);
  TRef<IOCLAny> failed;
  ForEachGelloElement(vm, collection, fast != nullptr, [&](const TRef<IOCLAny>& item) {
    TRef<IOCLAny> held;
    const TRef<IOCLAny>& element = view.Prepare(item, held);
    if (!fast) vm.Setframe(select.iterator_offset, element);
    if (!element) return true;
    const TRTTIExtendedBoolean body =
        GelloBodyTruthOf(vm, fast, select.thunk_address, element.get(), failed);
    if (failed) return false;
    if (body == rtti_true) {
      vm.CountElements(1);
      keep(element);
    }
    return true;
  });
  return failed;
}

// The values of a collect folded for the sum or average asked right after it. A value the run
// could not compute leaves the statistic without an answer: the first one's message is kept.
struct TGelloFold {
  int count = 0;
  std::vector<double> values;
  std::string failure;
  void Add(IOCLAny* value) {
    // The visit the statistic would make of the element.
    OCLBudgetVisit();
    ++count;
    if (!failure.empty()) return;
    try {
      TOCLCollection::AddStatisticValue(value, values);
    } catch (const EOCLFailedOperand& failed) {
      failure = failed.Message();
    }
  }
  // A fast body's value as EvaluateCompared gave it: a plain number nobody made is folded as the
  // statistic reads a defined Real or Integer.
  void Add(bool isNumber, double number, IOCLAny* value) {
    if (!isNumber) {
      Add(value);
      return;
    }
    OCLBudgetVisit();
    ++count;
    if (failure.empty()) values.push_back(number);
  }
};

// The end of a collect folded for the call after it, at `callPc` (the `run` instructions before
// it counted as passed over): the call's answer, past the call. The average of no elements,
// which the call answers as undefined, is left to the call on the collect's empty result.
void AnswerFold(TGelloVM& vm, const T_COLLECT& collect, const TGelloFold& fold, std::int32_t callPc,
                int run) {
  if (!fold.failure.empty()) {
    vm.Settop(GelloFailedAnswer(collect.folded_result_class, fold.failure));
    vm.PassOver(callPc + 1, run + 1);
    return;
  }
  if (collect.folded_into == T_COLLECT::TFoldedInto::Average && fold.count == 0) {
    vm.Settop(GelloResultAs(NewGelloResultCollection(collect.OCLClass, collect.result_class),
                            collect.result_class));
    vm.PassOver(callPc, run);
    return;
  }
  TRef<IOCLReal> answer = collect.folded_into == T_COLLECT::TFoldedInto::Sum
                              ? TOCLCollection::SumOfValues(fold.values, false)
                              : TOCLCollection::AverageOfValues(fold.count, fold.values);
  vm.Settop(TRef<IOCLAny>(answer.get()));
  vm.PassOver(callPc + 1, run + 1);
}

}  // namespace

TRef<IOCLAny> T_SELECT::SelectElements(TGelloVM& vm, const TRef<IOCLCollection>& collection) {
  TRef<IOCLCollection> result = NewGelloResultCollection(OCLClass, collection_class);
  TRef<IOCLAny> failed =
      ForEachSelected(vm, *this, collection, [&](const TRef<IOCLAny>& element) { result->Add(element); });
  if (failed) return FailedGelloCollection(collection_class, failed.get());
  return GelloResultAs(result, collection_class);
}

void T_SELECT::SelectOrAnswer(TGelloVM& vm, const TRef<IOCLCollection>& collection) {
  const TFastOuterBinding outer(vm, fast_outer.get());
  // A debugger may stop at the instructions after, so a stepped run builds the result.
  if ((asked_of_result == TAskedOfResult::Nothing && !collected_by) || vm.debug_stepping()) {
    vm.Settop(SelectElements(vm, collection));
    return;
  }
  if (collected_by) {
    // The collect's pass over the kept elements, made as they are kept. Its body reads
    // properties and makes nothing, so counting its elements at the end, as one count, stops
    // the run where the collect after the select would have.
    const T_COLLECT& collect = *collected_by;
    if (collect.folded_into != T_COLLECT::TFoldedInto::Nothing) {
      TGelloFold fold;
      TGelloElementView view(collect.element_intf);
      TRef<IOCLAny> failed = ForEachSelected(vm, *this, collection, [&](const TRef<IOCLAny>& element) {
        vm.Tick();
        TRef<IOCLAny> held;
        const TRef<IOCLAny>& prepared = view.Prepare(element, held);
        // Read, not counted: the value is folded at once.
        TRef<IOCLAny> made;
        IOCLAny* value = nullptr;
        double number = 0;
        const bool isNumber =
            collect.fast_iterator_expr->EvaluateCompared(prepared.get(), made, value, number);
        fold.Add(isNumber, number, value);
      });
      // A select without an answer: the instructions after it take its undefined result.
      if (failed) {
        vm.Settop(FailedGelloCollection(collection_class, failed.get()));
        return;
      }
      vm.CountElements(fold.count);
      AnswerFold(vm, collect, fold, collect_pc + 1, 2);
      return;
    }
    TRef<IOCLCollection> result = NewGelloResultCollection(collect.OCLClass, collect.result_class);
    TGelloElementView view(collect.element_intf);
    std::int64_t kept = 0;
    TRef<IOCLAny> failed = ForEachSelected(vm, *this, collection, [&](const TRef<IOCLAny>& element) {
      ++kept;
      vm.Tick();
      TRef<IOCLAny> held;
      const TRef<IOCLAny>& prepared = view.Prepare(element, held);
      result->Add(collect.fast_iterator_expr->Execute(prepared));
    });
    if (failed) {
      vm.Settop(FailedGelloCollection(collection_class, failed.get()));
      return;
    }
    vm.CountElements(kept);
    vm.Settop(GelloResultAs(result, collect.result_class));
    // The jump over the collect's body, then the collect.
    vm.PassOver(collect_pc + 1, 2);
    return;
  }
  std::int64_t kept = 0;
  if (TRef<IOCLAny> failed = ForEachSelected(vm, *this, collection, [&](const TRef<IOCLAny>&) { ++kept; })) {
    vm.Settop(FailedGelloCollection(collection_class, failed.get()));
    return;
  }
  // The answers of the plain collection's size, isEmpty and notEmpty.
  TRef<IOCLAny> answer;
  switch (asked_of_result) {
    case TAskedOfResult::Size: answer = OCLNewInteger(kept); break;
    case TAskedOfResult::IsEmpty: answer = TRef<IOCLAny>(TOCLBoolean::BooleanValue(kept == 0).get()); break;
    case TAskedOfResult::NotEmpty: answer = TRef<IOCLAny>(TOCLBoolean::BooleanValue(kept != 0).get()); break;
    case TAskedOfResult::Nothing: break;
  }
  vm.Settop(std::move(answer));
  vm.PassOver(vm.pc + 1, 1);
}

void T_SELECT::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, collection_class)) return;
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  SelectOrAnswer(vm, collection);
}

T_REJECT::T_REJECT(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                   TRef<IRTTIClass> collectionClass, std::unique_ptr<TFastExpr> fastIteratorExpr)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      collection_class(std::move(collectionClass)), fast_iterator_expr(std::move(fastIteratorExpr)) {
  element_intf = ElementInterfaceOf(collection_class);
  OCLClass = ImplementationOf(collection_class);
}

std::string T_REJECT::emit() const {
  return WithFastExpr("REJECT " + std::to_string(thunk_address), fast_iterator_expr);
}

void T_REJECT::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, collection_class)) return;
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  TRef<IOCLCollection> result = NewGelloResultCollection(OCLClass, collection_class);
  TRef<IOCLAny> failed;
  TFastExpr* fast = fast_iterator_expr.get();
  TGelloElementView view(element_intf);
  const TFastOuterBinding outer(vm, fast_outer.get());
  ForEachGelloElement(vm, collection, fast != nullptr, [&](const TRef<IOCLAny>& item) {
    TRef<IOCLAny> held;
    const TRef<IOCLAny>& element = view.Prepare(item, held);
    if (!fast) vm.Setframe(iterator_offset, element);
    if (!element) return true;
    // Rejecting needs a decided false; a body the run could not compute leaves the reject
    // without an answer.
    switch (GelloBodyFalseOf(vm, fast, thunk_address, element.get(), failed)) {
      case TGelloBodyFalse::False: AddMadeElement(vm, result, element); return true;
      case TGelloBodyFalse::NotFalse: return true;
      case TGelloBodyFalse::Failed: return false;
    }
    return true;
  });
  vm.Settop(failed ? FailedGelloCollection(collection_class, failed.get())
                   : GelloResultAs(result, collection_class));
}

T_EXISTS::T_EXISTS(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                   const TRef<IRTTIClass>& elementClass, std::unique_ptr<TFastExpr> fastIteratorExpr)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      element_intf(GetOCLClassInterfaceGUID(elementClass)),
      fast_iterator_expr(std::move(fastIteratorExpr)) {}

std::string T_EXISTS::emit() const {
  return WithFastExpr("EXISTS " + std::to_string(thunk_address), fast_iterator_expr);
}

void T_EXISTS::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, OCLSystemClass(&TOCLSystemClasses::Boolean))) return;
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  // The or of the bodies: one true body decides; else a body the run could not compute leaves
  // no answer (the first one's message); else false.
  const TFastOuterBinding outer(vm, fast_outer.get());
  TRef<IOCLBoolean> result = OCLBooleanFalse();
  TRef<IOCLAny> failed;
  TGelloElementView view(element_intf);
  ForEachGelloElement(vm, collection, fast_iterator_expr != nullptr, [&](const TRef<IOCLAny>& item) {
    TRef<IOCLAny> held;
    const TRef<IOCLAny>& element = view.Prepare(item, held);
    if (!fast_iterator_expr) vm.Setframe(iterator_offset, element);
    if (!element) return true;
    TRef<IOCLAny> bodyFailed;
    const TRTTIExtendedBoolean body =
        GelloBodyTruthOf(vm, fast_iterator_expr.get(), thunk_address, element.get(), bodyFailed);
    if (bodyFailed && !failed) failed = std::move(bodyFailed);
    if (body != rtti_true) return true;
    result = OCLBooleanTrue();
    return false;
  });
  if (failed && result.get() != OCLBooleanTrue().get()) {
    vm.Settop(GelloFailedAnswer(OCLSystemClass(&TOCLSystemClasses::Boolean), failed.get()));
    return;
  }
  vm.Settop(TRef<IOCLAny>(result.get()));
}

T_FORALL::T_FORALL(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                   const TRef<IRTTIClass>& elementClass, std::unique_ptr<TFastExpr> fastIteratorExpr)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      element_intf(GetOCLClassInterfaceGUID(elementClass)),
      fast_iterator_expr(std::move(fastIteratorExpr)) {}

std::string T_FORALL::emit() const {
  return WithFastExpr("FORALL " + std::to_string(thunk_address), fast_iterator_expr);
}

void T_FORALL::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, OCLSystemClass(&TOCLSystemClasses::Boolean))) return;
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  // The and of the bodies: one false body decides; else a body the run could not compute leaves
  // no answer (the first one's message); else true.
  const TFastOuterBinding outer(vm, fast_outer.get());
  TRef<IOCLBoolean> result = OCLBooleanTrue();
  TRef<IOCLAny> failed;
  TGelloElementView view(element_intf);
  ForEachGelloElement(vm, collection, fast_iterator_expr != nullptr, [&](const TRef<IOCLAny>& item) {
    TRef<IOCLAny> held;
    const TRef<IOCLAny>& element = view.Prepare(item, held);
    if (!fast_iterator_expr) vm.Setframe(iterator_offset, element);
    if (!element) return true;
    TRef<IOCLAny> bodyFailed;
    switch (GelloBodyFalseOf(vm, fast_iterator_expr.get(), thunk_address, element.get(), bodyFailed)) {
      case TGelloBodyFalse::False: result = OCLBooleanFalse(); return false;
      case TGelloBodyFalse::NotFalse: return true;
      case TGelloBodyFalse::Failed:
        if (!failed) failed = std::move(bodyFailed);
        return true;
    }
    return true;
  });
  if (failed && result.get() != OCLBooleanFalse().get()) {
    vm.Settop(GelloFailedAnswer(OCLSystemClass(&TOCLSystemClasses::Boolean), failed.get()));
    return;
  }
  vm.Settop(TRef<IOCLAny>(result.get()));
}

// ----------------------------------------------------------------------------------------------
// collect, sortedBy

T_COLLECT::T_COLLECT(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                     TRef<IRTTIClass> collectionClass, TRef<IRTTIClass> resultClass,
                     std::unique_ptr<TFastExpr> fastIteratorExpr)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      collection_class(std::move(collectionClass)), fast_iterator_expr(std::move(fastIteratorExpr)),
      result_class(std::move(resultClass)) {
  // The element type's own interface, without the fallback for classes that have none.
  TRef<IRTTIClass> elementType = collection_class ? collection_class->GetElementType() : nullptr;
  element_intf = elementType ? elementType->GetInstanceIntf() : nullptr;
  OCLClass = ImplementationOf(result_class);
}

std::string T_COLLECT::emit() const {
  return WithFastExpr("COLLECT " + std::to_string(thunk_address), fast_iterator_expr);
}

TRef<IOCLAny> T_COLLECT::CollectElements(TGelloVM& vm, const TRef<IOCLCollection>& collection) {
  TRef<IOCLCollection> result = NewGelloResultCollection(OCLClass, result_class);
  TGelloElementView view(element_intf);
  ForEachGelloElement(vm, collection, fast_iterator_expr != nullptr, [&](const TRef<IOCLAny>& item) {
    TRef<IOCLAny> held;
    const TRef<IOCLAny>& element = view.Prepare(item, held);
    AddMadeElement(vm, result,
                   fast_iterator_expr ? fast_iterator_expr->Execute(element)
                                      : GelloThunkBody(vm, thunk_address, iterator_offset, element));
    return true;
  });
  return GelloResultAs(result, result_class);
}

void T_COLLECT::CollectOrAnswer(TGelloVM& vm, const TRef<IOCLCollection>& collection) {
  const TFastOuterBinding outer(vm, fast_outer.get());
  // A debugger may stop at the next instruction, so a stepped run builds the result.
  if (folded_into == TFoldedInto::Nothing || vm.debug_stepping()) {
    vm.Settop(CollectElements(vm, collection));
    return;
  }
  TGelloFold fold;
  TGelloElementView view(element_intf);
  ForEachGelloElement(vm, collection, true, [&](const TRef<IOCLAny>& item) {
    TRef<IOCLAny> held;
    const TRef<IOCLAny>& element = view.Prepare(item, held);
    // Read, not counted: the value is folded at once.
    TRef<IOCLAny> made;
    IOCLAny* value = nullptr;
    double number = 0;
    const bool isNumber = fast_iterator_expr->EvaluateCompared(element.get(), made, value, number);
    vm.CountElements(1);
    fold.Add(isNumber, number, value);
    return true;
  });
  AnswerFold(vm, *this, fold, vm.pc, 0);
}

void T_COLLECT::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, result_class)) return;
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  CollectOrAnswer(vm, collection);
}

T_SORTEDBY::T_SORTEDBY(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                       TRef<IRTTIClass> collectionClass, std::unique_ptr<TFastExpr> fastIteratorExpr)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      collection_class(std::move(collectionClass)), fast_iterator_expr(std::move(fastIteratorExpr)) {
  element_intf = ElementInterfaceOf(collection_class);
  OCLClass = ImplementationOf(collection_class);
}

std::string T_SORTEDBY::emit() const {
  return WithFastExpr("SORTEDBY " + std::to_string(thunk_address), fast_iterator_expr);
}

namespace {

// Whether `a` must come before `b`: null keys first, then ascending keys. Equal keys keep their
// iteration order because the merge below is stable.
bool GelloKeyBefore(const TKeyPair& a, const TKeyPair& b) {
  if (!a.key) return static_cast<bool>(b.key);
  if (!b.key) return false;
  // Two plain Strings by their texts, as the String's ordering compares them.
  const TOCLString* x = OCLExactly<TOCLString>(a.key.get());
  const TOCLString* y = OCLExactly<TOCLString>(b.key.get());
  if (x && y) return x->Text() < y->Text();
  return a.key->_LessThan(b.key);
}

// A text's first 16 bytes as two numbers in the text's order (big-endian, padded with zeros): two
// texts whose prefixes differ are in the order of their prefixes, and only texts with the same
// prefix are compared whole. The sort reads its array, not the texts, for most comparisons.
struct TTextSortKey {
  std::uint64_t high = 0, low = 0;
  std::string_view text;
  std::size_t index = 0;
};

std::uint64_t BigEndianWord(std::string_view text, std::size_t from) {
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < 8; ++k)
    word = (word << 8) | (from + k < text.size() ? static_cast<unsigned char>(text[from + k]) : 0u);
  return word;
}

// Keys that are all plain Strings: views of their texts (which the pairs' keys hold) beside the
// positions, sorted stably, which gives the merge sort's order (the String ordering compares the
// texts and never raises) without reaching into the scattered keys at every comparison, and
// without copying any text. False, with nothing changed, for any other key.
bool SortGelloKeyPairsByText(std::vector<TKeyPair>& pairs) {
  std::vector<TTextSortKey> texts;
  texts.reserve(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const TOCLString* key = OCLExactly<TOCLString>(pairs[i].key.get());
    if (!key) return false;
    const std::string_view text = key->Text();
    texts.push_back(TTextSortKey{BigEndianWord(text, 0), BigEndianWord(text, 8), text, i});
  }
  // Each comparison is a visit: a long sort stays within the run's clock.
  std::stable_sort(texts.begin(), texts.end(), [](const TTextSortKey& a, const TTextSortKey& b) {
    OCLBudgetVisit();
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.text < b.text;
  });
  std::vector<TKeyPair> sorted;
  sorted.reserve(pairs.size());
  for (const TTextSortKey& entry : texts) sorted.push_back(std::move(pairs[entry.index]));
  pairs.swap(sorted);
  return true;
}

// A stable merge sort: every key comparison is made between entries in range, whatever the keys'
// order answers, and each key is compared, never re-evaluated.
void SortGelloKeyPairs(std::vector<TKeyPair>& pairs) {
  if (SortGelloKeyPairsByText(pairs)) return;
  std::vector<TKeyPair> buffer(pairs.size());
  for (std::size_t width = 1; width < pairs.size(); width *= 2) {
    for (std::size_t left = 0; left < pairs.size(); left += 2 * width) {
      const std::size_t middle = std::min(left + width, pairs.size());
      const std::size_t right = std::min(left + 2 * width, pairs.size());
      std::size_t i = left, j = middle, out = left;
      // Moved, not copied: a copy would count two references up and down on every move.
      while (i < middle && j < right) {
        OCLBudgetVisit();
        buffer[out++] = std::move(GelloKeyBefore(pairs[j], pairs[i]) ? pairs[j++] : pairs[i++]);
      }
      while (i < middle) buffer[out++] = std::move(pairs[i++]);
      while (j < right) buffer[out++] = std::move(pairs[j++]);
    }
    pairs.swap(buffer);
  }
}

}  // namespace

void T_SORTEDBY::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, collection_class)) return;
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  std::vector<TKeyPair> pairs;
  pairs.reserve(static_cast<std::size_t>(std::max(collection->GetCount(), 0)));
  std::int32_t order = 0;
  TRef<IOCLAny> failed;
  const TFastOuterBinding outer(vm, fast_outer.get());
  ForEachGelloElement(vm, collection, fast_iterator_expr != nullptr, [&](const TRef<IOCLAny>& element) {
    TRef<IOCLAny> key = fast_iterator_expr
                            ? fast_iterator_expr->Execute(element)
                            : GelloThunkBody(vm, thunk_address, iterator_offset, element);
    // A key the run could not compute has no place in the order: no answer.
    if (OCLValueFailed(key)) {
      failed = std::move(key);
      return false;
    }
    pairs.push_back(TKeyPair{element, key, order++});
    return true;
  });
  if (failed) {
    vm.Settop(FailedGelloCollection(collection_class, failed.get()));
    return;
  }
  try {
    SortGelloKeyPairs(pairs);
  } catch (const EGelloVMFatalException&) {
    throw;
  } catch (const Exception& e) {
    // Keys without an order make the whole sort undefined, never a partly sorted result.
    TRef<IOCLAny> undefined = UndefinedGelloCollection(collection_class, e.Message(), OCLLimitRaised(e));
    vm.Settop(undefined);
    vm.ReportException(undefined);
    return;
  }
  TRef<IOCLCollection> result = NewGelloResultCollection(OCLClass, collection_class);
  vm.CountElements(static_cast<std::int64_t>(pairs.size()));
  for (const TKeyPair& pair : pairs) result->Add(pair.value);
  result->SetSorted(true);
  vm.Settop(GelloResultAs(result, collection_class));
}

// ----------------------------------------------------------------------------------------------
// The optimised select and collect

T_SELECT_OPTIMIZE::T_SELECT_OPTIMIZE(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                                     TRef<IRTTIClass> collectionClass, TRef<IRTTIValue> iteratorExpr,
                                     std::unique_ptr<TFastExpr> fastIteratorExpr)
    : T_SELECT(thunkAddress, iteratorOffset, std::move(collectionClass), std::move(fastIteratorExpr)),
      iterator_expr(std::move(iteratorExpr)) {
  BuildLazyPath(iterator_expr, lazy_path, &match);
}

std::string T_SELECT_OPTIMIZE::emit() const {
  return WithFastExpr("SELECT_OPTIMIZE " + std::to_string(thunk_address) + " " +
                          PrintIteratorExpr(iterator_expr),
                      fast_iterator_expr);
}

void T_SELECT_OPTIMIZE::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, collection_class)) return;
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  TRef<IOCLCollection> answer;
  if (TRef<IRTTILazyLoader> loader = collection->GetLazyLoader())
    answer = GelloCollectionOrRaise(TRef<IInterface>(
        loader->SelectByPath(lazy_path, match, collection_class).get()));
  else
    answer = collection->optimized_select(iterator_expr, iterator_offset);
  if (answer)
    vm.Settop(TRef<IOCLAny>(answer.get()));
  else
    SelectOrAnswer(vm, collection);
}

T_COLLECT_OPTIMIZE::T_COLLECT_OPTIMIZE(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                                       TRef<IRTTIClass> collectionClass, TRef<IRTTIClass> resultClass,
                                       TRef<IRTTIValue> iteratorExpr,
                                       std::unique_ptr<TFastExpr> fastIteratorExpr)
    : T_COLLECT(thunkAddress, iteratorOffset, std::move(collectionClass), std::move(resultClass),
                std::move(fastIteratorExpr)),
      iterator_expr(std::move(iteratorExpr)) {
  BuildLazyPath(iterator_expr, lazy_path, nullptr);
}

std::string T_COLLECT_OPTIMIZE::emit() const {
  return WithFastExpr("COLLECT_OPTIMIZE " + std::to_string(thunk_address) + " " +
                          PrintIteratorExpr(iterator_expr),
                      fast_iterator_expr);
}

void T_COLLECT_OPTIMIZE::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, result_class)) return;
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  TRef<IOCLCollection> answer;
  if (TRef<IRTTILazyLoader> loader = collection->GetLazyLoader())
    answer = GelloCollectionOrRaise(
        TRef<IInterface>(loader->CollectByPath(lazy_path, result_class).get()));
  else
    answer = collection->optimized_collect(iterator_expr, result_class, iterator_offset);
  if (answer)
    vm.Settop(TRef<IOCLAny>(answer.get()));
  else
    CollectOrAnswer(vm, collection);
}

// ----------------------------------------------------------------------------------------------
// flatten

namespace {

// Adds the non-null elements of `source` to `target`, descending into nested collections (a
// collection met again inside itself is passed over); under the set rule (`taken` not null, the
// elements `target` holds) only elements `target` does not hold yet. False when the nesting goes
// deeper than the bound.
bool FlattenGelloInto(TGelloVM& vm, const TRef<IOCLCollection>& target,
                      const TRef<IOCLCollection>& source, TOCLMembership* taken, int depth) {
  if (depth > kGelloMaxFlattenDepth) return false;
  TOCLCollection* object = AsOCLCollection(source.get());
  TOCLVisitGuard guard(object ? static_cast<const void*>(object) : source.get());
  if (guard.Cycle()) return true;
  TRef<IFastIterator> walk = source->FastIterator();
  while (!walk->Advance()) {
    vm.Tick();
    TRef<IOCLAny> element = walk->CurrentElement();
    if (!element) continue;
    if (TRef<IOCLCollection> nested = Supports<IOCLCollection>(element)) {
      // An inner collection the run could not make has no elements to give.
      OCLRaiseIfFailed(element.get());
      if (!FlattenGelloInto(vm, target, nested, taken, depth + 1)) return false;
    } else if (!taken) {
      AddMadeElement(vm, target, element);
    } else if (!taken->Contains(element)) {
      AddMadeElement(vm, target, element);
      taken->Insert(element);
    }
  }
  return true;
}

}  // namespace

std::string T_FLATTEN::emit() const { return "FLATTEN"; }

void T_FLATTEN::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, ResultClass)) return;
  TRef<IOCLCollection> source = GelloCollectionOrRaise(vm.top());
  if (!source) return;
  TRef<IOCLCollection> result = NewGelloResultCollection(ImplementationOf(ResultClass), ResultClass);
  TRef<IRTTIClass> sourceType = source->GetInstanceType();
  const bool setRule = sourceType && sourceType->GetClassKind() == rtti_set;
  TOCLMembership taken;
  AnswerUnlessFailed(vm, ResultClass, [&] {
    if (!FlattenGelloInto(vm, result, source, setRule ? &taken : nullptr, 0)) {
      TRef<IOCLAny> undefined = UndefinedGelloCollection(ResultClass, kGelloFlattenTooDeep, true);
      vm.Settop(undefined);
      vm.ReportException(undefined);
      return;
    }
    vm.Settop(GelloResultAs(result, ResultClass));
  });
}

// ----------------------------------------------------------------------------------------------
// Conversions and the literal's elements

T_COLLECTION_CONVERSION::T_COLLECTION_CONVERSION(TRef<IRTTIClass> collectionClass)
    : collection_class(std::move(collectionClass)), OCLClass(ImplementationOf(collection_class)) {}

namespace {

// Every element of the source, unchanged and in order, into a new collection of the class.
TRef<IOCLAny> CopyGelloCollection(TGelloVM& vm, const TRef<IOCLCollection>& source,
                                  const TRTTIInstanceFactory* impl, const TRef<IRTTIClass>& aClass) {
  TRef<IOCLCollection> result = NewGelloResultCollection(impl, aClass);
  ForEachGelloElement(vm, source, true, [&](const TRef<IOCLAny>& element) {
    AddMadeElement(vm, result, element);
    return true;
  });
  return GelloResultAs(result, aClass);
}

}  // namespace

std::string T_AS_SET::emit() const { return "AS_SET "; }

void T_AS_SET::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, collection_class)) return;
  TRef<IOCLCollection> source = GelloCollectionOrRaise(vm.top());
  if (!source) return;
  // Each element is compared with those kept: an element the run could not compute leaves the
  // Set without an answer.
  AnswerUnlessFailed(vm, collection_class, [&] {
    TRef<IOCLCollection> result = NewGelloResultCollection(OCLClass, collection_class);
    // The source is only read: its elements are visited borrowed.
    if (!source->GetSorted()) {
      TOCLMembership taken;
      ForEachGelloElement(vm, source, true, [&](const TRef<IOCLAny>& element) {
        if (taken.Contains(element)) return true;
        AddMadeElement(vm, result, element);
        taken.Insert(element);
        return true;
      });
    } else {
      // Sorted: equal elements are neighbours, so one pass collapses each run.
      bool first = true;
      TRef<IOCLAny> last;
      ForEachGelloElement(vm, source, true, [&](const TRef<IOCLAny>& element) {
        OCLRaiseIfFailed(element.get());
        if (!first && (!last ? !element : OCLElementMatches(last, element))) return true;
        first = false;
        AddMadeElement(vm, result, element);
        last = element;
        return true;
      });
    }
    vm.Settop(GelloResultAs(result, collection_class));
  });
}

std::string T_AS_SEQUENCE::emit() const { return "AS_SEQUENCE"; }

void T_AS_SEQUENCE::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, collection_class)) return;
  TRef<IOCLCollection> source = GelloCollectionOrRaise(vm.top());
  if (!source) return;
  vm.Settop(CopyGelloCollection(vm, source, OCLClass, collection_class));
}

std::string T_AS_BAG::emit() const { return "AS_BAG"; }

void T_AS_BAG::execute(TGelloVM& vm) {
  if (LeftUndefined(vm, collection_class)) return;
  TRef<IOCLCollection> source = GelloCollectionOrRaise(vm.top());
  if (!source) return;
  vm.Settop(CopyGelloCollection(vm, source, OCLClass, collection_class));
}

std::string T_ADD_ELEMENT::emit() const { return "ADD_ELEMENT"; }

namespace {

// A literal a fault of the record left undefined (a bound it lacks) that meets a limit's failure
// (`failure`, its message; empty for none) becomes that failure: a limit is never lost to data
// the record lacks. True when the literal is undefined, so that nothing more is added to it.
bool LiteralLeftUndefined(TGelloVM& vm, const TRef<IOCLCollection>& collection, const std::string& failure) {
  if (!collection->unDefined()) return false;
  if (!failure.empty() && !OCLValueFailed(vm.top())) {
    TRef<IOCLAny> literal = UndefinedGelloCollection(collection->GetInstanceType(), failure, true);
    vm.Settop(literal);
    vm.ReportException(literal);
  }
  return true;
}

}  // namespace

void T_ADD_ELEMENT::execute(TGelloVM& vm) {
  TRef<IOCLAny> value = vm.Pop();
  // The builder puts the collection below the value; a null there has nothing to receive it.
  // An undefined collection (a failed range) stays undefined, without more elements.
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  if (LiteralLeftUndefined(vm, collection, OCLValueFailed(value) ? value->GetExceptionMessage() : std::string()))
    return;
  AddMadeElement(vm, collection, value);
}

std::string T_ADD_RANGE::emit() const { return "ADD_RANGE"; }

namespace {

// The failure of a range bound: its own message, else the null or type text; empty for a
// usable bound, whose value goes to `bound`.
std::string GelloRangeBoundFault(const TRef<IOCLAny>& value, std::int64_t& bound) {
  if (!value) return kGelloRangeBoundNull;
  if (value->unDefined()) {
    const std::string message = value->GetExceptionMessage();
    return message.empty() ? std::string(kGelloRangeBoundNull) : message;
  }
  TRef<IOCLInteger> integer = Supports<IOCLInteger>(value);
  if (!integer) return kGelloRangeBoundsNotInteger;
  bound = integer->GetasInt64();
  return std::string();
}

// The first element of `collection` a limit made undefined; null when none is.
TRef<IOCLAny> HeldFailedElement(const TRef<IOCLCollection>& collection) {
  const int count = collection->GetCount();
  for (int index = 0; index < count; ++index) {
    OCLBudgetVisit();
    TRef<IOCLAny> element = collection->GetItems(index);
    if (OCLValueFailed(element)) return element;
  }
  return nullptr;
}

}  // namespace

void T_ADD_RANGE::execute(TGelloVM& vm) {
  TRef<IOCLAny> high = vm.Pop();
  TRef<IOCLAny> low = vm.Pop();
  TRef<IOCLCollection> collection = GelloCollectionOrRaise(vm.top());
  if (!collection) return;
  // A bound a limit made undefined is the range's fault before any other.
  IOCLAny* failedBound = OCLValueFailed(low) ? low.get() : OCLValueFailed(high) ? high.get() : nullptr;
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::string fault = failedBound ? failedBound->GetExceptionMessage() : GelloRangeBoundFault(low, from);
  if (fault.empty()) fault = GelloRangeBoundFault(high, to);
  // The range limit, or a bound a limit made undefined: a failure; any other fault of a bound
  // (absent, undefined by the record) keeps its own meaning.
  bool failure = failedBound != nullptr;
  if (fault.empty() && to >= from &&
      static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from) >= GelloRangeLimit()) {
    fault = kGelloRangeTooLarge;
    failure = true;
  }
  if (LiteralLeftUndefined(vm, collection, failure ? fault : std::string())) return;
  // A literal already holding a failed element takes its failure, not the fault of a bound the
  // record lacks.
  if (!fault.empty() && !failure)
    if (TRef<IOCLAny> held = HeldFailedElement(collection)) {
      fault = held->GetExceptionMessage();
      failure = true;
    }
  if (!fault.empty()) {
    TRef<IOCLAny> undefined = UndefinedGelloCollection(collection->GetInstanceType(), fault, failure);
    vm.Settop(undefined);
    vm.ReportException(undefined);
    return;
  }
  if (to < from) return;
  vm.CountElements(to - from + 1);
  for (std::int64_t value = from;; ++value) {
    vm.Tick();
    collection->Add(OCLNewInteger(value));
    if (value == to) break;
  }
}

}  // namespace halyard
