// GELLO collection operations compiled and run: select, reject, collect, exists, forAll, iterate,
// sortedBy, flatten and the conversions over the observation model and over literals, with
// implicit, named and typed iterators; the optimised select and collect over a lazy loader; the
// compile diagnostics; and the instructions' edge cases on programs built by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "GelloObservationModel.h"
#include "GelloVMProgram.h"
#include "gello/GelloActionsCollections.h"
#include "gello/GelloVMInstructions.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {
namespace {

using namespace gellotest;

// Serves a fixed list of elements and records what the optimised select and collect ask it;
// answers null to both unless told to answer a collection.
class TRecordingLoader : public TebInterfacedObject, public virtual IRTTILazyLoader {
 public:
  // GetElementCount and LoadElement serve these, so the plain iteration still finds its elements
  // when a path call has answered null.
  std::vector<TRef<IOCLAny>> Elements;
  // Left null, it makes SelectByPath and CollectByPath answer null, and the instruction has to go
  // through the elements itself. Set, it comes back as the answer to both calls, whatever path
  // they were given.
  TRef<IOCLCollection> Answer;
  // One line of text is added for each path call, in the order of the calls, so a test can compare
  // both what was asked and when.
  std::vector<std::string> Calls;

  TRef<IInterface> GetContext() override { return nullptr; }
  TRef<IRTTIIterator> LoadIterator(const TRef<IRTTIClass>&) override { return nullptr; }
  int GetElementCount() override { return static_cast<int>(Elements.size()); }
  void Load(const TRef<IRTTIClassInstance>&) override {}
  TRef<IRTTIClassInstance> LoadProperty(const TRef<IRTTIClassInstance>&, const TRef<IRTTIProperty>&) override {
    return nullptr;
  }
  // The index is not checked here: it must lie from 0 to GetElementCount() - 1. The class asked
  // for is ignored, and the element is returned as it was stored.
  TRef<IRTTIClassInstance> LoadElement(int index, const TRef<IRTTIClass>&) override {
    return TRef<IRTTIClassInstance>(Elements[static_cast<std::size_t>(index)].get());
  }
  TRef<IRTTIClassInstance> LoadPath(const std::vector<std::string>&, const TRef<IRTTIClass>&) override {
    return nullptr;
  }
  TRef<IRTTIClassInstance> LoadPathIndexed(const std::vector<std::string>&, const TRef<IRTTIClass>&, int) override {
    return nullptr;
  }
  void FlushCache() override {}
  TRef<IRTTIClassInstance> SelectByPath(const std::vector<std::string>& path, const std::string& match,
                                        const TRef<IRTTIClass>& collectionClass) override {
    // Gives for example "select [o,code] = 'bp' as Set(Observation)". A null class is written as
    // "-", so the record never dereferences it.
    Calls.push_back("select " + Steps(path) + " = '" + match + "' as " +
                    (collectionClass ? collectionClass->GetName() : "-"));
    return TRef<IRTTIClassInstance>(Answer.get());
  }
  TRef<IRTTIClassInstance> CollectByPath(const std::vector<std::string>& path,
                                         const TRef<IRTTIClass>& resultClass) override {
    Calls.push_back("collect " + Steps(path) + " as " + (resultClass ? resultClass->GetName() : "-"));
    return TRef<IRTTIClassInstance>(Answer.get());
  }

 private:
  // Joins the steps with commas inside brackets: {"o", "code"} gives "[o,code]" and an empty path
  // gives "[]", which keeps a call without a path visible in the record.
  static std::string Steps(const std::vector<std::string>& path) {
    std::string text = "[";
    for (std::size_t i = 0; i < path.size(); ++i) text += (i ? "," : "") + path[i];
    return text + "]";
  }
};

// A patient whose observations are (60, hr), (40, bp), (75, hr) and whose history is (60, hr),
// (40, bp), (no value, x), (60, hr).
class GelloCollections : public GelloObservationTest {
 protected:
  TRef<IOCLAny> Observed(std::int64_t value, const std::string& code) {
    return TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(value, code).get()));
  }
  // Sets the code and leaves the value property alone, so a rule that reads value gets null. This
  // is the element that makes a comparison unknown and a sort key missing.
  TRef<IOCLAny> WithoutValue(const std::string& code) {
    auto obs = MakeRef<TOCLTuple>(TRef<IRTTIClass>(Observation));
    obs->SetPropertyByName("code", TRef<IRTTIClassInstance>(TOCLString::CreateValued(code).get()));
    return TRef<IOCLAny>(static_cast<IOCLTuple*>(obs.get()));
  }
  // Either argument may be null: the property is then set to null, which is how
  // NullCollectionsGiveNull gets a patient whose collections are missing and not merely empty.
  TRef<IOCLAny> PatientWith(const TRef<IOCLAny>& observations, const TRef<IOCLAny>& history) {
    TRef<IOCLAny> patient = NewPatient();
    patient->SetPropertyByName("observations", TRef<IRTTIClassInstance>(observations.get()));
    patient->SetPropertyByName("history", TRef<IRTTIClassInstance>(history.get()));
    return patient;
  }
  TRef<IOCLAny> ObservationsSet() {
    auto set = MakeRef<TOCLSet>(TRef<IRTTIClass>(ObservationSet));
    // The order of adding is the order the expected texts show, as in Bag{hr,bp,hr}; changing it
    // here changes the results of many cases.
    for (const TRef<IOCLAny>& obs : {Observed(60, "hr"), Observed(40, "bp"), Observed(75, "hr")}) set->Add(obs);
    return TRef<IOCLAny>(static_cast<IOCLSet*>(set.get()));
  }
  TRef<IOCLAny> HistorySequence() {
    auto list = MakeRef<TOCLSequence>(TRef<IRTTIClass>(ObservationList));
    // The two (60, hr) entries are separate objects with equal content. They give sortedBy a tie
    // and give asSet on the codes a repeat to drop, while the Sequence itself keeps both.
    for (const TRef<IOCLAny>& obs : {Observed(60, "hr"), Observed(40, "bp"), WithoutValue("x"), Observed(60, "hr")})
      list->Add(obs);
    return TRef<IOCLAny>(static_cast<IOCLSequence*>(list.get()));
  }
  TRef<IOCLAny> FullPatient() { return PatientWith(ObservationsSet(), HistorySequence()); }

  // Compiles (failing the test on messages) and runs over `context`.
  std::string RunRule(const std::string& source, const TRef<IOCLAny>& context) {
    const TObservationCompilation& compiled = Compile(source);
    EXPECT_TRUE(compiled.ok) << source << "\n" << JoinedMessages(compiled.messages);
    // EXPECT_TRUE records the failure and goes on, and an ASSERT cannot be used in a function that
    // returns a value. This return keeps a rule that did not compile from being run, and its text
    // matches no expected result.
    if (!compiled.ok) return "not compiled";
    return Run(compiled, context);
  }
};

