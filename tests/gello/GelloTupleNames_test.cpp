// A tuple is read by the names it was made with wherever it stands in a tuple type of the same
// names in other places: a let, a typed iterator, an accumulator, a definition's parameter and
// result, a branch of a conditional, a declared collection. Tuples of two to four parts, made
// in every order and read through a type declared in every order (four parts: every made order
// against a few declared ones), the tuple a constant or made at run time; the answers come from
// the parts' names alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "GelloObservationModel.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLTuple.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloTupleNames = GelloObservationTest;

const char* const kPrelude = "imports Model\ncontext Patient\n";
const char* const kNames[] = {"a", "b", "c", "d"};

// The value a part holds, by its name alone: a 1, b 20, c 300, d 4000.
int ValueOf(const std::string& name) {
  const int values[] = {1, 20, 300, 4000};
  return values[name[0] - 'a'];
}

using TOrder = std::vector<std::string>;

// A tuple of the parts in `order`: a literal, or a tuple made when the rule runs (its parts
// computed from the patient's latest value, 7, and the tuple taken out of a Sequence).
std::string Made(const TOrder& order, bool atRunTime) {
  std::string text = "Tuple{";
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string value = std::to_string(ValueOf(order[i]));
    text += (i ? ", " : "") + order[i] + " = " + (atRunTime ? "(latest.value - 6) * " + value : value);
  }
  text += "}";
  return atRunTime ? "Sequence{" + text + "}->first()" : text;
}

std::string TypeOf(const TOrder& order) {
  std::string text = "Tuple(";
  for (std::size_t i = 0; i < order.size(); ++i) text += (i ? ", " : "") + order[i] + " : Integer";
  return text + ")";
}

// Every part of v, in the declared order, and the answer worked out from the names.
std::string Read(const TOrder& declared) {
  std::string text = "Sequence{";
  for (std::size_t i = 0; i < declared.size(); ++i) text += (i ? ", v." : "v.") + declared[i];
  return text + "}";
}
std::string Expected(const TOrder& declared) {
  std::string text = "Sequence(Integer) Sequence{";
  for (std::size_t i = 0; i < declared.size(); ++i) text += (i ? "," : "") + std::to_string(ValueOf(declared[i]));
  return text + "}";
}

struct TBoundary {
  const char* name;
  // The rule, from the made tuple E, the declared type T, a literal L of T's order holding the
  // same values and the read R of v.
  std::string (*rule)(const std::string& E, const std::string& T, const std::string& L, const std::string& R);
};

const TBoundary kBoundaries[] = {
    {"let", [](const std::string& E, const std::string& T, const std::string&, const std::string& R) {
       return "let v : " + T + " = " + E + "\nin " + R;
     }},
    {"typed iterator of iterate",
     [](const std::string& E, const std::string& T, const std::string&, const std::string& R) {
       return "Sequence{" + E + "}->iterate(v : " + T + "; acc : Sequence(Integer) = Sequence{} | " + R + ")";
     }},
    {"typed iterator of collect",
     [](const std::string& E, const std::string& T, const std::string&, const std::string& R) {
       return "Sequence{" + E + "}->collect(v : " + T + " | " + R + ")->first()";
     }},
    {"accumulator", [](const std::string& E, const std::string& T, const std::string& L, const std::string& R) {
       return "let v = Sequence{1}->iterate(i; acc : " + T + " = " + L + " | " + E + ")\nin " + R;
     }},
    {"definition's parameter",
     [](const std::string& E, const std::string& T, const std::string&, const std::string& R) {
       return "def: f(v : " + T + ") : Sequence(Integer) = " + R + "\nf(" + E + ")";
     }},
    {"definition's result",
     [](const std::string& E, const std::string& T, const std::string&, const std::string& R) {
       return "def: g(x : Integer) : " + T + " = " + E + "\nlet v = g(1)\nin " + R;
     }},
    {"conditional's ELSE part taken",
     [](const std::string& E, const std::string&, const std::string& L, const std::string& R) {
       return "let v = if latest.value < 0 then " + L + " else " + E + " endif\nin " + R;
     }},
    {"conditional's THEN part taken",
     [](const std::string& E, const std::string&, const std::string& L, const std::string& R) {
       return "let v = if latest.value > 0 then " + E + " else " + L + " endif\nin " + R;
     }},
    {"conditional of the other order taken",
     [](const std::string& E, const std::string&, const std::string& L, const std::string& R) {
       return "let v = if latest.value > 0 then " + L + " else " + E + " endif\nin " + R;
     }},
    {"declared Sequence", [](const std::string& E, const std::string& T, const std::string&, const std::string& R) {
       return "let s : Sequence(" + T + ") = Sequence{" + E + "}\nlet v = s->first()\nin " + R;
     }},
    {"declared Set", [](const std::string& E, const std::string& T, const std::string&, const std::string& R) {
       return "let s : Set(" + T + ") = Set{" + E + "}\nlet v = s->asSequence()->first()\nin " + R;
     }},
};

