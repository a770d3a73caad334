// GELLO top-level statements compiled and run: let variables at the top and in bodies (inlined
// when read-only and constant), the statements node, imports and their parameters, the missing
// final expression and the ".gello_output" of a module compiled from a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GelloObservationModel.h"
#include "gello/GelloActionsTop.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/model/RttiPackageManagers.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloLets = GelloObservationTest;

TEST_F(GelloLets, AConstantReadOnlyLetIsInlined) {
  const TObservationCompilation& compiled = Compile("let x = 5 in x", false, true);
  EXPECT_TRUE(compiled.ok);
  EXPECT_EQ(compiled.messages,
            (std::vector<std::string>{
                "Suggestion: line 1 offset 7 = --> non-standard GELLO - consider adding \":Integer\""}));
  ASSERT_TRUE(compiled.main);
  ASSERT_EQ(compiled.main->GetDeclaratives()->GetCount(), 1);
  auto x = Supports<IRTTIProperty>(compiled.main->GetDeclaratives()->GetItems(0));
  ASSERT_TRUE(x);
  EXPECT_EQ(x->GetName(), "x");
  EXPECT_TRUE(x->GetReadOnly());
  EXPECT_EQ(x->GetPropertyType()->GetName(), "Integer");
  // The reference is the value itself.
  EXPECT_EQ(compiled.Result().get(), x->GetPropertyValue().get());
  EXPECT_EQ(Run(compiled, nullptr), "Integer 5");
}

TEST_F(GelloLets, LetsCompileAndRun) {
  const std::string kSeven = "(if true then 7 else 0 endif)";
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"let x = " + kSeven + " in x * 2", "Integer 14"},
      {"let x : Integer = " + kSeven + " let y = x + 1 in y * x", "Integer 56"},
      {"let s = 'a' + 'b' in s + s", "String abab"},
      // Lets of a body, with the outer variable seen from inside.
      {"let x = " + kSeven + " in if x > 3 then let y = x * 10 let z = y + 1 in z else 0 endif", "Integer 71"},
      {"let x = " + kSeven + " in if x > 30 then 1 else let y = x - 1 in y endif", "Integer 6"},
      // Sibling bodies use the same names.
      {"let x = " + kSeven + " in (if x > 3 then let y = 1 in y + x else 0 endif) + "
       "(if x > 3 then let y = 2 in y + x else 0 endif)", "Integer 17"},
      {"let t = Tuple{a = " + kSeven + "} in t.a", "Integer 7"},
      {"let n = latest.value in n + 1", "Integer 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source);
    EXPECT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
    EXPECT_EQ(Run(compiled, NewPatient()), c.expected);
  }
}

TEST_F(GelloLets, BodyLetsAreNamedByTheirScopeInTheProgram) {
  const TObservationCompilation& compiled =
      Compile("let x = (if true then 7 else 0 endif) in if x > 3 then let y = x * 10 in y else 0 endif");
  ASSERT_TRUE(compiled.ok);
  auto executable = MakeRef<TGelloVMExecutable>();
  executable->Load(compiled.yacc->Globals(), true);
  std::string listing;
  for (const std::string& line : Listing(*executable)) listing += line + "\n";
  EXPECT_NE(listing.find("LOCALVAR x"), std::string::npos) << listing;
  EXPECT_NE(listing.find("LOCALVAR $SCOPE1.y"), std::string::npos) << listing;
}

