// Archetypes in the published ADL 1.4 form: the header's fields, language attributes, strings
// over several lines, slots with node ids, the ontology's bindings, the revision history; each
// read, written and read again to the same archetype.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archetype/adl/ADLArchetype.h"
#include "ArchetypeTestSupport.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/OpenEHRConverter.h"
#include "archetype/adl/ADLMatches.h"
#include "archetype/adl/ADLOntology.h"
#include "archetype/adl/ADLParse.h"
#include "archetype/adl/ADLText.h"
#include "archetype/adl/ADLcADL.h"
#include "core/Exception.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {
namespace {

// The path goes through ".." from the compiled-in data folder, so the fixtures are looked for in a
// sibling folder named adl14. HALYARD_ARCHETYPE_DATA has to be a string literal or something else
// a path can be built from.
std::filesystem::path FixtureFolder() {
  return std::filesystem::path(HALYARD_ARCHETYPE_DATA) / ".." / "adl14";
}

// Binary mode keeps carriage returns as they stand in the file, which the comparisons of written
// and kept text depend on. A file that does not open gives an empty string and no error here, so
// the failure shows up later, in what is done with the text.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The form of the text follows the version held by the archetype at the time of the call, so a
// test that calls SetVersion first gets the other form from the same object.
std::string WrittenADL(IArchetype& archetype) {
  TStringBuffer sb(4096, 4096);
  archetype.asADL(&sb);
  return sb.Data();
}

// Read, written, read again and written again: empty when both written texts are equal.
std::string PublishedRoundTripError(const std::string& text, std::string* written = nullptr) {
  // The first written text is compared with the second, not with the source. Layout may therefore
  // change on the way out, but a construct lost on the first reading also goes unnoticed here;
  // callers that care compare the written text with the source or look into the model.
  std::string first;
  try {
    // The reference returned by ParseADL is a temporary that lives to the end of this full
    // expression, so the archetype is still held while WrittenADL walks it.
    first = WrittenADL(*ParseADL(text, "Autodetect"));
  } catch (const std::exception& e) {
    // The prefix tells the two stages apart: "source: " means the given text did not read or could
    // not be written, "written: " means the writer's own output was refused or could not be
    // written again.
    return std::string("source: ") + e.what();
  }
  // Handed out before the second reading, so the caller can print the written text even when that
  // reading fails. When the source itself fails, the caller's string is left as it was.
  if (written) *written = first;
  try {
    const std::string second = WrittenADL(*ParseADL(first, "Autodetect"));
    if (second != first) return "changed:\n" + first + "\n---\n" + second;
  } catch (const std::exception& e) {
    return std::string("written: ") + e.what() + "\n" + first;
  }
  return {};
}

TEST(ADL14Parse, EveryFixtureReadsAndReadsBackFromItsWrittenForm) {
  // A folder that does not exist makes directory_iterator throw, which fails the test. A folder
  // without .adl files is caught by the check for an empty list, since the loop would otherwise
  // pass without having read anything.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(FixtureFolder()))
    if (entry.path().extension() == ".adl") files.push_back(entry.path());
  // The order of a directory iteration is unspecified; sorting gives failures the same order on
  // every machine.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const std::string text = ReadText(file);
    // EXPECT rather than ASSERT, so one fixture that fails does not hide the result of those after
    // it.
    EXPECT_EQ(PublishedRoundTripError(text), "") << file.filename();
  }
}

// The ADL text without its layout: comments and blanks outside strings go, so two texts that
// differ in nothing but layout compare equal.
std::string WithoutLayout(std::string_view text) {
  std::string out;
  // The scan has two states. Inside a string each character is copied, blanks and "--" included;
  // outside, blanks, line ends and comments are dropped. For example, the text a "x y" -- note,
  // followed on the next line by b, becomes a"x y"b.
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out += c;
      // A backslash takes the next character with it, so an escaped quote does not end the string.
      // Without this the states would swap at the first \" and the rest of the text would be
      // stripped as if strings were code and code were strings.
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
    } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      // A single "-" arrives here and is kept, as in at-codes or archetype names with hyphens; two
      // in a row outside a string have been taken as a comment by the branch above.
      out += c;
    }
  }
  return out;
}

// The objects (type names, slots) a written text gives a cardinality: ADL 1.4 gives one to
// container attributes only.
std::vector<std::string> ObjectsWithCardinality(const std::string& written) {
  std::vector<std::string> found;
  std::istringstream lines(written);
  std::string line;
  while (std::getline(lines, line)) {
    // The leading blank belongs to the search, so the position found lies just after whatever
    // carries the cardinality. The tests below compare other positions on the line with it.
    const std::size_t at = line.find(" cardinality matches");
    if (at == std::string::npos) continue;
    // This cannot be npos: the line holds the word "cardinality", so it has at least one character
    // that is no blank.
    const std::size_t start = line.find_first_not_of(" \t");
    const char first = line[start];
    // Three signs of an object: an upper-case first letter (a type name), a node id closed before
    // the cardinality, or the slot keyword before it. A missing "]" gives npos, which is larger
    // than any position and so counts as no. "items cardinality matches {0..*}" meets none of the
    // three and is passed over as an attribute.
    if ((first >= 'A' && first <= 'Z') || line.find(']') < at || line.find("allow_archetype") < at)
      found.push_back(line);
  }
  return found;
}

// Each fixture, one construct of the published language or one kind of entry in each: read as
// ADL 1.4, it is written back as ADL 1.4 that differs from the fixture in layout alone.
TEST(ADL14Parse, FixturesAreWrittenBackInTheirOwnFormDifferingInLayoutOnly) {
  int fixtures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FixtureFolder())) {
    if (entry.path().extension() != ".adl") continue;
    // The trace names the fixture in the failures below it, which otherwise show only texts.
    SCOPED_TRACE(entry.path().filename());
    ++fixtures;
    const std::string text = ReadText(entry.path());
    std::string written;
    // This assertion returns from the whole test, so the fixtures after a failing one are not
    // compared. It stands first because the comparisons below need a written text.
    ASSERT_EQ(PublishedRoundTripError(text, &written), "");
    // Stronger than the round trip: a construct that the first reading drops would come out the
    // same twice, and only the comparison with the fixture shows that it is gone.
    EXPECT_EQ(WithoutLayout(written), WithoutLayout(text)) << written;
    EXPECT_EQ(ObjectsWithCardinality(written), std::vector<std::string>()) << written;
  }
  // Guards against a pass without work when no file in the folder ends in .adl.
  EXPECT_GT(fixtures, 0);
}

// The converter to the program's archetype XML takes every published fixture, and the document
// it makes reads back to the same text.
using ADL14Convert = ArchetypeTest;

TEST_F(ADL14Convert, EveryFixtureConvertsToTheProgramsArchetypeDocument) {
  for (const auto& entry : std::filesystem::directory_iterator(FixtureFolder())) {
    if (entry.path().extension() != ".adl") continue;
    std::string written;
    try {
      // The whole chain stands inside the try, so a refusal by the parser, the converter or the
      // XML writer is reported with the fixture's name and the loop goes on.
      written = NewOpenEHRToXML()->ConvertString(ReadText(entry.path()), "fixture.xml")->SaveToString();
    } catch (const std::exception& e) {
      ADD_FAILURE() << entry.path().filename() << ": " << e.what();
      // Without a document there is nothing to load again; going on would compare an empty string
      // and add a second, misleading failure.
      continue;
    }
    TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
    again->LoadFromString(written, "fixture.xml");
    // The comparison is between two saved documents, so it covers what the collection's own loader
    // and writer keep, not whether the conversion chose the right content.
    EXPECT_EQ(again->SaveToString(), written) << entry.path().filename();
  }
}

