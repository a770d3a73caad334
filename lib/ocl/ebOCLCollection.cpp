// The collection base, its iterators and the operations every kind shares.
#include "ocl/ebOCLCollection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "ocl/IOCLBagGen.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLRealGen.h"
#include "ocl/IOCLSequenceGen.h"
#include "ocl/IOCLSetGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/OCLMembership.h"
#include "ocl/OCLRunBudget.h"
#include "ocl/OCLValueWalk.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"

namespace halyard {

namespace {

constexpr const char* kUntyped = "comparison of untyped collections is undefined.";
constexpr const char* kNotNumeric = "collection element type must be Real or Integer";
constexpr const char* kSumOverflow = "integer overflow in sum()";
constexpr const char* kEmptyAverage = "can't get average of empty collection";
constexpr const char* kEmptyVariance = "can't get variance of empty collection";
constexpr const char* kOverrideFast = "%s must override FastIterator method for external data.";
constexpr const char* kOverrideIterator = "%s must override Iterator method for external data.";
constexpr const char* kPlaceholder = "placeholder only - not implemented.";
constexpr const char* kCollectionNoSetter = "no asString setter defined for class=%s";
constexpr const char* kNoElementImplementation = "Internal error: Unable to determine class instance implementation type (%s)";

TRef<IOCLAny> ValueOf(IInterface* value) { return TRef<IOCLAny>(InterfaceCast<IOCLAny>(value)); }

// Whether a comes before b: null first, then the elements' own order. Each comparison is a visit
// of the run's budget, so a sort stays within the run's clock whatever order its input has
// (equal elements exchange at every step without moving a scan far).
bool Before(const TRef<IOCLAny>& a, const TRef<IOCLAny>& b) {
  // Both null branches keep the order strict: a null comes before a value, but two nulls answer
  // false, as an element does against itself. The scans in QuickSort stop on such a false, so a
  // run of equal elements can't carry them past the end of the range.
  OCLBudgetVisit();
  if (!a) return static_cast<bool>(b);
  if (!b) return false;
  return a->_LessThan(b);
}

// Positions l .. r of `c` sorted by the partition exchange of the collection's sort: the pivot
// is the element in the middle, read once per partition; the smaller part is sorted by a call
// and the larger by the loop, so the calls nest at most log2(n) deep. Each exchange is a visit of
// the budget; it swaps two elements whole, so a sort the budget stops keeps every element.
void QuickSort(TOCLCollection& c, int l, int r) {
  // Example with 3, 1, 2 over positions 0 to 2: the pivot is 1, the first exchange gives 1, 3, 2
  // and leaves i = 1, j = 0. The left part is a single element, so the loop goes on with l = 1,
  // exchanges 3 and 2 and ends with 1, 2, 3. Equal elements may change places, so the sort is not
  // stable.
  while (l < r) {
    int i = l;
    int j = r;
    // The pivot is kept by a counted reference, not by its position, because the exchanges below
    // may move it elsewhere in the range.
    const TRef<IOCLAny> pivot = c.GetItems(l + (r - l) / 2);
    do {
      while (Before(c.GetItems(i), pivot)) ++i;
      while (Before(pivot, c.GetItems(j))) --j;
      // When i equals j the element is exchanged with itself, which is harmless but still moves
      // both positions on; with a strict test the loop would stand still on that element.
      if (i <= j) {
        OCLBudgetVisit();
        TRef<IOCLAny> swap = c.GetItems(i);
        c.SetItems(i, c.GetItems(j));
        c.SetItems(j, std::move(swap));
        ++i;
        --j;
      }
    } while (i <= j);
    // l .. j and i .. r remain.
    if (j - l < r - i) {
      if (l < j) QuickSort(c, l, j);
      l = i;
    } else {
      if (i < r) QuickSort(c, i, r);
      r = j;
    }
  }
}

// Reads a leading "[digits]" and an optional "." after it; answers false for a path without one.
// A position past the largest allowed raises.
bool ReadIndexStep(const std::string& path, int& position, std::string& rest) {
  // "[12].name" gives position 12 and rest "name"; "[3]" gives position 3 and an empty rest, which
  // tells the callers that the element itself is meant. Without digits the position is 0.
  if (path.empty() || path[0] != '[') return false;
  std::size_t at = 1;
  std::int64_t value = 0;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  while (at < path.size() && path[at] >= '0' && path[at] <= '9') {
    int digit = path[at] - '0';
    // The value sticks at the largest 64-bit number instead of overflowing: the test is made
    // before the multiplication, and once reached, the maximum passes the test again for any
    // further digit. A very long number is therefore still seen as too large by the limit check
    // below.
    value = value > (kMost - digit) / 10 ? kMost : value * 10 + digit;
    ++at;
  }
  // This has to come before the conversion to int further down, which could otherwise turn a large
  // number into some other position.
  if (value > kOCLMaxCollectionIndex) throw EOCLException(kOCLIndexOutOfRange, {value});
  if (at < path.size() && path[at] == ']') ++at;
  if (at < path.size() && path[at] == '.') ++at;
  position = static_cast<int>(value);
  rest = path.substr(at);
  return true;
}

}  // namespace

bool OCLElementMatches(const TRef<IOCLAny>& element, const TRef<IOCLAny>& probe) {
  // A null element answers false even for a null probe, so Exists never finds null, _count_ of
  // null is 0 and Remove of null takes nothing out. The test also guards the isEqual call, which
  // is made on the element.
  if (!element) return false;
  // Whether a failed value equals another has no answer.
  OCLRaiseIfFailed(element.get());
  OCLRaiseIfFailed(probe.get());
  return element->isEqual(probe);
}

TOCLCollection* AsOCLCollection(IInterface* value) { return InterfaceCast<TOCLCollection>(value); }

// ----------------------------------------------------------------------------------------------
// Iterators

TFastIterator::TFastIterator(const TRef<IOCLCollection>& collection)
    : FCollection(collection), FCount(collection ? collection->GetCount() : 0) {}

TRef<IRTTIClassInstance> TFastIterator::GetValue() {
  return TRef<IRTTIClassInstance>(FElement.get());
}

// Answers true at the end, not on success, so loops read while (!walk->Advance()). A new iterator
// stands before the first element and needs one call before CurrentElement has anything to give.
// at_end already answers true while the last element is current, so a loop that tests it before
// using the element would lose that one.
bool TFastIterator::Advance() {
  if (FIndex < FCount) {
    FElement = FCollection->GetItems(FIndex++);
    return false;
  }
  // The element is dropped at the end, so a finished iterator no longer keeps the last one alive
  // and CurrentElement answers null.
  FElement = nullptr;
  return true;
}

const TOCLFactory& TOCLIterator::Factory() {
  return OCLFactoryOf<TOCLIterator>("TOCLIterator", &IOCLIteratorDesc);
}

TRef<IRTTIClass> TOCLIterator::DoGetInstanceType() {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->SystemClasses.Iterator : nullptr;
}

// The count is asked for again at each call, so elements added during the iteration are still
// reached. An iterator without a collection is at its end from the start.
bool TOCLIterator::at_end() { return !FTheCollection || FIndex >= FTheCollection->GetCount(); }

TRef<IOCLAny> TOCLIterator::get_element() { return at_end() ? nullptr : FTheCollection->GetItems(FIndex); }

bool TOCLIterator::get_next_element(TRef<IOCLAny>& element) {
  // The answer is taken before the position moves. Computed afterwards, it would report the end
  // together with the last element, and a caller would skip that element.
  bool end = at_end();
  element = end ? nullptr : get_element();
  if (!end) ++FIndex;
  return end;
}

// Null stands both for the end and for a null element in the collection; a caller that must tell
// them apart asks at_end first.
TRef<IOCLAny> TOCLIterator::NextElement() {
  TRef<IOCLAny> element;
  get_next_element(element);
  return element;
}

TRef<IOCLBoolean> TOCLIterator::is_stable() { return OCLBooleanTrue(); }

void TOCLIterator::next_position() {
  // The position never moves past the count here. After three elements it rests at 3, and a fourth
  // one added then becomes the current element.
  if (!at_end()) ++FIndex;
}

// ----------------------------------------------------------------------------------------------
// Storage

const TOCLFactory& TOCLCollection::Factory() {
  return OCLFactoryOf<TOCLCollection>("TOCLCollection", &IOCLCollectionDesc);
}

// Passes on the held class as it is, possibly null; DoGetInstanceType then finds the registry's
// class when it is asked for.
TRef<TOCLCollection> TOCLCollection::NewEmpty() { return MakeRef<TOCLCollection>(FInstanceType); }

TRef<IRTTIClass> TOCLCollection::DoGetInstanceType() {
  if (FInstanceType) return FInstanceType;
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->SystemClasses.Collection : nullptr;
}

TRef<IRTTIClass> TOCLCollection::ElementType() {
  TRef<IRTTIClass> type = GetInstanceType();
  return type ? type->GetElementType() : nullptr;
}

// Example: the loader gives a, b and the held items are x, y, z. The list grows to 5, x, y, z move
// to positions 2 to 4, and a, b go to 0 and 1. Without a loader nothing happens, so the methods
// that change items by position can call this each time.
void TOCLCollection::Materialize() {
  TRef<IRTTILazyLoader> loader = GetLazyLoader();
  if (!loader) return;
  int loaded = loader->GetElementCount();
  std::vector<TRef<IOCLAny>> elements;
  elements.reserve(static_cast<std::size_t>(loaded > 0 ? loaded : 0));
  // The loader's elements are read out before it is detached, since afterwards they can't be
  // reached through this collection. The qualified call goes to the base storage directly and
  // passes by the GetItems of this class and of its subclasses.
  for (int i = 0; i < loaded; ++i) elements.push_back(TOCLMemInstance::GetItems(i));
  AttachLoader(nullptr, false);
  SetinMemory(true);
  TOCLGrowableInterfaceList& items = *Items();
  int held = items.Count();
  items.SetCount(held + loaded);
  // Moves from the last item down because the old and new ranges can overlap: going upwards, x
  // written to position 2 would destroy z before z had been moved.
  for (int i = held - 1; i >= 0; --i) items.SetItems(i + loaded, items.GetItems(i));
  for (int i = 0; i < loaded; ++i) items.SetItems(i, elements[static_cast<std::size_t>(i)]);
}

void TOCLCollection::Add(const TRef<IOCLAny>& value) {
  // A collection with a loader may take additions without loading: the new element joins the held
  // items, which Materialize later places behind the loader's elements. Without a loader, a
  // collection of external data ignores the addition silently.
  if (GetLazyLoader()) SetinMemory(true);
  if (!inMemory()) return;
  Items()->Add(value);
  // Nothing checks where the new element belongs in the order, so the sorted mark is dropped.
  FSorted = false;
}

void TOCLCollection::Add(const TRef<IRTTIClassInstance>& value) { Add(ValueOf(value.get())); }

void TOCLCollection::Clear() {
  if (inMemory()) Items()->Clear();
  FSorted = false;
}

void TOCLCollection::Delete(std::int32_t index) {
  if (!inMemory()) return;
  Materialize();
  // The index counts from 1, unlike GetItems and SetItems, so Delete(1) removes the first element.
  // Materialize comes first so that the loader's elements are counted too: with two of them in
  // front, Delete(3) removes the first element that was added.
  Items()->Delete(index - 1);
  FSorted = false;
}

void TOCLCollection::Remove(const TRef<IOCLAny>& anElement) {
  if (!inMemory()) return;
  Materialize();
  TOCLGrowableInterfaceList& items = *Items();
  for (int i = 0; i < items.Count(); ++i) {
    // Stops at the first match; further equal elements stay. A failed element met before a match
    // raises and leaves the items as they are.
    if (OCLElementMatches(items.GetItems(i), anElement)) {
      items.Delete(i);
      FSorted = false;
      return;
    }
  }
}

int TOCLCollection::GetCount() {
  // For external data the count is a complete walk, and so are size, isEmpty and notEmpty, which
  // rest on it.
  if (inMemory()) return TOCLMemInstance::GetCount();
  int count = 0;
  TRef<IFastIterator> walk = FastIterator();
  while (!walk->Advance()) ++count;
  return count;
}

TRef<IOCLAny> TOCLCollection::GetItems(int index) {
  if (inMemory()) return TOCLMemInstance::GetItems(index);
  if (index < 0) return nullptr;
  // Each call starts a new walk and advances index + 1 times, so reading external data by position
  // in a loop takes quadratic time; Walk visits each element once. A negative index or one past
  // the end gives null.
  TRef<IFastIterator> walk = FastIterator();
  for (int i = 0; i <= index; ++i) {
    if (walk->Advance()) return nullptr;
  }
  return walk->CurrentElement();
}

void TOCLCollection::SetCount(int value) {
  if (!inMemory()) return;
  Materialize();
  TOCLMemInstance::SetCount(value);
}

void TOCLCollection::SetItems(int index, const TRef<IOCLAny>& value) {
  if (!inMemory()) return;
  Materialize();
  // The sorted mark is left alone here. QuickSort exchanges elements through this method, and sort
  // has already set the mark by then.
  TOCLMemInstance::SetItems(index, value);
}

TRef<IFastIterator> TOCLCollection::FastIterator() {
  // There is no fallback for external data: TFastIterator reads through GetCount and GetItems, and
  // for such data those two call FastIterator again, which would recurse without end. A subclass
  // with its own data therefore has to supply the iterator.
  if (!inMemory()) throw EOCLException(kOverrideFast, {ClassNameOf(typeid(*this))});
  return TRef<IFastIterator>(MakeRef<TFastIterator>(AsCollection()).get());
}

TRef<IOCLIterator> TOCLCollection::Iterator(const TRef<IOCLBoolean>&) {
  if (!inMemory()) throw EOCLException(kOverrideIterator, {ClassNameOf(typeid(*this))});
  return TRef<IOCLIterator>(MakeRef<TOCLIterator>(TRef<TOCLCollection>(this)).get());
}

TRef<IRTTIIterator> TOCLCollection::Iterator() {
  TRef<IRTTILazyLoader> loader = GetLazyLoader();
  // While nothing is held besides the loader's elements, the loader iterates by itself and the
  // elements need not be brought in here. Once items have been added, the walk goes by position
  // instead, so that they are visited as well.
  if (loader && inMemory() && Items()->Count() == 0) return loader->LoadIterator(ElementType());
  return TRef<IRTTIIterator>(FastIterator().get());
}

TRef<IRTTIClassInstance> TOCLCollection::CreateElement() {
  TRef<IRTTIClassInstance> element = TOCLAny::CreateFromClass(ElementType());
  Add(ValueOf(element.get()));
  return element;
}

TRef<IRTTIClassInstance> TOCLCollection::GetElements(int index) {
  return TRef<IRTTIClassInstance>(GetItems(index).get());
}

void TOCLCollection::SetElements(int index, const TRef<IRTTIClassInstance>& value) {
  SetItems(index, ValueOf(value.get()));
}

// ----------------------------------------------------------------------------------------------
// Membership and counting

bool TOCLCollection::Exists(const TRef<IOCLAny>& o) {
  // Held items are read by position. External data goes through one walk instead, because GetItems
  // would start over for each element. Both paths stop at the first match.
  if (inMemory()) {
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
      OCLBudgetVisit();
      if (OCLElementMatches(GetItems(i), o)) return true;
    }
    return false;
  }
  bool found = false;
  Walk([&](const TRef<IOCLAny>& element) {
    found = OCLElementMatches(element, o);
    return !found;
  });
  return found;
}

