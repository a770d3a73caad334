// Compiles while memory runs out. Any one allocation of a GELLO compile failing, or every one
// from it on, with the compiler freed in the same scope while memory is still short: the compile
// ends in its program, a failed compile or an out-of-memory its caller handles, and a compile
// after it answers as one nothing failed on (the imported packages, which outlive every
// compilation, keep their members). And the grammar kit, under a grammar of its own, keeps no
// stack element past its parser whichever of its allocations fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "allocation_failure/AllocationSweep.h"
#include "allocation_failure/FailingArchetype.h"
#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLParse.h"
#include "core/Exception.h"
#include "gello/GelloExceptions.h"
#include "gello/ebGellov2Parser.h"
#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
#include "parsers/builder/GrammarBuilder.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIElementIntf.h"
#include "rtti/model/RttiPackageManagers.h"
#include "support/alloc/FailingAllocations.h"
#include "util/ebStringBuffer.h"
#include "vmr/vmr_hl7_fixture.h"

namespace halyard::HL7_v2_VMR_V1::compile_test {
namespace {

using namespace alloctest;
using halyard::HL7_v2_VMR_V1::test::VmrHL7Test;

// ---------------------------------------------------------------------------------------------
// The grammar kit

// Counts the elements alive, so that one a failed parse loses shows after its parser is gone.
class TCountedElement : public SSYaccStackElement {
 public:
  static inline int Live = 0;
  TCountedElement() { ++Live; }
  ~TCountedElement() override { --Live; }
  bool Recyclable() const override { return true; }  // through the parser's pool too
};

// Keeps the parse tree: each reduction's element holds the right-hand side's.
class TTreeYacc : public SSYacc {
 public:
  using SSYacc::SSYacc;
  TRef<SSYaccStackElement> StackElement() override { return MakeRef<TCountedElement>(); }
  TRef<SSYaccStackElement> Reduce(int production, int) override {
    ++Reductions[production];
    return AddSubTree();
  }
  std::map<int, int> Reductions;
};

// Right recursion, so that the stack grows with the statements; an error rule, so that a
// syntax error pushes the error token's element.
constexpr const char* kStatementsGrammar = R"(%name Kit
%lexer KitL
%parser KitY
1 ID [a-z_]+
2 ";" ;
3 "=" =
4 SP [ \n]+ %ignore
%rules
list : stmt list {1} | stmt {2} ;
stmt : ID ";" {3} | ID "=" ID ";" {4} | %error ";" {5} ;
)";

// `count` statements with names longer than a string holds in place, every fifth an
// assignment, every seventh (when `errors`) two names, a syntax error at the second (a lexeme
// copied into the error token's element) that the error rule recovers from.
std::string Statements(int count, bool errors) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string name = "statement_name_of_some_length_";
    if (errors && i % 7 == 3) text += name + "left " + name + "right;\n";
    else if (i % 5 == 0) text += name + "left = " + name + "right;\n";
    else text += name + "alone;\n";
  }
  return text;
}

struct TKitParse {
  std::string input;
  int maxDepth;
};

// "reductions <list> <stmt> <error>" when the parse ends, "error" appended when it met one; the
// parse's failures pass out.
std::string ParseKit(grammar::TGrammarTables& tables, const TKitParse& parse) {
  SSLexTable lexTable(tables.lex.View());
  SSYaccTable yaccTable(tables.yacc.View());
  SSLexStringConsumer consumer(parse.input);
  SSLex lex(&consumer, lexTable);
  auto yacc = std::make_unique<TTreeYacc>(&lex, yaccTable);
  yacc->SetMaxStackDepth(parse.maxDepth);
  const bool error = yacc->Parse();
  const int lists = yacc->Reductions[1] + yacc->Reductions[2];
  const int stmts = yacc->Reductions[3] + yacc->Reductions[4];
  return "reductions " + std::to_string(lists) + " " + std::to_string(stmts) + " " +
         std::to_string(yacc->Reductions[5]) + (error ? " error" : "");
}