// ----------------------------------------------------------------------------------------------
// Compiled and run

TEST_F(GelloCollections, RulesOverTheObservationModel) {
  // The expected text is the class of the result followed by its content. Worked through: iterate
  // adds 0 + 60 + 40 + 75 = 175. sortedBy over history has the keys 60, 40, null, 60 for hr, bp,
  // x, hr, which gives x, bp, hr, hr.
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      // Implicit and named iterators, typed iterators, bodies that read the element.
      {"observations->select(value > 50)->collect(value)", "Bag(Integer) Bag{60,75}"},
      {"observations->select(o | o.value > 50)->collect(o | o.value)", "Bag(Integer) Bag{60,75}"},
      {"observations->select(o : Model::Observation | o.value > 50)->collect(code)", "Bag(String) Bag{hr,hr}"},
      {"observations->reject(value > 50)->collect(code)", "Bag(String) Bag{bp}"},
      // collect on a Set gives a Bag, on a Sequence a Sequence; null results are kept.
      {"observations->collect(code)", "Bag(String) Bag{hr,bp,hr}"},
      {"history->collect(o | o.value)", "Sequence(Integer) Sequence{60,40,null,60}"},
      {"history->collect(code)->asSet()", "Set(String) Set{hr,bp,x}"},
      // A body that is unknown (a comparison with a missing value) excludes the element.
      {"history->select(value > 50)->collect(code)", "Sequence(String) Sequence{hr,hr}"},
      {"history->select(value < 50)->collect(code)", "Sequence(String) Sequence{bp}"},
      {"observations->exists(value > 70)", "Boolean true"},
      {"observations->exists(o | o.value > 80)", "Boolean false"},
      {"observations->forAll(value > 30)", "Boolean true"},
      {"observations->forAll(code = 'hr')", "Boolean false"},
      // exists and forAll on an empty collection.
      {"observations->select(value > 100)->exists(value > 0)", "Boolean false"},
      {"observations->select(value > 100)->forAll(value > 0)", "Boolean true"},
      // iterate with an accumulator; over an empty collection the initial value.
      {"observations->iterate(o; total : Integer = 0 | total + o.value)", "Integer 175"},
      {"observations->select(value > 100)->iterate(o; total : Integer = 5 | total + o.value)", "Integer 5"},
      // sortedBy: missing keys first, equal keys in their order.
      {"history->sortedBy(value)->collect(code)", "Sequence(String) Sequence{x,bp,hr,hr}"},
      {"observations->sortedBy(o | o.value)->collect(value)", "Sequence(Integer) Sequence{40,60,75}"},
      {"history->collect(code)->size()", "Integer 4"},
  };
  // One patient serves all the cases, so the expected texts also depend on no rule changing its
  // collections.
  TRef<IOCLAny> patient = FullPatient();
  for (const auto& c : cases) {
    // All cases fail at the same source line, so the trace is what tells which rule it was.
    SCOPED_TRACE(c.source);
    EXPECT_EQ(RunRule(c.source, patient), c.expected);
  }
}