// The qualifier picks one keyed entry: Item(language, "translations", "de") gives the statement
// under the key "de". A null section gives null, so callers can pass a section the archetype may
// not have and check a single pointer.
TdADLStatement* Item(TdADL* section, std::string_view name, std::string_view qualifier = "") {
  TdADLStatement* found = nullptr;
  if (section) section->FindNode(name, qualifier, found);
  return found;
}

// A small archetype in the published form around one definition statement.
std::string Published(const std::string& header, const std::string& language,
                      const std::string& description, const std::string& definition) {
  return "archetype " + header + "\n\thalyard-EHR-OBSERVATION.small.v1\nconcept\n\t[at0000]\n" +
         language + description + "definition\n" + definition + "\nontology\n" +
         "\tterm_definitions = <\n\t\t[\"en\"] = <\n\t\t\titems = <\n\t\t\t\t[\"at0000\"] = <\n"
         "\t\t\t\t\ttext = <\"Small\">\n\t\t\t\t\tdescription = <\"A small one\">\n"
         "\t\t\t\t>\n\t\t\t>\n\t\t>\n\t>\n";
}

// "language" appears here both as the section keyword and as an attribute inside a translation, so
// the parser has to tell them apart by where they stand.
const char* kLanguage =
    "language\n\toriginal_language = <[ISO_639-1::en]>\n\ttranslations = <\n"
    "\t\t[\"de\"] = <\n\t\t\tlanguage = <[ISO_639-1::de]>\n\t\t\tauthor = <\n"
    "\t\t\t\t[\"name\"] = <\"A\">\n\t\t\t>\n\t\t>\n\t>\n";
// The purpose string has real line breaks, escaped quotes and an escaped backslash. Its opening
// words "one", line break, "two" also serve the size tests as the place to insert padding, so they
// must occur here first and stay inside the quotes.
const char* kDescription =
    "description\n\tdetails = <\n\t\t[\"en\"] = <\n\t\t\tlanguage = <[ISO_639-1::en]>\n"
    "\t\t\tpurpose = <\"one\ntwo \\\"quoted\\\" and \\\\ a backslash\nthree\">\n\t\t>\n\t>\n";
// Starts with the root object and constrains nothing, for tests that are about the other sections.
const char* kDefinition = "\tOBSERVATION[at0000] matches {*}";

TEST(ADL14Parse, HeaderFieldsAreKeptAndWrittenBack) {
  // The version is taken out of the field list and kept apart, so the first case has no fields at
  // all. Blanks around "=" and ";" vanish: "( adl_version = 1.4 ;uncontrolled; generated ; ..."
  // gives "uncontrolled" and "generated" without them. A header that names no version gives an
  // empty one, not a default.
  const struct {
    std::string Header;
    std::string Version;
    std::vector<std::string> Fields;
  } cases[] = {
      {"(adl_version=1.4)", "1.4", {}},
      {"(adl_version=1.4; uid=5a000001-1111-4222-8333-000000abc001; controlled)", "1.4",
       {"uid=5a000001-1111-4222-8333-000000abc001", "controlled"}},
      {"( adl_version = 1.4 ;uncontrolled; generated ; is_differential)", "1.4",
       {"uncontrolled", "generated", "is_differential"}},
      {"(adl_version = 1.2)", "1.2", {}},
      {"(controlled; build_uid=x-1)", "", {"controlled", "build_uid=x-1"}},
  };
  for (const auto& c : cases) {
    const std::string text = Published(c.Header, kLanguage, kDescription, kDefinition);
    TRef<IArchetype> archetype = ParseADL(text, "Autodetect");
    EXPECT_EQ(archetype->Version(), c.Version) << c.Header;
    // The vectors are compared as wholes, so the order of the fields in the header counts too.
    EXPECT_EQ(archetype->HeaderFields(), c.Fields) << c.Header;
    std::string written;
    EXPECT_EQ(PublishedRoundTripError(text, &written), "") << c.Header;
    for (const std::string& field : c.Fields)
      EXPECT_NE(written.find(field), std::string::npos) << field << "\n" << written;
  }
}

TEST(ADL14Parse, AConceptWithoutACodeIsWrittenWithItsBrackets) {
  // Found by fuzzing: "concept []" was written as an empty line, which does not read back.
  for (const char* header : {"(adl_version=1.4)", "(controlled)"}) {
    std::string text = Published(header, kLanguage, kDescription, kDefinition);
    // The first "[at0000]" in the text is the concept's, since the concept precedes the
    // definition; the root node further down keeps its code. Eight is the length of the replaced
    // code with its brackets.
    text.replace(text.find("[at0000]"), 8, "[]");
    TRef<IArchetype> archetype = ParseADL(text, "Autodetect");
    // The concept is still an object, with no codes in it, so the writer has something to tell an
    // empty bracket from.
    EXPECT_EQ(archetype->ConceptID()->Count(), 0);
    std::string written;
    EXPECT_EQ(PublishedRoundTripError(text, &written), "") << header;
    EXPECT_NE(written.find("concept\r\n  []\r\n"), std::string::npos) << written;
  }
}

TEST(ADL14Parse, LanguageAttributesAndStringsOverSeveralLinesReadAsWritten) {
  // Two "language" attributes (one in the translations, one in the details) besides the
  // language section itself, in the published order (language before description) and in the
  // order the writer uses (description first).
  const std::string published = Published("(adl_version=1.4)", kLanguage, kDescription, kDefinition);
  // The description argument carries both sections and the language argument is empty, which puts
  // the language section after the description without a second builder.
  const std::string writerOrder =
      Published("(adl_version=1.4)", "", std::string(kDescription) + kLanguage, kDefinition);
  for (const std::string& text : {published, writerOrder}) {
    TRef<IArchetype> archetype = ParseADL(text, "Autodetect");
    TdADLStatement* original = Item(archetype->Language(), "original_language");
    ASSERT_NE(original, nullptr);
    // The reference comes back without the square brackets of the text.
    EXPECT_EQ(original->ReferenceList()->asString(), "ISO_639-1::en");
    TdADLStatement* german = Item(archetype->Language(), "translations", "de");
    ASSERT_NE(german, nullptr);
    TdADLStatement* germanLanguage = nullptr;
    // The search starts from the German entry, not from the section, so it meets the attribute of
    // that translation and not a "language" elsewhere.
    ASSERT_TRUE(german->FindNode("language", "", germanLanguage));
    EXPECT_EQ(germanLanguage->ReferenceList()->asString(), "ISO_639-1::de");
    TdADLStatement* english = Item(archetype->Description(), "details", "en");
    ASSERT_NE(english, nullptr);
    TdADLStatement* purpose = nullptr;
    ASSERT_TRUE(english->FindNode("purpose", "", purpose));
    EXPECT_EQ(purpose->Value(), "one\ntwo \"quoted\" and \\ a backslash\nthree");
    TdADLStatement* englishLanguage = nullptr;
    ASSERT_TRUE(english->FindNode("language", "", englishLanguage));
    EXPECT_EQ(englishLanguage->ReferenceList()->asString(), "ISO_639-1::en");
    std::string written;
    EXPECT_EQ(PublishedRoundTripError(text, &written), "");
    // On the way out the quotes and the backslash are escaped again. The breaks inside the string
    // stay bare line feeds although the writer ends its own lines with carriage return and line
    // feed; changing them would change the value.
    EXPECT_NE(written.find("<\"one\ntwo \\\"quoted\\\" and \\\\ a backslash\nthree\">"),
              std::string::npos)
        << written;
  }
}

