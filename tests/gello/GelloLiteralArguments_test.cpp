// A collection literal is the collection it is written as wherever it stands: as the argument of
// every collection operation the registry gives (one that takes a collection, and one that takes
// any value, such as includes), of a method defined in GELLO, and in a let, written of constants
// (built at compile time), of a value computed at run time, or of a value a limit made undefined.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GelloObservationModel.h"
#include "gello/GelloRange.h"
#include "json/JSONValueIntf.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloLiteralArguments = GelloObservationTest;

// n is 2,500,000 computed at run time; k is an Integer a limit left undefined (a run-time range of
// 7,000,000 integers, past the range limit).
const char* const kLiteralPrelude =
    "imports Model\ncontext Patient\n"
    "def: held(c : Any) : Boolean = Sequence{Sequence{3}, Sequence{2500000}}->includes(c)\n"
    "let d : String = '2500000'\n"
    "let n : Integer = d.toInteger()\n"
    "let k : Integer = Sequence{1 .. latest.value * 1000000}->size()\n";

// What a rule gives when the argument holds k instead of 2,500,000: the limit's undefined value
// where the answer depends on that element; a value where the other elements decide it (a
// Sequence that differs at a known place is unequal whatever k is); or (`carried` > 0) a defined
// collection of that many elements that carries it along.
struct TLimitMade {
  const char* text;
  int carried;
};
const TLimitMade kUndecided{"undefined: range too large", 0};
constexpr TLimitMade Decided(const char* text) { return TLimitMade{text, 0}; }
constexpr TLimitMade Carries(int elements) { return TLimitMade{nullptr, elements}; }

// One operation: its registry class and name, the rule with @ for the argument, the argument's
// literal with V for the element that is 2,500,000 (or k), the result with V = 2,500,000 (from
// the operation's definition: a Sequence equals a Sequence of equal elements in order, a Set a Set
// of the same elements, a Bag refuses the comparison), and with V = k.
struct TLiteralRow {
  const char* owner;
  const char* method;
  const char* rule;
  const char* argument;
  const char* defined;
  TLimitMade limitMade;
  // Whether the operation takes any value, so that the argument may also be declared as Any.
  bool any = false;
  // The class of the answer where that argument is declared as Any and the operation builds
  // its answer from it: the class a literal of the receiver's elements and a value of Any
  // widens to (null: the class of `defined`).
  const char* anyClass = nullptr;
};

const char* const kBagsDoNotCompare =
    "undefined: Native method exception: Bag(Integer).= [comparison of OCL Bag is not supported yet.]";