// A missing collection is told apart from an empty one. On an empty collection exists gives false,
// forAll gives true and iterate gives its initial value; here all three give null, and so do the
// operations that would return a collection.
TEST_F(GelloCollections, NullCollectionsGiveNull) {
  TRef<IOCLAny> patient = PatientWith(nullptr, nullptr);
  for (const char* source :
       {"observations->exists(value > 0)", "observations->forAll(value > 0)", "observations->select(value > 0)",
        "history->reject(value > 0)", "history->collect(code)", "history->sortedBy(value)",
        "observations->iterate(o; n : Integer = 0 | n + 1)", "observations->asSequence()"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(RunRule(source, patient), "null");
  }
}

// These rules read nothing from the context, so it is null. The iterate over 3, 1, 2 shows the
// order of the visits: 0 * 10 + 3 = 3, then 31, then 312. Null elements are skipped by select but
// visited by iterate, which counts 3 for Sequence{1, null, 2}. An unknown body drops the element
// in select, yet makes the whole result undefined in reject and forAll.
TEST_F(GelloCollections, RulesOverLiterals) {
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"Set{1, 2, 3}->select(x | x > 1)", "Set(Integer) Set{2,3}"},
      {"Sequence{1, 2, 3}->select(x | if x = 2 then unknown else true endif)", "Sequence(Integer) Sequence{1,3}"},
      {"Sequence{1, null, 3}->select(x | true)", "Sequence(Integer) Sequence{1,3}"},
      {"Sequence{3, 1, 2}->iterate(e; acc : Integer = 0 | acc * 10 + e)", "Integer 312"},
      {"Sequence{1, null, 2}->iterate(e; n : Integer = 0 | n + 1)", "Integer 3"},
      {"Sequence{}->iterate(e; acc : Integer = 5 | acc + 1)", "Integer 5"},
      {"Set{}->exists(x | true)", "Boolean false"},
      // An empty literal starts a typed accumulator.
      {"Sequence{1, 2}->iterate(e; acc : Sequence(Integer) = Sequence{} | acc)", "Sequence(Integer) Sequence{}"},
      {"Set{}->forAll(x | false)", "Boolean true"},
      // A Set sorted is a Sequence; null keys first, then ascending, ties in order.
      {"Set{3, 1, 2}->sortedBy(x | x)", "Sequence(Integer) Sequence{1,2,3}"},
      {"Sequence{3, 1, 2}->sortedBy(x | if x = 2 then null else x endif)", "Sequence(Integer) Sequence{2,1,3}"},
      // After a sort only neighbours collapse; unsorted, every repeat does.
      {"Sequence{2, 1, 2, 1}->sortedBy(x | x)->asSet()", "Set(Integer) Set{1,2}"},
      {"Sequence{3, 1, 2, 1}->sortedBy(x | if x = 2 then null else x endif)->asSet()", "Set(Integer) Set{2,1,3}"},
      {"Sequence{1, 2, 1}->asSet()", "Set(Integer) Set{1,2}"},
      {"Sequence{1, 2, 1}->asBag()", "Bag(Integer) Bag{1,2,1}"},
      {"Set{1, 2}->asSequence()", "Sequence(Integer) Sequence{1,2}"},
      // flatten: a Set of Sets never repeats; a Sequence keeps repeats and drops nulls.
      {"Set{Set{1, 2}, Set{2, 3}}->flatten()", "Set(Integer) Set{1,2,3}"},
      {"Sequence{Sequence{1, 2}, Sequence{2, null}}->flatten()", "Sequence(Integer) Sequence{1,2,2}"},
      {"Sequence{Sequence{Sequence{1}}, Sequence{Sequence{2}}}->flatten()", "Sequence(Integer) Sequence{1,2}"},
      {"Set{1, 2}->collect(x | x * 2)", "Bag(Integer) Bag{2,4}"},
      {"Sequence{1, 2}->collect(x | 'a')", "Sequence(String) Sequence{a,a}"},
      // Failures of a whole operation: undefined results.
      {"Sequence{1, 2}->reject(x | if x = 2 then unknown else false endif)",
       "undefined: unable to convert extended boolean \"unknown\" value"},
      {"Sequence{1, 2}->forAll(x | if x = 2 then unknown else true endif)",
       "undefined: unable to convert extended boolean \"unknown\" value"},
      {"Sequence{2, 1}->sortedBy(x | Tuple{a = x})", "undefined: Data type can't be sorted."},
  };
  // For the asSet case over 3, 1, 2, 1, the keys are 3, 1, null, 1, so the sort gives 2, 1, 1, 3.
  // The neighbouring ones collapse, which leaves Set{2,1,3} in key order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(RunRule(c.source, nullptr), c.expected);
  }
}

// A constant collection is the kind it is written as: compared by its kind's content.
TEST_F(GelloCollections, ConstantCollectionsCompareByContent) {
  // The order of the elements counts for a Sequence and not for a Set. The let cases put the same
  // variable on both sides, and the last case compares a collection computed at run time with a
  // constant one.
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"Sequence{1, 2} = Sequence{1, 2}", "Boolean true"},
      {"Sequence{1, 2} <> Sequence{1, 2}", "Boolean false"},
      {"Sequence{1, 2} = Sequence{2, 1}", "Boolean false"},
      {"Set{1} = Set{1}", "Boolean true"},
      {"Set{1, 2} = Set{2, 1}", "Boolean true"},
      {"Set{1} <> Set{2}", "Boolean true"},
      {"let a : Sequence(Integer) = Sequence{1, 2}\na = a", "Boolean true"},
      {"let a : Sequence(Integer) = Sequence{1, 2}\na <> a", "Boolean false"},
      {"Sequence{1, 2}->includesAll(Sequence{2})", "Boolean true"},
      {"Sequence{1, 2}->select(x | x > 0) = Sequence{1, 2}", "Boolean true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(RunRule(c.source, nullptr), c.expected);
  }
}

TEST_F(GelloCollections, FlattenStopsAtItsDepthBound) {
  // Writes the number 1 inside the given number of Sequences: nested(2) is
  // "Sequence{Sequence{1}}->flatten()".
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "Sequence{";
    text += "1";
    for (int i = 0; i < depth; ++i) text += "}";
    return text + "->flatten()";
  };
  // The bound counts the levels inside the outermost Sequence, so a text with one level more than
  // the bound still flattens to its single element. One further level gives an undefined result
  // with the message, not a partly flattened collection.
  EXPECT_EQ(RunRule(nested(kGelloMaxFlattenDepth + 1), nullptr), "Sequence(Integer) Sequence{1}");
  EXPECT_EQ(RunRule(nested(kGelloMaxFlattenDepth + 2), nullptr), std::string("undefined: ") + kGelloFlattenTooDeep);
}