TEST(ADL14Parse, SlotsWithNodeIdsAndStatementsWithOccurrencesAndCardinality) {
  // One attribute holds a slot with a node id, an occurrences range and both kinds of assertion,
  // beside an object that carries occurrences and cardinality together, so the parser has to
  // attach each range to the right statement.
  const std::string slot =
      "\tOBSERVATION[at0000] matches {\n"
      "\t\tprotocol matches {\n"
      "\t\t\tallow_archetype CLUSTER[at0003] occurrences matches {0..*} matches {\n"
      "\t\t\t\tinclude\n\t\t\t\t\tarchetype_id/value matches {/openEHR-EHR-CLUSTER\\.device\\.v1/}\n"
      "\t\t\t\texclude\n\t\t\t\t\tarchetype_id/value matches {/.*/}\n"
      "\t\t\t}\n"
      "\t\t\tITEM_LIST[at0004] occurrences matches {0..1} cardinality matches {2..5; ordered} matches {*}\n"
      "\t\t}\n\t}";
  const std::string text = Published("(adl_version=1.4)", kLanguage, kDescription, slot);
  TRef<IArchetype> archetype = ParseADL(text, "Autodetect");
  // The first step down is the root object, the second its attribute: object and attribute levels
  // alternate through the whole tree.
  TcADLStatement* protocol = archetype->Definition()->Items(0)->Items(0);
  ASSERT_NE(protocol, nullptr);
  TcADLStatement* cluster = protocol->Items(0);
  ASSERT_NE(cluster, nullptr);
  // The slot is a node of its own kind whose name is the type after the keyword; its assertions
  // are its children, include before exclude as in the text.
  EXPECT_EQ(cluster->NodeType(), cADLAllow_Archetype);
  EXPECT_EQ(cluster->NameID(), "CLUSTER");
  EXPECT_EQ(cluster->NodeID(), "at0003");
  ASSERT_EQ(cluster->ChildCount(), 2);
  EXPECT_EQ(cluster->Items(0)->NodeType(), cADLInclude_Archetype);
  EXPECT_EQ(cluster->Items(0)->NameID(), "archetype_id/value");
  // The pattern keeps its slashes and its backslashes; nothing is unescaped as it would be in a
  // string.
  EXPECT_EQ(cluster->Items(0)->Matches()->asString(), "/openEHR-EHR-CLUSTER\\.device\\.v1/");
  EXPECT_EQ(cluster->Items(1)->NodeType(), cADLExclude_Archetype);
  TcADLStatement* list = protocol->Items(1);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->Occurrences(), nullptr);
  ASSERT_NE(list->Cardinality(), nullptr);
  // Only the upper bound is looked at in the model; the "ordered" part is checked through the
  // written text at the end.
  EXPECT_EQ(list->Cardinality()->RangeHigh(), 5);
  std::string written;
  EXPECT_EQ(PublishedRoundTripError(text, &written), "");
  // The writer sets a blank between a slot's type and its node id, where the source had none. That
  // is a layout difference, which the round trip allows.
  EXPECT_NE(written.find("allow_archetype CLUSTER [at0003] occurrences matches {0..*}"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("cardinality matches {2..5; ordered}"), std::string::npos) << written;
}

TEST(ADL14Parse, IntervalAndPatternConstraintsOfThePublishedForm) {
  const struct {
    std::string Constraint;
    std::string Written;  // what the written text holds
  } cases[] = {
      {"magnitude matches {|0..<100|}", "{|0..<100|}"},
      {"magnitude matches {|>0..100|}", "{|>0..100|}"},
      {"magnitude matches {|>=0..100|}", "{|>=0..100|}"},
      {"magnitude matches {|100.0|}", "{|100.0|}"},
      {"value matches {|PT0S..PT24H|}", "{|PT0S..PT24H|}"},
      {"value matches {PDTHM}", "{PDTHM}"},
      {"value matches {yyyy-mm-ddTHH:MM:SS}", "{yyyy-mm-ddTHH:MM:SS}"},
      {"value matches {C_DV_QUANTITY <\n property = <[openehr::382]>\n list = <\n [\"1\"] = <\n"
       " units = <\"kg\">\n magnitude = <|0.0..<1000.0|>\n precision = <|1|>\n >\n >\n >}",
       "magnitude = <|0.0..<1000.0|>"},
      {"items existence matches {0..1} matches {*}", "existence matches {0..1}"},
  };
  for (const auto& c : cases) {
    const std::string text = Published("(adl_version=1.4)", kLanguage, kDescription,
                                       "\tOBSERVATION[at0000] matches {\n\t\t" + c.Constraint +
                                           "\n\t}");
    std::string written;
    EXPECT_EQ(PublishedRoundTripError(text, &written), "") << c.Constraint;
    EXPECT_NE(written.find(c.Written), std::string::npos) << c.Constraint << "\n" << written;
  }
}

TEST(ADL14Parse, ATermTextOverSeveralLinesIsWrittenAsAOneLineComment) {
  // The writer follows a node with its term text as a comment, which ends at the line's end:
  // the lines after the first would read as ADL.
  const struct {
    std::string Term;     // as the ontology's string holds it
    std::string Comment;  // as the written comment holds it
  } cases[] = {
      {"Small\n\t\t\tHISTORY[at0001] matches {", "--Small \t\t\tHISTORY[at0001] matches {\r\n"},
      {"Small\r\nsecond line", "--Small  second line\r\n"},
      {"Small\n", "--Small \r\n"},
  };
  // Each line break character turns into one blank: a lone line feed gives one, a carriage return
  // with its line feed gives two, as in "--Small  second line". Tabs are left alone. Since the
  // first case continues with text that looks like a node, a comment broken over lines would add a
  // node to the definition on the second reading.
  for (const auto& c : cases) {
    std::string text = Published("(adl_version=1.4)", kLanguage, kDescription,
                                 "\tOBSERVATION[at0000] matches {\n\t\tprotocol matches {*}\n\t}");
    const std::string small = "<\"Small\">";
    // The quoted term is found with its capital letter, so neither the archetype's name nor the
    // term's description, both with a small "small", is touched.
    text.replace(text.find(small), small.size(), "<\"" + c.Term + "\">");
    std::string written;
    EXPECT_EQ(PublishedRoundTripError(text, &written), "") << c.Term;
    EXPECT_NE(written.find(c.Comment), std::string::npos) << c.Term << "\n" << written;
    // The term itself keeps its lines.
    TRef<IArchetype> again = ParseADL(written, "Autodetect");
    // Read from the written text, not from the source, so it shows that the flattening is limited
    // to the comment and has not reached the ontology.
    EXPECT_EQ(again->OntologyManager()->TermDisplayString("at0000", "en"), c.Term);
  }
}

