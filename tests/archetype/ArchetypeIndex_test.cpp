// The archetype search index read from its XML form, and the report-archetype list.
#include "archetype/ArchetypeIndex.h"

#include <gtest/gtest.h>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace {

// Three archetypes load from this text, numbered 0 to 2 across both fileItem elements; the one
// under the other element and the element named ignored are passed over. The four keyword elements
// give three keywords, because Blood and blood differ only in letter case, and Heart loses its
// surrounding spaces.
constexpr const char* kTwoFileIndex =
    "<AnyRoot>"
    "<fileItem filename=\"bp.xml\">"
    "<archetype archetypeID=\"obs.Blood_Pressure.v1\" version=\"2\" revision=\"1\" purpose=\"BP\">"
    "<keyword>blood pressure</keyword><note>ignored</note><keyword> Heart </keyword></archetype>"
    "</fileItem>"
    "<other><archetype archetypeID=\"skipped\"/></other>"
    "<fileItem filename=\"pair.xml\">"
    "<archetype archetypeID=\"obs.glucose.v1\" version=\"x\">"
    "<keyword>Blood</keyword></archetype>"
    "<archetype><keyword>blood</keyword></archetype>"
    "<ignored archetypeID=\"nope\"/>"
    "</fileItem></AnyRoot>";

// The document is a local that dies on return, so whatever the tests read afterwards has to live
// in the index itself.
TRef<TQDIndexList> IndexOf(const std::string& xml) {
  RegisterXML();
  TXMLDoc doc;
  doc.ReadFromString(xml);
  TRef<TQDIndexList> index = MakeRef<TQDIndexList>();
  index->LoadFromXML(doc);
  return index;
}

TEST(ArchetypeIndexTest, ReadsFileItemsInDocumentOrderWithTheirFilesAndKeywords) {
  TRef<TQDIndexList> index = IndexOf(kTwoFileIndex);
  ASSERT_EQ(index->Count(), 3);
  // The second row shows that a version of "x" and a missing revision both read as 0. The third
  // shows that an archetype without attributes is still kept, with an empty identifier and the
  // name of its file.
  struct Row {
    const char* id;
    const char* file;
    int version, revision;
    const char* purpose;
  } rows[] = {{"obs.Blood_Pressure.v1", "bp.xml", 2, 1, "BP"},
              {"obs.glucose.v1", "pair.xml", 0, 0, ""},
              {"", "pair.xml", 0, 0, ""}};
  for (int i = 0; i < 3; ++i) {
    TRef<IQDArchetypeInfo> info = index->GetArchetypeInfo(i);
    EXPECT_EQ(info->ArchetypeID(), rows[i].id);
    EXPECT_EQ(info->ContainingFile(), rows[i].file);
    EXPECT_EQ(info->Version(), rows[i].version);
    EXPECT_EQ(info->Revision(), rows[i].revision);
    EXPECT_EQ(info->Purpose(), rows[i].purpose);
    // Null even though the source has keywords: they are reached through the index's keyword
    // entries, not through the archetype's info.
    EXPECT_EQ(info->Keywords(), nullptr);
    ASSERT_NE(info->UniversalServiceID(), nullptr);
  }
  EXPECT_EQ(index->KeywordCount(), 3);
  // Keyword 0 is BLOOD, which stands ahead of BLOOD PRESSURE although it was loaded later.
  // InfoIndex is the number that GetArchetypeInfo takes, so the second entry leads to the
  // archetype without an identifier.
  const TQDKeywordEntries& blood = index->GetMatchingEntriesAtIndex(0);
  ASSERT_EQ(blood.Count(), 2);
  EXPECT_EQ(blood.GetItem(1).Filename(), "pair.xml");
  EXPECT_EQ(blood.GetItem(1).InfoIndex(), 2);
  EXPECT_THROW(index->GetMatchingEntriesAtIndex(3), EListError);
  EXPECT_THROW(index->GetArchetypeInfo(3), EListError);
  EXPECT_THROW(blood.GetItem(2), EListError);

  TStringList all;
  index->AllArchetypes(all);
  // The trailing comma is the third archetype's empty identifier, listed like the others.
  EXPECT_EQ(all.CommaText(), "obs.Blood_Pressure.v1,obs.glucose.v1,");
  TStringList ids, files;
  ids.Add("obs.glucose.v1");
  ids.Add("");
  index->FilesForArchetypeIDs(ids, files);
  EXPECT_EQ(files.CommaText(), "pair.xml") << "two archetypes of one file list it once";

  // Loading again appends.
  TXMLDoc doc;
  doc.ReadFromString(kTwoFileIndex);
  index->LoadFromXML(doc);
  EXPECT_EQ(index->Count(), 6);
}