const TLiteralRow kLiteralRows[] = {
    {"Collection", "=", "Sequence{n} = @", "Sequence{V}", "Boolean true", kUndecided},
    {"Collection", "=", "Sequence{n, 3} = @", "Sequence{3, V}", "Boolean false", Decided("Boolean false")},
    {"Collection", "=", "Set{n, 3} = @", "Set{3, V}", "Boolean true", kUndecided},
    {"Collection", "=", "Bag{n} = @", "Bag{V}",
     kBagsDoNotCompare, Decided(kBagsDoNotCompare)},
    {"Collection", "<>", "Sequence{n} <> @", "Sequence{V}", "Boolean false", kUndecided},
    {"Collection", "<>", "Set{n} <> @", "Set{V, 4}", "Boolean true", kUndecided},
    {"Collection", "includesAll", "Sequence{n, 3}->includesAll(@)", "Sequence{V}", "Boolean true",
     kUndecided},
    {"Collection", "includesAll", "Set{n}->includesAll(@)", "Bag{V, V}", "Boolean true", kUndecided},
    {"Collection", "excludesAll", "Sequence{n, 3}->excludesAll(@)", "Sequence{V}", "Boolean false",
     kUndecided},
    {"Collection", "excludesAll", "Set{3}->excludesAll(@)", "Set{V}", "Boolean true", kUndecided},
    {"Collection", "includes", "Sequence{Sequence{3}, Sequence{n}}->includes(@)", "Sequence{V}",
     "Boolean true", kUndecided, true},
    {"Collection", "includes", "Set{Set{n}}->includes(@)", "Set{V}", "Boolean true", kUndecided, true},
    {"Collection", "excludes", "Sequence{Sequence{n}}->excludes(@)", "Sequence{V}", "Boolean false",
     kUndecided, true},
    {"Collection", "count", "Sequence{Sequence{n}, Sequence{3}, Sequence{n}}->count(@)", "Sequence{V}",
     "Integer 2", kUndecided, true},
    {"Set", "including", "Set{Sequence{n}}->including(@)", "Sequence{V}",
     "Set(Sequence(Integer)) Set{Sequence{2500000}}", kUndecided, true, "Set(Collection(T))"},
    {"Set", "excluding", "Set{Sequence{n}, Sequence{3}}->excluding(@)", "Sequence{V}",
     "Set(Sequence(Integer)) Set{Sequence{3}}", kUndecided, true},
    {"Set", "union", "Set{3}->union(@)", "Set{V}", "Set(Integer) Set{3,2500000}", kUndecided},
    {"Set", "union", "Set{3}->union(@)", "Bag{V, V}", "Bag(Integer) Bag{3,2500000,2500000}", kUndecided},
    {"Set", "intersection", "Set{n, 3}->intersection(@)", "Set{V}", "Set(Integer) Set{2500000}",
     kUndecided},
    {"Set", "intersection", "Set{n, 3}->intersection(@)", "Bag{V, V}", "Set(Integer) Set{2500000}",
     kUndecided},
    {"Set", "symmetricDifference", "Set{n, 3}->symmetricDifference(@)", "Set{V, 4}",
     "Set(Integer) Set{3,4}", kUndecided},
    {"Set", "-", "Set{n, 3} - @", "Set{V}", "Set(Integer) Set{3}", kUndecided},
    {"Bag", "including", "Bag{Sequence{n}}->including(@)", "Sequence{V}",
     "Bag(Sequence(Integer)) Bag{Sequence{2500000},Sequence{2500000}}", Carries(2), true, "Bag(Collection(T))"},
    {"Bag", "excluding", "Bag{Sequence{n}, Sequence{3}, Sequence{n}}->excluding(@)", "Sequence{V}",
     "Bag(Sequence(Integer)) Bag{Sequence{3}}", kUndecided, true},
    {"Bag", "union", "Bag{3}->union(@)", "Set{V}", "Bag(Integer) Bag{3,2500000}", kUndecided},
    {"Bag", "union", "Bag{n}->union(@)", "Bag{V, 3}", "Bag(Integer) Bag{2500000,3}", kUndecided},
    {"Bag", "intersection", "Bag{n, 3}->intersection(@)", "Set{V}", "Set(Integer) Set{2500000}",
     kUndecided},
    {"Bag", "intersection", "Bag{n, 3, n}->intersection(@)", "Bag{V, V}",
     "Bag(Integer) Bag{2500000,2500000}", kUndecided},
    {"Sequence", "including", "Sequence{Sequence{3}}->including(@)", "Sequence{V}",
     "Sequence(Sequence(Integer)) Sequence{Sequence{3},Sequence{2500000}}", Carries(2), true,
     "Sequence(Collection(T))"},
    {"Sequence", "excluding", "Sequence{Sequence{n}, Sequence{3}}->excluding(@)", "Sequence{V}",
     "Sequence(Sequence(Integer)) Sequence{Sequence{3}}", kUndecided, true},
    {"Sequence", "append", "Sequence{Sequence{3}}->append(@)", "Sequence{V}",
     "Sequence(Sequence(Integer)) Sequence{Sequence{3},Sequence{2500000}}", Carries(2), true,
     "Sequence(Collection(T))"},
    {"Sequence", "prepend", "Sequence{Sequence{3}}->prepend(@)", "Sequence{V}",
     "Sequence(Sequence(Integer)) Sequence{Sequence{2500000},Sequence{3}}", Carries(2), true,
     "Sequence(Collection(T))"},
    {"Sequence", "indexOf", "Sequence{Sequence{3}, Sequence{n}}->indexOf(@)", "Sequence{V}", "Integer 2",
     kUndecided, true},
    {"Sequence", "insertAt", "Sequence{Sequence{3}, Sequence{4}}->insertAt(2, @)", "Sequence{V}",
     "Sequence(Sequence(Integer)) Sequence{Sequence{3},Sequence{2500000},Sequence{4}}", Carries(3), true,
     "Sequence(Collection(T))"},
    {"Sequence", "union", "Sequence{3}->union(@)", "Sequence{V}", "Sequence(Integer) Sequence{3,2500000}",
     Carries(2)},
    // A method defined in the rule whose parameter is any value.
    {"", "held", "held(@)", "Sequence{V}", "Boolean true", kUndecided, true},
};

