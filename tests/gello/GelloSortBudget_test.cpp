// The sorts of a rule within the run's budget on every input: equal elements and the order that
// drives the partition exchange to its worst case end at the run's clock with its message, on a
// thread with a 1 MB stack; sortedBy orders String keys without copying their texts, so a sort of
// large keys stays within the memory a run may take; membership tests a value held many times
// once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestHelpers.h"
#include "support/gello/GelloBoundedRun.h"
#include "support/gello/GelloRuleGenerator.h"
#include "GelloObservationModel.h"
#include "gello/GelloVM.h"
#include "ocl/ebOCLCollections.h"

namespace halyard {
namespace {

using namespace gellotest;

constexpr std::int64_t kBudgetMilliseconds = 250;
constexpr int kEqualIntegers = 1000000;
constexpr int kEqualTexts = 200000;
constexpr std::size_t kTextBytes = 1u << 20;

// The worst order for the collection's sort (pivot in the middle, exchanges from both ends):
const std::string kTimeLimit = std::string("undefined: ") + kGelloVMTimeLimit;

class GelloSortBudget : public GelloObservationTest {
 protected:
  void SetUp() override {
    GelloObservationTest::SetUp();
    TRef<IRTTIClass> tuple = OCLRegistry().Globals()->Get_Tuple();
    Inputs = ModelClass("Inputs", tuple);
    Inputs->AddMember(MakeRef<TRTTIProperty>("ints", SystemClass(&TOCLSystemClasses::SequenceInteger)));
    Inputs->AddMember(MakeRef<TRTTIProperty>("texts", SystemClass(&TOCLSystemClasses::SequenceString)));
    Context = MakeRef<TOCLTuple>(TRef<IRTTIClass>(Inputs));
    // A million equal Integers and 200,000 equal texts of 1 MB (each one value held many times).
    auto ints = MakeRef<TSequence_Integer_>();
    TRef<IOCLAny> seven(MakeRef<TOCLInteger>(7).get());
    for (int i = 0; i < kEqualIntegers; ++i) ints->Add(seven);
    auto texts = MakeRef<TSequence_String_>();
    TRef<IOCLAny> text(TOCLString::CreateValued(std::string(kTextBytes, 'a')).get());
    for (int i = 0; i < kEqualTexts; ++i) texts->Add(text);
    Context->SetPropertyByName("ints", TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(ints.get())));
    Context->SetPropertyByName("texts", TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(texts.get())));
  }
  void TearDown() override {
    Context = nullptr;
    GelloObservationTest::TearDown();
  }

  // The rule's outcome under the budget and the CPU time its run took (on the calling thread, or
  // on a thread with a stack of `stack` bytes).
  std::string RunUnderBudget(const std::string& rule, std::int64_t& milliseconds,
                             std::int64_t budget = kBudgetMilliseconds, std::size_t stack = 0) {
    const TObservationCompilation& compiled =
        Compile("imports Model\ncontext Inputs\nlet q : Integer = 0 in " + rule, false);
    if (!compiled.ok) return "not compiled";
    auto vm = MakeRef<TGelloVM>();
    vm->Load(compiled.yacc->Globals(), true);
    TGelloVMLimits limits;
    limits.max_milliseconds = budget;
    vm->SetLimits(limits);
    std::string outcome;
    auto run = [&] {
      const auto start = ThreadCpuTime();
      outcome = Describe(vm->Execute(TRef<IOCLAny>(static_cast<IOCLTuple*>(Context.get()))));
      milliseconds = (ThreadCpuTime() - start).count();
    };
    if (stack == 0)
      run();
    else if (!RunOnThreadWithStack(stack, run))
      return "no thread";
    return outcome;
  }

  struct TRuleRow {
    const char* rule;
    const char* answer;
  };
  // Each row's rule, in a child process whose address space may grow by only 512 MB, answers
  // its answer or the time limit's, within twice the budget (a sanitized build does the same work
  // several times slower between its clock checks: TestTimeouts::Scale()).
  template <std::size_t N>
  void ExpectEachInABoundedChild(const TRuleRow (&rows)[N]) {
    for (const TRuleRow& row : rows) {
      SCOPED_TRACE(row.rule);
      const TChildOutcome child = RunInBoundedChild(512ull << 20, 30, [&] {
        std::int64_t taken = 0;
        const std::string outcome = RunUnderBudget(row.rule, taken);
        return outcome + (taken < 2 * kBudgetMilliseconds * TestTimeouts::Scale() ? "" : " (over the budget)");
      });
      ASSERT_TRUE(child.answered) << child.answer;
      EXPECT_TRUE(child.answer == row.answer || child.answer == kTimeLimit) << child.answer;
    }
  }