// ----------------------------------------------------------------------------------------------
// The tree the compiler builds

TEST_F(GelloCollections, ImplicitAndNamedIterators) {
  // The body names no iterator, so the compiler makes one and resolves the bare name value as a
  // property of it. The checks below walk down that tree: select, its comparison, the property
  // value, and at the bottom the reference to the iterator.
  const TObservationCompilation& implicit = Compile("observations->select(value > 3)");
  ASSERT_TRUE(implicit.ok) << JoinedMessages(implicit.messages);
  // Supports gives null when the object lacks the interface, so each cast is asserted before the
  // result is used.
  TRef<IRTTICollectionMethod> select = Supports<IRTTICollectionMethod>(implicit.Result());
  ASSERT_TRUE(select);
  EXPECT_EQ(select->GetName(), "select");
  ASSERT_TRUE(select->Getiterator());
  EXPECT_EQ(select->Getiterator()->GetName(), "$ITERATOR$1");
  // Compares pointers: the iterator must have the model's own class object as its type, not
  // another class of the same name.
  EXPECT_EQ(select->Getiterator()->GetPropertyType().get(), static_cast<IRTTIClass*>(Observation.get()));
  ASSERT_EQ(select->Getparams()->GetCount(), 1);
  auto comparison = Supports<IRTTIMethodCall>(select->Getparams()->GetItems(0));
  ASSERT_TRUE(comparison);
  // The left operand of a comparison is the receiver of the call, and the right operand is its
  // parameter. For value > 3 the receiver is therefore value, whose own receiver is the iterator.
  auto value = Supports<IRTTIPropertyRef>(comparison->Getclassref());
  ASSERT_TRUE(value);
  EXPECT_EQ(value->GetName(), "value");
  auto object = Supports<IRTTIPropertyRef>(value->Getclassref());
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetName(), "$ITERATOR$1");
  // select keeps the class of its source, again checked as the same class object, so a chained
  // operation sees a Set of observations.
  EXPECT_EQ(select->GetValueType().get(), static_cast<IRTTIClass*>(ObservationSet.get()));

  const TObservationCompilation& named = Compile("observations->select(o | o.value > 3)");
  ASSERT_TRUE(named.ok) << JoinedMessages(named.messages);
  select = Supports<IRTTICollectionMethod>(named.Result());
  ASSERT_TRUE(select && select->Getiterator());
  EXPECT_EQ(select->Getiterator()->GetName(), "o");

  const TObservationCompilation& typed = Compile("observations->select(o : Model::Observation | o.value > 3)");
  ASSERT_TRUE(typed.ok) << JoinedMessages(typed.messages);
  select = Supports<IRTTICollectionMethod>(typed.Result());
  ASSERT_TRUE(select && select->Getiterator());
  EXPECT_EQ(select->Getiterator()->GetName(), "o");
  // The type written after the iterator's name does not become a parameter; the body remains the
  // single one.
  EXPECT_EQ(select->Getparams()->GetCount(), 1);

  const TObservationCompilation& accumulated = Compile("observations->iterate(e; acc : Integer = 0 | acc + e.value)");
  ASSERT_TRUE(accumulated.ok) << JoinedMessages(accumulated.messages);
  TRef<IRTTICollectionMethod> iterate = Supports<IRTTICollectionMethod>(accumulated.Result());
  ASSERT_TRUE(iterate && iterate->Getiterator() && iterate->Getaccum());
  EXPECT_EQ(iterate->GetName(), "iterate");
  EXPECT_EQ(iterate->Getiterator()->GetName(), "e");
  EXPECT_EQ(iterate->Getaccum()->GetName(), "acc");
  EXPECT_EQ(iterate->GetValueType()->GetName(), "Integer");
  // The initial value hangs on the accumulator as its property value. It does not appear among the
  // operation's parameters.
  auto initial = Supports<IRTTILiteral>(iterate->Getaccum()->GetPropertyValue());
  ASSERT_TRUE(initial);
  EXPECT_EQ(initial->GetasString(), "0");

  // Each implicit iterator takes the next number of the compilation.
  const TObservationCompilation& two = Compile("observations->select(value > 3)->collect(code)");
  ASSERT_TRUE(two.ok) << JoinedMessages(two.messages);
  // The result of a chain is its last operation, here the collect; the select is below it as the
  // source.
  TRef<IRTTICollectionMethod> collect = Supports<IRTTICollectionMethod>(two.Result());
  ASSERT_TRUE(collect && collect->Getiterator());
  // The select took number 1, so the collect takes 2. The numbering starts again with each
  // compilation: had it gone on from the first rule of this test, which already used 1, this name
  // would end in 3.
  EXPECT_EQ(collect->Getiterator()->GetName(), "$ITERATOR$2");
  EXPECT_EQ(collect->GetValueType()->GetName(), "Bag(String)");
}

