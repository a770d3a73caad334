// Every built-in operation a rule can call on a String, a collection, a PQ or a TS ends within
// the run's budget: the registry's classes name the operations, each has a row here with its
// worst input at the largest size the run's budgets allow, and each row's run ends within twice
// the run's time limit with an answer or a limit's message. An operation the registry gains
// without a row here fails the sweep.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TestHelpers.h"
#include "support/gello/GelloBoundedRun.h"
#include "GelloObservationModel.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "gello/GelloVM.h"
#include "ocl/ebOCLString.h"

namespace halyard {
namespace {

using namespace gellotest;

constexpr std::int64_t kBudgetMilliseconds = 250;
// The inputs: texts of 5 MiB (a third of the run's string budget, so that an operation may make
// results twice their size and the budget still decides; past the length up to which the
// regular-expression engine looks ahead for a required character), collections of 200,000
// elements.
constexpr std::size_t kTextBytes = 5u << 20;
constexpr int kElements = 200000;
constexpr int kSomeElements = 50000;
// How many times the collections of texts hold their one text.
constexpr int kTextsHeld = 1000;

// The operations a rule calls on the classes of the sweep, named as "<class>.<name>(<parameter
// classes>)" from the registry itself.
std::vector<std::string> RegistryOperations() {
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  std::vector<std::string> keys;
  for (const TRef<IRTTIClass>& cls :
       {globals->Get_String(), globals->Get_Collection(), globals->Get_Set(), globals->Get_Bag(),
        globals->Get_Sequence(), IsoClass("PQ"), IsoClass("TS")}) {
    if (!cls) {
      ADD_FAILURE() << "a class of the sweep is not registered";
      continue;
    }
    TRef<IRTTIElementList> members = cls->GetMembers();
    for (int i = 0; i < members->GetCount(); ++i) {
      TRef<IRTTIMethod> method = Supports<IRTTIMethod>(members->GetItems(i));
      if (!method) continue;
      std::string key = cls->GetName() + "." + method->GetName() + "(";
      TRef<IRTTIElementList> params = method->GetParams();
      for (int p = 0; p < params->GetCount(); ++p) {
        TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(p));
        TRef<IRTTIClass> type = param ? param->GetPropertyType() : nullptr;
        key += (p ? "," : "") + (type ? type->GetName() : std::string("?"));
      }
      keys.push_back(key + ")");
    }
  }
  return keys;
}

// The inputs (properties of the context, made before the run): text 'a'…a, needle 'a'…ab of half
// its length, digits '9'…9, ints 200,000 distinct Integers in descending order, obs as many
// distinct tuples (which have no hashed form: membership scans), some 50,000 distinct Integers,
// nested a Sequence of a thousand Sequences of 200 tuples.
const char* const kPQ = "Factory.PQ(1.0e300, 'kg')";
const char* const kTS = "Factory.TS('20240229235959.999')";

// The row of an operation no rule can name; its rule is compiled to show that it still cannot.
const char* const kUnreachable = "unreachable";
const char* const kUnreachableProbe =
    "let o : TS = Factory.TS('20240229235959.999') in Factory.TS('20240229235959.999').equals(o)";

// The most padding a pad makes: the largest count of a pad text as long as the bytes allow.
const std::string kLongestPad =
    std::to_string(kOCLMaxPadSize) + ", '" +
    std::string(kOCLMaxPadBytes / static_cast<std::size_t>(kOCLMaxPadSize), 'b') + "'";

// Each operation's worst input: what makes it do the most work the budgets let it.
const std::map<std::string, std::string>& Rows() {
  static const std::map<std::string, std::string> rows = {
      // Strings.
      {"String.concat(String)", "text.concat(text).size()"},
      {"String.lpad(Integer,String)", "text.lpad(" + kLongestPad + ").size()"},
      {"String.ltrim(String)", "text.ltrim('a').size()"},
      {"String.matches(String)", "text.matches('a*b')"},
      {"String.matchPos(String)", "text.matchPos('a*b')"},
      {"String.pos(String)", "text.pos(needle)"},
      {"String.replace(String,String)", "text.replace('a', 'bb').size()"},
      {"String.rpad(Integer,String)", "text.rpad(" + kLongestPad + ").size()"},
      {"String.rtrim(String)", "text.rtrim('a').size()"},
      {"String.size()", "text.size()"},
      {"String.substring(Integer,Integer)", "text.substring(2, " + std::to_string(kTextBytes - 1) + ").size()"},
      {"String.toInteger()", "digits.toInteger()"},
      {"String.toLower()", "text.toUpper().toLower().size()"},
      {"String.toReal()", "digits.toReal()"},
      {"String.toUpper()", "text.toUpper().size()"},
      {"String.+(String)", "let t : String = text + text in t.size()"},
      {"String.=(String)", "text = text.concat('')"},
      {"String.<>(String)", "text <> text.concat('')"},
      // Every collection.
      {"Collection(T).excludes(Any)", "obs->excludes(obs->first())"},
      {"Collection(T).excludesAll(Collection(T))", "obs->excludesAll(obs->reverse())"},
      {"Collection(T).includes(Any)", "obs->includes(obs->last())"},
      {"Collection(T).includesAll(Collection(T))", "obs->includesAll(obs->reverse())"},
      {"Collection(T).exists(Boolean)", "ints->exists(i | i < 0)"},
      {"Collection(T).forAll(Boolean)", "ints->forAll(i | i > 0)"},
      {"Collection(T).isEmpty()", "obs->isEmpty()"},
      {"Collection(T).Iterator(Boolean)", "ints->Iterator(true)"},
      {"Collection(T).notEmpty()", "obs.notEmpty()"},
      {"Collection(T).size()", "obs->size()"},
      {"Collection(T).sort()", "ints->sort()->first()"},
      {"Collection(T).sum()", "ints->sum()"},
      {"Collection(T).sortedBy(Any)", "obs->sortedBy(o | o.code)->first().value"},
      {"Collection(T).count(Any)", "obs->count(obs->last())"},
      {"Collection(T).=(Collection(T))", "obs = obs->reverse()->reverse()"},
      {"Collection(T).<>(Collection(T))", "obs <> obs->reverse()->reverse()"},
      {"Collection(T).average()", "ints->average()"},
      {"Collection(T).stdev()", "ints->stdev()"},
      {"Collection(T).variance()", "ints->variance()"},
      {"Collection(T).asBag()", "obs->asBag()->size()"},
      {"Collection(T).asSequence()", "obs->asSet()->asSequence()->size()"},
      {"Collection(T).asSet()", "obs->asSet()->size()"},
      // Sets and Bags of 50,000 distinct Integers, the most whose conversion leaves the operation
      // time within the budget (a Set of tuples is made by a scan: the conversion rows above end
      // on the clock before any operation would start).
      {"Set(T).select(Boolean)", "some->asSet()->select(i | i > 0)->size()"},
      {"Set(T).reject(Boolean)", "some->asSet()->reject(i | i > 0)->size()"},
      {"Set(T).including(Any)", "some->asSet()->including(some->first())->size()"},
      {"Set(T).excluding(Any)", "some->asSet()->excluding(some->last())->size()"},
      {"Set(T).flatten()", "nested->asSet()->flatten()->size()"},
      {"Set(T).union(Bag(T))", "some->asSet()->union(some->asBag())->size()"},
      {"Set(T).union(Set(T))", "some->asSet()->union(some->asSet())->size()"},
      {"Set(T).intersection(Bag(T))", "some->asSet()->intersection(some->asBag())->size()"},
      {"Set(T).intersection(Set(T))", "some->asSet()->intersection(some->asSet())->size()"},
      {"Set(T).symmetricDifference(Set(T))",
       "obs->asSet()->symmetricDifference(obs->reverse()->asSet())->size()"},
      {"Set(T).collect(Any)", "some->asSet()->collect(i | i * 2)->size()"},
      {"Set(T).-(Set(T))", "let d : Set(Integer) = some->asSet() - some->asSet() in d->size()"},
      // Bags.
      {"Bag(T).excluding(Any)", "some->asBag()->excluding(some->last())->size()"},
      {"Bag(T).flatten()", "nested->asBag()->flatten()->size()"},
      {"Bag(T).including(Any)", "some->asBag()->including(some->first())->size()"},
      {"Bag(T).intersection(Set(T))", "some->asBag()->intersection(some->asSet())->size()"},
      {"Bag(T).intersection(Bag(T))", "some->asBag()->intersection(some->asBag())->size()"},
      {"Bag(T).union(Set(T))", "some->asBag()->union(some->asSet())->size()"},
      {"Bag(T).union(Bag(T))", "some->asBag()->union(some->asBag())->size()"},
      {"Bag(T).reject(Boolean)", "some->asBag()->reject(i | i > 0)->size()"},
      {"Bag(T).select(Boolean)", "some->asBag()->select(i | i > 0)->size()"},
      {"Bag(T).collect(Any)", "some->asBag()->collect(i | i * 2)->size()"},
      // Sequences.
      {"Sequence(T).append(Any)", "obs->append(obs->first())->size()"},
      {"Sequence(T).prepend(Any)", "obs->prepend(obs->first())->size()"},
      {"Sequence(T).at(Integer)", "obs->at(200000).value"},
      {"Sequence(T).subSequence(Integer,Integer)", "obs->subSequence(2, 199999)->size()"},
      {"Sequence(T).excluding(Any)", "obs->excluding(obs->last())->size()"},
      {"Sequence(T).first()", "obs->first().value"},
      {"Sequence(T).last()", "obs->last().value"},
      {"Sequence(T).flatten()", "nested->flatten()->size()"},
      {"Sequence(T).including(Any)", "obs->including(obs->first())->size()"},
      {"Sequence(T).indexOf(Any)", "obs->indexOf(obs->last())"},
      {"Sequence(T).insertAt(Integer,Any)", "obs->insertAt(1, obs->last())->size()"},
      {"Sequence(T).reverse()", "obs->reverse()->size()"},
      {"Sequence(T).firstN(Integer)", "obs->firstN(200000)->size()"},
      {"Sequence(T).lastN(Integer)", "obs->lastN(200000)->size()"},
      {"Sequence(T).union(Sequence(T))", "obs->union(obs)->size()"},
      {"Sequence(T).collect(Any)", "obs->collect(o | o.value)->size()"},
      {"Sequence(T).reject(Boolean)", "obs->reject(o | o.value > 0)->size()"},
      {"Sequence(T).select(Boolean)", "obs->select(o | o.value > 0)->size()"},
      // Quantities: the largest value and a compound unit; conversions across the whole vocabulary.
      {"PQ.abs()", std::string(kPQ) + ".abs()"},
      {"PQ.convert(String)", std::string(kPQ) + ".convert('ug')"},
      {"PQ.canonical()", std::string(kPQ) + ".canonical()"},
      {"PQ.inverted()", std::string(kPQ) + ".inverted()"},
      {"PQ.max(PQ)", std::string(kPQ) + " max Factory.PQ(1.0e-300, 'ug')"},
      {"PQ.min(PQ)", std::string(kPQ) + " min Factory.PQ(1.0e-300, 'ug')"},
      {"PQ.roundTo(Integer)", std::string(kPQ) + ".roundTo(2000000000)"},
      {"PQ.toInterval()", std::string(kPQ) + ".toInterval()"},
      {"PQ./(Integer)", std::string(kPQ) + " / 3"},
      {"PQ./(Real)", std::string(kPQ) + " / 1.0e-300"},
      {"PQ./(PQ)", std::string(kPQ) + " / Factory.PQ(1.0e-300, 'ug')"},
      {"PQ.>=(PQ)", std::string(kPQ) + " >= Factory.PQ(1.0e-300, 'ug')"},
      {"PQ.>(PQ)", std::string(kPQ) + " > Factory.PQ(1.0e-300, 'ug')"},
      {"PQ.<=(PQ)", std::string(kPQ) + " <= Factory.PQ(1.0e-300, 'ug')"},
      {"PQ.<(PQ)", std::string(kPQ) + " < Factory.PQ(1.0e-300, 'ug')"},
      {"PQ.-()", "-" + std::string(kPQ)},
      {"PQ.-(PQ)", std::string(kPQ) + " - Factory.PQ(1.0e300, 'ug')"},
      {"PQ.*(Integer)", std::string(kPQ) + " * 2000000000"},
      {"PQ.*(Real)", std::string(kPQ) + " * 1.0e300"},
      {"PQ.*(PQ)", std::string(kPQ) + " * " + kPQ},
      {"PQ.+(PQ)", std::string(kPQ) + " + Factory.PQ(1.0e300, 'ug')"},
      // Points in time: the furthest steps in the smallest and the calendar's units.
      {"TS.precision()", std::string(kTS) + ".precision()"},
      {"TS.+(PQ)", std::string(kTS) + " + Factory.PQ(1.0e15, 'mo')"},
      {"TS.-(PQ)", std::string(kTS) + " - Factory.PQ(1.0e15, 'ms')"},
      {"TS.-(TS)", std::string(kTS) + " - Factory.TS('00010101')"},
      {"TS.min(TS)", std::string(kTS) + " min Factory.TS('00010101')"},
      {"TS.max(TS)", std::string(kTS) + " max Factory.TS('99991231')"},
      {"TS.toInterval()", std::string(kTS) + ".toInterval()"},
      {"TS.toPQ()", std::string(kTS) + ".toPQ()"},
      {"TS.<(TS)", std::string(kTS) + " < Factory.TS('00010101')"},
      {"TS.<=(TS)", std::string(kTS) + " <= Factory.TS('00010101')"},
      {"TS.>=(TS)", std::string(kTS) + " >= Factory.TS('00010101')"},
      {"TS.>(TS)", std::string(kTS) + " > Factory.TS('00010101')"},
      // No rule reaches it: the compiler finds it and ANY's equals(ANY) equally fit.
      {"TS.equals(TS)", kUnreachable},
  };
  return rows;
}

class GelloBuiltInBudget : public GelloObservationTest {
 protected:
  void SetUp() override {
    GelloObservationTest::SetUp();
    TRef<IRTTIClass> tuple = OCLRegistry().Globals()->Get_Tuple();
    Inputs = ModelClass("Inputs", tuple);
    Inputs->AddMember(MakeRef<TRTTIProperty>("text", StringClass()));
    Inputs->AddMember(MakeRef<TRTTIProperty>("needle", StringClass()));
    Inputs->AddMember(MakeRef<TRTTIProperty>("digits", StringClass()));
    Inputs->AddMember(
        MakeRef<TRTTIProperty>("ints", SystemClass(&TOCLSystemClasses::SequenceInteger)));
    Inputs->AddMember(MakeRef<TRTTIProperty>("obs", ObservationList));
    Inputs->AddMember(
        MakeRef<TRTTIProperty>("some", SystemClass(&TOCLSystemClasses::SequenceInteger)));
    auto nestedClass = MakeRef<TRTTIClass>("Model::Sequence(Sequence(Observation))",
                                           OCLRegistry().Globals()->Get_Sequence(), ObservationList);
    nestedClass->SetInstanceIntf(OCLRegistry().Globals()->Get_Sequence()->GetInstanceIntf());
    Model->AddMember(nestedClass);
    Inputs->AddMember(MakeRef<TRTTIProperty>("nested", nestedClass));
    Inputs->AddMember(
        MakeRef<TRTTIProperty>("texts", SystemClass(&TOCLSystemClasses::SequenceString)));
    Inputs->AddMember(
        MakeRef<TRTTIProperty>("needles", SystemClass(&TOCLSystemClasses::SequenceString)));

    Context = MakeRef<TOCLTuple>(TRef<IRTTIClass>(Inputs));
    auto text = [](std::string value) {
      return TRef<IRTTIClassInstance>(TOCLString::CreateValued(value).get());
    };
    Context->SetPropertyByName("text", text(std::string(kTextBytes, 'a')));
    Context->SetPropertyByName("needle", text(std::string(kTextBytes / 2, 'a') + "b"));
    Context->SetPropertyByName("digits", text(std::string(kTextBytes, '9')));
    // The text and the needle, each held kTextsHeld times (one String, many references).
    auto held = [&](const char* name, const char* property) {
      TRef<IRTTIClassInstance> made = SystemClass(&TOCLSystemClasses::SequenceString)->CreateInstance();
      auto* sequence = InterfaceCast<IOCLCollection>(made.get());
      TRef<IOCLAny> value = Supports<IOCLAny>(Context->GetPropertyByName(property));
      for (int i = 0; i < kTextsHeld; ++i) sequence->Add(value);
      Context->SetPropertyByName(name, made);
    };
    held("texts", "text");
    held("needles", "needle");
    auto ints = MakeRef<TSequence_Integer_>();
    auto obs = MakeRef<TOCLSequence>();
    obs->SetInstanceType(TRef<IRTTIClass>(ObservationList));
    for (int i = kElements; i > 0; --i) {
      ints->Add(TRef<IOCLAny>(MakeRef<TOCLInteger>(i).get()));
      obs->Add(TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(i, std::to_string(i)).get())));
    }
    Context->SetPropertyByName("ints", TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(ints.get())));
    Context->SetPropertyByName("obs", TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(obs.get())));
    auto some = MakeRef<TSequence_Integer_>();
    for (int i = kSomeElements; i > 0; --i) some->Add(TRef<IOCLAny>(MakeRef<TOCLInteger>(i).get()));
    Context->SetPropertyByName("some", TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(some.get())));
    // A thousand sequences of 200 tuples each.
    auto nested = MakeRef<TOCLSequence>();
    nested->SetInstanceType(TRef<IRTTIClass>(nestedClass));
    for (int s = 0; s < kElements / 200; ++s) {
      auto part = MakeRef<TOCLSequence>();
      part->SetInstanceType(TRef<IRTTIClass>(ObservationList));
      for (int i = 0; i < 200; ++i)
        part->Add(TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(s * 200 + i, "n").get())));
      nested->Add(TRef<IOCLAny>(static_cast<IOCLSequence*>(part.get())));
    }
    Context->SetPropertyByName("nested",
                               TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(nested.get())));
  }
  void TearDown() override {
    Context = nullptr;
    GelloObservationTest::TearDown();
  }

  // Each rule, with fast forms on and off, ends with the run's time limit within twice the
  // budget.
  void ExpectEachEndsOnTheClock(std::initializer_list<const char*> rules);

  TRef<TRTTIClass> Inputs;
  TRef<TOCLTuple> Context;
};

