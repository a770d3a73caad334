// Fast expressions and their choice: each fast form against the machine running the same body,
// the constant pattern against the "matches" instruction, and which bodies get which form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GelloObservationModel.h"
#include "GelloProgramSupport.h"
#include "GelloVMProgram.h"
#include "gello/GelloFast.h"
#include "gello/GelloFastChoice.h"
#include "gello/GelloVMInstructions.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace gellotest;

// The temporary made by MakeRef lives to the end of the whole expression, so the object is still
// held while the second reference is made from its raw pointer.
TRef<IOCLAny> FastInt(std::int64_t value) { return TRef<IOCLAny>(MakeRef<TOCLInteger>(value).get()); }
TRef<IOCLAny> FastStr(const std::string& text) {
  return TRef<IOCLAny>(TOCLString::CreateValued(text).get());
}

// Observations with an Integer value, a String code and an untyped extra, iterated as "Self" so
// that a body compiled as the main block reads the element from the machine's context.
class GelloFast : public GelloRegistryTest {
 protected:
  void SetUp() override {
    GelloRegistryTest::SetUp();
    // The class is a tuple class built by hand, so no model has to be loaded. The extra member has
    // the type Any, which lets one element hold an Integer there and another a String, as the cast
    // case needs.
    Observation = MakeRef<TRTTIClass>("Observation", SystemClass(&TOCLSystemClasses::Tuple));
    Observation->SetIsTuple(true);
    ValueProp = MakeRef<TRTTIProperty>("value", IntegerClass());
    CodeProp = MakeRef<TRTTIProperty>("code", StringClass());
    ExtraProp = MakeRef<TRTTIProperty>("extra", SystemClass(&TOCLSystemClasses::Any));
    Observation->AddMember(ValueProp);
    Observation->AddMember(CodeProp);
    Observation->AddMember(ExtraProp);
    // The list is rebuilt once, after the last member is added, so that it covers all three
    // properties before an instance is made.
    Observation->RebuildPropertyList();
    // Element() reads this property and Choose() names the same one as the iterator. The two must
    // stay the same object and name, since that is how a read of the element is told from a read
    // of some other variable.
    It = MakeRef<TRTTIProperty>("Self", Observation);
  }

  TRef<IOCLAny> Obs(const TRef<IOCLAny>& value, const TRef<IOCLAny>& code,
                    const TRef<IOCLAny>& extra = nullptr) {
    // The instruction is built only for its OCLClass, whose CreateFromClass makes the instance; it
    // is never run. A null argument is stored as a null property, which gives the tests an
    // observation that exists but lacks its value or code.
    T_CONSTRUCTOR constructor(Observation);
    TRef<IRTTIClassInstance> made = constructor.OCLClass->CreateFromClass(Observation);
    TRef<IOCLAny> instance = Supports<IOCLAny>(made);
    EXPECT_TRUE(instance);
    instance->SetProperty(ValueProp, TRef<IInterface>(value.get()));
    instance->SetProperty(CodeProp, TRef<IInterface>(code.get()));
    instance->SetProperty(ExtraProp, TRef<IInterface>(extra.get()));
    return instance;
  }

  // The read has no target object, which marks it as a read of a variable. A fast form answers it
  // with the element handed to Execute, the machine with the context of the run, and the
  // comparisons rely on both being the same value.
  TRef<IRTTIValue> Element() { return MakeRef<TRTTIPropertyRef>("Self", Observation, It, nullptr); }
  TRef<IRTTIValue> Read(const TRef<IRTTIProperty>& prop, const TRef<IRTTIValue>& object) {
    return MakeRef<TRTTIPropertyRef>(prop->GetName(), prop->GetPropertyType(), prop, object);
  }
  // Answers null when the body has no fast form, so a caller that expects one must check before
  // using it. An error in a constant pattern comes out as an exception instead of a null.
  std::unique_ptr<TFastExpr> Choose(const TRef<IRTTIValue>& body,
                                    const TFastChoiceTrace& trace = nullptr) {
    return build_fastexpr(body, body->GetValueType(), It, trace);
  }

  TRef<IRTTIClass> Observation;
  TRef<IRTTIProperty> ValueProp, CodeProp, ExtraProp, It;
};

// Values are compared by their text because the two sides may make separate objects for equal
// answers. The text names the class and the value, as in "Integer 5", and for a failed value shows
// "undefined: " and the message, so a difference in any of these is seen.
std::string FastShow(const TRef<IOCLAny>& value) { return Describe(value); }

// ----------------------------------------------------------------------------------------------
// Each form against the machine

TEST_F(GelloFast, EveryFormGivesTheMachinesValueOnEveryElement) {
  TRef<IRTTIClass> integer = IntegerClass();
  // The number stays in the value while an exception is attached to it. A fast form that read only
  // the number 3 would answer as for a good value, where the machine's call may not, so the broken
  // value and the broken code both go through each case.
  TRef<IOCLAny> broken = FastInt(3);
  AsOCLAny(broken.get())->AddException("broken");
  TRef<IOCLAny> brokenCode = FastStr("A9");
  AsOCLAny(brokenCode.get())->AddException("bad code");
  // The values 60 and 40 lie on both sides of the constant 50, and the extras are an Integer and a
  // String so that the cast to Integer meets both kinds. Then come an observation without values,
  // one with broken values, and no observation at all.
  const std::vector<TRef<IOCLAny>> elements = {
      Obs(FastInt(60), FastStr("A1"), FastInt(7)), Obs(FastInt(40), FastStr("B2"), FastStr("x")),
      Obs(nullptr, nullptr), Obs(broken, brokenCode), nullptr};

  TRef<IRTTIValue> value = Read(ValueProp, Element());
  TRef<IRTTIValue> code = Read(CodeProp, Element());
  TRef<IRTTIValue> extra = Read(ExtraProp, Element());
  // The print column pins which form was chosen, not only its answer. A "#" before the parenthesis
  // marks a constant argument stored in the node, as in ">#(50)", while "+(Self.value)" has an
  // argument that is evaluated for each element.
  struct {
    const char* what;
    TRef<IRTTIValue> body;
    std::string print;
  } cases[] = {
      {"element", Element(), "Self"},
      {"constant", Int(5), "5"},
      {"property", code, "Self.code"},
      {"comparison with a constant", Op(">", value, Int(50)), "Self.value.>#(50)"},
      {"call with a computed argument", Op("+", value, Read(ValueProp, Element())),
       "Self.value.+(Self.value)"},
      {"call without argument", Call(MethodOf(integer, "abs", 0), value, {}), "Self.value.abs()"},
      {"equality with a constant", Op("=", code, Str("A1")), "Self.code.=#('A1')"},
      {"constant pattern", Call(MethodOf(StringClass(), "matches", 1), code, {Str("^A")}),
       "Self.code.matches(\"^A\")"},
      {"definedness", Call(MethodOf(integer, "oclIsDefined", 0), value, {}),
       "Self.value.isDefined()"},
      {"class test",
       Call(MethodOf(Observation, "oclIsKindOf", 1), Element(),
            {MakeRef<TRTTIClassLiteral>(Observation)}),
       "Self.isClass(Observation)"},
      {"cast of a property read",
       Call(MethodOf(SystemClass(&TOCLSystemClasses::Any), "oclAsType", 1), extra,
            {MakeRef<TRTTIClassLiteral>(integer)}),
       "Self.extra.asType(Integer)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.body);
    // The same form and the same machine serve all elements in turn, so state left behind by one
    // element, such as a remembered class check or a broken value, would show in the answers for
    // the next.
    std::unique_ptr<TFastExpr> fast = Choose(c.body);
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->print(), c.print);
    // The machine's program is made from the very tree the fast form was chosen from. The body
    // becomes the main block, and the element passed to Execute is what its "Self" reads.
    TProgram program = WithMainBlock(c.body);
    TRef<TGelloVM> vm = Machine(program);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(FastShow(fast->Execute(elements[i])), FastShow(vm->Execute(elements[i])));
    }
  }
}