  TRef<TRTTIClass> Inputs;
  TRef<TOCLTuple> Context;
};

// Equal elements exchange at every step of the partition while its scans hardly move: the sort
// reads the clock at every comparison and exchange all the same.
TEST_F(GelloSortBudget, EqualElementsEndAtTheClock) {
  const struct {
    const char* rule;
    const char* answer;
  } rows[] = {
      {"ints->sort()->size()", "Integer 1000000"},
      {"texts->sort()->size()", "Integer 200000"},
      {"ints->sortedBy(i | i)->size()", "Integer 1000000"},
      {"ints->asBag()->sort()->size()", "Integer 1000000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    std::int64_t taken = 0;
    const std::string outcome = RunUnderBudget(row.rule, taken);
    EXPECT_TRUE(outcome == row.answer || outcome == kTimeLimit) << outcome;
    EXPECT_LT(taken, 2 * kBudgetMilliseconds * TestTimeouts::Scale());
    Compilations.clear();
  }
  // The receiver still holds every element it had.
  EXPECT_EQ(InterfaceCast<IOCLCollection>(Context->GetPropertyByName("ints").get())->GetCount(),
            kEqualIntegers);
}

// The worst order for the partition: a rule of 10,000 integers in it sorts on a thread with a
// quarter of the 1 MB stack a rule's thread may have (the calls nest at most log2(n) deep), within
// a budget long enough for the sort's quadratic work to reach its deepest part.
TEST_F(GelloSortBudget, TheAdversaryOrderOnASmallStack) {
  constexpr std::int64_t kLongBudget = 5000;
  constexpr std::size_t kQuarterStack = kSmallStack / 4;
  constexpr int kCount = 10000;
  int depth = 0;
  const std::vector<int> order = QuicksortAdversaryOrder(kCount, false, &depth);
  // The order is the worst case: a sort that recursed into the first part would nest half as
  // deep as there are elements.
  ASSERT_GT(depth, kCount / 4);
  std::string literal = "Sequence{";
  for (std::size_t i = 0; i < order.size(); ++i) literal += (i ? "," : "") + std::to_string(order[i]);
  literal += "}";
  for (const std::string& rule : {literal + "->sort()->first()", literal + "->sortedBy(i | i)->last()",
                                  literal + "->asSet()->sort()->last()"}) {
    std::int64_t taken = 0;
    const std::string outcome = RunUnderBudget(rule, taken, kLongBudget, kQuarterStack);
    SCOPED_TRACE(rule.substr(rule.size() - 30));
    EXPECT_TRUE(outcome == "Integer 1" || outcome == "Integer 10000" || outcome == kTimeLimit) << outcome;
    EXPECT_LT(taken, 2 * kLongBudget * TestTimeouts::Scale());
    Compilations.clear();
  }
}

// sortedBy orders its String keys by views of their texts: 2,000 keys of 1 MB each (2 GB of
// copies) sort in a process whose address space may grow by only 512 MB; 200,000 of them end at
// the clock within it.
TEST_F(GelloSortBudget, SortedByKeysAreNotCopied) {
  const TRuleRow rows[] = {
      {"texts->firstN(2000)->sortedBy(t | t)->size()", "Integer 2000"},
      {"texts->sortedBy(t | t)->size()", "Integer 200000"},
  };
  ExpectEachInABoundedChild(rows);
}

// The membership of includesAll, excludesAll and the set operations tests a value held many
// times once, and holds a text's own bytes as its key, never a copy: over a million equal
// Integers and 200,000 equal texts of 1 MB, each rule ends within the budget, in a process whose
// address space may grow by only 512 MB.
TEST_F(GelloSortBudget, AValueHeldManyTimesIsTestedOnce) {
  const TRuleRow rows[] = {
      {"ints->includesAll(ints)", "Boolean true"},
      {"ints->excludesAll(ints)", "Boolean false"},
      {"ints->asSet()->size()", "Integer 1"},
      {"ints->asBag()->intersection(ints->asSet())->size()", "Integer 1"},
      {"texts->includesAll(texts)", "Boolean true"},
      {"texts->asSet()->size()", "Integer 1"},
  };
  ExpectEachInABoundedChild(rows);
}

}  // namespace
}  // namespace halyard