TEST(ADL14Parse, TheRevisionHistoryIsKeptAsWrittenAndWrittenBackAfterTheOntology) {
  // Its dADL has no place in the archetype: integer keys, date-times and comments stay as they
  // were written.
  const std::string revisions =
      "\trevision_history = <\n\t\titems = <\n\t\t\t[1] = <\n\t\t\t\trevision = <\"1.0\">\n"
      "\t\t\t\ttime_committed = <2024-02-12T09:30:00+10:00>\n\t\t\t>\n"
      "\t\t\t[2] = <\n\t\t\t\trevision = <\"1.1\">\t-- reviewed\n"
      "\t\t\t\treason = <\"two\nlines\">\n\t\t\t>\n\t\t>\n\t>";
  const std::string crlf = "\trevision_history = <\r\n\t\titems = <\"none\">\r\n\t>";
  const struct {
    std::string After;  // the text after the ontology's statements
    std::string Kept;   // the archetype's revision history
    bool InOntology;    // "revision_history = <…>" is an ontology attribute
  } cases[] = {
      {"revision_history\n" + revisions + "\n\n", revisions, false},
      {"REVISION_HISTORY  \r\n" + crlf + "\r\n", crlf, false},
      {"revision_history " + revisions, " " + revisions, false},
      {"revision_history\n", "", false},
      {"\trevision_history = <\"an ontology attribute\">\n", "", true},
  };
  // The keyword may be in upper case. Blanks and the line end after it belong to the keyword line
  // and are dropped, but text that follows on the same line is kept with its leading blank. Line
  // ends after the section are dropped as well. In the last case "=" follows the word, so it is
  // read as an attribute of the ontology and the history stays empty.
  for (const auto& c : cases) {
    const std::string text =
        Published("(adl_version=1.4)", kLanguage, kDescription, kDefinition) + c.After;
    TRef<IArchetype> archetype = ParseADL(text, "Autodetect");
    EXPECT_EQ(archetype->RevisionHistory(), c.Kept) << c.After;
    EXPECT_EQ(Item(archetype->Ontology(), "revision_history") != nullptr, c.InOntology) << c.After;
    std::string written;
    EXPECT_EQ(PublishedRoundTripError(text, &written), "") << c.After;
    if (!c.Kept.empty()) {
      // The writer adds its own line ends around the kept text and none inside it, so line feeds
      // in the history stay single even though the rest of the file is written with carriage
      // returns.
      EXPECT_TRUE(written.ends_with("\r\nrevision_history\r\n" + c.Kept + "\r\n")) << written;
    }
    // Checks the kept text itself after a second reading, which a comparison of written texts
    // alone would not show to be in the right member.
    EXPECT_EQ(ParseADL(written, "Autodetect")->RevisionHistory(), c.Kept) << written;
  }
  // The fixture with two revisions keeps its section's lines.
  const std::string fixture = ReadText(FixtureFolder() / "23_observation_revision_history.adl");
  // Searching with a line feed on both sides finds the keyword alone on its line and not the
  // attribute "revision_history = ..." below it. The 18 added next is the length of this search
  // text: 16 letters and two line feeds.
  const std::size_t section = fixture.find("\nrevision_history\n");
  ASSERT_NE(section, std::string::npos);
  std::string lines = fixture.substr(section + 18);
  while (!lines.empty() && (lines.back() == '\n' || lines.back() == '\r')) lines.pop_back();
  // The fixture's closing line ends were removed above because the reader does not keep them.
  EXPECT_EQ(ParseADL(fixture, "Autodetect")->RevisionHistory(), lines);
}

TEST(ADL14Parse, TextPastTheBoundIsRefusedBeforeItIsParsed) {
  const std::string text = Published("(adl_version=1.4)", kLanguage, kDescription, kDefinition);
  std::string large = text;
  const std::size_t at = large.find("one\ntwo");
  // The padding alone is as long as the bound, so the text exceeds it whatever the rest measures.
  // It goes inside a quoted string, which leaves the syntax valid and the size as the one reason
  // to refuse.
  large.insert(at, std::string(kMaxADLTextBytes, 'x'));
  try {
    ParseADL(large, "Autodetect");
    // Reached when nothing was thrown; without it an accepted text would let the test pass in
    // silence.
    ADD_FAILURE() << "parsed";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("The archetype text is too large"), std::string::npos) << e.Message();
  }
  // A large but bounded text reads.
  std::string bounded = text;
  // Two mebibytes of padding, 2097152 characters, in the same string as before.
  bounded.insert(bounded.find("one\ntwo"), std::string(2u * 1024u * 1024u, 'y'));
  EXPECT_EQ(PublishedRoundTripError(bounded), "");
}

// The writer's indents and line ends can make a text that read within the bound larger than it:
// such an archetype is refused when written, never written to be refused when read again. One
// that stays within the bound is written and read back.
TEST(ADL14Parse, AnArchetypeWrittenPastTheBoundIsRefusedBeforeItIsWritten) {
  const std::string text = Published("(adl_version=1.4)", kLanguage, kDescription, kDefinition);
  // The unpadded archetype is the yardstick: its written size less its read size is the growth the
  // writer causes.
  const std::string small = ParseADL(text, "Autodetect")->asString();
  // What the writer adds to this archetype beyond what it read.
  ASSERT_GT(small.size(), text.size() + 2);
  // The growth stays the same for the padded texts because the padding sits inside a string and is
  // copied one to one. It has to be above 2 so that half of it, rounded down, is at least 1 and
  // the two sizes used below fall on different sides of the bound.
  const std::size_t added = small.size() - text.size();
  const std::size_t at = text.find("one\ntwo");
  ASSERT_NE(at, std::string::npos);
  // Gives a text of exactly the asked size. The size must not be below that of the base text: the
  // subtraction is unsigned and would wrap to a huge count.
  const auto padded = [&](std::size_t size) {
    std::string large = text;
    large.insert(at, std::string(size - text.size(), 'y'));
    return large;
  };
  // Half the growth below the bound when read, half above it when written. With a growth of 100,
  // the text is read at the bound less 50 and would be written at the bound plus 50.
  const std::string over = padded(kMaxADLTextBytes - added / 2);
  try {
    (void)ParseADL(over, "Autodetect")->asString();
    ADD_FAILURE() << "written";
  } catch (const Exception& e) {
    // A search backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(e.Message().rfind("The archetype text would be too large to be read again: ", 0), 0u)
        << e.Message();
  }
  // Exactly the growth below the bound, so the written text lands on the bound itself. This pins
  // the limit as inclusive for the writer, and the last line does the same for the reader.
  const std::string written = ParseADL(padded(kMaxADLTextBytes - added), "Autodetect")->asString();
  EXPECT_EQ(written.size(), kMaxADLTextBytes);
  EXPECT_NO_THROW(ParseADL(written, "Autodetect"));
}

// What reading `text` raises; "(read)" when it reads.
std::string RefusalOfText(const std::string& text) {
  // The texts given here are expected to be refused, so a reading that succeeds has to return
  // something that cannot be taken for a message: "(read)" makes a wrongly accepted text visible
  // in the failure.
  try {
    ParseADL(text, "Autodetect");
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(read)";
}

// The same for a published archetype around `definition`.
std::string RefusalOf(const std::string& definition) {
  return RefusalOfText(Published("(adl_version=1.4)", kLanguage, kDescription, definition));
}

// The statement at the end of a path of child indexes from `node`.
TcADLStatement* Below(TcADLStatement* node, std::initializer_list<int> path) {
  // Stops with null at the first index past the children or at a null node, so a missing branch
  // turns into one failed check and not into a read out of range. An empty path gives the start
  // node back. Indexes are taken to be zero or more.
  for (int index : path) {
    if (!node || index >= node->ChildCount()) return nullptr;
    node = node->Items(index);
  }
  return node;
}

TcADLStatement* Node(IArchetype& archetype, std::initializer_list<int> path) {
  // Starts at the root object, so the path is counted from its attributes: {} is the root itself,
  // {0} its first attribute, {0, 1} the second object of that attribute.
  return Below(archetype.Definition()->Items(0), path);
}

// An item of the fixtures' observation tree (OBSERVATION/data/HISTORY/events/EVENT/data/
// ITEM_TREE/items), then the path below it.
TcADLStatement* TreeItem(IArchetype& archetype, int index, std::initializer_list<int> below = {}) {
  // The seven zeros step through data, HISTORY, events, EVENT, data, ITEM_TREE and items; the
  // eighth number picks the item. Fixtures read through this helper must have each of these as the
  // first child of its parent.
  return Below(Node(archetype, {0, 0, 0, 0, 0, 0, 0, index}), below);
}

// The constraint under ELEMENT/value/<type>/<attribute> of a tree item.
const TMatch* ValueConstraint(IArchetype& archetype, int item) {
  // The three steps are the value attribute, its first object and that object's first attribute. A
  // path that ends early gives null, which the callers check.
  TcADLStatement* node = TreeItem(archetype, item, {0, 0, 0});
  return node ? node->Matches() : nullptr;
}

TEST(ADL14Parse, GenericTypeNamesAreKeptInTheModelAndByTheConverter) {
  TRef<IArchetype> archetype =
      ParseADL(ReadText(FixtureFolder() / "24_observation_generic_intervals.adl"), "Autodetect");
  const struct {
    int Item;
    const char* Type;
  } cases[] = {{0, "DV_INTERVAL<DV_QUANTITY>"}, {1, "DV_INTERVAL<DV_COUNT>"},
               {2, "DV_INTERVAL<DV_DATE_TIME>"}};
  // Path {0, 0} stops at the type inside the value attribute. The angle brackets belong to the
  // name, so the node is an ordinary defined one and its two children are the attributes of the
  // interval.
  for (const auto& c : cases) {
    TcADLStatement* value = TreeItem(*archetype, c.Item, {0, 0});
    ASSERT_NE(value, nullptr) << c.Type;
    EXPECT_EQ(value->NameID(), c.Type);
    EXPECT_EQ(value->NodeType(), cADLDefined);
    EXPECT_EQ(value->ChildCount(), 2) << c.Type;
  }
  // The quantity of the upper bound is its attribute's own constraint.
  const auto* upper =
      dynamic_cast<const TQuantityMatch*>(TreeItem(*archetype, 0, {0, 0, 0})->Matches());
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->TypeName(), "C_DV_QUANTITY");

  // Names with blanks after commas, nested ones, and the leaf the converter names an element by.
  const std::string text = Published(
      "(adl_version=1.4)", kLanguage, kDescription,
      "\tCLUSTER[at0000] matches {\n\t\titems matches {\n"
      "\t\t\tELEMENT[at0001] matches {\n\t\t\t\tvalue matches {\n"
      "\t\t\t\t\tDV_INTERVAL<DV_COUNT> matches {*}\n\t\t\t\t}\n\t\t\t}\n"
      "\t\t\tHASH<STRING, DV_INTERVAL<DV_QUANTITY>> matches {*}\n\t\t}\n\t}");
  TRef<IArchetype> generic = ParseADL(text, "Autodetect");
  // The second object under items. Its name holds a comma, a blank and two closing brackets in a
  // row; it has to come back as one name with the blank still in it.
  EXPECT_EQ(Node(*generic, {0, 1})->NameID(), "HASH<STRING, DV_INTERVAL<DV_QUANTITY>>");
  std::string written;
  EXPECT_EQ(PublishedRoundTripError(text, &written), "");
  EXPECT_NE(written.find("HASH<STRING, DV_INTERVAL<DV_QUANTITY>> matches {*}"), std::string::npos)
      << written;
}