// How the argument is written: inline or held by a let (of its own kind, or declared as Any),
// and what stands for V.
struct TForm {
  const char* name;
  const char* element;
  enum { Inline, Let, AnyLet } place;
  bool limitMade;
};
const TForm kArgumentForms[] = {
    {"constant literal", "2500000", TForm::Inline, false},
    {"literal of a run-time value", "n", TForm::Inline, false},
    {"let holding a constant literal", "2500000", TForm::Let, false},
    {"let holding a literal of a run-time value", "n", TForm::Let, false},
    {"let of Any holding a literal of a run-time value", "n", TForm::AnyLet, false},
    {"literal of a limit-made value", "k", TForm::Inline, true},
    {"let holding a literal of a limit-made value", "k", TForm::Let, true},
};

std::string WithPlaceholder(std::string text, const std::string& what, const std::string& by) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

// "Sequence(Integer)" for "Sequence{...}".
std::string DeclaredType(const std::string& literal) {
  return literal.substr(0, literal.find('{')) + "(Integer)";
}

// The rule for the row written in the form.
std::string LiteralRule(const TLiteralRow& row, const TForm& form) {
  const std::string literal = WithPlaceholder(row.argument, "V", form.element);
  if (form.place == TForm::Inline) return WithPlaceholder(row.rule, "@", literal);
  const std::string type = form.place == TForm::Let ? DeclaredType(row.argument) : "Any";
  return "let a : " + type + " = " + literal + "\n" + WithPlaceholder(row.rule, "@", "a");
}

TEST_F(GelloLiteralArguments, ALiteralArgumentIsItsOwnKindWhereverItIsWritten) {
  ASSERT_EQ(std::string(kUndecided.text), std::string("undefined: ") + kGelloRangeTooLarge);
  for (const TLiteralRow& row : kLiteralRows) {
    for (const TForm& form : kArgumentForms) {
      if (form.place == TForm::AnyLet && !row.any) continue;
      const std::string rule = LiteralRule(row, form);
      SCOPED_TRACE(std::string(form.name) + ": " + rule);
      const TObservationCompilation& compiled = Compile(kLiteralPrelude + rule, false);
      ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
      auto vm = MakeRef<TGelloVM>();
      vm->Load(compiled.yacc->Globals(), true);
      TRef<IOCLAny> result = vm->Execute(NewPatient());
      if (!form.limitMade) {
        std::string expected = row.defined;
        if (form.place == TForm::AnyLet && row.anyClass) expected = row.anyClass + expected.substr(expected.find(' '));
        EXPECT_EQ(Describe(result), expected);
      } else if (row.limitMade.text) {
        EXPECT_EQ(Describe(result), row.limitMade.text);
      } else {
        TRef<IOCLCollection> carried = Supports<IOCLCollection>(result);
        ASSERT_TRUE(carried && !result->unDefined()) << Describe(result);
        EXPECT_EQ(carried->GetCount(), row.limitMade.carried);
      }
      Compilations.clear();
    }
  }
}

// The kind a class or a literal names: "Set" for Set(Integer) and for Set{3, V}.
std::string KindNamed(const std::string& name) {
  return name.substr(0, name.find_first_of("({"));
}

// The table has a row for every operation of the registry's collection classes that takes a
// value other than a body or a position, with an argument of each kind an overload takes.
TEST_F(GelloLiteralArguments, TheTableCoversEveryOperationTakingAValue) {
  const std::set<std::string> bodies = {"select", "reject", "collect", "sortedBy", "exists", "forAll",
                                        "Iterator"};
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  TRef<IRTTIClass> integer = OCLSystemClass(&TOCLSystemClasses::Integer);
  int operations = 0;
  for (const TRef<IRTTIClass>& cls :
       {globals->Get_Collection(), globals->Get_Set(), globals->Get_Bag(), globals->Get_Sequence()}) {
    const std::string owner = KindNamed(cls->GetName());
    TRef<IRTTIElementList> members = cls->GetMembers();
    for (int i = 0; i < members->GetCount(); ++i) {
      TRef<IRTTIMethod> method = Supports<IRTTIMethod>(members->GetItems(i));
      if (!method || bodies.count(method->GetName())) continue;
      // The kind of the parameter that takes the value; none when every parameter is a position.
      std::string taken;
      TRef<IRTTIElementList> params = method->GetParams();
      for (int p = 0; p < params->GetCount(); ++p) {
        TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(p));
        TRef<IRTTIClass> type = param ? param->GetPropertyType() : nullptr;
        if (type && type != integer) taken = KindNamed(type->GetName());
      }
      if (taken.empty()) continue;
      ++operations;
      const bool anyKind = taken == "Collection" || taken == "Any";
      const bool covered = std::any_of(std::begin(kLiteralRows), std::end(kLiteralRows), [&](const TLiteralRow& row) {
        return row.owner == owner && row.method == method->GetName() &&
               (anyKind || KindNamed(row.argument) == taken);
      });
      EXPECT_TRUE(covered) << owner << "::" << method->GetName() << "(" << taken << ")";
    }
  }
  EXPECT_GT(operations, 20);
}

