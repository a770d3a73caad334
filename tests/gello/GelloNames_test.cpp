// GELLO names compiled and run over the observation model: identifiers through the scopes and
// the with stack, "." navigation with the implicit collect, method calls and overloads, indexing,
// Self, the factory and function values.
#include <gtest/gtest.h>

#include <string>

#include "GelloObservationModel.h"
#include "gello/GelloActionsNames.h"
#include "gello/GelloExceptions.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloNames = GelloObservationTest;

TEST_F(GelloNames, RunsNavigationAndCallsOnTheContext) {
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"name", "String Ann"},
      {"Self.name", "String Ann"},
      {"latest.value", "Integer 7"},
      {"Self.latest.code + '!'", "String bp!"},
      {"describe(41)", "Integer 42"},
      {"describe('x')", "String x"},
      {"Self.describe(latest.value)", "Integer 8"},
      {"age()", "Integer 42"},
      {"let n = latest.value in n * 2", "Integer 14"},
      // A parameterless method before "." is called (with a warning).
      {"Self.age.abs()", "Integer 42"},
      {"history[2].value", "Integer 9"},
      {"history[1].code", "String hr"},
      // A method named alone is a function value; calling the variable calls the method.
      {"let f = age in f()", "Integer 42"},
      {"let f = Self.age in f() + 1", "Integer 43"},
      // Of two overloads that both match, the last one is called.
      {"pick(1)", "Integer 2"},
      // After the declaratives a parameterless method named alone is called (with a warning).
      {"let x : Integer = 1 age", "Integer 42"},
      {"let x : Integer = 1 Self.age", "Integer 42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source);
    EXPECT_EQ(compiled.yacc->ErrorCount(), c.source == "pick(1)" ? 1 : 0) << JoinedMessages(compiled.messages);
    EXPECT_EQ(Run(compiled, NewPatientWithHistory()), c.expected);
  }
}

// The object a name is read on, and the other shapes the names compile to.
TEST_F(GelloNames, CompilesNamesToTheirReferences) {
  // An attribute of the context written without Self: read on "Self" of the declaring class.
  {
    auto ref = Supports<IRTTIPropertyRef>(Compile("name").Result());
    ASSERT_TRUE(ref);
    auto self = Supports<IRTTIPropertyRef>(ref->Getclassref());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->GetName(), "Self");
    EXPECT_EQ(self->GetValueType().get(), static_cast<IRTTIClass*>(Patient.get()));
    EXPECT_EQ(ref->Getpropertyref().get(), Patient->GetPropertyByName("name").get());
  }
  // Inside a collection operation's body a member of its element is read on the iterator.
  {
    TContextYacc::WithEntry() = MakeRef<TRTTIProperty>("$ITERATOR$9", Observation);
    auto ref = Supports<IRTTIPropertyRef>(Compile("value").Result());
    TContextYacc::WithEntry() = nullptr;
    ASSERT_TRUE(ref);
    auto iterator = Supports<IRTTIPropertyRef>(ref->Getclassref());
    ASSERT_TRUE(iterator);
    EXPECT_EQ(iterator->GetName(), "$ITERATOR$9");
    EXPECT_EQ(iterator->GetValueType().get(), static_cast<IRTTIClass*>(Observation.get()));
  }
  // A helper attribute defined outside its class (in the imported package) is found for the class.
  {
    const TObservationCompilation& helper = Compile("imports Model\nlatest.flag");
    auto ref = Supports<IRTTIPropertyRef>(helper.Result());
    ASSERT_TRUE(ref) << JoinedMessages(helper.messages);
    EXPECT_EQ(ref->GetName(), "flag");
    const std::string helperName = ref->Getpropertyref()->GetName();
    EXPECT_EQ(helperName.substr(helperName.size() - 16), "Observation.flag");
    EXPECT_EQ(ref->GetValueType().get(), BooleanClass().get());
    EXPECT_EQ(ref->Getclassref()->GetName(), "latest");
  }
  // Self, the factory and a method named alone (a function value).
  {
    const TObservationCompilation& self = Compile("Self");
    EXPECT_TRUE(self.ok) << JoinedMessages(self.messages);
    EXPECT_EQ(self.Result()->GetName(), "Self");
    EXPECT_EQ(self.Result()->GetValueType().get(), static_cast<IRTTIClass*>(Patient.get()));

    // The factory class comes with the ISO package.
    const TObservationCompilation& factory = Compile("imports iso_21090_datatypes\nfactory");
    EXPECT_TRUE(factory.ok) << JoinedMessages(factory.messages);
    EXPECT_TRUE(Supports<IRTTIFactory>(factory.Result()));
    EXPECT_EQ(factory.Result()->GetValueType()->GetName(), "Factory");
    EXPECT_EQ(Run(factory, nullptr).substr(0, 7), "Factory");

    const TObservationCompilation& value = Compile("Self.age");
    auto ref = Supports<IRTTIMethodRef>(value.Result());
    ASSERT_TRUE(ref) << JoinedMessages(value.messages);
    EXPECT_EQ(ref->GetName(), "age");
    EXPECT_EQ(ref->GetValueType()->GetName(), "_FUN_age");
    EXPECT_EQ(ref->GetValueType()->GetLambdaDef()->GetName(), "age");
  }
}