// The String operations the fast forms answer from the texts themselves, against the machine's
// call of each method: empty texts, texts beyond ASCII (positions count code points, only a-z
// change case), bounds out of range, far apart or computed, null and undefined operands.
TEST_F(GelloFast, StringOperationsGiveTheMachinesValueOnEveryElement) {
  // These texts and numbers would give ordinary answers if their exceptions were overlooked: "Glu
  // serum" starts with "Glu", which the comparison after substring looks for, and 2 is a usable
  // lower bound.
  TRef<IOCLAny> brokenCode = FastStr("Glu serum");
  AsOCLAny(brokenCode.get())->AddException("bad code");
  TRef<IOCLAny> brokenValue = FastInt(2);
  AsOCLAny(brokenValue.get())->AddException("bad value");
  // A code of a model class that extends String, met after plain Strings have passed the read's
  // class check: a String with a record of its own, the first one made after the tree ran.
  auto labCode = MakeRef<TRTTIClass>("LabCode", StringClass());
  // The value is made on each call, so it can come after the plain Strings. EXPECT_TRUE reports a
  // failed creation without leaving the lambda, which is why the text is set only on a value that
  // exists.
  auto extendedCode = [&] {
    TRef<IOCLAny> code = Supports<IOCLAny>(labCode->CreateInstance());
    EXPECT_TRUE(code);
    if (code) code->SetasString("Glucose, SERUM");
    return code;
  };
  // The values double as computed bounds: 0 and -3 lie before the first position, 100 past each
  // end, and null and the broken 2 are no usable numbers. "ÉSERUMé" has 7 characters in 9 bytes,
  // so a size counted in bytes would change the answer of "size > 7". "glu" is there to make the
  // concat comparisons true at least once: "glu" with "x" is "glux", and "GLU" with "glu" is
  // "GLUglu".
  const std::vector<TRef<IOCLAny>> elements = {
      Obs(FastInt(1), FastStr("Glucose, serum")), Obs(FastInt(0), FastStr("")),
      Obs(FastInt(2), FastStr("Straße SERUM")),   Obs(FastInt(-3), FastStr("héllo wörld")),
      Obs(FastInt(3), FastStr("ÉSERUMé")),         Obs(FastInt(100), FastStr("glu")),
      Obs(nullptr, FastStr("abc")),                Obs(brokenValue, brokenCode),
      Obs(FastInt(4), nullptr)};

  TRef<IRTTIClass> string = StringClass();
  TRef<IRTTIValue> value = Read(ValueProp, Element());
  // Each call builds a new read node, so the trees that use the code twice have two separate nodes
  // for the same property. The choice has to recognise such a pair by what it reads, not by the
  // node's address.
  auto code = [&] { return Read(CodeProp, Element()); };
  // The method is looked up by name and number of arguments, and the tree keeps the method found.
  // A name or count the String class does not have would surface as a body that is null, which the
  // loop below checks first.
  auto call = [&](const char* name, const TRef<IRTTIValue>& target,
                  std::initializer_list<TRef<IRTTIElement>> arguments) {
    return Call(MethodOf(string, name, static_cast<int>(arguments.size())), target, arguments);
  };
  // Both bounds are passed as trees, so a case can mix constants with computed numbers. The tree
  // always reads the code as its target, which leaves the bounds as the one thing that differs
  // between the substring cases.
  auto substring = [&](TRef<IRTTIValue> lower, TRef<IRTTIValue> upper) {
    return call("substring", code(), {std::move(lower), std::move(upper)});
  };
  // The cases nest operations on purpose, since a fast form may pass a text on without making a
  // String for it: size, pos, "=" and substring each meet such an inner text or a stored one. In
  // the case with bounds far apart, upper minus lower is 10^19, beyond the largest 64-bit number
  // of about 9.22 * 10^18, so a length found by plain subtraction would overflow.
  struct {
    const char* what;
    TRef<IRTTIValue> body;
  } cases[] = {
      {"toUpper", call("toUpper", code(), {})},
      {"toLower", call("toLower", code(), {})},
      {"size", call("size", code(), {})},
      {"size compared with a constant", Op(">", call("size", code(), {}), Int(7))},
      {"size compared with a Real constant",
       Op("<=", call("size", code(), {}), MakeRef<TRTTIRealLiteral>(RealClass(), 3.5))},
      {"size compared with a computed number", Op(">=", call("size", code(), {}), value)},
      {"size of a computed text compared", Op("<", call("size", call("toUpper", code(), {}), {}), Int(4))},
      {"size = a constant", Op("=", call("size", code(), {}), Int(3))},
      {"pos of a constant", call("pos", code(), {Str("SERUM")})},
      {"pos of the empty text", call("pos", code(), {Str("")})},
      {"pos past a two-byte character", call("pos", code(), {Str("ö")})},
      {"pos after toUpper", call("pos", call("toUpper", code(), {}), {Str("SERUM")})},
      {"pos of a computed text", call("pos", code(), {call("toLower", code(), {})})},
      {"pos compared", Op(">", call("pos", call("toUpper", code(), {}), {Str("SERUM")}), Int(0))},
      {"= of two computed texts", Op("=", call("toLower", code(), {}), code())},
      {"= of a text with itself", Op("=", code(), code())},
      {"= after substring", Op("=", substring(Int(1), Int(3)), Str("Glu"))},
      {"concat", call("concat", code(), {call("toUpper", code(), {})})},
      {"concat = a constant", Op("=", call("concat", code(), {Str("x")}), Str("glux"))},
      {"concat of computed texts = a constant",
       Op("=", call("concat", call("toUpper", code(), {}), {code()}), Str("GLUglu"))},
      {"concat = a constant beyond ASCII", Op("=", call("concat", Str("É"), {code()}), Str("ÉÉSERUMé"))},
      {"substring within", substring(Int(2), Int(4))},
      {"substring from 0", substring(Int(0), Int(2))},
      {"substring from below 0", substring(Int(-5), Int(2))},
      {"substring reversed", substring(Int(3), Int(2))},
      {"substring of one", substring(Int(4), Int(4))},
      {"substring past the end", substring(Int(2), Int(100))},
      {"substring starting past the end", substring(Int(6), Int(9))},
      {"substring over a two-byte character", substring(Int(5), Int(7))},
      {"substring with bounds far apart", substring(Int(-5000000000000000000), Int(5000000000000000000))},
      {"substring with a computed lower bound", substring(value, Int(3))},
      {"substring with computed bounds", substring(value, Read(ValueProp, Element()))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.body);
    // No print is compared here; it is enough that each case has a fast form at all. Without this
    // check a body that lost its form would end in a null pointer at the first element.
    std::unique_ptr<TFastExpr> fast = Choose(c.body);
    ASSERT_TRUE(fast);
    TProgram program = WithMainBlock(c.body);
    TRef<TGelloVM> vm = Machine(program);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(FastShow(fast->Execute(elements[i])), FastShow(vm->Execute(elements[i])));
    }
    // This must stay after the loop over the plain elements: by now the property read has accepted
    // ordinary Strings many times, and a shortcut it took from them must still hold for an
    // instance of a subclass.
    TRef<IOCLAny> late = Obs(FastInt(1), extendedCode());
    EXPECT_EQ(FastShow(fast->Execute(late)), FastShow(vm->Execute(late))) << "extended code";
  }
  // The class is cleared only once the loop is over, when each observation holding an instance of
  // it has gone out of scope.
  labCode->Clear();
}

