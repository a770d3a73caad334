// A collection an operation builds from its argument is typed as a literal of the same elements
// is: every operation of the registry's collection classes that adds its argument (or, taking a
// collection, the argument's elements) to a copy of the receiver answers a collection whose
// element class is the receiver's widened as a literal's is, with the literal's warning, on every
// route; its numbers then add as that class's do.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GelloObservationModel.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloBuiltCollections = GelloObservationTest;

// n is 7, computed at run time.
const char* const kBuiltPrelude = "imports Model\ncontext Patient\nlet n : Integer = latest.value\n";

// The operations that add what they are given to a copy of the receiver: the value (including,
// append, prepend, insertAt) or the elements of the collection (union, symmetricDifference) that
// the receiver does not already hold. The others answer elements of the receiver.
const std::set<std::string> kAdding = {"including", "append", "prepend", "insertAt", "union", "symmetricDifference"};
// Those that put the value first: prepend, and insertAt at position 1.
const std::set<std::string> kFirst = {"prepend", "insertAt"};

// The element class of a collection of `soFar` once a value of `added` joins it: `soFar` when
// the value is of it or below it; else the first of its ancestors the value is of or below;
// never Any: where none is, the last class below Any.
TRef<IRTTIClass> Widened(TRef<IRTTIClass> soFar, const TRef<IRTTIClass>& added) {
  const TRef<IRTTIClass> any = OCLRegistry().Globals()->Get_Any();
  auto holds = [&](const TRef<IRTTIClass>& c) { return added.get() == c.get() || added->HasAncestor(c); };
  while (!holds(soFar) && soFar->GetAncestor() && soFar->GetAncestor().get() != any.get()) soFar = soFar->GetAncestor();
  return soFar;
}

// "Set" for Set(T), Set(Integer) or Set{...}.
std::string KindOf(const std::string& name) { return name.substr(0, name.find_first_of("({")); }

// What the receiver Sequence{n} of the operation's kind is given: a number of the class above
// Integer, or a collection; each as the value itself, or inside a literal where the operation
// takes a collection.
struct TGiven {
  const char* name;
  const char* value;  // as written
  const char* text;   // as the answer writes it
  TRef<IRTTIClass> of;  // its class
};

TEST_F(GelloBuiltCollections, ABuiltCollectionHasTheElementClassOfTheLiteralOfItsElements) {
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  const TRef<IRTTIClass> integer = OCLSystemClass(&TOCLSystemClasses::Integer);
  const TGiven givens[] = {
      {"a Real", "2.5", "2.5", OCLSystemClass(&TOCLSystemClasses::Real)},
      {"a Sequence", "Sequence{n}", "Sequence{7}", OCLSystemClass(&TOCLSystemClasses::SequenceInteger)},
  };
  int rows = 0;
  std::set<std::string> operations;
  for (const TRef<IRTTIClass>& cls : {globals->Get_Collection(), globals->Get_Set(), globals->Get_Bag(), globals->Get_Sequence()}) {
    const std::string kind = KindOf(cls->GetName());
    TRef<IRTTIElementList> members = cls->GetMembers();
    for (int i = 0; i < members->GetCount(); ++i) {
      TRef<IRTTIMethod> method = Supports<IRTTIMethod>(members->GetItems(i));
      if (!method || !kAdding.count(method->GetName())) continue;
      const std::string name = method->GetName();
      for (const TGiven& given : givens) {
        // Positions are 1; the value is given as itself, or inside a literal of the kind taken.
        std::string args;
        TRef<IRTTIElementList> params = method->GetParams();
        for (int p = 0; p < params->GetCount(); ++p) {
          TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(p));
          TRef<IRTTIClass> type = param ? param->GetPropertyType() : nullptr;
          std::string arg = given.value;
          if (type && type.get() == integer.get()) arg = "1";
          else if (type && type->IsCollection())
            arg = KindOf(type->GetName()) + "{" + given.value + "}";
          args += (p ? ", " : "") + arg;
        }
        const std::string call = kind + "{n}->" + name + "(" + args + ")";
        SCOPED_TRACE(given.name + std::string(": ") + call);
        const std::string answerKind = KindOf(method->GetResultType()->GetName());
        const std::string element = Widened(integer, given.of)->GetName();
        const std::string held = kFirst.count(name) ? std::string(given.text) + ",7" : "7," + std::string(given.text);
        const TObservationCompilation& compiled = Compile(kBuiltPrelude + call, false);
        ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
        EXPECT_TRUE(compiled.HasMessage("incompatible element types. demoting to ancestor " + element));
        EXPECT_EQ(RunEveryRoute(compiled, NewPatient()), answerKind + "(" + element + ") " + answerKind + "{" + held + "}");
        // Its numbers add as Reals; a collection held is one element.
        const std::string asked = std::string(given.value) == "2.5" ? "->sum()" : "->size()";
        const TObservationCompilation& counted = Compile(kBuiltPrelude + call + asked, false);
        ASSERT_TRUE(counted.ok);
        EXPECT_EQ(RunEveryRoute(counted, NewPatient()), asked == "->sum()" ? "Real 9.5" : "Integer 2");
        Compilations.clear();
        ++rows;
      }
      operations.insert(kind + "::" + name);
    }
  }
  // The registry gave the table its rows: every adding operation of each kind.
  for (const char* operation : {"Set::including", "Set::union", "Set::symmetricDifference", "Bag::including",
                                "Bag::union", "Sequence::including", "Sequence::append", "Sequence::prepend",
                                "Sequence::insertAt", "Sequence::union"})
    EXPECT_TRUE(operations.count(operation)) << operation;
  EXPECT_GE(rows, 24);
}

