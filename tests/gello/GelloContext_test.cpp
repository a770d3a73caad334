// GELLO context statements and DEF definitions compiled and run over the observation model: the
// context class on the scope stack, its alias, a misspelt class and its stand-in, a collection
// context, attributes and operations defined for the context class.
#include <gtest/gtest.h>

#include <string>

#include "GelloObservationModel.h"
#include "gello/GelloActionsContext.h"
#include "gello/ebGellov2Parser.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloContext = GelloObservationTest;

TEST_F(GelloContext, ContextStatementsCompileAndRun) {
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      // A bare name is an attribute of the context class, read on Self.
      {"imports Model\ncontext Patient\nname", "String Ann"},
      {"imports Model\ncontext Patient\nSelf.latest.value + 1", "Integer 8"},
      {"imports Model\ncontext Patient\nage() * 2", "Integer 84"},
      // The alias is a variable of the main package too.
      {"imports Model\ncontext p : Patient\nname + '!'", "String Ann!"},
      // A definition of the context class, found as a helper by a bare name and after Self.
      {"imports Model\ncontext Patient\ndef: bonus : Integer = 42\nbonus + Self.bonus", "Integer 84"},
      {"imports Model\ncontext Patient\ndef: twice(x : Integer) : Integer = x * 2\ntwice(latest.value)", "Integer 14"},
      {"imports Model\ncontext Patient\ndef: add(x : Integer, y : Integer) : Integer = x - y\nadd(10, 3)", "Integer 7"},
      {"imports Model\ncontext Patient\ndef: 'greet'(s : String) : String = s + name\ngreet('hi ')", "String hi Ann"},
      // A later context statement replaces the earlier one.
      {"imports Model\ncontext Observation\ncontext Patient\nname", "String Ann"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source, false, true);
    ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
    EXPECT_EQ(Run(compiled, NewPatient()), c.expected);
  }
}

TEST_F(GelloContext, TheContextClassAndItsAliasAreKept) {
  const TObservationCompilation& compiled = Compile("imports Model\ncontext p : Patient\nname", false);
  ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
  EXPECT_EQ(compiled.yacc->ContextClass().get(), static_cast<IRTTIClass*>(Patient.get()));
  auto alias = Supports<IRTTIProperty>(compiled.yacc->MainScope()->Find("p", InterfaceIdOf<IRTTIProperty>()));
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->GetPropertyType().get(), static_cast<IRTTIClass*>(Patient.get()));
  // The definitions go to the package being compiled under the dotted name.
  const TObservationCompilation& defined = Compile("imports Model\ncontext Patient\ndef: bonus : Integer = 42\nbonus", false);
  ASSERT_TRUE(defined.ok) << JoinedMessages(defined.messages);
  auto bonus =
      Supports<IRTTIProperty>(defined.yacc->PackageScope()->Find("Patient.bonus", InterfaceIdOf<IRTTIProperty>()));
  ASSERT_TRUE(bonus);
  EXPECT_EQ(bonus->GetPropertyType()->GetName(), "Integer");
  EXPECT_TRUE(bonus->GetPropertyValue());
}

// The parser answers the class a rule declares as its context, the caller's default only where
// the rule declares none: the environment asks for test data of that class before a run. One
// parser compiles every case in turn, so that no case keeps the class of the one before.
TEST_F(GelloContext, TheParsersContextClassIsTheOneTheRuleDeclares) {
  const struct {
    const char* source;
    TRef<IRTTIClass> given;
    TRef<IRTTIClass> expected;
  } cases[] = {
      {"imports Model\ncontext Patient\nname", nullptr, Patient},
      {"imports Model\ncontext p : Patient\nname", nullptr, Patient},
      {"1", nullptr, nullptr},
      {"imports Model\ncontext Patient\nname", Observation, Patient},
      {"imports Model\ncontext Observation\ncontext Patient\nname", nullptr, Patient},
      {"1", Patient, Patient},
      {"imports Model\nlet n : Integer = 2\nn", nullptr, nullptr},
  };
  TRef<IGellov2Parser> parser = CreateGelloParser();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    ASSERT_TRUE(parser->CompileGello(c.source, c.given));
    EXPECT_EQ(parser->GetContextClass().get(), c.expected.get());
  }
  ASSERT_TRUE(parser->CompileGello("imports Model\ncontext Set(Observation)\n1", nullptr));
  ASSERT_TRUE(parser->GetContextClass());
  EXPECT_EQ(parser->GetContextClass()->GetName(), "Set(Observation)");
}