TRef<IOCLBoolean> TOCLCollection::includes(const TRef<IOCLAny>& o) {
  return TOCLBoolean::BooleanValue(Exists(o));
}

TRef<IOCLBoolean> TOCLCollection::excludes(const TRef<IOCLAny>& o) {
  return TOCLBoolean::BooleanValue(!Exists(o));
}

TRef<IOCLBoolean> TOCLCollection::includesAll(const TRef<IOCLCollection>& c) {
  bool all = true;
  if (TOCLCollection* other = AsOCLCollection(c.get())) {
    // The lookup over the receiver is built once and asked for each element of the other
    // collection.
    const TOCLMembership mine(static_cast<IOCLCollection*>(this));
    // The assignment is intended: the same answer is kept as the result and tells Walk whether to
    // go on. With 1, 2, 3 here and 2, 5, 1 in c, the walk stops at 5 with false. An empty c, or a
    // null one, leaves the result true.
    other->Walk([&](const TRef<IOCLAny>& element) { return all = mine.Contains(element); });
  }
  return TOCLBoolean::BooleanValue(all);
}

TRef<IOCLBoolean> TOCLCollection::excludesAll(const TRef<IOCLCollection>& c) {
  // Starts as true, so an empty or null c is excluded as well as included: both operations then
  // answer true.
  bool none = true;
  if (TOCLCollection* other = AsOCLCollection(c.get())) {
    const TOCLMembership mine(static_cast<IOCLCollection*>(this));
    other->Walk([&](const TRef<IOCLAny>& element) { return none = !mine.Contains(element); });
  }
  return TOCLBoolean::BooleanValue(none);
}

