// The ADL factory driven by the events a parser gives, and the ontology manager.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archetype/adl/ADLFactory.h"
#include "archetype/adl/ADLOntology.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {
namespace {

// Turns the outcome of a call into one string, so that a table of cases can compare it. An
// Exception gives its what() text. A body that returns gives "no exception", which equals none of
// the expected messages, so an event that is wrongly accepted fails its case.
std::string MessageOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Exception& e) {
    return e.what();
  }
  return "no exception";
}

// SetUp gives the fixture's Factory a started archetype before each test. Tests that need an
// untouched factory, or one per case, declare their own local one instead.
class ADLFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override { Factory.NewArchetype("openEHR-EHR-OBSERVATION.test.v1"); }

  // Plays the whole event sequence of one text leaf. The name comes first because New_dADLLeaf
  // takes it from a stack and raises "No nodenames on stack" when there is none. The closing
  // Retrieve_dADLStatement places the leaf, so the helper leaves no statement of its own open.
  void Leaf(const char* name, const char* value) {
    Factory.New_dADLNodeName(name, "", dNodePlain);
    Factory.SetYacc_ADLDataType(adlString);
    Factory.SetYacc_Data_String(value);
    Factory.New_dADLLeaf();
    Factory.Retrieve_dADLStatement();
  }

  // One cADL statement with nothing but its name.
  void OpenStatement(const char* name, TcADLNodeType type = cADLDefined) {
    // The statement stays open when the helper returns. The caller fills it through
    // CurrentReferenceList, occurrences and match calls, then closes it with one
    // Retrieve_cADLStatement. Opening another statement before that nests it in this one.
    Factory.New_cADLParseObject();
    Factory.New_cADLNodeName(name, type);
    Factory.New_ReferenceList();
  }

  TADLFactory Factory;
};

TEST_F(ADLFactoryTest, dADLSequences) {
  // name a, name b, leaf, retrieve, retrieve: a node a holding a leaf b.
  Factory.New_dADLObject();
  // Two names are waiting when the leaf comes. The leaf takes the later one, b, and a becomes the
  // node around it, which is why the section ends up with a holding one item.
  Factory.New_dADLNodeName("a", "", dNodePlain);
  Factory.New_dADLNodeName("b", "", dNodePlain);
  Factory.SetYacc_ADLDataType(adlString);
  Factory.SetYacc_Data_String("v");
  Factory.New_dADLLeaf();
  // A pending leaf is placed inside the node on the stack, which stays there.
  Factory.Retrieve_dADLStatement();
  // The first retrieve has closed b only, so a is still the current statement. The second retrieve
  // closes a, and without it the leaf c below would not stand beside a as the second item of the
  // section.
  EXPECT_EQ(Factory.Current_dADLStatement()->Attribute_Id(), "a");
  Factory.Retrieve_dADLStatement();
  Leaf("c", "w");
  std::unique_ptr<TdADL> section = Factory.Retrieve_dADLObject();
  ASSERT_EQ(section->Count(), 2);
  TdADLStatement* a = section->Items(0);
  // No key was given with the name a, so nothing follows the colon in its hash value.
  EXPECT_EQ(a->HashValue(), "a:");
  ASSERT_EQ(a->Count(), 1);
  EXPECT_EQ(a->Items(0)->Value(), "v");
  EXPECT_EQ(section->Items(1)->Value(), "w");

  // Keyed entries of the 1.2 form take the attribute of the object they stand in.
  Factory.New_dADLObject();
  Factory.New_dADLNodeName("name", "", dNodePlain);
  // The key comes in with its quotes, as "de" stands in the text, but FindNode below looks it up
  // as plain de. The attribute is not passed here: the entry is found under name, taken from the
  // node around it.
  Factory.New_dADLNodeNameIndexed("\"de\"", dNodePlain);
  Factory.SetYacc_Data_String("Name");
  Factory.New_dADLLeaf();
  Factory.Retrieve_dADLStatement();
  // One retrieve closes the keyed leaf and this one closes name. Both are needed before the
  // section itself is retrieved.
  Factory.Retrieve_dADLStatement();
  // Assigning to section destroys the section it held before, so the pointer a from above must not
  // be used from here on.
  section = Factory.Retrieve_dADLObject();
  TdADLStatement* found = nullptr;
  ASSERT_TRUE(section->FindNode("name", "de", found));
  EXPECT_EQ(found->Value(), "Name");

  // A string-list leaf takes the scratch list; a reference-list leaf the top reference list.
  Factory.New_dADLObject();
  // These two entries are added before the name and do not reach the leaf: its value below is
  // "en", "de" without the dots. New_dADLNodeName therefore starts the scratch list afresh, and
  // list values have to be added after the name they belong to.
  Factory.Yacc_Add_String_To_List("en");
  Factory.Yacc_Add_String_To_List("...");
  Factory.New_dADLNodeName("languages", "", dNodePlain);
  Factory.Yacc_Add_String_To_List("en");
  Factory.Yacc_Add_String_To_List("de");
  Factory.SetYacc_ADLDataType(adlStringList);
  Factory.New_dADLLeaf();
  Factory.Retrieve_dADLStatement();
  // The list is pushed and filled first, because the leaf made for adlReferenceList takes
  // whichever reference list is on top at that moment.
  Factory.New_ReferenceList();
  Factory.CurrentReferenceList()->Add("at0001");
  Factory.New_dADLNodeName("codes", "", dNodePlain);
  Factory.SetYacc_ADLDataType(adlReferenceList);
  Factory.New_dADLLeaf();
  Factory.Retrieve_dADLStatement();
  section = Factory.Retrieve_dADLObject();
  EXPECT_EQ(section->Items(0)->Value(), "\"en\", \"de\"");
  EXPECT_EQ(section->Items(1)->ReferenceList()->asString(), "at0001");
  // The entries of the languages leaf have not stayed behind in the scratch list, where a later
  // list leaf could pick them up.
  EXPECT_TRUE(Factory.Yacc_StringList().empty());
}

