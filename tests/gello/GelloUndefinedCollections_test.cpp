// A limit never turns into an answer: a collection left undefined by a limit (a run-time range
// past the range limit) stays undefined through every operation the registry gives the
// collection classes and every iterator of the machine, as the receiver and as an argument.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GelloObservationModel.h"
#include "gello/GelloRange.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloUndefinedCollections = GelloObservationTest;

bool IsCollectionKind(const TRef<IRTTIClass>& cls) {
  const TRTTIClassKind kind = cls ? cls->GetClassKind() : rtti_undefined;
  return kind == rtti_set || kind == rtti_bag || kind == rtti_sequence ||
         (cls && cls == OCLRegistry().Globals()->Get_Collection());
}

// `receiver` as a collection of the kind `kind` names.
std::string AsKind(const std::string& receiver, TRTTIClassKind kind) {
  if (kind == rtti_set) return receiver + "->asSet()";
  if (kind == rtti_bag) return receiver + "->asBag()";
  return receiver;
}

// The iterators the machine evaluates itself, with a body; the registry lists them as methods.
const std::set<std::string> kIterators = {"select", "reject", "collect", "sortedBy", "exists", "forAll"};

// Every call of a collection operation the registry holds, on `receiver` (a Sequence of
// Integers) converted to the class's kind, with `argument` (a Sequence of Integers) wherever a
// collection is taken and 1 wherever anything else is; and the iterators and conversions.
struct TCall {
  std::string text;
  bool collectionResult;
  bool takesCollection;
  bool op = false;  // an infix operator: its result is read through a let
};
std::vector<TCall> CollectionCalls(const std::string& receiver, const std::string& argument) {
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  std::vector<TCall> calls;
  std::set<std::string> seen;
  for (const TRef<IRTTIClass>& cls :
       {globals->Get_Collection(), globals->Get_Set(), globals->Get_Bag(), globals->Get_Sequence()}) {
    const TRTTIClassKind kind = cls->GetClassKind();
    TRef<IRTTIElementList> members = cls->GetMembers();
    for (int i = 0; i < members->GetCount(); ++i) {
      TRef<IRTTIMethod> method = Supports<IRTTIMethod>(members->GetItems(i));
      if (!method) continue;
      const std::string name = method->GetName();
      std::string text = AsKind(receiver, kind);
      bool takesCollection = false;
      if (kIterators.count(name)) {
        text += "->" + name + (name == "collect" || name == "sortedBy" ? "(x | x)" : "(x | x > 0)");
      } else if (name == "Iterator") {
        continue;  // an iterator object, no collection operation of the language
      } else {
        const bool op = name.find_first_of("=<>-") != std::string::npos;
        std::string args;
        TRef<IRTTIElementList> params = method->GetParams();
        for (int p = 0; p < params->GetCount(); ++p) {
          TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(p));
          TRef<IRTTIClass> type = param ? param->GetPropertyType() : nullptr;
          const bool collection = IsCollectionKind(type);
          takesCollection = takesCollection || collection;
          args += (p ? ", " : "") +
                  (collection ? AsKind(argument, type == globals->Get_Collection()
                                                     ? kind
                                                     : type->GetClassKind())
                              : std::string("1"));
        }
        text = op ? text + " " + name + " " + args : text + "->" + name + "(" + args + ")";
        if (op) {
          if (!seen.insert(text).second) continue;
          calls.push_back({text, IsCollectionKind(method->GetResultType()), takesCollection, true});
          continue;
        }
      }
      if (!seen.insert(text).second) continue;
      calls.push_back({text, IsCollectionKind(method->GetResultType()) || name == "sortedBy", takesCollection});
    }
  }
  // The machine's own fold, which the registry does not list.
  calls.push_back({receiver + "->iterate(x; a : Integer = 0 | a + x)", false, false});
  calls.push_back({receiver + "->iterate(x; a : Integer = 0 | a + x) + 1", false, false});
  return calls;
}

TEST_F(GelloUndefinedCollections, StayUndefinedThroughEveryOperation) {
  // 7,000,000 integers: past the range limit when the run makes them.
  const std::string undefined = "Sequence{1 .. latest.value * 1000000}";
  ASSERT_LT(GelloRangeLimit(), 7000000u);
  const std::string expected = std::string("undefined: ") + kGelloRangeTooLarge;
  struct TSide {
    const char* name;
    std::vector<TCall> calls;
  };
  const TSide sides[] = {{"receiver", CollectionCalls(undefined, "Sequence{1, 2}")},
                         {"argument", CollectionCalls("Sequence{1, 2}", undefined)}};
  int checked = 0;
  for (const TSide& side : sides) {
    for (const TCall& call : side.calls) {
      if (side.name == std::string("argument") && !call.takesCollection) continue;
      std::vector<std::string> rules;
      if (call.op && call.collectionResult) {
        const std::string let = "let d : Set(Integer) = " + call.text + " in d";
        rules = {let + "->size()", let + "->isEmpty()", let + "->asSet()->size()"};
      } else if (call.collectionResult) {
        rules = {call.text + "->size()", call.text + "->isEmpty()"};
      } else {
        rules = {call.text};
      }
      // The conversions the machine makes itself, after the operation.
      if (call.collectionResult && !call.op) rules.push_back(call.text + "->asSet()->size()");
      for (const std::string& rule : rules) {
        SCOPED_TRACE(std::string(side.name) + ": " + rule);
        const TObservationCompilation& compiled =
            Compile("imports Model\ncontext Patient\n" +
                        (rule.starts_with("let ") ? rule : "let q : Integer = 0 in " + rule),
                    false);
        ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
        EXPECT_EQ(Run(compiled, NewPatient()), expected);
        Compilations.clear();
        ++checked;
      }
    }
  }
  // The registry gave the table its rows.
  EXPECT_GT(checked, 100);
}

// Three-valued logic still decides what the unknown does not change.
TEST_F(GelloUndefinedCollections, DecidedWhereTheUnknownDoesNotMatter) {
  const std::string let = "let U : Sequence(Integer) = Sequence{1 .. latest.value * 1000000}\n";
  struct {
    const char* rule;
    const char* expected;
  } cases[] = {
      {"U->select(x | x > 0)->isEmpty() or true", "Boolean true"},
      {"U->select(x | x > 0)->isEmpty() and false", "Boolean false"},
      {"U->collect(x | x)->isEmpty() or true", "Boolean true"},
      {"if U->asSet()->isEmpty() then 1 else 2 endif", "undefined: range too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const TObservationCompilation& compiled =
        Compile(std::string("imports Model\ncontext Patient\n") + let + c.rule, false);
    ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
    EXPECT_EQ(Run(compiled, NewPatient()), c.expected);
    Compilations.clear();
  }
}

}  // namespace
}  // namespace halyard