TRef<IOCLBoolean> TOCLCollection::isEmpty() { return TOCLBoolean::BooleanValue(GetCount() == 0); }
TRef<IOCLBoolean> TOCLCollection::notEmpty() { return TOCLBoolean::BooleanValue(GetCount() != 0); }
TRef<IOCLInteger> TOCLCollection::size() { return OCLNewInteger(GetCount()); }

TRef<IOCLInteger> TOCLCollection::_count_(const TRef<IOCLAny>& o) {
  std::int64_t count = 0;
  Walk([&](const TRef<IOCLAny>& element) {
    if (OCLElementMatches(element, o)) ++count;
    // Always goes on, since each match counts: for 1, 2, 1 the count of 1 is 2.
    return true;
  });
  return OCLNewInteger(count);
}

// ----------------------------------------------------------------------------------------------
// Statistics

std::vector<double> TOCLCollection::StatisticValues(int& count, bool& integers) {
  TRef<IRTTIClass> element = ElementType();
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  TRef<IRTTIClass> real = registry ? registry->SystemClasses.Real : nullptr;
  TRef<IRTTIClass> integer = registry ? registry->SystemClasses.Integer : nullptr;
  // Decided by the declared element type before any element is read, so a collection of another
  // type raises this even when it is empty.
  if (!element || !real || !element->IsClass(real)) throw EOCLException(kNotNumeric);
  // Also taken from the declared type, not from the values: a collection of Real that happens to
  // hold whole numbers is summed as Real.
  integers = element->IsClass(integer);
  std::vector<double> values;
  count = 0;
  auto take = [&](IOCLAny* item) {
    // Counts elements with and without a value. For 4, an undefined one and 6, count is 3 and
    // values holds 4 and 6; average and variance need both numbers to tell an empty collection
    // from one without enough values.
    ++count;
    AddStatisticValue(item, values);
  };
  // Items all held: read in place, without a counted reference per element, over the count
  // taken at the start as the walk does.
  if (OCLItemsInPlace(this)) {
    const int total = GetCount();
    values.reserve(static_cast<std::size_t>(std::max(total, 0)));
    for (int index = 0; index < total; ++index) {
      // The list is fetched and its size checked anew at each step, because the loop reads it
      // directly by position. If it shrinks, or stops being the whole collection, the loop ends
      // with the values read so far.
      const TOCLGrowableInterfaceList* items = HeldItemsIfAll();
      if (!items || index >= items->Count()) break;
      OCLBudgetVisit();
      take(items->GetItems(index));
    }
    return values;
  }
  Walk([&](const TRef<IOCLAny>& item) {
    take(item.get());
    return true;
  });
  return values;
}