// The other comparisons would pass if form and machine were wrong in the same way, so the answers
// are written out here. A comparison and an equality over null answer null, not false; only the
// definedness test turns a null into a false.
TEST_F(GelloFast, FormsAnswerNullFalseOrTheirValueAsDocumented) {
  TRef<IOCLAny> first = Obs(FastInt(60), FastStr("A1"));
  TRef<IOCLAny> empty = Obs(nullptr, nullptr);
  std::unique_ptr<TFastExpr> over = Choose(Op(">", Read(ValueProp, Element()), Int(50)));
  std::unique_ptr<TFastExpr> defined =
      Choose(Call(MethodOf(IntegerClass(), "oclIsDefined", 0), Read(ValueProp, Element()), {}));
  std::unique_ptr<TFastExpr> equals = Choose(Op("=", Read(CodeProp, Element()), Str("A1")));
  // The table holds plain pointers to forms owned by the three variables above, so it must not
  // outlive them. A form that could not be chosen arrives as null and is caught by the assertion
  // in the loop.
  struct {
    const char* what;
    TFastExpr* form;
    TRef<IOCLAny> element;
    std::string expected;
  } cases[] = {
      {"comparison true", over.get(), first, "Boolean true"},
      {"comparison over a null property", over.get(), empty, "null"},
      {"comparison over a null element", over.get(), nullptr, "null"},
      {"definedness of a value", defined.get(), first, "Boolean true"},
      {"definedness of null", defined.get(), empty, "Boolean false"},
      {"equality", equals.get(), first, "Boolean true"},
      {"equality over null", equals.get(), nullptr, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.form);
    EXPECT_EQ(FastShow(c.form->Execute(c.element)), c.expected);
  }
  // Boolean answers are the shared constants: a select over many elements makes none.
  EXPECT_EQ(over->Execute(first).get(), over->Execute(Obs(FastInt(99), nullptr)).get());
}

// A node that counts its evaluations.
class TFastCountingNode final : public TFastExpr {
 public:
  // The counter is held by reference because the node is moved into the call and can no longer be
  // asked afterwards. The int must therefore outlive the tree.
  explicit TFastCountingNode(int& count) : FCount(count) {}
  // The element comes back unchanged, so whatever the test passes to Execute becomes the argument
  // of the call around this node. That lets one tree be tried with a good argument and with a
  // failed one.
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override {
    ++FCount;
    return element;
  }
  std::string print() const override { return "counted"; }

 private:
  int& FCount;
};

// A call on a null target answers null, as the call instruction does, unless its argument is a
// value a limit made undefined: that is the answer (a limit is never lost to data the record
// lacks), so the argument is evaluated, once.
TEST_F(GelloFast, CallOnANullTargetAnswersNullUnlessItsArgumentFailed) {
  // The argument is evaluated even though the target is already null, since only its value can
  // tell whether the answer is null or a failure. Skipping it as needless work would lose the
  // failure in the second call.
  int evaluated = 0;
  TRef<IRTTIMethod> plus = MethodOf(IntegerClass(), "+", 1);
  ASSERT_TRUE(plus);
  TFast_NativeMethod_1 call(std::make_unique<TFast_Literal>(nullptr), plus,
                            std::make_unique<TFastCountingNode>(evaluated), IntegerClass());
  EXPECT_EQ(FastShow(call.Execute(FastInt(1))), "null");
  EXPECT_EQ(evaluated, 1);
  // The object holds 0 but is marked as failed with AddFailure, and OCLValueFailed then tells it
  // from a value that is merely absent. The 0 must not take part in any arithmetic; the answer has
  // to carry the failure and its message.
  auto failed = MakeRef<TOCLInteger>(0);
  failed->AddFailure("range too large");
  TRef<IOCLAny> answer = call.Execute(TRef<IOCLAny>(static_cast<IOCLInteger*>(failed.get())));
  EXPECT_TRUE(OCLValueFailed(answer));
  EXPECT_EQ(FastShow(answer), "undefined: range too large");
  // The count goes from 1 to 2: one evaluation for each Execute. An argument evaluated once to
  // look for a failure and again for the call would make it 3.
  EXPECT_EQ(evaluated, 2);
  // The counter starts over for a target that has a value. Here the target is the constant 2 and
  // the element 3 is the argument, giving 5, again from a single evaluation.
  evaluated = 0;
  TFast_NativeMethod_1 onValue(std::make_unique<TFast_Literal>(FastInt(2)), plus,
                               std::make_unique<TFastCountingNode>(evaluated), IntegerClass());
  EXPECT_EQ(FastShow(onValue.Execute(FastInt(3))), "Integer 5");
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(onValue.print(), "2.+(counted)");
  // Binding visits the tree and leaves nothing behind.
  std::unique_ptr<TFastContext> context = TFastContext::CreateBinding(FastInt(3), onValue, nullptr);
  // The context holds the element it was made for, and its link is null because no outer context
  // was passed in.
  EXPECT_EQ(FastShow(context->value), "Integer 3");
  EXPECT_EQ(context->link, nullptr);
}

// ----------------------------------------------------------------------------------------------
// The constant pattern

TEST_F(GelloFast, ConstantPatternAnswersAsTheMatchesInstruction) {
  // The pattern captures seventeen groups and fits the subject from start to end. Only whether it
  // matches is asked, so the number of captures must not turn the true answer into a false or an
  // error.
  const std::string seventeenGroups = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)(o)(p)(q)";
  // An empty expected text stands for an answer that is undefined with some message. It is used
  // for forty times "a" followed by "!": the text can never match, yet the nested choices of equal
  // branches can be tried in a number of ways that grows exponentially, so the match is given up
  // and no false is claimed.
  struct {
    TRef<IOCLAny> subject;
    std::string pattern;
    std::string expected;
  } cases[] = {
      {FastStr("abc"), "b", "Boolean true"},
      {FastStr("abc"), "^b", "Boolean false"},
      {FastStr("Zürich"), "^Z.r", "Boolean true"},
      // An empty match counts, as it does for the instruction.
      {FastStr("bbb"), "a*", "Boolean true"},
      {FastStr("abc"), "^", "Boolean true"},
      {FastStr(""), "x", "Boolean false"},
      // Bytes that are no UTF-8 are matched by nothing.
      {FastStr("\xff\xfe"), ".", "Boolean false"},
      {FastStr("abcdefghijklmnopq"), seventeenGroups, "Boolean true"},
      {FastStr(std::string(40, 'a') + "!"), "^(a|a)*(a|a)*(a|a)*$", ""},
      {nullptr, "b", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The target is the iterator itself, so the subject goes in as the element. The pattern is
    // handed over as a constant and belongs to the node for all its elements.
    TFast_matches_const fast(std::make_unique<TFast_Iterator>(It), c.pattern);
    // The machine's side is written by hand, so that the instruction itself runs and no choice of
    // the builder comes between. The subject is pushed first and the pattern second, T_MATCHES
    // works on these two, and T_EXIT ends the block with one answer. The subject is a literal in
    // the program, so the run needs no context.
    auto program = MakeRef<TGelloVMTestProgram>();
    program->Emit<T_ENTER>(0);
    program->Emit<T_LITERAL>(c.subject);
    program->Emit<T_SCONST>(c.pattern);
    program->Emit<T_MATCHES>();
    program->Emit<T_EXIT>(1);
    auto vm = MakeRef<TGelloVM>();
    vm->LoadExecutable(program);
    const std::string slow = FastShow(vm->Execute(nullptr));
    // The two sides are compared before the expected text is looked at, so for the undefined case
    // the messages must agree as well, although the table does not spell the message out.
    EXPECT_EQ(FastShow(fast.Execute(c.subject)), slow);
    if (!c.expected.empty()) EXPECT_EQ(slow, c.expected);
    else EXPECT_TRUE(slow.starts_with("undefined: ")) << slow;
  }
  // A target that is no String is no match; the text form shows the pattern as written.
  TFast_matches_const onInteger(std::make_unique<TFast_Iterator>(It), "a\"b");
  // A target of another class answers false, unlike a null target, which answers null. The printed
  // pattern keeps its inner quote unescaped, so the text is for reading and cannot be parsed back
  // in general.
  EXPECT_EQ(FastShow(onInteger.Execute(FastInt(1))), "Boolean false");
  EXPECT_EQ(onInteger.print(), "Self.matches(\"a\"b\")");
}

