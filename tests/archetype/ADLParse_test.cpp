#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "archetype/adl/ADLParse.h"
#include "core/Exception.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {
namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(HALYARD_ARCHETYPE_DATA) + "/../adl/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Written(IArchetype& archetype) {
  TStringBuffer sb(4096, 4096);
  archetype.asADL(&sb);
  return sb.Data();
}

std::string ErrorOf(const std::string& text) {
  try {
    ParseADL12(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(parsed)";
}

TEST(ADL12Parse, ArchetypeRoundTripsThroughItsWrittenForm) {
  const std::string text = ReadFixture("simple.adl");
  ASSERT_FALSE(text.empty());
  TRef<IArchetype> archetype = ParseADL12(text);
  EXPECT_EQ(archetype->ArchetypeID(), "openEHR-EHR-CLUSTER.simple.v1");
  EXPECT_EQ(archetype->Version(), "1.2");
  const std::string first = Written(*archetype);
  TRef<IArchetype> again = ParseADL12(first);
  EXPECT_EQ(Written(*again), first);
  for (const char* part : {"Ана Петрова", "<\"a\", \"b\">", "<|1..10|>", "[local::at0000, at0001]",
                           "items cardinality matches {*; unordered}", "{|0..100|}", "Кластер"})
    EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
}

// Every statement form of the grammar; what the writer gives back for them is read here too.
TEST(ADL12Parse, EveryStatementFormIsRead) {
  TRef<IArchetype> archetype = ParseADL12(ReadFixture("blood_pressure.adl"));
  EXPECT_EQ(archetype->Parent_Archetype_ID(), "openEHR-EHR-OBSERVATION.measurement.v1");
  const std::string written = Written(*archetype);
  for (const char* part :
       {"[\"date\"] = <2006-03-07>", "weight = <2.5>", "lower = <|>=5|>", "upper = <|<5|>",
        "empty = <\"\">", "query_only", "Измерение давления", "{|0.0..1000.0|}", "0|[local::at1001], 1|[local::at1002]",
        "{TRUE, FALSE}", "[local::at1003, at1004]", "{PT1H30M}", "{1, 2, 3}", "{0.5, 1.5}",
        "/data[at0001]/events[at0002]/", "occurrences matches {*}", "C_QUANTITY",
        "[\"at0000\"] = <[SNOMED-CT::364090009]>", "<\"SNOMED-CT\", ...>"})
    EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
}

// What the writer gives reads back to the same archetype: written twice, the texts are equal.
std::string RoundTripError(const std::string& text, std::string* written = nullptr) {
  std::string first;
  try {
    first = Written(*ParseADL12(text));
  } catch (const std::exception& e) {
    return std::string("source: ") + e.what();
  }
  if (written) *written = first;
  try {
    const std::string second = Written(*ParseADL12(first));
    if (second != first) return "changed:\n" + first + "\n---\n" + second;
  } catch (const std::exception& e) {
    return std::string("written: ") + e.what() + "\n" + first;
  }
  return {};
}

TEST(ADL12Parse, FixturesReadBackFromTheirWrittenForm) {
  for (const char* name : {"simple.adl", "blood_pressure.adl"}) {
    const std::string text = ReadFixture(name);
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(RoundTripError(text), "") << name;
  }
}

// One statement of each form inside a small archetype: it reads, and its written form holds
// the expected text and reads back to the same text.
TEST(ADL12Parse, StatementFormsReadBackFromTheirWrittenForm) {
  const struct {
    const char* statement;
    const char* written;
  } cases[] = {
      {"v matches {yyyy-mm-dd}", "matches {yyyy-mm-dd}"},
      {"v matches {yyyy-mm-??}", "matches {yyyy-mm-??}"},
      {"v matches {yyyy-??-xx}", "matches {yyyy-??-xx}"},
      {"v matches {yyyy-??-??}", "matches {yyyy-??-??}"},
      {"v matches {hh:mm:ss}", "matches {hh:mm:ss}"},
      {"v matches {hh:mm:xx}", "matches {hh:mm:xx}"},
      {"v matches {hh:??:??}", "matches {hh:??:??}"},
      {"v matches {yyyy-mm-dd hh:mm:ss}", "matches {yyyy-mm-dd hh:mm:ss}"},
      {"v matches {yyyy-mm-dd hh:mm:??}", "matches {yyyy-mm-dd hh:mm:??}"},
      {"v matches {yyyy-mm-dd hh:mm:xx}", "matches {yyyy-mm-dd hh:mm:xx}"},
      {"v matches {yyyy-mm-dd hh:??:xx}", "matches {yyyy-mm-dd hh:??:xx}"},
      {"v matches {yyyy-??-?? ??:??:??}", "matches {yyyy-??-?? ??:??:??}"},
      {"v matches {/[a-z]+/}", "matches {/[a-z]+/}"},
      {"v matches {^a/b^}", "matches {^a/b^}"},
      {"v matches {=~/x/}", "matches {=~/x/}"},
      {"v matches {!~/x/}", "matches {!~/x/}"},
      {"v matches {'x'}", "matches {'x'}"},
      {"v matches {'[a-z]'}", "matches {'[a-z]'}"},
      {"v matches {\"a\", \"b\\\"c\"}", "matches {\"a\", \"b\\\"c\"}"},
      {"v matches {0|[local::at1], 1|[at2]}", "matches {0|[local::at1], 1|[at2]}"},
      {"v cardinality matches {0..*; unordered} matches {\n    E[at1] matches {*}\n  }",
       "v cardinality matches {*; unordered} matches"},
      {"v cardinality matches {1..3; ordered; unique} matches {\n    E[at1] matches {*}\n  }",
       "v cardinality matches {1..3; ordered; unique} matches"},
      {"v cardinality matches {2; unique} matches {\n    E[at1] matches {*}\n  }",
       "v cardinality matches {2; unique} matches"},
      {"E[at1] occurrences matches {0..1} cardinality matches {0..5} matches {*}",
       "E[at1] occurrences matches {0..1} cardinality matches {0..5} matches {*}"},
      {"E[at1] occurrences matches {0..1}", "E[at1] occurrences matches {0..1}"},
      {"use_node E /data[at1]/", "use_node E /[at0000]/data[at1]/"},
      {"use_node E ITEM[at1]/x[at2]/", "use_node E ITEM[at1]/x[at2]/"},
      {"use_archetype CLUSTER[at1] occurrences matches {0..1}",
       "use_archetype CLUSTER[at1] occurrences matches {0..1}"},
      {"allow_archetype SECTION occurrences matches {0..*} matches {\n"
       "    include\n      archetype_id matches {/openEHR-EHR-SECTION\\..*/}\n  }",
       "allow_archetype SECTION  occurrences matches {*}"},
      {"v matches {|0..*|}", "matches {|0..*|}"},
      {"v matches {|1.0..2.0|}", "matches {|1.0..2.0|}"},
      {"v matches {2.0}", "matches {|2.0..2.0|}"},
      {"v matches {1.0, 2.5}", "matches {1.0, 2.5}"},
      {"v matches {|>= 5|}", "matches {|>= 5|}"},
      {"v matches {|< 10|}", "matches {|< 10|}"},
      {"v matches {|> 1.5|}", "matches {|> 1.5|}"},
      {"v matches {|<> 3|}", "matches {|<> 3|}"},
      {"v matches {|<= 2|}", "matches {|<= 2|}"},
      {"v matches {|PT1H|}", "matches {PT1H}"},
      {"v matches {[local::ac1]}", "matches {[local::ac1]}"},
      {"v matches {true}", "matches {TRUE}"},
      {"E[at1] matches {\n    v matches {*}\n  invariant\n    a: exists /v\n  }",
       "  invariant\r\n    a: exists /v\r\n  }"},
      {"E[at1] matches {\n    use_node A /x[at2]/\n    use_node B /y[at3]/\n  }",
       "use_node A /[at0000]/x[at2]/;\r\n    use_node B /[at0000]/y[at3]/\r\n  }"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("archetype a.v1\nconcept [at0000]\ndefinition\n  ") +
                             c.statement + "\nontology\n";
    std::string written;
    EXPECT_EQ(RoundTripError(text, &written), "") << c.statement;
    EXPECT_NE(written.find(c.written), std::string::npos) << c.statement << "\n" << written;
  }
}

// The sections around the definition: escaped texts and the language section come back.
TEST(ADL12Parse, SectionsReadBackFromTheirWrittenForm) {
  const struct {
    const char* sections;
    const char* written;
  } cases[] = {
      {"description\n  purpose = <\"say \\\"hi\\\" \\\\ here\">\n",
       "purpose = <\"say \\\"hi\\\" \\\\ here\">"},
      {"description\n  names = <\"a\\\"b\", \"c\">\n", "names = <\"a\\\"b\", \"c\">"},
      {"description\n  details = <\n    [\"q\\\"k\"] = <\"v\">\n  >\n", "[\"q\\\"k\"] = <\"v\">"},
      {"description\n  weight = <2.0>\n", "weight = <2.0>"},
      {"language\n  original_language = <\"en\">\n"
       "  translations = <\n    [\"ru\"] = <\n      author = <\"Ана\">\n    >\n  >\n",
       "language\r\n  original_language = <\"en\">"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("archetype a.v1\nconcept [at0000]\n") + c.sections +
                             "definition\n  E[at0000] matches {*}\nontology\n";
    std::string written;
    EXPECT_EQ(RoundTripError(text, &written), "") << c.sections;
    EXPECT_NE(written.find(c.written), std::string::npos) << c.sections << "\n" << written;
  }
}

TEST(ADL12Parse, BrokenInputsGiveTheirMessages) {
  const std::string head = "archetype a.v1\nconcept [at0000]\n";
  const std::string body = "definition\n  ENTRY[at0000] matches {*}\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "syntax error Line:1 Col: 0 Token: "},
      {"archetype a.v1\nspecialise\nconcept [at0000]\n" + body + "ontology\n",
       "syntax error Line:3 Col: 7 Token: concept"},
      {head + body, "syntax error Line:5 Col: 0 Token: "},
      {head + "definition\n  E matches {false, true}\nontology\n",
       "syntax error Line:4 Col: 19 Token: ,"},
      {head + "definition\n  E matches {99999999999}\nontology\n",
       "'99999999999' is not a valid integer value"},
      {head + "description\n  d = <2001-02-30>\n" + body + "ontology\n",
       "'2001-02-30' is not a valid date"},
      {head + "definition\n  E matches {\xC3}\nontology\n",
       "syntax error Line:4 Col: 14 Token: \xC3"},
      {head + "definition\n  use_node E /data[at1]/\n  F[at2] matches {*}\nontology\n",
       "syntax error Line:5 Col: 16 Token: matches"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
  // With ";" after the path, the next statement is read.
  EXPECT_EQ(ErrorOf(head + "definition\n  use_node E /data[at1]/;\n  F[at2] matches {*}\nontology\n"),
            "(parsed)");
}

TEST(ADL12Parse, DeepNestingIsAStackOverflowNotACrash) {
  std::string text = "archetype a.v1\nconcept [at0000]\ndescription\n";
  for (int i = 0; i < 2000; ++i) text += "a = <";
  EXPECT_EQ(ErrorOf(text), "yyparse stack overflow");
}

TEST(ADLParseFrontEnd, VersionsAndFiles) {
  const std::string text = ReadFixture("simple.adl");
  const std::string path = std::string(HALYARD_ARCHETYPE_DATA) + "/../adl/simple.adl";
  EXPECT_EQ(ParseADL(text, "autodetect")->ArchetypeID(), "openEHR-EHR-CLUSTER.simple.v1");
  EXPECT_EQ(ParseADLFile(path, "1.2")->ArchetypeID(), "openEHR-EHR-CLUSTER.simple.v1");
  auto message = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(parsed)";
  };
  EXPECT_EQ(message([&] { ParseADL(text, "1.1 "); }), "Unknown ADL Version");
  EXPECT_EQ(message([&] { ParseADL(text, "1.1"); }), kADL11NotRead);
  EXPECT_EQ(message([&] { ParseADLFile(path + ".missing", "1.2"); }),
            "Cannot open file \"" + path + ".missing\"");
  // The guard is left after a failure: the next parse runs.
  EXPECT_EQ(message([] { ParseADL12(""); }), "syntax error Line:1 Col: 0 Token: ");
  EXPECT_EQ(message([&] { ParseADL12(text); }), "(parsed)");
}

TEST(ADLParseFrontEnd, TwoThreadsParseAtOnce) {
  const std::string text = ReadFixture("blood_pressure.adl");
  const std::string expected = Written(*ParseADL12(text));
  std::string results[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t)
    threads[t] = std::thread([&, t] {
      for (int i = 0; i < 20; ++i) results[t] = Written(*ParseADL12(text));
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(results[0], expected);
  EXPECT_EQ(results[1], expected);
}

}  // namespace
}  // namespace halyard::adl