TEST_F(ADLFactoryTest, cADLSequences) {
  Factory.New_cADLObject();
  OpenStatement("OBSERVATION");
  // The code must be added while the list of OBSERVATION is still on top, since the next
  // OpenStatement pushes a list of its own. It becomes the key by which FindNode("at0000") finds
  // the statement below.
  Factory.CurrentReferenceList()->Add("at0000");
  // New_cADLOccurrences serves both occurrences and cardinality, and this setting chooses which of
  // the two the next call fills. With cADLOccurences, the range 0 to 1 is read back from
  // Occurrences() as "0..1".
  Factory.SetcADLOccurencesExpected(cADLOccurences);
  Factory.New_cADLOccurrences(otRange, 0, 1);
  OpenStatement("DV_COUNT");
  // The bounds go into scratch fields first, because New_cADLMatchType receives just the type and
  // an empty text. Low 1 and high 10 give the match "|1..10|".
  Factory.SetYacc_Data_Integer_low(1);
  Factory.SetYacc_Data_Integer_High(10);
  Factory.New_cADLMatchType(mtIntegerRange, "");
  // Closes DV_COUNT while OBSERVATION is still open, which makes it the first item there. ITEM
  // follows as the second in the same way, and the last retrieve closes OBSERVATION as the single
  // root of the definition.
  Factory.Retrieve_cADLStatement();
  OpenStatement("ITEM");
  Factory.Retrieve_cADLStatement();
  Factory.Retrieve_cADLStatement();
  std::unique_ptr<TcADL> definition = Factory.Retrieve_cADLObject();
  ASSERT_EQ(definition->Count(), 1);
  TcADLStatement* observation = definition->FindNode("at0000");
  ASSERT_NE(observation, nullptr);
  EXPECT_EQ(observation->Occurrences()->asString(), "0..1");
  // No match event was sent for OBSERVATION itself, so it has the object match that a statement
  // gets by default.
  EXPECT_EQ(observation->Matches()->MatchType(), mtObject);
  ASSERT_EQ(observation->Count(), 2);
  EXPECT_EQ(observation->Items(0)->Matches()->asString(), "|1..10|");
  // A statement with nothing: fixed 1, cardinality 1..*, an object match.
  TcADLStatement* item = observation->FindNode("ITEM");
  // ITEM has an empty reference list, so it is looked up by its type name instead of by a code.
  ASSERT_NE(item, nullptr);
  // The default occurrences hold 1 but print as nothing, while the default cardinality does print,
  // as "1..*". A change to the defaults can thus show in the written text of one and not of the
  // other.
  EXPECT_EQ(item->Occurrences()->RangeLow(), 1);
  EXPECT_EQ(item->Occurrences()->asString(), "");
  EXPECT_EQ(item->Cardinality()->asString(), "1..*");
  EXPECT_EQ(item->Matches()->MatchType(), mtObject);
}