TEST_F(GelloLets, ReportsLetErrors) {
  struct {
    const char* source;
    bool withContext;
    std::vector<std::string> messages;
  } cases[] = {
      {"let a : Integer = 1 let a : Integer = 2 in a", false,
       {"Error: line 1 offset 37 = --> Let variable already defined in this scope"}},
      {"if true then let a : Integer = 1 let a : Integer = 2 in a else 0 endif", false,
       {"Error: line 1 offset 50 = --> Let variable already defined in this scope"}},
      {"let c : Integer = 'x' in 1", false,
       {"Error: line 1 offset 17 = --> incompatible types (Integer and String)"}},
      {"let name : String = 'x' in 1", true,
       {"Error: line 1 offset 19 = --> Let variable name already defined in context class"}},
      {"let t = Tuple{a = 1} in 1", false, {}},
      // Collections: of the declared kind or null; another kind is refused.
      {"let s : Sequence(Integer) = Sequence{} in 1", false, {}},
      {"let s : Sequence(Integer) = null in 1", false, {}},
      {"let s : Bag(Integer) = Sequence{1} in 1", false,
       {"Error: line 1 offset 22 = --> incompatible types (Bag(Integer) and Sequence(Integer))"}},
      // A text of declaratives alone.
      {"let a : Integer = 1", false,
       {"Warning: line 1 offset 19 - " + std::string(kFinalExpressionMissing)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source, c.withContext, true);
    EXPECT_EQ(compiled.messages, c.messages);
  }
}

TEST_F(GelloLets, ATopLevelLetInsideACollectionBodyIsAnInternalError) {
  TContextYacc::WithEntry() = MakeRef<TRTTIProperty>("$ITERATOR$1", Observation);
  const TObservationCompilation& compiled = Compile("let a : Integer = 1 in a", false, true);
  TContextYacc::WithEntry() = nullptr;
  EXPECT_TRUE(compiled.HasMessage("Error: line 1 offset 1 let --> " + std::string(kLetWithStackNotEmpty)))
      << JoinedMessages(compiled.messages);
}

TEST_F(GelloLets, ImportsLoadOnceAndWarnOfParameters) {
  const TObservationCompilation& plain = Compile("imports iso_21090_datatypes, Model\n1", false, true);
  EXPECT_TRUE(plain.ok) << JoinedMessages(plain.messages);
  EXPECT_TRUE(plain.messages.empty()) << JoinedMessages(plain.messages);
  TRef<IRTTIElementList> imports = plain.yacc->MainScope()->GetImports();
  EXPECT_GE(imports->IndexOf("iso_21090_datatypes"), 0);
  EXPECT_GE(imports->IndexOf("Model"), 0);
  ASSERT_TRUE(plain.main);
  EXPECT_EQ(plain.main->GetDeclaratives()->GetCount(), 0);
  EXPECT_EQ(Run(plain, nullptr), "Integer 1");

  const TObservationCompilation& withParameters =
      Compile("imports iso_21090_datatypes = Tuple{version = 2}\n1", false, true);
  EXPECT_TRUE(withParameters.ok);
  EXPECT_EQ(withParameters.messages,
            (std::vector<std::string>{"Warning: line 1 offset 31 Tuple --> " + std::string(kImportParametersIgnored)}));

  const TObservationCompilation& unknown = Compile("imports NoSuchPackage\n1", false, true);
  EXPECT_FALSE(unknown.ok);
  EXPECT_TRUE(unknown.HasMessage("Fatal:")) << JoinedMessages(unknown.messages);
  EXPECT_TRUE(unknown.HasMessage("unable to load package NoSuchPackage"));
}

// A module compiled from a file is saved beside it as ".gello_output", only when it compiled
// without errors.
TEST_F(GelloLets, AModuleFromAFileIsSavedAsGelloOutput) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gello_lets_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  struct {
    const char* source;
    bool saved;
  } cases[] = {{"let a : Integer = 2 in a + 1", true}, {"nobody + 1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string moduleFile = (folder / "rule.gello").string();
    const std::string output = (folder / "rule.gello_output").string();
    std::filesystem::remove(output);
    TRef<IGellov2Parser> parser = CreateGelloParser();
    Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
    yacc->SetModuleURI(moduleFile);
    yacc->SetPackageManager(MakeRef<TFilePackageManager>());
    TStringList messages;
    yacc->SetMessages(&messages);
    parser->Parse(c.source);
    yacc->SetMessages(nullptr);
    ASSERT_EQ(std::filesystem::exists(output), c.saved);
    if (!c.saved) continue;
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<GELLO"), std::string::npos) << text.str();
    // Nothing is left of the atomic writer's temporary files.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name != "rule.gello_output" && name != "rule.gpack") ADD_FAILURE() << name;
      ++entries;
    }
    EXPECT_GE(entries, 1);
  }
  std::filesystem::remove_all(folder);
}