// The copy answers as the literal of the same elements, whatever the value is; an operation that
// adds nothing keeps the receiver's class, and a value of the receiver's class changes nothing.
TEST_F(GelloBuiltCollections, ABuiltCollectionAnswersAsTheLiteralOfItsElements) {
  struct TRow {
    const char* built;
    const char* literal;  // null: the answer below
    const char* answer = nullptr;
  };
  const TRow rows[] = {
      {"Sequence{n}->including('a')", "Sequence{n, 'a'}"},
      {"Sequence{n}->including('a')->size()", "Sequence{n, 'a'}->size()"},
      {"Sequence{n}->including(2.5)->sum()", "Sequence{n, 2.5}->sum()"},
      {"Sequence{n}->union(Sequence{2.5})->sum()", "Sequence{n, 2.5}->sum()"},
      {"let b : Sequence(Sequence(Integer)) = Sequence{Sequence{n}} in Sequence{n}->union(b)",
       "Sequence{n, Sequence{n}}"},
      // In a body, where the fast form would make the call: made as the machine makes it.
      {"Sequence{Sequence{n}}->collect(v | v->including(2.5))->first()", nullptr, "Sequence(Real) Sequence{7,2.5}"},
      {"Sequence{n}->union(Sequence{})", "Sequence{n}"},
      {"Sequence{n}->including(null)", "Sequence{n, null}"},
      {"Sequence{}->including(2.5)", "Sequence{2.5}"},
      {"Sequence{}->including(2.5)->sum()", "Sequence{2.5}->sum()"},
      {"Bag{4, 8}->sum()", nullptr, "Integer 12"},
      {"Sequence{n}->including(3)", nullptr, "Sequence(Integer) Sequence{7,3}"},
      {"Sequence{n}->including(3)->sum()", nullptr, "Integer 10"},
      {"Sequence{2.5}->including(n)->sum()", nullptr, "Real 9.5"},
      {"Sequence{n}->excluding(2.5)", nullptr, "Sequence(Integer) Sequence{7}"},
      {"Set{n}->intersection(Set{7.0})->sum()", nullptr, "Integer 7"},
      {"Sequence{4611686018427387904, 4611686018427387904}->sum()", nullptr, "undefined: Native method exception: Sequence(Integer).sum [integer overflow in sum()]"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.built);
    const TObservationCompilation& built = Compile(kBuiltPrelude + std::string(row.built), false);
    ASSERT_TRUE(built.ok) << (built.messages.empty() ? "" : built.messages[0]);
    std::string expected = row.answer ? row.answer : "";
    if (row.literal) {
      const TObservationCompilation& literal = Compile(kBuiltPrelude + std::string(row.literal), false);
      ASSERT_TRUE(literal.ok);
      expected = RunEveryRoute(literal, NewPatient());
    }
    EXPECT_EQ(RunEveryRoute(built, NewPatient()), expected);
    Compilations.clear();
  }
}

}  // namespace
}  // namespace halyard