// With any one allocation of a parse failing, or every one from it on, and the parser freed while
// memory is still short, the parse raises out of memory or ends as it would have, and no element
// outlives the parser: through shifts (long lexemes copied), reductions, the pool, the stack's
// growth past its first room and past its bound, and error recovery.
TEST(FailingCompileGrammarKit, NoElementOutlivesAParseWhoseAllocationFails) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  grammar::TGrammarTables tables = grammar::BuildGrammar(kStatementsGrammar, "kit.grammar");
  const int count = 150;  // the stack passes 64 and 128 entries
  const int errors = (count + 3) / 7;
  const std::string all = std::to_string(count);
  const struct {
    TKitParse parse;
    std::string ending;  // of the parse nothing fails on
  } parses[] = {
      {{Statements(count, false), SSYacc::kDefaultMaxStackDepth}, "reductions " + all + " " + all + " 0"},
      {{Statements(count, true), SSYacc::kDefaultMaxStackDepth},
       "reductions " + all + " " + std::to_string(count - errors) + " " + std::to_string(errors) + " error"},
      {{Statements(count, false), 100}, "stack overflow"},
  };
  auto outcome = [&](const TKitParse& parse) -> std::string {
    try {
      return ParseKit(tables, parse);
    } catch (const std::bad_alloc&) {
      return "out of memory";
    } catch (const SSException& error) {
      return error.Kind() == TSSErrorKind::ssStackOverflow ? "stack overflow" : "SSException";
    }
  };
  for (std::size_t p = 0; p < std::size(parses); ++p) {
    const TKitParse& parse = parses[p].parse;
    const std::string& expected = parses[p].ending;
    SCOPED_TRACE("parse " + std::to_string(p) + ", ending " + expected);
    ASSERT_EQ(outcome(parse), expected);
    ASSERT_EQ(TCountedElement::Live, 0);
    const std::uint64_t allocations = AllocationsOf([&] { outcome(parse); });
    Sweep("parse " + std::to_string(p), allocations, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
      std::string ended;
      {
        TArmed armed;
        arm(k);
        ended = outcome(parse);
      }
      EXPECT_TRUE(ended == expected || ended == "out of memory") << ended;
      EXPECT_EQ(TCountedElement::Live, 0);
      return ended == expected ? std::string("as untouched") : ended;
    });
    if (HasFailure()) return;
  }
}

// ---------------------------------------------------------------------------------------------
// ADL parses: the grammar kit under the ADL 1.2 grammar and its archetype factory

// "parsed " and the archetype written as ADL, or "failed: " and the message, for a parse nothing
// fails on.
std::string ParsedADL(const std::string& text) {
  try {
    TRef<adl::IArchetype> archetype = adl::ParseADL12(text);
    TStringBuffer written(4096, 4096);
    archetype->asADL(&written);
    return "parsed " + written.Data();
  } catch (const std::exception& error) {
    return std::string("failed: ") + error.what();
  }
}
// How a parse ended whose allocations fail as `arm` says from its start: 'p' parsed, 'f' failed,
// 'm' out of memory.
char ParseADLFailing(const std::string& text, void (*arm)(std::uint64_t), std::uint64_t k) {
  char ended = 'p';
  TArmed armed;
  arm(k);
  try {
    adl::ParseADL12(text);
  } catch (const std::bad_alloc&) {
    ended = 'm';
  } catch (const std::exception&) {
    ended = 'f';
  }
  return ended;
}

// Every allocation of an archetype's parse, and of one with a syntax error, failing once and
// failing from it on, with the parser and what it built freed while memory is still short: the
// parse ends, fails or runs out of memory, and a parse afterwards reads as the untouched one.
// (What the parser keeps is checked by the leak checker of the sanitized build.)
TEST(FailingCompileADL, AnArchetypeParseWithAnyAllocationFailing) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  std::string broken = kFailingArchetype;
  broken.erase(broken.find("}\n                }"), 1);
  const struct {
    const char* name;
    std::string text;
    const char* untouched;  // how Parsed's answer begins
  } parses[] = {{"an archetype", kFailingArchetype, "parsed archetype\r\n  openEHR-EHR-CLUSTER.dosing_schedule.v1\r\n"},
                {"an archetype with a syntax error", broken, "failed: syntax error Line:27 Col: 8 Token: ontology"}};
  for (const auto& parse : parses) {
    const std::string& text = parse.text;
    const char* const name = parse.name;
    const char* const begins = parse.untouched;
    const std::string untouched = ParsedADL(text);
    ASSERT_EQ(untouched.rfind(begins, 0), 0u) << untouched;
    const std::uint64_t allocations = AllocationsOf([&] { ParseADLFailing(text, [](std::uint64_t) {}, 0); });
    Sweep(name, allocations, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
      const char ended = ParseADLFailing(text, arm, k);
      EXPECT_EQ(ParsedADL(text), untouched);
      return std::string(ended == 'p' ? "parsed" : ended == 'f' ? "failed" : "out of memory");
    });
    if (HasFailure()) return;
  }
}

// ---------------------------------------------------------------------------------------------
// GELLO compiles

using FailingCompile = VmrHL7Test;

constexpr const char* kImports = "imports iso_21090_datatypes\nimports HL7_v2_VMR_V1\ncontext SinglePatient\n";

// "compiled <result class>" or "failed: <messages>" for a compile nothing fails on; with the
// process's package manager when `manager` is null.
std::string Compiled(const std::string& source, const TRef<IRTTIPackageManager>& manager = nullptr) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  if (manager) parser->GetGelloYacc()->SetPackageManager(manager);
  try {
    parser->CompileGello(source, nullptr);
  } catch (const EGelloParser& error) {
    return "failed: " + error.Message();
  }
  const TRef<IRTTIClass> result = parser->GetResultClass();
  return "compiled " + (result ? result->GetName() : std::string("without a result"));
}

