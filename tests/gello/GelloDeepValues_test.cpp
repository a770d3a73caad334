// Values nested a hundred thousand deep, made by a rule or built directly, are shown, written as
// literals and JSON, compared and looked up on a thread with a 1 MB stack: no walk over a value
// takes a native frame per level. Each case runs in a child process, so that a crash is an answer
// the test reads.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/gello/GelloBoundedRun.h"
#include "GelloObservationModel.h"
#include "XML/XMLLite.h"
#include "json/JSONValueIntf.h"
#include "ocl/OCLValueWalk.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {
namespace deepvalues {

using namespace gellotest;

// Far past the depth at which a walk with a frame per level ends a 1 MB stack (about 1,500
// levels for the text) or the 8 MB main thread (100,000 for the compact JSON).
constexpr int kLevels = 100000;

class GelloDeepValues : public GelloObservationTest {
 public:
  std::string RunRule(const std::string& rule) {
    const TObservationCompilation& compiled = Compile(rule, false, false);
    std::string answer;
    for (const std::string& message : compiled.messages) answer += message + "\n";
    if (compiled.ok) answer = Run(compiled, NewPatient());
    Compilations.clear();
    return answer;
  }
};

// What `work` answers on a thread with a 1 MB stack in a child process, or how the child ended.
TChildOutcome OnASmallStack(const std::function<std::string()>& work) {
  return RunInBoundedChild(4ull << 30, 300, [&] {
    std::string answer;
    RunOnThreadWithStack(kSmallStack, [&] {
      const TGelloRuleClockScope clock(std::chrono::minutes(5));
      try {
        answer = work();
      } catch (const std::exception& error) {
        answer = std::string("raised: ") + error.what();
      }
    });
    return answer;
  });
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  all.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// `levels` openings around `innermost`, each closed: the whole of a literal or a JSON form.
std::string Whole(const std::string& opening, const std::string& innermost, const std::string& closing, int levels) {
  return Repeated(opening, levels) + innermost + Repeated(closing, levels);
}

// The display text: the collections of the shown levels, the next one cut as a 22nd element is.
std::string Shown(const std::string& opening, int levels) {
  if (levels <= kOCLShownLevels) return Whole(opening, "0", "}", levels);
  return Repeated(opening, kOCLShownLevels) + opening + "...}" + Repeated("}", kOCLShownLevels);
}

// Where two texts first differ, for a short message instead of two megabytes.
std::string Compared(const std::string& answer, const std::string& expected) {
  if (answer == expected) return "equal";
  std::size_t at = 0;
  while (at < answer.size() && at < expected.size() && answer[at] == expected[at]) ++at;
  return "differs at " + std::to_string(at) + " of " + std::to_string(answer.size()) + " (expected " +
         std::to_string(expected.size()) + "): ..." + answer.substr(at, 40);
}

// ---------------------------------------------------------------------------------------------
// Made by a rule

// A value nested `kLevels` deep by an iterate that wraps its accumulator at every element.
std::string Nest(const char* kind, int innermost = 0) {
  return "Sequence{1 .. " + std::to_string(kLevels) + "}->iterate(i; acc : Any = " + std::to_string(innermost) +
         " | " + kind + "{acc})";
}

// Whether `expression` names the value `name` (a word of its own).
bool Names(const std::string& expression, char name) {
  for (std::size_t at = 0; at < expression.size(); ++at) {
    const bool before = at == 0 || !std::isalnum(static_cast<unsigned char>(expression[at - 1]));
    const bool after = at + 1 == expression.size() || !std::isalnum(static_cast<unsigned char>(expression[at + 1]));
    if (expression[at] == name && before && after) return true;
  }
  return false;
}

// The rule of `expression` over two equal values a and b, made apart, and c, which differs from
// both at the bottom only (each made only where the expression uses it).
std::string Deep(const char* kind, const std::string& expression) {
  std::string rule = "imports Model\ncontext Patient\nlet a : Any = " + Nest(kind) + "\n";
  if (Names(expression, 'b')) rule += "let b : Any = " + Nest(kind) + "\n";
  if (Names(expression, 'c')) rule += "let c : Any = " + Nest(kind, 1) + "\n";
  return rule + expression;
}

struct TRuleCase {
  const char* kind;
  const char* expression;
  std::string answer;
};

// Every walk a rule reaches over a deep value: its text (the answer shown), equality and the
// operations that look for an equal element, for each kind that has them (a Bag's equality
// raises, so its text is the walk it has).
TEST_F(GelloDeepValues, ARuleShowsComparesAndLooksUpDeepValues) {
  const TRuleCase cases[] = {
      {"Sequence", "a", "Sequence(Any) " + Shown("Sequence{", kLevels)},
      {"Set", "a", "Set(Any) " + Shown("Set{", kLevels)},
      {"Bag", "a", "Bag(Any) " + Shown("Bag{", kLevels)},
      {"Sequence", "a = b", "Boolean true"},
      {"Sequence", "a = c", "Boolean false"},
      {"Sequence", "a <> c", "Boolean true"},
      {"Set", "a = b", "Boolean true"},
      {"Set", "a <> c", "Boolean true"},
      {"Sequence", "Sequence{a}->includes(b)", "Boolean true"},
      {"Sequence", "Sequence{a}->excludes(c)", "Boolean true"},
      {"Sequence", "Sequence{a, c, b}->count(b)", "Integer 2"},
      {"Sequence", "Sequence{a, c}->excluding(b)->size()", "Integer 1"},
      {"Sequence", "Sequence{c, a}->indexOf(b)", "Integer 2"},
      {"Sequence", "Sequence{a, b, c}->asSet()->size()", "Integer 2"},
      {"Set", "Set{a}->includes(b)", "Boolean true"},
      {"Set", "Set{a}->including(b)->size()", "Integer 1"},
      {"Set", "Set{a}->union(Set{b, c})->size()", "Integer 2"},
  };
  for (const TRuleCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.expression);
    const TChildOutcome outcome = OnASmallStack([&] {
      return Compared(RunRule(Deep(c.kind, c.expression)), c.answer);
    });
    EXPECT_TRUE(outcome.answered) << outcome.answer;
    if (outcome.answered) {
      EXPECT_EQ(outcome.answer, "equal");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Built directly

enum class TKind { Sequence, Set, Bag, Tuple };

// A value of `kind` nested `levels` deep around the Integer `innermost`: each level a Sequence,
// Set or Bag holding the one below, or a tuple whose property a holds it.
TRef<IOCLAny> Nested(TKind kind, int levels, std::int64_t innermost) {
  TRef<IOCLAny> value(OCLNewInteger(innermost).get());
  TRef<IRTTIClass> tuple = TOCLTuple::AnonymousTupleClass();
  tuple->AddMember(MakeRef<TRTTIProperty>("a", OCLSystemClass(&TOCLSystemClasses::Any)));
  for (int level = 0; level < levels; ++level) {
    TRef<TOCLCollection> made;
    switch (kind) {
      case TKind::Sequence:
        made = TRef<TOCLCollection>(MakeRef<TOCLSequence>().get());
        break;
      case TKind::Set:
        made = TRef<TOCLCollection>(MakeRef<TOCLSet>().get());
        break;
      case TKind::Bag:
        made = TRef<TOCLCollection>(MakeRef<TOCLBag>().get());
        break;
      case TKind::Tuple: {
        TRef<IRTTIClassInstance> instance = tuple->CreateInstance();
        instance->SetPropertyByName("a", TRef<IRTTIClassInstance>(value.get()));
        value = TRef<IOCLAny>(InterfaceCast<IOCLAny>(instance.get()));
        continue;
      }
    }
    made->Add(value);
    value = TRef<IOCLAny>(static_cast<IOCLCollection*>(made.get()));
  }
  return value;
}

struct TNativeCase {
  const char* walk;
  TKind kind;
  std::function<std::string(const TRef<IOCLAny>& deep)> run;
  std::string answer;
};

std::string Compact(const TRef<IOCLAny>& v) { return v->GetasCompactJSON()->GetcompactText(); }
std::string Full(const TRef<IOCLAny>& v) { return TRef<IJSONValue>(v->GetasJSON().get())->GetcompactText(); }
std::string Implied(const TRef<IOCLAny>& v) { return v->impliedJSON(false)->GetcompactText(); }
std::string Literal(const TRef<IOCLAny>& v) { return v->GetasLiteral(); }
std::string ImpliedLiteral(const TRef<IOCLAny>& v) { return v->impliedLiteral(nullptr); }
std::string Text(const TRef<IOCLAny>& v) { return v->GetasString(); }
std::string LightXML(const TRef<IOCLAny>& v) {
  TXMLDoc document("a");
  Supports<IXMLAdapter>(v)->WriteXML(document.Root());
  return document.WriteToString();
}
// Equality with an equal value made apart, and with one that differs at the bottom only.
std::string Equality(TKind kind, const TRef<IOCLAny>& v) {
  const bool equal = v->isEqual(Nested(kind, kLevels, 0));
  const bool different = v->isEqual(Nested(kind, kLevels, 1));
  return std::string(equal ? "equal" : "not equal") + (different ? ", equal" : ", not equal");
}
// The collection's elements at any depth, in a new Sequence.
std::string Flattened(const TRef<IOCLAny>& v) {
  auto flat = MakeRef<TOCLSequence>();
  TOCLCollection::_flatten(flat->AsCollection(), TRef<IOCLCollection>(InterfaceCast<IOCLCollection>(v.get())), false);
  return flat->GetasLiteral();
}
// Membership of an equal value made apart, and its count, in a collection holding the value.
std::string Membership(TKind kind, const TRef<IOCLAny>& v) {
  auto holder = MakeRef<TOCLSequence>();
  holder->Add(Nested(kind, kLevels, 1));
  holder->Add(v);
  const TRef<IOCLAny> probe = Nested(kind, kLevels, 0);
  return std::string(holder->Exists(probe) ? "held" : "not held") + " " +
         std::to_string(holder->_count_(probe)->GetasInt64());
}

// Every walk of the library over a value, for each kind it serves, on a value nested far past
// what a frame per level survives: the text (cut past its shown levels), the literal and the
// implied literal, the three JSON forms written as text, equality and membership. The answers are
// whole: each level's opening, the innermost 0, each level's closing.
TEST_F(GelloDeepValues, EveryWalkOverADeepValueHoldsOnASmallStack) {
  const int n = kLevels;
  const std::string tupleJSON = R"({"#type":"Tuple","a":)";
  const std::string tupleFull = R"({"#type":"Tuple","a":)";
  const TNativeCase cases[] = {
      // The XML forms refuse what their readers could not read back (512 levels); each element
      // of a collection is named "item", or after its class in the light form.
      {"XML", TKind::Sequence, [](const TRef<IOCLAny>& v) { return v->asXML("a"); }, "raised: nesting too deep at item"},
      {"XML", TKind::Tuple, [](const TRef<IOCLAny>& v) { return v->asXML("a"); }, "raised: nesting too deep at a"},
      {"light XML", TKind::Sequence, LightXML, "raised: nesting too deep at T"},
      {"light XML", TKind::Tuple, LightXML, "raised: nesting too deep at a"},
      {"text", TKind::Sequence, Text, Shown("Sequence{", n)},
      {"text", TKind::Set, Text, Shown("Set{", n)},
      {"text", TKind::Bag, Text, Shown("Bag{", n)},
      {"literal", TKind::Sequence, Literal, Whole("Sequence{", "0", "}", n)},
      {"literal", TKind::Set, Literal, Whole("Set{", "0", "}", n)},
      {"literal", TKind::Bag, Literal, Whole("Bag{", "0", "}", n)},
      {"literal", TKind::Tuple, Literal, Whole("Tuple{a=", "0", "}", n)},
      {"implied literal", TKind::Sequence, ImpliedLiteral, "{" + Whole("Sequence{", "0", "}", n - 1) + "}"},
      {"implied literal", TKind::Set, ImpliedLiteral, "{" + Whole("Set{", "0", "}", n - 1) + "}"},
      {"implied literal", TKind::Tuple, ImpliedLiteral, "{a=" + Whole("Tuple{a=", "0", "}", n - 1) + "}"},
      {"compact JSON", TKind::Sequence, Compact, Whole("[", "0", "]", n)},
      {"compact JSON", TKind::Bag, Compact, Whole("[", "0", "]", n)},
      {"compact JSON", TKind::Tuple, Compact, Whole(tupleJSON, "0", "}", n)},
      {"JSON", TKind::Sequence, Full, Whole(R"j({"#type":"Sequence(T)","#value":[)j", "{\"#type\":\"Integer\",\"#value\":0}", "]}", n)},
      {"JSON", TKind::Set, Full, Whole(R"j({"#type":"Set(T)","#value":[)j", "{\"#type\":\"Integer\",\"#value\":0}", "]}", n)},
      {"JSON", TKind::Tuple, Full, Whole(tupleFull, "{\"#type\":\"Integer\",\"#value\":0}", "}", n)},
      {"implied JSON", TKind::Sequence, Implied, "[" + Whole(R"j({"#type:Sequence(T)":[)j", "0", "]}", n - 1) + "]"},
      {"implied JSON", TKind::Tuple, Implied, "{\"a\":" + Whole(R"({"#type:Tuple":{"a":)", "0", "}}", n - 1) + "}"},
      {"equality", TKind::Sequence, [](const TRef<IOCLAny>& v) { return Equality(TKind::Sequence, v); },
       "equal, not equal"},
      {"equality", TKind::Set, [](const TRef<IOCLAny>& v) { return Equality(TKind::Set, v); }, "equal, not equal"},
      {"flatten", TKind::Sequence, Flattened, "Sequence{0}"},
      {"flatten", TKind::Set, Flattened, "Sequence{0}"},
      {"membership", TKind::Sequence, [](const TRef<IOCLAny>& v) { return Membership(TKind::Sequence, v); }, "held 1"},
      {"membership", TKind::Set, [](const TRef<IOCLAny>& v) { return Membership(TKind::Set, v); }, "held 1"},
  };
  for (const TNativeCase& c : cases) {
    static const char* const kKindNames[] = {"Sequence", "Set", "Bag", "Tuple"};
    SCOPED_TRACE(std::string(c.walk) + " of a " + kKindNames[static_cast<int>(c.kind)]);
    const TChildOutcome outcome = OnASmallStack([&] {
      const TRef<IOCLAny> deep = Nested(c.kind, n, 0);
      std::string answer;
      try {
        answer = c.run(deep);
      } catch (const std::exception& error) {
        answer = std::string("raised: ") + error.what();
      }
      return Compared(answer, c.answer);
    });
    EXPECT_TRUE(outcome.answered) << outcome.answer;
    if (outcome.answered) {
      EXPECT_EQ(outcome.answer, "equal");
    }
  }
}

// The equality walk remembers each pair of nested collections it decided, so that a Set's looks
// on both sides compare a pair once: the answer is the pair's, an element's with one probe is not
// its answer with another. x and y are equal Sets made apart, w differs from both.
TEST_F(GelloDeepValues, AnElementComparedWithTwoProbesIsDecidedForEach) {
  const std::string prelude =
      "imports Model\ncontext Patient\nlet n : Integer = latest.value\n"
      "let x : Set(Integer) = Set{n}\nlet y : Set(Integer) = Set{n}\nlet w : Set(Integer) = Set{n + 1}\n";
  const struct {
    const char* expression;
    const char* answer;
  } cases[] = {
      {"Sequence{x, x} = Sequence{y, y}", "Boolean true"},
      // One element, two probes; then two elements, one probe.
      {"Sequence{x, x} = Sequence{y, w}", "Boolean false"},
      {"Sequence{x, w} = Sequence{y, y}", "Boolean false"},
      {"Sequence{Sequence{x, x}}->includes(Sequence{y, w})", "Boolean false"},
      {"Sequence{Sequence{x, w}}->includes(Sequence{y, y})", "Boolean false"},
      {"Sequence{Sequence{x, x}, Sequence{y, w}}->asSet()->size()", "Integer 2"},
      {"Sequence{Sequence{x, w}, Sequence{y, y}}->asSet()->size()", "Integer 2"},
      {"Sequence{Sequence{x, x}, Sequence{y, y}}->asSet()->size()", "Integer 1"},
      {"Set{Sequence{x, x}}->including(Sequence{y, w})->size()", "Integer 2"},
      {"Set{Set{x, w}} = Set{Set{y, Set{n + 1}}}", "Boolean true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(RunRule(prelude + c.expression), c.answer);
  }
}

}  // namespace deepvalues
}  // namespace halyard