// A collection of one instantiation held where a conforming one is declared: Sequence(T) conforms
// to Sequence(S) when T conforms to S, and every class conforms to Any. `b` is a Sequence of
// Sequences computed at run time; the rule's methods take a Sequence of Any and of Reals.
const char* const kConformingPrelude =
    "imports Model\ncontext Patient\n"
    "def: sizeOfAny(s : Sequence(Any)) : Integer = s->size()\n"
    "def: firstOfReals(s : Sequence(Real)) : Real = s->first()\n"
    "let d : String = '2500000'\n"
    "let n : Integer = d.toInteger()\n"
    "let b : Sequence(Sequence(Integer)) = Sequence{Sequence{n}, Sequence{3}}\n";

// The rule after the prelude and what it gives: its value, or (`refused`) the compiler's error.
struct TConformingRow {
  const char* place;
  const char* rule;
  const char* expected;
  bool refused = false;
};

const TConformingRow kConformingRows[] = {
    {"accumulator of Any", "Sequence{1 .. 3}->iterate(i; acc : Sequence(Any) = Sequence{} | Sequence{acc})->size()",
     "Integer 1"},
    {"accumulator of Any, read", "Sequence{1 .. 2}->iterate(i; acc : Sequence(Any) = Sequence{} | Sequence{acc})->first()",
     "Sequence(Sequence(Any)) Sequence{Sequence{}}"},
    {"accumulator of Any, in the body",
     "Sequence{1 .. 3}->iterate(i; acc : Sequence(Any) = Sequence{} | Sequence{acc->size(), i})->at(1)", "Integer 2"},
    {"accumulator of Reals", "Sequence{1 .. 3}->iterate(i; acc : Sequence(Real) = Sequence{} | Sequence{i})->at(1)",
     "Integer 3"},
    {"let of Any", "let a : Sequence(Any) = b\na->size()", "Integer 2"},
    {"let of Any, read", "let a : Sequence(Any) = b\na->last()", "Sequence(Integer) Sequence{3}"},
    {"let of Any as the receiver of includes", "let a : Sequence(Any) = b\na->includes(Sequence{n})",
     "Boolean true"},
    {"let of Any as an operation's argument",
     "let a : Sequence(Any) = b\nSequence{Sequence{3}, Sequence{n}}->includesAll(a)", "Boolean true"},
    {"parameter of Any", "sizeOfAny(b)", "Integer 2"},
    {"accumulator as a parameter of Any",
     "sizeOfAny(Sequence{1 .. 2}->iterate(i; acc : Sequence(Any) = Sequence{} | Sequence{acc, i}))", "Integer 2"},
    {"parameter of Reals", "firstOfReals(Sequence{1 .. 2}->iterate(i; acc : Sequence(Integer) = Sequence{} | Sequence{n}))",
     "Integer 2500000"},
    {"tuple part of Any", "let t : Tuple(s : Sequence(Any)) = Tuple{s : Sequence(Any) = b}\nt.s->size()",
     "Integer 2"},
    {"tuple part of Any, read", "let t : Tuple(s : Sequence(Any)) = Tuple{s : Sequence(Any) = b}\nt.s->last()",
     "Sequence(Integer) Sequence{3}"},
    // An element class that does not conform is refused where it is written.
    {"let of Integers holding Sequences", "let a : Sequence(Integer) = b\na->size()",
     "incompatible types (Sequence(Integer) and Sequence(Sequence(Integer)))", true},
    {"accumulator of Strings given Integers",
     "Sequence{1 .. 3}->iterate(i; acc : Sequence(String) = Sequence{} | Sequence{i})->size()",
     "incompatible types", true},
    {"parameter of Reals given Sequences", "firstOfReals(b)",
     "no matching method for this parameter list - got firstOfReals(Sequence(Sequence(Integer)))", true},
};

