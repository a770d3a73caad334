// The pathology request list: loading and the heading lines, rows and the current record,
// filtering, code look-up, the adding operations, request items and the list file table.
#include "repository/ebAUSPathList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Encoding.h"
#include "core/Streams.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7UtilMessages.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A catalogue of four rows: two laboratory tests, a radiology one and a composite.
std::string AusPathListCatalogue() {
  return AusPathNamesLine() + "\r\n" + AusPathLabelsLine() + "\r\n" +
         "1,FBE,\"Full blood count\",path,,\"CBC, blood\",65070,H,QAP1,2,26604007,\r\n"
         "2,UEC,\"Urea electrolytes creatinine\",PATH,,,66500,C,,1,,\r\n"
         "3,CXR,\"Chest X-ray\",radiol,,,58500,,,,,\r\n"
         "4,LFT,\"Liver function\",path,,,66512,C,,,,,,COMPOSITE,ALT;AST;GGT\r\n";
}

std::vector<std::string> AusPathListFields(const TAusPathList& list) {
  return std::vector<std::string>(list.FieldList().begin(), list.FieldList().end());
}

std::vector<std::string> AusPathListStandardFields() {
  return {"key=key",
          "cod=Code",
          "des=Description",
          "ss=Source or site",
          "cc=Component or comment",
          "syn=Synonym",
          "mcn=MBS Item num",
          "grp=GRP",
          "qap=RCPA/ QAP",
          "rev=rev",
          "sno=SNOMED",
          "frq=FRQ"};
}

TEST(AusPathListTest, StandardHeadingsAreTheQuotedNamesAndLabels) {
  EXPECT_EQ(AusPathNamesLine(),
            "\"key\",\"cod\",\"des\",\"ss\",\"cc\",\"syn\",\"mcn\",\"grp\",\"qap\",\"rev\","
            "\"sno\",\"frq\"");
  EXPECT_EQ(AusPathLabelsLine(),
            "\"key\",\"Code\",\"Description\",\"Source or site\",\"Component or comment\","
            "\"Synonym\",\"MBS Item num\",\"GRP\",\"RCPA/ QAP\",\"rev\",\"SNOMED\",\"FRQ\"");
}