TEST_F(GelloFast, PatternThatDoesNotCompileFailsTheBuild) {
  // The pattern is compiled in the constructor, so a bad one is reported before any element is
  // seen. The position in the message is where the pattern ended: 1 for "(" and 2 for "a(".
  ExpectRaises<EOCLException>(
      [&] { TFast_matches_const bad(std::make_unique<TFast_Iterator>(It), "("); },
      "Error in RegEx at 1, missing closing parenthesis");
  TRef<IRTTIValue> body =
      Call(MethodOf(StringClass(), "matches", 1), Read(CodeProp, Element()), {Str("a(")});
  // The error passes through the choice. If it were taken for "no fast form", the mistake in the
  // rule would come up only when the machine ran the body.
  ExpectRaises<EOCLException>([&] { Choose(body); },
                              "Error in RegEx at 2, missing closing parenthesis");
}

// ----------------------------------------------------------------------------------------------
// The choice

TEST_F(GelloFast, PropertyComparedWithALiteralIsACallWithTheConstantOverTheRead) {
  // The trace is written from the outside in: the call, then its target down to the element, then
  // the constant argument. Exactly four lines are expected, so an extra visit of a node would show
  // here too.
  std::vector<std::string> trace;
  std::unique_ptr<TFastExpr> fast = Choose(Op(">", Read(ValueProp, Element()), Int(5)),
                                           [&](const std::string& line) { trace.push_back(line); });
  // A constant argument selects the form that stores it in the node; a computed one gives
  // TFast_NativeMethod_1 instead, as the folding test below shows. The casts walk down the tree
  // step by step, and each is asserted before the next pointer is used.
  auto* call = dynamic_cast<TFast_NativeMethod_1_lit*>(fast.get());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->method->GetName(), ">");
  // The method must have been resolved to a positive index when the form was built, so that a call
  // does not have to find it again for each element.
  EXPECT_GT(call->vmt_index, 0);
  EXPECT_EQ(FastShow(call->lit), "Integer 5");
  auto* read = dynamic_cast<TFast_Property_Get*>(call->obj.get());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Prop.get(), ValueProp.get());
  EXPECT_TRUE(dynamic_cast<TFast_Iterator*>(read->obj.get()));
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_TRUE(trace[0].starts_with("fastexpr: method call > vmt index=")) << trace[0];
  EXPECT_EQ(trace[1], "fastexpr: property ref value");
  EXPECT_EQ(trace[2], "fastexpr: property ref Self");
  EXPECT_EQ(trace[3], "fastexpr: constant 5");

  // The element compared with a string literal by "=".
  auto strings = MakeRef<TRTTIProperty>("s", StringClass());
  TRef<IRTTIValue> s = MakeRef<TRTTIPropertyRef>("s", StringClass(), strings, nullptr);
  // The builder is called directly because Choose() always names the fixture's iterator, and here
  // the iterator is the String property itself. Equality with a constant has a form of its own,
  // separate from the general call with a constant that ">" received above.
  std::unique_ptr<TFastExpr> equals =
      build_fastexpr(Op("=", s, Str("x")), BooleanClass(), strings);
  auto* eq = dynamic_cast<TFast_Equals_lit*>(equals.get());
  ASSERT_TRUE(eq);
  EXPECT_TRUE(dynamic_cast<TFast_Iterator*>(eq->obj.get()));
  EXPECT_EQ(FastShow(eq->lit), "String x");
}