TEST_F(GelloLiteralArguments, ACollectionIsTakenWhereAConformingClassIsDeclared) {
  for (const TConformingRow& row : kConformingRows) {
    SCOPED_TRACE(std::string(row.place) + ": " + row.rule);
    const TObservationCompilation& compiled = Compile(kConformingPrelude + std::string(row.rule), false);
    std::string errors;
    for (const std::string& message : compiled.messages)
      if (message.rfind("Error", 0) == 0) errors += message + "\n";
    if (row.refused) {
      EXPECT_FALSE(compiled.ok);
      EXPECT_NE(errors.find(row.expected), std::string::npos) << errors;
    } else {
      ASSERT_TRUE(compiled.ok) << errors;
      EXPECT_EQ(Run(compiled, NewPatient()), row.expected);
    }
    Compilations.clear();
  }
}

// A literal of a value and of a collection holds both, in either order, whether its elements are
// constants (the literal is built when the rule is compiled) or computed at run time, on every
// route. The element class widens where the elements differ, with the warning: past an Integer
// to Real, which a Sequence does not conform to, and past a Sequence of Integers to the last
// collection class below Any. The inner literal stays the collection it is written as, held as
// an element of the widened class as a String is.
TEST_F(GelloLiteralArguments, AValueAndACollectionAreHeldInEitherOrder) {
  struct TRow {
    const char* literal;  // V stands for the value
    const char* type;
    const char* text;  // with V; null where the kind does not fix the order of its text
    const char* widenedTo;
  };
  const TRow rows[] = {
      {"Sequence{V, Sequence{V}}", "Sequence(Real)", "Sequence{V,Sequence{V}}", "Real"},
      {"Sequence{Sequence{V}, V}", "Sequence(Collection(T))", "Sequence{Sequence{V},V}", "Collection(T)"},
      {"Sequence{V, Sequence{V, Sequence{V}}}", "Sequence(Real)", "Sequence{V,Sequence{V,Sequence{V}}}",
       "Real"},
      {"Sequence{V, 'a'}", "Sequence(Real)", "Sequence{V,a}", "Real"},
      {"Set{V, Set{V}}", "Set(Real)", nullptr, "Real"},
      {"Set{Set{V}, V}", "Set(Collection(T))", nullptr, "Collection(T)"},
      {"Bag{V, Sequence{V}}", "Bag(Real)", nullptr, "Real"},
      {"Bag{Bag{V}, V}", "Bag(Collection(T))", nullptr, "Collection(T)"},
  };
  struct TValue {
    const char* written;
    bool folded;
  };
  const TValue values[] = {{"2500000", true}, {"n", false}};
  for (const TRow& row : rows) {
    for (const TValue& value : values) {
      const std::string literal = WithPlaceholder(row.literal, "V", value.written);
      SCOPED_TRACE(literal);
      for (const std::string& rule : {literal, literal + "->size()"}) {
        const TObservationCompilation& compiled = Compile(kLiteralPrelude + rule, false);
        ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
        EXPECT_TRUE(compiled.HasMessage(std::string("incompatible element types. demoting to ancestor ") +
                                        row.widenedTo));
        if (rule == literal) {
          ASSERT_TRUE(compiled.Result());
          EXPECT_EQ(compiled.Result()->IsConstant(), value.folded);
          const std::string answer = RunEveryRoute(compiled, NewPatient());
          EXPECT_EQ(answer.substr(0, answer.find(' ')), row.type);
          if (row.text) {
            EXPECT_EQ(answer.substr(answer.find(' ') + 1), WithPlaceholder(row.text, "V", "2500000"));
          }
        } else {
          EXPECT_EQ(RunEveryRoute(compiled, NewPatient()), "Integer 2");
        }
      }
      Compilations.clear();
    }
  }
}

// The literal of a value and its JSON, "null" for none.
std::string LiteralOf(const TRef<IOCLAny>& value) { return value ? value->GetasLiteral() : "null"; }
std::string JSONOf(const TRef<IOCLAny>& value) {
  return value ? TRef<IJSONValue>(value->GetasJSON().get())->GetcompactText() : "null";
}

