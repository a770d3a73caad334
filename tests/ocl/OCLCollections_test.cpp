// Collections: the shared base (membership, statistics, sorting, text forms, paths, iterators,
// removal, lazily loaded elements) and the operations of Bags, Sequences and Sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "ocl/OCLExceptions.h"
#include "ocl/OCLMembership.h"
#include "ocl/OCLRunBudget.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"

namespace halyard {
namespace {

// Stands for a null element in the integer lists below, so -999 itself can't be used as a value
// there.
constexpr int kNull = -999;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class OCLCollections : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOCL();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

// Turns kNull into a null reference and any other number into an Integer, so one list such as {1,
// kNull, 2} can describe a collection with gaps.
TRef<IOCLAny> V(int v) { return v == kNull ? nullptr : TRef<IOCLAny>(OCLNewInteger(v).get()); }
TRef<IOCLAny> Str(const std::string& v) { return TRef<IOCLAny>(OCLNewString(v).get()); }
TRef<IOCLInteger> I(int v) { return OCLNewInteger(v); }

// Adds to the collection it is given and returns that same object. Keeping K as the concrete class
// lets tests call members that the interfaces may not offer, such as InternalSort.
template <class K>
TRef<K> Fill(TRef<K> c, std::initializer_list<int> values) {
  for (int v : values) c->Add(V(v));
  return c;
}
TRef<TOCLBag> Bag(std::initializer_list<int> v) { return Fill(MakeRef<TOCLBag>(), v); }
TRef<TOCLSet> Set(std::initializer_list<int> v) { return Fill(MakeRef<TOCLSet>(), v); }
TRef<TOCLSequence> Seq(std::initializer_list<int> v) { return Fill(MakeRef<TOCLSequence>(), v); }
TRef<TSequence_Integer_> Ints(std::initializer_list<int> v) { return Fill(MakeRef<TSequence_Integer_>(), v); }

// Makes one String element for each character: "abc" gives Sequence{'a','b','c'}.
TRef<TOCLSequence> Letters(const std::string& letters) {
  auto c = MakeRef<TOCLSequence>();
  for (char ch : letters) c->Add(Str(std::string(1, ch)));
  return c;
}

// Gives "nil" for a null result, and also for an object that is not an IOCLAny. This differs from
// "null", which is how a null element shows inside a collection's literal.
std::string Lit(const TRef<IInterface>& value) {
  auto* any = InterfaceCast<IOCLAny>(value.get());
  return any ? any->GetasLiteral() : std::string("nil");
}

// Returns the message of an EOCLException, or "no exception" when f ends normally, so a missing
// failure shows up as a plain text difference. Exceptions of other types pass through and fail the
// test.
template <class F>
std::string Raised(F f) {
  try {
    f();
  } catch (const EOCLException& e) {
    return e.Message();
  }
  return "no exception";
}

// A loader of `count` Integer elements 100, 101, ...
class TElementLoader : public TebInterfacedObject, public virtual IRTTILazyLoader {
 public:
  // GetElementCount and LoadElement are the two members that supply data; the others return null
  // or do nothing. The elements start at 100 so that they can't be mistaken for the small numbers
  // held by the collections themselves.
  explicit TElementLoader(int count) : FCount(count) {}
  TRef<IInterface> GetContext() override { return nullptr; }
  TRef<IRTTIIterator> LoadIterator(const TRef<IRTTIClass>&) override { return nullptr; }
  int GetElementCount() override { return FCount; }
  void Load(const TRef<IRTTIClassInstance>&) override {}
  TRef<IRTTIClassInstance> LoadProperty(const TRef<IRTTIClassInstance>&, const TRef<IRTTIProperty>&) override {
    return nullptr;
  }
  // Makes a new object on each call: index 0 gives 100, index 2 gives 102. Elements from here can
  // be compared by value but not by identity.
  TRef<IRTTIClassInstance> LoadElement(int index, const TRef<IRTTIClass>&) override {
    return TRef<IRTTIClassInstance>(V(100 + index).get());
  }
  TRef<IRTTIClassInstance> LoadPath(const std::vector<std::string>&, const TRef<IRTTIClass>&) override {
    return nullptr;
  }
  TRef<IRTTIClassInstance> LoadPathIndexed(const std::vector<std::string>&, const TRef<IRTTIClass>&, int) override {
    return nullptr;
  }
  void FlushCache() override {}

