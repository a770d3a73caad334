/*
 * Reads archetype texts in the ADL 1.1 and 1.2 dialects and checks the tree that is built, the
 * text written from it, or the error message. Most tests take one path: a parse function builds an
 * archetype, Written turns it into text, and RoundTripError reads that text again as 1.2 and
 * compares the two written texts. Source and output are not compared directly, because the writer
 * normalises layout and some values; expected fragments are searched for instead. The helpers fold
 * success and failure into one string, so a single expectation shows either outcome. The writer
 * ends lines with CR LF, so fragments that span lines hold \r\n while the inline sources use \n.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archetype/adl/ADLMatches.h"
#include "archetype/adl/ADLOntology.h"
#include "archetype/adl/ADLParse.h"
#include "archetype/adl/ADLYacc11.h"
#include "archetype/adl/ADLYacc12.h"
#include "archetype/adl/ADLText.h"
#include "archetype/adl/ADLcADL.h"
#include "core/Exception.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {
namespace {

// Binary mode keeps the bytes as stored, line ends included, so the lexer sees what is in the file
// on each platform. A file that cannot be opened gives an empty string and no error, which is why
// several tests assert that the text is not empty before they parse it.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(HALYARD_ARCHETYPE_DATA) + "/../adl/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text is copied into a std::string before the buffer goes out of scope, so the result stays
// valid on its own. Two archetypes count as equal in these tests when this text is equal.
std::string Written(IArchetype& archetype) {
  TStringBuffer sb(4096, 4096);
  archetype.asADL(&sb);
  return sb.Data();
}

using TParse = TRef<IArchetype> (*)(const std::string&);

// Turns a parse into a value that can be compared: the exception's text, or "(parsed)" when
// nothing is thrown. The archetype itself is dropped, so this suits tests that care about the
// outcome alone. The parser defaults to 1.2; pass &ParseADL11 for the other dialect.
std::string ErrorOf(const std::string& text, TParse parse = &ParseADL12) {
  try {
    parse(text);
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
  // The second written text is compared with the first, not with the fixture: the first pass may
  // change the layout, but from then on the text must be stable.
  EXPECT_EQ(Written(*again), first);
  // Stability alone would also hold if the writer dropped something on both passes, so fragments
  // of the first text are checked as well. The Cyrillic ones show that multi-byte text comes
  // through unharmed.
  for (const char* part : {"Ана Петрова", "<\"a\", \"b\">", "<|1..10|>", "[local::at0000, at0001]",
                           "items cardinality matches {*; unordered}", "{|0..100|}", "Кластер"})
    EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
}

// Every statement form of the grammar; what the writer gives back for them is read here too.
TEST(ADL12Parse, EveryStatementFormIsRead) {
  TRef<IArchetype> archetype = ParseADL12(ReadFixture("blood_pressure.adl"));
  EXPECT_EQ(archetype->Parent_Archetype_ID(), "openEHR-EHR-OBSERVATION.measurement.v1");
  const std::string written = Written(*archetype);
  // The fragments are in the writer's spelling, which can differ from the source's: Boolean
  // values, for instance, come out in capitals. When one is not found, the whole written text is
  // added to the failure message.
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
  // Declared outside both try blocks because the second handler adds it to its message.
  std::string first;
  try {
    first = Written(*ParseADL12(text));
  } catch (const std::exception& e) {
    // The prefix tells which read failed: "source: " for the text passed in, "written: " for the
    // text the writer gave. The first points to the parser or the test's input, the second to a
    // writer and parser that disagree.
    return std::string("source: ") + e.what();
  }
  // Handed out before the second read, so the caller has the written text even if that read fails
  // or the texts differ. If the source itself does not parse, the caller's string keeps its former
  // content.
  if (written) *written = first;
  try {
    const std::string second = Written(*ParseADL12(first));
    if (second != first) return "changed:\n" + first + "\n---\n" + second;
  } catch (const std::exception& e) {
    return std::string("written: ") + e.what() + "\n" + first;
  }
  // An empty string means success, so callers compare the result with "" and a failure prints its
  // reason.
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
      {"v matches {yyyy-?\?-xx}", "matches {yyyy-?\?-xx}"},
      {"v matches {yyyy-?\?-??}", "matches {yyyy-?\?-??}"},
      {"v matches {hh:mm:ss}", "matches {hh:mm:ss}"},
      {"v matches {hh:mm:xx}", "matches {hh:mm:xx}"},
      {"v matches {hh:??:??}", "matches {hh:??:??}"},
      {"v matches {yyyy-mm-dd hh:mm:ss}", "matches {yyyy-mm-dd hh:mm:ss}"},
      {"v matches {yyyy-mm-dd hh:mm:??}", "matches {yyyy-mm-dd hh:mm:??}"},
      {"v matches {yyyy-mm-dd hh:mm:xx}", "matches {yyyy-mm-dd hh:mm:xx}"},
      {"v matches {yyyy-mm-dd hh:??:xx}", "matches {yyyy-mm-dd hh:??:xx}"},
      {"v matches {yyyy-?\?-?? ??:??:??}", "matches {yyyy-?\?-?? ??:??:??}"},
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
    // The frame is the smallest one used here: a name, a concept, a definition and an empty
    // ontology. The concept code at0000 is also the code that shows up as the root in the written
    // use_node paths.
    const std::string text = std::string("archetype a.v1\nconcept [at0000]\ndefinition\n  ") +
                             c.statement + "\nontology\n";
    // Fresh for each case, so when a source fails to parse the fragment search runs on an empty
    // string and not on the text of the case before.
    std::string written;
    EXPECT_EQ(RoundTripError(text, &written), "") << c.statement;
    EXPECT_NE(written.find(c.written), std::string::npos) << c.statement << "\n" << written;
  }
}

// Every cardinality the grammar writes, with every list type: what it admits, read from its text
// by the rule here, is what the statement admits once read, and once more after its written form
// is read; the absent cardinality is 1..*.
TEST(ADL12Parse, EveryCardinalityReadsBackAsItAdmits) {
  // One way of writing a cardinality together with the counts it must accept. The counts are
  // sampled, not derived: "2..5" lists 2, 3, 4 and 5, while "1..*" lists 1 to 6 and then -1 for
  // the open end.
  struct TForm {
    const char* Text;  // between the braces; null for no cardinality
    std::vector<int> Admits;  // of 0 to 6; -1 ends a form open to the right
  };
  const TForm forms[] = {
      {nullptr, {1, 2, 3, 4, 5, 6, -1}}, {"1", {1}},       {"0", {0}},
      {"2", {2}},                        {"0..1", {0, 1}}, {"1..1", {1}},
      {"1..*", {1, 2, 3, 4, 5, 6, -1}},  {"*", {0, 1, 2, 3, 4, 5, 6, -1}},
      {"0..*", {0, 1, 2, 3, 4, 5, 6, -1}}, {"2..5", {2, 3, 4, 5}}, {"1, 3", {1, 3}},
  };
  // Each text starts with its own "; " so that it can be appended straight after the range, as in
  // "0..1" + "; ordered". Types is the flag set expected from ListTypes(); the last entry combines
  // two flags with a bitwise or.
  const struct {
    const char* Text;
    TcADLListTypes Types;
  } listTypes[] = {{"", 0},
                   {"; ordered", ltOrdered},
                   {"; unordered", ltUnordered},
                   {"; unique", ltUnique},
                   {"; ordered; unique", ltOrdered | ltUnique}};
  // Builds the counterpart of TForm::Admits by asking the parsed cardinality about 0 to 6 and then
  // about 1000000. A range without an upper limit accepts the large count and gets the closing -1;
  // "2..5" does not. The counts are gathered in rising order with -1 last, the order the table
  // uses, so the two vectors can be compared directly.
  auto admitted = [](const TOccurrences& cardinality) {
    std::vector<int> counts;
    for (int count = 0; count <= 6; ++count)
      if (cardinality.Accepts(count)) counts.push_back(count);
    if (cardinality.Accepts(1000000)) counts.push_back(-1);
    return counts;
  };
  for (const TForm& form : forms) {
    for (const auto& types : listTypes) {
      // With no cardinality there are no braces to hold a list type, so that form runs once, with
      // the empty list type.
      if (!form.Text && types.Text[0] != '\0') continue;
      // The form written as a list of values, "1, 3", is also run without a list type only. That
      // leaves nine forms with five list types each and two single runs: 9 * 5 + 2 = 47
      // constraints, each tried in both definitions below.
      if (form.Text && std::string(form.Text).find(',') != std::string::npos &&
          types.Text[0] != '\0')
        continue;
      // The leading space belongs to the constraint, so with no cardinality the name is followed
      // directly by the rest of the definition.
      const std::string constraint =
          form.Text ? std::string(" cardinality matches {") + form.Text + types.Text + "}" : "";
      SCOPED_TRACE(constraint.empty() ? "no cardinality" : constraint);
      // An attribute inside an object, and one standing alone in the definition.
      for (const std::string& definition :
           {"  E[at0000] matches {\n    items" + constraint +
                " matches {\n      C[at1] matches {*}\n    }\n  }",
            "  l" + constraint}) {
        const std::string text =
            "archetype a.v1\nconcept [at0000]\ndefinition\n" + definition + "\nontology\n";
        std::string written;
        // Fatal, because the loop below parses the written text again and would throw if it were
        // not readable.
        ASSERT_EQ(RoundTripError(text, &written), "") << text;
        for (const std::string& source : {text, written}) {
          TRef<IArchetype> archetype = ParseADL12(source);
          // The archetype is held in a local while raw pointers into its tree are in use. For the
          // nested definition the first item is the object E and the constraint sits on its child;
          // for the bare "l" the first item has no children and carries the constraint itself. The
          // step down is taken once, so the child C inside the attribute is not reached.
          TcADLStatement* statement = archetype->Definition()->Items(0);
          if (statement->Count() > 0) statement = statement->Items(0);
          // Cardinality() is dereferenced for the form without a cardinality too, so a statement
          // must give an object there as well, one that accepts 1..*.
          EXPECT_EQ(admitted(*statement->Cardinality()), form.Admits) << source;
          EXPECT_EQ(statement->ListTypes(), types.Types) << source;
        }
      }
    }
  }
}

// The sections around the definition: escaped texts and the language section come back.
TEST(ADL12Parse, SectionsReadBackFromTheirWrittenForm) {
  // Each text is placed between the concept and the definition, and must end with a newline
  // because "definition" follows it directly. Quotes and backslashes inside strings have to be
  // escaped again on writing. Two brackets of one namespace are joined: [ISO_639-1::ru],
  // [ISO_639-1::el] comes back as [ISO_639-1::ru, el].
  const struct {
    const char* sections;
    const char* written;
  } cases[] = {
      {"description\n  purpose = <\"say \\\"hi\\\" \\\\ here\">\n",
       "purpose = <\"say \\\"hi\\\" \\\\ here\">"},
      {"description\n  names = <\"a\\\"b\", \"c\">\n", "names = <\"a\\\"b\", \"c\">"},
      {"description\n  details = <\n    [\"q\\\"k\"] = <\"v\">\n  >\n", "[\"q\\\"k\"] = <\"v\">"},
      {"description\n  weight = <2.0>\n", "weight = <2.0>"},
      {"description\n  lang = <[ISO_639-1::en]>\n", "lang = <[ISO_639-1::en]>"},
      {"description\n  langs = <[ISO_639-1::ru], [ISO_639-1::el]>\n",
       "langs = <[ISO_639-1::ru, el]>"},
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
  // In the ontology a bracket of a namespace and one code is a term binding, so a list of codes
  // is written in one bracket there too.
  std::string written;
  EXPECT_EQ(RoundTripError("archetype a.v1\nconcept [at0000]\ndefinition\n  E[at0000] matches {*}\n"
                           "ontology\n  b = <\n    [\"at0000\"] = <[SNOMED-CT::1,2]>\n  >\n",
                           &written),
            "");
  // The source has no space after the comma and the written text has one, so this looks for the
  // writer's own spelling of the list.
  EXPECT_NE(written.find("[\"at0000\"] = <[SNOMED-CT::1, 2]>"), std::string::npos) << written;
  // There one namespace and one code is a term binding however it is spaced; a code a binding
  // cannot hold keeps its list.
  const struct {
    // The display text tells which way the value was read. A term binding shows its whole bracket,
    // so "[ T:: 0 ]" gives "[T::0]" with the spaces gone. A list shows a code without its
    // namespace, and with several codes the last one: "[T::0, 1]" gives "1".
    const char* value;
    const char* display;
  } terms[] = {{"[T::0]", "[T::0]"},
               {"[T::0 ]", "[T::0]"},
               {"[ T:: 0 ]", "[T::0]"},
               {"[T::a(b)]", "a(b)"},
               {"[T::0, 1]", "1"}};
  for (const auto& term : terms) {
    const std::string text = std::string("archetype a.v1\nconcept [at0000]\ndefinition\n") +
                             "  E[at0000] matches {*}\nontology\n  term_definitions = <\n" +
                             "    [\"en\"] = <\n      items = <\n        [\"at0000\"] = <" +
                             term.value + ">\n      >\n    >\n  >\n";
    EXPECT_EQ(RoundTripError(text, &written), "") << term.value;
    // Source and written form are both queried, since a writer that changed the kind of value
    // could still give a stable text. Here "[T::0 ]" and whatever is written for it must display
    // alike.
    for (const std::string& source : {text, written})
      EXPECT_EQ(ParseADL12(source)->OntologyManager()->TermDisplayString("at0000", "en"),
                term.display)
          << term.value << "\n" << source;
  }
}

TEST(ADL12Parse, DeepNestingIsAStackOverflowNotACrash) {
  std::string text = "archetype a.v1\nconcept [at0000]\ndescription\n";
  // Each step opens one more object and none is closed, so the nesting grows to 2000 levels unless
  // the parser stops first. The expected message is the parser's own limit, raised as an ordinary
  // exception; reaching the end of the text would give a syntax error instead.
  for (int i = 0; i < 2000; ++i) text += "a = <";
  EXPECT_EQ(ErrorOf(text), "yyparse stack overflow");
}

// A read has a time budget: spent, both parsers stop with its message and nothing built; the
// budget each parser starts with reads a whole fixture.
TEST(ADLParse, AReadPastItsTimeBudgetStopsWithItsMessage) {
  const std::string text12 = ReadFixture("blood_pressure.adl");
  const std::string text11 = ReadFixture("hand_grip_11.adl");
  // The two dialects run through the same steps because TADL11Parser can be held as a
  // TADL12Parser. The trace names the dialect in a failure message.
  for (const bool dialect11 : {false, true}) {
    SCOPED_TRACE(dialect11 ? "1.1" : "1.2");
    const std::string& text = dialect11 ? text11 : text12;
    ASSERT_FALSE(text.empty());
    for (const auto budget : {std::chrono::milliseconds(0), kADLReadTimeBudget}) {
      // Lexer, factory and parser are made anew for each budget, so nothing from a stopped read
      // carries over. The parser is built on the other two and declared after them, so it is
      // destroyed first.
      TADLLexer lexer(text);
      TADLFactory factory;
      std::unique_ptr<TADL12Parser> parser;
      if (dialect11)
        parser = std::make_unique<TADL11Parser>(lexer, factory);
      else
        parser = std::make_unique<TADL12Parser>(lexer, factory);
      // Set before Run, since the budget has to be known when the read starts. Zero must stop the
      // read at some point within the fixture, whatever the speed of the machine.
      parser->SetTimeBudget(budget);
      if (budget.count() > 0) {
        parser->Run();
        // Run gives no result here; the finished archetype is fetched from the factory the parser
        // was given.
        EXPECT_NE(factory.RetrieveBuiltArchetype().get(), nullptr);
        continue;
      }
      try {
        parser->Run();
        ADD_FAILURE() << "read within no time at all";
      } catch (const std::exception& e) {
        // The number in the message is the budget that was set, here 0, so the whole text can be
        // compared without depending on the time that really passed.
        EXPECT_STREQ(e.what(), "The archetype text takes too long to read: stopped after 0 ms");
      }
    }
  }
}

TEST(ADLParseFrontEnd, VersionsAndFiles) {
  const std::string text = ReadFixture("simple.adl");
  const std::string path = std::string(HALYARD_ARCHETYPE_DATA) + "/../adl/simple.adl";
  EXPECT_EQ(ParseADL(text, "autodetect")->ArchetypeID(), "openEHR-EHR-CLUSTER.simple.v1");
  EXPECT_EQ(ParseADLFile(path, "1.2")->ArchetypeID(), "openEHR-EHR-CLUSTER.simple.v1");
  // Does for any callable what ErrorOf does for a plain parse function. It is needed because
  // ParseADL takes a version and ParseADLFile a path, so neither fits TParse.
  auto message = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(parsed)";
  };
  // The trailing space matters: version names are not trimmed, so "1.1 " is refused although "1.1"
  // is accepted.
  EXPECT_EQ(message([&] { ParseADL(text, "1.1 "); }), "Unknown ADL Version");
  EXPECT_EQ(message([&] { ParseADLFile(path + ".missing", "1.2"); }),
            "Cannot open file \"" + path + ".missing\"");
  // The guard is left after a failure: the next parse runs.
  EXPECT_EQ(message([] { ParseADL12(""); }), "syntax error Line:1 Col: 0 Token: ");
  EXPECT_EQ(message([&] { ParseADL12(text); }), "(parsed)");
}

TEST(ADLParseFrontEnd, TwoThreadsParseAtOnce) {
  const std::string text = ReadFixture("blood_pressure.adl");
  // Parsed on the main thread before the others start, so the expected text comes from a run with
  // no competition.
  const std::string expected = Written(*ParseADL12(text));
  // One slot for each thread, so the threads share no string they write to. The source text is
  // shared but only read. The index is captured by value, because the loop variable changes while
  // the threads are running.
  std::string results[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t)
    threads[t] = std::thread([&, t] {
      for (int i = 0; i < 20; ++i) results[t] = Written(*ParseADL12(text));
    });
  // Both threads must have finished before their results are read below.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(results[0], expected);
  EXPECT_EQ(results[1], expected);
}

// The leaf a description statement became.
TdADLStatement* DescriptionItem(IArchetype& archetype, std::string_view name,
                                std::string_view qualifier = "") {
  // Stays null when the archetype has no description or the name is not found, and the tests rely
  // on that for their null checks. The qualifier is the key of an entry, as in details with "ru";
  // left empty it asks for the plain name. The result points into the archetype's tree, so the
  // caller must keep the archetype while using it.
  TdADLStatement* found = nullptr;
  if (archetype.Description()) archetype.Description()->FindNode(name, qualifier, found);
  return found;
}

TEST(ADL11Parse, FixtureIsReadWhole) {
  const std::string text = ReadFixture("hand_grip_11.adl");
  ASSERT_FALSE(text.empty());
  // The version is left to detection, so this covers the choice of the 1.1 parser as well as the
  // read itself; Version() below confirms it.
  TRef<IArchetype> archetype = ParseADL(text, "Autodetect");
  EXPECT_EQ(archetype->ArchetypeID(), "openEHR-EHR-OBSERVATION.hand_grip.v1");
  EXPECT_EQ(archetype->Parent_Archetype_ID(), "openEHR-EHR-OBSERVATION.measurement.v1");
  EXPECT_EQ(archetype->Version(), "1.1");
  EXPECT_EQ(archetype->ConceptID()->asString(), "at0000");

  TdADLStatement* language = DescriptionItem(*archetype, "original_language");
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(language->DataType(), adlReferenceList);
  EXPECT_EQ(language->ReferenceList()->asString(), "ISO_639-1::en");
  TdADLStatement* translations = DescriptionItem(*archetype, "translations");
  ASSERT_NE(translations, nullptr);
  // A leaf with several references has two text forms: Value() joins the codes with a bare comma,
  // while the reference list names the namespace once and puts a space after the comma.
  EXPECT_EQ(translations->Value(), "ru,el");
  EXPECT_EQ(translations->ReferenceList()->asString(), "ISO_639-1::ru, el");
  TdADLStatement* russian = DescriptionItem(*archetype, "details", "ru");
  ASSERT_NE(russian, nullptr);
  TdADLStatement* purpose = nullptr;
  // The entry found for "ru" is an object, not a leaf, so its content takes a second search from
  // that node.
  ASSERT_TRUE(russian->FindNode("purpose", "", purpose));
  EXPECT_EQ(purpose->Value(), "Для записи силы сжатия кисти.");
  ASSERT_NE(DescriptionItem(*archetype, "original_author", "date"), nullptr);
  EXPECT_EQ(DescriptionItem(*archetype, "original_author", "date")->DataType(), adlDateTime);
  // A name that stands alone, with no value after it, is kept as a node of type adlQuery and not
  // dropped.
  EXPECT_EQ(DescriptionItem(*archetype, "reviewed")->DataType(), adlQuery);

  // The protocol's use_node, named as 1.1 names it, after a use_archetype.
  TcADLStatement* observation = archetype->Definition()->Items(0);
  ASSERT_NE(observation, nullptr);
  TcADLStatement* protocol = observation->FindNode("protocol");
  ASSERT_NE(protocol, nullptr);
  // FindNode takes a node code as well as an attribute name: the way goes from the protocol
  // attribute to the node at0020 and on to that node's items attribute.
  TcADLStatement* items = protocol->FindNode("at0020")->FindNode("items");
  ASSERT_NE(items, nullptr);
  // Fatal, because both entries are taken by index below. The order is that of the source:
  // use_archetype first, then use_node.
  ASSERT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Items(0)->NodeType(), cADLUse_ARchetype);
  EXPECT_EQ(items->Items(0)->NameID(), "openEHR-EHR-CLUSTER.device.v1");
  EXPECT_EQ(items->Items(0)->Occurrences()->RangeHigh(), 1);
  // A 1.1 use_node gives a path but no type, so the statement carries this fixed name. The writer
  // looks the type up through the path, which another test checks.
  EXPECT_EQ(items->Items(1)->NameID(), "USE_NODE");
  EXPECT_EQ(items->Items(1)->NodeType(), cADLUse_Node);
  EXPECT_EQ(items->Items(1)->Matches()->MatchType(), mtUseNode);

  // Terminologies, two languages of terms and a binding.
  ASSERT_NE(archetype->Ontology(), nullptr);
  // One terminology entry, two languages and one binding make 1 + 2 + 1 = 4: in the tree the keyed
  // entries of 1.1 stand side by side, and are gathered under their attribute only in the written
  // text.
  EXPECT_EQ(archetype->Ontology()->Count(), 4);
  EXPECT_NE(archetype->asString().find("Сила сжатия кисти"), std::string::npos);
}

// The writer writes ADL 1.2: a 1.1 archetype written reads back as 1.2 and writes the same text.
TEST(ADL11Parse, TheFixtureWrittenReadsBackAsADL12) {
  TRef<IArchetype> archetype = ParseADL11(ReadFixture("hand_grip_11.adl"));
  const std::string first = Written(*archetype);
  // The text passed here is already the writer's output, so it must parse as 1.2 at once and be
  // written unchanged.
  EXPECT_EQ(RoundTripError(first), "") << first;
  // What 1.1 wrote flat is gathered under its attribute, the patterns are those read, a
  // use_node names a type, and the 1.1 terms name their nodes.
  for (const char* part :
       {"specialize\r\n  openEHR-EHR-OBSERVATION.measurement.v1",
        "translations = <[ISO_639-1::ru, el]>",
        "original_author =\r\n  <\r\n    [\"name\"] = <\"Kim Alder\">\r\n"
        "    [\"date\"] = <2009-11-02>\r\n  >",
        "details =\r\n  <\r\n    [\"en\"] =", "trials =\r\n  <\r\n    [\"1, 2, 3\"] = <\"three\">",
        "term_definitions =\r\n  <\r\n    [\"en\"] =", "term_binding =\r\n  <\r\n    [\"SNOMED-CT\"] =",
        "  reviewed\r\ndefinition", "{yyyy-mm-dd hh:mm:??}", "{yyyy-mm-??}", "{hh:mm:xx}",
        "use_archetype openEHR-EHR-CLUSTER.device.v1 occurrences matches {0..1}",
        "use_node ELEMENT items[at0003]/items[at0004]/",
        "OBSERVATION[at0000] occurrences matches {0..1} cardinality matches {1..*} matches   "
        "--Hand grip strength",
        "  invariant\r\n    valid: exists /data/events\r\n  }\r\nontology"})
    EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
  // A path that reaches no node leaves the type unknown: any.
  const std::string unknown = Written(*ParseADL11(
      "archetype a.v1\nconcept [at0000]\ndefinition\n  E[at1] matches {\n"
      "    items matches {\n      use_node items[at9]/\n    }\n  }\nontology\n"));
  EXPECT_NE(unknown.find("use_node ANY items[at9]/"), std::string::npos) << unknown;
  // The fallback type has to be valid in 1.2 too, otherwise an unresolved path would give a text
  // that cannot be read back.
  EXPECT_EQ(RoundTripError(unknown), "");
  // The terms are found in the tree as 1.1 left it, and in the one 1.2 reads back.
  EXPECT_EQ(archetype->OntologyManager()->TermDisplayString("at0004", "en"), "Grip force");
  // The same code is looked up in two differently shaped trees, the flat one read from 1.1 and the
  // nested one read back from the written text, and must give the same term.
  EXPECT_EQ(ParseADL12(first)->OntologyManager()->TermDisplayString("at0004", "en"),
            "Grip force");
}

// A key is read as written, its outer spaces and inner quotes kept, in either dialect; the
// written text reads back to the same text.
TEST(ADL11Parse, KeysReadBackAsWritten) {
  // The parse function belongs to the case because the dialects write keys differently: name("k")
  // in 1.1, ["k"] inside an object in 1.2. Several keys on one name become one key joined with ",
  // ", so name("a", "b") is written as ["a, b"]. Attributes are gathered at the place of their
  // first entry: in t, u, t the second t moves up in front of u.
  const struct {
    TParse parse;
    const char* description;
    const char* written;
  } cases[] = {
      {&ParseADL11, "  details(\" ru\r\r\") = <\n    p = <\"x\">\n  >\n", "[\" ru\r\r\"] ="},
      {&ParseADL11, "  name(\"a\", \"b\") = <\"x\">\n", "name =\r\n  <\r\n    [\"a, b\"] = <\"x\">"},
      // Attributes that differ in case only are one attribute, as keys are.
      {&ParseADL11, "  t(\"a\") = <\"x\">\n  T(\"b\") = <\"y\">\n",
       "t =\r\n  <\r\n    [\"a\"] = <\"x\">\r\n    [\"b\"] = <\"y\">\r\n  >"},
      // Keyed entries of one attribute with another attribute between them are one object.
      {&ParseADL11, "  t(\"a\") = <\"x\">\n  u = <\"z\">\n  t(\"b\") = <\"y\">\n",
       "t =\r\n  <\r\n    [\"a\"] = <\"x\">\r\n    [\"b\"] = <\"y\">\r\n  >\r\n  u = <\"z\">"},
      {&ParseADL12, "  details = <\n    [\" k \"] = <\"v\">\n  >\n", "[\" k \"] = <\"v\">"},
      {&ParseADL12, "  details = <\n    [\"\\\"k\\\"\"] = <\"v\">\n  >\n",
       "[\"\\\"k\\\"\"] = <\"v\">"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("archetype a.v1\nconcept [at0000]\ndescription\n") +
                             c.description + "definition\n  E[at0000] matches {*}\nontology\n";
    const std::string first = Written(*c.parse(text));
    EXPECT_NE(first.find(c.written), std::string::npos) << c.description << "\n" << first;
    // Whatever dialect the source was in, the written text is read as 1.2.
    EXPECT_EQ(RoundTripError(first), "") << c.description;
  }
  // A keyed name alone holds its attribute in either dialect, so it reads back the same.
  for (const auto& [parse, line] : {std::pair<TParse, const char*>{&ParseADL11, "  d(\"k\")\n"},
                                    {&ParseADL12, "  d = <\n    [\"k\"]\n  >\n"}}) {
    TRef<IArchetype> archetype =
        parse(std::string("archetype a.v1\nconcept [at0000]\ndescription\n") + line +
              "definition\n  E[at0000] matches {*}\nontology\n");
    TdADLStatement* bare = DescriptionItem(*archetype, "d", "k");
    ASSERT_NE(bare, nullptr) << line;
    // The key alone still makes a node that can be found by name and key. Having no value of its
    // own, it is a query whose Value() is the attribute's name.
    EXPECT_EQ(bare->DataType(), adlQuery) << line;
    EXPECT_EQ(bare->Value(), "d") << line;
  }
}

// Each 1.1 date and time pattern is written as read, though 1.1 names some of them alike.
TEST(ADL11Parse, DateAndTimePatternsAreWrittenAsRead) {
  for (const char* pattern :
       {"yyyy-mm-dd", "yyyy-mm-??", "yyyy-?\?-xx", "yyyy-?\?-??", "hh:mm:ss", "hh:mm:xx", "hh:??:??",
        "yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd hh:mm:??", "yyyy-mm-dd hh:mm:xx", "yyyy-mm-dd hh:??:xx",
        "yyyy-?\?-?? ??:??:??"}) {
    const std::string text = std::string("archetype a.v1\nconcept [at0000]\ndefinition\n  E matches {") +
                             pattern + "}\nontology\n";
    const std::string first = Written(*ParseADL11(text));
    EXPECT_NE(first.find(std::string("matches {") + pattern + "}"), std::string::npos)
        << pattern << "\n" << first;
    EXPECT_EQ(RoundTripError(first), "") << pattern;
  }
}

TEST(ADL11Parse, ReferenceListLeavesInBothDialects) {
  // The value lands between the angle brackets of a single description leaf, so the cases differ
  // in nothing but the references.
  const std::string head = "archetype a.v1\nconcept [at0000]\ndescription\n  d = <";
  const std::string tail = ">\ndefinition\n  E matches {*}\nontology\n";
  // The leaf's value depends on the brackets, not just on the codes. Two brackets give both codes,
  // "en,ru", while two codes in one bracket give the last, so "[local::at1, at2]" gives "at2". A
  // code without a namespace is listed under local, which lets "[at1], [local::at2]" join into one
  // list. Empty brackets are still a reference list, with an empty value.
  const struct {
    const char* value;
    const char* list;  // the list as text
    const char* leaf;  // the leaf's value
  } cases[] = {
      {"[ISO_639-1::en]", "ISO_639-1::en", "en"},
      {"[ISO_639-1::en], [ISO_639-1::ru]", "ISO_639-1::en, ru", "en,ru"},
      {"[local::at1, at2]", "local::at1, at2", "at2"},
      {"[at1], [local::at2]", "local::at1, at2", "at1,at2"},
      {"[]", "", ""},
      {"[ISO_639-1::]", "ISO_639-1::", ""},
  };
  for (const auto& c : cases) {
    // The two functions have the same signature, so the loop variable is a plain function pointer
    // and each case makes the same demands on both dialects.
    for (auto parse : {&ParseADL11, &ParseADL12}) {
      TRef<IArchetype> archetype = parse(head + c.value + tail);
      TdADLStatement* leaf = DescriptionItem(*archetype, "d");
      ASSERT_NE(leaf, nullptr) << c.value;
      EXPECT_EQ(leaf->DataType(), adlReferenceList) << c.value;
      EXPECT_EQ(leaf->ReferenceList()->asString(), c.list) << c.value;
      EXPECT_EQ(leaf->Value(), c.leaf) << c.value;
      // Written, the list reads back as ADL 1.2 to the same text.
      EXPECT_EQ(RoundTripError(Written(*archetype)), "") << c.value;
    }
  }
  // In 1.2 a "[" followed by a string is still a keyed entry, and ";" still separates codes.
  TRef<IArchetype> keyed = ParseADL12(head + "[\"k\"] = <\"v\">" + tail);
  ASSERT_NE(DescriptionItem(*keyed, "d"), nullptr);
  EXPECT_EQ(DescriptionItem(*keyed, "d")->DataType(), adlObject);
  EXPECT_EQ(DescriptionItem(*ParseADL12(head + "[local::at1; at2]" + tail), "d")
                ->ReferenceList()
                ->asString(),
            "local::at1, at2");
}

TEST(ADL11Parse, DateAndTimePatternsNameTheirParts) {
  // Type and name have to be read together: in 1.1 FULL stands for a whole date under mtDate and
  // for a date with time under mtDateTime. Patterns with a time alone are mtDateTime as well. The
  // entry in capitals with three spaces shows that neither letter case nor the width of the gap
  // matters.
  const struct {
    const char* pattern;
    TcADLMatchType type;
    const char* name11;
    const char* name12;
  } cases[] = {
      {"yyyy-mm-dd", mtDate, "FULL", "YYYYMMDD"},
      {"yyyy-mm-??", mtDate, "MONTH", "YYYYMM"},
      {"yyyy-?\?-xx", mtDate, "NODAY", "YYYYMMXX"},
      {"yyyy-?\?-??", mtDate, "YEAR", "YYYY"},
      {"hh:mm:ss", mtDateTime, "TIME", "HHMMSS"},
      {"hh:mm:xx", mtDateTime, "NOSEC", "HHMMXX"},
      {"hh:??:??", mtDateTime, "HOUR", "HH"},
      {"yyyy-mm-dd hh:mm:ss", mtDateTime, "FULL", "YYYYMMDDHHMMSS"},
      {"yyyy-mm-dd hh:mm:??", mtDateTime, "MIN", "YYYYMMDDHHMM"},
      {"YYYY-MM-DD   HH:MM:XX", mtDateTime, "NOSEC", "YYYYMMDDHHMMXX"},
      {"yyyy-mm-dd hh:??:xx", mtDateTime, "HOUR", "YYYYMMDDHH"},
      {"yyyy-?\?-?? ??:??:??", mtDateTime, "YEAR", "YYYY"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("archetype a.v1\nconcept [at0000]\ndefinition\n  E matches {") +
                             c.pattern + "}\nontology\n";
    TRef<IArchetype> archetype11 = ParseADL11(text);
    // A pointer into the archetype held in the line above, which must outlive it; the same goes
    // for the 1.2 pair below.
    TMatch* match11 = archetype11->Definition()->Items(0)->Matches();
    TRef<IArchetype> archetype12 = ParseADL12(text);
    TMatch* match12 = archetype12->Definition()->Items(0)->Matches();
    EXPECT_EQ(match11->MatchType(), c.type) << c.pattern;
    EXPECT_EQ(match11->asHL7Match(), c.name11) << c.pattern;
    EXPECT_EQ(match12->MatchType(), c.type) << c.pattern;
    EXPECT_EQ(match12->asHL7Match(), c.name12) << c.pattern;
  }
}

TEST(ADL11Parse, WithoutDescriptionTheDescriptionIsEmpty) {
  const std::string text = "archetype a.v1\nconcept [at0000]\ndefinition\n  E matches {*}\nontology\n";
  TRef<IArchetype> archetype = ParseADL11(text);
  // The dialects differ here: 1.1 gives an empty description object, 1.2 gives null. Code that
  // serves both has to check the pointer, as DescriptionItem does.
  ASSERT_NE(archetype->Description(), nullptr);
  EXPECT_EQ(archetype->Description()->Count(), 0);
  EXPECT_EQ(ParseADL12(text)->Description(), nullptr);
  // A description read is the archetype's, not the ontology's.
  TRef<IArchetype> described = ParseADL11(
      "archetype a.v1\nconcept [at0000]\ndescription\n  p = <\"x\">\ndefinition\n"
      "  E matches {*}\nontology\n  t = <\"y\">\n");
  EXPECT_NE(DescriptionItem(*described, "p"), nullptr);
  EXPECT_EQ(DescriptionItem(*described, "t"), nullptr);
  // The one entry is t; p went to the description and must not be counted here too.
  EXPECT_EQ(described->Ontology()->Count(), 1);
}

// Broken inputs, each read by the dialects it names: "11", "12" or both.
TEST(ADLParse, BrokenInputsGiveTheirMessages) {
  const std::string head = "archetype a.v1\nconcept [at0000]\n";
  const std::string body = "definition\n  ENTRY[at0000] matches {*}\n";
  // Columns count from 1 and give the last character of the offending token: in "  E matches
  // {false, true}" the comma is character 19, and "concept" at the start of a line is reported at
  // column 7. Values that scan well but cannot be converted, such as 99999999999 or 2001-02-30,
  // give a conversion message without a position. Changing the indent or the wording of a case
  // moves the expected numbers.
  const struct {
    std::string dialects;
    std::string text;
    std::string message;
  } cases[] = {
      {"11 12", "", "syntax error Line:1 Col: 0 Token: "},
      {"11 12", "archetype a.v1\nspecialise\nconcept [at0000]\n" + body + "ontology\n",
       "syntax error Line:3 Col: 7 Token: concept"},
      {"11 12", head + body, "syntax error Line:5 Col: 0 Token: "},
      {"11 12", head + "definition\n  E matches {false, true}\nontology\n",
       "syntax error Line:4 Col: 19 Token: ,"},
      {"11 12", head + "definition\n  E matches {99999999999}\nontology\n",
       "'99999999999' is not a valid integer value"},
      {"11 12", head + "description\n  d = <2001-02-30>\n" + body + "ontology\n",
       "'2001-02-30' is not a valid date"},
      {"11 12", head + "definition\n  E matches {\xC3}\nontology\n",
       "syntax error Line:4 Col: 14 Token: \xC3"},
      {"11 12", head + body + "ontology\n  t = <\"open", "syntax error Line:6 Col: 8 Token: \""},
      // A keyed entry takes its attribute from an object around it; at the top there is none.
      {"12", head + "description\n  [\"k\"] = <\"v\">\n" + body + "ontology\n",
       "syntax error Line:4 Col: 3 Token: ["},
      {"12", head + body + "ontology\n  t = <\"x\">\n  [\"k\"] = <\"v\">\n",
       "syntax error Line:7 Col: 3 Token: ["},
      {"12", head + "definition\n  use_node E /data[at1]/\n  F[at2] matches {*}\nontology\n",
       "syntax error Line:5 Col: 16 Token: matches"},
      {"11", head + "definition\n  use_node items[at1]/\n  F[at2] matches {*}\nontology\n",
       "syntax error Line:5 Col: 16 Token: matches"},
      // What 1.2 has and 1.1 has not.
      {"11", head + "language\n  l = <\"en\">\n" + body + "ontology\n",
       "syntax error Line:3 Col: 8 Token: language"},
      {"11", "archetype a.v1\nconcept [at0000; at0001]\n" + body + "ontology\n",
       "syntax error Line:2 Col: 16 Token: ;"},
      {"11", head + "description\n  d = <[\"k\"] = <\"v\">>\n" + body + "ontology\n",
       "syntax error Line:4 Col: 11 Token: \"k\""},
      {"11", head + "description\n  d = <|0..5|>\n" + body + "ontology\n",
       "syntax error Line:4 Col: 8 Token: |"},
      {"11", head + "definition\n  use_node ITEM_TREE items[at1]/\nontology\n",
       "syntax error Line:4 Col: 26 Token: items"},
      {"11", head + "definition\n  use_node /data[at1]/\nontology\n",
       "syntax error Line:4 Col: 12 Token: /"},
      {"11", head + "definition\n  allow_archetype SECTION matches {*}\nontology\n",
       "syntax error Line:4 Col: 17 Token: allow_archetype"},
      {"11", head + "definition\n  E matches {c_quantity < >}\nontology\n",
       "syntax error Line:4 Col: 23 Token: c_quantity"},
      {"11", head + "definition\n  E matches {|5|}\nontology\n",
       "syntax error Line:4 Col: 16 Token: |"},
  };
  for (const auto& c : cases) {
    // The two checks are independent, so a case marked "11 12" runs through both parsers and must
    // give the same message in each.
    if (c.dialects.find("11") != std::string::npos) {
      EXPECT_EQ(ErrorOf(c.text, &ParseADL11), c.message) << "1.1: " << c.text;
    }
    if (c.dialects.find("12") != std::string::npos) {
      EXPECT_EQ(ErrorOf(c.text, &ParseADL12), c.message) << "1.2: " << c.text;
    }
  }
  // With ";" after the path, the next statement is read.
  EXPECT_EQ(ErrorOf(head + "definition\n  use_node E /data[at1]/;\n  F[at2] matches {*}\nontology\n"),
            "(parsed)");
  EXPECT_EQ(ErrorOf(head + "definition\n  use_node items[at1]/;\n  F[at2] matches {*}\nontology\n",
                    &ParseADL11),
            "(parsed)");
}

TEST(ADLParseFrontEnd, DialectDetectionChoosesTheParser) {
  // The 1.1 marker anywhere, here in a comment, chooses 1.1; the date pattern names tell which
  // parser read the text.
  const std::string marker = "-- adl_version = <\"1.1\">\n";
  const std::string text =
      "archetype a.v1\nconcept [at0000]\ndefinition\n  E matches {yyyy-mm-??}\nontology\n";
  auto pattern = [](const std::string& adl, const char* version) {
    return ParseADL(adl, version)->Definition()->Items(0)->Matches()->asHL7Match();
  };
  EXPECT_EQ(pattern(marker + text, "Autodetect"), "MONTH");
  EXPECT_EQ(pattern(marker + text, "AUTODETECT"), "MONTH");
  EXPECT_EQ(pattern(text, "autodetect"), "YYYYMM");
  EXPECT_EQ(pattern(text, "1.1"), "MONTH");
  // A version given by the caller outranks the marker: this text says 1.1 but is read as 1.2. The
  // marker counts only under autodetection, whose name is accepted in any letter case.
  EXPECT_EQ(pattern(marker + text, "1.2"), "YYYYMM");
  // Without its marker the fixture is read as 1.2, where a use_node path names a type first.
  std::string fixture = ReadFixture("hand_grip_11.adl");
  const std::string fixtureMarker = "adl_version = <\"1.1\">";
  // The replacement below needs a found position; std::string::replace throws when it is given
  // npos.
  ASSERT_NE(fixture.find(fixtureMarker), std::string::npos);
  fixture.replace(fixture.find(fixtureMarker), fixtureMarker.size(), "adl_version = <\"1.0\">");
  EXPECT_NE(ErrorOf(PrepareADL12Text(fixture)).find("syntax error"), std::string::npos);
  try {
    ParseADL(fixture, "Autodetect");
    ADD_FAILURE() << "read as 1.1";
  } catch (const std::exception& e) {
    // Detection falls to 1.2, which expects a type before the path. It takes the path's first name
    // for that type and stops at a bracket, so the token in the message shows which grammar was at
    // work.
    EXPECT_NE(std::string(e.what()).find("Token: ["), std::string::npos) << e.what();
  }
  // The same changed text still reads when 1.1 is asked for by name, so the failure above comes
  // from the choice of parser and not from the edit.
  EXPECT_EQ(ParseADL(fixture, "1.1")->ArchetypeID(), "openEHR-EHR-OBSERVATION.hand_grip.v1");
}

}  // namespace
}  // namespace halyard::adl