TEST_F(GelloFast, BodiesWithoutAFastForm) {
  // This variable is not the iterator, and Choose() passes nothing else that could resolve it, so
  // its read is refused. That is a matter of what the choice is told: rules further down read a
  // let or an outer element in their bodies and do get fast forms when the builder loads them.
  TRef<IRTTIProperty> limit = MakeRef<TRTTIProperty>("limit", IntegerClass());
  TRef<IRTTIValue> outer = MakeRef<TRTTIPropertyRef>("limit", IntegerClass(), limit, nullptr);
  // The method's result is an expression tree, not native code, so there is no native method for a
  // fast call to use. The derived property is refused on similar ground: its value comes from an
  // expression and not from the instance.
  TRef<IRTTIMethod> twice = GelloMethod("twice", IntegerClass(), {"n"}, IntegerClass());
  twice->SetResultValue(Int(2));
  auto derived = MakeRef<TRTTIProperty>("derived", IntegerClass());
  derived->SetPropertyValue(Op("+", Int(1), Int(1)));
  Observation->AddMember(derived);
  TRef<IRTTIMethod> substring = MethodOf(StringClass(), "substring", 2);
  ASSERT_TRUE(substring);
  std::vector<std::string> trace;
  // One part without a form is enough to refuse the whole body, as the cases with the outer
  // variable show; there is no mixed tree that hands a part back to the machine. The case of the
  // lacking property carries a valid property object under the name "missing", and the trace shows
  // that the lookup goes by that name.
  struct {
    const char* what;
    TRef<IRTTIValue> body;
  } cases[] = {
      {"a variable of an enclosing block", outer},
      {"a body containing one", Op(">", Read(ValueProp, Element()), outer)},
      {"a method written in GELLO", Call(twice, nullptr, {Read(ValueProp, Element())})},
      {"two arguments, one without a fast form", Call(substring, Read(CodeProp, Element()), {Int(1), outer})},
      {"a derived property", Read(derived, Element())},
      {"a property the class lacks",
       MakeRef<TRTTIPropertyRef>("missing", IntegerClass(), ValueProp, Element())},
      {"a call without method",
       MakeRef<TRTTIMethodCall>("f", IntegerClass(), Element(), NewElementList(), nullptr)},
      {"a block", Block({}, Read(ValueProp, Element()))},
      {"a cast to a class the value cannot be",
       Call(MethodOf(IntegerClass(), "oclAsType", 1), Read(ValueProp, Element()),
            {MakeRef<TRTTIClassLiteral>(StringClass())})},
      {"a computed pattern",
       Call(MethodOf(StringClass(), "matches", 1), Read(CodeProp, Element()),
            {Read(CodeProp, Element())})},
      {"a default for undefined values",
       Call(MethodOf(IntegerClass(), "oclIfUndefined", 1), Read(ValueProp, Element()), {Int(0)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A null answer is the normal way to say that the machine has to run the body; it is no error,
    // and nothing is thrown. The trace gathers the lines of all the cases, so the checks after the
    // loop search it without regard to position.
    EXPECT_FALSE(Choose(c.body, [&](const std::string& line) { trace.push_back(line); }));
  }
  EXPECT_NE(std::find(trace.begin(), trace.end(), "fastexpr: property not found - limit"),
            trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "fastexpr: property not found - missing"),
            trace.end());
  // Only the beginning of the line is compared, up to the node's class name, so whatever the
  // message adds after it may change.
  EXPECT_NE(std::find_if(trace.begin(), trace.end(),
                         [](const std::string& line) {
                           return line.starts_with("fastexpr: unsupported expression - TRTTIStatements");
                         }),
            trace.end());
}

TEST_F(GelloFast, ReadOfAConstantIsFoldedWhenBuilt) {
  // The tuple class has a single Integer member, and the tuple built from it sets that member to
  // the literal 7. Nothing in this value depends on the element.
  auto pair = MakeRef<TRTTIClass>("Tuple(a)", SystemClass(&TOCLSystemClasses::Tuple));
  pair->SetIsTuple(true);
  TRef<IRTTIProperty> a = MakeRef<TRTTIProperty>("a", IntegerClass());
  pair->AddMember(a);
  TRef<IRTTIValue> tuple = MakeRef<TRTTITupleValue>(pair, nullptr, ListOf({Let("a", Int(7))}));
  std::unique_ptr<TFastExpr> fast = Choose(Op("+", Read(a, tuple), Read(ValueProp, Element())));
  auto* call = dynamic_cast<TFast_NativeMethod_1*>(fast.get());
  ASSERT_TRUE(call);
  // The target must be a plain constant and not a property read over a constant tuple. The read
  // was done once while building, so no tuple is made or read per element; with an element whose
  // value is 3 the sum is 7 + 3 = 10.
  auto* folded = dynamic_cast<TFast_Literal*>(call->obj.get());
  ASSERT_TRUE(folded);
  EXPECT_EQ(FastShow(folded->lit), "Integer 7");
  EXPECT_EQ(FastShow(call->Execute(Obs(FastInt(3), nullptr))), "Integer 10");
}

// The body is the same in each call, and it does have a fast form, so a null answer can come only
// from the option or the number of bodies. Two bodies are refused even though each could be fast
// alone, and an empty list is refused without touching a first item.
TEST_F(GelloFast, FastBodyNeedsTheOptionAndExactlyOneBodyExpression) {
  TRef<IRTTIClass> observations = MakeRef<TRTTIClass>(
      "Set(Observation)", SystemClass(&TOCLSystemClasses::Set), Observation);
  TRef<IRTTIValue> body = Op(">", Read(ValueProp, Element()), Int(50));
  auto select = [&](TRef<IRTTIElementList> params) {
    return MakeRef<TRTTICollectionMethod>("select", observations, Name("Self", observations), It,
                                          nullptr, params);
  };
  EXPECT_TRUE(build_fast_body(select(ListOf({body})), true));
  EXPECT_FALSE(build_fast_body(select(ListOf({body})), false));
  EXPECT_FALSE(build_fast_body(select(ListOf({body, body})), true));
  EXPECT_FALSE(build_fast_body(select(NewElementList()), true));
}

// The builder hands the fast forms of select, collect and sortedBy to their instructions.
template <class TInstruction>
const TInstruction* FastFirstInstruction(IGelloVMExecutable& executable) {
  const TVMExecutableCode& code = executable.Getcode();
  // The scan stops at Getcode_pc(), the end of the emitted code, and does not rely on the length
  // of the vector. The cast also accepts classes derived from the one asked for, and the first hit
  // in program order wins.
  for (std::int32_t i = 0; i < executable.Getcode_pc(); ++i)
    if (auto* found = dynamic_cast<const TInstruction*>(code[static_cast<std::size_t>(i)].get()))
      return found;
  // The pointer found belongs to the executable, so the caller has to keep the executable alive
  // while using it; null means that no such instruction was emitted.
  return nullptr;
}

TEST_F(GelloFast, BuilderStoresTheFastFormInTheIterationInstruction) {
  TRef<IRTTIClass> observations = MakeRef<TRTTIClass>(
      "Set(Observation)", SystemClass(&TOCLSystemClasses::Set), Observation);
  TRef<IRTTIClass> integers = SystemClass(&TOCLSystemClasses::SequenceInteger);
  // Each operation gets an iterator of its own named "o", and with no body given the tree is
  // "o.value > 50". The read and the iterator handed to the collection method share that one
  // property object.
  auto operation = [&](const char* name, const TRef<IRTTIClass>& type, const TRef<IRTTIValue>& body) {
    auto iterator = MakeRef<TRTTIProperty>("o", Observation);
    TRef<IRTTIValue> element = MakeRef<TRTTIPropertyRef>("o", Observation, iterator, nullptr);
    TRef<IRTTIValue> target = body ? body : Read(ValueProp, element);
    if (!body) target = Op(">", target, Int(50));
    return TRef<IRTTIValue>(MakeRef<TRTTICollectionMethod>(
        name, type, Name("Self", observations), iterator, nullptr, ListOf({target})));
  };
  for (const bool fastOn : {true, false}) {
    SCOPED_TRACE(fastOn);
    // The tree is wrapped into a program and loaded with the option as given, and the finished
    // executable is returned. The checks below hold it in a variable while they look at its
    // instructions.
    auto build = [&](const TRef<IRTTIValue>& tree) {
      auto executable = MakeRef<TGelloVMExecutable>();
      executable->Load(WithMainBlock(tree).Globals(), fastOn);
      return executable;
    };
    TRef<TGelloVMExecutable> selected = build(operation("select", observations, nullptr));
    const T_SELECT_OPTIMIZE* select = FastFirstInstruction<T_SELECT_OPTIMIZE>(*selected);
    ASSERT_TRUE(select);
    // The instruction is of the same class with the option on or off; only the stored expression
    // differs. A null expression makes the instruction run its body on the machine, so code that
    // uses the pointer has to check it.
    EXPECT_EQ(select->fast_iterator_expr != nullptr, fastOn);
    if (fastOn) {
      EXPECT_EQ(select->fast_iterator_expr->print(), "o.value.>#(50)");
      // The listing's marker " optimised -> " is what the rules below search for to learn whether
      // a loop got a fast body. Changing the text here without changing that search would make
      // their checks miss it.
      EXPECT_TRUE(select->emit().ends_with(" optimised -> o.value.>#(50)")) << select->emit();
    }
    TRef<TGelloVMExecutable> sorted = build(operation("sortedBy", observations, nullptr));
    const T_SORTEDBY* sort = FastFirstInstruction<T_SORTEDBY>(*sorted);
    ASSERT_TRUE(sort);
    EXPECT_EQ(sort->fast_iterator_expr != nullptr, fastOn);
    TRef<TGelloVMExecutable> collected = build(operation("collect", integers, nullptr));
    const T_COLLECT_OPTIMIZE* collect = FastFirstInstruction<T_COLLECT_OPTIMIZE>(*collected);
    ASSERT_TRUE(collect);
    EXPECT_EQ(collect->fast_iterator_expr != nullptr, fastOn);
  }
}

// ----------------------------------------------------------------------------------------------
// Whole rules with fast forms on and off

class GelloFastVersusSlow : public GelloObservationTest {
 protected:
  // Observations (60, "bp"), (40, "hr"), (null value, "bp"), (60, "bp"), (null code) in a Set and
  // a Sequence.
  TRef<IOCLAny> PatientWithFiveObservations() {
    // The Set and the Sequence are filled with the same five objects, so a rule over either meets
    // equal data, once without and once with a defined order.
    auto set = MakeRef<TOCLSet>(TRef<IRTTIClass>(ObservationSet));
    auto list = MakeRef<TOCLSequence>(TRef<IRTTIClass>(ObservationList));
    std::vector<TRef<IOCLAny>> observations = {
        TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(60, "bp").get())),
        TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(40, "hr").get())),
        TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(0, "bp").get())),
        TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(60, "bp").get())),
        TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(5, "x").get()))};
    observations[2]->SetPropertyByName("value", nullptr);
    observations[4]->SetPropertyByName("code", nullptr);
    for (const TRef<IOCLAny>& o : observations) {
      Supports<IOCLCollection>(TRef<IOCLAny>(static_cast<IOCLCollection*>(set.get())))->Add(o);
      Supports<IOCLCollection>(TRef<IOCLAny>(static_cast<IOCLCollection*>(list.get())))->Add(o);
    }
    TRef<IOCLAny> patient = NewPatient();
    patient->SetPropertyByName("observations",
                               TRef<IRTTIClassInstance>(static_cast<IOCLCollection*>(set.get())));
    patient->SetPropertyByName("history",
                               TRef<IRTTIClassInstance>(static_cast<IOCLCollection*>(list.get())));
    return patient;
  }
};