std::vector<TOrder> Orders(int parts) {
  TOrder order(kNames, kNames + parts);
  std::vector<TOrder> all;
  do all.push_back(order);
  while (std::next_permutation(order.begin(), order.end()));
  return all;
}

TEST_F(GelloTupleNames, EveryPartReadsByItsNameThroughEveryBoundary) {
  for (int parts = 2; parts <= 4; ++parts) {
    const std::vector<TOrder> orders = Orders(parts);
    for (const TOrder& made : orders) {
      for (std::size_t d = 0; d < orders.size(); ++d) {
        // Four parts: each made order against the first, the last and one between.
        if (parts == 4 && d != 0 && d != orders.size() - 1 && d != 9) continue;
        const TOrder& declared = orders[d];
        for (const bool atRunTime : {false, true}) {
          for (const TBoundary& boundary : kBoundaries) {
            const std::string rule = boundary.rule(Made(made, atRunTime), TypeOf(declared),
                                                   Made(declared, false), Read(declared));
            SCOPED_TRACE(std::string(boundary.name) + ":\n" + rule);
            const TObservationCompilation& compiled = Compile(kPrelude + rule, false);
            ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
            EXPECT_EQ(RunEveryRoute(compiled, NewPatient()), Expected(declared));
            Compilations.clear();
          }
        }
      }
    }
  }
}