// A native method has no body a function value could enter: the builder refuses it.
TEST_F(GelloNames, AFunctionValueOfANativeMethodIsRefusedByTheBuilder) {
  const TObservationCompilation& compiled = Compile("name.size");
  ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
  ASSERT_TRUE(Supports<IRTTIMethodRef>(compiled.Result()));
  auto vm = MakeRef<TGelloVM>();
  EXPECT_THROW(vm->Load(compiled.yacc->Globals(), true), EGelloVMBuildException);
}

// "." on a collection reads the attribute of every element: a Bag from a Set, a Sequence from a
// Sequence, each through its own fresh iterator.
TEST_F(GelloNames, DotOnACollectionIsAnImplicitCollect) {
  struct {
    const char* source;
    TRef<IRTTIClass> kind;
    const char* resultName;
    const char* iterator;
  } cases[] = {
      {"observations.value", OCLRegistry().Globals()->Get_Bag(), "Bag(Integer)", "$ITERATOR$1"},
      {"history.code", OCLRegistry().Globals()->Get_Sequence(), "Sequence(String)", "$ITERATOR$1"},
      {"Self.history.value", OCLRegistry().Globals()->Get_Sequence(), "Sequence(Integer)", "$ITERATOR$1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source);
    EXPECT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
    auto collect = Supports<IRTTICollectionMethod>(compiled.Result());
    ASSERT_TRUE(collect);
    EXPECT_EQ(collect->GetName(), "collect");
    TRef<IRTTIClass> type = collect->GetValueType();
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->IsClass(c.kind));
    const std::string name = type->GetName();
    EXPECT_EQ(name.substr(name.size() - std::string(c.resultName).size()), c.resultName);
    EXPECT_EQ(collect->Getaccum(), nullptr);
    TRef<IRTTIProperty> iterator = collect->Getiterator();
    ASSERT_TRUE(iterator);
    EXPECT_EQ(iterator->GetName(), c.iterator);
    EXPECT_EQ(iterator->GetPropertyType().get(), static_cast<IRTTIClass*>(Observation.get()));
    ASSERT_EQ(collect->Getparams()->GetCount(), 1);
    auto read = Supports<IRTTIPropertyRef>(collect->Getparams()->GetItems(0));
    ASSERT_TRUE(read);
    auto on = Supports<IRTTIPropertyRef>(read->Getclassref());
    ASSERT_TRUE(on);
    EXPECT_EQ(on->GetName(), c.iterator);
    EXPECT_EQ(on->Getpropertyref().get(), iterator.get());
  }
  // Run: the attribute of every element, in order for a Sequence.
  struct {
    const char* source;
    const char* expected;
  } runs[] = {
      {"history.value", "Sequence(Integer) Sequence{3,9}"},
      {"history.code->asSet()->size()", "Integer 2"},
      {"observations.code", "Bag(String) Bag{bp}"},
      {"Self.history.value->sum()", "Integer 12"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.source);
    const TObservationCompilation& compiled = Compile(r.source);
    EXPECT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
    EXPECT_EQ(Run(compiled, NewPatientWithHistory()), r.expected);
  }
  // Two collects in one text number their iterators apart.
  auto outer = Supports<IRTTIStatements>(Compile("let a = observations.value in history.value").main);
  ASSERT_TRUE(outer);
  auto first = Supports<IRTTIProperty>(outer->GetDeclaratives()->GetItems(0));
  auto firstCollect = Supports<IRTTICollectionMethod>(first->GetPropertyValue());
  auto secondCollect = Supports<IRTTICollectionMethod>(outer->GetReturnValue());
  ASSERT_TRUE(firstCollect && secondCollect);
  EXPECT_EQ(firstCollect->Getiterator()->GetName(), "$ITERATOR$1");
  EXPECT_EQ(secondCollect->Getiterator()->GetName(), "$ITERATOR$2");
}

TEST_F(GelloNames, OverloadsChooseByArgumentType) {
  struct {
    const char* source;
    const char* resultType;
  } cases[] = {
      {"describe(1)", "Integer"},
      {"describe('a')", "String"},
      {"Self.describe(latest.code)", "String"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source);
    EXPECT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
    auto call = Supports<IRTTIMethodCall>(compiled.Result());
    ASSERT_TRUE(call);
    EXPECT_EQ(call->GetValueType()->GetName(), c.resultType);
    EXPECT_EQ(call->Getmethodref()->GetResultType()->GetName(), c.resultType);
  }
}