// One patient serves all the rules and both modes, so a rule that changed its data would disturb
// the rows after it. Its history holds the values 60, 40, null, 60, 5 and the codes bp, hr, bp,
// bp, null, in that order.
TEST_F(GelloFastVersusSlow, EveryRuleGivesTheSameValueWithFastFormsOnAndOff) {
  TRef<IOCLAny> patient = PatientWithFiveObservations();

  // Some answers by hand: 60 / 8 is 7.5 and rounds to 8, while 40 / 16 is 2.5 and rounds to 2. For
  // the code "bp" the digits from position 2 to 3 are "12", and adding 1 gives 13. "n * n - n"
  // from 2 stays 2 for all elements. Select over 50 keeps the two 60s and reject keeps 40 and 5,
  // so the null value is in neither.
  struct {
    const char* source;
    bool fast;  // whether the rule's iteration bodies get fast forms
  } cases[] = {
      {"observations->select(o | o.value > 50)", true},
      {"observations->select(value > 50)", true},
      {"observations->collect(o | o.value)", true},
      {"history->collect(o | o.code)", true},
      {"history->select(o | o.code = 'bp')", true},
      {"history->collect(o | o.code = 'bp')", true},
      {"history->collect(o | o.code.matches('^b'))", true},
      {"history->select(o | o.code.matches('p$'))", true},
      {"history->collect(o | o.value.oclIsDefined())", true},
      {"history->collect(o | o.value + 1)", true},
      {"history->collect(o | o.value + o.value)", true},
      // A Real's round, ties to even (7.5, 2.5), an Integer's own round, and plain numbers folded
      // into a statistic without being made: rounds, sizes, Integer arithmetic.
      {"history->collect(o | o.value / 8)->collect(x | x.round())", true},
      {"history->collect(o | o.value / 16)->collect(x | x.round() + 1)", true},
      {"history->collect(o | o.value.round())", true},
      {"history->collect(o | o.value * 1.5)->collect(x | x.round())->sum()", true},
      {"history->select(o | o.value.oclIsDefined())->collect(o | o.value / 16)->collect(x | x.round())->average()",
       true},
      {"history->collect(o | o.code.size())->sum()", true},
      {"history->collect(o | o.code.size() * 2 - 1)->average()", true},
      // Both operands read the same property: read once, a null among them.
      {"history->collect(o | o.value * o.value)", true},
      {"history->select(o | o.value.oclIsDefined())->iterate(o; acc : Real = 0.0 | acc + o.value * o.value)", true},
      {"history->collect(o | o.code = o.code)", true},
      {"history->collect(p | history->collect(o | o.value - p.value * p.value))", true},
      // Real max and min on plain numbers, an Integer argument among them.
      {"history->collect(o | (o.value / 2) max 25.5)", true},
      {"history->collect(o | 25.5 max o.value)", true},
      {"history->collect(o | (o.value * 1.0) min (o.value / 4))", true},
      {"history->sortedBy(o | o.value)->collect(o | o.code)", true},
      {"history->sortedBy(o | o.code)", true},
      {"history->collect(o | 3)", true},
      {"observations->select(o | o.value > 50)->collect(o | o.value)->sum() > 100", true},
      // Variables of enclosing blocks: a let, an outer iteration's element (null among them), in
      // every loop with a fast body, and as the loop's own answer.
      {"let limit = latest.value in history->select(o | o.value > limit)", true},
      {"history->collect(o | o.code)->asSet()->collect(c | history->select(o | o.code = c)->size())", true},
      {"history->collect(o | o.value)->collect(v | history->select(o | o.value = v)->collect(o | o.code))", true},
      {"history->collect(p | history->exists(o | o.value > p.value))", true},
      {"history->select(p | p.value.oclIsDefined())->collect(p | history->select(o | "
       "o.value.oclIsDefined())->forAll(o | o.value <= p.value))", true},
      {"history->select(p | p.value.oclIsDefined())->collect(p | history->select(o | "
       "o.value.oclIsDefined())->reject(o | o.value < p.value)->size())", true},
      {"history->collect(p | history->collect(o | o.value + p.value))", true},
      {"history->collect(p | history->sortedBy(o | o.code.concat(p.code))->first().value)", true},
      {"history->collect(p | history->collect(o | p))", true},
      {"history->iterate(p; acc : Integer = 0 | acc + history->select(o | o.value > acc)->size())", true},
      {"let limit = 50 in history->select(o | o.value > limit)", true},
      {"history->select(o | describe(o.value) > 50)", false},
      // Integer arithmetic on plain Integers, a null code's size among them.
      {"history->collect(o | o.code.size() + o.code.size())", true},
      {"history->collect(o | o.code.size() * 3 - 1)", true},
      {"history->select(o | o.code.oclIsDefined())->iterate(o; n : Integer = 0 | n + o.code.size())", true},
      // An Integer accumulator kept as its number between elements: read by Integer arithmetic,
      // compared, by a Real's operator, in a conditional, and one a Real's arithmetic takes over.
      {"history->select(o | o.value.oclIsDefined())->iterate(o; n : Integer = 0 | n + o.value * 2 - 1)", true},
      {"history->select(o | o.code.oclIsDefined())->iterate(o; n : Integer = 1 | "
       "if n > 3 then n - o.code.size() else n * 2 endif)", true},
      {"history->select(o | o.value.oclIsDefined())->iterate(o; n : Integer = 0 | "
       "if o.value * 1.5 > n then n + 1 else n - 1 endif)", true},
      {"history->select(o | o.value.oclIsDefined())->iterate(o; n : Integer = 0 | (n + 1) max o.value)", true},
      {"history->iterate(o; r : Real = 0 | r + 1.5)", true},
      {"history->iterate(o; n : Integer = 2 | n * n - n)", true},
      // toInteger and substring read from texts no String holds: of a property, a call's
      // String, a concat, a substring of a String the tree made; compared; a null among them.
      {"let d = '0123456789' in history->collect(o | d.substring(o.code.size(), o.code.size() + 1).toInteger() + 1)",
       true},
      {"let d = '0123456789' in history->collect(o | d.substring(1, 1).concat(d.substring(1, o.code.size())).toInteger())",
       true},
      {"let d = '0123456789' in history->collect(o | d.concat(o.code).substring(o.code.size(), 3).toInteger())", true},
      {"history->select(o | o.code.oclIsDefined())->collect(o | o.code.substring(1, 1))", true},
      {"let d = '0123456789' in history->select(o | d.substring(1, o.code.size()).toInteger() > 0)->size()", true},
      {"history->collect(o | o.code.substring(1, 1).concat('1').size())", true},
      // Chains of concats, a null code among the targets, a chain as an argument and compared.
      {"history->collect(o | o.code.concat(' ').concat(o.code).concat('/'))", true},
      {"history->select(o | o.code.oclIsDefined())->collect(o | o.code.concat(o.code.concat(o.code))"
       ".concat(o.code.toUpper()))", true},
      {"history->select(o | o.code.concat('-').concat(o.code) = 'bp-bp')->size()", true},
      // reject keeps the elements whose body is a decided false: a null value or code among them.
      {"history->reject(o | o.value > 50)", true},
      {"history->reject(o | o.code = 'bp')", true},
      {"history->reject(o | o.value.oclIsDefined())->size()", true},
      {"history->reject(o | o.code.matches('^b'))->collect(o | o.value)", true},
      {"history->reject(o | describe(o.value) > 50)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source);
    ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? std::string() : compiled.messages[0]);
    // The answers are indexed by the option itself: 0 is the machine alone and 1 the run with fast
    // forms. The machine's answer is the measure for the other.
    std::string answers[2];
    for (const bool fastOn : {false, true}) {
      auto vm = MakeRef<TGelloVM>();
      vm->Load(compiled.yacc->Globals(), fastOn);
      answers[fastOn] = Describe(vm->Execute(patient));
      // A second executable is loaded from the same program with the same option, only to be
      // listed; the run above uses the machine's own. The two agree because both are built from
      // the same globals.
      auto executable = MakeRef<TGelloVMExecutable>();
      executable->Load(compiled.yacc->Globals(), fastOn);
      bool anyFast = false;
      for (const std::string& line : Listing(*executable))
        anyFast = anyFast || line.find(" optimised -> ") != std::string::npos;
      // The check works both ways. With the option off no line may carry the marker, and with it
      // on a rule marked false must not gain a fast body unnoticed, so a new fast form has to be
      // entered in the table.
      EXPECT_EQ(anyFast, fastOn && c.fast);
    }
    EXPECT_EQ(answers[true], answers[false]);
    // Two runs that failed with the same message would also be equal, so an undefined whole answer
    // is ruled out separately. Null elements inside a collection are still allowed.
    EXPECT_FALSE(answers[true].starts_with("undefined")) << answers[true];
  }
}