void TOCLCollection::AddStatisticValue(IOCLAny* item, std::vector<double>& values) {
  // An element the run could not compute leaves the statistic without an answer; an absent one
  // (null, or without a value) is passed over.
  OCLRaiseIfFailed(item);
  // A plain Real or Integer is read without the interface query.
  if (item && (SameClass(typeid(*item), typeid(TOCLReal)) || SameClass(typeid(*item), typeid(TOCLInteger)))) {
    // The exact class test above is what makes this unchecked cast valid; a subclass goes through
    // the interface below, where its own overrides answer.
    auto* plain = static_cast<TOCLReal*>(item->GetasObject());
    if (!plain->unDefined()) values.push_back(plain->Value());
  } else if (auto* number = InterfaceCast<IOCLReal>(item); number && !number->unDefined()) {
    values.push_back(number->GetasExtended());
  }
}

TRef<IOCLReal> TOCLCollection::sum() {
  int count = 0;
  bool integers = false;
  // The flag is set by the walk: it is read only once the walk is done.
  const std::vector<double> values = StatisticValues(count, integers);
  return SumOfValues(values, integers);
}

TRef<IOCLReal> TOCLCollection::SumOfValues(const std::vector<double>& values, bool integers) {
  // 2^63: the first total outside the 64-bit range.
  constexpr double kLimit = 9223372036854775808.0;
  // No values at all give 0, unlike average, which has no answer then.
  double total = 0.0;
  for (double value : values) {
    total += value;
    if (integers) {
      total = std::trunc(total);
      // The range is open at the top because 2^63 does not fit a 64-bit integer while -2^63 does.
      // Written as a negation, the test also catches NaN. It has to pass before the conversion
      // below, which is undefined in C++ for a value out of range.
      if (!(total >= -kLimit && total < kLimit)) throw EOCLLimitException(kSumOverflow);
    }
  }
  if (integers) return TRef<IOCLReal>(OCLNewInteger(static_cast<std::int64_t>(total)).get());
  return OCLNewReal(total, -1);
}

