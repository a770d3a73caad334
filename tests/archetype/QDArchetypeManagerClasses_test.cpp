// The repository's archetype list and items: the index XML under both roots and the JSON index,
// the item made from a document, the sort behind the titles, look-ups by identifier, the version
// comparison and the summary made from an item.
#include <gtest/gtest.h>

#include "ArchetypeTestSupport.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/ArchetypeSmallItems.h"
#include "archetype/QDArchetypeInfo.h"
#include "archetype/QDArchetypeManagerClasses.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "json/JSONText.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Puts a comma before each identifier but the first, so the order and number of items show in one
// string and an empty list gives empty text.
std::string QDListIDs(IQDArchetypeList& list) {
  std::string text;
  for (std::int32_t index = 0; index < list.GetCount(); ++index)
    text += (index ? "," : "") + list.GetItems(index)->GetArchetypeID();
  return text;
}

std::string QDJoinLines(const TStringList& lines) {
  std::string text;
  for (int index = 0; index < lines.Count(); ++index) text += (index ? "," : "") + lines[index];
  return text;
}

// The code text goes into the item's coded service identifier, which is what reading the titles
// sorts by. Title, purpose and keywords stay as a new item has them.
TRef<IQDArchetypeItem> QDItem(const std::string& id, const std::string& version,
                              const std::string& revision, const std::string& codeText = {}) {
  TRef<IQDArchetypeItem> item = MakeRef<TQDArchetypeItem>();
  item->SetArchetypeID(id);
  item->SetVersion(version);
  item->SetRevision(revision);
  item->GetUniversalServiceID()->SetText(codeText);
  return item;
}

class QDArchetypeListTest : public ArchetypeTest {};

// One index document with what loading it has to add. Empty IDs mean that the load adds no item.
struct TQDIndexXMLCase {
  const char* Name;
  const char* XML;
  const char* IDs;       // the items' identifiers in order
  const char* Keywords;  // of the first item
};

TEST_F(QDArchetypeListTest, ReadsTheIndexXMLUnderEitherRoot) {
  // The first two cases give the item both attributes, with "no" in the one to be ignored, so
  // reading the wrong one shows at once. The tag of the element inside fileItem differs between
  // them and does not matter.
  const TQDIndexXMLCase cases[] = {
      {"the search list takes archetypeID",
       "<ArchetypeSearchList><fileItem filename=\"bp.xml\"><a archetypeID=\"A.bp.v1\" id=\"no\""
       " title=\"BP\" version=\"2\" revision=\"5\" purpose=\"P\"><keyword>bp</keyword>"
       "<other>x</other><keyword>pressure</keyword></a></fileItem></ArchetypeSearchList>",
       "A.bp.v1", "bp,pressure"},
      {"any other root takes id",
       "<TEMPLATEList><fileItem><t id=\"T.one\" archetypeID=\"no\"/>"
       "</fileItem><fileItem><t id=\"T.two\"/></fileItem></TEMPLATEList>",
       "T.one,T.two", ""},
      {"a fileItem without an element and other children add nothing",
       "<TEMPLATEList><fileItem filename=\"x\"/><note id=\"N\"/><fileItem><t id=\"T.k\"/>"
       "</fileItem></TEMPLATEList>",
       "T.k", ""},
      {"an empty source adds nothing", "", "", ""},
  };
  for (const TQDIndexXMLCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TQDArchetypeList list;
    // An item is already present, so a loader that cleared the list would fail. Loaded items
    // therefore start at index 1.
    list.Add(QDItem("kept", "1", "0"));
    list.LoadFromXML(test.XML);
    // The comma is added only when items are expected: the first case gives "kept,A.bp.v1" and the
    // empty source just "kept".
    EXPECT_EQ(QDListIDs(list), std::string("kept") + (*test.IDs ? "," : "") + test.IDs)
        << "the loader appends";
    // The empty source leaves the list with one item, and then there is no item 1 to ask for.
    if (list.GetCount() > 1) {
      EXPECT_EQ(QDJoinLines(list.GetItems(1)->GetKeywords()), test.Keywords);
    }
  }

  TQDArchetypeList list;
  list.LoadFromXML(cases[0].XML);
  TRef<IQDArchetypeItem> item = list.GetItems(0);
  // The file name is an attribute of the fileItem, while the values below come from the element
  // inside it.
  EXPECT_EQ(item->GetFilename(), "bp.xml");
  EXPECT_EQ(item->GetTitle(), "BP");
  EXPECT_EQ(item->GetVersion(), "2");
  EXPECT_EQ(item->GetRevision(), "5");
  EXPECT_EQ(item->GetPurpose(), "P");
  EXPECT_EQ(item->GetContent(), "");

  TQDArchetypeList bare;
  // An element without attributes still makes an item; only a fileItem with no element inside is
  // passed over.
  bare.LoadFromXML("<L><fileItem><t/></fileItem></L>");
  ASSERT_EQ(bare.GetCount(), 1);
  EXPECT_EQ(bare.GetItems(0)->GetArchetypeID() + bare.GetItems(0)->GetTitle() +
                bare.GetItems(0)->GetVersion() + bare.GetItems(0)->GetFilename(),
            "")
      << "missing attributes read empty";
}