 private:
  int FCount;
};

TEST_F(OCLCollections, MembershipAndCountingOnEdgeCases) {
  auto empty = Bag({});
  // Null equals nothing, not even another null: Exists(nullptr) is false and the count of null is
  // 0 although both elements are null. The size does count them, which is why some has size 4.
  auto nulls = Bag({kNull, kNull});
  auto some = Bag({1, kNull, 2, 2});
  // Each row turns its result into text, so booleans, Integers and collections fit one table. The
  // lambdas refer to the collections above and run within this test.
  struct Case {
    const char* name;
    std::function<std::string()> run;
    const char* expected;
  } cases[] = {
      {"empty Exists", [&] { return std::string(empty->Exists(V(1)) ? "true" : "false"); }, "false"},
      {"empty includes", [&] { return empty->includes(V(1))->GetasString(); }, "false"},
      {"empty count", [&] { return Lit(empty->_count_(V(1))); }, "0"},
      {"empty excludes", [&] { return empty->excludes(V(1))->GetasString(); }, "true"},
      {"empty excludesAll", [&] { return empty->excludesAll(some->AsCollection())->GetasString(); }, "true"},
      {"includesAll of empty", [&] { return some->includesAll(empty->AsCollection())->GetasString(); }, "true"},
      {"includesAll", [&] { return some->includesAll(Bag({2, 1})->AsCollection())->GetasString(); }, "true"},
      {"includesAll missing", [&] { return some->includesAll(Bag({2, 3})->AsCollection())->GetasString(); }, "false"},
      {"null literal", [&] { return some->GetasLiteral(); }, "Bag{1,null,2,2}"},
      {"null not found", [&] { return std::string(nulls->Exists(nullptr) ? "true" : "false"); }, "false"},
      {"count of null", [&] { return Lit(nulls->_count_(nullptr)); }, "0"},
      {"count of 2", [&] { return Lit(some->_count_(V(2))); }, "2"},
      {"size", [&] { return Lit(some->size()); }, "4"},
      {"isEmpty", [&] { return empty->isEmpty()->GetasString() + some->isEmpty()->GetasString(); }, "truefalse"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST_F(OCLCollections, StatisticsOfIntegerRealAndStringElements) {
  auto strings = MakeRef<TSequence_String_>();
  auto reals = MakeRef<TSequence_Real_>();
  // The kind of an empty sum follows from the declared element class, as there are no elements to
  // judge by: Integer 0 for Integers, a Real 0.0 for Reals, and a failure for Strings.
  EXPECT_EQ(Lit(Ints({})->sum()), "0");
  EXPECT_NE(InterfaceCast<IOCLInteger>(Ints({})->sum().get()), nullptr);
  EXPECT_EQ(reals->sum()->GetasExtended(), 0.0);
  EXPECT_EQ(InterfaceCast<IOCLInteger>(reals->sum().get()), nullptr);
  EXPECT_EQ(Raised([&] { strings->sum(); }), "collection element type must be Real or Integer");
  EXPECT_EQ(Lit(Ints({1, 2, 3})->sum()), "6");
  // The null is left out of the divisor as well: (2 + 4) / 2 = 3, not 6 / 3 = 2.
  EXPECT_EQ(Ints({2, kNull, 4})->average()->GetasExtended(), 3.0);
  EXPECT_EQ(Raised([&] { Ints({})->average(); }), "can't get average of empty collection");
  // Sample variance, divided by n - 1. The mean is 2.5, the squared distances are 2.25, 0.25, 0.25
  // and 2.25, so the result is 5 / 3.
  EXPECT_NEAR(Ints({1, 2, 3, 4})->variance()->GetasExtended(), 5.0 / 3.0, 1e-12);
  // With one element n - 1 is 0, so this is refused with the same message as an empty collection.
  // stdev fails in the same way.
  EXPECT_EQ(Raised([&] { Ints({7})->variance(); }), "can't get variance of empty collection");
  EXPECT_EQ(Raised([&] { Ints({7})->stdev(); }), "can't get variance of empty collection");
  EXPECT_NEAR(Ints({2, 4})->stdev()->GetasExtended(), std::sqrt(2.0), 1e-12);
  // Elements without a value are missing measurements: skipped, never counted as 0.
  const struct Missing {
    // In the first row two values remain: the average is 5.9 and the variance (0.01 + 0.01) / 1 =
    // 0.02. In the third only 7 remains, which has an average but no variance. The result is then
    // undefined; it does not raise as Ints({7}) does above.
    std::vector<double> values;  // NaN: an element without a value
    double average, variance;    // NaN: undefined
  } missing[] = {
      {{5.8, kNaN, 6.0}, 5.9, 0.02},
      {{kNaN, 2, kNaN, 4}, 3, 2},
      {{kNaN, 7}, 7, kNaN},
      {{kNaN, kNaN}, kNaN, kNaN},
  };
  for (const Missing& row : missing) {
    auto reals = MakeRef<TSequence_Real_>();
    for (double v : row.values) {
      TRef<IOCLReal> value = OCLNewReal(std::isnan(v) ? 0 : v);
      // The element stays a Real object with the stored number 0 but is marked as having no value.
      // If it were not skipped, the 0 would pull the average down: 7 with one missing value would
      // give 3.5.
      if (std::isnan(v)) dynamic_cast<TOCLAny*>(value.get())->AddException("no value");
      reals->Add(TRef<IOCLAny>(value.get()));
    }
    const auto expect = [](const TRef<IOCLReal>& got, double want) {
      if (std::isnan(want)) EXPECT_TRUE(got->unDefined());
      else EXPECT_NEAR(got->GetasExtended(), want, 1e-12);
    };
    SCOPED_TRACE(row.values.size());
    expect(reals->average(), row.average);
    expect(reals->variance(), row.variance);
    // The square root of NaN is NaN, so a row with an undefined variance expects an undefined
    // deviation as well.
    expect(reals->stdev(), std::sqrt(row.variance));
  }
  // Large values that cancel in n*Q - S*S keep their small variance.
  auto large = MakeRef<TSequence_Real_>();
  // The mean is 1e9 + 10 and the distances are -6, -3, 3 and 6, so the variance is (36 + 9 + 9 +
  // 36) / 3 = 30. The squares of the values are near 1e18, beyond the 53 bits a double holds
  // exactly, so a difference of such sums would lose the 30.
  for (double v : {1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16}) large->Add(TRef<IOCLAny>(OCLNewReal(v).get()));
  EXPECT_NEAR(large->variance()->GetasExtended(), 30.0, 1e-6);

  auto big = MakeRef<TSequence_Integer_>();
  // Each value fits 64 bits, but twice 2^62 is 2^63, one more than the largest signed 64-bit
  // integer.
  big->Add(TRef<IOCLAny>(OCLNewInteger(std::int64_t{1} << 62).get()));
  big->Add(TRef<IOCLAny>(OCLNewInteger(std::int64_t{1} << 62).get()));
  EXPECT_EQ(Raised([&] { big->sum(); }), "integer overflow in sum()");
  EXPECT_EQ(big->GetCount(), 2);
}

TEST_F(OCLCollections, SortAnswersASortedSequenceAndLeavesTheReceiver) {
  auto ints = Ints({3, kNull, 1, 2});
  TRef<IOCLSequence> sorted = ints->sort();
  // Null sorts before all values. The result keeps the receiver's class and is marked as sorted,
  // while the receiver keeps its order and its flag.
  EXPECT_EQ(Lit(sorted), "Sequence{null,1,2,3}");
  EXPECT_TRUE(sorted->GetSorted());
  EXPECT_EQ(sorted->GetInstanceType().get(), ints->GetInstanceType().get());
  EXPECT_EQ(ints->GetasLiteral(), "Sequence{3,null,1,2}");
  EXPECT_FALSE(ints->GetSorted());
  // A sorted Bag or Set is a Sequence.
  auto bag = Bag({2, 1, 2});
  EXPECT_EQ(Lit(bag->sort()), "Sequence{1,2,2}");
  EXPECT_EQ(bag->GetasLiteral(), "Bag{2,1,2}");
  // Tuples have no order to sort by. There are two of them, so that the sort has a pair to
  // compare.
  auto tuples = MakeRef<TOCLSequence>();
  tuples->Add(TRef<IOCLAny>(TOCLTuple::AnonymousTuple().get()));
  tuples->Add(TRef<IOCLAny>(TOCLTuple::AnonymousTuple().get()));
  EXPECT_EQ(Raised([&] { tuples->sort(); }), "Data type can't be sorted.");
  auto inPlace = Seq({5, 4, 6});
  inPlace->InternalSort();
  EXPECT_EQ(inPlace->GetasLiteral(), "Sequence{4,5,6}");
  // InternalSort orders the elements in place but does not set the sorted flag, whereas the
  // sequence returned by sort has it set.
  EXPECT_FALSE(inPlace->GetSorted());
}

// A budget that stops the n-th visit of a loop, as the run's clock stops a long one.
class TStopAtVisit : public TOCLRunBudget {
 public:
  // The countdown starts at 1 and CheckClock puts it back to 1, so that the clock is looked at on
  // each visit and the stop can hit an exact one.
  explicit TStopAtVisit(int visits) : FLeft(visits) { clockCountdown = 1; }
  void CheckClock() override {
    clockCountdown = 1;
    // With 1 the first check throws, with 17 the seventeenth. The counter goes below 0 afterwards,
    // so the exception comes once.
    if (--FLeft == 0) throw EOCLException("stopped");
  }
  // The other limits of a budget are switched off here, so the visit count alone can end the sort.
  bool ClockExpired() override { return false; }
  void CountElements(std::int64_t) override {}
  void CountStringBytes(std::int64_t) override {}

 private:
  int FLeft;
};

// A sort the budget stops at any comparison or exchange leaves the collection with every element
// it had: exchanges swap two elements whole. Equal elements, which exchange at every step of the
// partition without a scan moving, are stopped too.
TEST_F(OCLCollections, AStoppedSortKeepsEveryElement) {
  std::vector<std::int64_t> values;
  // 7919 has no factor in common with 1000, so 1000 steps in a row pass through each value from 0
  // to 999 once. The list starts 0, 919, 838 and holds every value exactly three times: well
  // mixed, with duplicates, and the same on each run.
  for (int i = 0; i < 3000; ++i) values.push_back((i * 7919) % 1000);
  const std::vector<std::int64_t> equal(3000, 5);
  // as_const gives both addresses the same pointer type, which the braced list needs to deduce its
  // element type.
  for (const std::vector<std::int64_t>* input : {&std::as_const(values), &equal}) {
    std::vector<std::int64_t> expected = *input;
    std::sort(expected.begin(), expected.end());
    // The stops reach from the first visit to deep inside the sort. Each must be smaller than the
    // number of visits the sort makes, or Raised returns "no exception". Keep that in mind when
    // shortening the lists.
    for (int stop : {1, 2, 17, 1000, 5000, 20000}) {
      SCOPED_TRACE(stop);
      // A stopped sort leaves a partly ordered collection, so every stop starts from a new one.
      auto ints = MakeRef<TSequence_Integer_>();
      for (std::int64_t v : *input) ints->Add(TRef<IOCLAny>(OCLNewInteger(v).get()));
      TStopAtVisit budget(stop);
      {
        // The scope ends with this block, before the elements are read back, so those reads are
        // not counted against the budget. The budget is declared outside and outlives the scope.
        TOCLRunBudgetScope scope(&budget);
        EXPECT_EQ(Raised([&] { ints->InternalSort(); }), "stopped");
      }
      std::vector<std::int64_t> held;
      for (int i = 0; i < ints->GetCount(); ++i)
        held.push_back(InterfaceCast<IOCLInteger>(ints->GetItems(i).get())->GetasInt64());
      // The order after a stop is not specified, so both sides are compared sorted. A lost element
      // or one present twice would still show.
      std::sort(held.begin(), held.end());
      EXPECT_EQ(held, expected);
    }
  }
}

TEST_F(OCLCollections, TextForms) {
  auto strings = MakeRef<TSequence_String_>();
  EXPECT_EQ(strings->GetasLiteral(), "Sequence{}");
  // The implied literal leaves out the name of the kind and keeps the braces: {'abc'} instead of
  // Sequence{'abc'}.
  EXPECT_EQ(strings->impliedLiteral(nullptr), "{}");
  strings->Add(std::string("abc"));
  EXPECT_EQ(strings->impliedLiteral(nullptr), "{'abc'}");
  TStringList lines;
  // The lines are numbered from 1, and a null element gets a line of its own.
  Seq({5, kNull})->DebugOutput(lines);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], "[1] = 5");
  EXPECT_EQ(lines[1], "[2] = null");
  EXPECT_EQ(MakeRef<TOCLCollection>()->GetasString(), "(Collection:TOCLCollection)");
  EXPECT_EQ(Raised([] { MakeRef<TOCLCollection>()->SetasString("x"); }),
            "no asString setter defined for class=Collection(T)");
  auto many = MakeRef<TOCLSequence>();
  std::string expected = "Sequence{";
  for (int i = 1; i <= 25; ++i) {
    many->Add(V(i));
    // Just the first 21 of the 25 numbers are expected. The dots follow the last one without a
    // comma, as in "20,21...}".
    if (i <= 21) expected += (i > 1 ? "," : "") + std::to_string(i);
  }
  EXPECT_EQ(many->GetasString(), expected + "...}");
  EXPECT_EQ(Bag({1, kNull})->GetasString(), "Bag{1,null}");
  // A collection holding itself prints the back reference as null.
  auto self = Seq({1});
  self->Add(TRef<IOCLAny>(static_cast<IOCLCollection*>(self.get())));
  EXPECT_EQ(self->GetasLiteral(), "Sequence{1,null}");
  // Breaks the cycle: the collection holds a reference to itself and would never be released.
  self->Clear();
}

TEST_F(OCLCollections, PathsReadAndGrowElements) {
  // The anonymous tuple class serves as the person; its instances accept a name although none was
  // declared.
  TRef<IRTTIClass> person = TOCLTuple::AnonymousTupleClass();
  auto cls = MakeRef<TRTTIClass>("Sequence(Person)", OCLRegistry().SystemClasses.Sequence,
                                 person);
  auto people = MakeRef<TOCLSequence>(TRef<IRTTIClass>(static_cast<IRTTIClass*>(cls.get())));
  for (const char* name : {"a", "b", "c"}) {
    TRef<IRTTIClassInstance> p = person->CreateInstance();
    p->SetPropertyByName("name", TRef<IRTTIClassInstance>(Str(name).get()));
    people->Add(InterfaceCast<IOCLAny>(p.get()) ? TRef<IOCLAny>(InterfaceCast<IOCLAny>(p.get())) : nullptr);
  }
  // Indexes in a path count from 0, so [1] is the second element, while at and indexOf count from
  // 1. The dot after the bracket may be left out, as the third lookup shows.
  EXPECT_EQ(Lit(people->Lookup("[1].name")), "'b'");
  // An index past the end but below the limit is not an error when reading; it answers null.
  EXPECT_EQ(people->Lookup("[7]"), nullptr);
  EXPECT_EQ(Lit(people->Lookup("[0]name")), "'a'");
  // Storing past the end grows the collection. From three elements it goes to five: index 3 is
  // filled with null, and at index 4 an element is made to take the name.
  people->LookupStore("[4].name", TRef<IRTTIClassInstance>(Str("v").get()));
  EXPECT_EQ(people->GetCount(), 5);
  EXPECT_EQ(people->GetItems(3), nullptr);
  EXPECT_EQ(Lit(people->Lookup("[4].name")), "'v'");
  // A path that ends in an index replaces the whole element, so the person "b" gives way to a
  // plain String.
  people->LookupStore("[1]", TRef<IRTTIClassInstance>(Str("x").get()));
  EXPECT_EQ(Lit(people->GetItems(1)), "'x'");
  // A step past the largest index is refused before anything grows.
  struct Refused {
    const char* path;
    const char* message;
  } refused[] = {
      {"[1000001].name", "collection index out of range (1000001)"},
      {"[99999999999999999999]", "collection index out of range (9223372036854775807)"},
  };
  // Reading and storing refuse such an index with the same message. The second path has 20 digits,
  // more than 64 bits can hold, and is reported as the largest 64-bit integer rather than wrapping
  // round to a small one that could pass.
  for (const Refused& r : refused) {
    EXPECT_EQ(Raised([&] { people->LookupStore(r.path, TRef<IRTTIClassInstance>(Str("v").get())); }), r.message);
    EXPECT_EQ(Raised([&] { people->Lookup(r.path); }), r.message);
  }
  EXPECT_EQ(people->GetCount(), 5);
}

TEST_F(OCLCollections, IteratorKinds) {
  auto c = Seq({1, 2});
  // Both iterators are made while the collection has two elements; the third is added afterwards.
  // The fast one still ends after "12", while the other one sees the new element and gives "123".
  TRef<IFastIterator> fast = c->FastIterator();
  TRef<IOCLIterator> live = c->Iterator(nullptr);
  c->Add(V(3));
  std::string seen;
  while (!fast->Advance()) seen += Lit(fast->CurrentElement());
  EXPECT_EQ(seen, "12");
  EXPECT_TRUE(fast->at_end());
  // Past the end the current element is null; reading it does not raise.
  EXPECT_EQ(fast->CurrentElement(), nullptr);
  seen.clear();
  // get_next_element is called on the implementing class. Like Advance it returns true at the end,
  // and it then sets the element to null.
  auto* iterator = dynamic_cast<TOCLIterator*>(live.get());
  TRef<IOCLAny> element;
  while (!iterator->get_next_element(element)) seen += Lit(element);
  EXPECT_EQ(seen, "123");
  EXPECT_EQ(element, nullptr);
  live->reset();
  // After reset the first element can be read at once, without a step forward.
  EXPECT_EQ(Lit(live->get_element()), "1");
  EXPECT_TRUE(live->is_stable()->GetasBoolean());

  // The false marks the elements as kept outside the object. The base class has nothing to walk
  // over then, so both iterator methods raise until a derived class overrides them.
  auto external = MakeRef<TOCLSequence>(nullptr, false);
  EXPECT_EQ(Raised([&] { external->FastIterator(); }),
            "TOCLSequence must override FastIterator method for external data.");
  EXPECT_EQ(Raised([&] { external->Iterator(nullptr); }),
            "TOCLSequence must override Iterator method for external data.");
}

TEST_F(OCLCollections, DeleteAndRemoveTakeEffect) {
  auto seq = Seq({1, 2, 3, 2});
  // The flag is set by hand on a sequence that is not in order, just to watch when it is cleared:
  // removing the absent 9 keeps it, removing a 2 clears it.
  seq->SetSorted(true);
  seq->Remove(V(9));
  EXPECT_EQ(seq->GetasLiteral(), "Sequence{1,2,3,2}");
  EXPECT_TRUE(seq->GetSorted());
  // Takes out the first match and leaves later ones: {1,2,3,2} becomes {1,3,2}. The operation
  // excluding, in contrast, drops all equal elements.
  seq->Remove(V(2));
  EXPECT_EQ(seq->GetasLiteral(), "Sequence{1,3,2}");
  EXPECT_FALSE(seq->GetSorted());
  // Delete counts from 1, so this removes the leading 1. With two elements left, 0 and 3 are both
  // outside the range and raise without changing anything.
  seq->Delete(1);
  EXPECT_EQ(seq->GetasLiteral(), "Sequence{3,2}");
  EXPECT_THROW(seq->Delete(3), EListError);
  EXPECT_THROW(seq->Delete(0), EListError);
  EXPECT_EQ(seq->GetasLiteral(), "Sequence{3,2}");
  auto set = Set({1, 2});
  set->Delete(2);
  EXPECT_EQ(set->GetasLiteral(), "Set{1}");
  auto bag = Bag({kNull, 4});
  // As null matches nothing, Remove can't take out a null element; Delete, which goes by position,
  // does not depend on a match.
  bag->Remove(nullptr);
  EXPECT_EQ(bag->GetasLiteral(), "Bag{null,4}");
  bag->Remove(V(4));
  EXPECT_EQ(bag->GetasLiteral(), "Bag{null}");

  // Loader elements come first; removal keeps every other element in its place.
  auto lazy = Seq({1, 2});
  lazy->SetLazyLoader(TRef<IRTTILazyLoader>(MakeRef<TElementLoader>(3).get()));
  EXPECT_EQ(lazy->GetasLiteral(), "Sequence{100,101,102,1,2}");
  lazy->Remove(V(101));
  EXPECT_EQ(lazy->GetasLiteral(), "Sequence{100,102,1,2}");
  // Positions run through loaded and held elements together: in {100,102,1,2} the third one is the
  // held 1.
  lazy->Delete(3);
  EXPECT_EQ(lazy->GetasLiteral(), "Sequence{100,102,2}");
}

TEST_F(OCLCollections, LazilyLoadedElements) {
  auto lazy = Seq({1, 2});
  EXPECT_EQ(lazy->GetCount(), 2);
  // Setting the loader adds its three elements in front of the two held ones, so the count rises
  // to 5 and the held elements move from indexes 0 and 1 to 3 and 4. Indexes kept from before
  // point elsewhere afterwards.
  lazy->SetLazyLoader(TRef<IRTTILazyLoader>(MakeRef<TElementLoader>(3).get()));
  EXPECT_EQ(lazy->GetCount(), 5);
  // The loader's elements are 0 .. 2, the held ones 3 and 4.
  EXPECT_EQ(Lit(lazy->GetItems(3)), "1");
  EXPECT_EQ(Lit(lazy->GetItems(4)), "2");
  EXPECT_EQ(Lit(lazy->GetItems(0)), "100");
  auto onlyLoaded = Seq({});
  onlyLoaded->SetLazyLoader(TRef<IRTTILazyLoader>(MakeRef<TElementLoader>(5).get()));
  // Nothing is held here, yet the five elements the loader announces make the collection not
  // empty.
  EXPECT_FALSE(onlyLoaded->isEmpty()->GetasBoolean());
  EXPECT_TRUE(onlyLoaded->notEmpty()->GetasBoolean());
  // With external data the base class stores nothing: SetCount and SetItems are ignored without an
  // error, the count stays 0 and reading an element gives null.
  auto outside = MakeRef<TOCLTuple>(nullptr, false);
  EXPECT_EQ(outside->GetCount(), 0);
  EXPECT_EQ(outside->GetItems(0), nullptr);
  outside->SetCount(4);
  outside->SetItems(0, V(1));
  EXPECT_EQ(outside->GetCount(), 0);
}

TEST_F(OCLCollections, KindOperations) {
  // Shared by many rows below. This works because the operations return a new collection; the
  // check after the loop would show a row that changed the receiver.
  auto abc = Letters("abc");
  auto abcd = Letters("abcd");
  // The rows return different interfaces, so each is converted to IInterface and compared through
  // Lit. A null result then reads "nil".
  struct Case {
    const char* name;
    std::function<TRef<IInterface>()> run;
    const char* expected;
  } cases[] = {
      {"bag union bag", [] { return TRef<IInterface>(Bag({1, 1, 2})->unionBag(Bag({1, 3})).get()); }, "Bag{1,1,2,3}"},
      {"bag union set", [] { return TRef<IInterface>(Bag({1})->unionSet(Set({1, 4})).get()); }, "Bag{1,4}"},
      {"bag intersection bag", [] { return TRef<IInterface>(Bag({1, 2})->intersectionBag(Bag({2, 2, 3})).get()); }, "Bag{2,2}"},
      {"bag intersection set", [] { return TRef<IInterface>(Bag({1, 2})->intersectionSet(Set({2, 3})).get()); }, "Set{2}"},
      {"bag including null", [] { return TRef<IInterface>(Bag({1})->including(nullptr).get()); }, "Bag{1,null}"},
      {"bag excluding", [] { return TRef<IInterface>(Bag({1, kNull, 1, 2})->excluding(V(1)).get()); }, "Bag{null,2}"},
      {"set including present", [] { return TRef<IInterface>(Set({1, 2})->including(V(2)).get()); }, "Set{1,2}"},
      {"set including new", [] { return TRef<IInterface>(Set({1, 2})->including(V(3)).get()); }, "Set{1,2,3}"},
      {"set excluding", [] { return TRef<IInterface>(Set({1, 2})->excluding(V(1)).get()); }, "Set{2}"},
      {"set union bag", [] { return TRef<IInterface>(Set({1, 2})->unionBag(Bag({2, 3, 3})).get()); }, "Bag{1,2,3,3}"},
      {"set union set", [] { return TRef<IInterface>(Set({1, 2})->unionSet(Set({2, 3})).get()); }, "Set{1,2,3}"},
      {"set intersection bag", [] { return TRef<IInterface>(Set({1, 2, 3})->intersectionBag(Bag({3, 3, 1})).get()); }, "Set{3,1}"},
      {"set intersection set", [] { return TRef<IInterface>(Set({1, 2, 3})->intersectionSet(Set({3, 1, 4})).get()); }, "Set{3,1}"},
      {"set symmetricDifference", [] { return TRef<IInterface>(Set({1, 2, 3})->symmetricDifference(Set({2, 4})).get()); }, "Set{1,3,4}"},
      {"set minus", [] { return TRef<IInterface>(Set({1, 2, 3})->_SUBTRACT_(Set({2})).get()); }, "Set{1,3}"},
      {"set collect", [] { return TRef<IInterface>(Set({1})->_COLLECTOP_collect(nullptr).get()); }, "Set{}"},
      {"at 0", [&] { return TRef<IInterface>(abc->at(I(0)).get()); }, "nil"},
      {"at 4", [&] { return TRef<IInterface>(abc->at(I(4)).get()); }, "nil"},
      {"at 2", [&] { return TRef<IInterface>(abc->at(I(2)).get()); }, "'b'"},
      {"first", [&] { return TRef<IInterface>(abc->first().get()); }, "'a'"},
      {"last", [&] { return TRef<IInterface>(abc->last().get()); }, "'c'"},
      {"first of empty", [] { return TRef<IInterface>(Seq({})->first().get()); }, "nil"},
      {"indexOf d", [&] { return TRef<IInterface>(abc->indexOf(Str("d")).get()); }, "0"},
      {"indexOf c", [&] { return TRef<IInterface>(abc->indexOf(Str("c")).get()); }, "3"},
      {"insertAt 2", [&] { return TRef<IInterface>(abc->insertAt(I(2), Str("x")).get()); }, "Sequence{'a','x','b','c'}"},
      {"insertAt 1", [&] { return TRef<IInterface>(abc->insertAt(I(1), Str("x")).get()); }, "Sequence{'x','a','b','c'}"},
      {"insertAt 4", [&] { return TRef<IInterface>(abc->insertAt(I(4), Str("x")).get()); }, "Sequence{'a','b','c','x'}"},
      {"insertAt 9", [&] { return TRef<IInterface>(abc->insertAt(I(9), Str("x")).get()); }, "Sequence{'a','b','c','x'}"},
      {"subSequence 2 3", [&] { return TRef<IInterface>(abcd->subSequence(I(2), I(3)).get()); }, "Sequence{'b','c'}"},
      {"subSequence 0 9", [&] { return TRef<IInterface>(abcd->subSequence(I(0), I(9)).get()); }, "Sequence{'a','b','c','d'}"},
      {"subSequence 3 2", [&] { return TRef<IInterface>(abcd->subSequence(I(3), I(2)).get()); }, "Sequence{}"},
      {"firstN 0", [&] { return TRef<IInterface>(abc->firstN(I(0)).get()); }, "Sequence{}"},
      {"firstN 2", [&] { return TRef<IInterface>(abc->firstN(I(2)).get()); }, "Sequence{'a','b'}"},
      {"lastN 0", [&] { return TRef<IInterface>(abc->lastN(I(0)).get()); }, "Sequence{}"},
      {"lastN 2", [&] { return TRef<IInterface>(abc->lastN(I(2)).get()); }, "Sequence{'b','c'}"},
      {"lastN 9", [&] { return TRef<IInterface>(abc->lastN(I(9)).get()); }, "Sequence{'a','b','c'}"},
      {"reverse", [&] { return TRef<IInterface>(abc->reverse().get()); }, "Sequence{'c','b','a'}"},
      {"prepend", [&] { return TRef<IInterface>(abc->prepend(Str("z")).get()); }, "Sequence{'z','a','b','c'}"},
      {"append", [&] { return TRef<IInterface>(abc->append(Str("z")).get()); }, "Sequence{'a','b','c','z'}"},
      {"sequence union", [] { return TRef<IInterface>(Seq({1, 2})->unionSequence(Seq({2})).get()); }, "Sequence{1,2,2}"},
      {"sequence excluding", [] { return TRef<IInterface>(Seq({1, kNull, 1, 2})->excluding(V(1)).get()); }, "Sequence{null,2}"},
      {"asBag", [] { return TRef<IInterface>(Seq({1})->_COLLECTOP_asBag().get()); }, "Bag{}"},
      {"sortedBy", [] { return TRef<IInterface>(Seq({1})->_COLLECTOP_sortedBy(nullptr).get()); }, "Sequence{}"},
  };
  // Literals are compared as text, so order counts even for Sets: the intersection of {1,2,3} and
  // {3,1,4} is Set{3,1}, in the argument's order. Positions out of range don't raise: at(4) on
  // three elements is null, insertAt(9) appends, subSequence(0, 9) is cut to the whole sequence,
  // and subSequence(3, 2) is empty.
  for (const Case& c : cases) EXPECT_EQ(Lit(c.run()), c.expected) << c.name;
  EXPECT_EQ(abc->GetasLiteral(), "Sequence{'a','b','c'}");
  // collect on a Set answers an empty Bag of the Set's class.
  auto set = Set({1});
  TRef<IOCLBag> collected = set->_COLLECTOP_collect(nullptr);
  EXPECT_EQ(collected->GetInstanceType().get(), set->GetInstanceType().get());
  EXPECT_NE(dynamic_cast<TOCLBag*>(collected.get()), nullptr);
  // These operations raise even on an empty collection, so the refusal does not depend on the
  // elements.
  EXPECT_EQ(Raised([] { Bag({})->flatten(); }), "TOCLBag.flatten() can't be used outside Gello VM");
  EXPECT_EQ(Raised([] { Seq({})->flatten(); }), "TOCLSequence.flatten() can't be used outside Gello VM");
  EXPECT_EQ(Raised([] { Set({})->flatten(); }), "TOCLSet.flatten() can't be used outside Gello VM");
  EXPECT_EQ(Raised([] { Seq({})->iterate(nullptr, nullptr, 0, nullptr); }), "placeholder only - not implemented.");
}

TEST_F(OCLCollections, FlattenHookOfTheRuleMachine) {
  // The input is {1, null, Bag{2,1}, 2}. The inner Bag is opened in its place and the null
  // dropped, which gives 1,2,1,2.
  auto nested = Seq({1, kNull});
  nested->Add(TRef<IOCLAny>(static_cast<IOCLCollection*>(Bag({2, 1}).get())));
  nested->Add(V(2));
  auto flat = MakeRef<TOCLSequence>();
  TOCLCollection::_flatten(flat->AsCollection(), nested->AsCollection(), false);
  EXPECT_EQ(flat->GetasLiteral(), "Sequence{1,2,1,2}");
  auto distinct = MakeRef<TOCLSet>();
  // With true as the last argument a value already in the target is not added again, so 1,2,1,2
  // shrinks to 1,2.
  TOCLCollection::_flatten(distinct->AsCollection(), nested->AsCollection(), true);
  EXPECT_EQ(distinct->GetasLiteral(), "Set{1,2}");
}

TEST_F(OCLCollections, Equality) {
  auto eq = [](const TRef<TOCLCollection>& a, const TRef<TOCLCollection>& b) {
    return a->_EQ_(b->AsCollection())->GetasBoolean();
  };
  EXPECT_TRUE(eq(Seq({1, 2}), Seq({1, 2})));
  EXPECT_FALSE(eq(Seq({1, 2}), Seq({1, 2, 3})));
  EXPECT_FALSE(eq(Seq({1, 2}), Seq({2, 1})));
  // Null does not equal null, so two sequences that each hold a single null are different.
  EXPECT_FALSE(eq(Seq({kNull}), Seq({kNull})));
  // Sets compare without regard to order, sequences with it. A Sequence and a Set with the same
  // elements are unequal, whichever side is asked.
  EXPECT_TRUE(eq(Set({1, 2}), Set({2, 1})));
  EXPECT_FALSE(eq(Set({1, 2}), Set({1, 2, 3})));
  EXPECT_FALSE(eq(Seq({1, 2}), Set({1, 2})));
  EXPECT_FALSE(eq(Set({1, 2}), Seq({1, 2})));
  EXPECT_TRUE(Set({1})->_NE_(Set({2})->AsCollection())->GetasBoolean());
  // Comparing Bags raises instead of answering false, so callers can't take the result for a real
  // difference.
  EXPECT_EQ(Raised([] { Bag({1})->_EQ_(Bag({1})->AsCollection()); }), "comparison of OCL Bag is not supported yet.");
  EXPECT_EQ(Raised([] { MakeRef<TOCLCollection>()->_NE_(Seq({})->AsCollection()); }),
            "comparison of untyped collections is undefined.");
}

TEST_F(OCLCollections, TypedSequencesKeepTheirClass) {
  auto strings = MakeRef<TSequence_String_>();
  strings->Add(std::string("abc"));
  EXPECT_EQ(strings->GetItemsString(0)->GetasString(), "abc");
  EXPECT_EQ(OCLClassName(strings->GetInstanceType()), "System::Sequence(String)");
  // append returns a copy of the same class, both in its type name and in the C++ class, so typed
  // access such as GetItemsString still works on the result.
  TRef<IOCLSequence> copy = strings->append(Str("d"));
  EXPECT_EQ(OCLClassName(copy->GetInstanceType()), "System::Sequence(String)");
  EXPECT_NE(dynamic_cast<TSequence_String_*>(copy.get()), nullptr);
  // Add takes an Integer into a String sequence without complaint. The mismatch comes out on
  // reading the element as a String, which raises EInvalidCast.
  strings->Add(V(1));
  EXPECT_THROW(strings->GetItemsString(1), EInvalidCast);
  auto reals = MakeRef<TSequence_Real_>();
  // A null element is no mismatch: the typed read returns null and does not raise.
  reals->Add(TRef<IOCLAny>());
  EXPECT_EQ(reals->GetItemsReal(0), nullptr);
  // The registry makes each kind by class, and the generic classes by kind.
  struct Case {
    // A pointer to the member, not the class itself, so the table names a field and the loop
    // fetches it from the current registry.
    TRef<IRTTIClass> TOCLSystemClasses::*member;
    const char* name;
    const char* expected;
  } cases[] = {
      {&TOCLSystemClasses::Bag, "System::Bag(T)", "Bag{}"},
      {&TOCLSystemClasses::Set, "System::Set(T)", "Set{}"},
      {&TOCLSystemClasses::Sequence, "System::Sequence(T)", "Sequence{}"},
      {&TOCLSystemClasses::SequenceInteger, "System::Sequence(Integer)", "Sequence{}"},
      {&TOCLSystemClasses::Collection, "System::Collection(T)", "Collection{}"},
      {&TOCLSystemClasses::Iterator, "System::Iterator", ""},
  };
  for (const Case& c : cases) {
    TRef<IRTTIClass> type = OCLRegistry().SystemClasses.*c.member;
    // ASSERT, because the lines below dereference the class; a null one would crash the test.
    ASSERT_TRUE(type) << c.name;
    EXPECT_EQ(OCLClassName(type), c.name);
    TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(type);
    ASSERT_TRUE(made) << c.name;
    EXPECT_EQ(made->GetInstanceType().get(), type.get()) << c.name;
    // The Iterator row has an empty text and skips this check, as it has no literal to compare.
    if (*c.expected) { EXPECT_EQ(made->GetasLiteral(), c.expected) << c.name; }
  }
  // The rows leave no unresolved or anonymous class behind.
  std::string warned;
  // The callback keeps a reference to the local variable warned, so it has to be taken off again
  // before the test ends. It stores the latest warning, which is enough to tell whether there was
  // one.
  SetOCLValidationWarning([&](const std::string& text, const std::string&) { warned = text; });
  OCLRegistry().ValidateRegistry();
  SetOCLValidationWarning(nullptr);
  EXPECT_EQ(warned, "");
  // A class of collection kind without implementation of its own is made by its kind.
  auto bagOfInt = MakeRef<TRTTIClass>("Bag(Integer)", OCLRegistry().SystemClasses.Bag,
                                      OCLRegistry().SystemClasses.Integer);
  TRef<IRTTIClassInstance> bag = TOCLAny::CreateFromClass(TRef<IRTTIClass>(static_cast<IRTTIClass*>(bagOfInt.get())));
  ASSERT_TRUE(bag);
  EXPECT_NE(InterfaceCast<IOCLBag>(bag.get()), nullptr);
}

// The hashed membership answers as a scan with the elements' own equality does, across kinds
// (an Integer equals a Real of its value), zero's signs, NaN, null and unhashed values.
TEST_F(OCLCollections, MembershipAnswersAsTheScan) {
  auto real = [](double v) { return TRef<IOCLAny>(OCLNewReal(v).get()); };
  // One object is used both as element and as probe, so a lookup that took identity for equality
  // would differ from the scan if NaN does not equal itself.
  const TRef<IOCLAny> nan = real(kNaN);
  const TRef<IOCLAny> tuple(MakeRef<TOCLTuple>().get());
  // Chosen as pairs that are easy to confuse: 1, 1.0 and "1", the two zeros, false and the empty
  // String, null and a tuple.
  const std::vector<TRef<IOCLAny>> values = {
      V(1), real(1.0), real(2.5), real(-0.0), real(0.0), nan, Str("1"), Str("a"), Str(""),
      TRef<IOCLAny>(TOCLBoolean::BooleanValue(rtti_true).get()),
      TRef<IOCLAny>(TOCLBoolean::BooleanValue(rtti_false).get()), nullptr, tuple, V(2)};
  // Every window of the values as the collection, every value as the probe.
  for (std::size_t from = 0; from < values.size(); ++from) {
    // Starting with to equal to from includes the empty collection. The 14 values give 119
    // windows, so each value occurs alone, first, last and among others, and an equal value may
    // stand before or after it.
    for (std::size_t to = from; to <= values.size(); ++to) {
      const std::vector<TRef<IOCLAny>> elements(values.begin() + static_cast<std::ptrdiff_t>(from),
                                                values.begin() + static_cast<std::ptrdiff_t>(to));
      // Built once per window and asked for all probes, which also shows that a lookup does not
      // change later answers.
      const TOCLMembership membership(elements);
      for (std::size_t probe = 0; probe < values.size(); ++probe) {
        // The plain scan is the reference: it stops asking once an element matches and stays false
        // for an empty window.
        bool scanned = false;
        for (const TRef<IOCLAny>& element : elements)
          scanned = scanned || OCLElementMatches(element, values[probe]);
        // Names the window and the probe; without it a failure in the nested loops would show just
        // true against false.
        SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to) + " probe " +
                     std::to_string(probe));
        EXPECT_EQ(membership.Contains(values[probe]), scanned);
      }
    }
  }
}

}  // namespace
}  // namespace halyard