// A slot's include assertions become one expression of alternatives in the document, as do its
// excludes: the document holds one of each, and a slot allows what any assertion matches.
TEST_F(ADL14Convert, SeveralAssertionsOfASlotAreAlternativesInTheDocument) {
  // The converter takes the fixture's text directly; the assertions below look at the saved
  // document, not at the model.
  const std::string document =
      NewOpenEHRToXML()
          ->ConvertString(ReadText(FixtureFolder() / "27_cluster_open_slots.adl"), "slots.xml")
          ->SaveToString();
  // The slashes around each pattern are dropped and the patterns joined by "|" in their order in
  // the slot: /A/ and /B/ become A|B. The backslashes stay, so a dot still stands for itself.
  EXPECT_NE(document.find("<includeRegex>openEHR-EHR-CLUSTER\\.device(-[a-zA-Z0-9_]+)*\\.v1|"
                          "openEHR-EHR-CLUSTER\\.anatomical_location\\.v1</includeRegex>"),
            std::string::npos)
      << document;
  EXPECT_NE(document.find("<excludeRegex>openEHR-EHR-CLUSTER\\.device_old\\.v1|"
                          "openEHR-EHR-CLUSTER\\.retired\\.v[0-9]+</excludeRegex>"),
            std::string::npos)
      << document;
}

// The converter names an element by its leaf's type, generic names included.
TEST_F(ADL14Convert, GenericTypeNamesReachTheProgramsArchetypeDocument) {
  const std::string text = Published(
      "(adl_version=1.4)", kLanguage, kDescription,
      "\tCLUSTER[at0000] matches {\n\t\titems matches {\n"
      "\t\t\tELEMENT[at0001] matches {\n\t\t\t\tvalue matches {\n"
      "\t\t\t\t\tDV_INTERVAL<DV_COUNT> matches {*}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}");
  const std::string document = NewOpenEHRToXML()->ConvertString(text, "generic.xml")->SaveToString();
  // The type name goes into an XML attribute, where its angle brackets have to be written as
  // entities. Loading the document turns them back, and saving it again has to give the same text.
  EXPECT_NE(document.find("openEHR=\"DV_INTERVAL&lt;DV_COUNT&gt;\""), std::string::npos) << document;
  TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
  again->LoadFromString(document, "generic.xml");
  EXPECT_EQ(again->SaveToString(), document);
}

TEST(ADL14Parse, DurationDateAndTimeConstraintsKeepTheirPublishedForms) {
  TRef<IArchetype> archetype = ParseADL(
      ReadText(FixtureFolder() / "25_observation_duration_constraints.adl"), "Autodetect");
  const struct {
    int Item;
    TcADLMatchType Type;
    const char* Text;
  } cases[] = {
      {0, mtDuration, "PTHM/|PT0M..PT12H|"},
      {1, mtDuration, "|>=PT0S|"},
      {2, mtDuration, "|<P1Y|"},
      {3, mtDuration, "|PT0S..<P200Y|"},
      {4, mtDuration, "PYMWD/|>P0D..P30D|"},
      {5, mtDate, "|2000-01-01..2030-12-31|"},
      {6, mtDateTime, "|>=08:00:00|"},
      {7, mtDateTime, "|2000-01-01T00:00:00..<2030-01-01T00:00:00|"},
  };
  // The kind follows the values between the bars. A date alone is mtDate, while a time of day
  // shares mtDateTime with full date-times. A pattern may stand before an interval, as in
  // "PTHM/|PT0M..PT12H|", and the two stay one match with one text.
  for (const auto& c : cases) {
    const TMatch* match = ValueConstraint(*archetype, c.Item);
    ASSERT_NE(match, nullptr) << c.Text;
    EXPECT_EQ(match->MatchType(), c.Type) << c.Text;
    EXPECT_EQ(match->asString(), c.Text);
  }
  // Bounds that are no interval, and kinds that do not agree, are refused with their line.
  const struct {
    std::string Constraint;
    std::string Message;
  } refused[] = {
      {"value matches {|<PT0S..PT1H|}", "syntax error Line:26"},
      {"value matches {|2000-01-01..08:00:00|}",
       "Line 26: an interval of |2000-01-01..08:00:00| mixes dates, times and date-times"},
      {"value matches {|2000-02-30|}",
       "'2000-02-30' is not a valid date: line 26, in the definition section"},
  };
  for (const auto& c : refused) {
    const std::string refusal =
        RefusalOf("\tOBSERVATION[at0000] matches {\n\t\t" + c.Constraint + "\n\t}");
    // Only the start is compared, since the syntax errors go on with a column and a token.
    EXPECT_EQ(refusal.rfind(c.Message, 0), 0u) << refusal;
  }
}