TEST_F(ADLFactoryTest, MatchesFromScratchValues) {
  // One match: prepare fills the scratch values, type and value go to New_cADLMatchType, and text
  // is what the finished match must print. Types that read scratch values have an empty value
  // here, while the regular expression and the boolean carry their content in value.
  struct Case {
    std::function<void(TADLFactory&)> prepare;
    TcADLMatchType type;
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {[](TADLFactory& f) {
         f.Yacc_Add_Integer_To_List(2);
         f.Yacc_Add_Integer_To_List(4);
       },
       mtIntegerList, "", "2, 4"},
      {[](TADLFactory& f) {
         f.SetYacc_Data_Extended_Low(0.5);
         f.SetYacc_Data_Extended_High(1.5);
       },
       mtExtendedrange, "", "|0.5..1.5|"},
      {[](TADLFactory& f) {
         f.Yacc_Add_Extended_To_List(0.25);
         // In a list the whole number 3 prints as "3.0". The comparator case below prints its 4
         // without a decimal part, so the two texts are not formatted alike.
         f.Yacc_Add_Extended_To_List(3);
       },
       mtExtendedList, "", "0.25, 3.0"},
      {[](TADLFactory& f) {
         // A comparison has a single operand, and it is read from the low field. The high field is
         // left unset.
         f.SetYacc_Comparator(compGE);
         f.SetYacc_Data_Extended_Low(4);
       },
       mtNumericalComparator, "", "|>= 4|"},
      {[](TADLFactory& f) { f.Yacc_Add_Ordinal_Choice(2, "local", "at0003"); }, mtOrdinalChoice,
       "", "2|[local::at0003]"},
      {[](TADLFactory& f) { f.Yacc_Add_String_To_List("x"); }, mtStringlist, "", "\"x\""},
      {[](TADLFactory&) {}, mtRegex, "a+", "/a+/"},
      {[](TADLFactory&) {}, mtBoolean, "TRUE, FALSE", "TRUE, FALSE"},
      {[](TADLFactory& f) { f.Add_cADLNodeReferenceItem("items", "at0001"); }, mtArchetype, "",
       "items[at0001]/"},
      {[](TADLFactory& f) {
         // A quantity match takes a complete dADL section. The leaf is closed but the section is
         // not retrieved, because New_cADLMatchType has to find it as the current one.
         f.New_dADLObject();
         f.New_dADLNodeName("units", "", dNodePlain);
         // No data type is set on this fresh factory, and the leaf still prints as the quoted text
         // "kg", so a text leaf is the starting assumption.
         f.SetYacc_Data_String("kg");
         f.New_dADLLeaf();
         f.Retrieve_dADLStatement();
       },
       mtQuantity, "", "C_QUANTITY <\r\nunits = <\"kg\">\r\n>\r\n"},
  };
  for (const Case& c : cases) {
    // A factory per case keeps the scratch values of one match from reaching the next.
    TADLFactory factory;
    factory.NewArchetype("id");
    factory.New_cADLObject();
    // The same three calls as OpenStatement, which works on the fixture's Factory and so cannot be
    // used for this local one.
    factory.New_cADLParseObject();
    factory.New_cADLNodeName("T", cADLDefined);
    factory.New_ReferenceList();
    // The preparation has to run between opening the statement and the match event, which consumes
    // what it has set.
    c.prepare(factory);
    factory.New_cADLMatchType(c.type, c.value);
    factory.Retrieve_cADLStatement();
    std::unique_ptr<TcADL> definition = factory.Retrieve_cADLObject();
    TMatch* match = definition->Items(0)->Matches();
    EXPECT_EQ(match->MatchType(), c.type);
    EXPECT_EQ(match->asString(), c.text);
  }
  // The ordinal choice is one entry carrying its ordinal.
  TADLFactory factory;
  factory.Yacc_Add_Ordinal_Choice(2, "local", "at0003");
  ASSERT_EQ(factory.Yacc_StringList().size(), 1u);
  // The terminology and code are stored as one "name=value" entry, with the ordinal 2 at the same
  // index of the parallel object list. The match above joins them again as "2|[local::at0003]".
  EXPECT_EQ(factory.Yacc_StringList()[0], "local=at0003");
  EXPECT_EQ(factory.Yacc_StringListObjects()[0], 2);
}