// Each rule must be refused, and both an error and the given text must be found in the messages.
// The two are looked for separately, so a case states a part of the message and not its full
// wording or position.
TEST_F(GelloCollections, CompileDiagnostics) {
  struct {
    std::string source;
    std::string message;
  } cases[] = {
      {"latest.value->size()", "operand must be collection."},
      {"observations->nothere(value)", "collection operator not defined - nothere"},
      {"observations->select(value)",
       "collection operator does not match this parameter list - got select(Integer), expected select(Boolean)"},
      {"observations->iterate(o; n : String = 0 | n)", "= --> incompatible types"},
      {"observations->iterate(o; n : Integer = 0 | 'a')", "; --> incompatible types"},
      {"observations->join(a; b; true; c)", "join --> join is not supported"},
      {"age->size()", "Missing Parameter list to method call"},
      // The iterator variable is not visible after its body.
      {"observations->select(o | o.value > 3)->collect(o.value)", "o --> variable not defined at this scope"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source);
    EXPECT_FALSE(compiled.ok);
    EXPECT_TRUE(compiled.HasMessage("Error:")) << JoinedMessages(compiled.messages);
    EXPECT_TRUE(compiled.HasMessage(c.message)) << JoinedMessages(compiled.messages);
  }
  // Using -> for something that is no collection operation is just a warning when the operand is a
  // collection, and the rule still compiles. On an operand that is no collection, as in the first
  // case above, it is an error.
  const TObservationCompilation& warned = Compile("observations->size()");
  EXPECT_TRUE(warned.ok) << JoinedMessages(warned.messages);
  EXPECT_TRUE(warned.HasMessage("Warning:")) << JoinedMessages(warned.messages);
  EXPECT_TRUE(warned.HasMessage(std::string("size") + kGelloNotCollectionOp)) << JoinedMessages(warned.messages);
}

// ----------------------------------------------------------------------------------------------
// The optimised select and collect over a lazy loader

