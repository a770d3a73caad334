/*
 * Exercises the archetype collection through its public calls: loading from XML files, strings,
 * streams and JSON, saving back, looking archetypes up, editing the list and cloning. Most tests
 * start from a two-archetype fixture or a short XML or JSON text, pass it through a load or a
 * save, and compare the outcome, often by the text from SaveToString. Loading adds to what a
 * collection already holds, so the reading side of a round trip is a new collection, while some
 * tests load twice into one to show the adding. Failing calls are expected to throw and leave the
 * earlier content in place.
 */
#include "archetype/ArchetypeCollection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/ArchetypeOntology.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// Shared helpers for the tests below: a freshly loaded fixture and a round trip through JSON text.
class ArchetypeCollectionTest : public ArchetypeTest {
 protected:
  // Loads a new collection on every call, so a test may change its document without touching
  // another. The counts and identifiers expected below depend on the content of this file.
  TRef<IArchetypeCollection> Fixture() {
    TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
    doc->LoadFromFile(ArchetypeFixture("two_archetypes.xml"));
    return doc;
  }
  // Turns the JSON into text and parses it again, so the outcome rests only on what the text
  // carries and not on the live JSON objects. Returns the XML of the reloaded collection, which
  // the caller can compare with the XML of the source. The third argument of LoadFromJSON becomes
  // the file name, also when nothing is read from disk.
  static std::string ThroughJSON(IArchetypeCollection& doc, TArchetypeJSONFormat format) {
    TRef<IJSONText> json = TJSONText::Create();
    doc.SaveToJSON(json, format);
    const std::string text = json->GetasText();
    TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
    back->LoadFromJSON(TJSONText::CreateFromString(text), format, "back.json");
    EXPECT_EQ(back->GetFilename(), "back.json");
    return back->SaveToString();
  }
};

// Takes values from several depths of the model, such as concept, description, submission and used
// archetypes, so a reader that drops a nested part fails here even when the count is right.
TEST_F(ArchetypeCollectionTest, TheHandMadeDocumentReadsWhole) {
  TRef<IArchetypeCollection> doc = Fixture();
  ASSERT_EQ(doc->count(), 2);
  EXPECT_EQ(doc->GetFilename(), ArchetypeFixture("two_archetypes.xml"));
  TArchetype* bp = doc->GetArchetype(0);
  EXPECT_EQ(bp->ArchetypeID(), "openEHR-EHR-OBSERVATION.blood_pressure.v1");
  EXPECT_EQ(bp->Text(), "Blood pressure");
  EXPECT_TRUE(bp->Published());
  EXPECT_EQ(bp->Description().Version(), 3);
  EXPECT_EQ(bp->Description().Status(), TArchetypeStatus::asProduction);
  EXPECT_EQ(bp->Description().Submission().UniversalID(), "1.2.36.1");
  // Descriptions are picked by language, so this must give the German text.
  EXPECT_EQ(bp->Description().ArchetypeDescription("de").Purpose(), "Blutdruck erfassen");
  EXPECT_EQ(bp->Description().Keywords().Count(), 3);
  EXPECT_EQ(bp->Description().UniversalServiceID().NameofAlternateCodingSystem, "L");
  EXPECT_EQ(bp->UsesArchetypes().UsedArchetypes()[0], "openEHR-EHR-CLUSTER.device.v1");
  EXPECT_EQ(doc->GetArchetype(1)->Description().Status(), TArchetypeStatus::asDraft);
  EXPECT_EQ(doc->GetArchetype(1)->Useage(), "QD");
}