// Each faulty text gives its messages, with their kinds and positions (the parse tree kept).
TEST_F(GelloNames, ReportsNameErrors) {
  const std::string missing = std::string(" --> ") + kFinalExpressionMissing;
  struct {
    const char* source;
    bool withContext;
    std::vector<std::string> messages;
  } cases[] = {
      {"nobody", true,
       {"Error: line 1 offset 1 nobody --> variable not defined at this scope",
        "Warning: line 1 offset 1 nobody" + missing}},
      {"Self", false, {"Error: line 1 offset 1 Self --> can't refer to self outside context statement."}},
      {"latest.nope", true, {"Error: line 1 offset 8 nope --> attribute or operation not defined for this type."}},
      {"observations.nope", true, {"Error: line 1 offset 14 nope --> attribute not defined in collection element."}},
      {"describe.code", true,
       {"Error: line 1 offset 1 describe --> Missing Parameter list to method call",
        "Error: line 1 offset 10 code --> attribute or operation not defined for this type."}},
      {"Self.age.abs()", true, {"Warning: line 1 offset 6 age --> Missing Parameter list to method call"}},
      // Both overloads take an Integer: reported once, the last one wins.
      {"pick(1)", true, {"Error: line 1 offset 1 pick --> ambiguous overloaded method parameter list."}},
      {"label(1)", true,
       {"Error: line 1 offset 1 label --> no matching method for this parameter list - got label(Integer), "
        "expected label(String)"}},
      {"describe(true)", true,
       {"Error: line 1 offset 1 describe --> no matching method for this parameter list - got describe(Boolean), "
        "expected describe(Integer) describe(String)"}},
      {"describe", true, {}},
      {"let x : Integer = 1 age", true, {"Warning: line 1 offset 21 age --> Missing Parameter list to method call"}},
      {"let x : Integer = 1 describe", true,
       {"Error: line 1 offset 21 describe --> Missing Parameter list to method call"}},
      // A call on an attribute, and a call whose object an earlier error left without a tree, end
      // the compilation at the call.
      {"latest.code(1) + nobody", true, {"Error: line 1 offset 12 ( --> code is not a method"}},
      {"nothing[1].oclIsDefined() or nobody", true,
       {"Error: line 1 offset 1 nothing --> variable not defined at this scope",
        "Error: line 1 offset 24 ( --> call without an object"}},
      {"paint('blue')", true, {"Error: line 1 offset 7 'blue' --> Enum value for parameter 1 does not match."}},
      {"paint('red')", true, {}},
      {"history[1, 2].value", true, {"Error: line 1 offset 9 1 --> Can't index more than one dimension"}},
      {"name[1]", true, {"Error: line 1 offset 7 ] --> operand must be collection."}},
      {"latest.code.value", true, {"Error: line 1 offset 13 value --> attribute or operation not defined for this type."}},
      // A package is found by name but is no value.
      {"if Model then 1 else 0 endif", true, {"Error: line 1 offset 4 Model --> variable not defined at this scope"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source, c.withContext, true);
    EXPECT_EQ(compiled.messages, c.messages);
  }
  // Self outside a context still gives its reference, without a type.
  const TObservationCompilation& self = Compile("Self", false);
  ASSERT_TRUE(self.Result());
  EXPECT_EQ(self.Result()->GetName(), "Self");
  EXPECT_EQ(self.Result()->GetValueType(), nullptr);
}

TEST_F(GelloNames, KindsAndEndsOfTheCallDiagnostics) {
  // The warning keeps the compilation going; the error on a non-method ends it at the call.
  const TObservationCompilation& warned = Compile("Self.age.abs()");
  EXPECT_TRUE(warned.ok);
  ASSERT_EQ(warned.messages.size(), 1u);
  EXPECT_EQ(warned.messages[0].rfind("Warning:", 0), 0u);

  const TObservationCompilation& ended = Compile("latest.code(1) + nobody");
  EXPECT_FALSE(ended.ok);
  EXPECT_EQ(ended.Result(), nullptr);

  // The factory class named as a class warns that the keyword was meant.
  const TObservationCompilation& factoryClass = Compile("imports iso_21090_datatypes\nFactory");
  EXPECT_TRUE(factoryClass.HasMessage(kFactoryClassWarning)) << JoinedMessages(factoryClass.messages);
  EXPECT_TRUE(Supports<IRTTIClassLiteral>(factoryClass.Result()));
}

TEST_F(GelloNames, IndexingKeepsTheFirstIndex) {
  const TObservationCompilation& compiled = Compile("history[2, 1]");
  auto at = Supports<IRTTIMethodCall>(compiled.Result());
  ASSERT_TRUE(at);
  EXPECT_EQ(at->GetName(), "at");
  EXPECT_EQ(at->Getmethodref(), nullptr);
  EXPECT_EQ(at->GetValueType().get(), static_cast<IRTTIClass*>(Observation.get()));
  ASSERT_EQ(at->Getparams()->GetCount(), 1);
  auto index = Supports<IRTTILiteral>(at->Getparams()->GetItems(0));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->GetasString(), "2");
}

}  // namespace
}  // namespace halyard