TEST_F(GelloContext, ACollectionContextHasItsElementClass) {
  const TObservationCompilation& compiled = Compile("imports Model\ncontext Set(Observation)\n1", false);
  ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
  TRef<IRTTIClass> context = compiled.yacc->ContextClass();
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->IsCollection());
  EXPECT_EQ(context->GetName(), "Set(Observation)");
  EXPECT_EQ(context->GetElementType().get(), static_cast<IRTTIClass*>(Observation.get()));
  EXPECT_TRUE(context->IsClass(OCLRegistry().Globals()->Get_Set()));
}

TEST_F(GelloContext, ContextDiagnostics) {
  struct {
    std::string source;
    std::string message;
    bool ok;
  } cases[] = {
      // Misspelt: a warning and a stand-in class; a member of it is an error of its own.
      {"imports Model\ncontext Patiant\n1", "Warning: line 2 offset 9 Patiant --> " + std::string(kContextClassNotInModel), true},
      {"imports Model\ncontext Patiant\nname", "variable not defined at this scope", false},
      {"imports Model\ncontext Model::Patiant\n1", "Error: line 2 offset 9 Model --> class name not found.", false},
      {"imports Model\ncontext Set(Model::Nobody)\n1", "class name not found.", false},
      // The body of a definition must conform to its declared type: the message ends with it.
      {"imports Model\ncontext Patient\ndef: bonus : Integer = 'x'\n1", "--> incompatible types (Integer\n", false},
      {"imports Model\ncontext Patient\ndef: f(x : Integer) : String = x\n1", "--> incompatible types (String\n", false},
      // The parameters are gone after the definition.
      {"imports Model\ncontext Patient\ndef: f(x : Integer) : Integer = x\nx", "variable not defined at this scope", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source, false, true);
    EXPECT_EQ(compiled.ok, c.ok);
    EXPECT_NE(JoinedMessages(compiled.messages).find(c.message), std::string::npos) << JoinedMessages(compiled.messages);
  }
  // The stand-in for the misspelt class is the context.
  const TObservationCompilation& misspelt = Compile("imports Model\ncontext Patiant\n1", false);
  ASSERT_TRUE(misspelt.yacc->ContextClass());
  EXPECT_EQ(misspelt.yacc->ContextClass()->GetName(), "Patiant");
  EXPECT_FALSE(misspelt.yacc->ContextClass()->GetAncestor());
}

// A caller's default context other than the stated one only warns; ExecuteGello gives the model
// data's class as that default.
TEST_F(GelloContext, TheDefaultContextIsComparedWithTheStatedOne) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  TStringList messages;
  parser->GetGelloYacc()->SetMessages(&messages);
  parser->GetGelloYacc()->SetBuildParseTree(true);
  TRef<IOCLAny> patient = NewPatient();
  EXPECT_EQ(Describe(parser->ExecuteGello("imports Model\ncontext Patient\nname", patient, nullptr, gello_version_unspecified)), "String Ann");
  EXPECT_EQ(messages.Count(), 0) << messages.Text();
  parser->CompileGello("imports Model\ncontext Observation\n1", Patient);
  ASSERT_EQ(messages.Count(), 1);
  EXPECT_EQ(messages[0], "Warning: line 2 offset 9 Observation --> context class must match default context.");
  parser->GetGelloYacc()->SetMessages(nullptr);
}

}  // namespace
}  // namespace halyard