// Neither JSON form may lose or reorder anything: the XML after the round trip has to equal the
// XML before it, character for character.
TEST_F(ArchetypeCollectionTest, BothJSONFormsGiveTheSameXMLBack) {
  TRef<IArchetypeCollection> doc = Fixture();
  const std::string xml = doc->SaveToString();
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test: 0
  // means the text starts so, npos that it does not.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>\n<qda:qdArchetypes xmlns:qda=\"", 0), 0u) << xml;
  EXPECT_NE(xml.find(std::string("xmlns:qda=\"") + kArchetypeNamespace + "\" xmlns:xsi=\"" +
                     kXMLSchemaInstanceNamespace + "\""),
            std::string::npos);
  for (TArchetypeJSONFormat format :
       {TArchetypeJSONFormat::json_archetype, TArchetypeJSONFormat::json_glif}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string back = ThroughJSON(*doc, format);
    EXPECT_EQ(back, xml);
    TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
    // Loading the returned XML into a new collection must give the same hash, although the first
    // document came from a file and this one from a string.
    again->LoadFromString(back, "");
    EXPECT_EQ(again->FileHash(), doc->FileHash());
  }
  // The hash is 32 lower-case hex digits; npos from find_first_not_of means that no other
  // character occurs.
  EXPECT_EQ(doc->FileHash().size(), 32u);
  EXPECT_EQ(doc->FileHash().find_first_not_of("0123456789abcdef"), std::string::npos);
}

// Fixes where things sit in each form. The first wraps every archetype in an object with an
// "archetype" member inside the "archetypes" array; the second holds the archetypes directly in an
// "archetype" array, with the namespace declaration as a member of the root.
TEST_F(ArchetypeCollectionTest, TheJSONFormsHaveTheirShapes) {
  TRef<IArchetypeCollection> doc = Fixture();
  TRef<IJSONText> own = TJSONText::Create();
  doc->SaveToJSON(own, TArchetypeJSONFormat::json_archetype);
  EXPECT_EQ(own->GetStringAt(".archetypes[0].archetype.concept.identifier"),
            "openEHR-EHR-OBSERVATION.blood_pressure.v1");
  EXPECT_EQ(own->GetStringAt(".archetypes[1].archetype.ontology.termBindings.termBinding[0].terminology"),
            "LN");
  TRef<IJSONText> glif = TJSONText::Create();
  doc->SaveToJSON(glif, TArchetypeJSONFormat::json_glif);
  EXPECT_EQ(glif->GetStringAt(".xmlns:xsi"), kXMLSchemaInstanceNamespace);
  EXPECT_EQ(glif->GetStringAt(".archetype[1].useage"), "QD");
  // Attributes the model writes are all text: no Boolean or number members.
  EXPECT_EQ(glif->GetStringAt(".archetype[0].published"), "true");
}

TEST_F(ArchetypeCollectionTest, FilesAreWrittenWholeAndReadBack) {
  ScopedFolder folder("archetype");
  TRef<IArchetypeCollection> doc = Fixture();
  // Saving also changes the file name of the collection to the path written.
  doc->SaveToFile(folder.File("saved.xml"));
  EXPECT_EQ(doc->GetFilename(), folder.File("saved.xml"));
  // Binary mode keeps line ends as they are on disk, so the bytes can be compared with the string
  // exactly.
  std::ifstream in(folder.File("saved.xml"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), doc->SaveToString());
  TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
  back->LoadFromFile(folder.File("saved.xml"));
  EXPECT_EQ(back->SaveToString(), doc->SaveToString());
  // A load that cannot find its file throws and leaves the two archetypes read before, as the next
  // count shows.
  EXPECT_THROW(back->LoadFromFile(folder.File("missing.xml")), Exception);
  EXPECT_EQ(back->count(), 2);
}

TEST_F(ArchetypeCollectionTest, StreamsReadFromTheirPosition) {
  TRef<IArchetypeCollection> doc = Fixture();
  // The prefix "ignored" is 7 characters long, so position 7 is the first character of the XML. A
  // reader that went back to the start of the stream would meet the prefix instead.
  TStringStream stream("ignored" + doc->SaveToString());
  stream.SetPosition(7);
  TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
  // A stream has no file name, so loading from one must replace this name with an empty one.
  back->SetFilename("before");
  back->LoadFromStream(stream);
  EXPECT_EQ(back->GetFilename(), "");
  EXPECT_EQ(back->SaveToString(), doc->SaveToString());
}