namespace {

// An undefined Real: a statistic of a collection whose elements have too few values.
TRef<IOCLReal> UndefinedStatistic(const char* message) {
  TRef<IOCLReal> value = OCLNewReal(0, -1);
  if (auto* any = dynamic_cast<TOCLAny*>(value.get())) any->AddException(message);
  return value;
}

}  // namespace

TRef<IOCLReal> TOCLCollection::average() {
  int count = 0;
  bool integers = false;
  std::vector<double> values = StatisticValues(count, integers);
  return AverageOfValues(count, values);
}

TRef<IOCLReal> TOCLCollection::AverageOfValues(int count, const std::vector<double>& values) {
  // The order of the two tests matters: no elements raise, while elements that all lack a value
  // give an undefined Real. For 4, an undefined one and 6 the mean is 10 / 2 = 5, not 10 / 3.
  if (count == 0) throw EOCLException(kEmptyAverage);
  // The mean of the values there are; none at all gives no mean.
  if (values.empty()) return UndefinedStatistic(kEmptyAverage);
  double total = 0.0;
  for (double value : values) total += value;
  return OCLNewReal(total / static_cast<double>(values.size()), -1);
}

TRef<IOCLReal> TOCLCollection::variance() {
  int count = 0;
  bool integers = false;
  std::vector<double> values = StatisticValues(count, integers);
  if (count <= 1) throw EOCLException(kEmptyVariance);
  // Over the values there are (elements without one are skipped); fewer than two give none.
  const std::size_t n = values.size();
  if (n <= 1) return UndefinedStatistic(kEmptyVariance);
  // Two passes, without the cancellation of n*Q - S*S.
  double total = 0.0;
  for (double value : values) total += value;
  const double mean = total / static_cast<double>(n);
  double squares = 0.0;
  for (double value : values) squares += (value - mean) * (value - mean);
  // Divides by n - 1, the sample variance: 2, 4, 6 have the mean 4 and the squares 4 + 0 + 4 = 8,
  // so the result is 8 / 2 = 4 and stdev gives 2.
  return OCLNewReal(squares / static_cast<double>(n - 1), -1);
}