TEST(ArchetypeIndexTest, SearchesKeywordsByPrefixAndIdentifiersBySubstring) {
  TRef<TQDIndexList> index = IndexOf(kTwoFileIndex);
  // Keyword hits come first, in keyword order: "blo" finds BLOOD (1, 2) and then BLOOD PRESSURE
  // (0). No keyword begins with "pressure", so 0 is found through its identifier and no term is
  // reported. Empty text gives every archetype in load order, again without terms.
  struct Case {
    const char* text;
    std::vector<int> matches;
    const char* terms;
  } cases[] = {
      {"blo", {1, 2, 0}, "BLOOD,\"BLOOD PRESSURE\""},
      {"pressure", {0}, ""},
      {"heart", {0}, "HEART"},
      {"GLUC", {1}, ""},
      {"", {0, 1, 2}, ""},
      {"zzz", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int> matches;
    TStringList terms;
    EXPECT_EQ(index->Search(c.text, matches, terms), static_cast<int>(c.matches.size()));
    EXPECT_EQ(matches, c.matches);
    EXPECT_EQ(terms.CommaText(), c.terms);
  }
  // An archetype found by keyword and by identifier is listed once; earlier entries count.
  std::vector<int> matches{7};
  TStringList terms;
  // The result is the length of the whole list, not the number of new hits: the 7 already there
  // plus 1, 2 and 0 make 4. For the same reason the empty index below returns 1.
  EXPECT_EQ(index->Search("blood", matches, terms), 4);
  EXPECT_EQ(matches, (std::vector<int>{7, 1, 2, 0}));

  TRef<TQDIndexList> empty = IndexOf("<ArchetypeSearchList/>");
  std::vector<int> none{5};
  EXPECT_EQ(empty->Search("x", none, terms), 1);
}

// Only the service text, identifier, purpose and version numbers vary, since those are what titles
// and sorting depend on.
TRef<IQDArchetypeInfo> ReportItem(const std::string& id, const std::string& purpose,
                                  const std::string& serviceText, int version, int revision) {
  return TRef<IQDArchetypeInfo>(MakeRef<TQDArchetypeInfo>(
      id, "", nullptr, purpose, version, revision,
      TRef<IHL7CE>(MakeRef<TDefaultCE>("", serviceText, "", "", "", ""))));
}

TEST(ArchetypeIndexTest, ReportTitlesComeFromPurposeServiceOrIdentifierAndSortBySerivce) {
  // A title is the purpose, else the service text, else the identifier. Sorting goes by service
  // text, so the item with no service comes first. One pair of equal services puts versions on all
  // titles, even on Third, whose service is unique. In the last case "B" sorts before "a" because
  // upper-case letters have lower character codes.
  struct Case {
    const char* name;
    std::vector<TRef<IQDArchetypeInfo>> items;
    const char* titlesAdded;
    const char* titlesSorted;
  } cases[] = {
      {"titles",
       {ReportItem("c.v1", "Gamma", "Z", 1, 0), ReportItem("b.v1", "", "Beta", 1, 0),
        ReportItem("a.v1", "", "", 1, 0)},
       "Gamma,Beta,a.v1",
       "a.v1,Beta,Gamma"},
      {"equal services get versions",
       {ReportItem("x.v1", "First", "Same", 2, 1), ReportItem("y.v1", "Second", "Same", 3, 0),
        ReportItem("z.v1", "Third", "Other", 1, 0)},
       "First,Second,Third",
       "\"Third (v1.0)\",\"First (v2.1)\",\"Second (v3.0)\""},
      {"by character code",
       {ReportItem("l.v1", "lower", "a", 1, 0), ReportItem("u.v1", "upper", "B", 1, 0)},
       "lower,upper",
       "upper,lower"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TReportArchetypes> reports = MakeRef<TReportArchetypes>();
    for (std::size_t i = 0; i < c.items.size(); ++i)
      EXPECT_EQ(reports->AddItem(c.items[i]), static_cast<int>(i));
    // Titles are checked before Sort as well, because adding keeps insertion order and shows no
    // versions.
    EXPECT_EQ(reports->GetTitles().CommaText(), c.titlesAdded);
    reports->Sort();
    EXPECT_EQ(reports->GetTitles().CommaText(), c.titlesSorted);
    EXPECT_EQ(reports->Count(), static_cast<int>(c.items.size()));
  }
  TRef<TReportArchetypes> empty = MakeRef<TReportArchetypes>();
  empty->Sort();
  EXPECT_EQ(empty->GetTitles().Count(), 0);
  EXPECT_THROW(empty->GetItem(0), EListError);
}

}  // namespace
}  // namespace halyard
