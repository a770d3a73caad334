// What every collection shares: TOCLCollection over the in-memory item list (or external data a
// subclass produces through its own iterator), the snapshot iterator TFastIterator and the rule
// language's TOCLIterator, membership, counting, statistics, sorting, text forms and paths.
#pragma once

#include <string>

#include "ocl/IFastIteratorGen.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/IOCLIteratorGen.h"
#include "ocl/OCLRunBudget.h"
#include "ocl/ebOCLTuple.h"

namespace halyard {

class TOCLCollection;

inline constexpr const char* kOCLIndexOutOfRange = "collection index out of range (%d)";

// Walks a collection: the count is taken once, at creation, so later additions are not visited.
class TFastIterator : public TebInterfacedObject, public virtual IFastIterator {
 public:
  explicit TFastIterator(const TRef<IOCLCollection>& collection);
  TRef<IRTTIClassInstance> GetValue() override;
  bool at_end() override { return FIndex >= FCount; }
  void get_next() override { Advance(); }
  TRef<IOCLAny> CurrentElement() override { return FElement; }
  bool Advance() override;

 private:
  TRef<IOCLAny> FElement;
  TRef<IOCLCollection> FCollection;
  int FCount = 0;
  int FIndex = 0;
};

// The iterator a rule holds: sees the collection's current count at every step.
class TOCLIterator : public TOCLAny, public virtual IOCLIterator {
 public:
  static const TOCLFactory& Factory();
  TOCLIterator() = default;
  explicit TOCLIterator(const TRef<TOCLCollection>& collection) : FTheCollection(collection) {}

  bool at_end() override;
  TRef<IOCLAny> get_element() override;
  TRef<IOCLAny> NextElement() override;
  // Answers at_end; otherwise `element` is the current element and the position advances.
  bool get_next_element(TRef<IOCLAny>& element);
  TRef<IOCLBoolean> is_stable() override;
  void next_position() override;
  void replace_element(const TRef<IOCLAny>&) override {}
  void reset() override { FIndex = 0; }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;