TEST_F(ADLFactoryTest, RefusedEvents) {
  // Each case sends events to an empty factory until one raises. The earlier events in a case set
  // up the state that the last ones violate.
  struct Case {
    const char* name;
    std::function<void(TADLFactory&)> events;
    const char* message;
  };
  const Case cases[] = {
      {"occurrences twice",
       [](TADLFactory& f) {
         f.New_cADLParseObject();
         f.SetcADLOccurencesExpected(cADLOccurences);
         // The first call fills the occurrences. The second is refused even though its range
         // differs, so a repeated clause raises and does not overwrite.
         f.New_cADLOccurrences(otFixed, 1, 1);
         f.New_cADLOccurrences(otRange, 0, 5);
       },
       "Occurrences is not nil"},
      {"cardinality twice",
       [](TADLFactory& f) {
         f.New_cADLParseObject();
         // The cardinality slot is guarded in the same way and raises the same text, so the
         // message alone does not tell which of the two was repeated.
         f.SetcADLOccurencesExpected(cADLCardinality);
         f.New_cADLOccurrences(otFixed, 1, 1);
         f.New_cADLOccurrences(otRange, 0, 5);
       },
       "Occurrences is not nil"},
      {"time match",
       [](TADLFactory& f) {
         f.New_cADLParseObject();
         f.New_cADLMatchType(mtTime, "");
       },
       "Unhandled Match type"},
      {"node type",
       [](TADLFactory& f) { f.New_dADLNodeName("a", "", static_cast<TdADLNodeType>(7)); },
       "Unknown TdADLNodeType"},
      {"indexed node type",
       [](TADLFactory& f) {
         f.New_dADLNodeName("a", "", dNodePlain);
         // dNodeIdentifier is a named enumerator, yet it is refused for an indexed name. The plain
         // name a is sent first so that the key has an attribute to stand under and the node type
         // is what fails.
         f.New_dADLNodeNameIndexed("k", dNodeIdentifier);
       },
       "Unknown TdADLNodeType"},
      {"occurrences type",
       [](TADLFactory& f) {
         f.New_cADLParseObject();
         f.New_cADLOccurrences(static_cast<TcADLOccurrenceType>(5), 1, 1);
       },
       "Unknown Occurrences type"},
      {"data type",
       [](TADLFactory& f) {
         f.New_dADLObject();
         f.New_dADLNodeName("a", "", dNodePlain);
         f.SetYacc_ADLDataType(static_cast<TdADLDataType>(20));
         f.New_dADLLeaf();
         f.Retrieve_dADLStatement();
       },
       "Unknown dADL datatype"},
      {"current statement", [](TADLFactory& f) { f.Current_dADLStatement(); },
       "No statements on stack"},
      {"reference leak",
       [](TADLFactory& f) {
         // A second node reference arrives before anything has used the first. It raises so that
         // the pending one is not silently lost.
         f.New_cADLParseObject();
         f.New_cADLNodeReference("a", "x");
         f.New_cADLNodeReference("b", "y");
       },
       "cADLNode reference leak"},
      {"leaf without name", [](TADLFactory& f) { f.New_dADLLeaf(); }, "No nodenames on stack"},
      {"reference lists", [](TADLFactory& f) { f.RetrieveReferenceList(); },
       "Reference List stack is empty"},
      {"statement", [](TADLFactory& f) { f.Retrieve_dADLStatement(); },
       "Attempting to retrieve dADL statement that does not exist on stack"},
      {"section", [](TADLFactory& f) { f.Retrieve_dADLObject(); }, "Current dADLObject is nil"},
      {"definition", [](TADLFactory& f) { f.Retrieve_cADLObject(); }, "Assertion failure"},
      {"second definition",
       [](TADLFactory& f) {
         f.New_cADLObject();
         f.New_cADLObject();
       },
       "Assertion failure"},
      {"use node without path",
       [](TADLFactory& f) {
         // mtUseNode needs a node reference sent beforehand, as Add_cADLNodeReferenceItem does for
         // the mtArchetype match in the test above. Here there is none.
         f.New_cADLParseObject();
         f.New_cADLMatchType(mtUseNode, "");
       },
       "Passed in TcADLNodeReference is nil"},
      {"archetype", [](TADLFactory& f) { f.RetrieveBuiltArchetype(); }, "Assertion failure"},
  };
  for (const Case& c : cases) {
    // Whatever a refused event leaves on the stacks goes with its factory.
    TADLFactory factory;
    // The case name is printed on failure, because several cases share a message such as
    // "Assertion failure".
    EXPECT_EQ(MessageOf([&] { c.events(factory); }), c.message) << c.name;
  }
}

