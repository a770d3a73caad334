// A value a limit made undefined never turns into an answer, wherever it stands in a rule: the
// receiver, an argument, an element, an iterator's body, a statistic's operand, flatten's inner
// collection, the operand of not, the condition of if, a let. The rule answers undefined (a
// Boolean: unknown) with the first limit's message; only the absorbing cases of three-valued
// logic and the definedness tests answer a value, and a count that reads no element stays a count.
// Every route agrees: the fast forms, the machine's own instructions and a stepped debug run.
#include <gtest/gtest.h>

#include <string>

#include "GelloObservationModel.h"
#include "gello/GelloRange.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLString.h"

namespace halyard {
namespace {

using namespace gellotest;

// An over-limit range (seven million integers, made at run time), an over-limit String (a pad
// past the largest), and the messages they carry.
const std::string kRange = "Sequence{1 .. latest.value * 1000000}";
const std::string kText = "latest.code.lpad(" + std::to_string(kOCLMaxPadSize * 4) + ", 'a')";
const std::string kRangeMessage = kGelloRangeTooLarge;
const std::string kTSMessage = "TS conversion error: value is too large.";
const std::string kPQMessage = "Native method exception: PQ.* [Floating point overflow]";
const std::string kTextMessage = "Native method exception: String.lpad [String.lpad: size out of range]";

// A value's outcome, a failed one told apart from one undefined for any other reason.
std::string Outcome(const TRef<IOCLAny>& value) {
  return OCLValueFailed(value) ? "failed: " + value->GetExceptionMessage() : Describe(value);
}

class GelloFailedValues : public GelloObservationTest {
 protected:
  // The rule's outcome by every route, after the rule's prelude.
  std::string RunEveryRoute(const std::string& rule, const TRef<IOCLAny>& context) {
    const TObservationCompilation& compiled = Compile(
        "imports iso_21090_datatypes\nimports Model\ncontext Patient\nlet U : Sequence(Integer) = " +
            kRange + "\nlet S : String = " + kText +
            "\nlet P : TS = Factory.TS('99991231') + Factory.PQ(1.0, 'd')\n"
            "let Q : PQ = Factory.PQ(1.0e300, 'kg') * 1.0e300\nlet Yes : Boolean = true\n"
            "let No : Boolean = false\nlet A : String = 'ab'\n" +
            (rule.starts_with("let ") ? rule : "let q : Integer = 0 in " + rule),
        false);
    std::string messages;
    for (const std::string& message : compiled.messages) messages += message + "\n";
    EXPECT_TRUE(compiled.ok) << messages;
    if (!compiled.ok) return "not compiled";
    const std::string outcome = GelloObservationTest::RunEveryRoute(compiled, context, Outcome);
    Compilations.clear();
    return outcome;
  }
};

struct TRow {
  const char* rule;
  std::string expected;
};

// A value a limit made undefined, with the limit's message.
std::string Failed(const std::string& message) { return "failed: " + message; }

// The rules that turned a limit into an answer: each must answer a failed value with the message.
TEST_F(GelloFailedValues, ALimitIsNeverAnAnswer) {
  const TRow rows[] = {
      // A body of an iterator.
      {"Sequence{1, 2}->select(i | U->isEmpty())->size()", Failed(kRangeMessage)},
      {"Sequence{1, 2}->select(i | i > 1 and U->isEmpty())->size()", Failed(kRangeMessage)},
      {"Sequence{1, 2}->reject(i | U->isEmpty())->size()", Failed(kRangeMessage)},
      {"Sequence{1, 2}->exists(i | U->isEmpty())", Failed(kRangeMessage)},
      {"Sequence{1, 2}->forAll(i | U->isEmpty())", Failed(kRangeMessage)},
      {"Sequence{1, 2}->exists(i | i = 3 or U->isEmpty())", Failed(kRangeMessage)},
      {"Sequence{1, 2}->forAll(i | i < 3 and U->isEmpty())", Failed(kRangeMessage)},
      {"Sequence{1, 2}->sortedBy(i | U->size())->size()", Failed(kRangeMessage)},
      {"Sequence{1, 2}->iterate(i; a : Integer = 0 | a + U->size())", Failed(kRangeMessage)},
      // Bodies of the fast forms, over an element a limit made undefined.
      {"Sequence{S, 'x'}->select(t | t.size() > 0)->size()", Failed(kTextMessage)},
      {"Sequence{S, 'x'}->exists(t | t.size() > 5)", Failed(kTextMessage)},
      {"Sequence{S, 'x'}->forAll(t | t.size() < 5)", Failed(kTextMessage)},
      {"Sequence{S, 'x'}->sortedBy(t | t.size())->size()", Failed(kTextMessage)},
      {"Sequence{S, 'x'}->collect(t | t.size() * 1.5)->sum()", Failed(kTextMessage)},
      {"Sequence{S, 'x'}->collect(t | t.size() * 1.5)->average()", Failed(kTextMessage)},
      {"Sequence{'x', S}->select(t | t.matches('x'))->size()", Failed(kTextMessage)},
      // A statistic's operand, reached through collect (and its fold into the sum).
      {"Sequence{1, 2}->collect(i | U->size())->sum() + 1", Failed(kRangeMessage)},
      {"Sequence{1, 2}->collect(i | U->size())->average()", Failed(kRangeMessage)},
      {"Sequence{1, 2}->collect(i | U->size())->variance()", Failed(kRangeMessage)},
      {"Sequence{1, 2}->collect(i | U->size())->sort()->size()", Failed(kRangeMessage)},
      {"Sequence{U->size(), 1}->sum()", Failed(kRangeMessage)},
      {"Sequence{1, U->size()}->sum()", Failed(kRangeMessage)},
      // flatten's inner collection.
      {"Sequence{U}->flatten()->size()", Failed(kRangeMessage)},
      {"Sequence{U, U}->flatten()->forAll(i | i < 0)", Failed(kRangeMessage)},
      {"Sequence{Sequence{1}, U}->asSet()->flatten()->size()", Failed(kRangeMessage)},
      // A collect whose body answers a failed collection for each element, over a set.
      {"Sequence{2, 2, 2}->asSet()->collect(i | U->append(i))->flatten()", Failed(kRangeMessage)},
      {"Sequence{1, 2}->collect(i | U->append(i))->flatten()->size()", Failed(kRangeMessage)},
      // An argument that is no collection.
      {"1 + U->size()", Failed(kRangeMessage)},
      {"Sequence{1, 2}->includes(U->size())", Failed(kRangeMessage)},
      {"A.concat(S).size()", Failed(kTextMessage)},
      // A String a limit made undefined, under matches (the instruction and the fast form).
      {"S.matches('.*')", Failed(kTextMessage)},
      {"S.matches('a*b')", Failed(kTextMessage)},
      {"not S.matches('a')", Failed(kTextMessage)},
      {"A.matches(S)", Failed(kTextMessage)},
      {"Sequence{S}->select(t | t.matches('a'))->size()", Failed(kTextMessage)},
      {"S.size()", Failed(kTextMessage)},
      // not, if and a let carry the message.
      {"not U->isEmpty()", Failed(kRangeMessage)},
      {"if U->isEmpty() then 1 else 2 endif", Failed(kRangeMessage)},
      {"if not U->isEmpty() then 1 else 2 endif", Failed(kRangeMessage)},
      {"let n : Integer = U->size() in n * 2", Failed(kRangeMessage)},
      // An element the run could not compute, made for a class of its own (a generic operation's
      // answer), met by the body as it is rather than passed over as a null.
      {"Sequence{U->last(), 5}->select(i | i > 0)->size()", Failed(kRangeMessage)},
      {"Sequence{U->last(), 5}->forAll(i | i > 0)", Failed(kRangeMessage)},
      {"Sequence{U->last()}->select(i | S.matches('a'))->size()", Failed(kTextMessage)},
      {"Sequence{U->last(), 5}->collect(i | i + 1)->sum()", Failed(kRangeMessage)},
      // A tuple's member set from a value of another class the run could not compute.
      {"let t : Tuple(a : Integer) = Tuple{a = Sequence{'x'}->iterate(i; n : Integer = 0 | U->first())} in t.a",
       Failed(kRangeMessage)},
      {"let t : Tuple(a : Integer) = Tuple{a = Sequence{'x'}->iterate(i; n : Integer = 0 | U->first())} in "
       "Bag{t.a, 1}->sum()",
       Failed(kRangeMessage)},
      {"U->isEmpty() xor true", Failed(kRangeMessage)},
      {"U->isEmpty() and true", Failed(kRangeMessage)},
      {"U->isEmpty() or false", Failed(kRangeMessage)},
      {"U->isEmpty().implies(true and U->notEmpty())", Failed(kRangeMessage)},
      {"Yes.implies(U->isEmpty())", Failed(kRangeMessage)},
      // The first limit's message.
      {"U->size() + S.size()", Failed(kRangeMessage)},
      {"S.size() + U->size()", Failed(kTextMessage)},
      // A point in time past the calendar.
      {"P", Failed(kTSMessage)},
      {"P.oclIsDefined()", "Boolean false"},
      // A quantity past the range of a Real.
      {"Q", Failed(kPQMessage)},
      {"Q + Factory.PQ(1.0, 'kg')", Failed(kPQMessage)},
      {"Factory.PQ(1.0, 'kg') < Q", Failed(kPQMessage)},
      {"Sequence{Q, Factory.PQ(1.0, 'kg')}->exists(x | x > Factory.PQ(2.0, 'kg'))", Failed(kPQMessage)},
      {"P < Factory.TS('20200101')", Failed(kTSMessage)},
      // A property of a failed value of a record's class, read where the class lends its fields.
      {"Sequence{P, Factory.TS('20200101')}->collect(t | t.value)->first()", Failed(kTSMessage)},
      {"Sequence{Factory.PQ(1.0, 'kg'), Q}->select(x | x.unit = 'kg')->size()", Failed(kPQMessage)},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.rule);
    EXPECT_EQ(RunEveryRoute(row.rule, NewPatient()), row.expected);
  }
}

// Where a rule also meets data the record lacks (an absent bound, an absent collection or text),
// the limit is the answer: never lost to the absence, which a rule may read past
// (oclIfUndefined) as no limit may be.
TEST_F(GelloFailedValues, ALimitIsNeverLostToDataTheRecordLacks) {
  const TRow rows[] = {
      // A collection literal: a range whose bound the record lacks, and a failed element or range
      // before or after it.
      {"Sequence{1 .. history->size(), S.size()}", Failed(kTextMessage)},
      {"Sequence{S.size(), 1 .. history->size()}", Failed(kTextMessage)},
      {"Sequence{1 .. history->size(), 1 .. latest.value * 1000000}", Failed(kRangeMessage)},
      {"Sequence{history->size() .. S.size()}", Failed(kTextMessage)},
      // An iterate over a collection the record lacks, from a failed initial value.
      {"history->iterate(h; a : Integer = S.size() | a)", Failed(kTextMessage)},
      // A call with a collection argument the record left undefined, on a receiver holding a
      // failed element.
      {"Sequence{S.size()}->union(Sequence{1 .. history->size()})", Failed(kTextMessage)},
      // A call on an absent text with a failed argument.
      {"history->first().code.concat(S)", Failed(kTextMessage)},
      {"Sequence{S, 'x'}->collect(t | history->first().code.concat(t))->first()", Failed(kTextMessage)},
      // The fast form of equality with a constant, over a failed element.
      {"Sequence{S, 'x'}->select(t | t = 'x')->size()", Failed(kTextMessage)},
      {"Sequence{S, 'x'}->collect(t | t = 'x')->first()", Failed(kTextMessage)},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.rule);
    EXPECT_EQ(RunEveryRoute(row.rule, NewPatient()), row.expected);
  }
}