TRef<IOCLReal> TOCLCollection::stdev() {
  TRef<IOCLReal> spread = variance();
  // An undefined variance is handed on with its message; taking the root would turn its
  // placeholder 0 into a defined result.
  if (spread->unDefined()) return spread;
  return OCLNewReal(std::sqrt(spread->GetasExtended()), -1);
}

// ----------------------------------------------------------------------------------------------
// Sorting

TRef<IOCLSequence> TOCLCollection::sort() {
  // A sorted collection is a Sequence: a Sequence keeps its class, other kinds give Sequence(T).
  TRef<TOCLCollection> sorted;
  if (InterfaceCast<IOCLSequence>(static_cast<IOCLCollection*>(this))) {
    sorted = NewEmpty();
  } else {
    sorted = TRef<TOCLCollection>(MakeRef<TOCLSequence>().get());
  }
  Walk([&](const TRef<IOCLAny>& element) {
    // An element the run could not compute has no place in the order.
    OCLRaiseIfFailed(element.get());
    sorted->Add(element);
    return true;
  });
  // Set after the walk because Add clears the mark. The exchanges that follow don't touch it.
  sorted->SetSorted(true);
  int count = sorted->GetCount();
  if (count > 1) QuickSort(*sorted, 0, count - 1);
  return TRef<IOCLSequence>(InterfaceCast<IOCLSequence>(static_cast<IOCLCollection*>(sorted.get())));
}