// Negative bounds, intervals open above and date and time patterns narrowed by an interval:
// each keeps the kind of its match and the text it was written in.
TEST(ADL14Parse, NegativeOpenAndNarrowedConstraintsKeepTheirPublishedForms) {
  const struct {
    const char* Fixture;
    int Item;
    TcADLMatchType Type;
    const char* Text;
  } cases[] = {
      {"32_observation_negative_durations.adl", 0, mtDuration, "|>-P1Y|"},
      {"32_observation_negative_durations.adl", 1, mtDuration, "|-P1D..P1D|"},
      {"32_observation_negative_durations.adl", 2, mtDuration, "|<=-PT12H|"},
      {"32_observation_negative_durations.adl", 3, mtDuration, "|-P1W..<PT0S|"},
      {"32_observation_negative_durations.adl", 4, mtDuration, "PD/|>=-P30D|"},
      {"35_observation_date_pattern_ranges.adl", 0, mtDate, "yyyy-mm-dd/|1900-01-01..2099-12-31|"},
      {"35_observation_date_pattern_ranges.adl", 1, mtDate, "yyyy-\?\?-\?\?/|>=1900-01-01|"},
      {"35_observation_date_pattern_ranges.adl", 2, mtDateTime, "hh:mm:ss/|08:00:00..<18:00:00|"},
      {"35_observation_date_pattern_ranges.adl", 3, mtDateTime,
       "yyyy-mm-ddThh:mm:ss/|2000-01-01T00:00:00..2030-12-31T23:59:59|"},
      {"36_observation_open_durations.adl", 0, mtDuration, "|PT0S..|"},
      {"36_observation_open_durations.adl", 1, mtDuration, "PTHM/|PT0S..|"},
      {"36_observation_open_durations.adl", 2, mtDuration, "|P1D..|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // The fixture is read anew for each case, so no case depends on what an earlier one did to the
    // archetype.
    TRef<IArchetype> archetype = ParseADL(ReadText(FixtureFolder() / c.Fixture), "Autodetect");
    // As before, the text is expected back with its sign, its open end and its pattern, so
    // "|PT0S..|" is not rewritten to the equal "|>=PT0S|".
    const TMatch* match = ValueConstraint(*archetype, c.Item);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->MatchType(), c.Type);
    EXPECT_EQ(match->asString(), c.Text);
  }
  // A pattern narrowed by values of another kind, and a sign anywhere but before the duration.
  const struct {
    std::string Constraint;
    std::string Message;
  } refused[] = {
      {"value matches {yyyy-mm-dd/|08:00:00..09:00:00|}",
       "Line 26: the pattern yyyy-mm-dd is narrowed by |08:00:00..09:00:00|, which holds other "
       "than dates"},
      {"value matches {hh:mm:ss/|2000-01-01T00:00:00..2000-01-02T00:00:00|}",
       "Line 26: the pattern hh:mm:ss is narrowed by |2000-01-01T00:00:00..2000-01-02T00:00:00|, "
       "which holds other than times"},
      {"value matches {yyyy-mm-ddThh:mm:ss/|>=2000-01-01|}",
       "Line 26: the pattern yyyy-mm-ddThh:mm:ss is narrowed by |>=2000-01-01|, which holds other "
       "than date-times"},
      {"value matches {|P-1Y|}", "syntax error Line:26"},
      {"value matches {|..PT0S|}", "syntax error Line:26"},
  };
  // The check on kinds is finer than MatchType: times and date-times are both mtDateTime, yet
  // hh:mm:ss narrowed by date-times is refused. An interval may be open above but not below, and a
  // sign stands before the P, so "-P1Y" reads where "P-1Y" does not.
  for (const auto& c : refused) {
    const std::string refusal =
        RefusalOf("\tOBSERVATION[at0000] matches {\n\t\t" + c.Constraint + "\n\t}");
    EXPECT_EQ(refusal.rfind(c.Message, 0), 0u) << refusal;
  }
}

// A slot with nothing between its braces allows any archetype, as "{*}" does; empty braces
// after anything but a slot say nothing and are refused.
TEST(ADL14Parse, ASlotWithEmptyBracesIsOpen) {
  TRef<IArchetype> archetype =
      ParseADL(ReadText(FixtureFolder() / "31_cluster_empty_slots.adl"), "Autodetect");
  TcADLStatement* items = Node(*archetype, {0});
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->ChildCount(), 4);
  // Starts at 1: the slots are the second to fourth objects under items.
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items->Items(i)->NodeType(), cADLAllow_Archetype);
    EXPECT_EQ(items->Items(i)->ChildCount(), 0);
    // An open slot still carries a match, of kind any, so code that walks slots can rely on
    // Matches and finds no children to visit.
    EXPECT_EQ(items->Items(i)->Matches()->MatchType(), mtAny);
    EXPECT_EQ(items->Items(i)->Matches()->asString(), "*");
  }
  EXPECT_EQ(RefusalOf("\tOBSERVATION[at0000] matches {\n\t\tdata matches {\n\t\t}\n\t}"),
            "Line 26: empty braces stand after a slot only; any other constraint says what it "
            "allows, \"{*}\" for anything");
}

TEST(ADL14Parse, QuantityBlocksAndOrdinalListsStandBesideTheOtherObjectsOfTheirAttribute) {
  // All four archetypes are held by references for the whole test, because the table below stores
  // plain pointers to them.
  TRef<IArchetype> mixed =
      ParseADL(ReadText(FixtureFolder() / "26_observation_mixed_quantity.adl"), "Autodetect");
  TRef<IArchetype> ordinals = ParseADL(
      ReadText(FixtureFolder() / "29_observation_ordinal_after_coded_text.adl"), "Autodetect");
  TRef<IArchetype> before = ParseADL(
      ReadText(FixtureFolder() / "33_observation_ordinals_before_objects.adl"), "Autodetect");
  TRef<IArchetype> two =
      ParseADL(ReadText(FixtureFolder() / "34_observation_two_quantities.adl"), "Autodetect");
  const struct {
    IArchetype* Archetype;
    int Item;
    std::vector<std::string> Objects;  // the attribute's objects, "" for an unnamed one
    int Unnamed;                       // which of them is unnamed
    TcADLMatchType Type;               // and the kind of its constraint
  } cases[] = {
      {mixed.get(), 0, {"", "DV_TEXT"}, 0, mtQuantity},
      {mixed.get(), 1, {"DV_COUNT", "DV_TEXT", ""}, 2, mtQuantity},
      {mixed.get(), 2, {"DV_TEXT", "", "DV_COUNT"}, 1, mtQuantity},
      {ordinals.get(), 0, {"DV_CODED_TEXT", ""}, 1, mtOrdinalChoice},
      {ordinals.get(), 1, {"DV_TEXT", "DV_CODED_TEXT", ""}, 2, mtOrdinalChoice},
      {before.get(), 0, {"", "DV_TEXT"}, 0, mtOrdinalChoice},
      {before.get(), 1, {"DV_TEXT", "", "DV_CODED_TEXT"}, 1, mtOrdinalChoice},
      {two.get(), 0, {"", ""}, 0, mtQuantity},
      {two.get(), 0, {"", ""}, 1, mtQuantity},
      {two.get(), 1, {"", "DV_TEXT", ""}, 0, mtQuantity},
      {two.get(), 1, {"", "DV_TEXT", ""}, 2, mtQuantity},
      {two.get(), 2, {"DV_TEXT", "", ""}, 1, mtQuantity},
      {two.get(), 2, {"DV_TEXT", "", ""}, 2, mtQuantity},
  };
  // Quantity blocks and ordinal lists are unnamed objects, hence the empty strings, and keep their
  // place among the named ones. An attribute with two blocks appears twice in the table, once for
  // each, since a row checks the kind of a single unnamed object.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Item);
    TcADLStatement* value = TreeItem(*c.Archetype, c.Item, {0});
    ASSERT_NE(value, nullptr);
    std::vector<std::string> objects;
    for (int i = 0; i < value->ChildCount(); ++i) objects.push_back(value->Items(i)->NameID());
    EXPECT_EQ(objects, c.Objects);
    // Stops before Items is called with an index that the attribute does not have.
    ASSERT_LT(c.Unnamed, value->ChildCount());
    EXPECT_EQ(value->Items(c.Unnamed)->Matches()->MatchType(), c.Type);
  }
  // The ordinal list after the coded text keeps only its own choices.
  const auto* choices = dynamic_cast<const TOrdinalChoice*>(
      TreeItem(*ordinals, 1, {0, 2})->Matches());
  ASSERT_NE(choices, nullptr);
  // The item holds three objects, and the list is the third. Had the list taken in what stands
  // before it, the text would hold more than these two choices.
  EXPECT_EQ(choices->asString(), "1|[local::at0009], 2|[local::at0010]");
  const auto* quantity = dynamic_cast<const TQuantityMatch*>(
      TreeItem(*mixed, 0, {0, 0})->Matches());
  ASSERT_NE(quantity, nullptr);
  // The object has no name of its own in the tree; the type is known from the match.
  EXPECT_EQ(quantity->TypeName(), "C_DV_QUANTITY");
  EXPECT_EQ(quantity->asdADL()->Count(), 2);
  // Each of two quantity blocks keeps its own property.
  for (int i = 0; i < 2; ++i) {
    const auto* block = dynamic_cast<const TQuantityMatch*>(TreeItem(*two, 0, {0, i})->Matches());
    ASSERT_NE(block, nullptr);
    // The property codes tell the blocks apart: 124 belongs to the first and 125 to the second, so
    // a parser that let the later block overwrite the earlier one, or merged them, fails here.
    EXPECT_NE(block->asString().find(i == 0 ? "openehr::124" : "openehr::125"), std::string::npos)
        << block->asString();
  }
}