// Values are ordered as they are written: blanks around a code do not move its row.
TEST_F(ArchetypeCollectionTest, JSONValuesWithBlanksSortAsWritten) {
  // The blanks are chosen to change the order if they counted: " en" sorts before "de" and " b"
  // before "a", but trimmed, "de" comes before "en" and "a" before "b".
  const std::string json =
      "{\"archetypes\":[{\"archetype\":{\"ontology\":{\"termDefinitions\":{\"termDefinition\":"
      "[{\"language\":\" en\",\"definitions\":[{\"localCode\":\" b\",\"text\":\"B\"},"
      "{\"localCode\":\"a\",\"text\":\"A\"}]},{\"language\":\"de\",\"definitions\":"
      "[{\"localCode\":\"c\",\"text\":\"C\"}]}]}}}}]}";
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  doc->LoadFromJSON(TJSONText::CreateFromString(json), TArchetypeJSONFormat::json_archetype, "");
  TRef<IJSONText> first = TJSONText::Create();
  doc->SaveToJSON(first, TArchetypeJSONFormat::json_archetype);
  TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
  // A second load and save must change nothing. If the first save had sorted by untrimmed values
  // but written trimmed ones, the second would order the rows differently.
  again->LoadFromJSON(first, TArchetypeJSONFormat::json_archetype, "");
  TRef<IJSONText> second = TJSONText::Create();
  again->SaveToJSON(second, TArchetypeJSONFormat::json_archetype);
  EXPECT_EQ(second->GetasText(), first->GetasText());
  // Index 1 is the English group, now after "de", and its first row is "a", although the input
  // listed " b" first.
  EXPECT_EQ(first->GetStringAt(".archetypes[0].archetype.ontology.termDefinitions.termDefinition[1]"
                               ".definitions[0].localCode"),
            "a");
}

// XML cannot carry NUL and the writer leaves it out, so the readers leave it out as well: the
// rows sort the same after a write and a read.
TEST_F(ArchetypeCollectionTest, NULCharactersAreNotReadFromXML) {
  using namespace std::string_literals;
  // The s suffix makes a std::string that keeps its length; a plain literal would end at the first
  // NUL.
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><concept><identifier>i\0d</identifier></concept><ontology>"
      "<termDefinitions><termDefinition language=\"en\">"
      "<item localCode=\"at0000\"><text>A</text></item>"
      "<item localCode=\"a\0\0v\"><text>B</text></item>"
      "</termDefinition></termDefinitions></ontology></archetype>"s);
  ASSERT_EQ(doc->count(), 1);
  EXPECT_EQ(doc->GetArchetype(0)->ArchetypeID(), "id");
  const std::string first = doc->SaveToString();
  // The code "a\0\0v" is read as "av" and so sorts after "at0000". With the NULs kept it would
  // come first, as NUL is less than 't'.
  EXPECT_NE(first.find("localCode=\"at0000\"><text>A</text><description /><provenance />"
                       "<qualityControl /></item><item localCode=\"av\">"),
            std::string::npos)
      << first;
  TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
  again->LoadFromString(first, "");
  EXPECT_EQ(again->SaveToString(), first);
}

TEST_F(ArchetypeCollectionTest, LookUpByIdentifier) {
  // Element names are matched with case, so "Archetype" and "other" are skipped and two archetypes
  // remain. Their identifiers differ only in case, which is allowed.
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><concept><identifier>a.one</identifier></concept></archetype>"
      "<Archetype><concept><identifier>a.hidden</identifier></concept></Archetype>"
      "<archetype><concept><identifier>A.ONE</identifier><text>second</text></concept></archetype>"
      "<other/>");
  ASSERT_EQ(doc->count(), 2);
  // Identifiers are compared without case and the first match wins, so "A.One" gives 0 rather than
  // 1. The prefix "a.on" and the empty string find nothing, which is -1 by index and null by name.
  struct Case {
    const char* id;
    int index;
  } cases[] = {{"a.one", 0}, {"A.One", 0}, {"a.hidden", -1}, {"", -1}, {"a.on", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(doc->ArchetypeIndex(std::string(c.id)), c.index);
    EXPECT_EQ(doc->ArchetypeByName(c.id), c.index < 0 ? nullptr : doc->GetArchetype(c.index));
  }
  // Add stores its argument as the lookup key only: the archetype is found under "X" while its own
  // identifier is still empty.
  TArchetype* added = doc->Add("x");
  EXPECT_EQ(doc->ArchetypeByName("X"), added);
  EXPECT_EQ(added->ArchetypeID(), "");
  EXPECT_EQ(added->DisplayString(), "New Archetype");
  EXPECT_EQ(doc->ArchetypeIndex(added), 2);
  // The key stays what it was when the archetype was added.
  added->SetArchetypeID("renamed");
  EXPECT_EQ(doc->ArchetypeByName("renamed"), nullptr);
}