TEST_F(ADLFactoryTest, VersionReachesTheArchetypeAndItsWriters) {
  Factory.SetADL_Version("1.1");
  Factory.SetYacc_Data_String("s");
  Factory.Yacc_Add_String_To_List("x");
  Factory.Yacc_Add_Integer_To_List(3);
  Factory.SetYacc_Comparator(compLT);
  // One call puts back the version, the text, the string list and the comparator, whose resting
  // value is compEQUALS and prints as "=".
  Factory.ClearVariables();
  EXPECT_EQ(Factory.ADL_Version(), "");
  EXPECT_EQ(Factory.Yacc_Data_String(), "");
  EXPECT_TRUE(Factory.Yacc_StringList().empty());
  EXPECT_EQ(Factory.Yacc_Comparator(), compEQUALS);
  EXPECT_EQ(Factory.ComparatorToStr(), "=");
  // The integer list is checked to exist after clearing, since callers reach it through a pointer.
  // Its content is not compared here.
  ASSERT_NE(Factory.Yacc_IntegerList(), nullptr);

  TADLFactory parse;
  parse.SetADL_Version("1.1");
  parse.NewArchetype("a.v1");
  parse.New_dADLObject();
  // Both leaves have the attribute name with different keys, en and de. The 1.1 text expected
  // below writes them as one name block with two keyed entries.
  parse.New_dADLNodeName("name", "en", dNodePlain);
  parse.SetYacc_Data_String("x");
  parse.New_dADLLeaf();
  parse.Retrieve_dADLStatement();
  parse.New_dADLNodeName("name", "de", dNodePlain);
  parse.SetYacc_Data_String("y");
  parse.New_dADLLeaf();
  parse.Retrieve_dADLStatement();
  // The section leaves the factory as a unique_ptr and is handed to the archetype, which must
  // happen before RetrieveBuiltArchetype gives the archetype away.
  parse.CurrentArchetype()->SetDescription(parse.Retrieve_dADLObject());
  TRef<IArchetype> archetype = parse.RetrieveBuiltArchetype();
  EXPECT_EQ(archetype->Version(), "1.1");
  // The archetype writes in its own dialect whatever later parses set.
  TADLFactory later;
  later.SetADL_Version("1.4");
  EXPECT_EQ(archetype->asString(),
            "archetype\r\n  a.v1\r\ndescription\r\n  name =\r\n  <\r\n    [\"en\"] = <\"x\">\r\n"
            "    [\"de\"] = <\"y\">\r\n  >\r\n");
}