// A tuple a model object holds in a part of a tuple type, made as another tuple class of the
// same parts in other places, is read by its parts' names on every route: the object is no plain
// tuple (an instance of the model class itself), so the part is read through its own
// GetProperty and then checked against the part's class.
TEST_F(GelloTupleNames, ATuplePartOfAModelObjectIsReadByItsNames) {
  auto tupleClass = [](std::initializer_list<const char*> names) {
    TRef<IRTTIClass> made = TOCLTuple::AnonymousTupleClass();
    for (const char* name : names) made->AddMember(MakeRef<TRTTIProperty>(name, IntegerClass()));
    return made;
  };
  Patient->AddMember(MakeRef<TRTTIProperty>("pair", tupleClass({"a", "b"})));
  auto pair = MakeRef<TOCLTuple>(tupleClass({"b", "a"}));
  pair->SetPropertyByName("a", TRef<IRTTIClassInstance>(MakeRef<TOCLInteger>(1).get()));
  pair->SetPropertyByName("b", TRef<IRTTIClassInstance>(MakeRef<TOCLInteger>(20).get()));
  auto patient = MakeRef<TOCLClassDescendant>(TRef<IRTTIClass>(Patient));
  patient->SetPropertyByName("pair", TRef<IRTTIClassInstance>(static_cast<IOCLTuple*>(pair.get())));
  const TRef<IOCLAny> context(static_cast<IOCLTuple*>(patient.get()));
  const struct {
    const char* rule;
    const char* answer;
  } rows[] = {
      {"pair.a", "Integer 1"},
      {"pair.b - pair.a", "Integer 19"},
      {"Sequence{1, 2}->collect(i | pair.b * i)", "Sequence(Integer) Sequence{20,40}"},
      {"let p : Tuple(b : Integer, a : Integer) = pair\nin p.a", "Integer 1"},
      {"Sequence{Self, Self}->collect(q | q.pair.b)", "Sequence(Integer) Sequence{20,20}"},
      {"Sequence{Self}->select(q | q.pair.a = 1)->size()", "Integer 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    const TObservationCompilation& compiled = Compile(kPrelude + std::string(row.rule), false);
    ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
    EXPECT_EQ(RunEveryRoute(compiled, context), row.answer);
    Compilations.clear();
  }
}

std::string TupleLiteralOf(const TRef<IOCLAny>& value) { return value ? value->GetasLiteral() : "null"; }

// A tuple literal let of a tuple type is made as that type, by the parts' names: its parts take
// the type's places and classes (a part declared Real holds a Real). A tuple made at run time
// keeps the places and classes it was made with, and is read by their names.
TEST_F(GelloTupleNames, ATupleLiteralIsMadeAsTheDeclaredType) {
  const struct {
    const char* rule;
    const char* literal;
  } rows[] = {
      {"let v : Tuple(b : Integer, a : Integer) = Tuple{a = 1, b = 20}\nin v", "Tuple{b=20,a=1}"},
      {"let v : Tuple(b : Real, a : Integer) = Tuple{a = 1, b = 20}\nin v", "Tuple{b=20,a=1}"},
      {"let v : Tuple(c : Integer, b : Integer, a : Integer) = Tuple{a = 1, b = 20, c = 300}\nin v",
       "Tuple{c=300,b=20,a=1}"},
      {"let v : Tuple(b : Integer, a : Integer) = Sequence{Tuple{a = latest.value, b = 20}}->first()\nin v",
       "Tuple{a=7,b=20}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    const TObservationCompilation& compiled = Compile(kPrelude + std::string(row.rule), false);
    ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
    EXPECT_EQ(RunEveryRoute(compiled, NewPatient(), TupleLiteralOf), row.literal);
    Compilations.clear();
  }
}

// A tuple of other part names or classes, or a model class that is no tuple, where a tuple type
// is declared is refused, both types named in full; a model class whose parts have the type's
// names is read by them.
TEST_F(GelloTupleNames, ATupleOfOtherPartsIsRefusedNamingBothTypes) {
  const std::string t0 = "let t0 = Sequence{Tuple{a = latest.value, b = 'x'}}->first()\n";
  const struct {
    std::string rule;
    const char* message;
  } rows[] = {
      {t0 + "let v : Tuple(b : Integer, a : Integer) = t0\nin v.a",
       "incompatible types: Tuple(a : Integer, b : String) does not conform to Tuple(b : Integer, a : Integer)"},
      {t0 + "let v : Tuple(a : Integer, c : String) = t0\nin v.a",
       "incompatible types: Tuple(a : Integer, b : String) does not conform to Tuple(a : Integer, c : String)"},
      {t0 + "let v : Tuple(a : Integer) = t0\nin v.a",
       "incompatible types: Tuple(a : Integer, b : String) does not conform to Tuple(a : Integer)"},
      {t0 + "let s : Sequence(Tuple(b : Integer, a : Integer)) = Sequence{t0}\nin s->size()",
       "incompatible types: Sequence(Tuple(a : Integer, b : String)) does not conform to "
       "Sequence(Tuple(b : Integer, a : Integer))"},
      {t0 + "in Sequence{t0}->select(v : Tuple(b : Integer, a : Integer) | v.a > 5)->size()",
       "incompatible types: Tuple(a : Integer, b : String) does not conform to Tuple(b : Integer, a : Integer)"},
      {t0 + "in Sequence{1}->iterate(i; acc : Tuple(b : String, c : Integer) = Tuple{b = 'y', c = 1} | t0).c",
       "incompatible types: Tuple(a : Integer, b : String) does not conform to Tuple(b : String, c : Integer)"},
      {"def: f(v : Tuple(b : Integer, a : Integer)) : Integer = v.a\n" + t0 + "in f(t0)",
       "got f(Tuple(a : Integer, b : String)), expected"},
      {"def: g(x : Integer) : Tuple(b : String, a : String) = Tuple{a = x, b = 'x'}\ng(1).a",
       "incompatible types: Tuple(a : Integer, b : String) does not conform to Tuple(b : String, a : String)"},
      {"let v : Tuple(code : String, value : String) = latest\nin v.value",
       "incompatible types: Observation does not conform to Tuple(code : String, value : String)"},
      {"let v : Tuple(value : Integer, code : String) = name\nin v.value",
       "incompatible types: String does not conform to Tuple(value : Integer, code : String)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    const TObservationCompilation& compiled = Compile(kPrelude + row.rule, false);
    EXPECT_FALSE(compiled.ok);
    EXPECT_TRUE(compiled.HasMessage(row.message)) << JoinedMessages(compiled.messages);
    Compilations.clear();
  }
  const TObservationCompilation& model =
      Compile(std::string(kPrelude) + "let v : Tuple(code : String, value : Integer) = latest\nin v.value", false);
  ASSERT_TRUE(model.ok) << JoinedMessages(model.messages);
  EXPECT_EQ(RunEveryRoute(model, NewPatient()), "Integer 7");
}

}  // namespace
}  // namespace halyard