TEST(AusPathListTest, CommaTextSplitsAndJoinsAsTheCatalogueWritesIt) {
  struct Case {
    const char* line;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"\"a, b\",c", {"a, b", "c"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"a b,c", {"a", "b", "c"}},
      {"a,\tb", {"a", "b"}},
      {"\"q\"tail,x", {"q", "tail", "x"}},
      {"a,", {"a", ""}},
      {",,", {"", "", ""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitAusPathLine(c.line), c.values);
  }
  EXPECT_EQ(JoinAusPathLine({"a", "", "b c", "d,e", "f\"g", "tab\there"}),
            "a,,\"b c\",\"d,e\",\"f\"\"g\",\"tab\there\"");
}

TEST(AusPathListTest, CountAndItemIndexFollowTheNumberOfLines) {
  struct Case {
    const char* name;
    std::string text;
    std::int32_t count;
    std::int32_t itemIndex;
    std::vector<std::string> fields;
  };
  const std::vector<std::string> kept = {"old=Old"};
  std::vector<std::string> emptyLabels;
  for (const std::string& entry : AusPathListStandardFields())
    emptyLabels.push_back(entry.substr(0, entry.find('=') + 1));
  const Case cases[] = {
      {"no lines", "", 0, -100, kept},
      {"names only", AusPathNamesLine(), 0, -100, kept},
      {"both headings", AusPathNamesLine() + "\r\n" + AusPathLabelsLine(), 0, -1, emptyLabels},
      {"one row", AusPathNamesLine() + "\n" + AusPathLabelsLine() + "\nk,C1,D1", 1, -1,
       AusPathListStandardFields()},
      {"four rows, CR endings", AusPathListCatalogue(), 4, -1, AusPathListStandardFields()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAusPathList list;
    list.LoadasString("old\rOld\rrow\r");
    ASSERT_EQ(AusPathListFields(list), kept);
    list.LoadasString(c.text);
    EXPECT_EQ(list.Count(), c.count);
    EXPECT_EQ(list.ItemIndex(), c.itemIndex);
    EXPECT_EQ(AusPathListFields(list), c.fields);
  }
}

TEST(AusPathListTest, LoadingSelectsTheLabelLineAndRowsReadTheirValues) {
  TAusPathList list;
  list.LoadasString(AusPathListCatalogue());
  EXPECT_EQ(list.GetFieldValue(apfCode), "Code") << "the labels right after loading";
  EXPECT_EQ(list.GetFieldValue(apfSourceOrSite), "Source or site");
  list.SetItemIndex(-2);
  EXPECT_EQ(list.GetFieldValue(apfCode), "cod");
  list.SetItemIndex(0);
  EXPECT_EQ(list.GetFieldValue(apfDescription), "Full blood count");
  EXPECT_EQ(list.GetFieldValue(apfSynonym), "CBC, blood");
  EXPECT_EQ(list.GetFieldbyName("SNO"), "26604007") << "names compare ignoring case";
  EXPECT_EQ(list.GetDisplayString(2), "3\tChest X-ray");
  EXPECT_EQ(list.ItemIndex(), 2);
  ExpectRaises<EListError>([&] { list.GetFieldbyName("nosuch"); }, "Unknown Field");
}

TEST(AusPathListTest, AValuePastTheRecordReadsEmptyAndWritingExtendsTheLine) {
  TAusPathList list;
  list.LoadasString(AusPathNamesLine() + "\n" + AusPathLabelsLine() +
                    "\nk,C1,\"D one\",s,c,y,m,g,q,r,n,f\n");
  list.SetItemIndex(0);
  EXPECT_EQ(list.GetFieldValue(14), "");
  list.SetFieldValue(14, "x y");
  EXPECT_EQ(list.ExtractItem(0), "k,C1,\"D one\",s,c,y,m,g,q,r,n,f,,,\"x y\"");
  EXPECT_EQ(SplitAusPathLine(list.ExtractItem(0)).size(), 15u);
  EXPECT_EQ(list.GetFieldValue(14), "x y");
}

TEST(AusPathListTest, RowsOutsideTheListRaiseAndChangeNothing) {
  TAusPathList list;
  list.LoadasString(AusPathListCatalogue());
  list.SetItemIndex(1);
  const std::string before = list.ExtractItem(1);
  ExpectRaises<EListError>([&] { list.SetItemIndex(4); }, "List index out of bounds (6)");
  ExpectRaises<EListError>([&] { list.ExtractItem(7); }, "List index out of bounds (9)");
  ExpectRaises<EListError>([&] { list.Delete(4); }, "List index out of bounds (6)");
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(list.GetFieldValue(apfCode), "UEC");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.ExtractItem(1), before);

  list.SetFilter("chest");
  ExpectRaises<EListError>([&] { list.SetItemIndex(1); }, "List index out of bounds (1)");
  ExpectRaises<EAssertionFailed>([&] { list.Delete(0); }, "Can't delete on a filtered list");
  list.SetFilter("");
  EXPECT_EQ(list.Count(), 4) << "nothing was deleted";
  list.Delete(0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.CodeIndex("FBE"), -1);
}

TEST(AusPathListTest, FilterSearchesTheRawLineIgnoringCase) {
  struct Case {
    const char* filter;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {",", {"FBE", "UEC", "CXR", "LFT"}},
      {"PATH", {"FBE", "UEC", "LFT"}},
      {"\"chest", {"CXR"}},
      {"composite", {"LFT"}},
      {"c, bl", {"FBE"}},
      {"nothing like it", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    TAusPathList list;
    list.LoadasString(AusPathListCatalogue());
    list.SetFilter(c.filter);
    EXPECT_TRUE(list.Filtered());
    ASSERT_EQ(list.Count(), static_cast<std::int32_t>(c.codes.size()));
    EXPECT_EQ(list.ItemIndex(), c.codes.empty() ? -1 : 0);
    for (std::int32_t row = 0; row < list.Count(); ++row) {
      list.SetItemIndex(row);
      EXPECT_EQ(list.GetFieldValue(apfCode), c.codes[static_cast<std::size_t>(row)]);
    }
  }
}

TEST(AusPathListTest, FilterSelectsTheFirstMatchAndKeepsItsViewForTheSameText) {
  TAusPathList list;
  list.LoadasString(AusPathListCatalogue());
  list.SetFilter("radiol");
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(list.GetFieldValue(apfCode), "CXR") << "the first match, not the first row";
  list.SetItemIndex(0);
  EXPECT_EQ(list.GetFieldValue(apfCode), "CXR");
  EXPECT_EQ(list.ExtractItem(0), "3,CXR,\"Chest X-ray\",radiol,,,58500,,,,,");
  list.SetFieldValue(apfFrequency, "weekly");
  list.SetFilter("radiol");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ItemIndex(), 0);
  list.SetFilter("");
  EXPECT_FALSE(list.Filtered());
  EXPECT_EQ(list.Count(), 4);
  list.SetItemIndex(2);
  EXPECT_EQ(list.GetFieldValue(apfFrequency), "weekly") << "written through the view";
}

TEST(AusPathListTest, FilterFoldsLatinLettersBeyondAscii) {
  TAusPathList list;
  list.LoadasString(AusPathNamesLine() + "\n" + AusPathLabelsLine() +
                    "\n1,MU,\"Müller screen\"\n2,XX,\"Other\"\n");
  list.SetFilter("MÜLLER");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetFieldValue(apfCode), "MU");
}