TEST_F(ArchetypeCollectionTest, AddInsertAndDelete) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  // Builds an archetype that belongs to this document but is not in its list yet; the unique_ptr
  // then passes ownership to the add or insert call.
  auto make = [&doc](const char* id) {
    auto archetype = std::make_unique<TArchetype>(doc.get());
    archetype->SetArchetypeID(id);
    return archetype;
  };
  doc->AddArchetype(make("  b  "));
  doc->InsertArchetype(0, make("a"));
  // An index equal to the count, here 2, is allowed and appends. The order is now a, b, c, and the
  // blanks around "b" do not hinder the lookup.
  doc->InsertArchetype(2, make("c"));
  ASSERT_EQ(doc->count(), 3);
  EXPECT_EQ(doc->ArchetypeIndex(std::string("b")), 1);
  EXPECT_THROW(doc->InsertArchetype(5, make("d")), EListError);
  TRef<IArchetypeCollection> other = TArchetypeCollection::Create();
  // An archetype held by another collection cannot be deleted through this one; the call throws
  // instead of doing nothing.
  TArchetype* foreign = other->Add("f");
  EXPECT_THROW(doc->DeleteArchetype(foreign), EListError);
  EXPECT_THROW(doc->GetArchetype(3), EListError);
  EXPECT_THROW(doc->ArchetypeAsString(-1), EListError);
  EXPECT_THROW(doc->DeleteArchetype(3), EListError);
  // Removes "b" by pointer, which leaves a and c; index 0 then removes "a", so "c" is the one
  // left.
  doc->DeleteArchetype(doc->GetArchetype(1));
  doc->DeleteArchetype(0);
  ASSERT_EQ(doc->count(), 1);
  EXPECT_EQ(doc->GetArchetype(0)->ArchetypeID(), "c");
  doc->SetFilename("kept.xml");
  doc->SetFollowLinks(true);
  // Clearing drops the archetypes but keeps the file name and the follow-links setting.
  doc->clear();
  EXPECT_EQ(doc->count(), 0);
  EXPECT_EQ(doc->GetFilename(), "kept.xml");
  EXPECT_TRUE(doc->GetFollowLinks());
}

TEST_F(ArchetypeCollectionTest, OneArchetypeAsAWholeDocument) {
  TRef<IArchetypeCollection> doc = Fixture();
  // The text for a single archetype is a full document with header and root element, so it can be
  // loaded on its own.
  const std::string text = doc->ArchetypeAsString(1);
  TRef<IArchetypeCollection> alone = TArchetypeCollection::Create();
  alone->LoadFromString(text, "");
  ASSERT_EQ(alone->count(), 1);
  EXPECT_EQ(alone->GetArchetype(0)->ArchetypeID(), "QD-LAB-PANEL.lipids.v2");
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<qda:qdArchetypes xmlns:qda=", 0), 0u);
}

TEST_F(ArchetypeCollectionTest, EmptyDocuments) {
  TRef<IArchetypeCollection> doc = FromArchetypes("<notAnArchetype/>");
  EXPECT_EQ(doc->count(), 0);
  EXPECT_EQ(doc->SaveToString(), std::string("<?xml version=\"1.0\"?>\n<qda:qdArchetypes xmlns:qda=\"") +
                                     kArchetypeNamespace + "\" xmlns:xsi=\"" +
                                     kXMLSchemaInstanceNamespace + "\" />");
  // A JSON text without "archetypes", or elements without "archetype", holds none.
  doc->LoadFromJSON(TJSONText::CreateFromString("{\"archetypes\":[{},{\"x\":1}]}"),
                    TArchetypeJSONFormat::json_archetype, "");
  // The same collection takes all these loads. As loading adds, the final count of 0 covers the
  // earlier JSON text too.
  doc->LoadFromJSON(TJSONText::CreateFromString("{}"), TArchetypeJSONFormat::json_archetype, "");
  EXPECT_EQ(doc->count(), 0);
}