TEST_F(GelloCollections, LazyLoaderIsAskedWithThePathAndANullAnswerFallsBack) {
  // call is the text the loader is expected to record, and expected is the result of the whole
  // rule. The comparison value > 50 yields no path, yet the loader is still asked first and the
  // elements are then tested one by one.
  struct {
    std::string source;
    std::string call;
    std::string expected;
  } cases[] = {
      {"observations->select(code = 'hr')->collect(value)", "select [code] = 'hr' as Set(Observation)",
       "Bag(Integer) Bag{60,75}"},
      // A path from a named iterator starts with the iterator's name.
      {"observations->select(o | o.code = 'bp')->collect(value)", "select [o,code] = 'bp' as Set(Observation)",
       "Bag(Integer) Bag{40}"},
      {"observations->select(value > 50)->collect(value)", "select [] = '' as Set(Observation)",
       "Bag(Integer) Bag{60,75}"},
      {"observations->collect(value)", "collect [value] as Bag(Integer)", "Bag(Integer) Bag{60,40,75}"},
      {"observations->collect(o | o.code)", "collect [o,code] as Bag(String)", "Bag(String) Bag{hr,bp,hr}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // A new loader for each case keeps Calls free of the previous rule's entries, so that entry 0
    // belongs to this rule.
    auto loader = MakeRef<TRecordingLoader>();
    loader->Elements = {Observed(60, "hr"), Observed(40, "bp"), Observed(75, "hr")};
    // No element is added to the set itself. The right results can come only through the loader's
    // GetElementCount and LoadElement, which shows that the iteration works on a lazy collection
    // too.
    auto lazy = MakeRef<TOCLSet>(TRef<IRTTIClass>(ObservationSet));
    lazy->SetLazyLoader(TRef<IRTTILazyLoader>(loader.get()));
    TRef<IOCLAny> patient = PatientWith(TRef<IOCLAny>(static_cast<IOCLSet*>(lazy.get())), nullptr);
    EXPECT_EQ(RunRule(c.source, patient), c.expected);
    // Stops the test before the next line reads an entry that is not there.
    ASSERT_FALSE(loader->Calls.empty());
    // Compares the first call alone; what the later operations of a chain may ask is left open.
    EXPECT_EQ(loader->Calls[0], c.call);
  }
}

TEST_F(GelloCollections, LazyLoaderAnswerReplacesTheIteration) {
  auto loader = MakeRef<TRecordingLoader>();
  loader->Elements = {Observed(60, "hr"), Observed(40, "bp")};
  // The value 99 is in neither of the loader's elements, so seeing it proves that the answer was
  // used and nothing was iterated. The bag is made without a class and the result prints as
  // Bag(T), not as the Bag(Integer) the rule compiles to: the answer is passed on as it is.
  auto answer = MakeRef<TOCLBag>();
  answer->Add(TRef<IOCLAny>(OCLNewInteger(99)));
  loader->Answer = TRef<IOCLCollection>(static_cast<IOCLBag*>(answer.get()));
  auto lazy = MakeRef<TOCLSet>(TRef<IRTTIClass>(ObservationSet));
  lazy->SetLazyLoader(TRef<IRTTILazyLoader>(loader.get()));
  TRef<IOCLAny> patient = PatientWith(TRef<IOCLAny>(static_cast<IOCLSet*>(lazy.get())), nullptr);
  EXPECT_EQ(RunRule("observations->collect(value)", patient), "Bag(T) Bag{99}");
}

// ----------------------------------------------------------------------------------------------
// The instructions on programs built by hand

// Replaces the top with a value computed from it, for bodies of hand-built thunks.
class T_TEST_APPLY final : public TGelloInstruction {
 public:
  using TFunction = TRef<IOCLAny> (*)(const TRef<IOCLAny>&);
  explicit T_TEST_APPLY(TFunction function) : FFunction(function) {}
  std::string emit() const override { return "TEST_APPLY"; }
  // Takes the place of the top value without changing the stack's depth, so the thunk still ends
  // with exactly one value, its result. The function has already returned its own reference by the
  // time the slot is overwritten, so a body that returns its argument works as well.
  void execute(TGelloVM& vm) override { vm.Settop(FFunction(vm.top())); }
  TFunction FFunction;
};

// As a body this makes each element its own sort key, or its own collected value.
TRef<IOCLAny> Itself(const TRef<IOCLAny>& value) { return value; }

// Runs single instructions on programs emitted by hand. An instruction's address is its place in
// the order of the Emit calls, counted from 0, and the branch targets and thunk addresses are
// written as plain numbers. Adding or removing an instruction therefore means adjusting the BRUN
// target and the first argument of the iterating instruction.
class GelloCollectionInstructions : public GelloRegistryTest {
 protected:
  // A negative number stands for a null element: {1, -1} becomes Sequence{1,null}. Real negative
  // integers cannot be tested through this helper.
  static TRef<IOCLAny> Integers(std::initializer_list<int> values) {
    auto list = MakeRef<TOCLSequence>(SystemClass(&TOCLSystemClasses::SequenceInteger));
    for (int value : values) list->Add(value < 0 ? TRef<IOCLAny>() : TRef<IOCLAny>(OCLNewInteger(value)));
    return TRef<IOCLAny>(static_cast<IOCLSequence*>(list.get()));
  }
  // The collection sorted by its elements themselves (ENTER 1; the collection; SORTEDBY over a
  // thunk that loads the element).
  TRef<IOCLCollection> SortedByItself(const TRef<IOCLAny>& collection) {
    // Returns the collection and not its text, so that a caller can check the sorted mark and the
    // identity of the elements. The result class is the integer sequence whatever is sorted; the
    // test with texts uses it too and looks at the elements alone.
    auto program = MakeRef<TGelloVMTestProgram>();
    // Reserves frame slot 1, where SORTEDBY puts the current element and from where the thunk's
    // LDL 1 reads it. The slot number has to agree in all three instructions.
    program->Emit<T_ENTER>(1);
    program->Emit<T_LITERAL>(collection);
    // Jumps over the thunk at 3 to 5. Without it the program would run into the body and its
    // EXIT_THUNK before any iteration had started.
    program->Emit<T_BRUN>(6);
    program->Emit<T_LDL>(1);  // 3
    program->Emit<T_TEST_APPLY>(Itself);
    program->Emit<T_EXIT_THUNK>();
    program->Emit<T_SORTEDBY>(3, 1, Sequence());  // 6
    program->Emit<T_EXIT>(1);
    auto vm = MakeRef<TGelloVM>();
    vm->LoadExecutable(program);
    return Supports<IOCLCollection>(vm->Execute(nullptr));
  }
  // ENTER 1; the collection; the iterating instruction over a thunk that loads the element and
  // applies `body`.
  template <class TInstruction, class... TArgs>
  std::string RunIteration(const TRef<IOCLAny>& collection, T_TEST_APPLY::TFunction body, TArgs&&... args) {
    // The instruction under test gets the thunk's address 3 and the frame slot 1, then whatever
    // the caller adds: one class for most, two for T_COLLECT. The thunk takes up 3 to 5, and the
    // NULL at 6 separates it from the instruction at 7.
    auto program = MakeRef<TGelloVMTestProgram>();
    program->Emit<T_ENTER>(1);
    program->Emit<T_LITERAL>(collection);
    program->Emit<T_BRUN>(7);
    program->Emit<T_LDL>(1);  // 3: the thunk
    program->Emit<T_TEST_APPLY>(body);
    program->Emit<T_EXIT_THUNK>();
    program->Emit<T_NULL>();  // never reached
    program->Emit<TInstruction>(3, 1, std::forward<TArgs>(args)...);  // 7
    program->Emit<T_EXIT>(1);
    auto vm = MakeRef<TGelloVM>();
    vm->LoadExecutable(program);
    return Describe(vm->Execute(nullptr));
  }
  static TRef<IRTTIClass> Sequence() { return SystemClass(&TOCLSystemClasses::SequenceInteger); }
};

// A null element, or one that is no integer, gives false and not null. An instruction that let
// null elements through to this body would therefore count them as not odd, which the forAll check
// on {1, 3, -1} relies on.
TRef<IOCLAny> IsOdd(const TRef<IOCLAny>& value) {
  auto integer = Supports<IOCLInteger>(value);
  return TRef<IOCLAny>(TOCLBoolean::BooleanValue(integer && integer->GetasInt64() % 2 != 0));
}
// Gives a text where a Boolean is expected, to show what the instructions do with a body of the
// wrong type.
TRef<IOCLAny> NotABoolean(const TRef<IOCLAny>&) { return TRef<IOCLAny>(OCLNewString("yes")); }

TEST_F(GelloCollectionInstructions, IteratingInstructionsOnHandBuiltPrograms) {
  TRef<IRTTIClass> integer = IntegerClass();
  // Of 1, 2, 3 and null the body holds for 1 and 3.
  EXPECT_EQ(RunIteration<T_SELECT>(Integers({1, 2, 3, -1}), IsOdd, Sequence()), "Sequence(Integer) Sequence{1,3}");
  EXPECT_EQ(RunIteration<T_SELECT>(Integers({1, 2}), NotABoolean, Sequence()), "Sequence(Integer) Sequence{}");
  EXPECT_EQ(RunIteration<T_REJECT>(Integers({1, 2, 3}), IsOdd, Sequence()), "Sequence(Integer) Sequence{2}");
  // An element whose body is no Boolean is left out here just as it is by select; reject does not
  // take it for a false.
  EXPECT_EQ(RunIteration<T_REJECT>(Integers({1, 2}), NotABoolean, Sequence()), "Sequence(Integer) Sequence{}");
  EXPECT_EQ(RunIteration<T_COLLECT>(Integers({1, -1}), Itself, Sequence(), Sequence()),
            "Sequence(Integer) Sequence{1,null}");
  EXPECT_EQ(RunIteration<T_EXISTS>(Integers({2, 4}), IsOdd, integer), "Boolean false");
  EXPECT_EQ(RunIteration<T_EXISTS>(Integers({}), IsOdd, integer), "Boolean false");
  // IsOdd gives false for null, so a true result shows that forAll passes over the null element
  // without letting it decide.
  EXPECT_EQ(RunIteration<T_FORALL>(Integers({1, 3, -1}), IsOdd, integer), "Boolean true");
  // A body that is no Boolean does not count as false: nothing contradicts the condition, and it
  // holds.
  EXPECT_EQ(RunIteration<T_FORALL>(Integers({1, 2}), NotABoolean, integer), "Boolean true");
  EXPECT_EQ(RunIteration<T_SORTEDBY>(Integers({3, -1, 1, 3}), Itself, Sequence()),
            "Sequence(Integer) Sequence{null,1,3,3}");
  // Every iterating instruction on a null collection gives null.
  EXPECT_EQ(RunIteration<T_SELECT>(nullptr, IsOdd, Sequence()), "null");
  EXPECT_EQ(RunIteration<T_EXISTS>(nullptr, IsOdd, integer), "null");
  EXPECT_EQ(RunIteration<T_FORALL>(nullptr, IsOdd, integer), "null");
  EXPECT_EQ(RunIteration<T_SORTEDBY>(nullptr, Itself, Sequence()), "null");
  // A value that is no collection fails the instruction.
  EXPECT_EQ(RunIteration<T_SELECT>(TRef<IOCLAny>(OCLNewInteger(1)), IsOdd, Sequence()),
            "undefined: Interface not supported");
}

// Texts sorted by sortedBy come in the order of their bytes (unsigned, a prefix before the longer
// text) and equal texts in their first order: generated texts of 0 to 24 bytes over NUL, 'a',
// 'b', 0x7F, 0x80 and 0xFF, many sharing their first 8 or 16 bytes, against that order written
// out here.
TEST_F(GelloCollectionInstructions, SortedTextsComeInTheOrderOfTheirBytes) {
  // The bytes 0x80 and 0xFF are negative where char is signed. A comparison of plain chars would
  // then put them before 'a', which this alphabet brings to light; NUL does the same for code that
  // stops at the end of a C string.
  const char alphabet[] = {'\0', 'a', 'b', '\x7f', '\x80', '\xff'};
  // A fixed seed gives the same 600 texts in each run, so a failure can be repeated. Changing the
  // order or number of the calls to next changes all the texts that follow.
  std::uint32_t seed = 12345;
  // A linear congruential generator: the unsigned multiplication wraps, which is well defined, and
  // the upper 16 bits are reduced to 0 to bound - 1. The bound must not be 0.
  auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  // The prefixes are 0, 8, 16 and 16 bytes long, and up to 8 bytes are added, which gives the 24
  // at most. The last one is built from a count because a literal would end at its first NUL.
  const std::string prefixes[] = {"", "2020-000", "2020-00012345678", std::string(16, '\0')};
  std::vector<std::string> texts;
  for (int i = 0; i < 600; ++i) {
    std::string text = prefixes[next(4)];
    // A length of 0 leaves the bare prefix. That happens for each prefix in about one of 36 draws,
    // some 17 times in 600, so there are plenty of equal texts to test the order of ties.
    const std::uint32_t length = next(9);
    for (std::uint32_t k = 0; k < length; ++k) text += alphabet[next(6)];
    texts.push_back(text);
  }
  auto list = MakeRef<TOCLSequence>(SystemClass(&TOCLSystemClasses::SequenceString));
  // Plain pointers for comparing identity; they own nothing. made[i] is the object made from
  // texts[i], so both lists must be filled in step.
  std::vector<IOCLAny*> made;
  for (const std::string& text : texts) {
    TRef<IOCLAny> string(TOCLString::CreateValued(text).get());
    made.push_back(string.get());
    list->Add(string);
  }
  // The order of the rule: byte by byte as unsigned values; a text that is a prefix of the
  // other comes first; equal texts keep their places.
  auto before = [](const std::string& a, const std::string& b) {
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
      // The casts are what make the order unsigned: '\x80' becomes 128 and comes after 'a' with
      // 97.
      const auto x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
      if (x != y) return x < y;
    }
    // Reached when the shared length is equal throughout. "a" comes before "a" followed by a NUL,
    // as 1 < 2; with equal lengths it gives false both ways, which makes the texts a tie.
    return a.size() < b.size();
  };
  // Sorts positions and not the texts, so that expected[i] tells which of the original texts
  // belongs at place i, and through made which object.
  std::vector<std::size_t> expected(texts.size());
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
  // Stable, because tied positions must stay ascending; std::sort could put equal texts in another
  // order and make the expectation itself wrong.
  std::stable_sort(expected.begin(), expected.end(),
                   [&](std::size_t a, std::size_t b) { return before(texts[a], texts[b]); });

  TRef<IOCLCollection> sorted =
      SortedByItself(TRef<IOCLAny>(static_cast<IOCLSequence*>(list.get())));
  ASSERT_TRUE(sorted);
  // Asserted first, so that the loop cannot index expected beyond its end and lost elements do not
  // go unnoticed.
  ASSERT_EQ(sorted->GetCount(), static_cast<int>(texts.size()));
  for (int i = 0; i < sorted->GetCount(); ++i) {
    SCOPED_TRACE(i);
    // Compares the objects and not their texts: two equal texts that had changed places would look
    // right by content.
    EXPECT_EQ(sorted->GetItems(i).get(), made[expected[static_cast<std::size_t>(i)]]);
  }
}