TEST_F(GelloBuiltInBudget, EveryRegisteredOperationHasARow) {
  const std::vector<std::string> operations = RegistryOperations();
  const std::set<std::string> registered(operations.begin(), operations.end());
  for (const std::string& key : registered)
    EXPECT_TRUE(Rows().count(key)) << "no worst-input row for the built-in " << key;
  for (const auto& [key, rule] : Rows())
    EXPECT_TRUE(registered.count(key)) << "a row for " << key << ", which the registry no longer has";
}

TEST_F(GelloBuiltInBudget, EachEndsWithinTwiceTheBudget) {
  const std::vector<std::string> operations = RegistryOperations();
  const std::set<std::string> registered(operations.begin(), operations.end());
  for (const std::string& key : registered) {
    const auto row = Rows().find(key);
    if (row == Rows().end()) continue;  // the test above names it
    SCOPED_TRACE(key + ": " + row->second);
    const std::string& rule = row->second;
    if (rule == kUnreachable) {
      const TObservationCompilation& probe = Compile(
          std::string("imports iso_21090_datatypes\nimports Model\ncontext Inputs\n") + kUnreachableProbe,
          false);
      EXPECT_FALSE(probe.ok) << "a rule reaches it now: give it a row";
      Compilations.clear();
      continue;
    }
    const TObservationCompilation& compiled =
        Compile("imports iso_21090_datatypes\nimports Model\ncontext Inputs\n" +
                    (rule.starts_with("let ") ? rule : "let q : Integer = 0 in " + rule),
                false);
    std::string messages;
    for (const std::string& message : compiled.messages) messages += message + "\n";
    ASSERT_TRUE(compiled.ok) << messages;
    auto vm = MakeRef<TGelloVM>();
    vm->Load(compiled.yacc->Globals(), true);
    TGelloVMLimits limits;
    limits.max_milliseconds = kBudgetMilliseconds;
    vm->SetLimits(limits);
    const auto start = ThreadCpuTime();
    TRef<IOCLAny> result = vm->Execute(TRef<IOCLAny>(static_cast<IOCLTuple*>(Context.get())));
    const auto taken = (ThreadCpuTime() - start).count();
    const std::string outcome = Describe(result);
    // A sanitized build does the same work several times slower between its clock checks.
    EXPECT_LT(taken, 2 * kBudgetMilliseconds * TestTimeouts::Scale()) << outcome.substr(0, 200);
    // An answer (an ISO value may be one with a null flavour), or an undefined value that says
    // why there is none.
    TRef<IANY> iso = Supports<IANY>(result);
    const bool answer = !OCLValueIsUndefined(result) || (iso && iso->GetnullFlavor());
    EXPECT_TRUE(answer || !result->GetExceptionMessage().empty()) << outcome.substr(0, 200);
    std::printf("%-45s %5lld ms  %s\n", key.c_str(), static_cast<long long>(taken),
                outcome.substr(0, 80).c_str());
    Compilations.clear();
  }
}