TEST_F(QDArchetypeListTest, ReadsTheJSONIndex) {
  TRef<IJSONText> json = TJSONText::CreateFromString(
      R"({"data":[{"attributes":{"name":"A.one.v1","version":"3","revision":"1"}},)"
      R"({"attributes":{"name":"A.two.v1"}},{"other":1}]})");
  TQDArchetypeList list;
  list.LoadFromJSON(json);
  // The third entry has no "attributes" member and still counts as an item, with an empty
  // identifier.
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetItems(0)->GetArchetypeID(), "A.one.v1");
  EXPECT_EQ(list.GetItems(0)->GetVersion(), "3");
  EXPECT_EQ(list.GetItems(0)->GetRevision(), "1");
  EXPECT_EQ(list.GetItems(1)->GetVersion() + list.GetItems(1)->GetRevision(), "")
      << "absent members read empty";
  EXPECT_EQ(list.GetItems(2)->GetArchetypeID(), "");
}

// The code texts sort by character value: "Alpha" (A is 65), "Zeta" (Z is 90), "alpha" (a is 97).
// A sort that ignored case would put B.b ahead of C.c.
TEST_F(QDArchetypeListTest, TitlesSortTheListByServiceCodeText) {
  TQDArchetypeList list;
  list.Add(QDItem("C.c", "1", "0", "Zeta"));
  list.Add(QDItem("A.a", "2", "5", "Alpha"));
  list.Add(QDItem("B.b", "3", "1", "alpha"));
  // Read before the titles, while the list is still in the order of the Add calls.
  EXPECT_EQ(QDJoinLines(list.GetContainedArchetypes()), "C.c,A.a,B.b");
  EXPECT_EQ(QDJoinLines(list.GetTitles()), "A.a (v2.5),C.c (v1.0),B.b (v3.1)")
      << "ordinal, case-sensitive order of the code texts";
  EXPECT_EQ(QDListIDs(list), "A.a,C.c,B.b") << "reading the titles reorders the list";
  // C.c was added at index 0 and stands at 1 after the sort, so an index kept from before
  // GetTitles may point to another item.
  EXPECT_EQ(list.IndexByID("C.C"), 1);
  EXPECT_EQ(QDJoinLines(list.GetContainedArchetypes()), "A.a,C.c,B.b") << "rebuilt on every read";
}