// A constant let keeps its declared class: a Boolean let of null, named where an operand is, is
// the unknown of three-valued logic on either side of and, or, xor and implies, as a null the run
// computes is, whichever operand is the other. The expected answers come from the truth tables
// of the Boolean (rows the receiver, columns the argument, in the order false, true, unknown),
// with the null standing as unknown; the literal null on the right answers by them too.
TEST_F(GelloLets, ABooleanLetOfNullAnswersByTheTruthTablesInEitherOrder) {
  enum { F, T, U };
  const char* const kTruth[] = {"Boolean false", "Boolean true", "Boolean unknown"};
  struct TOperator {
    const char* name;
    bool infix;
    int table[3][3];
  };
  const TOperator operators[] = {
      {"and", true, {{F, F, F}, {F, T, U}, {F, U, U}}},
      {"or", true, {{F, T, U}, {T, T, T}, {U, T, U}}},
      {"xor", true, {{F, T, U}, {T, F, U}, {U, U, U}}},
      {"implies", false, {{T, T, T}, {F, T, U}, {U, T, U}}},
  };
  // z: a let of null; r: a null the run computes (the first of a history the patient lacks);
  // t and f computed at run time.
  const std::string prelude =
      "imports Model\ncontext Patient\nlet z : Boolean = null\n"
      "let r : Boolean = history->first().value >= 1\n"
      "let t : Boolean = latest.value > 0\nlet f : Boolean = latest.value < 0\n";
  struct TNull {
    const char* written;
    bool onTheLeft;
  };
  const TNull nulls[] = {{"z", true}, {"r", true}, {"null", false}};
  const struct {
    const char* written;
    int value;
  } decided[] = {{"t", T}, {"f", F}};
  auto apply = [](const TOperator& op, const std::string& left, const std::string& right) {
    return op.infix ? left + " " + op.name + " " + right : left + "." + op.name + "(" + right + ")";
  };
  for (const TOperator& op : operators) {
    for (const TNull& null : nulls) {
      for (const auto& other : decided) {
        for (const bool nullFirst : {true, false}) {
          if (nullFirst && !null.onTheLeft) continue;
          const std::string rule = nullFirst ? apply(op, null.written, other.written)
                                             : apply(op, other.written, null.written);
          SCOPED_TRACE(rule);
          const TObservationCompilation& compiled = Compile(prelude + rule, false);
          ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
          const int expected = nullFirst ? op.table[U][other.value] : op.table[other.value][U];
          EXPECT_EQ(RunEveryRoute(compiled, NewPatient()), kTruth[expected]);
          Compilations.clear();
        }
      }
    }
  }
  // The literal null on the left of an operator has no operators of its own, and not of the
  // literal null is no calculation the compiler can make. Where a branch is the let, it is a
  // Boolean, as the let computed at run time is, and no literal null.
  const struct {
    const char* rule;
    const char* message;
  } refused[] = {
      {"null or t", "binary operator <T> or <Boolean> is not supported."},
      {"null and f", "binary operator <T> and <Boolean> is not supported."},
      {"null xor t", "binary operator <T> xor <Boolean> is not supported."},
      {"not null", "error in calculation"},
      {"if t then z else 5 endif", "THEN type should match ELSE type."},
      {"if t then r else 5 endif", "THEN type should match ELSE type."},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.rule);
    const TObservationCompilation& compiled = Compile(prelude + row.rule, false);
    EXPECT_FALSE(compiled.ok);
    EXPECT_TRUE(compiled.HasMessage(row.message)) << JoinedMessages(compiled.messages);
    Compilations.clear();
  }
  // Not of the let of null is left to the machine, which answers as for the null the run
  // computes.
  const TObservationCompilation& negated = Compile(prelude + "not z", false);
  ASSERT_TRUE(negated.ok) << JoinedMessages(negated.messages);
  const TObservationCompilation& computed = Compile(prelude + "not r", false);
  ASSERT_TRUE(computed.ok) << JoinedMessages(computed.messages);
  EXPECT_EQ(RunEveryRoute(negated, NewPatient()), RunEveryRoute(computed, NewPatient()));
}

// A constant let of a collection literal that converts to the let's class (Integers where Reals
// are declared, an empty literal) is that class where it is named, as the let itself is: its sum
// is a Real, its elements may be Reals.
TEST_F(GelloLets, AConstantCollectionLetIsItsDeclaredClassWhereItIsNamed) {
  const struct {
    const char* rule;
    const char* expected;
  } rows[] = {
      {"let s : Sequence(Real) = Sequence{1, 2} in s->sum()", "Real 3"},
      {"let s : Sequence(Real) = Sequence{1, 2} in s", "Sequence(Real) Sequence{1,2}"},
      {"let s : Sequence(Real) = Sequence{} in s->including(2.5)->sum()", "Real 2.5"},
      {"let s : Sequence(Real) = Sequence{} in s", "Sequence(Real) Sequence{}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    const TObservationCompilation& compiled = Compile(row.rule, false);
    ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
    EXPECT_EQ(RunEveryRoute(compiled, nullptr), row.expected);
    Compilations.clear();
  }
}

}  // namespace
}  // namespace halyard