// A tuple literal keeps every part it is written with wherever it stands: alone in a Sequence, a
// Set or a Bag, beside a value or a collection in either order, nested, beside a model value, in
// a declared collection of tuples and made in a collect body; whether the collection is built
// when the rule is compiled or at run time, on every route. Its parts read back, and the
// collection's literal and JSON write them.
TEST_F(GelloLiteralArguments, ATupleKeepsItsPartsWhereverItIsWritten) {
  struct TRow {
    const char* rule;     // V stands for the value
    const char* literal;  // the answer's literal, with V
    const char* readBack = nullptr;  // what reads the part holding V back (null: the element's class has no parts)
    bool foldable = true;  // whether the rule is a constant when V is one
  };
  const TRow rows[] = {
      {"Sequence{Tuple{b = V}}", "Sequence{Tuple{b=V}}", "->first().b"},
      {"Set{Tuple{b = V}}", "Set{Tuple{b=V}}", "->asSequence()->first().b"},
      {"Bag{Tuple{b = V}}", "Bag{Tuple{b=V}}", "->asSequence()->first().b"},
      {"Sequence{Tuple{b = V, c = 'x'}}", "Sequence{Tuple{b=V,c='x'}}", "->first().b"},
      {"Sequence{Tuple{b = V}, 5}", "Sequence{Tuple{b=V},5}"},
      {"Sequence{5, Tuple{b = V}}", "Sequence{5,Tuple{b=V}}"},
      {"Set{Tuple{b = V}, 5}", "Set{Tuple{b=V},5}"},
      {"Bag{Tuple{b = V}, 5}", "Bag{Tuple{b=V},5}"},
      {"Bag{Set{1}, Tuple{b = V}}", "Bag{Set{1},Tuple{b=V}}"},
      {"Bag{Tuple{b = V}, Set{1}}", "Bag{Tuple{b=V},Set{1}}"},
      {"Sequence{Sequence{1}, Tuple{b = V}}", "Sequence{Sequence{1},Tuple{b=V}}"},
      {"Sequence{Tuple{b = V}, Tuple{c = 3}}", "Sequence{Tuple{b=V},Tuple{c=3}}"},
      {"Sequence{latest, Tuple{value = V}}", "Sequence{Observation{value=7,code='bp'},Tuple{value=V}}", nullptr,
       false},
      {"Sequence{Sequence{Tuple{b = V}}}", "Sequence{Sequence{Tuple{b=V}}}", "->first()->first().b"},
      {"Set{Bag{Tuple{b = V}}}", "Set{Bag{Tuple{b=V}}}", "->asSequence()->first()->asSequence()->first().b"},
      {"Sequence{Tuple{a = Tuple{b = V}}}", "Sequence{Tuple{a=Tuple{b=V}}}", "->first().a.b"},
      {"Sequence{Tuple{a = Sequence{Tuple{b = V}}}}", "Sequence{Tuple{a=Sequence{Tuple{b=V}}}}",
       "->first().a->first().b"},
      {"let s : Sequence(Tuple(b : Integer)) = Sequence{Tuple{b = V}}\ns", "Sequence{Tuple{b=V}}",
       "->first().b", false},
      {"Sequence{1}->collect(i | Sequence{Tuple{b = V + i - 1}})", "Sequence{Sequence{Tuple{b=V}}}",
       "->first()->first().b", false},
      {"Set{1}->collect(i | Tuple{b = V + i - 1})", "Bag{Tuple{b=V}}", "->asSequence()->first().b", false},
      // Collections of tuples an operator or a call makes from its receiver's.
      {"let dd = Set{Tuple{b = V}} - Set{Tuple{b = 3}}\ndd", "Set{Tuple{b=V}}", "->asSequence()->first().b", false},
      {"Sequence{Tuple{b = V}, Tuple{b = 3}}->subSequence(1, 1)", "Sequence{Tuple{b=V}}", "->first().b", false},
      {"Sequence{Tuple{b = V}}->including(Tuple{b = 3.5})", "Sequence{Tuple{b=V},Tuple{b=3.5}}", "->first().b",
       false},
      // Tuples of the same parts in other places share the first's class, by the parts' names.
      {"Sequence{Tuple{b = V, c = 1}, Tuple{c = 2, b = 3}}", "Sequence{Tuple{b=V,c=1},Tuple{b=3,c=2}}", "->first().b"},
      // Tuples of other parts: kept whole, read as none.
      {"Bag{Tuple{b = V}, Tuple{b = 'x'}}", "Bag{Tuple{b=V},Tuple{b='x'}}"},
  };
  struct TValue {
    const char* written;
    bool constant;
  };
  const TValue values[] = {{"2500000", true}, {"n", false}};
  for (const TRow& row : rows) {
    for (const TValue& value : values) {
      const std::string rule = WithPlaceholder(row.rule, "V", value.written);
      SCOPED_TRACE(rule);
      const TObservationCompilation& compiled = Compile(kLiteralPrelude + rule, false);
      ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
      ASSERT_TRUE(compiled.Result());
      if (row.foldable) {
        EXPECT_EQ(compiled.Result()->IsConstant(), value.constant);
      }
      EXPECT_EQ(RunEveryRoute(compiled, NewPatient(), LiteralOf), WithPlaceholder(row.literal, "V", "2500000"));
      const std::string json = RunEveryRoute(compiled, NewPatient(), JSONOf);
      const std::string part = R"("b":{"#type":"Integer","#value":2500000})";
      const std::string named = std::string(row.rule).find("value = V") != std::string::npos
                                    ? R"({"#type":"Tuple","value":{"#type":"Integer","#value":2500000}})"
                                    : part;
      EXPECT_NE(json.find(named), std::string::npos) << json;
      if (row.readBack) {
        const TObservationCompilation& read = Compile(kLiteralPrelude + rule + row.readBack, false);
        ASSERT_TRUE(read.ok) << (read.messages.empty() ? "" : read.messages.back());
        EXPECT_EQ(RunEveryRoute(read, NewPatient()), "Integer 2500000");
      }
      Compilations.clear();
    }
  }
  // Beside a tuple of other parts, the element class widens to the part-less Tuple, whose parts
  // are not read: so for the call that adds one as for the literal of the same elements.
  for (const char* rule : {"Sequence{Tuple{b = n}, Tuple{c = 3}}->last().b",
                           "Bag{Tuple{b = n}, Tuple{b = 'x'}}->asSequence()->first().b",
                           "Sequence{Tuple{b = n}}->including(Tuple{c = 3})->last().b",
                           "Sequence{Tuple{b = n}}->append(Tuple{c = 3})->first().b"}) {
    SCOPED_TRACE(rule);
    const TObservationCompilation& compiled = Compile(kLiteralPrelude + std::string(rule), false);
    EXPECT_FALSE(compiled.ok);
    EXPECT_TRUE(compiled.HasMessage("b --> attribute or operation not defined for this type."));
    Compilations.clear();
  }
}