// Observations whose tuples keep their numbers and short codes without a Real or String read as
// the same observations with the values stored, with fast forms and without: the first read of
// a kept value, the later ones that take it as it is, a Real property `amount`, codes short and
// long, and the Integer property `value`, whose class check a Real does not pass.
TEST_F(GelloFastVersusSlow, AKeptValueReadsAsTheValueStoredInItsPlace) {
  // The property is added before any observation is made, and the list is rebuilt at once, since
  // the loops below look properties up by name and the tuples need a place for it.
  Observation->AddMember(MakeRef<TRTTIProperty>("amount", RealClass()));
  Observation->RebuildPropertyList();
  // Both settings give the same six observations; they differ only in how a number or text enters
  // the tuple. With kept the plain number or text is handed over, otherwise a finished Real or
  // String object is stored.
  auto patientWith = [&](bool kept) {
    auto list = MakeRef<TOCLSequence>(TRef<IRTTIClass>(ObservationList));
    const char* codes[] = {"bp", "hr", "", "bp", "a long code", "sixsix"};
    int k = 0;
    // The -0.0 is there because a zero's sign can be lost on the way through another
    // representation, and 60.5, 99.75 and 123456.5 have fractions that binary numbers hold
    // exactly. Sums and comparisons can therefore be compared as text without rounding noise.
    for (const double number : {60.5, 40.0, -0.0, 99.75, 7.0, 123456.5}) {
      TRef<TOCLTuple> o = NewObservation(0, "bp");
      // The same number goes into both properties. For "amount" a Real is the declared type, but
      // "value" is declared Integer, so each read of it takes the path where the class check does
      // not pass.
      for (const char* name : {"value", "amount"}) {
        TRef<IRTTIProperty> prop = Observation->GetPropertyByName(name);
        if (kept)
          o->SetPropertyNumber(prop, number);
        else
          o->SetProperty(prop, TRef<IInterface>(OCLNewReal(number).get()));
      }
      TRef<IRTTIProperty> code = Observation->GetPropertyByName("code");
      // The codes run in step with the numbers, six of each, and the counter must advance once per
      // observation. They include the empty text and one of 11 characters, so both short and
      // longer texts are read.
      const std::string text = codes[k++];
      if (kept)
        o->SetPropertyText(code, text);
      else
        o->SetProperty(
            code, TRef<IInterface>(static_cast<IOCLString*>(TOCLString::CreateValued(text).get())));
      list->Add(TRef<IOCLAny>(static_cast<IOCLTuple*>(o.get())));
    }
    TRef<IOCLAny> patient = NewPatient();
    patient->SetPropertyByName("history",
                               TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(list.get())));
    return patient;
  };
  // Many of these read the same property twice or more on one element, which is where a first and
  // a later read could differ. By hand: the amounts over 50 are 60.5, 99.75 and 123456.5, so the
  // size is 3 and their sum 123616.75; the code sizes 2, 2, 0, 2, 11 and 6 add up to 23, and as a
  // Set the codes are five.
  for (const char* source : {
           "history->collect(o | o.amount)",
           "history->select(o | o.amount > 50)->size()",
           "history->select(o | o.amount > 50)->collect(o | o.amount)->sum()",
           "history->collect(o | o.amount * 2)",
           "history->collect(o | o.amount * o.amount)->sum()",
           "history->collect(o | o.amount.round())",
           "history->iterate(o; a : Real = 0.0 | a + o.amount)",
           "history->iterate(o; m : Real = 0.0 | m max o.amount)",
           "history->iterate(o; m : Real = 0.0 | if o.amount > m then o.amount else m endif)",
           "history->exists(o | o.amount > 99.5) and history->forAll(o | o.amount >= 0)",
           "history->sortedBy(o | o.amount)->first().amount",
           "history->collect(o | o.amount)->asSet()->size()",
           "history->collect(o | o.value)",
           "history->select(o | o.value > 50)->size()",
           "history->collect(o | o.value * 2)",
           "history->select(o | o.code = 'bp')->size()",
           "history->reject(o | o.code = 'sixsix')->collect(o | o.code)",
           "history->collect(o | o.code.concat(':').concat(o.code))",
           "history->collect(o | o.code.size())->sum()",
           "history->select(o | o.code.size() > 2)->collect(o | o.code.toUpper())",
           "history->collect(o | o.code.substring(1, 1))",
           "history->collect(o | o.code)->asSet()->size()",
           "history->sortedBy(o | o.code)->collect(o | o.amount)",
       }) {
    SCOPED_TRACE(source);
    const TObservationCompilation& compiled = Compile(source);
    ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? std::string() : compiled.messages[0]);
    std::string answers[2][2];
    for (const bool kept : {false, true})
      for (const bool fastOn : {false, true}) {
        auto vm = MakeRef<TGelloVM>();
        vm->Load(compiled.yacc->Globals(), fastOn);
        // The patient is built anew for every run. Reading a kept value may change how the tuple
        // holds it, and a patient used twice would show the second run only the state the first
        // one left.
        answers[kept][fastOn] = Describe(vm->Execute(patientWith(kept)));
      }
    // All three other answers are measured against the machine reading stored values. The first
    // line isolates the fast forms, the second the kept values, and the third both together, so a
    // failure points at the part that differs.
    EXPECT_EQ(answers[false][false], answers[false][true]);
    EXPECT_EQ(answers[true][false], answers[false][false]);
    EXPECT_EQ(answers[true][true], answers[false][false]);
  }
}

// A value the operation refuses is the element's undefined value with fast forms as without,
// and the loop goes on: an equality the values refuse (Bags of collections) under the fast form
// of equality with a constant, and Integer arithmetic past an Integer's range.
TEST_F(GelloFastVersusSlow, AValueTheOperationRefusesIsTheElementsUndefinedValue) {
  TRef<IOCLAny> patient = PatientWithFiveObservations();
  // Only the start of the answer is fixed, which is enough to tell a loop that went on from one
  // that stopped. For "bp" the size 2 times 4611686018427387904, which is 2^62, gives 2^63, one
  // more than an Integer holds. The iterate from 1152921504606846976, which is 2^60, reaches 2^61,
  // then 2^62, and leaves the range at the third element; from there the accumulator stays
  // undefined, and the conditional must not fall into its else branch and answer 7.
  struct {
    const char* source;
    const char* answerStart;
  } cases[] = {
      {"history->select(o | Bag{Sequence{1}} = Bag{Sequence{3}})->size()", "Integer"},
      {"history->collect(o | Bag{Sequence{1}} = Bag{Sequence{3}})->size()", "Integer"},
      {"history->collect(o | o.code.size() * 4611686018427387904 + o.code.size())",
       "Sequence(Integer) Sequence{null:Real,null:Real,"},
      {"history->collect(o | 0 - o.code.size() * 4611686018427387904 - o.code.size() * 4611686018427387904)",
       "Sequence(Integer) Sequence{null:Real,null:Real,"},
      {"history->collect(o | o.code.toInteger())", "Sequence(Integer) Sequence{"},
      {"history->collect(o | o.value * 1.0e300)->collect(x | x.round())", "Sequence(Integer) Sequence{"},
      {"history->collect(o | o.code.concat('9').substring(1, 2).toInteger())", "Sequence(Integer) Sequence{"},
      {"history->iterate(o; n : Integer = 1152921504606846976 | n + n)", "undefined"},
      {"history->iterate(o; n : Integer = 1152921504606846976 | if n > 0 then n * 2 else 7 endif)", "undefined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source);
    ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? std::string() : compiled.messages[0]);
    std::string answers[2];
    for (const bool fastOn : {false, true}) {
      auto vm = MakeRef<TGelloVM>();
      vm->Load(compiled.yacc->Globals(), fastOn);
      answers[fastOn] = Describe(vm->Execute(patient));
    }
    // Equality covers the whole text, so the same elements must be undefined in both runs, not
    // merely the same number of them.
    EXPECT_EQ(answers[true], answers[false]);
    // A prefix such as "Sequence(Integer)" proves that the collection itself was answered although
    // some of its elements were refused.
    EXPECT_TRUE(answers[true].starts_with(c.answerStart)) << answers[true];
  }
}