void GelloBuiltInBudget::ExpectEachEndsOnTheClock(std::initializer_list<const char*> rules) {
  for (bool fast : {true, false}) {
    for (const char* rule : rules) {
      SCOPED_TRACE(std::string(rule) + (fast ? " (fast forms)" : ""));
      const TObservationCompilation& compiled = Compile(
          std::string("imports Model\ncontext Inputs\nlet q : Integer = 0 in ") + rule, false);
      ASSERT_TRUE(compiled.ok);
      auto vm = MakeRef<TGelloVM>();
      vm->Load(compiled.yacc->Globals(), fast);
      TGelloVMLimits limits;
      limits.max_milliseconds = kBudgetMilliseconds;
      vm->SetLimits(limits);
      const auto start = ThreadCpuTime();
      const std::string outcome =
          Describe(vm->Execute(TRef<IOCLAny>(static_cast<IOCLTuple*>(Context.get()))));
      EXPECT_LT(ThreadCpuTime() - start, std::chrono::milliseconds(2 * kBudgetMilliseconds * TestTimeouts::Scale()));
      // Built in place: GCC 12's bounds check misreads a temporary string + a text here.
      std::string expected = "undefined: ";
      expected += kGelloVMTimeLimit;
      EXPECT_EQ(outcome, expected);
      Compilations.clear();
    }
  }
}