TEST_F(GelloCollectionInstructions, SortedResultIsMarkedAndConversionsKeepElements) {
  TRef<IOCLCollection> sorted = SortedByItself(Integers({2, 1, 2, 1}));
  ASSERT_TRUE(sorted);
  EXPECT_TRUE(sorted->GetSorted());

  // Puts the source on the stack, lets make emit the instructions under test, and returns the text
  // of what is on top at EXIT. ENTER 0 is enough because these instructions run no thunk and need
  // no frame slot.
  auto convert = [&](auto make, const TRef<IOCLAny>& source) {
    auto p = MakeRef<TGelloVMTestProgram>();
    p->Emit<T_ENTER>(0);
    p->Emit<T_LITERAL>(source);
    make(*p);
    p->Emit<T_EXIT>(1);
    auto machine = MakeRef<TGelloVM>();
    machine->LoadExecutable(p);
    return Describe(machine->Execute(nullptr));
  };
  // The unspecific Bag class, which is why the result prints as Bag(T) although the elements are
  // integers.
  TRef<IRTTIClass> bag = SystemClass(&TOCLSystemClasses::Bag);
  EXPECT_EQ(convert([&](TGelloVMTestProgram& p) { p.Emit<T_AS_BAG>(bag); }, Integers({1, -1, 1})),
            "Bag(T) Bag{1,null,1}");
  EXPECT_EQ(convert([&](TGelloVMTestProgram& p) { p.Emit<T_AS_SEQUENCE>(Sequence()); }, nullptr), "null");
  // A literal's element added to the collection below it.
  EXPECT_EQ(convert(
                [&](TGelloVMTestProgram& p) {
                  // The constant is pushed above the collection. ADD_ELEMENT takes it off again
                  // and leaves the collection on top for EXIT.
                  p.Emit<T_ICONST>("7");
                  p.Emit<T_ADD_ELEMENT>();
                },
                Integers({1})),
            "Sequence(Integer) Sequence{1,7}");
}