// Two tuple literals side by side in a collection literal: tuples of parts of the same names, in
// any places, share one element class (the first's places), each part of the class both parts'
// classes of its name have in common (Integer beside Real is Real, a null beside any class is
// that class); the parts then read back through the collection, and the second is made in the
// shared class. Tuples that differ in a part's name, or whose part classes have nothing in
// common short of Any, make a collection of the part-less Tuple, with the widening warning,
// whose parts are not read. Every pair of the shapes below in either order,
// each with its Integer parts constants and computed at run time; the expected answers come from
// the shapes alone.
TEST_F(GelloLiteralArguments, TuplesOfTheSamePartsShareTheirElementClass) {
  enum TKind { Integer, Real, String, Null };
  struct TKindText {
    const char* type;                // the part's class, by name
    const char* first;               // its value in the first tuple (V: the Integer)
    const char* second;              // and in the second
    const char* firstLiteral;        // what their literals write
    const char* secondLiteral;
  };
  const TKindText kinds[] = {{"Integer", "V", "V + 1", "2500000", "2500001"},
                             {"Real", "2.5", "4.5", "2.5", "4.5"},
                             {"String", "'x'", "'y'", "'x'", "'y'"},
                             {"T", "null", "null", "null", "null"}};
  // The class two parts' classes have in common, none (-1) where that is only Any.
  auto common = [](TKind a, TKind b) -> int {
    if (a == b) return a;
    if (a == Null) return b;
    if (b == Null) return a;
    if ((a == Integer && b == Real) || (a == Real && b == Integer)) return Real;
    return -1;
  };
  // Whether a value of part class b stands where a is held, so that nothing widens.
  auto admits = [](TKind a, TKind b) { return a == b || b == Null || (a == Real && b == Integer); };
  struct TPart {
    const char* name;
    TKind kind;
  };
  using TShape = std::vector<TPart>;
  std::vector<TShape> shapes;
  for (TKind kind : {Integer, Real, String, Null}) shapes.push_back({{"b", kind}});
  for (TKind kind : {Integer, Real, Null}) {
    shapes.push_back({{"b", kind}, {"c", String}});
    shapes.push_back({{"c", String}, {"b", kind}});
  }
  auto written = [&](const TShape& shape, bool first, const char* integer, bool literal) {
    std::string text = "Tuple{";
    // A tuple's literal leaves out the parts that hold no value.
    bool more = false;
    for (const TPart& part : shape) {
      if (literal && part.kind == Null) continue;
      const TKindText& kind = kinds[part.kind];
      const char* value = literal ? first ? kind.firstLiteral : kind.secondLiteral : first ? kind.first : kind.second;
      text += (more ? literal ? "," : ", " : "") + std::string(part.name) + (literal ? "=" : " = ") +
              WithPlaceholder(value, "V", integer);
      more = true;
    }
    return text + "}";
  };
  for (const char* integer : {"2500000", "n"}) {
    for (const TShape& a : shapes) {
      for (const TShape& b : shapes) {
        // b's parts in a's places, by name; none where a part of a has no namesake in b.
        TShape bInPlacesOfA;
        for (const TPart& part : a)
          for (const TPart& theirs : b)
            if (std::string(part.name) == theirs.name) bInPlacesOfA.push_back(theirs);
        bool shared = a.size() == b.size() && bInPlacesOfA.size() == a.size();
        bool widens = false;
        for (std::size_t i = 0; shared && i < a.size(); ++i) {
          shared = common(a[i].kind, bInPlacesOfA[i].kind) >= 0;
          widens = widens || !admits(a[i].kind, bInPlacesOfA[i].kind);
        }
        const std::string rule =
            "Sequence{" + written(a, true, integer, false) + ", " + written(b, false, integer, false) + "}";
        SCOPED_TRACE(rule);
        const TObservationCompilation& compiled = Compile(kLiteralPrelude + rule, false);
        ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
        EXPECT_EQ(compiled.HasMessage("incompatible element types. demoting to ancestor Tuple"), !shared || widens);
        // Built when the rule is compiled unless a part is computed at run time.
        auto integerPart = [](const TPart& p) { return p.kind == Integer; };
        const bool computed = std::string(integer) == "n" && (std::any_of(a.begin(), a.end(), integerPart) ||
                                                               std::any_of(b.begin(), b.end(), integerPart));
        EXPECT_EQ(compiled.Result()->IsConstant(), !computed);
        const std::string literal = "Sequence{" + written(a, true, integer, true) + "," +
                                    written(shared ? bInPlacesOfA : b, false, integer, true) + "}";
        EXPECT_EQ(RunEveryRoute(compiled, NewPatient(), LiteralOf), literal);
        const std::string json = RunEveryRoute(compiled, NewPatient(), JSONOf);
        for (const TShape* shape : {&a, &b}) {
          for (const TPart& part : *shape) {
            const std::string named = "\"" + std::string(part.name) + "\":{\"#type\":\"" + kinds[part.kind].type;
            if (part.kind != Null) {
              EXPECT_NE(json.find(named), std::string::npos) << json;
            }
          }
        }
        Compilations.clear();
        for (const TPart& part : a) {
          const std::string name = part.name;
          if (!shared) {
            const TObservationCompilation& read = Compile(kLiteralPrelude + rule + "->first()." + name, false);
            EXPECT_FALSE(read.ok);
            EXPECT_TRUE(read.HasMessage(name + " --> attribute or operation not defined for this type."));
            Compilations.clear();
            continue;
          }
          const TPart& other = *std::find_if(b.begin(), b.end(), [&](const TPart& p) { return name == p.name; });
          const TObservationCompilation& collected =
              Compile(kLiteralPrelude + rule + "->collect(t | t." + name + ")", false);
          ASSERT_TRUE(collected.ok) << (collected.messages.empty() ? "" : collected.messages.back());
          const std::string answer = RunEveryRoute(collected, NewPatient());
          EXPECT_EQ(answer.substr(0, answer.find(' ')),
                    std::string("Sequence(") + kinds[common(part.kind, other.kind)].type + ")");
          EXPECT_EQ(RunEveryRoute(collected, NewPatient(), LiteralOf),
                    "Sequence{" + std::string(kinds[part.kind].firstLiteral) + "," + kinds[other.kind].secondLiteral +
                        "}");
          Compilations.clear();
          const TObservationCompilation& first = Compile(kLiteralPrelude + rule + "->first()." + name, false);
          ASSERT_TRUE(first.ok) << (first.messages.empty() ? "" : first.messages.back());
          EXPECT_EQ(RunEveryRoute(first, NewPatient(), LiteralOf), kinds[part.kind].firstLiteral);
          Compilations.clear();
        }
      }
    }
  }
}

}  // namespace
}  // namespace halyard