TEST(ADLOntologyTest, TermListsIntoAnOntology) {
  TRef<IArchetype> archetype = MakeRef<TEHRArchetype>("id.v1");
  TOntologyManager* manager = archetype->OntologyManager();
  auto terms = MakeRef<TTermList>();
  // A definition has a language, its text and a description. A binding has the terminology in the
  // first place and "[terminology::code]" as its text, from which TermCode returns the code part,
  // such as 75367002.
  terms->AddItem("en", "Blood pressure", "the pressure", ttDefinition);
  terms->AddItem("SNOMED-CT", "[SNOMED-CT::75367002]", "", ttBinding);
  terms->AddItem("LN", "[LN::55284-4]", "", ttBinding);
  // The ontology starts empty, so the list gets the first code, at0000. All its items, in
  // whichever section they land, are filed under that one code.
  EXPECT_EQ(manager->AddTerms(*terms), "at0000");
  EXPECT_TRUE(manager->HeadersBuilt());
  EXPECT_EQ(manager->TermDisplayString("at0000", "en"), "Blood pressure");
  EXPECT_EQ(manager->TermDescription("at0000", "en"), "the pressure");
  EXPECT_EQ(manager->TermCode("at0000", "SNOMED-CT"), "75367002");
  EXPECT_EQ(manager->TermCode("at0000", "LN"), "55284-4");
  // An empty code and one that was never given out both yield an empty text and raise nothing.
  EXPECT_EQ(manager->TermCode("", "LN"), "");
  EXPECT_EQ(manager->TermDisplayString("at0009", "en"), "");

  // Again: found (the text ignoring case, the bindings exactly), nothing added.
  TdADL* ontology = archetype->Ontology();
  const int sections = ontology->Count();
  // Changes the list in place, so that the second call differs from the first in letter case
  // alone.
  terms->GetItems(0)->TermValue = "BLOOD PRESSURE";
  EXPECT_EQ(manager->AddTerms(*terms), "at0000");
  EXPECT_EQ(ontology->Count(), sections);
  EXPECT_EQ(manager->FindTopLevelStatement("term_definitions", "en")->Count(), 1);
  EXPECT_EQ(manager->FindTopLevelStatement("term_binding", "LN")->Count(), 1);

  auto second = MakeRef<TTermList>();
  // Neither text is known yet, so the list counts as a new term and gets the next number. Its two
  // languages share at0001.
  second->AddItem("en", "Pulse", "", ttDefinition);
  second->AddItem("de", "Puls", "", ttDefinition);
  EXPECT_EQ(manager->AddTerms(*second), "at0001");
  EXPECT_EQ(manager->TermDisplayString("at0001", "de"), "Puls");

  manager->UpdateHeaders();
  TdADLStatement* languages = nullptr;
  ASSERT_TRUE(ontology->FindNode("languages_available", "", languages));
  // The language list is written as an open one, ending in dots, while the terminology list is
  // closed. Both keep the order in which their entries were first added.
  EXPECT_EQ(languages->Value(), "\"en\", \"de\", ...");
  TdADLStatement* terminologies = nullptr;
  ASSERT_TRUE(ontology->FindNode("terminologies_available", "", terminologies));
  EXPECT_EQ(terminologies->Value(), "\"SNOMED-CT\", \"LN\"");
  EXPECT_EQ(manager->Bindings(), (std::vector<std::string>{"SNOMED-CT", "LN"}));

  std::string code;
  // Here each term comes as "section(language)=text". Pulse already stands under at0001 in en, yet
  // the result is at0002: this call gives out a new code where AddTerms would have returned the
  // existing one.
  manager->AddTerm({"constraint_definitions(en)=any unit", "term_definitions(en)=Pulse"}, code);
  EXPECT_EQ(code, "at0002");
  // TermDisplayString gives nothing for ac0000, also after a constraint text has been added.
  EXPECT_EQ(manager->TermDisplayString("ac0000", "en"), "");
  EXPECT_THROW(TOntologyManager(nullptr, nullptr), EAssertionFailed);
}

TEST(ADLOntologyTest, ValuesWhereLevelsBelongArePassedOver) {
  TRef<IArchetype> archetype = MakeRef<TEHRArchetype>("id.v1");
  auto ontology = std::make_unique<TdADL>(nullptr);
  // A plain value stands where term_definitions should hold languages. In the group below, LN is
  // likewise a value where a level of codes should be.
  ontology->Add(TdADLLeaf::CreateStringNode(nullptr, "term_definitions", "", "odd", adlString));
  auto group = std::make_unique<TdADLNode>(
      nullptr, std::make_unique<TdADLNodeName>("term_binding", "", dNodePlain));
  group->Add(TdADLLeaf::CreateStringNode(nullptr, "term_binding", "LN", "odd", adlString));
  ontology->Add(std::move(group));
  archetype->SetOntology(std::move(ontology));
  auto terms = MakeRef<TTermList>();
  terms->AddItem("en", "Pulse", "", ttDefinition);
  terms->AddItem("LN", "[LN::8867-4]", "", ttBinding);
  TOntologyManager* manager = archetype->OntologyManager();
  EXPECT_EQ(manager->AddTerms(*terms), "at0000");
  // The second call must find what the first one added beside the odd values. If the search
  // stopped at them, it would give out at0001 and the counts below would be 2.
  EXPECT_EQ(manager->AddTerms(*terms), "at0000");
  EXPECT_EQ(manager->FindTopLevelStatement("term_definitions", "en")->Count(), 1);
  EXPECT_EQ(manager->FindTopLevelStatement("term_binding", "LN")->Count(), 1);
  EXPECT_EQ(manager->TermDisplayString("at0000", "en"), "Pulse");
  EXPECT_EQ(manager->TermCode("at0000", "LN"), "8867-4");
}

}  // namespace
}  // namespace halyard::adl