TEST(AusPathListTest, PopulatedViewHoldsEveryRowUntilTheFilterTextIsSetAgain) {
  TAusPathList list;
  list.LoadasString(AusPathListCatalogue());
  list.PopulateFilteredList();
  EXPECT_TRUE(list.Filtered());
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Filter(), "");
  ExpectRaises<EAssertionFailed>([&] { list.Delete(0); }, "Can't delete on a filtered list");
  list.SetFilter("");
  EXPECT_FALSE(list.Filtered()) << "the same empty text re-derives the mode";
}

TEST(AusPathListTest, ReloadingUnderAFilterViewsTheNewLines) {
  TAusPathList list;
  list.LoadasString(AusPathListCatalogue());
  list.SetFilter("path");
  ASSERT_EQ(list.Count(), 3);
  list.LoadasString(AusPathNamesLine() + "\n" + AusPathLabelsLine() +
                    "\n9,ESR,\"Sed rate\",path\n8,MRI,\"MRI brain\",radiol\n");
  EXPECT_TRUE(list.Filtered());
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.GetFieldValue(apfCode), "Code") << "the labels, not a row of the old view";
  EXPECT_EQ(AusPathListFields(list), AusPathListStandardFields());
  ASSERT_EQ(list.Count(), 1);
  list.SetItemIndex(0);
  EXPECT_EQ(list.GetFieldValue(apfCode), "ESR");
  list.Clear();
  EXPECT_EQ(list.Count(), 0) << "a cleared list has no rows in its view";
}

TEST(AusPathListTest, CodeIndexUpperCasesTheCodeAndCountsInTheView) {
  TAusPathList list;
  list.LoadasString(AusPathNamesLine() + "\n" + AusPathLabelsLine() +
                    "\n1,tsh,lower\n2,TSH,upper\n3,B12,other\n4\n");
  EXPECT_EQ(list.CodeIndex("tsh"), 1) << "never the row that stores it in lower case";
  EXPECT_EQ(list.CodeIndex("Tsh"), 1);
  EXPECT_EQ(list.CodeIndex("b12"), 2);
  EXPECT_EQ(list.CodeIndex(""), 3) << "a row of one value has an empty code";
  EXPECT_EQ(list.CodeIndex("NONE"), -1);
  list.SetFilter("other");
  EXPECT_EQ(list.CodeIndex("B12"), 0);
  EXPECT_EQ(list.CodeIndex("TSH"), -1);
}

TEST(AusPathListTest, AddingWritesQuotedRowsWithoutMovingTheCurrentRow) {
  TAusPathList list;
  list.AddHeaders();
  list.AddCode("TSH", "Thyroid \"stimulating\" hormone", "20240101");
  TRef<IHL7CE> ce = NewDefaultCE();
  ce->SetIdentifier("2345-7");
  ce->SetText("Glucose, serum");
  ce->SetNameOfCodingSystem("LN");
  list.AddCode(ce, "sugar");
  list.AddComposite("LFT", "Liver", "20240102", "ALT;AST");
  EXPECT_EQ(list.LineCount(), 5);
  EXPECT_EQ(list.Line(2),
            "\"\",\"TSH\",\"Thyroid \"\"stimulating\"\" hormone\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"\",\"\",\"\",\"20240101\"");
  EXPECT_EQ(list.Line(3), "\"\",\"2345-7\",\"Glucose, serum\",\"\",\"LN\",\"sugar\"");
  EXPECT_EQ(list.Line(4),
            "\"\",\"LFT\",\"Liver\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"20240102\","
            "\"COMPOSITE\",\"ALT;AST\"");
  EXPECT_EQ(list.ItemIndex(), 0) << "a new list starts at 0 and adding does not move it";
  EXPECT_EQ(list.FieldList().Count(), 0) << "building line by line parses no headings";

  list.ParseIt();
  list.SetItemIndex(0);
  EXPECT_EQ(list.GetFieldValue(apfDescription), "Thyroid \"stimulating\" hormone");
  EXPECT_EQ(list.GetFieldValue(apfDate), "20240101") << "a quote keeps the later positions";
  list.SetItemIndex(1);
  EXPECT_EQ(list.GetFieldValue(apfComponentOrComment), "LN");
}