// The constructors work out lazy_path and match from the tree of the body, so they are checked
// here without running a program. LazyLoaderIsAskedWithThePathAndANullAnswerFallsBack shows the
// same values arriving at a loader.
TEST_F(GelloCollectionInstructions, OptimisedFormsBuildTheirPathOnce) {
  TRef<IRTTIClass> integer = IntegerClass();
  TRef<IRTTIClass> string = StringClass();
  // A generated iterator name adds no step to the path, while a name such as o becomes its first
  // step.
  auto iterator = MakeRef<TRTTIPropertyRef>("$ITERATOR$1", integer);
  auto named = MakeRef<TRTTIPropertyRef>("o", integer);
  // Builds object.code. The calls can be nested: code(code(cast)) is the property code of the
  // property code of the cast iterator.
  auto code = [](const TRef<IRTTIValue>& object) {
    return TRef<IRTTIValue>(MakeRef<TRTTIPropertyRef>("code", StringClass(), nullptr, object));
  };
  auto equals = [&](const TRef<IRTTIValue>& left, const TRef<IRTTIValue>& right) {
    return TRef<IRTTIValue>(MakeRef<TRTTIMethodCall>("=", BooleanClass(), left, ListOf({right})));
  };
  // The cast of the iterator to Integer; it shows up in the path as a step of its own,
  // "#type:Integer", ahead of the properties.
  auto cast = MakeRef<TRTTIMethodCall>("oclAsType", integer, TRef<IRTTIValue>(iterator),
                                       ListOf({MakeRef<TRTTIClassLiteral>(integer)}));
  struct {
    TRef<IRTTIValue> body;
    std::string path;
    std::string match;
  } cases[] = {
      {equals(code(iterator), Str("hr")), "code", "hr"},
      {equals(code(named), Str("hr")), "o,code", "hr"},
      {equals(code(code(cast)), Str("x")), "#type:Integer,code,code", "x"},
      // A comparison with anything but a string literal adds nothing.
      {equals(code(iterator), Int(3)), "", ""},
      {code(iterator), "code", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body->Print(style_gello, false, 0));
    // The 3 and the 1 are a thunk address and a frame slot as in the programs above, but nothing
    // is executed, so they lead nowhere here.
    T_SELECT_OPTIMIZE select(3, 1, Sequence(), c.body);
    std::string path;
    for (const std::string& step : select.lazy_path) path += (path.empty() ? "" : ",") + step;
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(select.match, c.match);
  }
  // The same body gives T_SELECT_OPTIMIZE the path "code". For collect the result would be the
  // Boolean of the comparison and not the value at the path, so no path is built.
  T_COLLECT_OPTIMIZE collect(3, 1, Sequence(), Sequence(), equals(code(iterator), Str("hr")));
  EXPECT_TRUE(collect.lazy_path.empty());
  // A body that is nothing but a property path can be handed to the loader whole, with the
  // iterator's name in front.
  T_COLLECT_OPTIMIZE collectNamed(3, 1, Sequence(), Sequence(), code(named));
  EXPECT_EQ(collectNamed.lazy_path, (TLazyLoadPath{"o", "code"}));
  (void)string;
}

}  // namespace
}  // namespace halyard
