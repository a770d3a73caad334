// Composite test codes: the list file and the single-composite file read into composites and
// analytes, the six-field rule of an analyte line, quotes kept in analyte fields, and the texts
// the request catalogues are built from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ebException.h"
#include "hl7/HL7DataTypesGen.h"
#include "orders/UCSVCompositeCodes.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// "CODE:analyte code|analyte code ..." for each composite, in order.
std::vector<std::string> CompositeCodesDescribe(ICompositeCodeList& list) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const TRef<ICompositeCode> composite = list.GetItem(i);
    std::string text = composite->Code() + "/" + composite->Description() + ":";
    const TRef<IAnalyteList> analytes = composite->Analytes();
    // The bar goes before each analyte but the first, so a composite without analytes ends at its
    // colon, as in "Q/Two:".
    for (std::int32_t a = 0; a < analytes->Count(); ++a)
      text += (a ? "|" : "") + analytes->GetItem(a)->Code();
    out.push_back(text);
  }
  return out;
}

// The first line is a heading that yields no composite, the next gives a code and description, and
// a lone "," parts one composite from the next. In an "m" line the second field becomes the
// analyte's code, the fifth the identifier and the sixth the concept text. Later tests rely on the
// first panel having two analytes.
const char* const kCompositeCodesTwoPanels =
    "Heading\r\n"
    "PANEL1,Panel one\r\n"
    "m,A1,Alpha,,111,Alpha concept\r\n"
    "m,A2,Beta,,222,Beta concept\r\n"
    ",\r\n"
    "PANEL2,Panel two\r\n"
    "m,B1,Gamma,,333,Gamma concept\r\n";

struct TCompositeCodesListCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Expected;
};

TEST(UCSVCompositeCodesTest, ListFileGivesEachCompositeOnce) {
  // A separator starts no composite by itself: with one at the end there are still two, while a
  // header after it counts even without analytes. Quotes shield a comma in a header and are then
  // removed, but they stay in an analyte's code. Equal codes are not merged, so P given twice
  // stays two entries.
  const std::vector<TCompositeCodesListCase> cases = {
      {"two composites", kCompositeCodesTwoPanels,
       {"PANEL1/Panel one:A1|A2", "PANEL2/Panel two:B1"}},
      {"a separator line at the end", std::string(kCompositeCodesTwoPanels) + ",\r\n",
       {"PANEL1/Panel one:A1|A2", "PANEL2/Panel two:B1"}},
      {"no line break at the end", "Heading\nP,One\nm,A,a,,1,c", {"P/One:A"}},
      {"a header as the last line", "Heading\nP,One\nm,A,a,,1,c\n,\nQ,Two\n",
       {"P/One:A", "Q/Two:"}},
      {"quoted header fields", "Heading\n\"P,1\",\"Panel, one\"\nm,A,a,,1,c\n",
       {"P,1/Panel, one:A"}},
      {"quotes kept in analyte fields", "Heading\nP,One\nm,\"GLU\",a,,1,c\n",
       {"P/One:\"GLU\""}},
      {"only a heading", "Heading\n", {}},
      {"empty", "", {}},
      {"duplicates kept", "Heading\nP,One\nm,A,a,,1,c\nm,A,a,,1,c\n,\nP,One\n",
       {"P/One:A|A", "P/One:"}},
  };
  for (const TCompositeCodesListCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The file name is only a label here; the text is passed in and no list.csv is written.
    const TRef<ICompositeCodeList> list = LoadCompositeCodeListFromText(c.Text, "list.csv");
    EXPECT_EQ(CompositeCodesDescribe(*list), c.Expected);
  }
}