// A fast select whose result is only asked its size, isEmpty or notEmpty counts the elements it
// keeps instead of keeping them, one whose result a collect reading properties walks hands
// each element to the collect as it keeps it, and a fast collect of Reals asked only their sum
// or average folds them: the answer, and where the run's element limit stops it, are the
// machine's without fast forms, on a patient with observations and on one without.
TEST_F(GelloFastVersusSlow, SelectWithoutItsResultAnswersAsItsResultWould) {
  // The second patient has no observations set, so the source of most rules is absent there.
  // Counting, handing over and folding have to pass that absence on, where a shortcut that simply
  // starts at zero would answer 0 or true.
  const TRef<IOCLAny> patients[] = {PatientWithFiveObservations(), NewPatient()};
  // In a chain of selects only the last one is asked for its size, so the count is 1; two separate
  // selects whose sizes are added give 2. A select held in a let stays a plain select, as its
  // result can be read later. No value is over 100, so the average over that select folds no
  // element at all and still has to answer as the average of an empty collection does.
  struct {
    const char* source;
    int counting;  // fast selects that count instead of keeping
    int handing;   // fast selects that hand their elements to a collect
    int folding = 0;  // fast collects that fold their values
  } cases[] = {
      {"history->select(o | o.value > 50)->size()", 1, 0},
      {"history->select(o | o.code = 'bp')->size()", 1, 0},
      {"history->select(o | o.value > 100)->size()", 1, 0},
      {"history->select(o | o.value > 100)->isEmpty()", 1, 0},
      {"history->select(o | o.code = 'bp')->isEmpty()", 1, 0},
      {"history->select(o | o.value > 100)->notEmpty()", 1, 0},
      {"history->select(o | o.code = 'bp')->notEmpty()", 1, 0},
      {"history->select(o | o.value > 50)->select(o | o.code = 'bp')->size()", 1, 0},
      {"let limit = 50 in history->select(o | o.value > limit)->size()", 1, 0},
      {"history->select(o | o.value > 50)->size() + history->select(o | o.value <= 50)->size()", 2, 0},
      // A Set's collect is a Bag, which keeps the repeated codes.
      {"observations->collect(o | o.code)->select(c | c = 'bp')->size()", 1, 0},
      // An undefined source stays undefined through the select and what follows it.
      {"Sequence{1 .. latest.value * 1000000}->collect(x | latest)->select(o | o.value > 3)->size()", 1, 0},
      {"Sequence{1 .. latest.value * 1000000}->collect(x | latest)->select(o | o.value > 3)"
       "->collect(o | o.code)", 0, 1},
      {"history->select(o | o.value > 50)->collect(o | o.value)->sum() > 100", 0, 1},
      {"history->select(o | o.value > 50)->collect(o | o.value)->sum()", 0, 1},
      {"history->select(o | o.code = 'bp')->collect(o | o.value)->average()", 0, 1},
      {"history->select(o | o.code = 'bp')->collect(o | o.code)", 0, 1},
      {"history->select(o | o.value > 10)->collect(o | o.value)->size()", 0, 1},
      {"history->select(o | o.value > 10)->collect(o | latest.code)", 0, 0},
      {"history->select(o | o.value > 50)->select(o | o.code = 'bp')->collect(o | o)", 0, 1},
      {"let high = history->select(o | o.value > 50) in high->collect(o | o.value)", 0, 0},
      {"history->collect(o | o.value)->select(v | v > 50)->size()", 1, 0},
      {"Sequence{1 .. latest.value * 1000000}->select(x | x > 3)->size()", 1, 0},
      // Neither: a Set's result, a result asked for more than its size, a body without a fast
      // form, a collect's body that computes.
      {"observations->select(o | o.value > 50)->size()", 0, 0},
      {"observations->select(o | o.value > 50)->collect(o | o.value)", 0, 0},
      {"history->select(o | o.value > 50)->asSet()->size()", 0, 0},
      {"history->select(o | o.value > 50)->first().value", 0, 0},
      {"history->select(o | describe(o.value) > 50)->size()", 0, 0},
      {"history->select(o | describe(o.value) > 50)->collect(o | o.value)", 0, 0},
      {"history->select(o | o.value > 10)->collect(o | o.value + 1)", 0, 0},
      // Reals folded; Integers' sums, kept within 64 bits, are not.
      {"history->collect(o | o.value * 1.5)->sum()", 0, 0, 1},
      {"history->collect(o | o.value * 1.5)->average()", 0, 0, 1},
      {"history->select(o | o.value > 100)->collect(o | o.value * 1.5)->average()", 0, 0, 1},
      {"history->select(o | o.value > 10)->collect(o | o.value / 2)->sum() > 30", 0, 0, 1},
      {"observations->collect(o | o.value * 1.5)->sum()", 0, 0, 1},
      {"history->collect(o | o.value)->sum()", 0, 0, 0},
      {"history->select(o | o.value > 10)->collect(o | o.value)->average()", 0, 1, 0},
      {"history->collect(o | o.value * 1.5)->size()", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source);
    ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? std::string() : compiled.messages[0]);
    for (const bool fastOn : {false, true}) {
      // This executable is only inspected, never run. It shows which shortcuts the builder
      // arranged, while the runs further down compare answers; both are needed, as equal answers
      // alone would not reveal that a shortcut had stopped being used.
      auto executable = MakeRef<TGelloVMExecutable>();
      executable->Load(compiled.yacc->Globals(), fastOn);
      int counting = 0, handing = 0, folding = 0;
      const TVMExecutableCode& code = executable->Getcode();
      for (std::int32_t i = 0; i < executable->Getcode_pc(); ++i) {
        const TGelloInstruction* instruction = code[static_cast<std::size_t>(i)].get();
        if (auto* select = dynamic_cast<const T_SELECT*>(instruction)) {
          // Each comparison adds 0 or 1, so the three numbers count instructions over the whole
          // program. A select is looked at for both counting and handing, while folding is
          // recorded on the collect.
          counting += select->asked_of_result != T_SELECT::TAskedOfResult::Nothing;
          handing += select->collected_by != nullptr;
        } else if (auto* collect = dynamic_cast<const T_COLLECT*>(instruction)) {
          folding += collect->folded_into != T_COLLECT::TFoldedInto::Nothing;
        }
      }
      // With the option off all three must be 0, whatever the table says: these shortcuts exist
      // only for loops with a fast body.
      EXPECT_EQ(counting, fastOn ? c.counting : 0);
      EXPECT_EQ(handing, fastOn ? c.handing : 0);
      EXPECT_EQ(folding, fastOn ? c.folding : 0);
    }
    for (const TRef<IOCLAny>& patient : patients) {
      // No limit on the elements made, then limits from none to more than the rule makes.
      for (std::int64_t maxElements = -1; maxElements <= 12; ++maxElements) {
        SCOPED_TRACE(maxElements);
        std::string answers[2];
        for (const bool fastOn : {false, true}) {
          auto vm = MakeRef<TGelloVM>();
          vm->Load(compiled.yacc->Globals(), fastOn);
          if (maxElements >= 0) {
            // The limits are read, changed in one member and set again, so the machine's other
            // limits stay as they were.
            TGelloVMLimits limits = vm->GetLimits();
            limits.max_elements = maxElements;
            vm->SetLimits(limits);
          }
          answers[fastOn] = Describe(vm->Execute(patient));
        }
        // An undefined answer is a proper result here, so it is not ruled out as in the tests
        // above. The text holds the limit's message, so both runs must stop under the same limits.
        // A select that only counts must therefore charge the run for elements just as one that
        // keeps them does, or its answer would survive a limit that stops the other.
        EXPECT_EQ(answers[true], answers[false]);
      }
    }
  }
}

}  // namespace
}  // namespace halyard