TEST(ADL14Parse, OpenSlotsSeveralAssertionsAndUseNodeWithOccurrences) {
  TRef<IArchetype> archetype =
      ParseADL(ReadText(FixtureFolder() / "27_cluster_open_slots.adl"), "Autodetect");
  TcADLStatement* items = Node(*archetype, {0});
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->ChildCount(), 6);
  EXPECT_EQ(items->Items(0)->NodeType(), cADLAllow_Archetype);
  EXPECT_EQ(items->Items(0)->Matches()->asString(), "*");
  EXPECT_EQ(items->Items(1)->NodeType(), cADLAllow_Archetype);
  EXPECT_EQ(items->Items(1)->ChildCount(), 0);
  EXPECT_EQ(items->Items(1)->Occurrences()->RangeHigh(), 1);
  // The slot with two includes and two excludes; each assertion is a child of its own, so four
  // children are expected.
  TcADLStatement* chosen = items->Items(2);
  const struct {
    TcADLNodeType Type;
    bool Shares;
    const char* Pattern;
  } assertions[] = {
      {cADLInclude_Archetype, false, "/openEHR-EHR-CLUSTER\\.device(-[a-zA-Z0-9_]+)*\\.v1/"},
      {cADLInclude_Archetype, true, "/openEHR-EHR-CLUSTER\\.anatomical_location\\.v1/"},
      {cADLExclude_Archetype, false, "/openEHR-EHR-CLUSTER\\.device_old\\.v1/"},
      {cADLExclude_Archetype, true, "/openEHR-EHR-CLUSTER\\.retired\\.v[0-9]+/"},
  };
  ASSERT_EQ(chosen->ChildCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chosen->Items(i)->NodeType(), assertions[i].Type);
    // An assertion that follows another under the same keyword is marked as sharing it. The 1.4
    // writer needs the mark to write the keyword once; the kind of the node is still stored on
    // every assertion, so nothing has to look back at its neighbour to know whether it includes or
    // excludes.
    EXPECT_EQ(chosen->Items(i)->NodeName().SharesKeyword(), assertions[i].Shares);
    EXPECT_EQ(chosen->Items(i)->NameID(), "archetype_id/value");
    EXPECT_EQ(chosen->Items(i)->Matches()->asString(), assertions[i].Pattern);
  }
  TcADLStatement* again = items->Items(4);
  EXPECT_EQ(again->NodeType(), cADLUse_Node);
  // The occurrences belong to the reference, not to the node it points to, and ReadText gives the
  // range as it stood in the source.
  EXPECT_EQ(again->Occurrences()->RangeHigh(), 1);
  EXPECT_EQ(again->Occurrences()->ReadText(), "0..1");
  EXPECT_EQ(dynamic_cast<const TUseNodeMatch*>(again->Matches())->PublishedPath(),
            "/items[at0004]");
  // Written in the 1.2 form, each assertion names its keyword and each path ends in "/".
  again->Archetype()->SetVersion("1.2");
  const std::string written = WrittenADL(*archetype);
  EXPECT_NE(written.find("include archetype_id/value  cardinality matches {1..*} matches "
                         "{/openEHR-EHR-CLUSTER\\.anatomical_location\\.v1/}"),
            std::string::npos)
      << written;
  // The 1.2 form writes the path from the root, /[at0000]/items[at0004]/, where the model's
  // published path is the shorter /items[at0004].
  EXPECT_NE(written.find("use_node CLUSTER occurrences matches {0..1} /[at0000]/items[at0004]/;"),
            std::string::npos)
      << written;
  EXPECT_EQ(PublishedRoundTripError(written), "");
  // An assertion with no include or exclude before it in its slot is refused.
  for (const char* before : {"\t\t\tELEMENT[at0001] matches {*}\n",
                             "\t\t\tallow_archetype CLUSTER[at0001] matches {\n"
                             "\t\t\t\tinclude archetype_id/value matches {/a/}\n\t\t\t}\n"}) {
    const std::string definition = std::string("\tCLUSTER[at0000] matches {\n\t\titems matches {\n") +
                                   before + "\t\t\tarchetype_id/value matches {/.*/}\n\t\t}\n\t}";
    const std::string line = std::to_string(27 + std::count(before, before + std::strlen(before), '\n'));
    EXPECT_EQ(RefusalOf(definition), "Line " + line + ": the slot assertion \"archetype_id/value\" "
                                     "stands after no include or exclude of its own");
  }
}

TEST(ADL14Parse, AssumedValuesAreKeptAndWrittenBack) {
  TRef<IArchetype> archetype =
      ParseADL(ReadText(FixtureFolder() / "28_observation_assumed_values.adl"), "Autodetect");
  const struct {
    int Item;
    std::initializer_list<int> Path;  // below the item
    const char* Assumed;
  } cases[] = {
      {0, {0}, "0"},
      {1, {0, 0, 0}, "0"},
      {2, {0, 0, 0}, "\"sitting\""},
      {3, {0, 0, 0}, "|100.0|"},
      {3, {0, 0, 1}, "1.0"},
      {4, {0}, "[local::at0013]"},
      {5, {0, 0, 0}, "true"},
  };
  // Assumed values are kept as text in their own notation: a string with its quotes, an interval
  // with its bars, a code with its brackets. Item 3 appears twice because two attributes of the
  // same quantity each have one.
  for (const auto& c : cases) {
    TcADLStatement* node = TreeItem(*archetype, c.Item, c.Path);
    ASSERT_NE(node, nullptr) << c.Assumed;
    EXPECT_EQ(node->Matches()->AssumedValue(), c.Assumed);
  }
  // A code list's assumed code stands in its bracket, after a ";", and is none of its codes.
  const auto* coded =
      dynamic_cast<const TReferenceSectionMatch*>(TreeItem(*archetype, 6, {0, 0, 0})->Matches());
  ASSERT_NE(coded, nullptr);
  // The code after the ";" is held apart from the list, and the match text on the third line
  // leaves it out, so code that tests membership does not see an extra code.
  EXPECT_EQ(coded->ReferenceSection()->asString(), "local::at0013, at0014");
  EXPECT_EQ(coded->ReferenceSection()->AssumedCode(), "at0014");
  EXPECT_EQ(coded->asHL7Match(), "[local::at0013, at0014]");
  // The 1.2 form writes them too ...
  archetype->SetVersion("1.2");
  const std::string written = WrittenADL(*archetype);
  EXPECT_NE(written.find("{|0..20|; 0}"), std::string::npos) << written;
  EXPECT_NE(written.find("\"lying\"; \"sitting\"}"), std::string::npos) << written;
  // ... the code list's assumed code in a bracket of its own, which that form reads.
  EXPECT_NE(written.find("{[local::at0013, at0014]; [local::at0014]}"), std::string::npos)
      << written;
  TRef<IArchetype> twelve = ParseADL(written, "Autodetect");
  // After the 1.2 reading the assumed code comes back through AssumedValue with its terminology
  // and brackets, as that form wrote it.
  EXPECT_EQ(TreeItem(*twelve, 6, {0, 0, 0})->Matches()->AssumedValue(), "[local::at0014]");
  EXPECT_EQ(PublishedRoundTripError(written), "");
  // After an object there is no assumed value.
  EXPECT_EQ(RefusalOf("\tOBSERVATION[at0000] matches {\n\t\tdata matches {\n"
                      "\t\t\tC_DV_QUANTITY <\n\t\t\t\tproperty = <[openehr::124]>\n\t\t\t>; 0\n"
                      "\t\t}\n\t}"),
            "Line 29: the assumed value 0 follows no primitive or ordinal constraint; it stands "
            "after one only");
}

