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
#include "gello/GelloVMInstructionsCalls.h"
#include "ocl/OCLExceptions.h"
#include "rtti/RttiExceptions.h"
#include "ocl/OCLValueWalk.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloBuiltCollections = GelloObservationTest;

// n is 7, computed at run time.
const char* const kBuiltPrelude = "imports Model\ncontext Patient\nlet n : Integer = latest.value\n";

// A collection of the kind named ("Set", "Sequence"; a Bag for "Bag" or "Collection") holding
// `element`, made directly as values, not by a rule.
TRef<IOCLAny> CollectionHolding(const std::string& kind, const TRef<IOCLAny>& element) {
  TRef<IOCLAny> made;
  if (kind == "Set") {
    auto set = MakeRef<TOCLSet>();
    set->Add(element);
    made = TRef<IOCLAny>(static_cast<IOCLSet*>(set.get()));
  } else if (kind == "Sequence") {
    auto sequence = MakeRef<TOCLSequence>();
    sequence->Add(element);
    made = TRef<IOCLAny>(static_cast<IOCLSequence*>(sequence.get()));
  } else {
    auto bag = MakeRef<TOCLBag>();
    bag->Add(element);
    made = TRef<IOCLAny>(static_cast<IOCLBag*>(bag.get()));
  }
  return made;
}

// "Set" for Set(T), Set(Integer) or Set{...}.
std::string KindOf(const std::string& name) { return name.substr(0, name.find_first_of("({")); }

// What the collection operation `method` of `cls` answers, run on the values themselves, on a
// collection of the class's kind holding 7, given `value` (inside a collection of the kind a
// parameter takes, and 1 for a position); null when it refuses. No rule is compiled: this is the
// operation's own answer.
TRef<IOCLAny> OperationAnswer(const TRef<IRTTIClass>& cls, const TRef<IRTTIMethod>& method,
                              const TRef<IOCLAny>& value) {
  const TRef<IRTTIClass> integer = OCLSystemClass(&TOCLSystemClasses::Integer);
  std::vector<TRef<IOCLAny>> args;
  TRef<IRTTIElementList> params = method->GetParams();
  for (int p = 0; p < params->GetCount(); ++p) {
    TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(p));
    TRef<IRTTIClass> type = param ? param->GetPropertyType() : nullptr;
    if (type && type.get() == integer.get()) args.push_back(TRef<IOCLAny>(MakeRef<TOCLInteger>(1).get()));
    else if (type && type->IsCollection()) args.push_back(CollectionHolding(KindOf(type->GetName()), value));
    else args.push_back(value);
  }
  const TRef<IOCLAny> receiver = CollectionHolding(KindOf(cls->GetName()), TRef<IOCLAny>(MakeRef<TOCLInteger>(7).get()));
  try {
    TRef<IOCLAny> answer = CallNativeBySlot(cls, method->GetVmtIndex(), receiver, args);
    return answer && !answer->unDefined() ? answer : nullptr;
  } catch (const EOCLException&) {
    return nullptr;  // the operation refuses the value
  } catch (const EEbInvocationException&) {
    return nullptr;  // the operation takes no value of that class
  }
}

// Whether the operation builds its answer from its argument: run on 7 and given 2.5 (a Real,
// the class above the receiver's Integers; inside a collection where it takes one), it answers
// a collection that holds 2.5. Every operation of the registry's collection classes that takes a
// value after its positions (an iterator's body aside) is tried, so that one added joins.
bool BuildsFromItsArgument(const TRef<IRTTIClass>& cls, const TRef<IRTTIMethod>& method) {
  const TRef<IRTTIClass> integer = OCLSystemClass(&TOCLSystemClasses::Integer);
  TRef<IRTTIElementList> params = method->GetParams();
  const int count = params ? params->GetCount() : 0;
  if (method->GetCollectionOp() || method->GetVmtIndex() < 1 || count == 0) return false;
  TRef<IRTTIProperty> last = Supports<IRTTIProperty>(params->GetItems(count - 1));
  if (!last || !last->GetPropertyType() || last->GetPropertyType().get() == integer.get()) return false;
  const TRef<IOCLAny> real(MakeRef<TOCLReal>("2.5").get());
  TRef<IOCLAny> answer = OperationAnswer(cls, method, real);
  if (!Supports<IOCLCollection>(answer)) return false;
  for (const TRef<IOCLAny>& element : OCLElementsOf(answer.get()))
    if (element && element->isEqual(real)) return true;
  return false;
}

// The element class of a collection of `soFar` once a value of `added` joins it: `soFar` when
// the value is of it or below it; else the first of its ancestors the value is of or below;
// never Any: where none is, the last class below Any.
TRef<IRTTIClass> Widened(TRef<IRTTIClass> soFar, const TRef<IRTTIClass>& added) {
  const TRef<IRTTIClass> any = OCLRegistry().Globals()->Get_Any();
  auto holds = [&](const TRef<IRTTIClass>& c) { return added.get() == c.get() || added->HasAncestor(c); };
  while (!holds(soFar) && soFar->GetAncestor() && soFar->GetAncestor().get() != any.get()) soFar = soFar->GetAncestor();
  return soFar;
}

// What the receiver Sequence{n} of the operation's kind is given: a number of the class above
// Integer, or a collection; each as the value itself, or inside a literal where the operation
// takes a collection.
struct TGiven {
  const char* name;
  const char* value;  // as written
  const char* text;   // as the answer writes it
  TRef<IRTTIClass> of;  // its class
  TRef<IOCLAny> made;   // the value itself
};

TEST_F(GelloBuiltCollections, ABuiltCollectionHasTheElementClassOfTheLiteralOfItsElements) {
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  const TRef<IRTTIClass> integer = OCLSystemClass(&TOCLSystemClasses::Integer);
  const TGiven givens[] = {
      {"a Real", "2.5", "2.5", OCLSystemClass(&TOCLSystemClasses::Real), TRef<IOCLAny>(MakeRef<TOCLReal>("2.5").get())},
      {"a Sequence", "Sequence{n}", "Sequence{7}", OCLSystemClass(&TOCLSystemClasses::SequenceInteger),
       CollectionHolding("Sequence", TRef<IOCLAny>(MakeRef<TOCLInteger>(7).get()))},
  };
  int rows = 0;
  std::set<std::string> operations;
  for (const TRef<IRTTIClass>& cls : {globals->Get_Collection(), globals->Get_Set(), globals->Get_Bag(), globals->Get_Sequence()}) {
    const std::string kind = KindOf(cls->GetName());
    TRef<IRTTIElementList> members = cls->GetMembers();
    for (int i = 0; i < members->GetCount(); ++i) {
      TRef<IRTTIMethod> method = Supports<IRTTIMethod>(members->GetItems(i));
      if (!method || !BuildsFromItsArgument(cls, method)) continue;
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
        // The elements in the order the operation itself puts them.
        const std::string own = OperationAnswer(cls, method, given.made)->GetasString();
        const std::string held = own.substr(own.find('{') + 1, own.size() - own.find('{') - 2);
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
  // The registry gave the table its rows.
  std::string found;
  for (const std::string& operation : operations) found += operation + " ";
  EXPECT_GE(rows, 24) << found;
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