TEST_F(ArchetypeCollectionTest, LoadingAppends) {
  TRef<IArchetypeCollection> doc = Fixture();
  doc->LoadFromFile(ArchetypeFixture("two_archetypes.xml"));
  ASSERT_EQ(doc->count(), 4);
  // The second load brings duplicates at positions 2 and 3; the lookup still gives the first one,
  // at 1.
  EXPECT_EQ(doc->ArchetypeIndex(std::string("QD-LAB-PANEL.lipids.v2")), 1);
}

TEST_F(ArchetypeCollectionTest, BrokenInputPassesTheModelsErrorAndKeepsWhatWasRead) {
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><concept><identifier>kept</identifier></concept></archetype>");
  // Neither text adds an archetype: the XML ends with open elements, and the JSON root is an array
  // where an object is needed.
  EXPECT_THROW(doc->LoadFromString("<qda:qdArchetypes><archetype>", ""), EXMLParseError);
  EXPECT_THROW(doc->LoadFromJSON(TJSONText::CreateFromString("[1]"),
                                 TArchetypeJSONFormat::json_archetype, ""),
               EJSONError);
  ASSERT_EQ(doc->count(), 1);
  // The second archetype fails on an author without "email": it stays with what was read, and
  // the third is not read.
  const std::string json =
      "{\"archetypes\":["
      "{\"archetype\":{\"concept\":{\"identifier\":\"first\"}}},"
      "{\"archetype\":{\"concept\":{\"identifier\":\"second\"},"
      "\"description\":{\"author\":[{\"name\":\"Ann\"}]}}},"
      "{\"archetype\":{\"concept\":{\"identifier\":\"third\"}}}]}";
  try {
    doc->LoadFromJSON(TJSONText::CreateFromString(json), TArchetypeJSONFormat::json_archetype, "");
    FAIL() << "no error";
  } catch (const EJSONError& e) {
    EXPECT_EQ(e.Message(), "Object member \"email\" not found.");
  }
  // "kept" is at 0, "first" at 1 and "second" at 2. The half-read archetype is also found by name,
  // as its identifier was read before the author failed.
  ASSERT_EQ(doc->count(), 3);
  EXPECT_EQ(doc->GetArchetype(2)->ArchetypeID(), "second");
  EXPECT_EQ(doc->ArchetypeByName("second"), doc->GetArchetype(2));
}

TEST_F(ArchetypeCollectionTest, ClonesAreReadOnlyCopies) {
  TRef<IArchetypeCollection> doc = Fixture();
  doc->SetFilename("origin.xml");
  // A null list selects every archetype. The copy is marked read-only while the source stays
  // editable, and the file name is not carried over.
  TRef<IArchetypeCollection> all = doc->Clone(nullptr);
  ASSERT_EQ(all->count(), 2);
  EXPECT_EQ(all->GetFilename(), "");
  EXPECT_FALSE(all->GetFollowLinks());
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(all->GetArchetype(i)->ReadOnly());
    EXPECT_FALSE(doc->GetArchetype(i)->ReadOnly());
  }
  EXPECT_EQ(all->SaveToString(), doc->SaveToString());
  TStringList selected;
  selected.Add("qd-lab-panel.LIPIDS.v2");
  TRef<IArchetypeCollection> some = doc->Clone(&selected);
  ASSERT_EQ(some->count(), 1);
  EXPECT_EQ(some->GetArchetype(0)->ArchetypeID(), "QD-LAB-PANEL.lipids.v2");
  // An empty list is not the same as null: it selects nothing. Identifiers in a list are matched
  // without case, as the selection above shows.
  TStringList none;
  EXPECT_EQ(doc->Clone(&none)->count(), 0);
  // A copy placed at a position of another document.
  TArchetype* placed = doc->GetArchetype(1)->Clone(*all, 0);
  EXPECT_EQ(all->GetArchetype(0), placed);
  EXPECT_TRUE(placed->ReadOnly());
}

}  // namespace
}  // namespace halyard