// A pattern reaches the engine by three routes: the machine's own instruction, the String's
// method with a pattern computed at run time, and the fast form of a loop's body. Each stops on
// the run's clock, and the run ends with its time limit, on a subject that makes the engine try
// every start position.
TEST_F(GelloBuiltInBudget, EveryRouteOfAPatternStopsOnTheClock) {
  ExpectEachEndsOnTheClock({
      "text.matches('a*b')",
      "text.matches('a*' + 'b')",
      "text.matchPos('a*' + 'b')",
      "Sequence{text, text}->select(s | s.matches('a*b'))->size()",
      "Sequence{text, text}->exists(s | s.matches('a*b'))",
  });
}

// A built-in that walks a text (a byte or a code point a step) visits the run's budget a block of
// steps at a time, so a loop that calls it on many long texts stops on the clock: each call is
// short beside the budget, but a thousand of them are not, and the loop itself reads the clock
// only every thousand elements. Each row's result is small, so only the clock can stop it.
TEST_F(GelloBuiltInBudget, EveryWalkOverATextStopsOnTheClock) {
  ExpectEachEndsOnTheClock({
      "texts->collect(s | s.size())->size()",
      "needles->collect(s | s.pos('b'))->size()",
      "texts->collect(s | s.substring(5242878, 5242879))->size()",
      "texts->collect(s | s.ltrim('a'))->size()",
      "texts->collect(s | s.rtrim('a'))->size()",
      "texts->iterate(s; n : Integer = 0 | n + s.size())",
      "texts->select(s | s.size() = 0)->size()",
  });
}

}  // namespace
}  // namespace halyard