 private:
  int FIndex = 0;
  TRef<TOCLCollection> FTheCollection;
};

class TOCLCollection : public TOCLMemInstance,
                       public virtual IOCLCollection,
                       public virtual IRTTICollectionInstance {
 public:
  static const TOCLFactory& Factory();
  TOCLCollection() = default;
  explicit TOCLCollection(const TRef<IRTTIClass>& instanceType, bool inMemory = true)
      : TOCLMemInstance(instanceType, inMemory) {}

  // A new, empty, in-memory collection of the receiver's kind and class.
  virtual TRef<TOCLCollection> NewEmpty();
  // This collection through its own interface.
  TRef<IOCLCollection> AsCollection() { return TRef<IOCLCollection>(this); }

  // Storage and iteration.
  void Add(const TRef<IOCLAny>& value) override;
  void Add(const TRef<IRTTIClassInstance>& value) override;
  void Clear() override;
  void Delete(std::int32_t index) override;
  void Remove(const TRef<IOCLAny>& anElement) override;
  int GetCount() override;
  TRef<IOCLAny> GetItems(int index) override;
  // The held items when they are every element (in memory, no lazy loader), else null: what
  // GetItems answers, for a class that does not serve its items otherwise.
  const TOCLGrowableInterfaceList* HeldItemsIfAll() {
    return inMemory() && !GetLazyLoader() ? Items() : nullptr;
  }
  // Whether a class below the plain collections serves its elements as they do: its count,
  // items and iterator are theirs (OCLItemsInPlace). False unless a class says so.
  virtual bool ServesHeldItems() const { return false; }
  void SetCount(int value) override;
  void SetItems(int index, const TRef<IOCLAny>& value) override;
  TRef<IFastIterator> FastIterator() override;
  TRef<IOCLIterator> Iterator(const TRef<IOCLBoolean>& stable) override;
  TRef<IRTTIIterator> Iterator() override;
  TRef<IRTTIClassInstance> CreateElement() override;
  TRef<IRTTIClassInstance> GetElements(int index) override;
  void SetElements(int index, const TRef<IRTTIClassInstance>& value) override;
  bool GetSorted() override { return FSorted; }
  void SetSorted(bool value) override { FSorted = value; }

  // Membership and counting.
  bool Exists(const TRef<IOCLAny>& o) override;
  TRef<IOCLBoolean> excludes(const TRef<IOCLAny>& o) override;
  TRef<IOCLBoolean> excludesAll(const TRef<IOCLCollection>& c) override;
  TRef<IOCLBoolean> includes(const TRef<IOCLAny>& o) override;
  TRef<IOCLBoolean> includesAll(const TRef<IOCLCollection>& c) override;
  TRef<IOCLBoolean> isEmpty() override;
  TRef<IOCLBoolean> notEmpty() override;
  TRef<IOCLInteger> size() override;
  TRef<IOCLInteger> _count_(const TRef<IOCLAny>& o) override;

  // Statistics and sorting.
  TRef<IOCLReal> sum() override;
  TRef<IOCLReal> average() override;
  TRef<IOCLReal> variance() override;
  TRef<IOCLReal> stdev() override;
  // What sum and average make of their elements, for a caller that reads the values itself: an
  // element's value joins `values` when it is a defined Real or Integer (an element without a
  // value is a missing measurement, not a zero); the sum (of Integers when `integers`) and the
  // mean of the values read from `count` elements, raising as sum and average do.
  static void AddStatisticValue(IOCLAny* item, std::vector<double>& values);
  static TRef<IOCLReal> SumOfValues(const std::vector<double>& values, bool integers);
  static TRef<IOCLReal> AverageOfValues(int count, const std::vector<double>& values);
  TRef<IOCLSequence> sort() override;
  void InternalSort() override;

  // Equality.
  bool isEqual(const TRef<IOCLAny>& other) override;
  TRef<IOCLBoolean> _EQ_(const TRef<IOCLCollection>& o) override;
  TRef<IOCLBoolean> _NE_(const TRef<IOCLCollection>& o) override;
  using TOCLAny::_EQ_;
  using TOCLAny::_NE_;

  // Hooks of the rule machine.
  TRef<IOCLBoolean> _COLLECTOP_exists(const TRef<IOCLBoolean>& e) override;
  TRef<IOCLBoolean> _COLLECTOP_forAll(const TRef<IOCLBoolean>& e) override;
  TRef<IOCLSequence> _COLLECTOP_sortedBy(const TRef<IOCLAny>& e) override;
  TRef<IOCLBag> _COLLECTOP_asBag() override;
  TRef<IOCLSequence> _COLLECTOP_asSequence() override;
  TRef<IOCLSet> _COLLECTOP_asSet() override;
  void iterate(const TRef<IOCLAny>& element, const TRef<IOCLAny>& accumulator,
               std::int32_t thunk_addr, const TRef<IRTTIClassInstance>& vm) override;
  // A collection of its own form (a database's rows) may answer the operation at once; the
  // iteration variable is the one at `iterator_address`. Null: iterate element by element.
  TRef<IOCLCollection> optimized_collect(const TRef<IRTTIValue>& iterator_expr,
                                         const TRef<IRTTIClass>& result_class,
                                         std::int32_t iterator_address) override;
  TRef<IOCLCollection> optimized_select(const TRef<IRTTIValue>& iterator_expr,
                                        std::int32_t iterator_address) override;
  // Flattens `source` into `acc`: nested collections at any depth, null elements skipped, and
  // with `isSet` an element only when `acc` does not hold it yet.
  static void _flatten(const TRef<IOCLCollection>& acc, const TRef<IOCLCollection>& source, bool isSet);

  // Text forms and paths.
  std::string GetasString() override;
  std::string GetasLiteral() override;
  std::string impliedLiteral(const TRef<IRTTIClass>& explicitType) override;
  void DebugOutput(TStringList& sl) override;
  void SetasString(const std::string& value) override;
  TRef<IRTTIClassInstance> Lookup(const std::string& path) override;
  void LookupStore(const std::string& path, const TRef<IRTTIClassInstance>& newInstance) override;
  void Accept(const TRef<IRTTIVisitor>& visitor) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
  // The element class (of the value's class).
  TRef<IRTTIClass> ElementType();
  // Calls `visit` with each element in order along FastIterator, each a visit of the run's
  // budget; `visit` answers false to stop.
  template <class F>
  void Walk(F visit) {
    TRef<IFastIterator> walk = FastIterator();
    while (!walk->Advance()) {
      OCLBudgetVisit();
      if (!visit(walk->CurrentElement())) return;
    }
  }
  // "Bag{1,2,...}": at most 21 elements, then "...".
  std::string KindText(const char* opening);
  // Moves the lazy loader's elements into the held items, in front, and detaches the loader.
  void Materialize();

 private:
  // The values of Real or Integer elements; `count` counts every element. Raises when the
  // element type is neither.
  std::vector<double> StatisticValues(int& count, bool& integers);
  bool FSorted = false;
};

// Element equality: a null element equals nothing; raises EOCLFailedOperand when the element or
// the probe is a failed value (OCLValueFailed), whose equality has no answer.
bool OCLElementMatches(const TRef<IOCLAny>& element, const TRef<IOCLAny>& probe);
// The object behind a collection reference, or null.
TOCLCollection* AsOCLCollection(IInterface* value);

}  // namespace halyard