TEST(AusPathListTest, FreeThyroidCodesAreAddedOnlyBesideAUECRow) {
  struct Case {
    const char* name;
    const char* rows;
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {"no UEC", "1,FBE,x\n", {}},
      {"UEC alone", "1,UEC,x\n", {"FT4", "FT3"}},
      {"UEC and FT4", "1,UEC,x\n2,FT4,y\n", {"FT3"}},
      {"all three", "1,UEC,x\n2,FT4,y\n3,FT3,z\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAusPathList list;
    list.LoadasString(AusPathNamesLine() + "\n" + AusPathLabelsLine() + "\n" + c.rows);
    const std::int32_t before = list.Count();
    list.AddFreeThyroidCodes();
    ASSERT_EQ(list.Count(), before + static_cast<std::int32_t>(c.added.size()));
    for (std::size_t added = 0; added < c.added.size(); ++added) {
      list.SetItemIndex(before + static_cast<std::int32_t>(added));
      EXPECT_EQ(list.GetFieldValue(apfCode), c.added[added]);
      EXPECT_EQ(list.GetFieldValue(apfDescription),
                c.added[added] == "FT4" ? "Free T4" : "Free T3");
      EXPECT_EQ(list.GetFieldValue(apfDate), "20080720");
    }
  }
}

TEST(AusPathListTest, RequestItemsTakeTheRowsCodeSchemeAndKind) {
  TAusPathList list;
  list.LoadasString(AusPathListCatalogue());
  TRef<TRequestItem> item = list.RequestItem(0);
  EXPECT_EQ(item->Code(), "FBE");
  EXPECT_EQ(item->Description(), "Full blood count");
  EXPECT_EQ(item->CodingScheme(), "AUSPATH") << "no scheme in the list or the row";
  EXPECT_EQ(item->FullText(), list.ExtractItem(0));
  EXPECT_FALSE(item->Composite());
  EXPECT_EQ(item->HL7OrderRequestType(), THL7OrderRequestType::rtLaboratory);
  EXPECT_EQ(item->PlacerOrderHD().get(), nullptr);

  TRef<TRequestItem> composite = list.RequestItem(3);
  EXPECT_TRUE(composite->Composite());
  EXPECT_EQ(composite->CompositeCodes(), "ALT;AST;GGT");
  EXPECT_EQ(composite->FullText(), "");
  EXPECT_EQ(composite->CodingScheme(), "");

  list.SetItemIndex(3);
  list.SetFieldValue(apfCompositeMarker, "composite");
  EXPECT_FALSE(list.RequestItem(3)->Composite()) << "the marker is compared exactly";

  list.SetItemIndex(1);
  list.SetFieldValue(apfComponentOrComment, "SNOMED-CT");
  EXPECT_EQ(list.RequestItem(1)->CodingScheme(), "SNOMED-CT");
  list.SetCodingScheme("LN");
  EXPECT_EQ(list.RequestItem(1)->CodingScheme(), "LN");
}

TEST(AusPathListTest, RequestTypeFollowsTheSourceOrSite) {
  struct Case {
    const char* source;
    THL7OrderRequestType type;
  };
  const Case cases[] = {
      {"path", THL7OrderRequestType::rtLaboratory},
      {"PaTh", THL7OrderRequestType::rtLaboratory},
      {"laboratory", THL7OrderRequestType::rtLaboratory},
      {"radiology", THL7OrderRequestType::rtRadiology},
      {"RADIOL", THL7OrderRequestType::rtRadiology},
      {"Clinical", THL7OrderRequestType::rtClinical},
      {"mru", THL7OrderRequestType::rtMRU},
      {"all", THL7OrderRequestType::rtAll},
      {"pathology", THL7OrderRequestType::rtAll},
      {"", THL7OrderRequestType::rtAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TAusPathList list;
    list.LoadasString(AusPathNamesLine() + "\n" + AusPathLabelsLine() + "\n1,X,\"Test\"," +
                      JoinAusPathLine({c.source}) + "\n");
    EXPECT_EQ(list.RequestItem(0)->HL7OrderRequestType(), c.type);
  }
}

TEST(AusPathListTest, LongestValuesCountCharactersOverTheView) {
  TAusPathList list;
  list.LoadasString(AusPathNamesLine() + "\n" + AusPathLabelsLine() +
                    "\n1,AB,\"Ünïcödé\",path\n2,ABCDEF,\"x\",radiol\n");
  list.SetFilter("path");
  list.SetItemIndex(0);
  EXPECT_EQ(list.GetMaxFieldLength(apfDescription), 7);
  EXPECT_EQ(list.GetMaxFieldLength(apfCode), 2) << "only the rows of the view";
  EXPECT_EQ(list.ItemIndex(), 0) << "measuring leaves the current row";
  EXPECT_EQ(list.GetMaxFieldLength(apfSNOMED), 0);
  ExpectRaises<EListError>([&] { list.GetMaxFieldLength(12); }, "List index out of bounds (12)");
}

TEST(AusPathListTest, CloneStructureCopiesOwnHeadingsOrTheStandardOnes) {
  TAusPathList source;
  source.LoadasString("a,b\nA,B\n1,2\n");
  TAusPathList target;
  source.CloneStructure(target);
  EXPECT_EQ(target.LineCount(), 2);
  EXPECT_EQ(AusPathListFields(target), (std::vector<std::string>{"a=", "b="}));
  TAusPathList empty;
  empty.CloneStructure(target);
  EXPECT_EQ(target.Line(0), AusPathNamesLine());
  EXPECT_EQ(target.Line(1), AusPathLabelsLine());
  EXPECT_EQ(target.Count(), 0);
}

TEST(AusPathListTest, FilesAndStreamsDecodeByTheirByteOrderMark) {
  ScopedFolder folder("auspath");
  const std::string rows = "\n1,ESR,\"Sed rate\"\n2,CRP,\"C-reactive protein \xB5g\"\n";
  const std::string text = AusPathNamesLine() + "\n" + AusPathLabelsLine() + rows;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"Windows-1252 without a mark", text},
      {"UTF-8 with its mark", GetBOM(teUTF8) + DecodeText(text, teWindows1252)},
      {"UTF-16 LE with its mark",
       GetBOM(teUTF16LE) + EncodeText(DecodeText(text, teWindows1252), teUTF16LE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fileName = folder.Write("list.txt", c.bytes);
    TAusPathList list;
    list.LoadFromFile(fileName);
    ASSERT_EQ(list.Count(), 2);
    list.SetItemIndex(1);
    EXPECT_EQ(list.GetFieldValue(apfDescription), "C-reactive protein \xC2\xB5g");
  }
  TMemoryStream stream;
  const std::string prefix = "skipped";
  stream.WriteBuffer(prefix.data(), static_cast<std::int64_t>(prefix.size()));
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  stream.SetPosition(static_cast<std::int64_t>(prefix.size()));
  TAusPathList list;
  list.LoadFromStream(stream);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(AusPathListFields(list), AusPathListStandardFields());
}

TEST(AusPathListTest, TableFromAListFileHasLabelledColumnsSizedToTheirValues) {
  ScopedFolder folder("auspath");
  const std::string fileName =
      folder.Write("list.txt", "key,cod,des\nKey,Code,Description\n1,ESR,\"Sed rate\"\n2,C\n");
  TAusPathList list;
  list.LoadasString(AusPathListCatalogue());
  TAusPathTable table;
  table.Rows.push_back({"stale"});
  list.LoadintoClientDatset(fileName, table);
  ASSERT_EQ(table.Columns.size(), 3u);
  EXPECT_EQ(table.Columns[1].Name, "cod");
  EXPECT_EQ(table.Columns[1].Label, "Code");
  EXPECT_EQ(table.Columns[0].Size, 1);
  EXPECT_EQ(table.Columns[2].Size, 8);
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Rows[0], (std::vector<std::string>{"1", "ESR", "Sed rate"}));
  EXPECT_EQ(table.Rows[1], (std::vector<std::string>{"2", "C", ""}));
  EXPECT_EQ(table.RecNo, 0);
  EXPECT_EQ(list.Count(), 4) << "the list itself is not changed";
}

}  // namespace
}  // namespace halyard