// The writer takes the form from the archetype being written, whatever was read last; a 1.2
// archetype is written as before.
TEST(ADL14Parse, EachArchetypeIsWrittenInTheFormOfItsOwnVersion) {
  const std::string text = ReadText(FixtureFolder() / "27_cluster_open_slots.adl");
  TRef<IArchetype> published = ParseADL(text, "Autodetect");
  std::string twelve = text;
  // "adl_version=1.4" is 15 characters long, and its replacement as well, so only the last digit
  // changes and both archetypes come from otherwise equal texts.
  twelve.replace(twelve.find("adl_version=1.4"), 15, "adl_version=1.2");
  TRef<IArchetype> other = ParseADL(twelve, "Autodetect");
  // The 1.2 text was the last one read when the 1.4 archetype is written. A form kept in shared
  // state by the parser would show up here as a 1.2 text.
  EXPECT_EQ(WithoutLayout(WrittenADL(*published)), WithoutLayout(text));
  const std::string otherWritten = WrittenADL(*other);
  // The 1.2 form spells out a cardinality on objects and the default occurrences, both of which
  // the 1.4 form leaves out.
  EXPECT_NE(otherWritten.find("CLUSTER[at0000] cardinality matches {1..*} matches"),
            std::string::npos)
      << otherWritten;
  EXPECT_NE(otherWritten.find("occurrences matches {*}"), std::string::npos) << otherWritten;
  EXPECT_TRUE(otherWritten.starts_with("archetype (adl_version=1.2;")) << otherWritten;
  // The language section follows the description in the 1.2 form, precedes it in 1.4.
  EXPECT_LT(otherWritten.find("\r\ndescription\r\n"), otherWritten.find("\r\nlanguage\r\n"));
  const std::string publishedWritten = WrittenADL(*published);
  EXPECT_GT(publishedWritten.find("\r\ndescription\r\n"), publishedWritten.find("\r\nlanguage\r\n"));
  // A statement added in code has no reading: what is no default is written in the keywords of
  // ADL 1.4.
  auto name = std::make_unique<TcADLNodeName>("ELEMENT", cADLDefined);
  name->SetReference("at0099");
  auto added = std::make_unique<TcADLStatement>(published.get(), std::move(name));
  added->AddOccurrences(std::make_unique<TRangeOccurrences>(published.get(), 0, 1));
  // One to unbounded is what the 1.2 form writes for an object by default. The expected 1.4 text
  // for this element ends straight after its occurrences, without a cardinality.
  added->AddCardinality(std::make_unique<TRangeOccurrences>(published.get(), 1, kADLUnbounded));
  auto attribute = std::make_unique<TcADLStatement>(
      published.get(), std::make_unique<TcADLNodeName>("other", cADLDefined));
  // On an attribute the occurrences range is written as "existence" in the 1.4 form, while the
  // same range on the element above keeps the word "occurrences".
  attribute->AddOccurrences(std::make_unique<TRangeOccurrences>(published.get(), 0, 1));
  attribute->AddCardinality(std::make_unique<TRangeOccurrences>(published.get(), 0, 3));
  // Ownership moves to the parent with each Add, so the element has to be complete before this
  // line; the local pointer is empty afterwards.
  attribute->Add(std::move(added));
  // The empty path gives the root object, so the new attribute becomes its last child.
  Node(*published, {})->Add(std::move(attribute));
  const std::string edited = WrittenADL(*published);
  EXPECT_NE(edited.find("other existence matches {0..1} cardinality matches {0..3} matches"),
            std::string::npos)
      << edited;
  EXPECT_NE(edited.find("ELEMENT[at0099] occurrences matches {0..1}\r\n"), std::string::npos)
      << edited;
  // The edited archetype has to read back too, which shows that nodes built in code need nothing
  // that only a parser would have set.
  EXPECT_EQ(PublishedRoundTripError(edited), "");
}

TEST(ADL14Parse, RefusalsSayWhatStandsWhereInWords) {
  const struct {
    std::string Definition;
    std::string Message;
  } cases[] = {
      // A real-valued ordinal is a later ADL's scale.
      {"\tOBSERVATION[at0000] matches {\n\t\tvalue matches {\n\t\t\t0.0|[local::at0038],\n"
       "\t\t\t1.5|[local::at0039]\n\t\t}\n\t}",
       "Line 27: the ordinal 0.0|[local::at0038] has a real value; ordinals of ADL 1.4 are whole "
       "numbers, a real-valued scale is not read"},
      {"\tOBSERVATION[at0000] matches {\n\t\tvalue matches {\n\t\t\t0|[local::at0037],\n"
       "\t\t\t1.5|[local::at0039]\n\t\t}\n\t}",
       "Line 28: the ordinal 1.5|[local::at0039] has a real value; ordinals of ADL 1.4 are whole "
       "numbers, a real-valued scale is not read"},
      {"\tOBSERVATION[at0000] matches {\n\t\tdata matches {\n\t\t\tHISTORY[at0001] mates {*}\n"
       "\t\t}\n\t}",
       // "mates" reads as an attribute of its own, which takes no braces.
       "syntax error Line:27 Col: 47 Token: {: line 27, in the definition section: \"{\" cannot "
       "stand here"},
      {"\tOBSERVATION[at0000] matches {\n\t\tdata occurrences matches {0..1} {*}\n\t}",
       "syntax error Line:26 Col: 49 Token: {: line 26, in the definition section: \"{\" cannot "
       "stand here"},
      {"\tOBSERVATION[at0000] matches {\n\t\tdata matches {|0..1|, |2..3|}\n\t}",
       "syntax error Line:26 Col: 37 Token: ,: line 26, in the definition section: \",\" cannot "
       "stand here"},
      {"\tOBSERVATION[at0000] matches {\n\t\tdata matches {*} occurrences\n\t}",
       "syntax error Line:26 Col: 44 Token: occurrences: line 26, in the definition section: the "
       "keyword \"occurrences\" cannot stand here"},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.Definition), c.Message);
  // Eleven nines do not fit a 32-bit integer. The number is refused by name and is neither wrapped
  // nor cut to the largest value.
  EXPECT_EQ(RefusalOf("\tOBSERVATION[at0000] matches {\n\t\tdata matches {|0..99999999999|}\n\t}"),
            "'99999999999' is not a valid integer value: line 26, in the definition section");
  // A text cut short says so.
  const std::string text = Published("(adl_version=1.4)", kLanguage, kDescription, kDefinition);
  EXPECT_EQ(RefusalOfText(text.substr(0, text.find("definition")) +
                          "definition\n\tOBSERVATION[at0000] matches {"),
            "syntax error Line:25 Col: 0 Token: : the text ends in the definition section before "
            "the archetype is complete (a closing brace or bracket is missing, or the file is cut "
            "short)");
}

}  // namespace
}  // namespace halyard::adl