void TOCLCollection::InternalSort() {
  int count = GetCount();
  if (count > 1) {
    Materialize();
    // All elements are checked before the first exchange, so a failed one raises while the order
    // is still unchanged.
    for (int i = 0; i < count; ++i) {
      OCLBudgetVisit();
      OCLRaiseIfFailed(GetItems(i).get());
    }
    QuickSort(*this, 0, count - 1);
  }
}

// ----------------------------------------------------------------------------------------------
// Equality and the rule machine's hooks

bool TOCLCollection::isEqual(const TRef<IOCLAny>&) { throw EOCLException(kUntyped); }

TRef<IOCLBoolean> TOCLCollection::_EQ_(const TRef<IOCLCollection>& o) {
  // The answer comes from the virtual isEqual, which raises in this class; a kind of collection
  // gets a working _EQ_ and _NE_ by overriding that one method.
  return TOCLBoolean::BooleanValue(isEqual(TRef<IOCLAny>(o.get())));
}

TRef<IOCLBoolean> TOCLCollection::_NE_(const TRef<IOCLCollection>& o) {
  return TOCLBoolean::BooleanValue(!isEqual(TRef<IOCLAny>(o.get())));
}

TRef<IOCLBoolean> TOCLCollection::_COLLECTOP_exists(const TRef<IOCLBoolean>&) {
  return TOCLBoolean::BooleanValue(false);
}

TRef<IOCLBoolean> TOCLCollection::_COLLECTOP_forAll(const TRef<IOCLBoolean>&) {
  return TOCLBoolean::BooleanValue(false);
}

TRef<IOCLSequence> TOCLCollection::_COLLECTOP_sortedBy(const TRef<IOCLAny>&) {
  return TRef<IOCLSequence>(MakeRef<TOCLSequence>(GetInstanceType()).get());
}

TRef<IOCLBag> TOCLCollection::_COLLECTOP_asBag() { return TRef<IOCLBag>(MakeRef<TOCLBag>().get()); }
TRef<IOCLSequence> TOCLCollection::_COLLECTOP_asSequence() {
  return TRef<IOCLSequence>(MakeRef<TOCLSequence>().get());
}
TRef<IOCLSet> TOCLCollection::_COLLECTOP_asSet() { return TRef<IOCLSet>(MakeRef<TOCLSet>().get()); }

void TOCLCollection::iterate(const TRef<IOCLAny>&, const TRef<IOCLAny>&, std::int32_t,
                             const TRef<IRTTIClassInstance>&) {
  throw EOCLException(kPlaceholder);
}

TRef<IOCLCollection> TOCLCollection::optimized_collect(const TRef<IRTTIValue>&, const TRef<IRTTIClass>&,
                                                      std::int32_t) {
  return nullptr;
}

TRef<IOCLCollection> TOCLCollection::optimized_select(const TRef<IRTTIValue>&, std::int32_t) {
  return nullptr;
}

void TOCLCollection::_flatten(const TRef<IOCLCollection>& acc, const TRef<IOCLCollection>& source, bool isSet) {
  TOCLCollection* from = AsOCLCollection(source.get());
  if (!acc || !from) return;
  // The collections being flattened, innermost last, each with its walk: a collection nested
  // without bound is flattened without a native frame per level.
  struct TLevel {
    std::unique_ptr<TOCLVisitGuard> guard;
    TRef<IFastIterator> walk;
    TRef<IOCLAny> held;
  };
  // Works as a stack, depth first: for 1, Bag{2, 3}, 4 the inner bag is entered when it is met,
  // gives 2 and 3, and is taken off again, after which the outer walk resumes at 4. The result
  // keeps the order 1, 2, 3, 4.
  std::vector<TLevel> levels;
  auto enter = [&](TOCLCollection& c, TRef<IOCLAny> held) {
    auto guard = std::make_unique<TOCLVisitGuard>(&c);
    // A collection that holds itself is flattened once.
    if (guard->Cycle()) return;
    TRef<IFastIterator> walk = c.FastIterator();
    // The level keeps a counted reference to its nested collection along with the walk. The guard
    // sits on the heap so that its address stays the same when the vector grows and moves its
    // levels.
    levels.push_back({std::move(guard), std::move(walk), std::move(held)});
  };
  enter(*from, nullptr);
  while (!levels.empty()) {
    // A copy of the reference, not a reference into the vector: enter below may add a level and
    // reallocate the storage, and pop_back destroys the level.
    TRef<IFastIterator> walk = levels.back().walk;
    if (walk->Advance()) {
      levels.pop_back();
      continue;
    }
    OCLBudgetVisit();
    TRef<IOCLAny> element = walk->CurrentElement();
    if (!element) continue;
    if (auto* nested = InterfaceCast<IOCLCollection>(element.get())) {
      // An inner collection the run could not make has no elements to give.
      OCLRaiseIfFailed(element.get());
      if (TOCLCollection* inner = AsOCLCollection(nested)) enter(*inner, element);
    } else if (!isSet || !acc->Exists(element)) {
      acc->Add(element);
    }
  }
}

