// Report titles: rows of "Report Titles" read as coded values, the title list and its sort, and
// the titles loaded from the repository.
#include <gtest/gtest.h>

#include "RepositorySyncFixture.h"
#include "hl7/util/HL7UtilMessages.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/ReportTitles.h"

namespace halyard {
namespace {

// Adds nothing to the base; it gives these tests a suite name of their own.
class ReportTitlesRepositoryTest : public RepositorySyncTest {};

// The row "RDT|1||<values>" converted: "" when it is not a title, else
// "type|id^text^system^altid^alttext^altsystem".
std::string ReportTitlesConverted(const std::string& values) {
  TRef<IDataRepositoryRDT> row = NewDataRepositoryRDT();
  // The empty field after the key is the delete date, so the values start at the third field of
  // the row.
  row->SetAsString("RDT|1||" + values);
  TRef<IHL7CE> ce;
  std::string type;
  if (!ReportTitleFromRow(row, ce, type)) return "";
  return type + "|" + ce->GetIdentifier() + "^" + ce->GetText() + "^" +
         ce->GetNameOfCodingSystem() + "^" + ce->GetAlternateIdentifier() + "^" +
         ce->GetAlternateText() + "^" + ce->GetNameOfAlternateCodingSystem();
}

TEST_F(ReportTitlesRepositoryTest, RowsBecomeCodedValues) {
  struct Case {
    const char* Values;
    const char* Expected;
  };
  // The kind in value 4 picks the column of the code: SCT reads value 6, SCT_AU 7, LOINC and LN 8,
  // SPIA_NDHA 9, AUSMBS 13. For "Fee" that is 66, and its alternate kind ICD-O in value 5 reads 55
  // from value 12. An empty or absent main code, or an unknown kind, means no title. The alternate
  // is left out when its code is empty, or when it repeats the main one, as LN after LOINC does.
  const Case cases[] = {
      {"Chest X-ray|XR||SCT||111", "XR|111^Chest X-ray^SCT^^^"},
      {"Chest X-ray|XR||sct||111", "XR|111^Chest X-ray^SCT^^^"},
      {"Echo|US||SCT_AU|||222", "US|222^Echo^SCT^^^"},
      {"Lipids|LAB||LOINC||||", ""},
      {"Lipids|LAB||LN||||333", "LAB|333^Lipids^LN^^^"},
      {"Only four|T||AUSMBS", ""},
      {"Unknown kind|T||XYZ||111", ""},
      {"Three values|T|", ""},
      {"Fee|T||AUSMBS|ICD-O|||||||55|66", "T|66^Fee^AUSMBS^55^Fee^ICDO"},
      {"Same|T||LOINC|LN|||77", "T|77^Same^LN^^^"},
      {"Map|T||ICD-10-AM_Code|ICD-10-AM_Map|||||A1|A2", "T|A1^Map^ICD10AM^A2^Map^ICD10AM"},
      {"No alternate code|T||SPIA_NDHA|SCT||||S9", "T|S9^No alternate code^SPIA^^^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Values);
    EXPECT_EQ(ReportTitlesConverted(c.Values), c.Expected);
  }
}

TEST_F(ReportTitlesRepositoryTest, ListCopiesSortsByCodeAndGrowsOnRead) {
  TRef<IReportTitleCEList> list = NewReportTitleCEList();
  TRef<IHL7CE> given = NewCE("1", "beta", "SCT");
  TRef<IReportTitleCE> title = list->New(given, "XR");
  given->SetText("changed");
  EXPECT_EQ(title->CE()->GetText(), "beta") << "the title holds its own copy";
  for (const char* text : {"alpha", "Zulu", "Beta", "", "alpha"}) list->Add(NewCE("x", text, ""));
  list->Sort();
  std::string order;
  // The index stays below Count() because reading past the end would lengthen the list.
  for (std::int32_t i = 0; i < list->Count(); ++i) order += list->GetItem(i)->GetText() + ",";
  EXPECT_EQ(order, ",Beta,Zulu,alpha,alpha,beta,") << "upper case before lower case";
  // "beta", the only title made with a type, started at index 0 and is last of the six after the
  // sort.
  EXPECT_EQ(list->GetReportTitleCE(5)->ReportTitleType(), "XR") << "types travel with the sort";

  // Six titles fill indexes 0 to 5, so this read is the one that appends; the count below depends
  // on it having run.
  EXPECT_EQ(list->GetItem(6)->GetText(), "");
  EXPECT_EQ(list->Count(), 7) << "reading past the end appends an empty title";
  list->Delete(0);
  EXPECT_EQ(list->GetItem(0)->GetText(), "Beta");

  // The list is passed on through its plain coded-value interface, which is how a list without
  // types reaches the constructor.
  TRef<IReportTitleCEList> copy = MakeRef<TReportTitleCEList>(TRef<IHL7CEList>(
      Supports<IHL7CEList>(list)));
  EXPECT_EQ(copy->Count(), list->Count());
  EXPECT_EQ(copy->GetReportTitleCE(0)->ReportTitleType(), "") << "a loaded list has no types";
}


TEST_F(ReportTitlesRepositoryTest, LoadsConvertibleRowsThatMatch) {
  TRef<IReportTitleCEList> list = NewReportTitleCEList();
  // This entry shows that a load empties the list first, even when there is no table to read.
  list->Add(NewCE("old", "old", ""));
  EXPECT_FALSE(ReportTitlesTableExists());
  EXPECT_EQ(LoadReportTitles(list, ""), 0) << "no table, no titles";
  EXPECT_EQ(list->Count(), 0);
  {
    // The block releases the writer before the titles are loaded.
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    TDataRepositorySQLiteTable& database = writer->Database();
    AddReportTitlesTable(database);
    database.AddData(kReportTitlesTable, 1, "RDT|1||Chest X-ray|XR||SCT||111");
    // NONE is no known kind, so this row is skipped without failing the load: three rows give two
    // titles, and 333 moves up to index 1.
    database.AddData(kReportTitlesTable, 2, "RDT|2||Broken|XR||NONE||222");
    database.AddData(kReportTitlesTable, 3, "RDT|3||Chest CT|CT||SCT||333");
  }
  EXPECT_TRUE(ReportTitlesTableExists());
  EXPECT_EQ(LoadReportTitles(list, ""), 2);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetItem(1)->GetIdentifier(), "333");
  EXPECT_EQ(list->GetReportTitleCE(1)->ReportTitleType(), "CT");
  // The first title has words starting with X, its type XR and "X-ray"; the row of "Chest CT" has
  // none. The result replaces the two titles loaded before.
  EXPECT_EQ(LoadReportTitles(list, "X*"), 1);
  EXPECT_EQ(list->GetItem(0)->GetText(), "Chest X-ray");
}

}  // namespace
}  // namespace halyard