TEST_F(QDArchetypeListTest, LooksItemsUpByIdentifier) {
  TQDArchetypeList list;
  TRef<IQDArchetypeItem> first = QDItem("openEHR-EHR-OBSERVATION.bp.v1", "1", "0");
  list.Add(first);
  // Differs from the first identifier only in case. The list takes both, so a look-up without
  // regard to case has two candidates.
  list.Add(QDItem("OPENEHR-EHR-observation.BP.v1", "2", "0"));
  EXPECT_EQ(list.IndexByID("openehr-ehr-observation.bp.V1"), 0) << "the first of two";
  EXPECT_EQ(list.ItemByID("OPENEHR-EHR-OBSERVATION.BP.V1").get(), first.get());
  // The whole identifier has to match; one that lacks the ".v1" ending is not found.
  EXPECT_EQ(list.IndexByID("openEHR-EHR-OBSERVATION.bp"), -1);
  EXPECT_EQ(list.ItemByID("missing").get(), nullptr);
  // With two items, 2 is the first index past the end. GetItems and Delete raise on a bad index,
  // whereas IndexByID gives -1 and ItemByID null for an unknown identifier.
  ExpectRaisesPrefix<EListError>([&] { list.GetItems(2); }, "List index out of bounds");
  ExpectRaisesPrefix<EListError>([&] { list.Delete(-1); }, "List index out of bounds");
  list.Delete(0);
  EXPECT_EQ(list.GetCount(), 1);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(QDArchetypeListTest, ComparesVersionsThenRevisions) {
  struct TNewerCase {
    const char* Version;
    const char* Revision;
    const char* OtherVersion;
    const char* OtherRevision;
    bool Newer;
  };
  // The revision counts only between equal versions: 3.0 is newer than 2.9. Parts compare as
  // numbers, so 10.0 is newer than 9.99, although "10" sorts before "9" as text. Equal pairs are
  // not newer.
  const TNewerCase cases[] = {
      {"2", "0", "3", "5", false},  {"2", "5", "2", "4", true}, {"2", "4", "2", "4", false},
      {"10", "0", "9", "99", true}, {"3", "0", "2", "9", true},
  };
  for (const TNewerCase& test : cases) {
    SCOPED_TRACE(std::string(test.Version) + "." + test.Revision + " vs " + test.OtherVersion +
                 "." + test.OtherRevision);
    EXPECT_EQ(QDItem("a", test.Version, test.Revision)
                  ->IsNewerThan(QDItem("a", test.OtherVersion, test.OtherRevision)),
              test.Newer);
  }
  // Equal versions make the revisions decide, and "x" then raises instead of counting as 0. The
  // second call fails on its empty version.
  ExpectRaisesPrefix<EConvertError>(
      [] { QDItem("a", "2", "x")->IsNewerThan(QDItem("a", "2", "1")); }, "'x' is not a valid");
  ExpectRaisesPrefix<EConvertError>(
      [] { QDItem("a", "", "0")->IsNewerThan(QDItem("a", "2", "1")); }, "'' is not a valid");
}

TEST_F(QDArchetypeListTest, DescribesADocumentsFirstArchetype) {
  TRef<IArchetypeCollection> document = TArchetypeCollection::Create();
  TArchetype* archetype = document->Add("A.bp.v1");
  archetype->SetArchetypeID("A.bp.v1");
  // The description holds the version as a number and the revision as text; the item gives both
  // back as text.
  archetype->Description().SetVersion(4);
  archetype->Description().SetRevision("7");
  archetype->Description().Keywords().Add("bp");
  archetype->Description().Keywords().Add("adult");
  archetype->Description().EnglishDescription().SetPurpose("To record");
  archetype->Description().UniversalServiceID().Identifier = "BP";
  archetype->Description().UniversalServiceID().Text = "Blood pressure";
  // A second archetype in the same document, to show that the list gets one item for the document
  // and not one for each archetype.
  document->Add("A.other.v1")->SetArchetypeID("A.other.v1");

  TQDArchetypeList list;
  list.LoadFromCollection(document);
  ASSERT_EQ(list.GetCount(), 1);
  TRef<IQDArchetypeItem> item = list.GetItems(0);
  EXPECT_EQ(item->GetArchetypeID(), "A.bp.v1");
  EXPECT_EQ(item->GetContent_Type(), "TEMPLATE");
  EXPECT_EQ(item->GetVersion(), "4");
  EXPECT_EQ(item->GetRevision(), "7");
  // The title is the archetype's identifier, even though the service code has the readable text
  // "Blood pressure".
  EXPECT_EQ(item->GetTitle(), "A.bp.v1");
  EXPECT_EQ(item->GetPurpose(), "To record");
  EXPECT_EQ(QDJoinLines(item->GetKeywords()), "bp,adult");
  EXPECT_EQ(item->GetUniversalServiceID()->GetIdentifier(), "BP");
  EXPECT_EQ(item->GetUniversalServiceID()->GetText(), "Blood pressure");
  EXPECT_EQ(item->GetContent(), document->SaveToString()) << "the whole document";
  EXPECT_EQ(QDJoinLines(list.GetTitles()), "A.bp.v1 (v4.7)");
}

TEST_F(QDArchetypeListTest, SummarisesAnItem) {
  // The code text is left empty here, so that the fallback to the title is used. The revision "r1"
  // is deliberately not a number.
  TRef<IQDArchetypeItem> item = QDItem("A.bp.v1", "3", "r1");
  item->SetTitle("Blood pressure");
  item->SetPurpose("To record");
  item->GetKeywords().Add("bp");
  TRef<IQDArchetypeInfo> info = CreateArchetypeInfoFromItem(item);
  EXPECT_EQ(info->ArchetypeID(), "A.bp.v1");
  EXPECT_EQ(info->Version(), 3);
  EXPECT_EQ(info->Revision(), 0) << "a revision that is no integer reads 0";
  EXPECT_EQ(info->Purpose(), "To record");
  ASSERT_NE(info->Keywords(), nullptr);
  EXPECT_EQ(QDJoinLines(*info->Keywords()), "bp");
  // Added after the summary was made, so a summary that shared the item's keyword list would now
  // count two.
  item->GetKeywords().Add("later");
  EXPECT_EQ(info->Keywords()->Count(), 1) << "the keywords are copied";
  EXPECT_EQ(info->UniversalServiceID().get(), item->GetUniversalServiceID().get())
      << "the coded value is shared";
  // Because the coded value is shared, filling in the summary's empty text changes the item as
  // well: making a summary is not a pure read.
  EXPECT_EQ(item->GetUniversalServiceID()->GetText(), "Blood pressure")
      << "an empty code text takes the item's title";

  TRef<IQDArchetypeItem> coded = QDItem("A.x.v1", "1", "2", "Kept");
  coded->SetTitle("Title");
  // A code text that is already set wins over the title.
  EXPECT_EQ(CreateArchetypeInfoFromItem(coded)->UniversalServiceID()->GetText(), "Kept");
  // The version is stricter than the revision: "v2" raises, while the revision "r1" above was read
  // as 0.
  ExpectRaisesPrefix<EConvertError>([] { CreateArchetypeInfoFromItem(QDItem("a", "v2", "1")); },
                                    "'v2' is not a valid");
}

}  // namespace
}  // namespace halyard