// ----------------------------------------------------------------------------------------------
// Text forms and paths

std::string TOCLCollection::GetasString() { return "(Collection:" + ClassNameOf(typeid(*this)) + ")"; }

std::string TOCLCollection::KindText(const char* opening) {
  return OCLWalkText(*this, TOCLTextForm::Display, nullptr, opening);
}

std::string TOCLCollection::GetasLiteral() { return OCLWalkText(*this, TOCLTextForm::Literal); }

std::string TOCLCollection::impliedLiteral(const TRef<IRTTIClass>& explicitType) {
  return OCLWalkText(*this, TOCLTextForm::Implied, explicitType);
}

void TOCLCollection::DebugOutput(TStringList& sl) {
  TOCLVisitGuard guard(this);
  if (guard.Cycle()) return;
  int number = 0;
  Walk([&](const TRef<IOCLAny>& element) {
    // Numbers start at 1 here, whereas the positions in Lookup and LookupStore paths start at 0:
    // the line "[1] = ..." shows what the path "[0]" reaches.
    ++number;
    sl.Add("[" + std::to_string(number) + "] = " + (element ? element->GetasLiteral() : std::string("null")));
    return true;
  });
}

void TOCLCollection::SetasString(const std::string&) { throw EOCLException(kCollectionNoSetter, {ClassName()}); }

TRef<IRTTIClassInstance> TOCLCollection::Lookup(const std::string& path) {
  int position = 0;
  std::string rest;
  // A path that doesn't begin with an index belongs to the collection itself. With "[2].name" the
  // third element is fetched and asked for "name"; a position past the end or a null element gives
  // null instead of raising.
  if (!ReadIndexStep(path, position, rest)) return TOCLAny::Lookup(path);
  TRef<IOCLAny> element = position < GetCount() ? GetItems(position) : nullptr;
  if (!element) return nullptr;
  if (rest.empty()) return TRef<IRTTIClassInstance>(element.get());
  return element->Lookup(rest);
}

void TOCLCollection::LookupStore(const std::string& path, const TRef<IRTTIClassInstance>& newInstance) {
  int position = 0;
  std::string rest;
  if (!ReadIndexStep(path, position, rest)) {
    TOCLAny::LookupStore(path, newInstance);
    return;
  }
  if (rest.empty()) {
    // Storing past the end grows the collection: "[4]" on two elements makes the count 5 before
    // position 4 is set.
    if (position >= GetCount()) SetCount(position + 1);
    SetItems(position, ValueOf(newInstance.get()));
    return;
  }
  TRef<IOCLAny> element = position < GetCount() ? GetItems(position) : nullptr;
  if (!element) {
    TRef<IRTTIClass> elementType = ElementType();
    TRef<IRTTIClassInstance> made = elementType ? elementType->CreateInstance() : nullptr;
    element = ValueOf(made.get());
    // Raised before the collection is grown, so a failure to make the element leaves it unchanged.
    if (!element) throw EOCLException(kNoElementImplementation, {elementType ? elementType->GetName() : ClassName()});
    if (position >= GetCount()) SetCount(position + 1);
    // The new element is put in place before the rest of the path is followed, so the steps after
    // it work on an element the collection already has, and missing ones along a longer path are
    // made in the same way.
    SetItems(position, element);
  }
  element->LookupStore(rest, newInstance);
}

void TOCLCollection::Accept(const TRef<IRTTIVisitor>& visitor) {
  if (visitor) visitor->Visit(Self());
}

}  // namespace halyard