// How a compile ended whose allocations fail as `arm` says from its start, the compiler made and
// freed inside: 'c' compiled, 'f' a failed compile, 'm' out of memory, 'x' another exception.
// Nothing that records it asks for memory while it is armed.
char CompileFailing(const std::string& source, void (*arm)(std::uint64_t), std::uint64_t k,
                    const TRef<IRTTIPackageManager>& manager = nullptr) {
  char ended = 'c';
  TArmed armed;
  arm(k);
  try {
    TRef<IGellov2Parser> parser = CreateGelloParser();
    if (manager) parser->GetGelloYacc()->SetPackageManager(manager);
    parser->CompileGello(source, nullptr);
  } catch (const std::bad_alloc&) {
    ended = 'm';
  } catch (const EGelloParser&) {
    ended = 'f';
  } catch (const std::exception&) {
    ended = 'x';
  }
  return ended;
}

struct TCompileRoad {
  const char* name;
  std::string source;
  std::string expected;  // Compiled's answer
};

// Every allocation of the road's compile failing once, and failing from it on, with the compiler
// freed while memory is still short: the compile answers, fails or runs out of memory, nothing
// ends the program, and the same source compiled afterwards answers as it does untouched. The
// first outcome that is not so, or nothing; the figures go to the output.
std::string SweepCompile(const TCompileRoad& road, const TRef<IRTTIPackageManager>& manager = nullptr) {
  const std::string untouched = Compiled(road.source, manager);
  if (untouched != road.expected) return std::string(road.name) + " untouched: " + untouched;
  const std::uint64_t allocations =
      AllocationsOf([&] { CompileFailing(road.source, [](std::uint64_t) {}, 0, manager); });
  std::string first;
  Sweep(road.name, allocations, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
    const char ended = CompileFailing(road.source, arm, k, manager);
    const std::string after = Compiled(road.source, manager);
    EXPECT_NE(ended, 'x') << "another exception";
    EXPECT_EQ(after, road.expected) << "compiled afterwards";
    if (first.empty() && (ended == 'x' || after != road.expected))
      first = std::string(road.name) + ", " + std::to_string(k) + " of " + std::to_string(allocations) +
              (ended == 'x' ? ": another exception" : "") + ": compiled afterwards: " + after;
    return std::string(ended == 'c' ? "compiled" : ended == 'f' ? "failed" : ended == 'm' ? "out of memory" : "another exception");
  });
  if (first.empty() && ::testing::Test::HasFailure()) first = std::string(road.name) + ": the sweep failed";
  return first;
}

// Compiles that import the model packages of the OCL registry's globals, which the program's
// globals are built over; the registry as the GELLO start-up leaves it.
TEST_F(FailingCompile, ACompileOverTheRegistryPackagesWithAnyAllocationFailing) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  OCLRegistry().BuildDependencies();
  OCLRegistry().BuildHashes();
  const TCompileRoad roads[] = {
      {"a compile that succeeds", std::string(kImports) + "observations->collect(o | o.observationCode)",
       "compiled Sequence(CD)"},
      {"a compile that fails", std::string(kImports) + "observations->collect(o | o.observationCodes)",
       "failed: GELLO Parse failed: Error: line 4 offset 29 observationCodes --> attribute or operation not "
       "defined for this type.\r\n"},
      {"a compile that fails to parse", std::string(kImports) + "observations->collect(o | o.observationCode))",
       "failed: GELLO Parse failed: Error: line 4 offset 45 error at \")\"; expected end of text, (, ., [, AND, "
       "ARROW, DIVIDE, EQUAL, ...\r\n"},
  };
  for (const TCompileRoad& road : roads) EXPECT_EQ(SweepCompile(road), "");
}

// Without an OCL registry the program's globals own their members and clear them when they go:
// a package compiled earlier and held by the package manager is imported, and must leave them
// first, whatever failed. The registry, once made, lasts the process: the road runs in a process
// of its own that makes none (the death test's style that starts the program afresh).
TEST(FailingCompileOwnGlobals, ACompileOverAPackageOfThePackageManagerWithAnyAllocationFailing) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A manager of the process-wide kind, which locks for every look-up.
        const TRef<IRTTIPackageManager> manager = MakeRef<TAggregatePackageManager>();
        std::string failure;
        if (OCLRegistryOrNull()) failure = "an OCL registry is there";
        else if (const std::string package =
                     Compiled("package DosingInstructions\nclass Dose\namount : Integer\nendpackage", manager);
                 package != "compiled without a result" || !manager->FindPackage("DosingInstructions"))
          failure = "the package: " + package;
        else
          failure = SweepCompile(
              {"a compile over the manager's package", "imports DosingInstructions\ncontext Dose\namount", "compiled Integer"},
              manager);
        std::fflush(stdout);
        std::fprintf(stderr, "%s", failure.c_str());
        std::exit(failure.empty() ? 0 : 1);  // through the leak checker of a sanitized build
      },
      ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::compile_test
