// The typed row view: stand-alone records, rows of a list, the quoted comma text both ways, and
// catalogue lines made from the repository's "Order Codes" rows.
#include "repository/UAUSPathListWrapperImplementation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RepositoryFixture.h"
#include "hl7/HL7DataTypesGen.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/ebAUSPathList.h"

namespace halyard {
namespace {

// The twelve values of a stand-alone wrapper's record, through its getters.
std::vector<std::string> AusPathWrapperValues(IAUSPathListWrapper& wrapper) {
  // The getters are called in the order of the values in the comma text, so the vector can be
  // compared by position with what SetAsCSV was given. Row -1 addresses the single record of a
  // stand-alone wrapper; on a list-backed wrapper the same index would read the label line.
  return {wrapper.GetKey(-1),
          wrapper.GetCode(-1),
          wrapper.GetDescription(-1),
          wrapper.GetSourceOrSite(-1),
          wrapper.GetComponentOrComment(-1),
          wrapper.GetSynonym(-1),
          wrapper.GetMBSItemNumber(-1),
          wrapper.GetGroup(-1),
          wrapper.GetRCPAQAP(-1),
          wrapper.GetRevision(-1),
          wrapper.GetSNOMED(-1),
          wrapper.GetFrequency(-1)};
}

TEST(AusPathWrapperTest, AFreshStandAloneRecordIsTwelveEmptyQuotedValues) {
  TRef<IAUSPathListWrapper> wrapper = NewAUSPathListWrapper();
  const std::string empty = "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"";
  EXPECT_EQ(wrapper->GetAsCSV(-1), empty);
  EXPECT_EQ(wrapper->GetList(), nullptr);
  EXPECT_EQ(wrapper->GetRowCount(), 0);
  // Taking in the wrapper's own empty output must give twelve empty values, not twelve pairs of
  // quotes. Setting the last position afterwards shows that it can still be written.
  wrapper->SetAsCSV(-1, empty);
  EXPECT_EQ(AusPathWrapperValues(*wrapper), std::vector<std::string>(12));
  wrapper->SetFrequency(-1, "f");
  EXPECT_EQ(wrapper->GetFrequency(-1), "f") << "the twelve values are stored";
}

// A stand-alone wrapper has no rows, so -1 is its one valid index. Any code that works with both
// kinds of wrapper has to pass the index that fits the kind.
TEST(AusPathWrapperTest, StandAloneRecordsAnswerOnlyRowMinusOne) {
  TRef<IAUSPathListWrapper> wrapper = NewAUSPathListWrapper();
  wrapper->SetSNOMED(-1, "26604007");
  EXPECT_EQ(wrapper->GetSNOMED(-1), "26604007");
  EXPECT_EQ(wrapper->GetKey(-1), "") << "positions before it are empty";
  // A write to row 0 is dropped without an error, and the -1 check shows that it does not spill
  // into the record.
  wrapper->SetCode(0, "ignored");
  EXPECT_EQ(wrapper->GetCode(0), "");
  EXPECT_EQ(wrapper->GetCode(-1), "");
  // Clear returns the wrapper itself, so calls can be chained.
  EXPECT_EQ(wrapper->Clear().get(), wrapper.get());
  EXPECT_EQ(wrapper->GetSNOMED(-1), "");
}

// The text from GetAsCSV is read by two parsers, the wrapper's SetAsCSV and the list's ParseIt.
// Both must give back the same twelve values, otherwise a record would change on its way into a
// list.
TEST(AusPathWrapperTest, CommaTextRoundTripsValuesWithCommasAndQuotes) {
  struct Case {
    const char* name;
    std::vector<std::string> values;
  };
  // Each case needs at least four values, because the first four are read without a size check.
  // The quotes case ends with values made up of nothing but quotes, which the writer has to double
  // and the reader has to halve again.
  const Case cases[] = {
      {"plain", {"1", "FBE", "Full blood count", "path"}},
      {"a comma", {"2", "UEC", "Urea, electrolytes, creatinine", "path"}},
      {"quotes", {"3", "VD", "Vitamin \"D\"", "\"", "\"\""}},
      {"blanks kept", {" 4 ", "A B", "", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IAUSPathListWrapper> wrapper = NewAUSPathListWrapper();
    wrapper->SetKey(-1, c.values[0]);
    wrapper->SetCode(-1, c.values[1]);
    wrapper->SetDescription(-1, c.values[2]);
    wrapper->SetSourceOrSite(-1, c.values[3]);
    if (c.values.size() > 4) wrapper->SetComponentOrComment(-1, c.values[4]);
    std::vector<std::string> expected = c.values;
    // Positions that the case leaves out are expected to be empty, so the shorter vector is padded
    // to twelve.
    expected.resize(12);
    const std::string text = wrapper->GetAsCSV(-1);
    TRef<IAUSPathListWrapper> copy = NewAUSPathListWrapper();
    copy->SetAsCSV(-1, text);
    EXPECT_EQ(AusPathWrapperValues(*copy), expected) << text;
    TAusPathList list;
    // The headings go in first, which makes the added text row 0 of the list.
    list.AddHeaders();
    list.AddItem(text);
    list.ParseIt();
    // GetFieldValue reads the current row, so the row has to be selected before the loop.
    list.SetItemIndex(0);
    for (std::int32_t position = 0; position < 12; ++position)
      EXPECT_EQ(list.GetFieldValue(position), expected[static_cast<std::size_t>(position)]);
  }
}

TEST(AusPathWrapperTest, SetAsCSVTakesAtMostTwelveValuesAndNothingFromEmptyText) {
  TRef<IAUSPathListWrapper> wrapper = NewAUSPathListWrapper();
  // The second value begins with a quote and loses its quotes. The third begins with c, so its
  // quotes stay as part of the value, yet they still shield the comma between them: the result is
  // c","d as one value. With that, m is the twelfth value and n, the thirteenth, is dropped.
  wrapper->SetAsCSV(-1, "a,\"b\",c\",\"d,e,f,g,h,i,j,k,l,m,n");
  EXPECT_EQ(
      AusPathWrapperValues(*wrapper),
      (std::vector<std::string>{"a", "b", "c\",\"d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}));
  wrapper->Clear();
  // Empty text adds nothing to a cleared record, which therefore still writes the same text as a
  // new one.
  wrapper->SetAsCSV(-1, "");
  EXPECT_EQ(wrapper->GetAsCSV(-1), NewAUSPathListWrapper()->GetAsCSV(-1));
  wrapper->SetAsCSV(-1, "only");
  EXPECT_EQ(wrapper->GetKey(-1), "only");
  EXPECT_EQ(wrapper->GetCode(-1), "");
}

// A list-backed wrapper keeps no record of its own. Its calls go to the rows of the list, so they
// also move the list's current row and follow its filter.
TEST(AusPathWrapperTest, ListBackedWrappersReadAndWriteTheListsRows) {
  TAusPathList list;
  list.LoadasString(AusPathNamesLine() + "\n" + AusPathLabelsLine() +
                    "\n1,FBE,\"Full blood\",path\n2,CXR,Chest,radiol\n");
  TRef<IAUSPathListWrapper> wrapper = NewAUSPathListWrapper(&list);
  EXPECT_EQ(wrapper->GetList(), &list);
  EXPECT_EQ(wrapper->GetRowCount(), 2);
  EXPECT_EQ(wrapper->GetCode(1), "CXR");
  EXPECT_EQ(list.ItemIndex(), 1) << "reading selects the row";
  EXPECT_EQ(wrapper->GetCode(-1), "Code") << "row -1 of an unfiltered list is the labels";
  // The row had four values, positions 0 to 3. Writing the synonym at position 5 adds an empty
  // position 4 and stops there, and the quotes around the untouched description are kept.
  wrapper->SetSynonym(0, "CBC");
  EXPECT_EQ(list.ExtractItem(0), "1,FBE,\"Full blood\",path,,CBC");
  // Unlike the stored line, GetAsCSV gives all twelve values, each in quotes, however short the
  // row is.
  EXPECT_EQ(wrapper->GetAsCSV(0),
            "\"1\",\"FBE\",\"Full blood\",\"path\",\"\",\"CBC\",\"\",\"\",\"\",\"\",\"\",\"\"");
  // Two values replace positions 0 and 1 only; Chest and radiol stay from the old row.
  wrapper->SetAsCSV(1, "9,MRI");
  EXPECT_EQ(list.ExtractItem(1), "9,MRI,Chest,radiol");
  wrapper->Clear();
  EXPECT_EQ(list.Count(), 2) << "clearing a list-backed wrapper changes nothing";
  // With a filter set, row numbers count the matching rows only, so row 0 is now the second line,
  // which was changed to MRI above.
  list.SetFilter("radiol");
  EXPECT_EQ(wrapper->GetRowCount(), 1);
  EXPECT_EQ(wrapper->GetCode(0), "MRI");
}

using AusPathOrderCodesTest = RepositoryTest;

// Both rows carry the same list of codes and differ in the primary system at value 5. The first
// names loinc and takes L1 from value 10, the second names SCT and takes S1 from value 7.
TEST_F(AusPathOrderCodesTest, OrderCodeRowsBecomeCatalogueLinesWithTheirCodingSystem) {
  // Values: 0 text, 1 second text, 3 preparation, 5 primary, 6 alternate, 7.. codes.
  const std::string codes = "S1|S2|S3|L1|A1|SP|I1|I2|IO|M1|SO|Q1|MA|ME|DO";
  const std::vector<std::string> rows = {
      "RDT|1||Glucose, fasting|G2||Fast||loinc|SCT|" + codes,
      "RDT|2||Chest \"PA\" view|C2||None||SCT|loinc|" + codes,
  };
  TAusPathList list;
  list.AddHeaders();
  TRef<IAUSPathListWrapper> record = NewAUSPathListWrapper();
  for (const std::string& text : rows) {
    TRef<IDataRepositoryRDT> row = NewDataRepositoryRDTForKey(0);
    row->SetAsString(text);
    TRef<IOrderCodeCE> orderCode;
    ASSERT_TRUE(OrderCodeCEFromRow(row, orderCode));
    // One record serves both rows, so it is cleared to keep values of the previous row out of the
    // next line.
    record->Clear();
    record->SetCode(-1, orderCode->CE()->GetIdentifier());
    record->SetDescription(-1, orderCode->CE()->GetText());
    record->SetSourceOrSite(-1, "path");
    record->SetComponentOrComment(-1, orderCode->CE()->GetNameOfCodingSystem());
    list.AddItem(record->GetAsCSV(-1));
  }
  // The rows are parsed once, after the last of them is added and before they are counted and
  // read.
  list.ParseIt();
  ASSERT_EQ(list.Count(), 2);
  TRef<TRequestItem> glucose = list.RequestItem(0);
  EXPECT_EQ(glucose->Code(), "L1");
  EXPECT_EQ(glucose->Description(), "Glucose, fasting");
  EXPECT_EQ(glucose->CodingScheme(), "loinc");
  EXPECT_EQ(glucose->HL7OrderRequestType(), THL7OrderRequestType::rtLaboratory);
  TRef<TRequestItem> chest = list.RequestItem(1);
  EXPECT_EQ(chest->Code(), "S1");
  EXPECT_EQ(chest->Description(), "Chest \"PA\" view");
  EXPECT_EQ(chest->CodingScheme(), "SCT");
  // CodeIndex ignores case: s1 finds the row whose code is S1.
  EXPECT_EQ(list.CodeIndex("s1"), 1);
}

}  // namespace
}  // namespace halyard