// What the limit does not decide keeps its answer: the absorbing cases, the definedness tests,
// counts that read no element, and an exists or forAll that one body decides.
TEST_F(GelloFailedValues, DecidedWhereTheLimitDoesNotMatter) {
  const TRow rows[] = {
      {"false and U->isEmpty()", "Boolean false"},
      {"U->isEmpty() and false", "Boolean false"},
      {"true or U->isEmpty()", "Boolean true"},
      {"U->isEmpty() or true", "Boolean true"},
      {"No.implies(U->isEmpty())", "Boolean true"},
      {"U->isEmpty().implies(true)", "Boolean true"},
      {"U->oclIsDefined()", "Boolean false"},
      {"U->size().oclIsDefined()", "Boolean false"},
      {"S.oclIsDefined()", "Boolean false"},
      {"U->size().oclIfUndefined(5)", "Integer 5"},
      {"Sequence{U, 1}->size()", "Integer 2"},
      {"Sequence{U->size(), 1}->notEmpty()", "Boolean true"},
      {"Sequence{1, 2}->collect(i | U->size())->size()", "Integer 2"},
      {"Sequence{1, 2}->exists(i | i = 2 or U->isEmpty())", "Boolean true"},
      {"Sequence{1, 2}->exists(i | i = 2) or U->isEmpty()", "Boolean true"},
      {"Sequence{1, 2}->forAll(i | i > 1 and U->isEmpty())", "Boolean false"},
      {"Sequence{U->size(), 2}->exists(i | i = 2)", "Boolean true"},
      {"Sequence{S, 'xxxxxx'}->exists(t | t.size() > 5)", "Boolean true"},
      {"Sequence{S, 'x'}->forAll(t | t.size() > 5)", "Boolean false"},
      {"Sequence{S, 'x'}->collect(t | t.size() * 1.5)->size()", "Integer 2"},
      {"Sequence{1, 2}->select(i | i > 0 or U->isEmpty())->size()", "Integer 2"},
      {"Sequence{1, 2}->collect(i | U->size())->select(i | i.oclIsDefined())->size()", "Integer 0"},
      {"Sequence{S, 'x'}->select(t | t.oclIsDefined())->size()", "Integer 1"},
      {"Sequence{S, 'x'}->last()", "String x"},
      {"let n : Integer = U->size() in 3", "Integer 3"},
      // Absent data is no limit: a property the record lacks keeps its meaning.
      {"Sequence{1, 2}->select(i | history->isEmpty())->size()", "Integer 0"},
      {"Sequence{1, 2}->exists(i | history->notEmpty())", "Boolean false"},
      {"not history->isEmpty()", "null"},
      // The Boolean's implies decides over absent data as over a failed value, by the call
      // instruction and by the fast form (a null receiver or argument is unknown).
      {"No.implies(history->first().value >= 1)", "Boolean true"},
      {"No.implies(history->first().value.abs() >= history->first().value)", "Boolean true"},
      {"Yes.implies(history->first().value >= 1)", "Boolean unknown"},
      {"let b : Boolean = history->first().value >= 1 in b.implies(Yes)", "Boolean true"},
      {"let b : Boolean = history->first().value >= 1 in b.implies(No)", "Boolean unknown"},
      {"let b : Boolean = history->first().value >= 1 in b.implies(b)", "null"},
      {"Sequence{1, 2}->forAll(i | No.implies(history->first().value >= i))", "Boolean true"},
      {"let b : Boolean = history->first().value >= 1 in Sequence{1, 2}->select(i | b.implies(i > 0))->size()",
       "Integer 2"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.rule);
    EXPECT_EQ(RunEveryRoute(row.rule, NewPatient()), row.expected);
  }
}

}  // namespace
}  // namespace halyard