TEST(UCSVCompositeCodesTest, AnalyteLineFieldsAndTheSixFieldRule) {
  struct TCase {
    const char* Line;
    bool Fails;
    const char* Code;
    const char* Identifier;
    const char* Text;
    const char* System;
  };
  // An analyte line is cut at each comma, even inside quotes: "1,2" in the fifth place leaves its
  // first half as the identifier and its second as the text, and x lands in a seventh field that
  // is ignored. An empty sixth field fails like a missing one, yet a wholly empty line passes and
  // gives an empty analyte.
  const std::vector<TCase> cases = {
      {"m,GLU,Glucose,,123456,Glucose measurement", false, "GLU", "123456",
       "Glucose measurement", "SCT"},
      {"m,GLU,Glucose,,123456,Glucose measurement,", false, "GLU", "123456",
       "Glucose measurement", "SCT"},
      {"m,GLU,Glucose,,123456,Glucose measurement,extra,more", false, "GLU", "123456",
       "Glucose measurement", "SCT"},
      {"m,\"GLU\",Glucose,,\"1,2\",x", false, "\"GLU\"", "\"1", "2\"", "SCT"},
      {"m,GLU,Glucose,,123456,", true, "", "", "", ""},
      {"m,GLU,Glucose,,123456", true, "", "", "", ""},
      {",", true, "", "", "", ""},
      {"", false, "", "", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    if (c.Fails) {
      // The second argument comes back as the exception's message; without it the exception type
      // stays the same.
      ExpectRaises<EListError>([&] { TAnalyte::CreateFromRow(c.Line, "bad line"); },
                               "bad line");
      EXPECT_THROW(TAnalyte::CreateFromRow(c.Line), EListError);
      continue;
    }
    const TRef<TAnalyte> analyte = TAnalyte::CreateFromRow(c.Line);
    EXPECT_EQ(analyte->Code(), c.Code);
    // Even the empty line must give a concept object, since the checks below dereference it.
    ASSERT_TRUE(analyte->Concept());
    EXPECT_EQ(analyte->Concept()->GetIdentifier(), c.Identifier);
    EXPECT_EQ(analyte->Concept()->GetText(), c.Text);
    EXPECT_EQ(analyte->Concept()->GetNameOfCodingSystem(), c.System);
    EXPECT_EQ(analyte->HL7Date(), "");
  }
  const TRef<TAnalyte> glucose = TAnalyte::CreateFromRow("m,GLU,Glucose,,123456,Glucose m");
  EXPECT_EQ(glucose->Description(), "Glucose");
}

TEST(UCSVCompositeCodesTest, ShortAnalyteLineFailsTheWholeLoadNamingFileAndLine) {
  const std::string text = "Heading\nP,One\nm,A,a,,1,c\nm,GLU,Glucose,,123456,\n";
  ExpectRaises<EListError>([&] { LoadCompositeCodeListFromText(text, "panels.csv"); },
                           "Composite test file panels.csv, line 3: six fields expected");

  // A failed load must leave the composite as it was, so neither the header P nor the valid
  // analyte A before the bad line may reach it.
  const TRef<TCompositeCode> composite = MakeRef<TCompositeCode>();
  composite->SetCode("KEPT");
  ExpectRaises<EListError>(
      [&] {
        LoadCompositeCodeFromText(*composite, "Heading\nP,One\nm,A,a,,1,c\nm,B\n", "one.csv");
      },
      "Composite test file one.csv, line 3: six fields expected");
  EXPECT_EQ(composite->Code(), "KEPT");
  EXPECT_EQ(composite->Analytes()->Count(), 0);
}

TEST(UCSVCompositeCodesTest, FilesAreReadAndAMissingFileRaises) {
  ScopedFolder folder("composite_codes");
  const std::string listFile = folder.Write("list.csv", kCompositeCodesTwoPanels);
  EXPECT_EQ(CompositeCodesDescribe(*LoadCompositeCodeList(listFile)),
            (std::vector<std::string>{"PANEL1/Panel one:A1|A2", "PANEL2/Panel two:B1"}));
  EXPECT_THROW(LoadCompositeCodeList(folder.File("missing.csv")), Exception);

  // A single composite: its analytes are added to those it holds; a blank line is an empty
  // analyte with no coding system.
  const std::string single =
      folder.Write("one.csv", "Heading\r\n\"LFT\",Liver function\r\nm,ALT,Alt,,11,Alt c\r\n\r\n");
  const TRef<TCompositeCode> composite = MakeRef<TCompositeCode>();
  // This analyte takes index 0, so ALT is expected at 1 and the blank line's analyte at 2; the
  // file's last line break adds no fourth.
  composite->Analytes()->Add(MakeRef<TAnalyte>());
  composite->LoadFromFile(single);
  EXPECT_EQ(composite->Code(), "LFT");
  EXPECT_EQ(composite->Description(), "Liver function");
  ASSERT_EQ(composite->Analytes()->Count(), 3);
  EXPECT_EQ(composite->Analytes()->GetItem(1)->Code(), "ALT");
  EXPECT_EQ(composite->Analytes()->GetItem(2)->Code(), "");
  EXPECT_EQ(composite->Analytes()->GetItem(2)->Concept()->GetNameOfCodingSystem(), "");
  EXPECT_THROW(composite->LoadFromFile(folder.File("missing.csv")), Exception);
}

TEST(UCSVCompositeCodesTest, CompositeAndValueStrings) {
  const TRef<ICompositeCodeList> list =
      LoadCompositeCodeListFromText(kCompositeCodesTwoPanels, "list.csv");
  const TRef<IAnalyteList> analytes = list->GetItem(0)->Analytes();
  // Each row holds the position from zero, the identifier, the concept text and the coding system,
  // quoted and ended with CRLF, the last row included.
  EXPECT_EQ(analytes->AsCompositeString(),
            "\"0\",\"111\",\"Alpha concept\",\"SCT\"\r\n"
            "\"1\",\"222\",\"Beta concept\",\"SCT\"\r\n");
  EXPECT_EQ(analytes->AsValueString(), "111\r\n222\r\n");
  const TRef<TAnalyteList> empty = MakeRef<TAnalyteList>();
  EXPECT_EQ(empty->AsCompositeString(), "");
  EXPECT_EQ(empty->AsValueString(), "");
}

TEST(UCSVCompositeCodesTest, ListsRefuseIndexesOutsideThem) {
  const TRef<ICompositeCodeList> list =
      LoadCompositeCodeListFromText(kCompositeCodesTwoPanels, "list.csv");
  // The composite list and the first composite's analyte list both hold two items, so 2 is the
  // first index past the end of each.
  for (const std::int32_t index : {-1, 2}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(list->GetItem(index), EListError);
    EXPECT_THROW(list->Delete(index), EListError);
    EXPECT_THROW(list->GetItem(0)->Analytes()->GetItem(index), EListError);
  }
  // Deleting the first composite moves PANEL2 from index 1 down to 0.
  list->Delete(0);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetItem(0)->Code(), "PANEL2");
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
}

}  // namespace
}  // namespace halyard
